bench::section "expr functions"
set x 17.3
bench::compare "round2(\$x, 0.5)" [bench::usec {expr {round2($x, 0.5)}} 200000] \
    "0.5*floor((0.25+\$x)/0.5)" [bench::usec {expr {0.5*floor((0.25+$x)/0.5)}} 200000]
bench::compare "max(\$x, 3)" [bench::usec {expr {max($x, 3)}} 200000] \
    "Tcl's max(\$x, 3, 3) (proc)" [bench::usec {expr {max($x, 3, 3)}} 200000]
