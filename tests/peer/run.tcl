# Runs Tcl's own test suite and tcllib's twice, with the plain tclsh and with
# a tclsh that loads the module into every interpreter, and compares the
# outcome of every test between the two runs against the list of expected
# differences.
#
#   tclsh run.tcl -library LIB.so -src DIR -work DIR ?-jobs N? ?-only tcl|tcllib?
#                 ?-plain TCLSH? ?-tcl-src DIR? ?-tcllib-src DIR? ?-expected FILE?
#                 ?-tcllib all|ci? ?-tcllib-modules {m ...}?
#                 ?-cpu-limit SECONDS? ?-wall-limit SECONDS?
#
# -tcllib ci runs the modules that meet the library (found by subset.tcl, run
# anew each time) and the fixed sample of the others in ci-sample.txt; all,
# the default, runs every module.  A test file of Tcl, or a module of tcllib,
# is stopped when its processes have used -cpu-limit seconds of CPU time
# (what a slow or busy machine does not change), or when it has run for
# -wall-limit seconds (a test that hangs without using CPU).  A stopped file
# runs once more, from a fresh folder, for a stop may be a test's own bad
# luck; stopped again, it counts as one failure of its own, whatever its
# tests did before.
#
# -plain is the tclsh whose suites run (this one by default), -tcl-src and
# -tcllib-src the sources of its Tcl and of tcllib (by default the tcl8.6-*
# and tcllib-* folders under -src), -expected the list of expected
# differences (expected-differences.txt beside this script).
#
# Exit status 0 when the differences are exactly the listed ones and no file
# was stopped.

set here [file dirname [file normalize [info script]]]
array set opt {-reuse 0 -jobs 2 -only {} -tcllib all -tcllib-modules {} -tcl-files *
    -cpu-limit 1800 -wall-limit 3600 -plain {} -tcl-src {} -tcllib-src {} -expected {}}
array set opt $argv
foreach o {-library -src -work} {
    if {![info exists opt($o)]} {
        puts stderr "usage: tclsh run.tcl -library LIB -src DIR -work DIR ?-jobs N?"
        exit 2
    }
}
set library [file normalize $opt(-library)]
set work [file normalize $opt(-work)]
if {![file isfile $library]} {
    puts stderr "peer-tests: no module at $library (build it first)"
    exit 2
}
if {$opt(-plain) eq ""} {set opt(-plain) [info nameofexecutable]}
set plainShell [file normalize $opt(-plain)]
set opt(-src) [file normalize $opt(-src)]
set tclSrc $opt(-tcl-src)
if {$tclSrc eq ""} {set tclSrc [lindex [glob -nocomplain -type d [file join $opt(-src) tcl8.6-*]] 0]}
set tcllibSrc $opt(-tcllib-src)
if {$tcllibSrc eq ""} {set tcllibSrc [lindex [glob -nocomplain -type d [file join $opt(-src) tcllib-*]] 0]}
if {$tclSrc eq "" || $tcllibSrc eq "" || ![file isdirectory $tclSrc/tests] || ![file isfile $tcllibSrc/sak.tcl]} {
    puts stderr "peer-tests: no Tcl or tcllib sources (under $opt(-src), or -tcl-src and -tcllib-src)"
    exit 2
}
set tclSrc [file normalize $tclSrc]
set tcllibSrc [file normalize $tcllibSrc]
set expectedFile $opt(-expected)
if {$expectedFile eq ""} {set expectedFile [file join $here expected-differences.txt]}
set expectedName [file tail $expectedFile]

# ---------------------------------------------------------------- lists

