bench::section "expr functions"
set x 17.3
bench::compare "round2(\$x, 0.5)" [bench::usec {expr {round2($x, 0.5)}} 200000] \
    "0.5*floor((0.25+\$x)/0.5)" [bench::usec {expr {0.5*floor((0.25+$x)/0.5)}} 200000]

# Tcl's own min and max (procedures in Tcl 8.6), measured in an interpreter
# that has not loaded the library.
set plain [interp create]
interp eval $plain [list set x $x]
proc bench::usecIn {interp script n} {
    set best Inf
    for {set r 0} {$r < 3} {incr r} {
        set t [lindex [interp eval $interp [list time $script $n]] 0]
        if {$t < $best} {set best $t}
    }
    return $best
}
bench::compare "max(\$x, 3)" [bench::usec {expr {max($x, 3)}} 200000] \
    "Tcl's own max(\$x, 3)" [bench::usecIn $plain {expr {max($x, 3)}} 200000]
bench::compare "min(\$x, 3, 3) (handed to Tcl's)" [bench::usec {expr {min($x, 3, 3)}} 100000] \
    "Tcl's own min(\$x, 3, 3)" [bench::usecIn $plain {expr {min($x, 3, 3)}} 100000]
interp delete $plain
