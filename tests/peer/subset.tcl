# subset.tcl --
#
#   Which tcllib modules meet the library: a module is in the subset when its
#   code or its tests call a command or an expr function that the library
#   provides or replaces in the running interpreter.  The names come from
#   the module itself, loaded into a fresh interpreter and compared with a
#   plain one (tests/fuzz/present.tcl tells a replaced command from Tcl's own
#   left in place), so that a command added to the library is scanned for
#   without a list to keep up to date here.
#
#   tclsh subset.tcl -library LIB -tcllib DIR ?-why 1?
#
#   Prints one module a line, "MODULE NAME FILE:LINE" with -why 1 (the first
#   call found), and the module alone otherwise.
#
#   What counts as a call, on a line that is not a comment:
#     - a command name as the first word of a command: at the start of the
#       line, or after ";", "[", "{" or "eval ", with the word complete
#       (followed by a space, tab, "]", ";" or the end of the line);
#     - a function name followed by "(" (by "()" for a function that takes
#       no argument, such as pi), not part of a longer name, a variable
#       ("$e(x)") or a namespace path.
#   This finds more than the calls that reach the library (a proc of the
#   same name in the module's own namespace, an array element "set e(1)"),
#   never fewer: a module in doubt is run.

set here [file dirname [file normalize [info script]]]
array set opt {-why 0}
array set opt $argv
foreach o {-library -tcllib} {
    if {![info exists opt($o)]} {
        puts stderr "usage: tclsh subset.tcl -library LIB -tcllib DIR ?-why 1?"
        exit 2
    }
}
source [file join $here .. fuzz present.tcl]
source [file join $here .. names.tcl]

# The library's commands and functions in this interpreter.
proc libraryNames {library} {
    set plain [interp create]
    set loaded [interp create]
    load $library Zovormel $loaded
    set commands {}
    foreach c $::zvNames::commands {
        set before [interp eval $plain [list info commands $c]]
        if {$before eq ""} {
            if {[interp eval $loaded [list info commands $c]] ne ""} {lappend commands $c}
        } elseif {$c ne "lassign" && [zvPresent $loaded $c]} {
            lappend commands $c
        }
    }
    set functions {}
    set nullary {}
    foreach f $::zvNames::functions {
        set before [interp eval $plain [list info commands ::tcl::mathfunc::$f]]
        set after [interp eval $loaded [list info commands ::tcl::mathfunc::$f]]
        if {$before eq "" && $after ne ""} {
            lappend functions $f
            if {![catch {interp eval $loaded [list expr "$f\(\)"]}]} {lappend nullary $f}
        }
    }
    interp delete $plain
    interp delete $loaded
    return [list $commands $functions $nullary]
}

proc quote {name} {
    regsub -all {[][\\.*+?(){}^$|/#]} $name {\\&}
}

lassign [libraryNames $opt(-library)] commands functions nullary
set commandRe {(?:^|[;[\{]|\meval\s)\s*(}
append commandRe [join [lmap c $commands {quote $c}] |] {)(?:[] \t;]|$)}
set functionRe {(?:^|[^\w$:])(}
append functionRe [join [lmap f $functions {
    expr {$f in $nullary ? "[quote $f]\\s*\\(\\s*\\)" : "[quote $f]\\s*\\("}
}] |] {)}

set modules [file join $opt(-tcllib) modules]
foreach dir [lsort [glob -type d -directory $modules *]] {
    # Tcl code and tests, to two folders deep, and the support files of
    # tests in the folders (*.tests, *.inc, files without an extension; at
    # the top those are a ChangeLog or a README).
    set files {}
    foreach pattern {* */* */*/*} {
        foreach file [glob -nocomplain -type f -directory $dir $pattern] {
            set ext [file extension $file]
            if {$ext in {.tcl .test .tests .inc} || ($ext eq "" && $pattern ne "*")} {
                lappend files $file
            }
        }
    }
    set found {}
    foreach file [lsort $files] {
        set f [open $file]
        fconfigure $f -encoding iso8859-1
        set n 0
        while {[gets $f line] >= 0} {
            incr n
            if {[regexp {^\s*#} $line]} continue
            if {[regexp -- $commandRe $line -> name] || [regexp -- $functionRe $line -> name]} {
                set found [list $name [string range $file [string length $dir/] end]:$n]
                break
            }
        }
        close $f
        if {[llength $found]} break
    }
    if {[llength $found]} {
        if {$opt(-why)} {
            puts "[file tail $dir] $found"
        } else {
            puts [file tail $dir]
        }
    }
}