# Reads a list file: one entry a line, "#" starts a comment line.  Returns
# a list of {key1 key2 reason}.
proc readList {file} {
    set out {}
    set f [open $file]
    set n 0
    while {[gets $f line] >= 0} {
        incr n
        set line [string trim $line]
        if {$line eq "" || [string index $line 0] eq "#"} continue
        if {![regexp {^(\S+)\s+(\S+)\s+(.*\S)$} $line -> a b reason]} {
            puts stderr "peer-tests: $file:$n: want \"SUITE:FILE TEST REASON\": $line"
            exit 2
        }
        lappend out [list $a $b $reason]
    }
    close $f
    return $out
}
set skips [readList [file join $here skip.txt]]
set expected [readList $expectedFile]
# Each expected difference names the difference of the README it follows
# from by its first word.
foreach e $expected {
    set tag [lindex [split [lindex $e 2] :] 0]
    if {$tag ni {functions try throw frame names harness random timing}} {
        puts stderr "peer-tests: $expectedName: \"[lindex $e 0] [lindex $e 1]\": the reason must start with functions:, try:, throw:, frame:, names:, harness:, random: or timing:"
        exit 2
    }
}

proc skipped {suite file} {
    foreach s $::skips {
        lassign $s where what
        if {$where eq $suite && [string match $what $file]} {return 1}
    }
    return 0
}

# ------------------------------------------------------ the module's shell

# A copy of Tcl's script library whose init.tcl, after Tcl's own, runs the
# hook that loads the module.  Pointing TCL_LIBRARY at it makes every
# interpreter that Tcl initialises, in this process and in every tclsh the
# tests start, load the module.
#
# The copy is of the script library of the shell under test.  Where that
# library is not in the file system (Tcl 9 keeps it in a zip file system
# inside libtcl), it is first copied out, and the plain run uses that copy
# too, so that the two runs differ in the hook alone.
file delete -force [file join $work lib]
set realLib [exec $plainShell << {puts [info library]}]
if {![file isdirectory $realLib]} {
    set copy [file join $work lib plain [file tail $realLib]]
    file mkdir [file dirname $copy]
    exec $plainShell << [list file copy $realLib $copy]
    set realLib $copy
    set plainShell [file join $work tclsh-plain]
    set f [open $plainShell w]
    puts $f "#!/bin/sh\nTCL_LIBRARY='$copy' exec '[file normalize $opt(-plain)]' \"\$@\""
    close $f
    file attributes $plainShell -permissions 0755
}
set shadow [file join $work lib module [file tail $realLib]]
file mkdir $shadow
foreach f [glob -directory $realLib *] {
    if {[file tail $f] ne "init.tcl"} {
        file link -symbolic [file join $shadow [file tail $f]] $f
    }
}
set f [open [file join $realLib init.tcl]]
set init [read $f]
close $f
set f [open [file join $here hook.tcl]]
set hook [string map [list @LIBRARY@ [list $library]] [read $f]]
close $f
set f [open [file join $shadow init.tcl] w]
puts $f $init
puts $f $hook
close $f
set moduleShell [file join $work tclsh-zoVormel]
set f [open $moduleShell w]
puts $f "#!/bin/sh\nTCL_LIBRARY='$shadow' exec '[file normalize $opt(-plain)]' \"\$@\""
close $f
file attributes $moduleShell -permissions 0755
if {[catch {exec $moduleShell << {puts [package present zoVormel]; puts [interp eval [interp create] {package present zoVormel}]; puts [interp eval [interp create -safe] {package present zoVormel}]}} msg]} {
    puts stderr "peer-tests: the module's tclsh does not start: $msg"
    exit 2
}

# --------------------------------------------------------------- the jobs

