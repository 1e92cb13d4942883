# 92-instructions.tcl --
#
#   Instructions a pass, counted by valgrind's callgrind, for the rows of the
#   whole table whose peer Tcl's compiler puts inline while ours must be
#   called: ours, the peer, and the floor (bench/peers' floors.cpp: the
#   least a command written in C does in ours' place).  Counts are exact and
#   do not depend on the machine's load: each side runs in a tclsh of its
#   own under callgrind twice, with two pass counts, and the difference of
#   the two totals divided by the difference of the passes (and by the
#   elements or loop passes a pass holds), less the timing loop's own
#   pass, is its count.  Each script is the
#   body of a loop in a procedure, as in the timed rows.  Skipped without
#   valgrind or bench/peers.

namespace eval bench::instructions {
    bench::section "instructions a pass (callgrind), where the peer is compiled inline"
    variable valgrind [auto_execok valgrind]
    variable peers [file join $::buildDir bench libzvbenchpeers[info sharedlibextension]]

    # The instructions a tclsh running script n times collected.
    proc collected {setup script n} {
        variable valgrind
        variable peers
        set f [file tempfile path]
        puts $f [list lappend auto_path [file normalize $::buildDir]]
        puts $f {package require zoVormel}
        puts $f [list load $peers Zvbenchpeers]
        puts $f [list proc timed {zvBenchN} "$setup\nfor {set zvBenchI 0} {\$zvBenchI < \$zvBenchN} {incr zvBenchI} {\n$script\n}"]
        puts $f [list timed $n]
        close $f
        set out [exec {*}$valgrind --tool=callgrind --callgrind-out-file=/dev/null \
                     [info nameofexecutable] $path 2>@1]
        file delete $path
        if {![regexp {Collected : (\d+)} $out -> count]} {
            error "no count from callgrind: $out"
        }
        return $count
    }
    # Instructions a unit of script (a pass holding units of them), net of
    # the loop's own pass.
    variable loopPass 0
    proc perUnit {setup script passes units} {
        variable loopPass
        set low [collected $setup $script $passes]
        set high [collected $setup $script [expr {2 * $passes}]]
        expr {(double($high - $low) / $passes - $loopPass) / $units}
    }

    if {$valgrind eq "" || ![file exists $peers]} {
        puts "  (valgrind or bench/peers missing: no counts)"
    } else {
        set loopPass [perUnit {} {} 20000 1]
        puts [format "  (net of the timing loop's own pass, %.0f instructions)" $loopPass]
        set words {set L {}; for {set i 0} {$i < 1000} {incr i} {lappend L w[expr {$i % 97}]}}
        puts [format "  %-26s %-34s %9s %9s %9s  %-9s %s" row unit ours peer floor "peer/ours" "peer/floor"]
        foreach {label unit setup passes units ours peer floor} [list \
            "leval {string length}" "an element (1,000 a pass)" $words 20 1000 \
                {leval $L {string length}} {lmap w $L {string length $w}} {zvMapFloor $L string length} \
            "loop" "a loop pass (1,000 a pass)" {} 20 1000 \
                {loop i 0 999 {set x $i}} {for {set i 0} {$i <= 999} {incr i} {set x $i}} \
                {zvLoopFloor i 0 999 {set x $i}} \
            "do ... while" "a loop pass (1,000 a pass)" {} 20 1000 \
                {set i 0; do {incr i} while {$i < 1000}} \
                {set i 0; while 1 {incr i; if {!($i < 1000)} break}} \
                {set i 0; zvDoFloor {incr i} {$i < 1000}} \
            "isdouble()" "a call, x = 17.3" {set x 17.3} 20000 1 \
                {expr {isdouble($x)}} {string is double -strict $x} {expr {zvnop($x)}} \
            "isint()" "a call, x = 7" {set x 7} 20000 1 \
                {expr {isint($x)}} {string is entier -strict $x} {expr {zvnop($x)}} \
            "isodd()" "a call, n = 7" {set n 7} 20000 1 \
                {expr {isodd($n)}} {expr {$n % 2 != 0}} {expr {zvnop($n)}}] {
            set o [perUnit $setup $ours $passes $units]
            set p [perUnit $setup $peer $passes $units]
            set fl [perUnit $setup $floor $passes $units]
            puts [format "  %-26s %-34s %9.0f %9.0f %9.0f  %9.2f %9.2f" \
                      $label $unit $o $p $fl [expr {$p / $o}] [expr {$p / $fl}]]
        }
    }
}
