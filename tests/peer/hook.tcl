# Appended to the init.tcl of the tclsh that runs Tcl's and tcllib's suites
# with the module loaded.  Tcl sources init.tcl into every trusted
# interpreter it initialises (the main one, every `interp create` child,
# every new thread), so this loads the module into each of them.  Safe
# children never run init.tcl: `interp create` is wrapped so that a safe
# child gets the module too, loaded by its parent.  The wrapper is an
# ensemble that hands every other subcommand to Tcl's own `interp` untouched,
# so it adds no call frame.  (A safe child's own children do not get the
# module: a safe interpreter cannot load it.)
if {[catch {load @LIBRARY@ Zovormel} msg]} {
    puts stderr "peer-tests: cannot load @LIBRARY@: $msg"
    exit 3
}
namespace eval ::zoVormel::peer {
    rename ::interp ::zoVormel::peer::interp
    proc create {args} {
        set code [catch {::zoVormel::peer::interp create {*}$args} child opts]
        if {$code} {
            dict unset opts -errorinfo
            return -options $opts $child
        }
        if {[::zoVormel::peer::interp issafe $child]} {
            load @LIBRARY@ Zovormel $child
        }
        return $child
    }
    proc unknown {ensemble sub args} {
        if {[string length $sub] >= 2 && [string equal -length [string length $sub] $sub create]} {
            return ::zoVormel::peer::create
        }
        list ::zoVormel::peer::interp $sub
    }
    namespace ensemble create -command ::interp -prefixes 0 \
        -map {create ::zoVormel::peer::create} -unknown ::zoVormel::peer::unknown
}
