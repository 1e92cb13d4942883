# limits.tcl --
#
# A kind of call that the vocabulary cannot make, a target of its own in
# the run:
#
#   limits  library constructs nested around an endless loop run in a child
#           of their own (plain or safe) under a command limit, a time limit
#           or an interp cancel -unwind made from inside: the error that ends
#           it must carry Tcl's message and errorCode, no catch clause or
#           finally script may have run, errorMsg must be as it was before
#           (or the message of an error that a clause caught before the
#           limit struck), and the child must answer once the limits are
#           lifted.

namespace eval fuzz {
    # The child for limit calls, made afresh every few hundred of them,
    # plain or safe in turn.
    variable limitChild {}
    variable limitCalls 0
    # Wrappers around the endless core (%S); those marked 1 run it in a
    # clause after an error "e" was caught.
    variable limitWrappers {
        {try {%S} catch {lappend ::ran catch}}  0
        {try {%S} catch TCL* {lappend ::ran pattern} catch {lappend ::ran catch}}  0
        {try {%S} catch NOMATCH {} finally {lappend ::ran finally}}  0
        {try {%S} catch {lappend ::ran catch} finally {lappend ::ran finally}}  0
        {try {error e} catch {%S} finally {lappend ::ran finally}}  1
        {try {error e {} {E}} catch E {%S} catch {lappend ::ran catch}}  1
        {loop i 0 2000000000 {%S}}  0
        {loop i 0 2000000000 {try {%S} catch {lappend ::ran catch}}}  0
        {do {%S} while 1}  0
        {do {} while {[%S]}}  0
        {leval {{} {}} {%S}}  0
        {leval {a b} {apply {args {%S}}}}  0
        {catch {%S}; lappend ::ran catch}  0
        {::zoVormel::builtin::try {%S} on error {} {lappend ::ran on} finally {lappend ::ran finally}}  0
        {apply {{} {%S}}}  0
    }
}

# One call of the "limits" kind.
proc ::fuzz::limitsCall {} {
    variable limitChild
    variable limitCalls
    variable limitWrappers
    variable opt
    if {$limitCalls % 300 == 0} {
        if {$limitChild ne "" && [interp exists $limitChild]} {
            interp delete $limitChild
        }
        set limitChild [libraryInterp {*}[expr {$limitCalls % 600 ? "-safe" : ""}]]
        interp alias $limitChild fzcancel {} interp cancel -unwind $limitChild
    }
    incr limitCalls
    set c $limitChild
    set kind [pick {commands commands time cancel}]
    # The loop's body holds two commands: a script's first command counts
    # against a command limit only when Tcl compiles the loop inline.
    set script {while 1 {incr ::x; incr ::x}}
    if {$kind eq "cancel"} {
        set script "fzcancel; $script"
    }
    set caught 0
    for {set depth [rnd 4]} {$depth > 0} {incr depth -1} {
        set w [rnd [expr {[llength $limitWrappers] / 2}]]
        set script [string map [list %S $script] [lindex $limitWrappers [expr {2 * $w}]]]
        set caught [expr {$caught || [lindex $limitWrappers [expr {2 * $w + 1}]]}]
    }
    if {$opt(-log)} {
        puts stderr "call $::fuzz::calls: limits ($kind) [interp issafe $c]: $script"
    }
    interp eval $c {set ::errorMsg before; set ::ran {}; set ::x 0}
    # A time limit always, late where it is not the one under test, so that
    # a limit that does not stop the script makes a fault and not a hang.
    set at [expr {[clock milliseconds] + ($kind eq "time" ? [rnd 4] : 2000)}]
    interp limit $c time -seconds [expr {$at / 1000}] -milliseconds [expr {$at % 1000}]
    if {$kind eq "commands"} {
        interp limit $c commands -value [expr {[interp eval $c info cmdcount] + [rnd 300]}]
    }
    set code [catch {interp eval $c $script} result options]
    interp limit $c time -seconds {} -milliseconds {}
    interp limit $c commands -value {}
    set expected [dict get {
        commands {{command count limit exceeded} {TCL LIMIT COMMANDS}}
        time     {{time limit exceeded} {TCL LIMIT TIME}}
        cancel   {{eval unwound} {TCL CANCEL IUNWIND {eval unwound}}}
    } $kind]
    set got [list $result [expr {[dict exists $options -errorcode] ? [dict get $options -errorcode] : ""}]]
    if {$code != 1 || $got ne $expected} {
        fault "not ended by the $kind limit: code $code" limits [list $script] [show $got]
    }
    if {[catch {interp eval $c {list $::errorMsg $::ran}} after]} {
        fault "child does not answer after the limits are lifted: $after" limits [list $script]
        interp delete $c
        set limitChild {}
        set limitCalls 0
        return
    }
    lassign $after errorMsg ran
    if {$ran ne ""} {
        fault "a clause or finally script ran: $ran" limits [list $script]
    }
    if {$errorMsg ne "before" && !($caught && $errorMsg eq "e")} {
        fault "errorMsg changed to [show $errorMsg]" limits [list $script]
    }
}
