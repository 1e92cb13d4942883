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
#   by make bench in Tcl 8.6 and in Tcl 9), each ratio of the second as a
#   share of the first.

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
    # Microseconds per call of script, best of a few rounds of n calls, as a
    # double (time reports whole microseconds for a single call, and a ratio
    # of two integers would be truncated).
    proc usec {script n {rounds 3}} {
        set best Inf
        for {set r 0} {$r < $rounds} {incr r} {
            set t [lindex [uplevel 1 [list time $script $n]] 0]
            if {$t < $best} {set best $t}
        }
        return [expr {double($best)}]
    }

    # Prints one comparison: our time, the peer's, and peer/ours (above 1
    # means the library is faster).
    proc compare {label ours peerLabel peer} {
        puts [format "  %-44s %12.3f us  %-28s %12.3f us  ratio %6.2f" \
                  $label $ours $peerLabel $peer [expr {$peer / double($ours)}]]
    }

    # Microseconds per call of two scripts, as the medians of rounds of n
    # calls that alternate between them, so that a change in the machine's
    # speed during the run reaches both alike: {usA usB}.
    proc alternating {scriptA scriptB n {rounds 11}} {
        set a {}
        set b {}
        for {set r 0} {$r < $rounds} {incr r} {
            lappend a [lindex [uplevel 1 [list time $scriptA $n]] 0]
            lappend b [lindex [uplevel 1 [list time $scriptB $n]] 0]
        }
        set middle [expr {$rounds / 2}]
        list [lindex [lsort -real $a] $middle] [lindex [lsort -real $b] $middle]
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

foreach file [lsort [glob -directory $here *.tcl]] {
    if {[file tail $file] in {run.tcl compare.tcl} || ![string match $pattern [file tail $file]]} continue
    source $file
}

bench::goalTable
if {$saveFile ne ""} {
    bench::save $saveFile
    puts "\n(goals and table ratios saved in $saveFile)"
}
