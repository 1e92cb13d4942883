# present.tcl --
#
#   zvPresent interp cmd: whether interp has the library's command cmd.
#   Where Tcl has a command of the same name (try, throw, lassign), the
#   library's replaces it, which shows in how a call of it is compiled: Tcl
#   compiles its own inline, a command that the library registered is invoked.

proc zvPresent {interp cmd} {
    if {[interp eval $interp [list info commands $cmd]] eq ""} {
        return 0
    }
    set plain [interp create]
    set own [interp eval $plain [list info commands $cmd]]
    # Each interpreter compiles a probe object of its own.
    set theirs [interp eval $plain [list ::tcl::unsupported::disassemble script "$cmd a b"]]
    interp delete $plain
    if {$own eq ""} {
        return 1
    }
    set ours [interp eval $interp [list ::tcl::unsupported::disassemble script "$cmd a b"]]
    return [expr {![string match *invoke* $theirs] && [string match *invoke* $ours]}]
}
