# Appended to the init.tcl of the tclsh that runs Tcl's and tcllib's suites
# with the module loaded.  Tcl sources init.tcl into every trusted
# interpreter it initialises (the main one, every `interp create` child,
# every new thread), so this loads the module into each of them.  Safe
# children never run init.tcl: a leave trace on `interp` loads the module
# into each new safe child from its parent.  A trace leaves Tcl's own command
# in place (its messages, its nesting depth); the callback lives under ::tcl,
# which tests that delete every namespace leave alone.  A safe child's own
# children do not get the module: a safe interpreter cannot load it.  The
# Safe Base sources this init.tcl into its safe children too: there it does
# nothing.
if {![interp issafe]} {
    if {[catch {load @LIBRARY@ Zovormel} msg]} {
        puts stderr "peer-tests: cannot load @LIBRARY@: $msg"
        exit 3
    }
    namespace eval ::tcl::zoVormelPeer {
        proc created {command code result op} {
            if {$code == 0 && [llength $command] > 1
                    && [string length [lindex $command 1]] >= 2
                    && [string equal -length [string length [lindex $command 1]] \
                            [lindex $command 1] create]
                    && [interp issafe $result]} {
                load @LIBRARY@ Zovormel $result
            }
        }
    }
    trace add execution ::interp leave ::tcl::zoVormelPeer::created
}