set runs [list plain $plainShell module $moduleShell]
set jobs {}
if {$opt(-only) ne "tcllib"} {
    set tests [lsort [glob -directory [file join $tclSrc tests] *.test]]
    foreach t $tests {
        set name [file tail $t]
        if {[skipped tcl $name]} continue
        set wanted 0
        foreach p $opt(-tcl-files) {if {[string match $p $name]} {set wanted 1}}
        if {!$wanted} continue
        foreach {run shell} $runs {
            set tmp [file join $work $run tcl [file rootname $name]]
            if {!$opt(-reuse)} {file delete -force $tmp; file mkdir $tmp}
            lappend jobs [list [file size $t] tcl $run $name $tmp [list \
                $shell $t -verbose pse -testdir [file join $tclSrc tests] -tmpdir $tmp]]
        }
    }
}
if {$opt(-only) ne "tcl"} {
    set mods $opt(-tcllib-modules)
    if {$mods eq ""} {
        foreach d [glob -directory [file join $tcllibSrc modules] */] {
            if {[llength [glob -nocomplain -directory $d *.test]]} {
                lappend mods [file tail $d]
            }
        }
        if {$opt(-tcllib) eq "ci"} {
            # The modules that meet the library, and the fixed sample.
            set meet [exec $plainShell [file join $here subset.tcl] -library $library -tcllib $tcllibSrc]
            set sample {}
            foreach s [readList [file join $here ci-sample.txt]] {lappend sample [lindex $s 1]}
            foreach m $sample {
                if {$m ni $mods} {
                    puts stderr "peer-tests: ci-sample.txt names \"$m\", which is not a tcllib module with tests"
                    exit 2
                }
            }
            set chosen [lsort -unique [concat $meet $sample]]
            puts "peer-tests: tcllib's CI subset: [llength $chosen] of [llength $mods] modules:\n  meeting the library: [lsort $meet]\n  sample of the rest: [lsort $sample]"
            set mods $chosen
        } elseif {$opt(-tcllib) ne "all"} {
            puts stderr "peer-tests: -tcllib takes all or ci"
            exit 2
        }
    }
    foreach m [lsort $mods] {
        if {[skipped tcllib $m]} continue
        set size 0
        foreach t [glob -nocomplain -directory [file join $tcllibSrc modules $m] *.test] {
            incr size [file size $t]
        }
        foreach {run shell} $runs {
            set tmp [file join $work $run tcllib $m]
            if {!$opt(-reuse)} {file delete -force $tmp; file mkdir $tmp}
            lappend jobs [list $size tcllib $run $m $tmp [list \
                $plainShell [file join $tcllibSrc sak.tcl] test run -s $shell -l [file join $tmp sak] $m]]
        }
    }
}
# Largest first, so that the long ones do not end the run alone.  The two
# runs of one file or module never overlap (some tests use fixed ports and
# fixed file names): the run with the module starts when the plain one ends.
set jobs [lsort -integer -decreasing -index 0 $jobs]
set allJobs $jobs
set jobs {}
foreach job $allJobs {
    lassign $job - suite run name
    set jobOf($suite,$run,$name) $job
    if {$run eq "plain"} {lappend jobs $job} else {set twin($suite,$name) $job}
}

# Each job runs under timeout(1) with the wall-clock limit, which gives it a
# process group of its own (its number goes to a file); when it ends,
# whatever the tests left running in the background (servers, spawned
# shells) is killed with that group, and its exit status is written to a
# file that the loop below polls for.
set jobScript {
    cd "$1" || exit 1
    log=$2 status=$3 group=$4
    shift 4
    timeout -k 10 "$@" >"$log" 2>&1 </dev/null &
    job=$!
    echo $job >"$group"
    wait $job
    rc=$?
    kill -KILL -- -$job 2>/dev/null
    echo $rc >"$status"
}

