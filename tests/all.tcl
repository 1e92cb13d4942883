# all.tcl --
#
#   Runs every tcltest file of this folder, each in a tclsh of its own (the
#   one running this script), and exits 1 when any test failed or any file
#   stopped:
#
#     tclsh tests/all.tcl ?-installed ?DIR?? ?tcltest options?
#
#   tcltest's own options apply (-file, -notfile, -match, -skip, -verbose,
#   -constraints, ...).  The module is that of the build folder, as for one
#   file run alone ($env(ZOVORMEL_BUILD_DIR), else the tree's build).  With
#   -installed it is the installed copy that [package require zoVormel]
#   finds, with DIR first on auto_path when given (a staged install), and
#   no build folder is used: the tests that need one's helpers are skipped
#   (constraints claims and buildFolder).

if {[package vcompare [info tclversion] 8.6] < 0} {
    puts stderr "all.tcl: the tcltest files need Tcl 8.6 or later (older ones run tests/portable/run.tcl)"
    exit 1
}
package require tcltest 2.2

set zvAllArgs $argv
if {[lindex $zvAllArgs 0] eq "-installed"} {
    set env(ZOVORMEL_INSTALLED) {}
    set zvAllArgs [lrange $zvAllArgs 1 end]
    if {[llength $zvAllArgs] > 0 && ![string match -* [lindex $zvAllArgs 0]]} {
        set env(ZOVORMEL_INSTALLED) [file normalize [lindex $zvAllArgs 0]]
        set zvAllArgs [lrange $zvAllArgs 1 end]
    }
    # Nothing of a build folder.
    foreach name {ZOVORMEL_LIBRARY ZOVORMEL_BUILD_DIR ZOVORMEL_FAKETCL_LIBRARY} {
        unset -nocomplain env($name)
    }
    source [file join [file dirname [info script]] module.tcl]
    if {[catch zvInstalledModule found]} {
        puts stderr "all.tcl: $found"
        exit 1
    }
    puts "Testing the installed [lindex $found 0] (zoVormel [lindex $found 1])"
}

::tcltest::configure -testdir [file dirname [file normalize [info script]]] -singleproc 0 -asidefromdir *
::tcltest::configure {*}$zvAllArgs
exit [::tcltest::runAllTests]
