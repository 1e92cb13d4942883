# fuzz.tcl --
#
#   Random calls of every command and expr function of the library, each
#   made under catch in a child interpreter that holds the library, with
#   checks of what must hold after any call:
#
#     - the child interpreter survives and answers;
#     - an error leaves a non-empty message (commands that hand on the
#       result of a script, and throw, may leave an empty one);
#     - list arguments held in variables are unchanged after the call;
#     - a command without side effects gives the same answer whether its
#       arguments are shared objects or unshared ones it may edit in place;
#     - encrypt/decrypt round-trip, and results have their documented shape.
#
#   loop, do and try are also called inside coroutines whose scripts yield,
#   resumed a few times and deleted when still suspended.  Callbacks that
#   complete with every code are run through loop, do, try and leval and
#   through Tcl's for, while, try and lmap, whose outcomes must agree, and
#   nested constructs run under interpreter limits and cancellation, which
#   they must not trap (see "completion codes and limits" below).
#
#   hash and checksum also read files and channels (encoded ones, failing
#   reflected ones, and under limits and cancellation), against what Tcl's
#   own read gives in the same place: see "channel sources" below.  In Tcl
#   9, where the commands refuse data holding a character above U+00FF,
#   the refusal of what read gives is what they must give.
#
#   Usage: tclsh fuzz.tcl ?-seed N? ?-calls N? ?-library file? ?-log 0|1?
#
#   The same seed gives the same sequence of calls; -log 1 prints each call
#   to stderr before it is made, which shows the call that brought a crash.
#   The last line of output is "fuzz-result seed calls faults {per-command}"
#   for run.tcl, which runs several seeds at once.

namespace eval fuzz {
    variable opt
    array set opt {-seed 1 -calls 100000 -library {} -log 0 -recycle 25000}
    variable faults 0
    variable calls 0
    variable percmd [dict create]
    variable child {}
}

proc ::fuzz::usage {} {
    puts stderr "usage: tclsh fuzz.tcl ?-seed N? ?-calls N? ?-library file? ?-log 0|1?"
    exit 2
}

# Defaults from the environment, for make fuzz-replay.
foreach {var key} {FUZZ_SEED -seed FUZZ_SEED_CALLS -calls FUZZ_LOG -log} {
    if {[info exists env($var)] && $env($var) ne ""} {
        set ::fuzz::opt($key) $env($var)
    }
}
foreach {key value} $argv {
    if {![info exists ::fuzz::opt($key)] || ![string is integer -strict $value] && $key ne "-library"} {
        ::fuzz::usage
    }
    set ::fuzz::opt($key) $value
}
if {[llength $argv] % 2} {
    ::fuzz::usage
}
source [file join [file dirname [info script]] .. module.tcl]
set ::fuzz::opt(-library) [expr {$::fuzz::opt(-library) eq "" ? [zvLibrary] : [file normalize $::fuzz::opt(-library)]}]
expr {srand($::fuzz::opt(-seed))}
source [file join [file dirname [info script]] present.tcl]
source [file join [file dirname [info script]] .. names.tcl]

# ---- the words ---------------------------------------------------------------

proc ::fuzz::rnd {n} {
    expr {int(rand() * $n)}
}
proc ::fuzz::pick {list} {
    lindex $list [expr {int(rand() * [llength $list])}]
}

# Random bytes as a byte array.
proc ::fuzz::bytes {n} {
    set b {}
    for {set i 0} {$i < $n} {incr i} {
        lappend b [expr {int(rand() * 256)}]
    }
    binary format c* $b
}