# The CPU time, in clock ticks, that the processes of each process group
# have used so far: their own and that of the children they have waited
# for.  A child that has ended counts in its parent, so nothing is counted
# twice.
set clockTicks [exec getconf CLK_TCK]
proc groupTicks {} {
    set ticks [dict create]
    foreach stat [glob -nocomplain /proc/\[0-9\]*/stat] {
        if {[catch {
            set f [open $stat]
            set line [read $f]
            close $f
        }]} continue
        # The fields after the command name, which is in parentheses and
        # may hold anything.
        set fields [string range $line [expr {[string last ")" $line] + 2}] end]
        lassign [lrange $fields 11 14] utime stime cutime cstime
        dict incr ticks [lindex $fields 2] [expr {$utime + $stime + $cutime + $cstime}]
    }
    return $ticks
}
set running {}
set started [clock milliseconds]
proc startNext {} {
    global jobs running opt jobScript
    while {[llength $running] < $opt(-jobs) && [llength $jobs]} {
        set jobs [lassign $jobs job]
        lassign $job - suite run name tmp cmd
        set status [file join $tmp exit-status]
        set group [file join $tmp process-group]
        file delete $status $group
        exec sh -c $jobScript sh $tmp [file join $tmp output.log] $status $group \
            $opt(-wall-limit) {*}$cmd &
        lappend running [list $status $suite $run $name [clock milliseconds] $group]
    }
}
proc poll {} {
    global running
    # Every few seconds: stop the jobs that have used up their CPU time.
    if {[incr ::polls] % 10 == 0} {
        set ticks [groupTicks]
        foreach r $running {
            lassign $r status suite run name t0 group
            if {[file exists $status] || [catch {
                set f [open $group]
                set pgid [string trim [read $f]]
                close $f
            }] || $pgid eq ""} continue
            if {![dict exists $ticks $pgid]} continue
            # As last seen, for timings.txt.
            set ::cpu($suite,$run,$name) [expr {[dict get $ticks $pgid] / double($::clockTicks)}]
            if {[dict get $ticks $pgid] > $::opt(-cpu-limit) * $::clockTicks} {
                set ::stopped($suite,$run,$name) "used $::opt(-cpu-limit) s of CPU time"
                catch {exec kill -KILL -- -$pgid}
            }
        }
    }
    set still {}
    foreach r $running {
        lassign $r status suite run name t0
        if {![file exists $status]} {
            lappend still $r
            continue
        }
        set f [open $status]
        set code [string trim [read $f]]
        close $f
        if {$code eq ""} {
            # Written but not yet flushed: look again next time.
            lappend still $r
            continue
        }
        set ::exit($suite,$run,$name) $code
        set ::secs($suite,$run,$name) [format %.1f [expr {([clock milliseconds] - $t0) / 1000.0}]]
        if {$code eq "124" || ($code eq "137" && ![info exists ::stopped($suite,$run,$name)])} {
            set ::stopped($suite,$run,$name) "ran for $::opt(-wall-limit) s"
        }
        if {[info exists ::stopped($suite,$run,$name)] && ![info exists ::retried($suite,$run,$name)]} {
            # A stop may be a test's own bad luck: tcllib's pki makes RSA
            # keys from random numbers, and its key maker loops for ever
            # when the exponent 65537 divides p-1 or q-1.  The file runs
            # once more, first in the queue, from a fresh folder; the run
            # with the module still waits for the plain one to end.
            set ::retried($suite,$run,$name) $::stopped($suite,$run,$name)
            puts "peer-tests: $suite $name ($run) stopped: it $::stopped($suite,$run,$name); running it once more"
            unset ::stopped($suite,$run,$name) ::exit($suite,$run,$name) ::secs($suite,$run,$name)
            unset -nocomplain ::cpu($suite,$run,$name)
            set job $::jobOf($suite,$run,$name)
            file delete -force [lindex $job 4]
            file mkdir [lindex $job 4]
            set ::jobs [linsert $::jobs 0 $job]
            continue
        }
        if {[info exists ::stopped($suite,$run,$name)]} {
            puts "peer-tests: $suite $name ($run) STOPPED: it $::stopped($suite,$run,$name)"
        }
        if {[info exists ::twin($suite,$name)] && $run eq "plain"} {
            set ::jobs [linsert $::jobs 0 $::twin($suite,$name)]
        }
    }
    set running $still
    startNext
    if {[llength $running]} {
        after 200 poll
    } else {
        set ::done 1
    }
}
if {$opt(-reuse)} {
    # Only compare the logs of an earlier run.
    foreach job $allJobs {
        lassign $job - suite run name
        set exit($suite,$run,$name) 0
    }
    set jobs {}
}
puts "peer-tests: [llength $jobs] test files of Tcl and modules of tcllib, each run twice, $opt(-jobs) jobs at a time"
startNext
if {[llength $running]} {
    after 200 poll
    vwait ::done
}
set f [open [file join $work timings.txt] w]
# Each job's wall-clock seconds, and the CPU seconds its processes had used
# when last looked at (every two seconds).
foreach key [lsort [array names secs]] {
    puts $f "$key $secs($key) [format %.1f [expr {[info exists cpu($key)] ? $cpu($key) : 0}]]"
}
close $f
puts "peer-tests: ran in [format %.0f [expr {([clock milliseconds] - $started) / 1000.0}]] s"

