# List lookup and editing against the Tcl commands a script would use
# instead.  Lists of 100,000 elements; "unshared" lists are handed over
# with the $l[set l {}] idiom, so that both sides may edit in place.
bench::section "lists: lookup and editing (100,000 elements)"

set big {}
for {set i 0} {$i < 100000} {incr i} {lappend big v[expr {$i % 1000}]}

set fresh {set l [lrange $big 0 end]}
set ours [bench::usec -setup $fresh {set l [ldelete $l[set l {}] 10 50000 end-10]} 100]
set peer [bench::usec -setup $fresh {
    set l [lreplace $l[set l {}] end-10 end-10]
    set l [lreplace $l[set l {}] 50000 50000]
    set l [lreplace $l[set l {}] 10 10]
} 100]
bench::compare "ldelete (unshared) 3 indices" $ours "lreplace x3 (compiled)" $peer
# The compiled lreplace always copies; called through a variable it runs as
# a plain command, which edits an unshared list in place.
set cmd lreplace
set peer [bench::usec -setup $fresh {
    set l [$cmd $l[set l {}] end-10 end-10]
    set l [$cmd $l[set l {}] 50000 50000]
    set l [$cmd $l[set l {}] 10 10]
} 100]
bench::compare "ldelete (unshared) 3 indices" $ours "lreplace x3 (in place)" $peer

bench::compare "lmirror" [bench::usec {lmirror $big} 50] \
    "lreverse" [bench::usec {lreverse $big} 50]

bench::compare "linlist, absent element" [bench::usec {linlist $big absent} 50] \
    "lsearch -exact" [bench::usec {expr {[lsearch -exact $big absent] >= 0}} 50]
bench::compare "linlist, element near the end" [bench::usec {linlist $big v999} 2000] \
    "lsearch -exact, near the start" [bench::usec {expr {[lsearch -exact $big v0] >= 0}} 2000]

proc lsearchShrink {list values} {
    foreach v $values {
        set list [lsearch -all -inline -not -exact $list $v]
    }
    return $list
}
set one {v7}
set hundred {}
for {set i 0} {$i < 1000} {incr i 10} {lappend hundred v$i}
if {[lshrink $big {*}$hundred] ne [lsearchShrink $big $hundred]} {
    error "lshrink and the lsearch chain disagree"
}
bench::compare "lshrink, 1 value" [bench::usec {lshrink $big {*}$one} 20] \
    "lsearch -all -inline -not" [bench::usec {lsearchShrink $big $one} 20]
bench::compare "lshrink, 100 values" [bench::usec {lshrink $big {*}$hundred} 3] \
    "lsearch -all -inline -not x100" [bench::usec {lsearchShrink $big $hundred} 3]
unset big fresh cmd

# complete against tcl::prefix match: one unique abbreviation among names
# that share their first bytes with it, at the end of the list.
foreach {size reps} {100000 200 10 200000} {
    set names {}
    for {set i 0} {$i < $size - 1} {incr i} {lappend names [format item%06d $i]}
    lappend names itemzebra
    set word [string range itemzebra 0 4]
    if {[complete $word $names] ne [tcl::prefix match $names $word]} {
        error "complete and tcl::prefix match disagree"
    }
    set ours [bench::usec {complete $word $names} $reps]
    set peer [bench::usec {tcl::prefix match $names $word} $reps]
    bench::compare "complete, $size names" $ours "tcl::prefix match" $peer
    bench::goal "complete vs tcl::prefix match, $size names" [expr {double($peer) / $ours}] 1.0
}
unset names word ours peer
