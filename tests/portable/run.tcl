# run.tcl --
#
#   The portable case table of the library, run in whatever Tcl interpreter
#   runs this file (8.2 and later; written in the language they all speak).
#
#     tclsh run.tcl LIBRARY ?older?
#
#   loads the module file LIBRARY into this interpreter, into a second
#   interpreter and into a safe interpreter, runs every case of cases.tcl
#   in each of the three, prints each failure and the totals, and exits 1
#   when any case failed.  "older" says LIBRARY is the older build, which
#   accepts Tcl 8.2 and, built against 8.2's headers, has no entries that
#   need later ones (cases marked -main are skipped); the main build must
#   refuse 8.2 with Tcl's own message, and in an 8.2 interpreter that
#   refusal is the one case run.

if {[llength $argv] < 1 || [llength $argv] > 2
        || ([llength $argv] == 2 && [lindex $argv 1] != "older")} {
    puts stderr "usage: [info nameofexecutable] [info script] LIBRARY ?older?"
    exit 2
}
set zvLibrary [lindex $argv 0]
set zvOlder [expr {[llength $argv] == 2}]
set zvHere [file dirname [info script]]

# The running version as one comparable number: 8.5 is 805.
proc zvVersion {text} {
    scan $text %d.%d major minor
    expr {$major * 100 + $minor}
}
set zvTcl [zvVersion [info tclversion]]

set zvCases {}
set zvPassed 0
set zvFailed 0
set zvSkipped 0

# case name ?-since V? ?-before V? ?-main? ?-error? ?-code N? ?-match glob? script expected
#   The script runs as the body of a procedure of its own in each
#   interpreter; its completion code must be 0 (1 with -error, N with -code)
#   and its result must equal expected (or match it as a glob pattern).
#   -since V: only in Tcl V and later; -before V: only before Tcl V;
#   -main: only with the main build (what needs headers newer than 8.2).
proc case {name args} {
    global zvCases
    set since 0
    set before 10000
    set code 0
    set match exact
    set main 0
    while {[llength $args] > 2} {
        set option [lindex $args 0]
        switch -- $option {
            -since  {set since [zvVersion [lindex $args 1]]; set args [lrange $args 2 end]}
            -before {set before [zvVersion [lindex $args 1]]; set args [lrange $args 2 end]}
            -code   {set code [lindex $args 1]; set args [lrange $args 2 end]}
            -match  {set match [lindex $args 1]; set args [lrange $args 2 end]}
            -error  {set code 1; set args [lrange $args 1 end]}
            -main   {set main 1; set args [lrange $args 1 end]}
            default {error "case $name: unknown option \"$option\""}
        }
    }
    if {[llength $args] != 2} {
        error "case $name: should be \"case name ?options? script expected\""
    }
    if {$match != "exact" && $match != "glob"} {
        error "case $name: -match must be exact or glob"
    }
    lappend zvCases [list $name $since $before $code $match [lindex $args 0] [lindex $args 1] $main]
}

proc zvReport {where name script wantCode want code got} {
    global zvFailed
    incr zvFailed
    puts "FAILED $name (in the $where interpreter)"
    puts "  script:   $script"
    puts "  expected: code $wantCode, [list $want]"
    puts "  got:      code $code, [list $got]"
}

# Runs every case in interpreter interp ({} for this one).
proc zvRunAll {where interp} {
    global zvCases zvTcl zvPassed zvSkipped zvOlder
    foreach row $zvCases {
        set name    [lindex $row 0]
        set since   [lindex $row 1]
        set before  [lindex $row 2]
        set want    [lindex $row 3]
        set match   [lindex $row 4]
        set script  [lindex $row 5]
        set expect  [lindex $row 6]
        set main    [lindex $row 7]
        if {$zvTcl < $since || $zvTcl >= $before || ($main && $zvOlder)} {
            incr zvSkipped
            continue
        }
        # The case's own procedure, then a call of it at global level.
        set code [catch {
            interp eval $interp [list proc zvCase {} $script]
            interp eval $interp [list uplevel #0 zvCase]
        } got]
        catch {interp eval $interp [list rename zvCase {}]}
        if {$match == "glob"} {
            set same [string match $expect $got]
        } else {
            set same [expr {[string compare $expect $got] == 0}]
        }
        if {$code == $want && $same} {
            incr zvPassed
        } else {
            zvReport $where $name $script $want $expect $code $got
        }
    }
}

proc zvTotals {} {
    global zvPassed zvFailed zvSkipped zvTcl zvOlder
    set build main
    if {$zvOlder} {
        set build older
    }
    puts "Tcl [info patchlevel], $build build: $zvPassed passed, $zvFailed failed, $zvSkipped not for this version or build"
    exit [expr {$zvFailed > 0}]
}

# The main build asks for 8.3 and must be refused by older interpreters
# with Tcl's own message, before it registers anything.
if {$zvTcl < 803 && !$zvOlder} {
    set code [catch {load $zvLibrary Zovormel} got]
    set want "version conflict for package \"Tcl\": have [info tclversion], need 8.3"
    if {$code == 1 && [string compare $got $want] == 0 && [info commands loop] == ""} {
        incr zvPassed
    } else {
        zvReport this refused {load} 1 $want $code $got
    }
    zvTotals
}

if {[catch {load $zvLibrary Zovormel} message]} {
    puts "FAILED load: $message"
    incr zvFailed
    zvTotals
}
# The version of the build that made LIBRARY (module.txt beside it; for an
# installed copy, the version its package index offers) and the names of
# the library (tests/names.tcl), which the cases check.
source [file join $zvHere .. module.tcl]
source [file join $zvHere .. names.tcl]
if {[file exists [file join [file dirname $zvLibrary] module.txt]]} {
    set zvVersionOfBuild [zvModuleBeside $zvLibrary version]
} else {
    set dir [file dirname $zvLibrary]
    source [file join $dir pkgIndex.tcl]
    set zvVersionOfBuild [lindex [package versions zoVormel] 0]
}
source [file join $zvHere cases.tcl]

# This interpreter, which loaded the module first, then a second one and
# a safe one in the same process.
zvRunAll loading {}
set zvSecond [interp create]
load $zvLibrary Zovormel $zvSecond
zvRunAll second $zvSecond
set zvSafe [interp create -safe]
load $zvLibrary Zovormel $zvSafe
zvRunAll safe $zvSafe
interp delete $zvSecond
interp delete $zvSafe
zvTotals
