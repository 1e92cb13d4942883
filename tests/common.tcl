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
#                the 9.0 the module asks for; and the claim needs faketcl;
#   faketcl      the test helper library libzvfaketcl of the build is there
#                (set below; an installed copy has none);
#   buildFolder  the module is the one of a build folder, whose module.txt
#                names the builds' files (not when the tests run against an
#                installed copy: tests/all.tcl -installed).
testConstraint tcl8 [expr {[package vcompare [info tclversion] 9.0] < 0}]
testConstraint tcl9 [expr {[package vcompare [info tclversion] 9.0] >= 0}]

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

source [file join [file dirname [info script]] module.tcl]
source [file join [file dirname [info script]] outcomes.tcl]

testConstraint buildFolder [expr {![zvInstalled]}]

namespace eval zvtest {
    # The module file and its package version: of the build folder, or of
    # the installed copy that [package require zoVormel] finds.
    variable library
    variable version
    if {[zvInstalled]} {
        lassign [zvInstalledModule] library version
    } else {
        set library [zvLibrary]
        # (A module file outside a build folder has no version to compare
        # with: the tests that compare it fail.)
        if {[catch {zvModuleBeside $library version} version]} {
            set version {}
        }
    }

    # The files the tests make (makeFile, makeDirectory) go into a folder of
    # this process under the build folder, or under TMPDIR when the tests
    # run without one: never into the source tree, and never where the
    # suite of another build running at the same time makes its own.
    variable scratch
    if {[info exists ::env(ZOVORMEL_BUILD_DIR)] && $::env(ZOVORMEL_BUILD_DIR) ne ""} {
        set scratch [file join $::env(ZOVORMEL_BUILD_DIR) tests-tmp]
    } elseif {[info exists ::env(TMPDIR)] && $::env(TMPDIR) ne ""} {
        set scratch $::env(TMPDIR)
    } else {
        set scratch /tmp
    }
    set scratch [file normalize [file join $scratch \
        zvtest-[file rootname [file tail $::argv0]]-[pid]]]
    file mkdir $scratch
    ::tcltest::configure -tmpdir $scratch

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
    # The build names it (CTest); a build folder has it in tests/; an
    # installed copy has none, and the tests of claims are skipped.
    variable faketcl [file join [file dirname $library] tests libzvfaketcl.so]
    if {[info exists ::env(ZOVORMEL_FAKETCL_LIBRARY)]} {
        set faketcl $::env(ZOVORMEL_FAKETCL_LIBRARY)
        if {![file exists $faketcl]} {
            error "no test helper library $faketcl (ZOVORMEL_FAKETCL_LIBRARY)"
        }
    }
    testConstraint faketcl [expr {![zvInstalled] && [file exists $faketcl]}]
    testConstraint claims [expr {[testConstraint tcl8] && [testConstraint faketcl]}]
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
        variable scratch
        set failed $::tcltest::numTests(Failed)
        ::tcltest::cleanupTests
        catch {file delete -force $scratch}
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

# ---- completion codes against Tcl's own commands ------------------------------
#
# Callbacks that complete with every code a script may give, each run by one
# of the library's commands and by Tcl's own command of the same kind in the
# same place: in a procedure body and at the top level of a fresh child.
# Rows: name, callback, and "break" or "continue" when the callback itself
# completes with that code (where it is not the code of a return).
namespace eval zvtest {
    variable codeRows {
        ok              {set v ok}                                                      {}
        error           {error boom binfo {B CODE}}                                     {}
        return-error    {return -code error -errorcode {R CODE} -errorinfo rinfo rboom}  {}
        level0-error    {return -level 0 -code error -errorcode {L CODE} -errorinfo linfo lboom}  {}
        level2-error    {return -level 2 -code error -errorcode {L2 CODE} l2boom}        {}
        return          {return ret}                                                    {}
        return-return   {return -code return rr}                                        {}
        return-break    {return -code break rb}                                         {}
        return-continue {return -code continue rc}                                      {}
        return-5        {return -code 5 r5}                                             {}
        level0-5        {return -level 0 -code 5 five}                                  {}
        level0-break    {return -level 0 -code break lb}                                break
        break           {break}                                                         break
        continue        {continue}                                                      continue
        tailcall        {tailcall set nosuch}                                           {}
        tailcall-value  {tailcall list tc}                                              {}
        unknown         {nosuchcommand}                                                 {}
    }

    # Runs every row through libForm and tclForm (scripts in which %C stands
    # for the callback) in both places and returns the rows whose outcomes
    # differ beyond what the library's rules make them differ (empty when
    # none; flags as for zvOutcomes::expect).
    proc compareCodes {libForm tclForm flags} {
        variable codeRows
        set i [child]
        interp eval $i $::zvOutcomes::outcome
        set differ {}
        foreach {name callback loopCode} $codeRows {
            foreach place {proc top} {
                set lib [interp eval $i [list outcome $place [string map [list %C $callback] $libForm]]]
                set want [interp eval $i [list outcome $place [string map [list %C $callback] $tclForm]]]
                lassign [zvOutcomes::expect $lib $want $flags $loopCode] lib want
                if {$lib ne $want} {
                    lappend differ "$name in $place: [list $lib] where Tcl gives [list $want]"
                }
            }
        }
        interp delete $i
        join $differ \n
    }
}
