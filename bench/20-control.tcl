bench::section "loops (per pass, trivial body)"

# Each loop runs inside a procedure, so the body and its variables are
# compiled the same way for every contender.
set passes 200000
proc bench::ourLoop {n} { loop i 0 $n {set x $i} }
proc bench::forLoop {n} { for {set i 0} {$i <= $n} {incr i} {set x $i} }

set ours [expr {[bench::usec {bench::ourLoop $passes} 5] / ($passes + 1.0)}]
bench::compare "loop i 0 \$n {set x \$i}" $ours \
    "for {set i 0} {\$i <= \$n} ..." [expr {[bench::usec {bench::forLoop $passes} 5] / ($passes + 1.0)}]

# TclX has a loop command of its own: it lives in a child interpreter so that
# the two do not meet.
set tclx [interp create]
if {[catch {interp eval $tclx {package require Tclx}}]} {
    puts "  TclX not installed: its loop is not compared"
} else {
    interp eval $tclx {proc tclxLoop {n} { loop i 0 [expr {$n + 1}] {set x $i} }}
    bench::compare "loop i 0 \$n {set x \$i}" $ours \
        "TclX loop i 0 \$n+1 {set x \$i}" \
        [expr {[bench::usec [list interp eval $tclx [list tclxLoop $passes]] 5] / ($passes + 1.0)}]
}
interp delete $tclx
