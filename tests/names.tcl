# names.tcl --
#
#   Every command and expr function of the library, in the order the
#   package registers them.  Where Tcl has one of the same name (try, throw,
#   lassign, min, max), the interpreter may keep Tcl's own: which is which in
#   a given interpreter is for tests/fuzz/present.tcl to tell.

namespace eval zvNames {
    variable commands {
        throw try loop do fincr linlist lnext lprev decode complete ldelete lextend
        lshrink lchange lmirror lassign leval lstat lunion linter lminus options
        hexdump checksum hash encrypt decrypt /#
    }
    variable functions {round2 floor2 ceil2 min max isdouble isint isodd iseven pi e}
}