# ---------------------------------------------------------------- results

# outcome(run,key) = passed, failed or skipped; key = "suite:file test".
# A file that did not run to its end gets the pseudo test "(file)" with
# outcome "error".
proc record {run key result} {
    global outcome
    set outcome($run,$key) $result
}
# Test names that hold the path of the script library (Tcl 9's clock tests
# name theirs after a file of it) are taken with the path as LIBRARY: the
# two runs use copies in different places.
set libraryPaths [list $shadow LIBRARY $realLib LIBRARY]
proc parseTests {run prefix lines} {
    set lines [lmap line $lines {string map $::libraryPaths $line}]
    foreach line $lines {
        if {[regexp {^\+\+\+\+ (\S+) PASSED} $line -> t]} {
            record $run "$prefix $t" passed
        } elseif {[regexp {^\+\+\+\+ (\S+) SKIPPED} $line -> t]} {
            record $run "$prefix $t" skipped
        } elseif {[regexp {^==== (\S+) FAILED$} $line -> t]} {
            record $run "$prefix $t" failed
        }
    }
}
proc readFile {file} {
    if {![file exists $file]} {return ""}
    set f [open $file]
    fconfigure $f -encoding iso8859-1 -translation auto
    set data [read $f]
    close $f
    return $data
}
foreach {run shell} $runs {
    foreach key [array names exit tcl,$run,*] {
        set name [lindex [split $key ,] 2]
        set lines [split [readFile [file join $work $run tcl [file rootname $name] output.log]] \n]
        parseTests $run "tcl:$name" $lines
        incr files($run,tcl)
        if {![llength [lsearch -all -regexp $lines "^[string map {. \\.} $name]:\tTotal"]]} {
            record $run "tcl:$name (file)" error
        }
    }
    foreach key [array names exit tcllib,$run,*] {
        set m [lindex [split $key ,] 2]
        set data [readFile [file join $work $run tcllib $m sak.log]]
        set file ""
        set lines {}
        set errors {}
        foreach line [split $data \n] {
            if {[regexp {^@@ Testsuite (\S+)} $line -> f]} {
                if {$file ne ""} {parseTests $run "tcllib:$file" $lines}
                set file [string map {modules/ {}} $f]
                set lines {}
                incr files($run,tcllib)
                set ended($file) 0
            } elseif {[regexp {^@@ EndFile} $line]} {
                set ended($file) 1
            } elseif {[string match @+* $line]} {
                lappend errors $file
            } else {
                lappend lines $line
            }
        }
        if {$file ne ""} {parseTests $run "tcllib:$file" $lines}
        foreach f [array names ended] {
            if {!$ended($f)} {lappend errors $f}
        }
        if {$file eq "" || $exit($key) ni {0 1}} {lappend errors "$m/*"}
        foreach f [lsort -unique $errors] {record $run "tcllib:$f (file)" error}
        array unset ended
    }
}

# A file (or module) stopped in either run is one failure, and none of its
# tests counts in either run: a run cut short would show every test after
# the cut as a difference.
set stoppedFiles {}
foreach key [lsort [array names stopped]] {
    lassign [split $key ,] suite run name
    set prefix [expr {$suite eq "tcl" ? "tcl:$name " : "tcllib:$name/"}]
    foreach r {plain module} {
        foreach o [array names outcome $r,*] {
            if {[string first $prefix [string range $o [string length $r,] end]] == 0} {
                unset outcome($o)
            }
        }
    }
    lappend stoppedFiles [list $suite $name $run $stopped($key)]
    incr nstopped($run,$suite)
}

