# words.tcl --
#
# Random words: the pools of each kind (made as this file is sourced, from
# the seeded generator) and one word of a kind.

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
