# 35-lists-sets.tcl --
#
#   Sorted set operations against [lsort -unique] and tcllib's struct::set
#   (with its C accelerator), lstat against a foreach loop and
#   tcl::mathop::+, leval against lmap.

bench::section "lists: mapping, statistics and sets"

# struct::set from tcllib picks its critcl (C) implementation when
# tcllib-critcl is installed; say which one runs.
# Only the C form is the peer: without it (tcllib's accelerator is built for
# one Tcl: Tcl 9 here has only the Tcl code) the comparisons and their goals
# say that the peer is absent.
set setsPeer ""
if {![catch {package require struct::set}]} {
    puts "  struct::set [package present struct::set], implementation in use: [struct::set::Loaded]\
          (available: [struct::set::Implementations])"
    set setsMissing [bench::critclMissing struct::set [struct::set::Loaded]]
} else {
    set setsMissing [bench::critclMissing struct::set ""]
}
if {$setsMissing eq ""} {
    set setsPeer "struct::set (critcl)"
} else {
    puts "  struct::set peer absent: $setsMissing; those comparisons are left out"
}

# n random lower-case words of one to six letters, drawn from a vocabulary of
# n/2 words so that about four in ten are repeats.
proc benchWords {n} {
    set vocabulary {}
    for {set i 0} {$i < $n / 2} {incr i} {
        set w ""
        for {set k [expr {1 + int(rand() * 6)}]} {$k > 0} {incr k -1} {
            append w [format %c [expr {97 + int(rand() * 26)}]]
        }
        lappend vocabulary $w
    }
    set size [llength $vocabulary]
    set out {}
    for {set i 0} {$i < $n} {incr i} {
        lappend out [lindex $vocabulary [expr {int(rand() * $size)}]]
    }
    return $out
}

# n random strings of eight hex digits: hardly any repeats.
proc benchDistinct {n} {
    set out {}
    for {set i 0} {$i < $n} {incr i} {
        lappend out [format %08x [expr {int(rand() * 4294967296.0)}]]
    }
    return $out
}

# linter and lminus against struct::set, with goal rows; sa and sb are the
# peer's own copies of a and b.
proc setsGoals {what a b sa sb size reps} {
    global setsPeer setsMissing
    foreach {ours peer} {linter intersect lminus difference} {
        if {$setsPeer eq ""} {
            bench::absentGoal "$ours vs struct::set $peer, same objects, ${what}$size" 1 $setsMissing
            bench::absentGoal "$ours vs struct::set $peer, fresh lists, ${what}$size" 1.5 $setsMissing
            continue
        }
        set t [bench::usec "$ours \$a \$b" $reps]
        set p [bench::usec "struct::set $peer \$sa \$sb" $reps]
        bench::compare "$ours \$a \$b $what" $t "$setsPeer $peer" $p
        bench::goal "$ours vs struct::set $peer, same objects, ${what}$size" [expr {double($p) / $t}] 1
        # For comparison: each call on fresh copies, so that struct::set
        # builds its sets from the lists as part of the call (above, its
        # copies keep the sets it made of them in the first call).
        set t [bench::usec "$ours \[list {*}\$a\] \[list {*}\$b\]" $reps]
        set p [bench::usec "struct::set $peer \[list {*}\$a\] \[list {*}\$b\]" $reps]
        bench::compare "$ours, fresh copies $what" $t "$setsPeer $peer, fresh" $p
        bench::goal "$ours vs struct::set $peer, fresh lists, ${what}$size" [expr {double($p) / $t}] 1.5
    }
}