# Totals of each run.
puts ""
puts [format "%-8s %-7s %6s %7s %7s %7s %7s %7s %7s" run suite files tests passed failed skipped errors stopped]
foreach {run shell} $runs {
    foreach suite {tcl tcllib} {
        array set n {tests 0 passed 0 failed 0 skipped 0 error 0}
        foreach key [array names outcome $run,$suite:*] {
            set o $outcome($key)
            incr n($o)
            if {$o ne "error"} {incr n(tests)}
        }
        if {![info exists files($run,$suite)]} {set files($run,$suite) 0}
        if {![info exists nstopped($run,$suite)]} {set nstopped($run,$suite) 0}
        puts [format "%-8s %-7s %6d %7d %7d %7d %7d %7d %7d" $run $suite $files($run,$suite) \
            $n(tests) $n(passed) $n(failed) $n(skipped) $n(error) $nstopped($run,$suite)]
    }
}
foreach s $stoppedFiles {
    lassign $s suite name run why
    puts [format "STOPPED  %-7s %-30s %-7s it %s; none of its tests counts" $suite $name $run $why]
}
foreach key [lsort [array names retried]] {
    if {[info exists stopped($key)]} continue
    lassign [split $key ,] suite run name
    puts [format "AGAIN    %-7s %-30s %-7s stopped once (it %s), then ran to its end" $suite $name $run $retried($key)]
}

# Differences between the runs.
set keys {}
foreach key [array names outcome] {
    lappend keys [join [lrange [split $key ,] 1 end] ,]
}
set diffs {}
foreach key [lsort -unique $keys] {
    foreach run {plain module} {
        set oc($run) [expr {[info exists outcome($run,$key)] ? $outcome($run,$key) : "absent"}]
    }
    if {$oc(plain) ne $oc(module)} {
        lappend diffs [list $key $oc(plain) $oc(module)]
    }
}
set unexpected {}
set used {}
foreach d $diffs {
    lassign $d key
    regexp {^(\S+) (.*)$} $key -> where test
    set hit 0
    foreach e $expected {
        lassign $e ewhere etest
        if {$ewhere eq $where && [string match $etest $test]} {
            set hit 1
            dict set used "$ewhere $etest" 1
        }
    }
    if {!$hit} {lappend unexpected $d}
}
set stale {}
foreach e $expected {
    lassign $e ewhere etest reason
    # A test on random data, or one that races with the clock, may pass or
    # fail in either run.
    if {[string match random:* $reason] || [string match timing:* $reason]} continue
    # Nor is an entry stale whose file did not run to its end in both runs
    # (left out of this run, or stopped).
    regexp {^(tcl|tcllib):([^/]+)} $ewhere -> esuite efile
    set complete 1
    foreach r {plain module} {
        if {![info exists exit($esuite,$r,$efile)] || [info exists stopped($esuite,$r,$efile)]} {
            set complete 0
        }
    }
    if {!$complete} continue
    if {![dict exists $used "$ewhere $etest"]} {lappend stale $e}
}
puts ""
puts "peer-tests: [llength $diffs] tests differ between the runs, [expr {[llength $diffs] - [llength $unexpected]}] of them as listed in $expectedName"
if {[llength $unexpected]} {
    # All of them go to a file; the output shows the first few of each
    # test file.
    set f [open [file join $work unexpected.txt] w]
    puts "\nUNEXPECTED differences (outcome with the plain tclsh -> with the module):"
    foreach d $unexpected {
        lassign $d key p m
        regexp {^(\S+) (.*)$} $key -> where test
        set line [format "  %-40s %-22s %s -> %s" $where $test $p $m]
        puts $f $line
        if {[incr shown($where)] <= 5} {
            puts $line
        } elseif {$shown($where) == 6} {
            puts "  $where ... (all of them in [file join $work unexpected.txt])"
        }
    }
    close $f
}
if {[llength $stale]} {
    puts "\nSTALE entries of $expectedName (no longer differ):"
    foreach e $stale {
        lassign $e where test reason
        puts [format "  %-40s %-22s %s" $where $test $reason]
    }
}
if {[llength $stoppedFiles]} {
    puts "\nSTOPPED files, each a failure (the list of expected differences cannot allow them):"
    foreach s $stoppedFiles {
        lassign $s suite name run why
        puts "  $suite $name, with the [expr {$run eq "plain" ? "plain tclsh" : "module"}]: it $why"
    }
}
if {[llength $unexpected] || [llength $stale] || [llength $stoppedFiles]} {
    puts "\nThe logs are under $work/{plain,module}/."
    exit 1
}
puts "peer-tests: OK"
exit 0
