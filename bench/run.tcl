# run.tcl --
#
#   `make bench`: Tcl-level comparisons of the library against the commands a
#   Tcl programmer would use instead, all measured in this one tclsh run.
#   Each bench/*.tcl file beside this one is a family's set of comparisons.
#   Figures are ratios against a peer measured in the same run; absolute
#   times on a shared machine are noise.
#
#   usage: tclsh bench/run.tcl ?buildDir? ?pattern?

set here [file dirname [file normalize [info script]]]
set buildDir [expr {[llength $argv] > 0 ? [lindex $argv 0] : [file join $here .. build]}]
set pattern [expr {[llength $argv] > 1 ? [lindex $argv 1] : "*"}]
lappend auto_path [file normalize $buildDir]
package require zoVormel

namespace eval bench {
    # Microseconds per call of script, best of a few rounds of n calls.
    proc usec {script n {rounds 3}} {
        set best Inf
        for {set r 0} {$r < $rounds} {incr r} {
            set t [lindex [uplevel 1 [list time $script $n]] 0]
            if {$t < $best} {set best $t}
        }
        return $best
    }

    # Prints one comparison: our time, the peer's, and peer/ours (above 1
    # means the library is faster).
    proc compare {label ours peerLabel peer} {
        puts [format "  %-44s %12.3f us  %-28s %12.3f us  ratio %6.2f" \
                  $label $ours $peerLabel $peer [expr {$peer / double($ours)}]]
    }

    proc section {title} {
        puts "\n== $title"
    }
}

foreach file [lsort [glob -directory $here *.tcl]] {
    if {[file tail $file] eq "run.tcl" || ![string match $pattern [file tail $file]]} continue
    source $file
}
