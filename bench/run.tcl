# run.tcl --
#
#   `make bench`: Tcl-level comparisons of the library against the commands a
#   Tcl programmer would use instead, all measured in this one tclsh run.
#   Each bench/*.tcl file beside this one is a family's set of comparisons.
#   Figures are ratios against a peer measured in the same run; absolute
#   times on a shared machine are noise.
#
#   usage: tclsh bench/run.tcl ?-save file? ?buildDir? ?pattern?
#          tclsh bench/run.tcl -compare file file
#
#   -save writes the goals and the whole table's ratios of the run to file;
#   -compare prints the goal tables of two saved runs side by side (as made
#   by make bench in Tcl 8.6 and in Tcl 9, or by two trees in one Tcl), each
#   ratio of the second as a share of the first.
#
# Writing a row file
#
#   A row file is sourced at the global level, in name order (a leading
#   number sets its place).  It times scripts with the commands below and
#   prints and records what it found.  Every timed script runs as Tcl code
#   runs in an application: it becomes the body of a loop inside a
#   procedure made for it, so that Tcl's bytecode compiler treats it as it
#   treats a procedure's own code (commands such as lmap, for, lset or
#   string length compiled inline, variables as the procedure's locals).
#   Each variable the script (or its -setup) reads as $name, unqualified,
#   that exists where the timing command is called, is handed to that
#   procedure as an argument and so is a local variable there (scalars
#   only; refer to arrays and namespace variables by their qualified
#   names).  The procedure lives in the caller's namespace, so the script
#   finds the commands the caller would.  Each time is net of the timing
#   loop's own pass (an empty body, measured once at start), and never
#   below a tenth of what was measured.
#
#     bench::usec ?-setup script? ?-in interp? script n ?rounds?
#         microseconds a pass of script takes, best of rounds (3) rounds of
#         n passes, all in one call of the procedure.  -setup runs once in
#         the procedure before the rounds, untimed (data made there is local
#         too, and what the script leaves in its variables stays from round
#         to round); -in times it in another interpreter of this process
#         (the values handed over as above).
#     bench::alternating ?-setup script? ?-in interp? scriptA scriptB n ?rounds?
#         {usA usB}: the medians over rounds (11) of rounds that alternate
#         between the two scripts, so that a change of the machine's speed
#         during the run reaches both alike.  Use it for every ratio a goal
#         is set on.
#     bench::alternatingIn interpA interpB scriptA scriptB n ?rounds?
#         the same with each script in an interpreter of its own ({} is this
#         one), such as a plain interpreter against one that loaded the
#         library: each side a procedure in its interpreter, called once a
#         round (the values handed over as above, at every call).
#     bench::section title
#     bench::compare label ourUs peerLabel peerUs     one printed line
#     bench::goal label measured target ?unit?        a row of the goal table
#     bench::absentGoal label target reason ?unit?    one whose peer is missing
#     bench::critclMissing package loaded             why a tcllib peer is absent
#     bench::loadPeers                                the C++ peers (1 if built)
#
#   bench::table::row (90-table.tcl) adds a row to the whole table.

set here [file dirname [file normalize [info script]]]
set saveFile ""
if {[lindex $argv 0] eq "-compare"} {
    if {[llength $argv] != 3} {
        puts stderr "usage: [file tail [info nameofexecutable]] bench/run.tcl -compare file file"
        exit 2
    }
    source [file join $here compare.tcl]
    exit [bench::compare::main {*}[lrange $argv 1 end]]
}
if {[lindex $argv 0] eq "-save"} {
    set saveFile [lindex $argv 1]
    set argv [lrange $argv 2 end]
}
set buildDir [expr {[llength $argv] > 0 ? [lindex $argv 0] : [file join $here .. build]}]
set pattern [expr {[llength $argv] > 1 ? [lindex $argv 1] : "*"}]
lappend auto_path [file normalize $buildDir]
package require zoVormel

namespace eval bench {
    variable timerCount 0
    # Microseconds of the timing loop's own pass, set just below.
    variable loopUs 0

