# present.tcl --
#
#   zvPresent interp cmd: whether interp has the library's command cmd, under
#   both of its names: ::zoVormel::cmd, and cmd in the global namespace.
#   Where Tcl has a command of the same name, the global one is the
#   library's when it is not Tcl's at all (a call Tcl compiles inline for its
#   own is invoked), or, for try and throw beside Tcl's own, when a call in
#   the library's own syntax reaches the library.  lassign is the
#   exception: the library may leave Tcl's own in place where Tcl has one,
#   and Tcl's own then counts as present.

proc zvPresent {interp cmd} {
    if {[interp eval $interp [list info commands ::zoVormel::$cmd]] eq ""} {
        return 0
    }
    if {$cmd eq "lassign"} {
        return [expr {[interp eval $interp [list info commands $cmd]] ne ""}]
    }
    if {[interp eval $interp [list info commands $cmd]] eq ""} {
        return 0
    }
    set plain [interp create]
    set own [interp eval $plain [list info commands $cmd]]
    if {$own eq ""} {
        interp delete $plain
        return 1
    }
    # Calls that only the library's own syntax answers without an error.
    set ownSyntax [dict create try {list [catch {try {} catch {}} m] $m} \
                       throw {list [catch {throw ZVPROBE} m] $m}]
    if {[dict exists $ownSyntax $cmd]} {
        interp delete $plain
        set outcome [interp eval $interp [dict get $ownSyntax $cmd]]
        return [expr {$outcome in {{0 {}} {1 {Exception 'ZVPROBE' thrown.}}}}]
    }
    # Probes that Tcl compiles for its own commands without invoking any.
    # Each interpreter must compile a probe object of its own (a text of
    # its own): the disassembler would show the other's compiled form.
    set replaced 0
    foreach probe [list "$cmd {}" "$cmd a b"] {
        set theirs [zvDisassemble $plain "$probe "]
        set ours [zvDisassemble $interp "$probe  "]
        if {![string match *invoke* $theirs] && [string match *invoke* $ours]} {
            set replaced 1
        }
    }
    interp delete $plain
    return $replaced
}

# The disassembly of script in interp.  A safe interpreter of Tcl 9 has the
# disassembler as a hidden command only.
proc zvDisassemble {interp script} {
    if {[interp eval $interp {info commands ::tcl::unsupported::disassemble}] ne ""} {
        return [interp eval $interp [list ::tcl::unsupported::disassemble script $script]]
    }
    interp invokehidden $interp tcl:unsupported:disassemble script $script
}
