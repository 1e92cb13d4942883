# 36-leval.tcl --
#
#   leval against lmap over 100k words, the size its goal is set at: a
#   command of Tcl's own (an ensemble's subcommand, which lmap compiles into
#   its body), a procedure, and a prefix with a substitution that is made for every
#   element.

bench::section "leval against lmap, 100k words"

expr {srand(36)}
set words {}
for {set i 0} {$i < 100000} {incr i} {
    set w ""
    for {set k [expr {1 + int(rand() * 6)}]} {$k > 0} {incr k -1} {
        append w [format %c [expr {97 + int(rand() * 26)}]]
    }
    lappend words $w
}
proc bench::levalLen {w} {string length $w}

lassign [bench::alternating {leval $words {string length}} {lmap w $words {string length $w}} 3 9] ours peer
bench::compare "leval \$words {string length}" $ours "lmap w \$words {string length \$w}" $peer
bench::goal "leval {string length} vs lmap, 100k" [expr {$peer / double($ours)}] 0.9

bench::compare "leval \$words bench::levalLen" [bench::usec {leval $words bench::levalLen} 3 7] \
    "lmap w \$words {bench::levalLen \$w}" [bench::usec {lmap w $words {bench::levalLen $w}} 3 7]
bench::compare "leval \$words {list \$x}" [bench::usec {set x abc; leval $words {list $x}} 3 7] \
    "lmap w \$words {list \$x \$w}" [bench::usec {set x abc; lmap w $words {list $x $w}} 3 7]
unset words
