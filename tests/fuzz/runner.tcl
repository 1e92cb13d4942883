# runner.tcl --
#
# The fuzzing child, the report of a fault, and the run: the targets (every
# command and function of the library, and the kinds of call of the other
# parts), then calls of targets picked at random.

namespace eval fuzz {
    variable childSetup [readPart child.tcl]
}

# A new interpreter (options as for [interp create]) with the library
# loaded, by the prefix Tcl derives from its file name: Tcl 9 takes a
# prefix exactly as written.
proc ::fuzz::libraryInterp {args} {
    variable opt
    set interp [interp create {*}$args]
    load $opt(-library) Zovormel $interp
    return $interp
}

proc ::fuzz::newChild {} {
    variable child
    variable childSetup
    if {$child ne "" && [interp exists $child]} {
        interp delete $child
    }
    set child [libraryInterp]
    interp eval $child $childSetup
    interp eval $child ::fz::reset
}

# A word as printable text: control and non-ASCII characters escaped,
# long words cut short.
proc ::fuzz::show {word} {
    set text {}
    set len [string length $word]
    foreach c [split [string range $word 0 79] {}] {
        scan $c %c code
        if {$code < 0x20 || $code == 0x7f} {
            append text [format {\x%02x} $code]
        } elseif {$code > 0x7e} {
            append text [format {\u%04x} $code]
        } elseif {$c eq "\\"} {
            append text "\\\\"
        } else {
            append text $c
        }
    }
    if {$len > 80} {
        append text "...($len chars)"
    }
    return "\"$text\""
}

proc ::fuzz::fault {what cmd words {detail {}}} {
    variable faults
    variable calls
    variable opt
    incr faults
    if {$faults <= 25} {
        set shown [lmap w $words {show $w}]
        puts "FAULT seed $opt(-seed) call $calls: $cmd [join $shown { }]"
        puts "      $what"
        if {$detail ne ""} {
            puts "      $detail"
        }
        flush stdout
    }
}

