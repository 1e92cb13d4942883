bench::section "expr functions"
set x 17.3
set n 1234567
set t(round2) [bench::usec {expr {round2($x, 0.5)}} 200000]
set t(inline) [bench::usec {expr {0.5*floor((0.25+$x)/0.5)}} 200000]
bench::compare "round2(\$x, 0.5)" $t(round2) "0.5*floor((0.25+\$x)/0.5)" $t(inline)
set t(round2i) [bench::usec {expr {round2($n, 7)}} 200000]
set t(inlinei) [bench::usec {expr {($n + 3) / 7 * 7}} 200000]
bench::compare "round2(\$n, 7) (integers)" $t(round2i) "(\$n + 3) / 7 * 7" $t(inlinei)
bench::compare "isodd(\$n)" [bench::usec {expr {isodd($n)}} 200000] \
    "\$n % 2" [bench::usec {expr {$n % 2}} 200000]
bench::goal "round2() against the same rounding written inline" [expr {$t(inline) / $t(round2)}] 1.0

# Tcl's own min and max (procedures in Tcl 8.6) stay in place with the
# library loaded: the same calls in an interpreter that has not loaded it.
set plain [interp create]
set t(max) [bench::usec {expr {max($x, 3)}} 200000]
set t(maxPlain) [bench::usec -in $plain {expr {max($x, 3)}} 200000]
bench::compare "max(\$x, 3), library loaded" $t(max) "max(\$x, 3), Tcl alone" $t(maxPlain)
bench::compare "min(\$x, 3, 3), library loaded" [bench::usec {expr {min($x, 3, 3)}} 100000] \
    "min(\$x, 3, 3), Tcl alone" [bench::usec -in $plain {expr {min($x, 3, 3)}} 100000]
bench::goal "Tcl's own max() with the library loaded (against Tcl alone)" [expr {$t(maxPlain) / $t(max)}] 0.9
interp delete $plain
unset t x n
