# names.tcl --
#
#   Every command and expr function of the library, in the order the
#   package registers them: the one list that package.test, the portable
#   table, the fuzzer and the leak check all check against (a name here that
#   the fuzzer or the leak check does not call fails make test, and so does
#   a command the library registers that is not here).  Where Tcl has one of
#   the same name (try, throw, lassign, min, max), the interpreter may keep
#   Tcl's own: which is which in a given interpreter is for
#   tests/fuzz/present.tcl to tell.

namespace eval zvNames {
    variable commands {
        throw try loop do fincr linlist lnext lprev decode complete ldelete lextend
        lshrink lchange lmirror lassign leval lstat lunion linter lminus options
        hexdump checksum hash encrypt decrypt /#
    }
    variable functions {round2 floor2 ceil2 min max isdouble isint isodd iseven pi e}
}

# The names of listed that mine lacks, and those of mine that listed lacks:
# {missing extra}, for a script that checks its own names against the list.
proc zvNames::differences {listed mine} {
    set missing {}
    set extra {}
    foreach name $listed {
        if {[lsearch -exact $mine $name] < 0} {
            lappend missing $name
        }
    }
    foreach name $mine {
        if {[lsearch -exact $listed $name] < 0} {
            lappend extra $name
        }
    }
    list $missing $extra
}
