# child.tcl --
#
# Evaluated in every fuzzing child: the making of one call there and the
# checks of what must hold after it.  Plain Tcl only: the library replaces
# try, throw and lassign there.

namespace eval ::fz {
    variable steps 0
    variable words {}
    variable scripts
    array set scripts {}
}
proc ::fzg {} {
    if {[incr ::fz::steps] > 64} {
        error "fuzz step limit"
    }
}
proc ::fz5 {} {
    return -code 5 five
}
# Yields inside a coroutine (the calls of the "coroutine" mode),
# does nothing elsewhere.
proc ::fzy {} {
    if {[info coroutine] ne ""} {
        yield
    }
}
proc ::fzret {} {
    return -code return r
}
proc ::fz::boom {args} {
    error boom
}
proc ::fz::reset {} {
    foreach v {s a tv tr ta x n i r y} {
        unset -nocomplain ::$v
    }
    set ::s 3
    array set ::a {k v j 1}
    set ::tv 7
    trace add variable ::tv write ::fz::boom
    set ::tr 2
    trace add variable ::tr read ::fz::boom
    array set ::ta {k 1}
    trace add variable ::ta write ::fz::boom
    set ::n 0
}
# An unshared copy of word i of the current call.
proc ::fz::w {i} {
    set r {}
    append r [lindex $::fz::words $i]
    return $r
}
proc ::fz::script {cmd n} {
    variable scripts
    if {![info exists scripts($cmd,$n)]} {
        set s [list $cmd]
        for {set i 0} {$i < $n} {incr i} {
            append s " \[::fz::w $i\]"
        }
        set scripts($cmd,$n) $s
    }
    return $scripts($cmd,$n)
}
proc ::fz::hex {data} {
    binary scan $data H* h
    return $h
}
# One call.  mode: direct (the words as they are: shared objects),
# fresh (unshared copies) or coroutine (unshared copies, the call
# made inside a coroutine that is resumed up to resumes times and
# deleted when it is still suspended then).  held: positions of
# words that are also held in variables during the call.
proc ::fz::call {mode cmd words held dirty {resumes 0}} {
    if {$dirty} {
        ::fz::reset
    }
    set ::fz::steps 0
    foreach i $held {
        set ::fz::held($i) [lindex $words $i]
        set c {}
        append c [lindex $words $i]
        set ::fz::copy($i) $c
    }
    if {$mode eq "direct"} {
        set code [catch {uplevel #0 [linsert $words 0 $cmd]} r]
    } elseif {$mode eq "coroutine"} {
        set ::fz::words $words
        set ::fz::completed {}
        coroutine ::fz::co apply {{script} {
            set code [catch {uplevel #0 $script} r]
            set ::fz::completed [list $code $r]
        }} [::fz::script $cmd [llength $words]]
        while {$resumes > 0 && [info commands ::fz::co] ne ""} {
            ::fz::co
            incr resumes -1
        }
        if {[info commands ::fz::co] ne ""} {
            rename ::fz::co {}
        }
        set ::fz::words {}
        if {$::fz::completed eq ""} {
            return [list -1 {deleted while suspended} {}]
        }
        lassign $::fz::completed code r
    } else {
        set ::fz::words $words
        set code [catch {uplevel #0 [::fz::script $cmd [llength $words]]} r]
        set ::fz::words {}
    }
    set fault {}
    if {$code == 1 && $r eq "" && $cmd ni {throw try loop do leval}} {
        lappend fault "error with an empty message"
    }
    foreach i $held {
        if {$::fz::held($i) ne $::fz::copy($i)} {
            lappend fault "argument [expr {$i + 1}] held in a variable changed"
        }
    }
    unset -nocomplain ::fz::held ::fz::copy
    lappend fault {*}[::fz::check $cmd $words $code $r]
    return [list $code $r $fault]
}
# What must hold of the outcome (code, result r) of a call of cmd with its
# words: the faults found, if any.
proc ::fz::check {cmd words code r} {
    set fault {}
    set n [llength $words]
    switch -- $cmd {
        throw {
            if {$code != 1} {
                lappend fault "throw completed with code $code"
            } elseif {$n == 1 && $r ne "Exception '[lindex $words 0]' thrown."} {
                lappend fault "throw code: wrong message"
            } elseif {$n == 2} {
                # Tcl's own throw answers this form where there
                # is one: its message, a refused type's included.
                set want [lindex $words 1]
                if {[info commands ::zoVormel::builtin::throw] ne ""} {
                    catch {::zoVormel::builtin::throw {*}$words} want
                }
                if {$r ne $want} {
                    lappend fault "throw code message: wrong message"
                }
            } elseif {$n == 3 && $r ne [lindex $words 1]} {
                lappend fault "throw code message info: wrong message"
            }
        }
        hash {
            if {$code == 0 && [string length $r] != 32} {
                lappend fault "digest of [string length $r] bytes"
            }
        }
        checksum {
            if {$code == 0 && ![string is integer -strict $r]} {
                lappend fault "checksum is not an integer"
            } elseif {$code == 0 && $n == 1 && ($r < 0 || $r > 65535)} {
                lappend fault "16-bit check out of range"
            }
        }
        hexdump {
            if {$code == 0} {
                set len [string length [lindex $words 0]]
                if {[llength $r] != ($len + 15) / 16} {
                    lappend fault "[llength $r] lines for $len bytes"
                }
                foreach line $r {
                    if {[string length $line] != 73} {
                        lappend fault "line of [string length $line] characters"
                        break
                    }
                }
            }
        }
        encrypt {
            if {$code == 0} {
                set data [lindex $words 1]
                set size [expr {(([string length $data] + 3) & ~7) + 8}]
                if {[string length $r] != $size} {
                    lappend fault "ciphertext of [string length $r] bytes"
                } elseif {[catch {decrypt [lindex $words 0] $r} plain]} {
                    lappend fault "decrypt of the ciphertext failed: $plain"
                } elseif {[::fz::hex $plain] ne [::fz::hex $data]} {
                    lappend fault "decrypt did not give the data back"
                }
            }
        }
        decrypt {
            if {$code == 0 && [string length $r] > [string length [lindex $words 1]] - 4} {
                lappend fault "decrypt returned more bytes than the frame holds"
            }
        }
        complete {
            # Tcl's own prefix matcher gives the same element or the
            # same message (an empty list has a message of its own).
            if {$n == 2 && ![catch {llength [lindex $words 1]} len] && $len > 0} {
                set pc [catch {::tcl::prefix match -message value [lindex $words 1] [lindex $words 0]} pr]
                if {$pc != $code || $pr ne $r} {
                    lappend fault "complete differs from Tcl's prefix match: [list $pc $pr]"
                }
            }
        }
        linlist {
            if {$code == 0 && $r ni {0 1}} {
                lappend fault "linlist gave $r"
            }
        }
        lmirror {
            if {$code == 0 && [llength $r] != [llength [lindex $words 0]]} {
                lappend fault "lmirror changed the length"
            }
        }
        lunion - linter - lminus {
            if {$code == 0 && [string first \x00 $r] < 0 && [lsort -unique $r] ne $r} {
                lappend fault "set result not sorted without repeats"
            }
        }
    }
    return $fault
}
# One call of an expr function with the values as variables.
proc ::fz::func {name values} {
    set n [llength $values]
    if {![info exists ::fz::scripts(f$name,$n)]} {
        set a {}
        for {set i 0} {$i < $n} {incr i} {
            lappend a "\$::fz::e$i"
        }
        set ::fz::scripts(f$name,$n) [list expr "$name\([join $a ,])"]
    }
    set i 0
    foreach v $values {
        set ::fz::e$i $v
        incr i
    }
    set code [catch {uplevel #0 $::fz::scripts(f$name,$n)} r]
    set fault {}
    if {$code == 1 && $r eq ""} {
        lappend fault "error with an empty message"
    }
    if {$code == 0} {
        switch -- $name {
            isint - isdouble {
                set other [expr {$name eq "isint" ? "isdouble" : "isint"}]
                set s [list expr "$other\(\$::fz::e0)"]
                if {[catch {uplevel #0 $s} o] || $o + $r != 1} {
                    lappend fault "isint and isdouble disagree"
                }
            }
            isodd - iseven {
                if {$r ni {-1 0 1}} {
                    lappend fault "parity $r"
                }
            }
            pi {
                if {$r != 3.141592653589793} {
                    lappend fault "pi() is $r"
                }
            }
            e {
                if {$r != 2.718281828459045} {
                    lappend fault "e() is $r"
                }
            }
        }
    }
    return [list $code $r $fault]
}
proc ::fz::alive {} {
    return ok
}