# Tcl 9 reads a number from a value that is a list and has no string form
# without making one, and says so: "expected integer but got a list" for
# the unshared copy where the shared word gives 'expected integer but got
# ""'.  Its own commands answer the same ([string repeat a $l]).
proc ::fuzz::tcl9ListNumber {unshared shared} {
    return [expr {[package vsatisfies [package provide Tcl] 9-]
        && [regexp {^(expected [^"]* but got )a list$} $unshared -> head]
        && [string match "$head\"*" $shared]}]
}
# The vocabulary and the functions are those of tests/names.tcl, the one
# list of what the library registers: a command or function that the fuzzer
# does not know, or one it knows that the list lacks, is a fault.
proc ::fuzz::checkNames {} {
    variable vocabulary
    variable functions
    variable faults
    set known {}
    foreach {cmd counts kinds rest pure} $vocabulary {
        lappend known $cmd
    }
    set knownFunctions {}
    foreach {name arity} $functions {
        lappend knownFunctions $name
    }
    foreach {what list mine} [list command $::zvNames::commands $known \
            function $::zvNames::functions $knownFunctions] {
        lassign [::zvNames::differences $list $mine] missing extra
        foreach name $missing {
            puts "fuzz: $what $name: FAULT: not fuzzed"
            incr faults
        }
        foreach name $extra {
            puts "fuzz: $what $name: FAULT: not in tests/names.tcl"
            incr faults
        }
    }
}

# The targets of the run: {cmd name}, {func name arity}, {codes}, {limits}
# and {chan}, each counted from zero in percmd.
proc ::fuzz::targets {} {
    variable vocabulary
    variable functions
    variable spec
    variable child
    variable percmd
    variable faults
    set targets {}
    foreach {cmd counts kinds rest pure} $vocabulary {
        if {![zvPresent $child $cmd]} {
            # A command of the library that is not there is a fault of the
            # library, never a reason to fuzz less.
            puts "fuzz: $cmd: FAULT: not present"
            incr faults
            continue
        }
        set spec($cmd) [list $counts $kinds $rest $pure]
        lappend targets [list cmd $cmd]
        dict set percmd $cmd 0
    }
    foreach {name arity} $functions {
        if {[interp eval $child [list info commands ::tcl::mathfunc::$name]] eq ""} {
            puts "fuzz: $name\(\): FAULT: not present"
            incr faults
            continue
        }
        lappend targets [list func $name $arity]
        dict set percmd "$name\(\)" 0
    }
    foreach kind {codes limits} {
        lappend targets [list $kind]
        dict set percmd $kind 0
    }
    # hash and checksum reading channels and files (see channels.tcl).
    lappend targets chan
    foreach kind {file fail limit} {
        dict set percmd chan:$kind 0
    }
    return $targets
}

proc ::fuzz::run {} {
    variable opt
    variable child
    variable calls
    variable percmd

    newChild
    checkNames
    set targets [targets]
    chan::setup
    flush stdout

    while {$calls < $opt(-calls)} {
        if {$calls > 0 && $calls % $opt(-recycle) == 0} {
            newChild
        }
        lassign [pick $targets] type name arity
        while {$type eq "chan" && rand() >= $chan::share} {
            lassign [pick $targets] type name arity
        }
        incr calls
        switch -- $type {
            codes - limits {
                # Counted as ok when everything held.
                dict incr percmd $type
                set before $::fuzz::faults
                ${type}Call
                if {$::fuzz::faults == $before} {
                    dict incr percmd "$type ok"
                }
            }
            chan {
                chan::call $child
            }
            func {
                funcCall $name $arity
            }
            cmd {
                commandCall $name
            }
        }
    }
    interp delete $child
    chan::cleanup
}

# script (a call of what with its words) evaluated in the fuzzing child,
# counted under key in percmd, and under "key ok" when it completes with
# TCL_OK, and the faults it reports: its answer {code result faults}, or
# nothing where the child failed (it is then made anew).
proc ::fuzz::childCall {key what words script} {
    variable percmd
    variable child
    dict incr percmd $key
    if {[catch {interp eval $child $script} answer]} {
        fault "child failed: $answer" $what $words
        newChild
        return {}
    }
    lassign $answer code r problems
    if {$code == 0} {
        dict incr percmd "$key ok"
    }
    foreach p $problems {
        fault $p $what $words "code $code: [show $r]"
    }
    return $answer
}

# One call of the expr function name, which takes arity arguments.
proc ::fuzz::funcCall {name arity} {
    variable opt
    variable pool
    variable calls
    set numbers [concat $pool(int) $pool(dbl)]
    set n [expr {rand() < 0.85 ? $arity : [rnd 4]}]
    set values {}
    for {set i 0} {$i < $n} {incr i} {
        lappend values [pick [if {rand() < 0.9} {set numbers} {set pool(any)}]]
    }
    if {$opt(-log)} {
        puts stderr "call $calls: expr $name\([join [lmap v $values {show $v}] ,])"
    }
    childCall "$name\(\)" "expr $name" $values [list ::fz::func $name $values]
}

# Mostly a script that yields in one of the places of a call of cmd (loop,
# do or try) where a script may stand: the words of the call.
proc ::fuzz::yieldingWords {cmd words} {
    set n [llength $words]
    if {$n > 0 && rand() < 0.6} {
        set yielding [pick {{fzg; fzy} {fzg; fzy; error boom} {fzg; fzy; break} {fzg; fzy; continue}}]
        switch -- $cmd {
            loop {
                lset words end $yielding
            }
            do {
                if {$n == 3 && rand() < 0.3} {
                    lset words 2 {[fzg][fzy]1}
                } else {
                    lset words 0 $yielding
                }
            }
            try {
                lset words [pick [lmap i {0 3 6 end} {expr {$i eq "end" || $i < $n ? $i : 0}}]] $yielding
            }
        }
    }
    return $words
}

# One call of the command cmd of the vocabulary.
proc ::fuzz::commandCall {cmd} {
    variable opt
    variable spec
    variable child
    variable calls
    variable pool
    variable ciphers
    variable pairs
    set words [arguments $cmd]
    lassign $spec($cmd) counts kinds rest pure
    set mode [expr {rand() < 0.3 ? "fresh" : "direct"}]
    set resumes 0
    if {$cmd in {loop do try} && rand() < 0.3} {
        set mode coroutine
        set resumes [rnd 4]
        set words [yieldingWords $cmd $words]
    }
    set held {}
    if {$mode eq "direct"} {
        for {set i 0} {$i < [llength $words]} {incr i} {
            if {[lindex $kinds $i] eq "list" || ($i > 0 && $rest eq "list")} {
                lappend held $i
            }
        }
    }
    set dirty [expr {$cmd in {loop fincr lassign options try do leval}}]
    if {$opt(-log)} {
        set how [expr {$mode eq "coroutine" ? "coroutine resumed $resumes times:" : $mode}]
        puts stderr "call $calls: $how $cmd [join [lmap w $words {show $w}] { }]"
    }
    set answer [childCall $cmd $cmd $words [list ::fz::call $mode $cmd $words $held $dirty $resumes]]
    if {$answer eq ""} {
        return
    }
    lassign $answer code r
    if {$pure && $mode eq "fresh"} {
        # The same call with shared arguments must give the same answer.
        set again [interp eval $child [list ::fz::call direct $cmd $words {} 0]]
        if {[lindex $again 0] != $code || ([lindex $again 1] ne $r && ![::fuzz::tcl9ListNumber $r [lindex $again 1]])} {
            fault "answer depends on sharing of the arguments" $cmd $words \
                "unshared: $code [show $r]; shared: [lindex $again 0] [show [lindex $again 1]]"
        }
    }
    if {$cmd eq "encrypt" && $code == 0 && $ciphers < 60} {
        lappend pool(cipher) $r
        lappend pairs [list [lindex $words 0] $r]
        incr ciphers
    }
    if {$calls % 1000 == 0 && [catch {interp eval $child ::fz::alive}]} {
        fault "child interpreter does not answer" $cmd $words
        newChild
    }
}