    # The variable names that script reads as $name or ${name}, unqualified.
    proc ReadNames {script} {
        set names {}
        foreach {- braced plain} [regexp -all -inline \
                {\$(?:\{([^\}]*)\}|((?:[A-Za-z0-9_]|::)+))} $script] {
            set name [expr {$braced ne "" ? $braced : $plain}]
            if {$name ne "" && ![string match *::* $name] && $name ni $names} {
                lappend names $name
            }
        }
        return $names
    }

    # Makes the procedure that times one script or two alternately:
    # {command values}.  The command, called with a pass count, a count of
    # rounds and the values, runs setup once, then the rounds, each of
    # that many passes of each script (two scripts alternately, which one
    # goes first changing from round to round), and returns for each round
    # the microseconds of each script's passes.  So the data setup made,
    # and what the scripts keep in their variables, stays from round to
    # round as in a procedure that repeats its work.  The variables handed
    # over are those of the scripts and setup that exist at level (none
    # when level is ""), and the names and values of the dict given.  The
    # procedure is made in the namespace of level, or the global one.
    proc Timer {level interp setup scripts {given {}}} {
        variable timerCount
        set names [dict keys $given]
        set values [dict values $given]
        if {$level ne ""} {
            foreach name [ReadNames [join [list $setup {*}$scripts] \n]] {
                if {$name in $names || ![uplevel $level [list info exists $name]]} continue
                if {[uplevel $level [list array exists $name]]} {
                    error "bench: \$$name is an array; use a qualified name or a scalar"
                }
                lappend names $name
                lappend values [uplevel $level [list set $name]]
            }
        }
        set ns ""
        if {$level ne "" && $interp eq ""} {
            set ns [uplevel $level {namespace current}]
            if {$ns eq "::"} {set ns ""}
        }
        set command ${ns}::zvBenchTimer[incr timerCount]
        # One script's passes, its microseconds in zvBenchU<k>.
        set passes {}
        set results {}
        set k 0
        foreach script $scripts {
            append results " \$zvBenchU$k"
            lappend passes [string map [list @K@ $k @SCRIPT@ $script] {
                set zvBenchT [clock microseconds]
                for {set zvBenchI 0} {$zvBenchI < $zvBenchN} {incr zvBenchI} {
@SCRIPT@
                }
                set zvBenchU@K@ [expr {[clock microseconds] - $zvBenchT}]
            }]
            incr k
        }
        if {[llength $scripts] == 2} {
            set round "if {\$zvBenchR % 2 == 0} {[join $passes {}]} else {[lindex $passes 1][lindex $passes 0]}"
        } else {
            set round [join $passes {}]
        }
        set body "$setup\nset zvBenchTimes {}\n"
        append body "for {set zvBenchR 0} {\$zvBenchR < \$zvBenchRounds} {incr zvBenchR} {\n"
        append body "$round\nlappend zvBenchTimes \[list $results\]\n}\nreturn \$zvBenchTimes"
        interp eval $interp [list proc $command [list zvBenchN zvBenchRounds {*}$names] $body]
        list $command $values
    }
    # The rounds of a timer: each a list of microseconds per pass, one for
    # each script, net of the loop's own pass.
    proc RunTimer {interp timer n rounds} {
        lassign $timer command values
        lmap round [interp eval $interp [list $command $n $rounds {*}$values]] {
            lmap us $round {expr {[Net $us $n] / $n}}
        }
    }
    proc DropTimer {interp timer} {
        interp eval $interp [list rename [lindex $timer 0] {}]
    }
    # Microseconds of n passes net of the loop's own.
    proc Net {us n} {
        variable loopUs
        expr {max(double($us) - $n * $loopUs, $us / 10.0)}
    }

    # The options -setup and -in of usec and alternating, then the rest.
    proc Options {argsVar} {
        upvar 1 $argsVar words
        set opts [dict create -setup {} -in {}]
        while {[llength $words] && [string match -* [lindex $words 0]]} {
            set words [lassign $words option value]
            if {![dict exists $opts $option]} {
                error "bench: unknown option \"$option\": must be -setup or -in"
            }
            dict set opts $option $value
        }
        return $opts
    }

    # Microseconds per pass of script, best of a few rounds of n passes, as
    # a double.
    proc usec {args} {
        set opts [Options args]
        lassign $args script n rounds
        if {$rounds eq ""} {set rounds 3}
        set in [dict get $opts -in]
        set timer [Timer 2 $in [dict get $opts -setup] [list $script]]
        set times [RunTimer $in $timer $n $rounds]
        DropTimer $in $timer
        lindex [lsort -real [join $times]] 0
    }

    # Prints one comparison: our time, the peer's, and peer/ours (above 1
    # means the library is faster).
    proc compare {label ours peerLabel peer} {
        puts [format "  %-44s %12.3f us  %-28s %12.3f us  ratio %6.2f" \
                  $label $ours $peerLabel $peer [expr {$peer / double($ours)}]]
    }

    # Microseconds per pass of two scripts, as the medians of rounds of n
    # passes that alternate between them (in one procedure, with the same
    # data), so that a change in the machine's speed during the run
    # reaches both alike: {usA usB}.
    proc alternating {args} {
        set opts [Options args]
        lassign $args scriptA scriptB n rounds
        if {$rounds eq ""} {set rounds 11}
        set in [dict get $opts -in]
        set timer [Timer 2 $in [dict get $opts -setup] [list $scriptA $scriptB]]
        set times [RunTimer $in $timer $n $rounds]
        DropTimer $in $timer
        set middle [expr {$rounds / 2}]
        list [lindex [lsort -real [lmap t $times {lindex $t 0}]] $middle] \
            [lindex [lsort -real [lmap t $times {lindex $t 1}]] $middle]
    }

    # The same for scripts in two interpreters: a procedure in each, called
    # for one round at a time, alternately.
    proc alternatingIn {interpA interpB scriptA scriptB n {rounds 11}} {
        set timerA [Timer 2 $interpA {} [list $scriptA]]
        set timerB [Timer 2 $interpB {} [list $scriptB]]
        set a {}
        set b {}
        for {set r 0} {$r < $rounds} {incr r} {
            if {$r % 2 == 0} {
                lappend a [lindex [RunTimer $interpA $timerA $n 1] 0 0]
                lappend b [lindex [RunTimer $interpB $timerB $n 1] 0 0]
            } else {
                lappend b [lindex [RunTimer $interpB $timerB $n 1] 0 0]
                lappend a [lindex [RunTimer $interpA $timerA $n 1] 0 0]
            }
        }
        DropTimer $interpA $timerA
        DropTimer $interpB $timerB
        set middle [expr {$rounds / 2}]
        list [lindex [lsort -real $a] $middle] [lindex [lsort -real $b] $middle]
    }

    # The timing loop's own pass: an empty body, best of a few rounds.
    apply {{} {
        variable loopUs
        set timer [Timer 1 {} {} {{}}]
        set best [lindex [lsort -integer [join [[lindex $timer 0] 1000000 7]]] 0]
        DropTimer {} $timer
        set loopUs [expr {$best / 1e6}]
    } ::bench}

    # Loads bench/peers' module (Crypto++'s XTEA, the code before the
    # vector kernels, the kernels' names and this processor's bounds) when
    # it was built: 1 if its commands are there.
    proc loadPeers {} {
        if {[info commands ::zvKernels] ne ""} {
            return 1
        }
        set peers [file join $::buildDir bench libzvbenchpeers[info sharedlibextension]]
        if {![file exists $peers]} {
            return 0
        }
        load $peers Zvbenchpeers
        return 1
    }

    # The processor, as Linux names it, with its family and model numbers.
    proc cpuModel {} {
        if {[catch {open /proc/cpuinfo} f]} {
            return "unknown processor ($::tcl_platform(machine))"
        }
        set text [read $f]
        close $f
        set fields {}
        foreach key {{model name} {cpu family} model stepping} {
            if {[regexp -line "^$key\\s*:\\s*(.*)\$" $text -> value]} {
                dict set fields $key [string trim $value]
            }
        }
        if {![dict exists $fields {model name}]} {
            return "unknown processor ($::tcl_platform(machine))"
        }
        set out [dict get $fields {model name}]
        if {[dict exists $fields {cpu family}] && [dict exists $fields model]} {
            append out " (family [dict get $fields {cpu family}], model [dict get $fields model])"
        }
        return $out
    }

    proc section {title} {
        puts "\n== $title"
    }

    # Performance goals: each family records the ratio it measured for a
    # goal (peer time / ours, so above 1 means the library is faster, unless
    # the goal names another unit), and the run ends with one table of them.
    #   goal label measured target ?unit?
    # target is the lowest value that meets the goal.  measured is "absent"
    # when this interpreter has no such peer (the reason in absent($label)).
    variable goals {}
    variable absent
    proc goal {label measured target {unit x}} {
        variable goals
        lappend goals [list $label $measured $target $unit]
    }
    proc absentGoal {label target reason {unit x}} {
        variable absent
        set absent($label) $reason
        goal $label absent $target $unit
    }

    # Why a peer is missing in this interpreter, or "" when it is there:
    # tcllib's struct::set and sha2 are the peers in their C (critcl) form,
    # which a Tcl without tcllib's accelerator for it (Tcl 9 here) lacks.
    proc critclMissing {package loaded} {
        if {$loaded eq ""} {
            return "tcllib's $package is not installed"
        }
        if {$loaded ne "critcl"} {
            return "no critcl $package for Tcl [info tclversion] (only its $loaded code)"
        }
        return ""
    }
    proc goalTable {} {
        variable goals
        if {[llength $goals] == 0} return
        puts "\n== goals (measured in this run)"
        puts [format "  %-58s %10s %10s  %s" goal measured target status]
        variable absent
        foreach row $goals {
            foreach {label measured target unit} $row break
            if {$measured eq "absent"} {
                puts [format "  %-58s %10s %9.2f%-1s  peer absent: %s" \
                          $label - $target $unit $absent($label)]
                continue
            }
            set status [expr {$measured >= $target ? "met" : "NOT MET"}]
            puts [format "  %-58s %9.2f%-1s %9.2f%-1s  %s" \
                      $label $measured $unit $target $unit $status]
        }
    }

    # The run's figures as a file that run.tcl -compare reads: the
    # interpreter's version, the goals (absent ones with their reason) and
    # the whole table's ratios (table::results, when that family ran).
    proc save {file} {
        variable goals
        variable absent
        set table {}
        if {[info exists table::results]} {
            set table $table::results
        }
        set f [open $file w]
        puts $f [list version [info patchlevel] goals $goals absent [array get absent] table $table]
        close $f
    }
}

puts "processor: [bench::cpuModel]"
puts "Tcl [info patchlevel], zoVormel [package present zoVormel]; each time net of the timing loop's\
      pass ([format %.1f [expr {$bench::loopUs * 1000}]] ns)"

foreach file [lsort [glob -directory $here *.tcl]] {
    if {[file tail $file] in {run.tcl compare.tcl} || ![string match $pattern [file tail $file]]} continue
    source $file
}

bench::goalTable
if {$saveFile ne ""} {
    bench::save $saveFile
    puts "\n(goals and table ratios saved in $saveFile)"
}
