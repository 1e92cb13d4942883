bench::section "loops (per pass, trivial body)"

# Each loop runs inside a procedure, as loops in real code do.  There [for]
# is compiled into the procedure's own code, its variables becoming the
# procedure's locals, while the body of [loop] stays a script of its own.
set passes 200000
proc bench::ourLoop {n} { loop i 0 $n {set x $i} }
proc bench::forLoop {n} { for {set i 0} {$i <= $n} {incr i} {set x $i} }

lassign [bench::alternating {bench::ourLoop $passes} {bench::forLoop $passes} 3 9] ours peer
set ours [expr {$ours / ($passes + 1.0)}]
set peer [expr {$peer / ($passes + 1.0)}]
bench::compare "loop i 0 \$n {set x \$i}" $ours "for {set i 0} {\$i <= \$n} ..." $peer
# (for is compiled inline, loop's body is a script it evaluates: the goal on
# loop is set against the floor of that, in the whole table's loop rows.)

# A script of its own finds its variables by name, unless the procedure
# already has them as locals.  The same loops in procedures that set i and x
# first show the cost of a pass without the lookups by name; [for] in a
# script of its own (through eval) shows what Tcl's own loop costs when it
# looks its variables up by name as the body of [loop] does.
proc bench::ourLocalLoop {n} { set i 0; set x 0; loop i 0 $n {set x $i} }
proc bench::forLocalLoop {n} { set i 0; set x 0; for {set i 0} {$i <= $n} {incr i} {set x $i} }
lassign [bench::alternating {bench::ourLocalLoop $passes} {bench::forLocalLoop $passes} 3 9] oursLocal peerLocal
bench::compare "loop, i and x local first" [expr {$oursLocal / ($passes + 1.0)}] \
    "for, i and x local first" [expr {$peerLocal / ($passes + 1.0)}]
proc bench::evalForLoop {n} { eval {for {set i 0} {$i <= $n} {incr i} {set x $i}} }
lassign [bench::alternating {bench::ourLoop $passes} {bench::evalForLoop $passes} 3 9] oursNamed peerNamed
bench::compare "loop i 0 \$n {set x \$i}" [expr {$oursNamed / ($passes + 1.0)}] \
    "eval {for ...}, names looked up" [expr {$peerNamed / ($passes + 1.0)}]

# TclX has a loop command of its own: it lives in a child interpreter so that
# the two do not meet.
set tclx [interp create]
if {[catch {interp eval $tclx {package require Tclx}}]} {
    puts "  TclX not installed: its loop is not compared"
} else {
    interp eval $tclx {proc tclxLoop {n} { loop i 0 [expr {$n + 1}] {set x $i} }}
    bench::compare "loop i 0 \$n {set x \$i}" $ours \
        "TclX loop i 0 \$n+1 {set x \$i}" \
        [expr {[bench::usec -in $tclx {tclxLoop $passes} 5] / ($passes + 1.0)}]
}
interp delete $tclx