expr {srand(35)}
foreach {size reps} {10000 20 1000000 1} {
    set a [benchWords $size]
    set b [benchWords $size]
    puts "  -- $size words per list ([llength [lsort -unique $a]] distinct in the first)"

    # The sort alone: one list, same elements for both.
    bench::compare "lunion \$a (sort, no repeats)" [bench::usec {lunion $a} $reps] \
        "lsort -unique \$a" [bench::usec {lsort -unique $a} $reps]
    bench::compare "lunion \$a \$b" [bench::usec {lunion $a $b} $reps] \
        "lsort -unique \[concat \$a \$b\]" [bench::usec {lsort -unique [concat $a $b]} $reps]
    # Strings that all begin alike (file names under one folder).
    set paths {}
    foreach w $a {lappend paths /usr/share/doc/$w/README}
    bench::compare "lunion \$paths (shared start)" [bench::usec {lunion $paths} $reps] \
        "lsort -unique \$paths" [bench::usec {lsort -unique $paths} $reps]
    unset paths
    # The same lists with string forms (as lists read from a file, written
    # in a script or once printed have them).
    set ta [list {*}$a]
    set tb [list {*}$b]
    string length $ta
    string length $tb
    set pure [bench::usec {lunion $a $b} $reps]
    set texts [bench::usec {lunion $ta $tb} $reps]
    bench::compare "lunion \$a \$b, string forms" $texts "lunion \$a \$b, none" $pure
    bench::goal "lunion, string forms vs none, $size (ratio >= 1/1.3)" [expr {double($pure) / $texts}] [expr {1 / 1.3}]
    set peer [bench::usec {lsort -unique [concat $ta $tb]} $reps]
    bench::compare "lunion \$a \$b, string forms" $texts "lsort -unique \[concat \$a \$b\]" $peer
    bench::goal "lunion with string forms vs lsort -unique, $size" [expr {double($peer) / $texts}] 8
    unset ta tb
    if {$setsPeer ne ""} {
        # struct::set turns its arguments into its own (hash table) form, and
        # the list commands turn them back: each side gets its own copies.
        set sa [list {*}$a]
        set sb [list {*}$b]
        bench::compare "lunion \$a \$b" [bench::usec {lunion $a $b} $reps] \
            "$setsPeer union" [bench::usec {struct::set union $sa $sb} $reps]
        setsGoals "" $a $b $sa $sb $size $reps
        unset sa sb
        # Mostly distinct strings (eight hex digits, drawn at random).
        set da [benchDistinct $size]
        set db [benchDistinct $size]
        set sa [list {*}$da]
        set sb [list {*}$db]
        setsGoals "distinct " $da $db $sa $sb $size $reps
        unset da db sa sb
    } else {
        setsGoals "" {} {} {} {} $size $reps
        setsGoals "distinct " {} {} {} {} $size $reps
    }

    set nums {}
    for {set i 0} {$i < $size} {incr i} {lappend nums [expr {rand() * 1000.0}]}
    bench::compare "lstat sum \$nums" [bench::usec {lstat sum $nums} $reps] \
        "foreach + expr" [bench::usec {set s 0.0; foreach x $nums {set s [expr {$s + $x}]}} $reps]
    bench::compare "lstat sum \$nums" [bench::usec {lstat sum $nums} $reps] \
        "tcl::mathop::+ {*}\$nums" [bench::usec {tcl::mathop::+ {*}$nums} $reps]
    bench::compare "lstat avg \$nums" [bench::usec {lstat avg $nums} $reps] \
        "foreach + expr, / llength" \
        [bench::usec {set s 0.0; foreach x $nums {set s [expr {$s + $x}]}; expr {$s / [llength $nums]}} $reps]

    bench::compare "leval \$a {string length}" [bench::usec {leval $a {string length}} $reps] \
        "lmap w \$a {string length \$w}" [bench::usec {lmap w $a {string length $w}} $reps]
    proc benchLen {w} {string length $w}
    bench::compare "leval \$a benchLen (a proc)" [bench::usec {leval $a benchLen} $reps] \
        "lmap w \$a {benchLen \$w}" [bench::usec {lmap w $a {benchLen $w}} $reps]
    bench::compare "leval \$a {benchLen {*}{}} (script)" [bench::usec {leval $a {benchLen {*}{}}} $reps] \
        "lmap w \$a {benchLen \$w}" [bench::usec {lmap w $a {benchLen $w}} $reps]
}
unset a b nums
