# compare.tcl --
#
#   run.tcl -compare first second: the goals of two saved runs of make bench
#   (run.tcl -save), as one table, first the run in Tcl 8.6, then the one in
#   Tcl 9, each with its own interpreter's built-ins as the peers.  For each
#   goal: both measured ratios, the second as a share of the first, and
#   whether it falls under 90% of it or misses a goal the first met.  Then
#   the same share for every cell of the whole table.  Exit status 0.

namespace eval bench::compare {
    variable floor 0.9

    proc readSaved {file} {
        set f [open $file r]
        set data [read $f]
        close $f
        return $data
    }

    # label -> list of rows, in the order of the run (a label may recur).
    proc byLabel {goals} {
        set out {}
        foreach row $goals {
            dict lappend out [lindex $row 0] $row
        }
        return $out
    }

    proc figure {measured unit} {
        if {$measured eq "absent"} {
            return absent
        }
        format "%.2f%s" $measured $unit
    }

    # The share of second in first, as text, and the verdict on it.
    proc verdict {first second target {isGoal 1}} {
        variable floor
        if {$first eq "absent" && $second eq "absent"} {
            return [list - "peer absent in both"]
        }
        if {$first eq "absent"} {
            return [list - "peer absent in the first"]
        }
        if {$second eq "absent"} {
            return [list - "peer absent in the second"]
        }
        if {$second eq "missing"} {
            return [list - "not measured in the second"]
        }
        set share [expr {$first != 0 ? $second / double($first) : 0}]
        set text [format "%.0f%%" [expr {100 * $share}]]
        set notes {}
        if {$share < $floor} {
            lappend notes "UNDER [expr {round(100 * $floor)}]%"
        }
        if {$isGoal && $first >= $target && $second < $target} {
            lappend notes "goal met in the first, NOT MET in the second"
        } elseif {$isGoal && $second < $target} {
            lappend notes "not met in either"
        }
        if {[llength $notes] == 0} {
            set notes ok
        }
        list $text [join $notes "; "]
    }

    proc main {firstFile secondFile} {
        set first [readSaved $firstFile]
        set second [readSaved $secondFile]
        set v1 [dict get $first version]
        set v2 [dict get $second version]
        set absent1 [dict get $first absent]
        set absent2 [dict get $second absent]
        set rows2 [byLabel [dict get $second goals]]
        set seen {}

        puts "== goals: Tcl $v1 ($firstFile) and Tcl $v2 ($secondFile)"
        puts "   (each with its own Tcl's built-ins as the peers; share: the second ratio as a share of the first)"
        puts [format "  %-58s %10s %10s %10s %6s  %s" goal "Tcl $v1" "Tcl $v2" target share verdict]
        set under 0
        set lost 0
        foreach row [dict get $first goals] {
            lassign $row label m1 target unit
            set k [expr {[dict exists $seen $label] ? [dict get $seen $label] : 0}]
            dict set seen $label [expr {$k + 1}]
            set m2 missing
            if {[dict exists $rows2 $label] && $k < [llength [dict get $rows2 $label]]} {
                set m2 [lindex [dict get $rows2 $label] $k 1]
            }
            lassign [verdict $m1 $m2 $target] share text
            if {[string match *UNDER* $text]} {incr under}
            if {[string match "*NOT MET in the second*" $text]} {incr lost}
            if {$m2 eq "absent" && [dict exists $absent2 $label]} {
                append text " ([dict get $absent2 $label])"
            }
            puts [format "  %-58s %10s %10s %10s %6s  %s" $label [figure $m1 $unit] \
                      [expr {$m2 eq "missing" ? "-" : [figure $m2 $unit]}] \
                      [figure $target $unit] $share $text]
        }
        foreach label [dict keys $rows2] {
            if {![dict exists $seen $label]} {
                puts [format "  %-58s %10s %10s  only in the second run" $label - \
                          [figure [lindex [dict get $rows2 $label] 0 1] [lindex [dict get $rows2 $label] 0 3]]]
            }
        }
        puts "  -> $under goal ratios under 90% of the first run's, $lost goals met in the first and not in the second"

        set table1 [dict get $first table]
        set table2 [dict get $second table]
        if {[dict size $table1] > 0} {
            puts "\n== the whole table: ratio peer/ours in Tcl $v1, in Tcl $v2, and the share"
            set under 0
            dict for {label sizes} $table1 {
                dict for {size r1} $sizes {
                    set r2 missing
                    if {[dict exists $table2 $label $size]} {
                        set r2 [dict get $table2 $label $size]
                    }
                    lassign [verdict $r1 $r2 0 0] share text
                    if {[string match *UNDER* $text]} {incr under}
                    puts [format "  %-36s %-8s %8s %8s %6s  %s" $label $size [figure $r1 ""] \
                              [expr {$r2 eq "missing" ? "-" : [figure $r2 ""]}] $share $text]
                }
            }
            puts "  -> $under cells under 90% of the first run's"
        }
        return 0
    }
}