namespace eval fuzz {
    variable pool
    set pool(int) {
        0 1 -1 2 3 5 7 8 16 32 64 255 256 65535 65536
        2147483647 2147483648 -2147483648 -2147483649 4294967295 4294967296
        9223372036854775807 9223372036854775808 -9223372036854775808
        -9223372036854775809 18446744073709551616 340282366920938463463374607431768211456
        0x7fffffff 0x80000000 0xffffffff 0xffffffffffffffff 0x20 0x10 077 0o17 0b101
        { 5 } {+3} {-0} 00 1e3
    }
    set pool(dbl) {
        0.0 -0.0 1.0 0.1 0.3 1.5 -2.5 2.5 3.0 1e18 1e308 1.7e308 1.75e308 -1e308
        1e309 -1e309 4.9e-324 2.2250738585072014e-308 inf -inf Inf NaN nan -nan
        1e-300 .5 5. 1e 0x1p3
    }
    set pool(idx) {
        end end-0 end--1 end-1 end-2 end-99999999999 end-2147483647 end-2147483648
        end--2147483648 end-4294967296 end-9223372036854775808 end-18446744073709551617
        end- end-x end-00 end--0 end-0x1 end-2abc {end- 2} end-+2 End END {end } { end}
        end+1 0 1 2 -1 5 99 -99 2147483647 -2147483648
    }
    set long {}
    for {set i 0} {$i < 150} {incr i} {
        lappend long [expr {$i % 37}]
    }
    set deep x
    for {set i 0} {$i < 40} {incr i} {
        set deep [list $deep $i]
    }
    set pool(list) [list {} {a b c} {a {b c} d} {a a b b} {B a 10 9 1} {b a a c} {c d e} \
        {a 1 b 2} {a 1 b} {a 1 a 2} {x {} y} {{}} {{} {}} {apple banana avocado} \
        {apple applesauce} {1 2 3} {1 2 x} {x 4 y 6} {1.75e308 -1.75e308 0.0 -0.0} \
        {inf -inf nan} {-verbose -level 3 -mode fast input.txt} {-- -x} {-x -y} \
        {-v -mode f -level 3 in} {a -b c} "\{a b" "a b\}" "a\\" "\{a\}b" "\"a" "\{" "\}" \
        "a \{b" "\{\}x" "a\tb\nc" "a\\\{b" "\{*\}a b" "\[a\] b" {$a b} "\x00 \x00a" \
        "\u00e9 \u00ff \u0100 \u20ac" "\u65e5\u672c \u8a9e" $long $deep [lrepeat 64 a] \
        {end 0 1 end-1} {count min max sum avg}]
    set pool(str) [list {} a b A z x apple app ap avocado -b -x -y -v -mode -level -- - \
        "\x00" "a\x00b" "\x00\x00\x00\x00\x00" "\u00e9" "\u00ff" "\u0100" "\u20ac" \
        "\u65e5\u672c" "\ud800" "\U0001F600" "\x7f\x80" " " "  a  " "\n" "\\" "\{" "\}" \
        "\"" {;} {#} {%} {*} {?} {?2} {?-2} {?0} {?} {?1.5} {?x} [string repeat ab 300]]
    set pool(name) {s a a(k) a(j) a(zz) tv tr ta ta(k) nosuch ::s ::a(k) x {} a( ::nosuch::v
        s(k) {a b} ::fz::none}
    set pool(kw) {catch finally while whilst -force -forc -size -Size -s -nocomplain
        -allowargs -- count min max sum avg c mi m co a bogus * IO* TCL* X Y* {}}
    set pool(stat) {count min max sum avg c mi m co a su av bogus {} COUNT}
    set pool(size) {16 32 8 0 64 0x20 0x10 abc {} -16 4294967312 16.0}
    set pool(spec) [list -v {-v} {-level * 1} {-mode {fast slow}} {-x {a b} c} \
        {-x *} {-y} {-verbose} {-level *} {-mode {fast slow fastest}} {} {a b c d} \
        "\{" "-x \{ d" {-x "\{" d} {-- *} {- {}} {{} * x} {-x {} {}} {-a {b b} c}]
    set pool(pattern) {* IO* X Y* TCL* {} {[a-z]*} \\* ?* ARITH NONE}
    # Every script begins with fzg, which fails after 64 steps of one call,
    # so loops over these scripts end, whatever their conditions say.
    set pool(script) [list fzg {fzg; set ::x 1} {fzg; incr ::n} {fzg; error boom} \
        {fzg; error {}} {fzg; error msg {} {CODE detail}} {fzg; return r} {fzg; break} \
        {fzg; continue} {fzg; fz5} {fzg; fzret} {fzg; throw {IOERR busy} io} \
        {fzg; throw X} {fzg; throw} {fzg; set} {fzg; expr {1/0}} "\{" {fzg; [} "fzg; \"a" \
        {fzg; if {$::n % 2} break; incr ::n} {fzg; lindex $::nosuch 0} \
        {fzg; fzy} {fzg; fzy; error boom} {fzg; fzy; break}]
    set pool(expr) {0 1 {$::n < 3} {[fzg]1} {[fzg]$::n < 5} bogus {[error e]} {} {1 +}
        {[fzg]yes} {[fzg]0.5} {{}} {$::nosuch} {[fzg][fzy]1}}
    set pool(bytes) {}
    foreach n {0 1 2 3 4 5 7 8 9 12 13 15 16 17 20 31 32 33 55 56 57 63 64 65 100 119
               120 127 128 255 256 1000 1023 1024 2048 4095 4096} {
        lappend pool(bytes) [bytes $n]
    }
    for {set i 0} {$i < 20} {incr i} {
        lappend pool(bytes) [bytes [expr {int(rand() * 3000)}]]
    }
    lappend pool(bytes) [string repeat \x00 64] [string repeat \xff 100] 123456789 \x41\x42\x0a
    # Byte arrays of any length up to 4 KB are cut from this one.
    variable big [bytes 8192]
    set pool(key) [list {} a ab abcd [bytes 15] [bytes 16] [bytes 17] [bytes 8] \x00 \
        [string repeat \xaa 16] "\u20ac" [bytes 100]]
    # Ciphertexts: any multiple of 8, and real frames collected as the run goes.
    set pool(cipher) {}
    foreach n {0 7 8 9 16 24 32 40 64 256 1024} {
        lappend pool(cipher) [bytes $n]
    }
    variable ciphers 0
    variable pairs {}

    set pool(any) {}
    foreach k {int dbl idx list str name kw bytes spec} {
        lappend pool(any) {*}$pool($k)
    }
    # Words that a command may take as a script to evaluate once: anything
    # but scripts that loop (no command here loops over its word).
    set pool(once) $pool(any)
}

# One word of a kind; "elem" is an element of the call's list (when it has
# one) or a string.
proc ::fuzz::word {kind words} {
    variable pool
    if {rand() < 0.2 && $kind ni {script body expr}} {
        return [pick $pool(any)]
    }
    switch -- $kind {
        num {
            return [pick [if {rand() < 0.5} {set pool(int)} {set pool(dbl)}]]
        }
        elem {
            set list [lindex $words 0]
            if {rand() < 0.6 && ![catch {llength $list} n] && $n > 0} {
                return [lindex $list [rnd $n]]
            }
            return [pick $pool(str)]
        }
        body {
            return [pick $pool(script)]
        }
        once {
            return [pick [if {rand() < 0.75} {set pool(script)} {set pool(once)}]]
        }
        bytes {
            if {rand() < 0.4} {
                variable big
                set from [rnd 4096]
                return [string range $big $from [expr {$from + [rnd 4097] - 1}]]
            }
            return [pick $pool(bytes)]
        }
        default {
            return [pick $pool($kind)]
        }
    }
}

# ---- the vocabulary ------------------------------------------------------------
#
# For each command: the argument counts it accepts, the kinds of its words by
# position, the kind of further words, and whether it is free of side effects
# (its answer then must not depend on how its arguments are shared).

namespace eval fuzz {
    variable vocabulary {
        throw    {0 1 2 3}    {any str str}        str   0
        try      {1 3 4 5 6 7 8} {once kw pattern once kw pattern once kw} once 0
        complete {2}          {str list}           any   1
        decode   {2 3 4}      {str list str}       any   1
        linlist  {2}          {list elem}          any   1
        ldelete  {1 2 3 4}    {list idx}           idx   1
        lextend  {1 2 3}      {list elem}          elem  1
        lshrink  {1 2 3}      {list elem}          elem  1
        lchange  {1 3 5}      {list elem str}      elem  1
        lnext    {2}          {list elem}          any   1
        lprev    {2}          {list elem}          any   1
        lassign  {1 2 3}      {list name}          name  0
        leval    {2}          {list once}          any   0
        lstat    {2 3}        {stat list}          list  1
        lunion   {1 2 3}      {list list}          list  1
        linter   {1 2 3}      {list list}          list  1
        lminus   {1 2 3}      {list list}          list  1
        lmirror  {1}          {list}               any   1
        loop     {4 5}        {name num num num}   num   0
        do       {3}          {body kw expr}       any   0
        fincr    {1 2}        {name num}           any   0
        options  {3 4 5}      {kw name list spec}  spec  0
        hexdump  {1}          {bytes}              any   1
        encrypt  {2}          {key bytes}          any   1
        decrypt  {2}          {key cipher}         any   1
        checksum {1 3}        {kw size bytes}      any   1
        hash     {1}          {bytes}              any   1
        /#       {0 1 2}      {}                   any   1
    }
    variable functions {
        round2 2 floor2 2 ceil2 2 min 2 max 2 isdouble 1 isint 1 isodd 1 iseven 1 pi 0 e 0
    }
}

# The words of one call of cmd.
proc ::fuzz::arguments {cmd} {
    variable spec
    lassign $spec($cmd) counts kinds rest
    if {rand() < 0.55} {
        set n [pick $counts]
    } else {
        set n [rnd 9]
    }
    set words {}
    for {set i 0} {$i < $n} {incr i} {
        set kind [expr {$i < [llength $kinds] ? [lindex $kinds $i] : $rest}]
        lappend words [word $kind $words]
    }
    # Word positions whose meaning depends on the count.
    switch -- $cmd {
        loop {
            # The body is the last word; it is evaluated once per pass.
            if {$n == 4 || $n == 5} {
                lset words end [pick $::fuzz::pool(script)]
            }
        }
        do {
            if {$n == 3} {
                lset words 0 [pick $::fuzz::pool(script)]
                if {rand() < 0.8} {
                    lset words 1 while
                }
            }
        }
        checksum {
            if {$n == 3 && rand() < 0.7} {
                lset words 0 -size
            }
        }
        try {
            # Mostly the keywords where they belong.
            for {set i 1} {$i < $n} {incr i 3} {
                if {rand() < 0.85} {
                    lset words $i catch
                }
            }
            if {$n >= 3 && $n % 3 != 1 && rand() < 0.5} {
                lset words end-1 finally
            }
        }
        options {
            if {$n >= 3} {
                set r [expr {rand()}]
                if {$r < 0.4} {
                    # Without a switch the variable name comes first.
                    lset words 0 [word name {}]
                    lset words 1 [word list {}]
                } elseif {$r < 0.8} {
                    lset words 0 [pick {-nocomplain -allowargs}]
                }
            }
        }
        complete {
            # Often a prefix of one of the elements.
            if {$n == 2 && rand() < 0.5 && ![catch {llength [lindex $words 1]} len] && $len} {
                set e [lindex [lindex $words 1] [rnd $len]]
                lset words 0 [string range $e 0 [rnd [string length $e]]]
            }
        }
        decrypt {
            # Often a ciphertext with the key that made it.
            variable pairs
            if {$n == 2 && [llength $pairs] && rand() < 0.5} {
                set words [pick $pairs]
            }
        }
        lchange {
            # Pairs of an element and its replacement.
            for {set i 1} {$i < $n} {incr i} {
                if {$i % 2} {
                    lset words $i [word elem $words]
                }
            }
        }
    }
    # The same object in two positions (not in a loop's body position).
    if {$n >= 2 && rand() < 0.12 && $cmd ni {loop do}} {
        set from [rnd $n]
        set to [rnd $n]
        lset words $to [lindex $words $from]
    }
    return $words
}

# ---- the child interpreter -------------------------------------------------------

namespace eval fuzz {
    # Evaluated in every child.  Plain Tcl only: the library replaces try,
    # throw and lassign there.
    variable childSetup {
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
            return [list $code $r $fault]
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
    }
}

# A new interpreter (options as for [interp create]) with the library
# loaded, by the prefix Tcl derives from its file name: Tcl 9 takes a
# prefix exactly as written.
proc ::fuzz::libraryInterp {args} {
    variable opt
    set interp [interp create {*}$args]
    load $opt(-library) Zovormel $interp
    return $interp
}

proc ::fuzz::newChild {} {
    variable child
    variable childSetup
    if {$child ne "" && [interp exists $child]} {
        interp delete $child
    }
    set child [libraryInterp]
    interp eval $child $childSetup
    interp eval $child ::fz::reset
}

# ---- reporting ------------------------------------------------------------------

# A word as printable text: control and non-ASCII characters escaped,
# long words cut short.
proc ::fuzz::show {word} {
    set text {}
    set len [string length $word]
    foreach c [split [string range $word 0 79] {}] {
        scan $c %c code
        if {$code < 0x20 || $code == 0x7f} {
            append text [format {\x%02x} $code]
        } elseif {$code > 0x7e} {
            append text [format {\u%04x} $code]
        } elseif {$c eq "\\"} {
            append text "\\\\"
        } else {
            append text $c
        }
    }
    if {$len > 80} {
        append text "...($len chars)"
    }
    return "\"$text\""
}

proc ::fuzz::fault {what cmd words {detail {}}} {
    variable faults
    variable calls
    variable opt
    incr faults
    if {$faults <= 25} {
        set shown [lmap w $words {show $w}]
        puts "FAULT seed $opt(-seed) call $calls: $cmd [join $shown { }]"
        puts "      $what"
        if {$detail ne ""} {
            puts "      $detail"
        }
        flush stdout
    }
}

# Tcl 9 reads a number from a value that is a list and has no string form
# without making one, and says so: "expected integer but got a list" for
# the unshared copy where the shared word gives 'expected integer but got
# ""'.  Its own commands answer the same ([string repeat a $l]).
proc ::fuzz::tcl9ListNumber {unshared shared} {
    return [expr {[package vsatisfies [package provide Tcl] 9-]
        && [regexp {^(expected [^"]* but got )a list$} $unshared -> head]
        && [string match "$head\"*" $shared]}]
}

# ---- channel sources ----------------------------------------------------------------
#
# hash and checksum reading a channel (or a file), against Tcl's own read in
# the same place:
#
#   chan:file   files whose encoded characters end around a block of 262144
#               characters (unfinished sequences, lone lead bytes, CR, ^Z
#               last), read under random encodings, translations, buffer
#               sizes, start positions and eof characters: the digest and
#               the check must be those of [read], and the channel must be
#               left where [read] leaves it;
#   chan:fail   reflected channels that hand out random pieces and fail at a
#               random point in one of many ways (or, in non-blocking mode,
#               have nothing for a while): each call must end as [read]
#               ends, with its message, errorCode and errorInfo, and a close
#               afterwards must not raise the error again;
#   chan:limit  a time limit, a command limit, or cancellation (interp
#               cancel from a limit's handler) set while the read runs, or
#               the interpreter deleted by the channel's handler, in a child
#               or a safe child: the read must stop as a loop of
#               [read chan 262144] stops, with the same message and
#               errorCode (the source is long but bounded).

namespace eval ::fuzz::chan {
    # The channel target is taken at this share of the rate of the others:
    # each of its calls reads a megabyte or more.
    variable share 0.1
    variable dir {}
    variable encodings {}
    foreach e {utf-8 shiftjis euc-jp unicode utf-16 utf-16le cp1252 iso8859-1 big5 gb2312 iso2022-jp ascii} {
        if {$e in [encoding names]} {
            lappend encodings $e
        }
    }
    # The encoding of bytes as they are: Tcl 9 has no "binary" encoding.
    variable raw [expr {[package vsatisfies [package provide Tcl] 9-] ? "iso8859-1" : "binary"}]
    # Characters that each encoding has, several bytes long where it can.
    variable units {
        utf-8 {\u00e9 \u20ac \u65e5 a \u0100 \uffff} shiftjis {\u65e5 \u672c a \uff71}
        euc-jp {\u65e5 \u8a9e a} unicode {\u0141 a \u65e5} utf-16 {\u0141 a \u65e5}
        utf-16le {\u0141 a} cp1252 {a \u20ac \u00e9} iso8859-1 {a \u00ff}
        big5 {\u4e00 a} gb2312 {\u4e2d a} iso2022-jp {\u65e5 a} ascii {a b}
    }
    # Bytes that may be left over at the end.  Not three bytes of a
    # four-byte UTF-8 sequence: what Tcl 8.6 makes of those at the end
    # varies from one [read] to the next (it looks past its buffer).
    variable endings [list {} \xe2\x82 \xf0\x9f \xe2 \x82 \x81 \x82\xa0\x81 \x8e \xa4 \
        \x1b\x24 \x1b \r \r\n a\r \x00 \xff\xfe \xd8 \x1a \xe2\x82\xac\xe2]
    variable failures {
        {error "disk on fire"}
        {return -code error -errorcode {DISK FIRE 7} "disk on fire"}
        {throw {POSIX EIO {i/o error}} "lost sector"}
        {error ""}
        {error "two\nlines"}
        {return -code error -errorinfo "the handler's own info" "with info"}
        {return -code error -level 0 "level 0"}
        {return -code break}
        {return -code continue}
        {return -code return r}
        {return -code 5 five}
        {return [string repeat x 99999]}
        {expr {1 / 0}}
        {lindex}
        {error [string repeat "long message " 200]}
    }
    # What the child runs: plain Tcl, in namespace ::fzc.
    variable childSetup {
        namespace eval ::fzc {
            variable queue
            variable at
            array set queue {}
            array set at {}
        }
        # A reflected channel handing out its items in order: an item
        # EAGAIN is a moment with nothing to read, an item {ERROR script}
        # evaluates the script.
        proc ::fzc::queued {items config} {
            set chan [chan create read ::fzc::handler]
            set ::fzc::queue($chan) $items
            set ::fzc::at($chan) 0
            fconfigure $chan {*}$config
            return $chan
        }
        proc ::fzc::handler {cmd chan args} {
            switch -- $cmd {
                initialize {
                    return {initialize finalize watch read blocking}
                }
                finalize {
                    unset ::fzc::queue($chan) ::fzc::at($chan)
                }
                read {
                    upvar 0 ::fzc::queue($chan) queue ::fzc::at($chan) at
                    if {![llength $queue]} {
                        return ""
                    }
                    set count [lindex $args 0]
                    set item [lindex $queue 0]
                    if {$item eq "EAGAIN"} {
                        set queue [lrange $queue 1 end]
                        return -code error EAGAIN
                    }
                    if {$at == 0 && [string match "ERROR *" $item] && [llength $item] == 2} {
                        set queue [lrange $queue 1 end]
                        eval [lindex $item 1]
                    }
                    set piece [string range $item $at [expr {$at + $count - 1}]]
                    incr at $count
                    if {$at >= [string length $item]} {
                        set queue [lrange $queue 1 end]
                        set at 0
                    }
                    return $piece
                }
            }
        }
        # How one command on chan ends, its own words written READ in
        # errorInfo and reflected channel names RC; the data it gave is
        # taken through hash, so that [read] compares with the others.
        # In non-blocking mode what the commands must match is a loop of
        # [read chan 262144] up to the first short block: where one [read]
        # stops after a driver read that gave less than asked for, each
        # block asks the channel anew.
        proc ::fzc::readLoop {chan} {
            set text {}
            while 1 {
                if {[catch {read $chan 262144} block options]} {
                    if {[dict exists $options -data]} {
                        append text [dict get $options -data]
                    }
                    dict set options -data $text
                    return -options $options $block
                }
                append text $block
                if {[string length $block] < 262144} {
                    return $text
                }
            }
        }
        # The digest and the check of data, as the commands give them; in
        # Tcl 9 data holding a character above U+00FF is refused (an error
        # with TCL VALUE BYTES), as the commands refuse it.
        proc ::fzc::digests {data} {
            list [binary encode hex [hash $data]] [checksum -size 32 $data]
        }
        # How a command ends where the data [read] gave (or, in Tcl 9, the
        # data it read before its error) is refused: that refusal with its
        # error code, without errorInfo, or nothing where it is not refused.
        proc ::fzc::refusal {data} {
            if {[catch {::fzc::digests $data} message options]} {
                return [list 1 $message [dict get $options -errorcode] {}]
            }
            return {}
        }
        # For [read] and its loop, a refusal of the data (see refusal) is
        # returned as the outcome, and ::fzc::refused holds the refusal of
        # the data read before an error, which the commands may give in its
        # place (they refuse a block before they read the next).
        proc ::fzc::outcome {command chan} {
            set words [list {*}$command $chan]
            set code [catch {uplevel #0 $words} r options]
            set ::fzc::refused {}
            if {$code == 1 && [dict exists $options -data]} {
                set ::fzc::refused [::fzc::refusal [dict get $options -data]]
            }
            if {$code == 0} {
                if {[lindex $command 0] in {read ::fzc::readLoop}} {
                    if {[set refused [::fzc::refusal $r]] ne ""} {
                        return $refused
                    }
                    set r [::fzc::digests $r]
                } elseif {[lindex $command 0] eq "hash"} {
                    set r [list [binary encode hex $r] {}]
                } else {
                    set r [list {} $r]
                }
                return [list 0 $r [eof $chan] [fblocked $chan]]
            }
            # The traceback of the loop's [read] is the loop's own.
            set info {}
            if {$command ne "::fzc::readLoop"} {
                set info [string map [list "\"$words\"" {"READ"}] [dict get $options -errorinfo]]
            }
            regsub -all {rc[0-9]+} [list $code $r [dict get $options -errorcode] $info] RC report
            return $report
        }
        # The data that the two commands read from the file from offset
        # under config must be what [read] gives (a loop of [read chan
        # 262144] up to the first short block, in non-blocking mode: see
        # readLoop), and they must leave the channel ([eof], [tell]) where
        # that loop leaves it (one [read] may take a few more bytes that make
        # no characters, an encoding's closing escape sequence).
        proc ::fzc::fileCall {path config offset} {
            set faults {}
            set blocking [expr {"-blocking" ni $config}]
            set refused {}
            set alternative {}
            # Each command on a channel of its own: in Tcl 9 an encoding
            # error stays with the channel across a seek.
            foreach command {read loop hash checksum} {
                set f [open $path r]
                if {[catch {fconfigure $f {*}$config}]} {
                    close $f
                    return {}
                }
                seek $f $offset
                set code [catch {
                    switch -- $command {
                        read - loop {
                            set text [if {$command eq "read" && $blocking} {read $f} else {::fzc::readLoop $f}]
                            if {$command eq "read"} {
                                set refused [::fzc::refusal $text]
                            }
                            ::fzc::digests $text
                        }
                        hash {list [binary encode hex [hash -channel $f]] {}}
                        checksum {list {} [checksum -size 32 -channel $f]}
                    }
                } r options]
                if {$command eq "read" && $code == 1 && [dict exists $options -data]} {
                    set alternative [lrange [::fzc::refusal [dict get $options -data]] 0 1]
                }
                if {$code} {
                    # Each command's channel has a name of its own.
                    regsub -all [string map {. \\.} $f] $r FILE r
                }
                set result($command) [list $code $r]
                set state($command) [list [eof $f] [tell $f]]
                catch {close $f}
            }
            if {$refused ne ""} {
                # (Tcl 9.)  Each command refuses the data [read] gave, where
                # the block holding the character ends: the channel is left
                # there.
                foreach command {hash checksum} {
                    if {$result($command) ne [lrange $refused 0 1]} {
                        lappend faults "$command -channel differs from the refusal of read's data:\
                            [lrange $refused 0 1], $command $result($command)"
                    }
                }
                return $faults
            }
            if {[lindex $result(read) 0] != 0} {
                # (Tcl 9.)  [read] failed (an encoding error): each command
                # fails as it does, or refuses the data read before the
                # error, should that hold a character above U+00FF.
                foreach command {hash checksum} {
                    if {$result($command) ne $result(read) && ($alternative eq "" || $result($command) ne $alternative)} {
                        lappend faults "$command -channel differs from read: read $result(read)\
                            (or $alternative), $command $result($command)"
                    }
                }
                return $faults
            }
            lassign [lindex $result(read) 1] digest crc
            foreach command {hash checksum} want [list [list $digest {}] [list {} $crc]] {
                if {$result($command) ne [list 0 $want] || $state($command) ne $state(loop)} {
                    lappend faults "$command -channel differs from read: read $result(read) $state(read),\
                        loop $state(loop), $command $result($command) $state($command)"
                }
            }
            return $faults
        }
        proc ::fzc::plainFile {path} {
            set f [open $path rb]
            set data [read $f]
            close $f
            set faults {}
            if {[hash -file $path] ne [hash $data]} {
                lappend faults "hash -file differs from the file's bytes"
            }
            if {[checksum -file $path] != [checksum $data]} {
                lappend faults "checksum -file differs from the file's bytes"
            }
            return $faults
        }
        # [read] (the loop of it in non-blocking mode), hash and checksum on
        # three channels with the same items, calls times each (more than
        # once in non-blocking mode); each call must end as the reference
        # ends, and closing afterwards must give the same.
        proc ::fzc::failCall {items config calls} {
            set faults {}
            set reference [expr {"-blocking" in $config ? "::fzc::readLoop" : "read"}]
            foreach command [list $reference {hash -channel} {checksum -size 32 -channel}] {
                set chan [::fzc::queued $items $config]
                set key [expr {$command eq $reference ? "read" : $command}]
                set out($key) {}
                set alternative($key) {}
                for {set i 0} {$i < $calls} {incr i} {
                    lappend out($key) [::fzc::outcome $command $chan]
                    lappend alternative($key) $::fzc::refused
                }
                set closed($key) [catch {close $chan} message]
                if {$closed($key)} {
                    lappend closed($key) $message
                }
            }
            set read $out(read)
            foreach command {{hash -channel} {checksum -size 32 -channel}} {
                set mine $out($command)
                for {set i 0} {$i < $calls} {incr i} {
                    set a [lindex $read $i]
                    set b [lindex $mine $i]
                    if {$reference ne "read" && [lindex $b 0] != 0} {
                        set b [lreplace $b 3 3 {}]
                    }
                    if {[lindex $a 0] == 0 && [lindex $b 0] == 0 && [lindex $a 2] == 1 && [lindex $b 2] == 0} {
                        # A channel without a position whose last block
                        # ended where the decoder met the end, with whole
                        # characters left in its buffer: the read that
                        # takes them clears [eof], and meeting the end
                        # again would mean reading on past an end that need
                        # not be final.  The data is the same; [eof] is
                        # true after the next read.
                        set b [lreplace $b 2 2 1]
                    }
                    if {[lindex $a 0] == 0 && [lindex $b 0] == 0} {
                        # The digest or the check of the same data.
                        set k [expr {[lindex $command 0] eq "hash" ? 0 : 1}]
                        set a [lreplace $a 1 1 [lindex $a 1 $k]]
                        set b [lreplace $b 1 1 [lindex $b 1 $k]]
                    }
                    # (Tcl 9.)  Where the data is refused, the channel
                    # is left after the block that held the character, so
                    # the calls after it and the close are not compared.
                    # Where [read] failed on data that holds such a
                    # character, the command may refuse that data first.
                    set refusedHere 0
                    set alt [lindex $alternative(read) $i]
                    if {[lindex $b 0] == 1 && [lindex $b 2] eq {TCL VALUE BYTES}} {
                        set b [lreplace $b 3 3 {}]
                        if {$alt ne "" && $b eq $alt} {
                            set a $alt
                        }
                        set refusedHere 1
                    }
                    if {$a ne $b} {
                        lappend faults "call [expr {$i + 1}] of $command differs from read: read [list $a], $command [list $b]"
                        break
                    }
                    if {$refusedHere || [lindex $a 2] eq {TCL VALUE BYTES}} {
                        break
                    }
                }
                if {$refusedHere || [lindex $a 2] eq {TCL VALUE BYTES}} {
                    continue
                }
                if {$closed($command) ne $closed(read)} {
                    lappend faults "close after $command gave $closed($command), after read $closed(read)"
                }
            }
            return $faults
        }
    }
}

# A folder of this process for the file that each chan:file call writes.
proc ::fuzz::chan::setup {} {
    variable dir
    set tmp [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}]
    set dir [file join $tmp zvfuzz-chan-[pid]]
    file mkdir $dir
}

proc ::fuzz::chan::cleanup {} {
    variable dir
    if {$dir ne ""} {
        file delete -force $dir
    }
}

# Which of the kinds a call of the channel target is: mostly files, often
# failing channels, seldom limits (each of those reads megabytes).
proc ::fuzz::chan::kind {} {
    set r [expr {rand()}]
    return [expr {$r < 0.6 ? "file" : $r < 0.9 ? "fail" : "limit"}]
}

# A file of characters of an encoding that end around one or two blocks of
# 262144 characters, then bytes that may be left over, read from near its
# start under a random configuration, mostly with the file's own encoding.
proc ::fuzz::chan::fileWords {} {
    variable dir
    variable encodings
    variable units
    variable endings
    set encoding [expr {rand() < 0.4 ? "utf-8" : [::fuzz::pick $encodings]}]
    set piece {}
    for {set k [expr {1 + [::fuzz::rnd 5]}]} {$k > 0} {incr k -1} {
        append piece [::fuzz::pick [dict get $units $encoding]]
    }
    set chars [expr {262144 * (rand() < 0.8 ? 1 : 2) + [::fuzz::rnd 7] - 5}]
    set ending [::fuzz::pick $endings]
    set path [file join $dir data.bin]
    set config [list -encoding [expr {rand() < 0.7 ? $encoding : [::fuzz::pick $encodings]}] \
        -translation [::fuzz::pick {lf lf auto crlf cr}]]
    if {rand() < 0.3} {
        lappend config -buffersize [::fuzz::pick {1000 4096 65536 1048576}]
    }
    if {rand() < 0.1} {
        lappend config -eofchar [::fuzz::pick [list \x1a a \u00e9]]
    }
    if {rand() < 0.1} {
        lappend config -blocking 0
    }
    if {rand() < 0.05} {
        lappend config -translation binary
    }
    set offset [expr {rand() < 0.6 ? 0 : rand() < 0.8 ? [::fuzz::rnd 8] : [::fuzz::rnd 600000]}]
    return [list $path $encoding $piece $chars $ending $config $offset]
}

proc ::fuzz::chan::writeFile {path encoding piece chars ending} {
    set text [string range [string repeat $piece [expr {$chars / [string length $piece] + 1}]] 0 [expr {$chars - 1}]]
    set f [open $path wb]
    puts -nonewline $f [encoding convertto $encoding $text]$ending
    close $f
}

# item, or "a" and item where the bytes before it end in the lead of a
# four-byte UTF-8 sequence and item starts with a continuation byte: three
# bytes or more of such a sequence with the end of a driver read among them
# make Tcl 8.6's decoder look past its buffer, so that what [read] itself
# gives varies from one process to the next (see endings).
proc ::fuzz::chan::afterLead {items item} {
    for {set i [expr {[llength $items] - 1}]} {$i >= 0} {incr i -1} {
        set before [lindex $items $i]
        if {$before eq "EAGAIN" || [string match "ERROR *" $before]} continue
        if {[regexp {\xf0\x9f?$} $before] && [regexp {^[\x80-\xbf]} $item]} {
            return a$item
        }
        break
    }
    return $item
}

proc ::fuzz::chan::failWords {} {
    variable failures
    variable encodings
    variable raw
    variable endings
    set items {}
    set before [::fuzz::pick {0 1 100 4096 262143 262144 262145 300000 524288}]
    if {$before > 0} {
        set pad [string repeat a [expr {max(0, $before - 4)}]]
        lappend items $pad[::fuzz::pick $endings]
    }
    set config [list -encoding [::fuzz::pick [concat $encodings $raw]] -translation [::fuzz::pick {lf auto crlf binary}]]
    set blocking [expr {rand() < 0.7}]
    if {!$blocking} {
        lappend config -blocking 0
    }
    for {set n [::fuzz::rnd 5]} {$n > 0} {incr n -1} {
        switch -- [::fuzz::rnd [expr {$blocking ? 3 : 4}]] {
            0 {
                lappend items [list ERROR [::fuzz::pick $failures]]
            }
            1 {
                # Ending in a character of its own, so that no unfinished
                # four-byte sequence meets an end of the data (see endings).
                lappend items [::fuzz::chan::afterLead $items "[::fuzz::word bytes {}]a"]
            }
            2 {
                # An empty item is an end that is not final (the next read
                # goes on).  It follows a whole character: where the bytes
                # of an unfinished sequence are left in the buffer after a
                # full block at such an end, the one read that takes them
                # may take characters from beyond it.
                set ending [::fuzz::pick $endings]
                if {$ending eq ""} {
                    lappend items a
                }
                lappend items [::fuzz::chan::afterLead $items $ending]
            }
            3 {
                lappend items EAGAIN
            }
        }
    }
    if {rand() < 0.8} {
        lappend items [list ERROR [::fuzz::pick $failures]]
    }
    lappend items tail
    return [list $items $config [expr {$blocking ? 1 : 1 + [::fuzz::rnd 4]}]]
}

# An endless-looking stream of zero bytes for the limit calls: a reflected
# channel of this interpreter (no limit of the reader reaches its handler),
# bounded at blocks blocks of 262144 bytes.  With a victim, the handler
# deletes that interpreter at its read number at.
proc ::fuzz::chan::zeros {blocks {victim {}} {at 0}} {
    variable left
    variable doom
    set chan [chan create read ::fuzz::chan::zeroHandler]
    set left($chan) [expr {$blocks * 262144}]
    set doom($chan) [list $victim $at]
    fconfigure $chan -translation binary -buffersize 65536
    return $chan
}
proc ::fuzz::chan::zeroHandler {cmd chan args} {
    variable left
    variable doom
    switch -- $cmd {
        initialize {
            return {initialize finalize watch read}
        }
        finalize {
            unset left($chan) doom($chan)
        }
        read {
            lassign $doom($chan) victim at
            if {$victim ne "" && [incr at -1] == 0 && [interp exists $victim]} {
                interp delete $victim
            }
            lset doom($chan) 1 $at
            set n [expr {min([lindex $args 0], $left($chan))}]
            incr left($chan) -$n
            return [string repeat \x00 $n]
        }
    }
}
proc ::fuzz::chan::cancelFrom {interp options message} {
    interp limit $interp time -seconds {}
    interp cancel {*}$options $interp {*}[expr {$message eq "" ? "" : [list $message]}]
}
proc ::fuzz::chan::lowerFrom {interp} {
    interp limit $interp time -seconds {}
    interp limit $interp command -value [expr {[interp eval $interp info cmdcount] - 1}]
}

proc ::fuzz::chan::limitWords {} {
    set granularity [expr {1 + [::fuzz::rnd 8]}]
    set limit [::fuzz::pick [list time command lowered [list cancel {} {}] [list cancel -unwind {}] \
        [list cancel {} "stop [::fuzz::rnd 100]"] deleted]]
    return [list [::fuzz::pick {child safe}] $limit $granularity]
}

# How script ends in a fresh interpreter with the library, reading the zero
# stream (12 blocks) as $zero under the limit.
proc ::fuzz::chan::stopped {kind limit granularity script} {
    variable ::fuzz::opt
    set interp [::fuzz::libraryInterp {*}[expr {$kind eq "safe" ? "-safe" : ""}]]
    if {[lindex $limit 0] eq "deleted"} {
        # Deleted by the channel's handler at its read number granularity.
        set zero [zeros 12 $interp $granularity]
    } else {
        set zero [zeros 12]
    }
    interp share {} $zero $interp
    interp eval $interp [list set zero $zero]
    set past [expr {[clock seconds] - 1}]
    switch -- [lindex $limit 0] {
        time {
            interp limit $interp time -seconds $past -granularity $granularity
        }
        command {
            interp limit $interp command -value [expr {[interp eval $interp info cmdcount] + 3}] \
                -granularity $granularity
            set script "for {set i 0} {\$i < 5} {incr i} {}; $script"
        }
        lowered {
            interp limit $interp time -seconds $past -granularity $granularity -command [list ::fuzz::chan::lowerFrom $interp]
        }
        cancel {
            interp limit $interp time -seconds $past -granularity $granularity \
                -command [list ::fuzz::chan::cancelFrom $interp {*}[lrange $limit 1 2]]
        }
    }
    set code [catch {interp eval $interp $script} message options]
    if {[interp exists $interp]} {
        interp delete $interp
    }
    close $zero
    return [list $code $message [expr {$code == 1 ? [dict get $options -errorcode] : ""}]]
}

proc ::fuzz::chan::limitCall {kind limit granularity} {
    set loop [stopped $kind $limit $granularity {while {[read $zero 262144] ne ""} {}}]
    set faults {}
    if {[lindex $loop 0] == 0} {
        return [list "the loop of read was not stopped: $loop"]
    }
    foreach command {{hash -channel} {checksum -size 32 -channel}} {
        set mine [stopped $kind $limit $granularity "$command \$zero"]
        if {$mine ne $loop} {
            lappend faults "$command ended [list $mine], a loop of read [list $loop]"
        }
    }
    return $faults
}

# One call of the channel target.
proc ::fuzz::chan::call {child} {
    variable childSetup
    variable ::fuzz::opt
    variable ::fuzz::percmd
    if {![interp eval $child {namespace exists ::fzc}]} {
        interp eval $child $childSetup
    }
    set kind [kind]
    switch -- $kind {
        file {
            set words [fileWords]
            lassign $words path encoding piece chars ending config offset
            set script [list ::fzc::fileCall $path $config $offset]
            if {rand() < 0.15} {
                set script [list ::fzc::plainFile $path]
            }
        }
        fail {
            set words [failWords]
            set script [list ::fzc::failCall {*}$words]
        }
        limit {
            set words [limitWords]
        }
    }
    if {$opt(-log)} {
        puts stderr "call $::fuzz::calls: chan:$kind [join [lmap w $words {::fuzz::show $w}] { }]"
    }
    dict incr percmd chan:$kind
    if {$kind eq "file"} {
        writeFile {*}[lrange $words 0 4]
    }
    if {$kind eq "limit"} {
        set code [catch {limitCall {*}$words} faults]
    } else {
        set code [catch {interp eval $child $script} faults]
    }
    if {$code} {
        ::fuzz::fault [oneLine "failed: $faults"] chan:$kind $words
        return 0
    }
    dict incr percmd "chan:$kind ok"
    foreach f $faults {
        ::fuzz::fault [oneLine $f] chan:$kind $words
    }
    return 1
}

# A fault's text on one line (errorInfo has several), cut short.
proc ::fuzz::chan::oneLine {text} {
    set text [string map [list \n {\n} \r {\r} \t {\t}] $text]
    if {[string length $text] > 1500} {
        set text "[string range $text 0 1499]..."
    }
    return $text
}

# ---- the run ----------------------------------------------------------------------

proc ::fuzz::run {} {
    variable opt
    variable vocabulary
    variable functions
    variable spec
    variable child
    variable calls
    variable percmd
    variable pool
    variable ciphers
    variable pairs
    variable faults

    newChild
    # The vocabulary and the functions are those of tests/names.tcl, the one
    # list of what the library registers: a command or function that the
    # fuzzer does not know, or one it knows that the list lacks, is a fault.
    set known {}
    foreach {cmd counts kinds rest pure} $vocabulary {
        lappend known $cmd
    }
    set knownFunctions {}
    foreach {name arity} $functions {
        lappend knownFunctions $name
    }
    foreach {what list mine} [list command $::zvNames::commands $known \
            function $::zvNames::functions $knownFunctions] {
        lassign [::zvNames::differences $list $mine] missing extra
        foreach name $missing {
            puts "fuzz: $what $name: FAULT: not fuzzed"
            incr faults
        }
        foreach name $extra {
            puts "fuzz: $what $name: FAULT: not in tests/names.tcl"
            incr faults
        }
    }
    set targets {}
    foreach {cmd counts kinds rest pure} $vocabulary {
        if {![zvPresent $child $cmd]} {
            # A command of the library that is not there is a fault of the
            # library, never a reason to fuzz less.
            puts "fuzz: $cmd: FAULT: not present"
            incr faults
            continue
        }
        set spec($cmd) [list $counts $kinds $rest $pure]
        lappend targets [list cmd $cmd]
        dict set percmd $cmd 0
    }
    foreach {name arity} $functions {
        if {[interp eval $child [list info commands ::tcl::mathfunc::$name]] eq ""} {
            puts "fuzz: $name\(\): FAULT: not present"
            incr faults
            continue
        }
        lappend targets [list func $name $arity]
        dict set percmd "$name\(\)" 0
    }
    foreach kind {codes limits} {
        lappend targets [list $kind]
        dict set percmd $kind 0
    }
    # hash and checksum reading channels and files (see "channel sources").
    chan::setup
    lappend targets chan
    foreach kind {file fail limit} {
        dict set percmd chan:$kind 0
    }
    flush stdout
    set numbers [concat $pool(int) $pool(dbl)]

    while {$calls < $opt(-calls)} {
        if {$calls > 0 && $calls % $opt(-recycle) == 0} {
            newChild
        }
        lassign [pick $targets] type name arity
        while {$type eq "chan" && rand() >= $chan::share} {
            lassign [pick $targets] type name arity
        }
        incr calls
        if {$type in {codes limits}} {
            # Counted as ok when everything held.
            dict incr percmd $type
            set before $::fuzz::faults
            ${type}Call
            if {$::fuzz::faults == $before} {
                dict incr percmd "$type ok"
            }
            continue
        }
        if {$type eq "chan"} {
            chan::call $child
            continue
        }
        if {$type eq "func"} {
            set n [expr {rand() < 0.85 ? $arity : [rnd 4]}]
            set values {}
            for {set i 0} {$i < $n} {incr i} {
                lappend values [pick [if {rand() < 0.9} {set numbers} {set pool(any)}]]
            }
            if {$opt(-log)} {
                puts stderr "call $calls: expr $name\([join [lmap v $values {show $v}] ,])"
            }
            dict incr percmd "$name\(\)"
            if {[catch {interp eval $child [list ::fz::func $name $values]} answer]} {
                fault "child failed: $answer" "expr $name" $values
                newChild
                continue
            }
            lassign $answer code r problems
            if {$code == 0} {
                dict incr percmd "$name\(\) ok"
            }
            foreach p $problems {
                fault $p "expr $name" $values "code $code: [show $r]"
            }
            continue
        }

        set cmd $name
        set words [arguments $cmd]
        lassign $spec($cmd) counts kinds rest pure
        set mode [expr {rand() < 0.3 ? "fresh" : "direct"}]
        set resumes 0
        if {$cmd in {loop do try} && rand() < 0.3} {
            set mode coroutine
            set resumes [rnd 4]
            # Mostly a script that yields where a script may stand.
            set n [llength $words]
            if {$n > 0 && rand() < 0.6} {
                set yielding [pick {{fzg; fzy} {fzg; fzy; error boom} {fzg; fzy; break} {fzg; fzy; continue}}]
                switch -- $cmd {
                    loop {
                        lset words end $yielding
                    }
                    do {
                        if {$n == 3 && rand() < 0.3} {
                            lset words 2 {[fzg][fzy]1}
                        } else {
                            lset words 0 $yielding
                        }
                    }
                    try {
                        lset words [pick [lmap i {0 3 6 end} {expr {$i eq "end" || $i < $n ? $i : 0}}]] $yielding
                    }
                }
            }
        }
        set held {}
        if {$mode eq "direct"} {
            for {set i 0} {$i < [llength $words]} {incr i} {
                if {[lindex $kinds $i] eq "list" || ($i > 0 && $rest eq "list")} {
                    lappend held $i
                }
            }
        }
        set dirty [expr {$cmd in {loop fincr lassign options try do leval}}]
        if {$opt(-log)} {
            set how [expr {$mode eq "coroutine" ? "coroutine resumed $resumes times:" : $mode}]
            puts stderr "call $calls: $how $cmd [join [lmap w $words {show $w}] { }]"
        }
        dict incr percmd $cmd
        if {[catch {interp eval $child [list ::fz::call $mode $cmd $words $held $dirty $resumes]} answer]} {
            fault "child failed: $answer" $cmd $words
            newChild
            continue
        }
        lassign $answer code r problems
        if {$code == 0} {
            dict incr percmd "$cmd ok"
        }
        foreach p $problems {
            fault $p $cmd $words "code $code: [show $r]"
        }
        if {$pure && $mode eq "fresh"} {
            # The same call with shared arguments must give the same answer.
            set again [interp eval $child [list ::fz::call direct $cmd $words {} 0]]
            if {[lindex $again 0] != $code || ([lindex $again 1] ne $r && ![::fuzz::tcl9ListNumber $r [lindex $again 1]])} {
                fault "answer depends on sharing of the arguments" $cmd $words \
                    "unshared: $code [show $r]; shared: [lindex $again 0] [show [lindex $again 1]]"
            }
        }
        if {$cmd eq "encrypt" && $code == 0 && $ciphers < 60} {
            lappend pool(cipher) $r
            lappend pairs [list [lindex $words 0] $r]
            incr ciphers
        }
        if {$calls % 1000 == 0 && [catch {interp eval $child ::fz::alive}]} {
            fault "child interpreter does not answer" $cmd $words
            newChild
        }
    }
    interp delete $child
    chan::cleanup
}

# ---- completion codes and limits ---------------------------------------------
#
# Two kinds of call that the vocabulary above cannot make, each a target of
# its own in the run:
#
#   codes   a callback that completes with a random code (an error with its
#           error code and information, return with any code at levels 0 to
#           2, break, continue, tailcall, an unknown command) is run by one
#           of the library's commands (loop, do, try in each script
#           position, leval) and by Tcl's own command of the same kind (for,
#           while, try, lmap) in the same place, a procedure body or the top
#           level of the fuzzing child.  The outcomes (code, result, -code,
#           -level, -errorcode and the first line of errorInfo) must agree,
#           but for what the library's rules make different: the loops and
#           try with a finally clause keep other results of a normal end,
#           the finally script's result stands after any code but an error,
#           and leval makes a callback's own break or continue an error.
#   limits  library constructs nested around an endless loop run in a child
#           of their own (plain or safe) under a command limit, a time limit
#           or an interp cancel -unwind made from inside: the error that ends
#           it must carry Tcl's message and errorCode, no catch clause or
#           finally script may have run, errorMsg must be as it was before
#           (or the message of an error that a clause caught before the
#           limit struck), and the child must answer once the limits are
#           lifted.

namespace eval fuzz {
    # Library form, Tcl's form (%C the callback, %N a small count, %L a
    # list of that many empty elements; the variables are the fuzzer's own,
    # which no other call makes arrays) and flags: "ok" when the results of
    # a normal end must agree, "fin" for a finally clause that follows, whose
    # script gives "fin", "leval" for leval.
    variable codeForms {
        loop    {loop ::fz::li 1 %N {%C}}
                {for {set ::fz::li 1} {$::fz::li <= %N} {incr ::fz::li} {%C}}  {}
        do-body {set ::fz::ln 0; do {if {[incr ::fz::ln] > %N} break; %C} while 1}
                {set ::fz::ln 0; while 1 {if {[incr ::fz::ln] > %N} break; %C}}  {}
        do-expr {set ::fz::ln 0; do {} while {[incr ::fz::ln] <= %N && [%C]}}
                {set ::fz::ln 0; while {[incr ::fz::ln] <= %N && [%C]} {}}  ok
        try-body {try {%C} catch NOMATCH {}}
                {::zoVormel::builtin::try {%C} trap NOMATCH {} {}}  ok
        try-handler {try {error x} catch {%C}}
                {::zoVormel::builtin::try {error x} on error {} {%C}}  ok
        try-pattern {try {error x {} {E F}} catch E* {%C} catch {set ::fz::never 1}}
                {::zoVormel::builtin::try {error x {} {E F}} trap E {} {%C} on error {} {set ::fz::never 1}}  ok
        try-body-finally {try {%C} catch NOMATCH {} finally {set ::fz::f fin}}
                {::zoVormel::builtin::try {%C} trap NOMATCH {} {} finally {set ::fz::f fin}}  fin
        try-handler-finally {try {error x} catch {%C} finally {set ::fz::f fin}}
                {::zoVormel::builtin::try {error x} on error {} {%C} finally {set ::fz::f fin}}  fin
        try-finally {try {set ::fz::v body} catch NOMATCH {} finally {%C}}
                {::zoVormel::builtin::try {set ::fz::v body} trap NOMATCH {} {} finally {%C}}  {}
        leval   {leval %L {%C}}
                {lmap ::fz::lx %L {%C {*}$::fz::lx}}  {ok leval}
        leval-earlier {leval %L {%C; list}}
                {lmap ::fz::lx %L {%C; list {*}$::fz::lx}}  {ok leval}
        leval-substitution {leval %L {list [%C]}}
                {lmap ::fz::lx %L {list [%C] {*}$::fz::lx}}  {ok leval}
    }

    # Evaluated in the fuzzing child before its first call of this kind.
    variable codeSetup {
        # What a script leaves in a procedure body ("proc") or at the top
        # level ("top").
        proc ::fz::outcome {place script} {
            if {$place eq "proc"} {
                proc ::fz::p {} $script
                set code [catch ::fz::p result options]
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

# A callback and the code it completes with itself when that is break or
# continue (not through a return of a procedure): {script loopCode}.
proc ::fuzz::codeCallback {} {
    set message [pick [list {} boom "two\nlines" {a b} 1 0 yes "\{"]]
    switch -- [rnd 9] {
        0 {
            set script [list error $message]
            if {rand() < 0.7} {
                lappend script [pick {{} info "first\nsecond"}]
                if {rand() < 0.7} {
                    lappend script [pick {{} {APP E} NONE {TCL X}}]
                }
            }
            return [list $script {}]
        }
        1 - 2 - 3 {
            set code [pick {ok error return break continue 0 1 2 3 4 5 7}]
            set level [pick {0 1 1 2}]
            set script [list return -code $code -level $level]
            if {rand() < 0.4} {
                lappend script -errorcode [pick {{APP E} NONE {}}]
            }
            if {rand() < 0.3} {
                lappend script -errorinfo [pick {info "first\nsecond"}]
            }
            if {rand() < 0.8} {
                lappend script $message
            }
            set loopCode {}
            if {$level == 0} {
                set loopCode [dict get {ok {} error {} return {} break break continue continue
                    0 {} 1 {} 2 {} 3 break 4 continue 5 {} 7 {}} $code]
            }
            return [list $script $loopCode]
        }
        4 {
            return {break break}
        }
        5 {
            return {continue continue}
        }
        6 {
            return [list [pick {{tailcall set ::fz::nosuch} {tailcall list tc} tailcall}] {}]
        }
        7 {
            return [list [pick {::fz::nosuchcommand fz5 fzret}] {}]
        }
        default {
            return [list [list set ::fz::v $message] {}]
        }
    }
}

# One call of the "codes" kind in the fuzzing child.
proc ::fuzz::codesCall {} {
    variable child
    variable codeForms
    variable codeSetup
    variable opt
    if {[interp eval $child {info commands ::fz::outcome}] eq ""} {
        interp eval $child $codeSetup
    }
    lassign [codeCallback] callback loopCode
    set n [expr {1 + [rnd 3]}]
    set form [rnd [expr {[llength $codeForms] / 4}]]
    lassign [lrange $codeForms [expr {4 * $form}] [expr {4 * $form + 3}]] name libForm tclForm flags
    set place [pick {proc top}]
    set map [list %C $callback %N $n %L [list [lrepeat $n {}]]]
    set libScript [string map $map $libForm]
    set tclScript [string map $map $tclForm]
    if {$opt(-log)} {
        puts stderr "call $::fuzz::calls: codes in $place: $libScript"
    }
    if {[catch {interp eval $child [list ::fz::outcome $place $libScript]} lib] ||
        [catch {interp eval $child [list ::fz::outcome $place $tclScript]} want]} {
        fault "child failed: $lib $want" codes [list $place $libScript]
        newChild
        return
    }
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
    # An error code and error information belong to errors; what other
    # codes leave of them in the options is of no account.
    if {$code != 1 && $returnCode != 1} {
        lset want 4 -; lset want 5 -
        lset lib 4 -; lset lib 5 -
    }
    if {$lib ne $want} {
        fault "outcome differs from Tcl's $tclScript" codes [list $place $libScript] \
            "library: [show $lib]; Tcl: [show $want]"
    }
}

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

# Sourced with ::fuzzNoRun set, the procedures are defined and nothing runs.
if {![info exists ::fuzzNoRun]} {
    ::fuzz::run
    puts "fuzz: seed $::fuzz::opt(-seed): $::fuzz::calls calls, $::fuzz::faults faults"
    puts [list fuzz-result $::fuzz::opt(-seed) $::fuzz::calls $::fuzz::faults $::fuzz::percmd]
    exit [expr {$::fuzz::faults > 0}]
}
