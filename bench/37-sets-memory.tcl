# 37-sets-memory.tcl --
#
#   The memory that one call of a set command adds beyond its inputs, beside
#   that of its peer on the same lists: two lists of 10M short words, half
#   of them in both.  Each row runs in a fresh tclsh of its own (the one
#   running the bench), which builds the lists, reads its peak resident size
#   (VmHWM in /proc/self/status), makes the call keeping the result, reads
#   the peak again and prints the difference.  Where Linux allows, the
#   child resets its peak to its present size before the call (writing 5 to
#   /proc/self/clear_refs), so the memory freed while the lists were built
#   does not hide what the call takes.

namespace eval bench::memory {
    # The words in each list (a quicker run may set it before this file).
    variable size
    if {![info exists size]} {
        set size 10000000
    }
    variable sizeLabel [expr {$size % 1000000 == 0 ? "[expr {$size / 1000000}]M" : $size}]
    # The bytes per input element that linter and lminus added before they
    # were made leaner (817 MiB at 10M): their goal is half of it.
    variable before 42.9

    # The child's script, after loadScript (the script that loaded this
    # library here), size and call are set.  The words are the
    # hexadecimal forms of i * 2654435761 mod 2^32 (distinct, one to eight
    # digits, in no order); the first list has those of i from 0 to size-1,
    # the second those of i from size/2 on.
    variable child {
        proc words {from to} {
            set out {}
            for {set i $from} {$i < $to} {incr i} {
                lappend out [format %x [expr {($i * 2654435761) & 0xffffffff}]]
            }
            return $out
        }
        proc peak {} {
            set f [open /proc/self/status]
            set status [read $f]
            close $f
            if {![regexp {VmHWM:\s+(\d+) kB} $status -> kb]} {
                error "no VmHWM in /proc/self/status"
            }
            return [expr {$kb * 1024}]
        }
        proc run {call a b} {
            switch -- $call {
                lunion {set r [lunion $a $b]}
                linter {set r [linter $a $b]}
                lminus {set r [lminus $a $b]}
                lsort {set r [lsort -unique [concat $a $b]]}
                intersect {set r [struct::set intersect $a $b]}
                difference {set r [struct::set difference $a $b]}
            }
            set after [peak]
            list $after [llength $r]
        }
        if {$call in {intersect difference}} {
            if {[catch {package require struct::set}]} {
                puts [list absent "tcllib's struct::set is not installed"]
                exit
            }
            if {[struct::set::Loaded] ne "critcl"} {
                puts [list absent "no critcl struct::set for Tcl [info tclversion]\
                    (only its [struct::set::Loaded] code)"]
                exit
            }
        } else {
            eval $loadScript
        }
        set a [words 0 $size]
        set b [words [expr {$size / 2}] [expr {$size + $size / 2}]]
        # Their strings are there before the call (struct::set makes its own
        # form of the lists in the call, as for any list it has not seen).
        string length [lindex $a 0][lindex $b 0]
        catch {
            set f [open /proc/self/clear_refs w]
            puts -nonewline $f 5
            close $f
        }
        set before [peak]
        lassign [run $call $a $b] after length
        puts [list [expr {$after - $before}] $length]
    }

    # {bytes resultLength} added by call in a fresh process, or
    # {absent reason}.
    proc added {call} {
        variable size
        variable child
        set loadScript [package ifneeded zoVormel [package present zoVormel]]
        # tclsh reads its standard input command by command and goes on
        # after an error: the script is one command that exits on one.
        set body "[list set loadScript $loadScript]; [list set size $size]; [list set call $call]\n$child"
        set script "if {\[catch [list $body] message\]} {puts stderr \$message; exit 1}"
        set got [exec [info nameofexecutable] << $script 2>@ stderr]
        return [lindex [split [string trim $got] \n] end]
    }

    proc row {label call peerLabel peerCall goalLabel {beforeLabel ""}} {
        variable size
        variable before
        set ours [added $call]
        set peer [added $peerCall]
        set mib {{bytes} {format %.0f [expr {$bytes / 1048576.0}]}}
        set perElement [list {bytes} "format %.1f \[expr {\$bytes / (2.0 * $size)}\]"]
        if {$beforeLabel ne ""} {
            bench::goal $beforeLabel [expr {$before / 2 / ([lindex $ours 0] / (2.0 * $size))}] 1
        }
        if {[lindex $peer 0] eq "absent"} {
            puts [format "  %-30s %6s MiB (%5s B per input element)  %-24s peer absent" \
                      $label [apply $mib [lindex $ours 0]] [apply $perElement [lindex $ours 0]] $peerLabel]
            bench::absentGoal $goalLabel 1 [lindex $peer 1]
            return
        }
        puts [format "  %-30s %6s MiB (%5s B per input element)  %-24s %6s MiB  peer/ours %5.2f" \
                  $label [apply $mib [lindex $ours 0]] [apply $perElement [lindex $ours 0]] \
                  $peerLabel [apply $mib [lindex $peer 0]] \
                  [expr {double([lindex $peer 0]) / [lindex $ours 0]}]]
        if {[lindex $ours 1] != [lindex $peer 1]} {
            puts stderr "  $label: $call gave [lindex $ours 1] elements, $peerCall [lindex $peer 1]"
        }
        bench::goal $goalLabel [expr {double([lindex $peer 0]) / [lindex $ours 0]}] 1
    }
}

if {![file readable /proc/self/status]} {
    bench::section "set commands: memory added by one call"
    puts "  no /proc/self/status here: no memory figures"
    return
}

bench::section "set commands: memory added by one call, two lists of\
    $bench::memory::sizeLabel words, half shared (a fresh process each)"
bench::memory::row "lunion \$a \$b" lunion "lsort -unique \[concat\]" lsort \
    "lunion memory vs lsort -unique \[concat\], $bench::memory::sizeLabel (peer/ours)"
bench::memory::row "linter \$a \$b" linter "struct::set intersect" intersect \
    "linter memory vs struct::set intersect, $bench::memory::sizeLabel (peer/ours)" \
    "linter memory vs half of 42.9 B per element before, $bench::memory::sizeLabel"
bench::memory::row "lminus \$a \$b" lminus "struct::set difference" difference \
    "lminus memory vs struct::set difference, $bench::memory::sizeLabel (peer/ours)" \
    "lminus memory vs half of 42.9 B per element before, $bench::memory::sizeLabel"
