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

# lmap compiles [string length] into its body; leval must call it as a
# command for each element.  What any command in its place can reach is
# the floor: the same calls made from C with nothing else around them
# (zvMapFloor, bench/peers), timed against lmap in the same way.
lassign [bench::alternating {leval $words {string length}} {lmap w $words {string length $w}} 3 9] ours peer
bench::compare "leval \$words {string length}" $ours "lmap w \$words {string length \$w}" $peer
if {[bench::loadPeers]} {
    lassign [bench::alternating {zvMapFloor $words string length} {lmap w $words {string length $w}} 3 9] floor floorPeer
    bench::compare "the floor: zvMapFloor \$words string length" $floor "lmap w \$words {string length \$w}" $floorPeer
    bench::goal "leval {string length} vs inline lmap, share of the floor, 100k" \
        [expr {($peer / $ours) / ($floorPeer / $floor)}] 0.9
} else {
    bench::absentGoal "leval {string length} vs inline lmap, share of the floor, 100k" 0.9 \
        "bench/peers not built: no floor"
}

lassign [bench::alternating {leval $words bench::levalLen} {lmap w $words {bench::levalLen $w}} 3 9] ours peer
bench::compare "leval \$words bench::levalLen" $ours "lmap w \$words {bench::levalLen \$w}" $peer
bench::goal "leval (a procedure) vs lmap calling it, 100k" [expr {$peer / $ours}] 1
bench::compare "leval \$words {list \$x}" [bench::usec {set x abc; leval $words {list $x}} 3 7] \
    "lmap w \$words {list \$x \$w}" [bench::usec {set x abc; lmap w $words {list $x $w}} 3 7]
unset words
