bench::section "what loading costs (Tcl's own commands, loaded / plain)"

# The same procedures of Tcl's own commands in two child interpreters of
# this process, one without the library and one with it: a loaded
# interpreter must run code that never calls the library as fast as a plain
# one.  Each row is one call of a procedure that makes the given number of
# passes; the two sides alternate, and the figures are microseconds for the
# whole procedure (the medians of the rounds) and loaded / plain (1.00 is
# no cost).  The goal is plain / loaded, as the other goals read (at least
# 0.95: within 5% of plain).

namespace eval bench::loading {
    variable plain [interp create]
    variable loaded [interp create]
    load {} Zovormel $loaded

    # label, passes, the body of one pass (s and i are the procedure's
    # locals), and whether the row carries a goal.
    variable rows {
        {try {incr s} on error m {}}           100000 {try {incr s} on error m {}}              1
        {try {incr s} finally {}}              100000 {try {incr s} finally {}}                 1
        {catch {throw {A B} x}}                100000 {catch {throw {A B} x}}                   1
        {try {error e} on error m {}}          100000 {try {error e} on error m {}}             1
        {catch {try {error e} finally {}}}     100000 {catch {try {error e} finally {}}}        1
        {try {throw {A B} x} trap A {} {}}     100000 {try {throw {A B} x} trap A {} {}}        1
        {lassign {1 2 3} a b c}                100000 {lassign {1 2 3} a b c}                   0
        {expr {min($i, 7) + max($i, 3)}}       100000 {expr {min($i, 7) + max($i, 3)}}          0
        {lmap x {1 2 3} {incr x}}              100000 {lmap x {1 2 3} {incr x}}                 0
        {info exists s; info level}            100000 {info exists s; info level}               0
    }

    # A tcllib module's inner loop, where tcllib is there (both sides load
    # the same package).
    variable tcllibRow {}
    if {![catch {interp eval $plain {package require struct::set}}] &&
        ![catch {interp eval $loaded {package require struct::set}}]} {
        set tcllibRow {{struct::set union / contains} 20000
                       {struct::set contains [struct::set union {a b c} [list $i c]] c}}
    } elseif {![catch {interp eval $plain {package require json}}] &&
              ![catch {interp eval $loaded {package require json}}]} {
        set tcllibRow {{json::json2dict {"a":[1,2]}} 20000 {json::json2dict {{"a":[1,2]}}}}
    }

    proc run {label passes body goal} {
        variable plain
        variable loaded
        set procedure [list proc zvLoadingRow {n} "set s 0\nfor {set i 0} {\$i < \$n} {incr i} {\n$body\n}"]
        foreach i [list $plain $loaded] {
            interp eval $i $procedure
            interp eval $i [list zvLoadingRow 10]
        }
        lassign [bench::alternating [list interp eval $loaded [list zvLoadingRow $passes]] \
                     [list interp eval $plain [list zvLoadingRow $passes]] 1 9] ours peer
        puts [format "  %-44s %7d passes  loaded %10.0f us  plain %10.0f us  loaded/plain %5.2f" \
                  $label $passes $ours $peer [expr {$ours / double($peer)}]]
        if {$goal} {
            bench::goal "loading: $label (plain/loaded)" [expr {$peer / double($ours)}] 0.95
        }
    }
}

foreach {label passes body goal} $bench::loading::rows {
    bench::loading::run $label $passes $body $goal
}
if {$bench::loading::tcllibRow ne ""} {
    bench::loading::run {*}$bench::loading::tcllibRow 0
} else {
    puts "  tcllib's struct::set and json are not installed: no tcllib row"
}
interp delete $bench::loading::plain
interp delete $bench::loading::loaded
