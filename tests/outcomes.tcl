# outcomes.tcl --
#
#   How a script ends, as the suite and the fuzzer both compare it with Tcl's
#   own commands: one copy of each helper for both.
#
#     zvOutcomes::cancelFrom interp options message
#     zvOutcomes::commandLimitFrom interp
#                          time limit handlers: take the time limit away and
#                          cancel the interpreter's script (interp cancel
#                          with options and, when not empty, message), or
#                          end it with a command limit already exceeded
#     $zvOutcomes::outcome a script for a child interpreter that defines
#                          [outcome place script] in the namespace it is
#                          evaluated in
#     zvOutcomes::expect lib want flags loopCode
#                          the outcomes of the library's form and Tcl's form
#                          of a call, as {lib want}, made comparable by the
#                          library's rules (flags: see expect)

namespace eval zvOutcomes {
    # [outcome place script]: what script leaves in a procedure body (place
    # "proc") or at the top level ("top"): code, result, -code, -level,
    # -errorcode and the first line of errorInfo (Tcl's commands add lines
    # of their own after it).
    variable outcome {
        proc outcome {place script} {
            if {$place eq "proc"} {
                proc p {} $script
                set code [catch p result options]
            } else {
                set code [catch [list uplevel #0 $script] result options]
            }
            set errorCode -
            set firstLine -
            if {[dict exists $options -errorcode]} {
                set errorCode [dict get $options -errorcode]
            }
            if {[dict exists $options -errorinfo]} {
                set firstLine [lindex [split [dict get $options -errorinfo] \n] 0]
            }
            list $code $result [dict get $options -code] [dict get $options -level] $errorCode $firstLine
        }
    }
}

proc zvOutcomes::cancelFrom {interp options message} {
    interp limit $interp time -seconds {}
    interp cancel {*}$options $interp {*}[expr {$message eq "" ? "" : [list $message]}]
}
proc zvOutcomes::commandLimitFrom {interp} {
    interp limit $interp time -seconds {}
    interp limit $interp command -value [expr {[interp eval $interp info cmdcount] - 1}]
}

# lib and want are outcomes of [outcome]; loopCode is break or continue
# where the callback itself completes with that code.  flags:
#   ok     results of a normal completion (code 0) are compared; without it
#          only the code is (the loops keep the result of their last pass,
#          and try with finally gives the finally script's)
#   fin    a finally script {set f fin} follows: a completion other than ok
#          or an error, and not a return that raises an error where it
#          lands, carries the finally script's result "fin"
#   leval  a callback that itself breaks or continues is an error with Tcl's
#          message for that code outside a loop
proc zvOutcomes::expect {lib want flags loopCode} {
    if {"leval" in $flags && $loopCode ne ""} {
        set message "invoked \"$loopCode\" outside of a loop"
        set want [list 1 $message 1 0 {TCL RESULT UNEXPECTED} $message]
    }
    lassign $want code - returnCode
    if {"fin" in $flags && $code ni {0 1} && $returnCode != 1} {
        lset want 1 fin
    }
    if {$code == 0 && "ok" ni $flags} {
        lset want 1 *
        lset lib 1 *
    }
    list $lib $want
}
