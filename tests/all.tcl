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
#   (constraints faketcl, claims and buildFolder).  In a Tcl older than
#   8.6 it runs the portable case table (tests/portable/run.tcl) with the
#   same module instead (tcltest's options do not apply to it).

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

# The tcltest files are written for Tcl 8.6 and later: an older Tcl runs the
# portable case table instead, with the same module.
if {[package vcompare [info tclversion] 8.6] < 0} {
    source [file join [file dirname [info script]] module.tcl]
    if {[info exists env(ZOVORMEL_INSTALLED)]} {
        set zvAllModule [lindex $found 0]
    } else {
        set zvAllModule [zvLibrary]
    }
    puts "Tcl [info patchlevel]: the tcltest files need Tcl 8.6 or later; the portable table instead"
    exit [catch {exec [info nameofexecutable] [file join [file dirname [info script]] portable run.tcl] \
                     $zvAllModule >@ stdout 2>@ stderr}]
}

package require tcltest 2.2

::tcltest::configure -testdir [file dirname [file normalize [info script]]] -singleproc 0 -asidefromdir *
::tcltest::configure {*}$zvAllArgs
exit [::tcltest::runAllTests]
