# codes.tcl --
#
# A kind of call that the vocabulary cannot make, a target of its own in
# the run:
#
#   codes   a callback that completes with a random code (an error with its
#           error code and information, return with any code at levels 0 to
#           2, break, continue, tailcall, an unknown command) is run by one
#           of the library's commands (loop, do, try in each script
#           position, leval) and by Tcl's own command of the same kind (for,
#           while, try, lmap) in the same place, a procedure body or the top
#           level of the fuzzing child.  The outcomes (code, result, -code,
#           -level, -errorcode and the first line of errorInfo) must agree,
#           but for what the library's rules make different: the loops and
#           try with a finally clause keep other results of a normal end,
#           the finally script's result stands after any code but an error,
#           and leval makes a callback's own break or continue an error.

namespace eval fuzz {
    # Library form, Tcl's form (%C the callback, %N a small count, %L a
    # list of that many empty elements; the variables are the fuzzer's own,
    # which no other call makes arrays) and flags: "ok" when the results of
    # a normal end must agree, "fin" for a finally clause that follows, whose
    # script gives "fin", "leval" for leval.
    variable codeForms {
        loop    {loop ::fz::li 1 %N {%C}}
                {for {set ::fz::li 1} {$::fz::li <= %N} {incr ::fz::li} {%C}}  {}
        do-body {set ::fz::ln 0; do {if {[incr ::fz::ln] > %N} break; %C} while 1}
                {set ::fz::ln 0; while 1 {if {[incr ::fz::ln] > %N} break; %C}}  {}
        do-expr {set ::fz::ln 0; do {} while {[incr ::fz::ln] <= %N && [%C]}}
                {set ::fz::ln 0; while {[incr ::fz::ln] <= %N && [%C]} {}}  ok
        try-body {try {%C} catch NOMATCH {}}
                {::zoVormel::builtin::try {%C} trap NOMATCH {} {}}  ok
        try-handler {try {error x} catch {%C}}
                {::zoVormel::builtin::try {error x} on error {} {%C}}  ok
        try-pattern {try {error x {} {E F}} catch E* {%C} catch {set ::fz::never 1}}
                {::zoVormel::builtin::try {error x {} {E F}} trap E {} {%C} on error {} {set ::fz::never 1}}  ok
        try-body-finally {try {%C} catch NOMATCH {} finally {set ::fz::f fin}}
                {::zoVormel::builtin::try {%C} trap NOMATCH {} {} finally {set ::fz::f fin}}  fin
        try-handler-finally {try {error x} catch {%C} finally {set ::fz::f fin}}
                {::zoVormel::builtin::try {error x} on error {} {%C} finally {set ::fz::f fin}}  fin
        try-finally {try {set ::fz::v body} catch NOMATCH {} finally {%C}}
                {::zoVormel::builtin::try {set ::fz::v body} trap NOMATCH {} {} finally {%C}}  {}
        leval   {leval %L {%C}}
                {lmap ::fz::lx %L {%C {*}$::fz::lx}}  {ok leval}
        leval-earlier {leval %L {%C; list}}
                {lmap ::fz::lx %L {%C; list {*}$::fz::lx}}  {ok leval}
        leval-substitution {leval %L {list [%C]}}
                {lmap ::fz::lx %L {list [%C] {*}$::fz::lx}}  {ok leval}
    }
}

# A callback and the code it completes with itself when that is break or
# continue (not through a return of a procedure): {script loopCode}.
proc ::fuzz::codeCallback {} {
    set message [pick [list {} boom "two\nlines" {a b} 1 0 yes "\{"]]
    switch -- [rnd 9] {
        0 {
            set script [list error $message]
            if {rand() < 0.7} {
                lappend script [pick {{} info "first\nsecond"}]
                if {rand() < 0.7} {
                    lappend script [pick {{} {APP E} NONE {TCL X}}]
                }
            }
            return [list $script {}]
        }
        1 - 2 - 3 {
            set code [pick {ok error return break continue 0 1 2 3 4 5 7}]
            set level [pick {0 1 1 2}]
            set script [list return -code $code -level $level]
            if {rand() < 0.4} {
                lappend script -errorcode [pick {{APP E} NONE {}}]
            }
            if {rand() < 0.3} {
                lappend script -errorinfo [pick {info "first\nsecond"}]
            }
            if {rand() < 0.8} {
                lappend script $message
            }
            set loopCode {}
            if {$level == 0} {
                set loopCode [dict get {ok {} error {} return {} break break continue continue
                    0 {} 1 {} 2 {} 3 break 4 continue 5 {} 7 {}} $code]
            }
            return [list $script $loopCode]
        }
        4 {
            return {break break}
        }
        5 {
            return {continue continue}
        }
        6 {
            return [list [pick {{tailcall set ::fz::nosuch} {tailcall list tc} tailcall}] {}]
        }
        7 {
            return [list [pick {::fz::nosuchcommand fz5 fzret}] {}]
        }
        default {
            return [list [list set ::fz::v $message] {}]
        }
    }
}

# One call of the "codes" kind in the fuzzing child.
proc ::fuzz::codesCall {} {
    variable child
    variable codeForms
    variable opt
    if {[interp eval $child {info commands ::fz::outcome}] eq ""} {
        interp eval $child [list namespace eval ::fz $::zvOutcomes::outcome]
    }
    lassign [codeCallback] callback loopCode
    set n [expr {1 + [rnd 3]}]
    set form [rnd [expr {[llength $codeForms] / 4}]]
    lassign [lrange $codeForms [expr {4 * $form}] [expr {4 * $form + 3}]] name libForm tclForm flags
    set place [pick {proc top}]
    set map [list %C $callback %N $n %L [list [lrepeat $n {}]]]
    set libScript [string map $map $libForm]
    set tclScript [string map $map $tclForm]
    if {$opt(-log)} {
        puts stderr "call $::fuzz::calls: codes in $place: $libScript"
    }
    if {[catch {interp eval $child [list ::fz::outcome $place $libScript]} lib] ||
        [catch {interp eval $child [list ::fz::outcome $place $tclScript]} want]} {
        fault "child failed: $lib $want" codes [list $place $libScript]
        newChild
        return
    }
    lassign [zvOutcomes::expect $lib $want $flags $loopCode] lib want
    lassign $want code - returnCode
    # An error code and error information belong to errors; what other
    # codes leave of them in the options is of no account.
    if {$code != 1 && $returnCode != 1} {
        lset want 4 -; lset want 5 -
        lset lib 4 -; lset lib 5 -
    }
    if {$lib ne $want} {
        fault "outcome differs from Tcl's $tclScript" codes [list $place $libScript] \
            "library: [show $lib]; Tcl: [show $want]"
    }
}
