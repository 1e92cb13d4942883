# run.tcl --
#
#   Runs fuzz.tcl with several seeds at once, one process per seed, sums the
#   calls and faults, and fails when any process reports a fault, dies, or
#   writes a sanitizer report.  A process that dies is run again with its
#   calls logged, so that the call that brought it down can be shown.
#
#   Usage: tclsh run.tcl ?-jobs N? ?-calls TOTAL? ?-seed FIRST? ?-library file?
#
#   Defaults come from the environment: FUZZ_JOBS (the number of processors,
#   at most 8), FUZZ_CALLS (1000000), FUZZ_SEED (a different one every run;
#   the seeds used are printed).  ZOVORMEL_LIBRARY names the module, as for
#   the test suite; LD_PRELOAD and the sanitizer options are passed on.

set here [file dirname [file normalize [info script]]]
source [file join $here .. module.tcl]

proc cores {} {
    if {![catch {exec nproc} n] && [string is integer -strict $n] && $n > 0} {
        return $n
    }
    return 2
}

array set opt [list -jobs [expr {min(8, [cores])}] -calls 1000000 -seed [expr {[clock seconds] % 100000}] -library {}]
foreach {var key} {FUZZ_JOBS -jobs FUZZ_CALLS -calls FUZZ_SEED -seed} {
    if {[info exists env($var)] && $env($var) ne ""} {
        set opt($key) $env($var)
    }
}
foreach {key value} $argv {
    if {![info exists opt($key)]} {
        puts stderr "usage: tclsh run.tcl ?-jobs N? ?-calls TOTAL? ?-seed FIRST? ?-library file?"
        exit 2
    }
    set opt($key) $value
}
set opt(-library) [expr {$opt(-library) eq "" ? [zvLibrary] : [file normalize $opt(-library)]}]

set tclsh [info nameofexecutable]
set perJob [expr {($opt(-calls) + $opt(-jobs) - 1) / $opt(-jobs)}]
set tmp [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] zvfuzz-[pid]]
file mkdir $tmp

puts "fuzz: $opt(-jobs) processes, $perJob calls each, seeds $opt(-seed) to [expr {$opt(-seed) + $opt(-jobs) - 1}]"
puts "fuzz: library $opt(-library)"
# What replays one process exactly (same seed, same number of calls, same
# build): the make target when make fuzz runs this, else fuzz.tcl itself.
proc replayCommand {seed calls} {
    global env opt here
    if {[info exists env(ZOVORMEL_FUZZ_REPLAY)] && $env(ZOVORMEL_FUZZ_REPLAY) ne ""} {
        return "$env(ZOVORMEL_FUZZ_REPLAY) FUZZ_SEED=$seed FUZZ_SEED_CALLS=$calls"
    }
    return [list [info nameofexecutable] [file join $here fuzz.tcl] -seed $seed -calls $calls -library $opt(-library)]
}
for {set j 0} {$j < $opt(-jobs)} {incr j} {
    set seed [expr {$opt(-seed) + $j}]
    puts "fuzz: seed $seed, replay with: [replayCommand $seed $perJob]"
}
flush stdout

set start [clock milliseconds]
set running 0
for {set j 0} {$j < $opt(-jobs)} {incr j} {
    set seed [expr {$opt(-seed) + $j}]
    set err($j) [file join $tmp stderr-$seed]
    set out($j) {}
    set chan [open |[list $tclsh [file join $here fuzz.tcl] -seed $seed -calls $perJob \
        -library $opt(-library) 2> $err($j)] r]
    fconfigure $chan -blocking 0
    set seedOf($j) $seed
    fileevent $chan readable [list collect $j $chan]
    incr running
}

proc collect {j chan} {
    global out status running
    append out($j) [read $chan]
    if {[eof $chan]} {
        fconfigure $chan -blocking 1
        set status($j) [expr {[catch {close $chan} message options] ? [dict get $options -errorcode] : "ok"}]
        incr running -1
    }
}

while {$running > 0} {
    vwait running
}

set calls 0
set faults 0
set failed 0
set percmd [dict create]
set sanitizer {ERROR: AddressSanitizer|runtime error:|LeakSanitizer|panic|Segmentation fault}
for {set j 0} {$j < $opt(-jobs)} {incr j} {
    set seed $seedOf($j)
    set result {}
    foreach line [split $out($j) \n] {
        if {[string match "fuzz-result *" $line]} {
            set result $line
        } elseif {$line ne "" && ![string match "fuzz: *: FAULT: not present" $line] \
                      && ![string match "fuzz: seed *" $line]} {
            puts $line
        } elseif {$j == 0 && [string match "*not present*" $line]} {
            puts $line
        }
    }
    set stderrText {}
    if {[file exists $err($j)]} {
        set f [open $err($j)]
        set stderrText [read $f]
        close $f
    }
    if {$result ne ""} {
        lassign $result - - n f per
        incr calls $n
        incr faults $f
        dict for {cmd count} $per {
            dict incr percmd $cmd $count
        }
    }
    set report [regexp -- $sanitizer $stderrText]
    if {$result eq "" || $report || ($status($j) ne "ok" && [lindex $result 3] == 0)} {
        incr failed
        puts "fuzz: seed $seed: the process failed ($status($j))"
        puts [string range $stderrText 0 6000]
        # The same seed again, with every call logged: the last one logged
        # is the one that did not come back.
        set log [file join $tmp log-$seed]
        catch {exec $tclsh [file join $here fuzz.tcl] -seed $seed -calls $perJob \
            -library $opt(-library) -log 1 2> $log > /dev/null}
        set last {}
        set f [open $log]
        while {[gets $f line] >= 0} {
            if {[string match "call *" $line]} {
                set last $line
            }
        }
        close $f
        puts "fuzz: seed $seed: last call made: $last"
    }
}
file delete -force $tmp

set seconds [expr {([clock milliseconds] - $start) / 1000.0}]
puts "fuzz: calls per command (and the share that completed with TCL_OK):"
set line "  "
dict for {cmd count} $percmd {
    if {[llength $cmd] > 1} {
        continue
    }
    set ok [expr {[dict exists $percmd "$cmd ok"] ? [dict get $percmd "$cmd ok"] : 0}]
    append line [format "%-10s %7d (%2d%%)   " $cmd $count [expr {100 * $ok / max(1, $count)}]]
    if {[string length $line] > 90} {
        puts $line
        set line "  "
    }
}
if {$line ne "  "} {
    puts $line
}
puts [format "fuzz: %d calls made in %.1f s, %d faults found, %d processes failed" \
    $calls $seconds $faults $failed]
exit [expr {$faults > 0 || $failed > 0}]
