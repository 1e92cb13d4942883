# common.tcl --
#
#   Shared set-up of the script-level tests.  The library stands beside some
#   of Tcl's own commands (try, throw), so most files load it into child
#   interpreters and the test harness keeps Tcl's own versions; coexist.test
#   and mathfunc.test load it into the interpreter that runs their tests.
#
#     zv script            evaluates script in the shared child interpreter
#     zvtest::child ?-safe?  a fresh child (or safe child) with the library
#     zvtest::olderChild version  a fresh child that claims an older Tcl
#                          version, with the library loaded after the claim
#                          (what it registers follows the claim; real older
#                          interpreters are tested by make compat)
#     zvtest::finish       reports, cleans up and exits non-zero on failure

package require tcltest 2
namespace import ::tcltest::*

# What differs by the Tcl the tests run in (the module built for it):
#   tcl8, tcl9   the major version;
#   claims       a child interpreter can claim an older Tcl before the
#                library is loaded (olderChild): in Tcl 9 the stub library
#                asks the package "tcl", which no child can make older than
#                the 9.0 the module asks for.
testConstraint tcl8 [expr {[package vcompare [info tclversion] 9.0] < 0}]
testConstraint tcl9 [expr {[package vcompare [info tclversion] 9.0] >= 0}]
testConstraint claims [testConstraint tcl8]

# bigMemory: the tests of lengths past 2^31 (lengths.test) need some 5 GiB
# and a few seconds of four cores each; they run only where at least 16 GiB
# are available (MemAvailable of /proc/meminfo), with four cores or more,
# and not under the sanitizer (whose shadow memory doubles that).
proc zvAvailableMemory {} {
    if {[catch {open /proc/meminfo} f]} {return 0}
    set kib 0
    while {[gets $f line] >= 0} {
        if {[regexp {^MemAvailable:\s+(\d+) kB} $line -> kib]} {break}
    }
    close $f
    expr {$kib * 1024}
}
proc zvCores {} {
    if {[catch {exec nproc} n] || ![string is integer -strict $n]} {return 1}
    return $n
}
testConstraint bigMemory [expr {[zvAvailableMemory] >= 16 * 2**30 && [zvCores] >= 4
    && !([info exists ::env(LD_PRELOAD)] && [string match *asan* $::env(LD_PRELOAD)])}]

namespace eval zvtest {
    variable library
    variable file [expr {[testConstraint tcl9] ? "libtcl9zoVormel13.so" : "libzoVormel13.so"}]
    if {[info exists ::env(ZOVORMEL_LIBRARY)]} {
        set library $::env(ZOVORMEL_LIBRARY)
    } elseif {[info exists ::env(ZOVORMEL_BUILD_DIR)] && $::env(ZOVORMEL_BUILD_DIR) ne ""} {
        set library [file join $::env(ZOVORMEL_BUILD_DIR) $file]
    } else {
        set library [file join [file dirname [info script]] .. [expr {[testConstraint tcl9] ? "build-tcl9" : "build"}] $file]
    }
    set library [file normalize $library]

    proc child {args} {
        variable library
        set i [interp create {*}$args]
        load $library Zovormel $i
        return $i
    }

    variable shared [child]

    # A child whose Tcl package claims an older version before the library
    # is loaded into it, so that the library registers what that version
    # has.  A helper module makes the claim: it keeps the stubs table as the
    # package's client data (a [package provide] from a script would leave
    # none, and the library refuses to load where the table is missing).
    variable faketcl [file join [file dirname $library] tests libzvfaketcl.so]
    if {[info exists ::env(ZOVORMEL_FAKETCL_LIBRARY)]} {
        set faketcl $::env(ZOVORMEL_FAKETCL_LIBRARY)
    }
    proc olderChild {version} {
        variable faketcl
        variable library
        if {![testConstraint claims]} {
            # No claim can be made: a plain child, for the set-up around
            # tests that carry the claims constraint.
            return [child]
        }
        set i [interp create]
        load $faketcl Zvfaketcl $i
        $i eval [list zvfaketcl::provide $version]
        load $library Zovormel $i
        return $i
    }

    # Tests and their outcomes: exit status 1 when any test failed, so that
    # CTest (and make test) sees the failure.
    proc finish {} {
        set failed $::tcltest::numTests(Failed)
        ::tcltest::cleanupTests
        exit [expr {$failed > 0}]
    }
}

proc zv {script} {
    interp eval $::zvtest::shared $script
}

# A table-driven test: rows of {name script expected} run in the shared child.
proc zvtable {prefix rows} {
    foreach {name script expected} $rows {
        test $prefix-$name $script -body [list zv $script] -result $expected
    }
}
# Same, for rows that must fail with the given message.
proc zverrors {prefix rows} {
    foreach {name script expected} $rows {
        test $prefix-$name $script -body [list zv $script] -returnCodes error -result $expected
    }
}
