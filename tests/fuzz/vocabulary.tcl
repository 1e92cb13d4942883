# vocabulary.tcl --
#
# For each command: the argument counts it accepts, the kinds of its words by
# position, the kind of further words, and whether it is free of side effects
# (its answer then must not depend on how its arguments are shared).

namespace eval fuzz {
    variable vocabulary {
        throw    {0 1 2 3}    {any str str}        str   0
        try      {1 3 4 5 6 7 8} {once kw pattern once kw pattern once kw} once 0
        complete {2}          {str list}           any   1
        decode   {2 3 4}      {str list str}       any   1
        linlist  {2}          {list elem}          any   1
        ldelete  {1 2 3 4}    {list idx}           idx   1
        lextend  {1 2 3}      {list elem}          elem  1
        lshrink  {1 2 3}      {list elem}          elem  1
        lchange  {1 3 5}      {list elem str}      elem  1
        lnext    {2}          {list elem}          any   1
        lprev    {2}          {list elem}          any   1
        lassign  {1 2 3}      {list name}          name  0
        leval    {2}          {list once}          any   0
        lstat    {2 3}        {stat list}          list  1
        lunion   {1 2 3}      {list list}          list  1
        linter   {1 2 3}      {list list}          list  1
        lminus   {1 2 3}      {list list}          list  1
        lmirror  {1}          {list}               any   1
        loop     {4 5}        {name num num num}   num   0
        do       {3}          {body kw expr}       any   0
        fincr    {1 2}        {name num}           any   0
        options  {3 4 5}      {kw name list spec}  spec  0
        hexdump  {1}          {bytes}              any   1
        encrypt  {2}          {key bytes}          any   1
        decrypt  {2}          {key cipher}         any   1
        checksum {1 3}        {kw size bytes}      any   1
        hash     {1}          {bytes}              any   1
        /#       {0 1 2}      {}                   any   1
    }
    variable functions {
        round2 2 floor2 2 ceil2 2 min 2 max 2 isdouble 1 isint 1 isodd 1 iseven 1 pi 0 e 0
    }
}

# The words of one call of cmd.
proc ::fuzz::arguments {cmd} {
    variable spec
    lassign $spec($cmd) counts kinds rest
    if {rand() < 0.55} {
        set n [pick $counts]
    } else {
        set n [rnd 9]
    }
    set words {}
    for {set i 0} {$i < $n} {incr i} {
        set kind [expr {$i < [llength $kinds] ? [lindex $kinds $i] : $rest}]
        lappend words [word $kind $words]
    }
    # Word positions whose meaning depends on the count.
    switch -- $cmd {
        loop {
            # The body is the last word; it is evaluated once per pass.
            if {$n == 4 || $n == 5} {
                lset words end [pick $::fuzz::pool(script)]
            }
        }
        do {
            if {$n == 3} {
                lset words 0 [pick $::fuzz::pool(script)]
                if {rand() < 0.8} {
                    lset words 1 while
                }
            }
        }
        checksum {
            if {$n == 3 && rand() < 0.7} {
                lset words 0 -size
            }
        }
        try {
            # Mostly the keywords where they belong.
            for {set i 1} {$i < $n} {incr i 3} {
                if {rand() < 0.85} {
                    lset words $i catch
                }
            }
            if {$n >= 3 && $n % 3 != 1 && rand() < 0.5} {
                lset words end-1 finally
            }
        }
        options {
            if {$n >= 3} {
                set r [expr {rand()}]
                if {$r < 0.4} {
                    # Without a switch the variable name comes first.
                    lset words 0 [word name {}]
                    lset words 1 [word list {}]
                } elseif {$r < 0.8} {
                    lset words 0 [pick {-nocomplain -allowargs}]
                }
            }
        }
        complete {
            # Often a prefix of one of the elements.
            if {$n == 2 && rand() < 0.5 && ![catch {llength [lindex $words 1]} len] && $len} {
                set e [lindex [lindex $words 1] [rnd $len]]
                lset words 0 [string range $e 0 [rnd [string length $e]]]
            }
        }
        decrypt {
            # Often a ciphertext with the key that made it.
            variable pairs
            if {$n == 2 && [llength $pairs] && rand() < 0.5} {
                set words [pick $pairs]
            }
        }
        lchange {
            # Pairs of an element and its replacement.
            for {set i 1} {$i < $n} {incr i} {
                if {$i % 2} {
                    lset words $i [word elem $words]
                }
            }
        }
    }
    # The same object in two positions (not in a loop's body position).
    if {$n >= 2 && rand() < 0.12 && $cmd ni {loop do}} {
        set from [rnd $n]
        set to [rnd $n]
        lset words $to [lindex $words $from]
    }
    return $words
}
