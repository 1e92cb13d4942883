# 90-table.tcl --
#
#   The whole table: every command and expr function of the library against
#   the closest thing a Tcl programmer would otherwise use, at three sizes
#   (list lengths, byte counts, pass counts, or kinds of operand where size
#   means nothing), printed as one table of ratios, peer time / our time
#   (above 1: the library is faster).  Each cell alternates rounds of the two
#   scripts in this one process and takes the median of the rounds' ratios,
#   so a change of the machine's speed during the run reaches both alike.
#   Then the byte commands: the kernel each one chose, and its throughput as
#   a ratio to its peer and to a bound of this processor.

namespace eval bench::table {
    # Microseconds a round of one script should take, and rounds per cell.
    variable roundUs 15000
    variable rounds 5
    variable rows {}
    variable results {}

    # A count of calls of script that takes about a round.
    proc calls {script} {
        variable roundUs
        set t [lindex [uplevel #0 [list time $script 1]] 0]
        set t [lindex [uplevel #0 [list time $script 1]] 0]
        expr {max(1, min(1000000, int($roundUs / max($t, 0.05))))}
    }

    # {ratio ourUs}: the median over the rounds of peer/ours.
    proc measure {ours peer} {
        variable rounds
        set n [expr {min([calls $ours], [calls $peer])}]
        set ratios {}
        set times {}
        for {set r 0} {$r < $rounds} {incr r} {
            # Which goes first changes from round to round.
            if {$r % 2 == 0} {
                set a [lindex [uplevel #0 [list time $ours $n]] 0]
                set b [lindex [uplevel #0 [list time $peer $n]] 0]
            } else {
                set b [lindex [uplevel #0 [list time $peer $n]] 0]
                set a [lindex [uplevel #0 [list time $ours $n]] 0]
            }
            lappend ratios [expr {$b / max(double($a), 0.001)}]
            lappend times $a
        }
        set mid [expr {$rounds / 2}]
        list [lindex [lsort -real $ratios] $mid] [lindex [lsort -real $times] $mid]
    }

    # row family label peerLabel sizes setup ours peer
    #   setup runs at the global level with the variable S set to the size,
    #   before the two scripts (also at the global level) are measured.
    #   Sizes are numbers or words; a row with fewer than three sizes leaves
    #   the other columns empty.
    proc row {family label peerLabel sizes setup ours peer} {
        variable rows
        lappend rows [list $family $label $peerLabel $sizes $setup $ours $peer]
    }
    # A row whose peer this interpreter lacks: printed with the reason, and
    # its ratios (and the goals on them) are "absent".
    proc absentRow {family label peerLabel sizes reason} {
        variable rows
        lappend rows [list $family $label $peerLabel $sizes {} {} {} $reason]
    }

    proc run {} {
        variable rows
        variable results
        puts [format "  %-9s %-36s %-37s %-23s %-23s %-23s" family command peer \
                  "size 1" "size 2" "size 3"]
        foreach r $rows {
            lassign $r family label peerLabel sizes setup ours peer reason
            if {$reason ne ""} {
                foreach size $sizes {
                    dict set results $label $size absent
                }
                puts [format "  %-9s %-36s %-37s peer absent: %s" $family $label $peerLabel $reason]
                continue
            }
            set cells {}
            foreach size $sizes {
                set ::S $size
                if {[catch {uplevel #0 $setup; measure $ours $peer} got]} {
                    lappend cells [format "%-8s  error" $size]
                    puts stderr "  $label at $size: $got"
                    continue
                }
                lassign $got ratio us
                dict set results $label $size $ratio
                lappend cells [format "%-8s %6.2f" $size $ratio]
            }
            while {[llength $cells] < 3} {lappend cells ""}
            puts [format "  %-9s %-36s %-37s %-23s %-23s %-23s" $family $label $peerLabel {*}$cells]
        }
    }

    # The ratio measured for label at size ("absent" without the peer).
    proc ratio {label size} {
        variable results
        dict get $results $label $size
    }
    # A goal on the ratio of label at size.
    proc goal {goalLabel label size target} {
        set measured [ratio $label $size]
        if {$measured eq "absent"} {
            variable reasons
            bench::absentGoal $goalLabel $target $reasons($label)
        } else {
            bench::goal $goalLabel $measured $target
        }
    }
}

bench::section "the whole table: ratios peer/ours at three sizes"

# -- data --------------------------------------------------------------------

# n words of one to six letters drawn from a vocabulary of n/2 (about four in
# ten repeats), made once per size.
proc bench::table::words {n {seed 1}} {
    variable wordCache
    if {[info exists wordCache($n,$seed)]} {
        return $wordCache($n,$seed)
    }
    expr {srand(90 + $seed)}
    set vocabulary {}
    for {set i 0} {$i < max(1, $n / 2)} {incr i} {
        set w ""
        for {set k [expr {1 + int(rand() * 6)}]} {$k > 0} {incr k -1} {
            append w [format %c [expr {97 + int(rand() * 26)}]]
        }
        lappend vocabulary $w
    }
    set size [llength $vocabulary]
    set out {}
    for {set i 0} {$i < $n} {incr i} {
        lappend out [lindex $vocabulary [expr {int(rand() * $size)}]]
    }
    set wordCache($n,$seed) $out
}
proc bench::table::numbers {n} {
    variable numberCache
    if {![info exists numberCache($n)]} {
        expr {srand(91)}
        set out {}
        for {set i 0} {$i < $n} {incr i} {lappend out [expr {rand() * 1000.0}]}
        set numberCache($n) $out
    }
    return $numberCache($n)
}
proc bench::table::bytes {n} {
    variable byteCache
    if {![info exists byteCache($n)]} {
        set f [open /dev/urandom rb]
        set byteCache($n) [read $f $n]
        close $f
    }
    return $byteCache($n)
}
proc bench::table::sizeOf {word} {
    expr [string map {KiB "*1024" MiB "*1048576" B ""} $word]
}

# tcllib's peers: struct::set and sha2 count only in their C form.
set bench::table::missing(sets) [bench::critclMissing struct::set \
    [expr {[catch {package require struct::set}] ? "" : [struct::set::Loaded]}]]
set bench::table::missing(sha2) [bench::critclMissing sha2 \
    [expr {[catch {package require sha256}] ? "" : $::sha2::loaded}]]
set bench::table::missing(cmdline) [expr {[catch {package require cmdline}] ? "tcllib's cmdline is not installed" : ""}]
set bench::table::peers [file join $::buildDir bench libzvbenchpeers[info sharedlibextension]]
if {[file exists $bench::table::peers] && [info commands zvKernels] eq ""} {
    load $bench::table::peers Zvbenchpeers
}

# -- rows --------------------------------------------------------------------

namespace eval bench::table {
    set listSizes {10 10000 1000000}
    set byteSizes {64B 64KiB 16MiB}
    set operands {7 17.3 12345678901234}

    row math round2() "0.5*floor((\$x+0.25)/0.5)" $operands {set x $S} \
        {expr {round2($x, 0.5)}} {expr {0.5*floor(($x+0.25)/0.5)}}
    row math floor2() "0.5*floor(\$x/0.5)" $operands {set x $S} \
        {expr {floor2($x, 0.5)}} {expr {0.5*floor($x/0.5)}}
    row math ceil2() "0.5*ceil(\$x/0.5)" $operands {set x $S} \
        {expr {ceil2($x, 0.5)}} {expr {0.5*ceil($x/0.5)}}
    row math isdouble() "string is double -strict" {7 17.3 1e300} {set x $S} \
        {expr {isdouble($x)}} {string is double -strict $x}
    row math isint() "string is entier -strict" {7 17.3 1e300} {set x $S} \
        {expr {isint($x)}} {string is entier -strict $x}
    row math isodd() "\$n % 2 != 0" {7 -5 12345678901234} {set n $S} \
        {expr {isodd($n)}} {expr {$n % 2 != 0}}
    row math iseven() "\$n % 2 == 0" {7 -5 12345678901234} {set n $S} \
        {expr {iseven($n)}} {expr {$n % 2 == 0}}
    row math pi() "acos(-1)" {-} {} {expr {pi()}} {expr {acos(-1)}}
    row math e() "exp(1)" {-} {} {expr {e()}} {expr {exp(1)}}

    row control "/# comment" "if 0 {...}" {-} {} {/# a comment here} {if 0 {a comment here}}
    row control "throw (caught)" "error (caught)" {-} {} \
        {catch {throw {A B} message}} {catch {error message {} {A B}}}
    row control "try, no error" "catch" {-} {} \
        {try {set x 1} catch * {set y 2}} {if {[catch {set x 1}]} {set y 2}}
    row control "try, error caught" "catch" {-} {} \
        {try {error x} catch * {set y 2}} {if {[catch {error x}]} {set y 2}}
    proc ::bench::table::ourLoop {n} {loop i 0 $n {set x $i}}
    proc ::bench::table::forLoop {n} {for {set i 0} {$i <= $n} {incr i} {set x $i}}
    row control "loop (passes)" "for (compiled, in a proc)" {10 1000 100000} {} \
        {bench::table::ourLoop $S} {bench::table::forLoop $S}
    proc ::bench::table::ourDo {n} {set i 0; do {incr i} while {$i < $n}}
    proc ::bench::table::whileDo {n} {set i 0; while 1 {incr i; if {!($i < $n)} break}}
    row control "do ... while (passes)" "while 1 {... break} (compiled)" {10 1000 100000} {} \
        {bench::table::ourDo $S} {bench::table::whileDo $S}
    row control fincr "set x \[expr {\$x + 0.5}\]" {-} {set x 0.0} \
        {fincr x 0.5} {set x [expr {$x + 0.5}]}

    row lists decode "lindex/lsearch -exact" $listSizes {
        set D {}; for {set i 0} {$i < $S} {incr i} {lappend D k$i v$i}; set want k[expr {$S - 1}]
    } {decode $want $D} {lindex $D [expr {[lsearch -exact $D $want] + 1}]}
    row lists complete "tcl::prefix match" $listSizes {
        set names {}; for {set i 0} {$i < $S - 1} {incr i} {lappend names [format item%07d $i]}
        lappend names itemzebra
    } {complete itemz $names} {tcl::prefix match $names itemz}
    row lists "linlist (absent)" "in" $listSizes {set L [bench::table::words $S]} \
        {linlist $L absent} {expr {"absent" in $L}}
    row lists "lnext (last word)" "lindex + lsearch -exact" $listSizes {
        set L [bench::table::words $S]; set w [lindex $L end]
    } {lnext $L $w} {lindex $L [expr {[lsearch -exact $L $w] + 1}]}
    row lists "lprev (last word)" "lindex + lsearch -exact" $listSizes {
        set L [bench::table::words $S]; set w [lindex $L end]
    } {lprev $L $w} {lindex $L [expr {[lsearch -exact $L $w] - 1}]}
    row lists "ldelete (2 indices, shared)" "lreplace x2" $listSizes {set L [bench::table::words $S]} \
        {ldelete $L 1 end-1} {lreplace [lreplace $L end-1 end-1] 1 1}
    row lists "lextend (new value, shared)" "ni + lappend" $listSizes {set L [bench::table::words $S]} \
        {lextend $L absent} {set l2 $L; if {"absent" ni $l2} {lappend l2 absent}}
    row lists "lshrink (1 value)" "lsearch -all -inline -not" $listSizes {
        set L [bench::table::words $S]; set w [lindex $L 0]
    } {lshrink $L $w} {lsearch -all -inline -not -exact $L $w}
    row lists "lchange (1 pair, unshared)" "lsearch -all + lset" $listSizes {
        set L [bench::table::words $S]; set w [lindex $L 0]
        set l [lrange $L 0 end]; set m [lrange $L 0 end]
    } {set l [lchange $l[set l {}] $w @]; set l [lchange $l[set l {}] @ $w]} {
        foreach i [lsearch -all -exact $m $w] {lset m $i @}
        foreach i [lsearch -all -exact $m @] {lset m $i $w}
    }
    row lists "lassign (3 names)" "foreach ... break + lrange" $listSizes {set L [bench::table::words $S]} \
        {lassign $L a b c} {foreach {a b c} $L break; lrange $L 3 end}
    row lists lmirror lreverse $listSizes {set L [bench::table::words $S]} \
        {lmirror $L} {lreverse $L}
    row lists "leval {string length}" "lmap" $listSizes {set L [bench::table::words $S]} \
        {leval $L {string length}} {lmap w $L {string length $w}}
    proc ::bench::table::len {w} {string length $w}
    row lists "leval (a procedure)" "lmap" $listSizes {set L [bench::table::words $S]} \
        {leval $L bench::table::len} {lmap w $L {bench::table::len $w}}
    row lists "lstat sum" "tcl::mathop::+ {*}" $listSizes {set N [bench::table::numbers $S]} \
        {lstat sum $N} {tcl::mathop::+ {*}$N}
    row lists "lstat min" "tcl::mathfunc::min {*}" $listSizes {set N [bench::table::numbers $S]} \
        {lstat min $N} {tcl::mathfunc::min {*}$N}
    row lists "lstat avg" "mathop::+ {*} / llength" $listSizes {set N [bench::table::numbers $S]} \
        {lstat avg $N} {expr {[tcl::mathop::+ {*}$N] / double([llength $N])}}
    row sets "lunion a b" "lsort -unique \[concat a b\]" $listSizes {
        set A [bench::table::words $S 1]; set B [bench::table::words $S 2]
    } {lunion $A $B} {lsort -unique [concat $A $B]}
    foreach {ours peer} {lunion union linter intersect lminus difference} {
        if {$missing(sets) ne ""} {
            foreach label [list "$ours a b, fresh lists" "$ours a b, same objects"] \
                peerLabel [list "struct::set $peer (critcl)" "struct::set $peer, same objects"] {
                absentRow sets $label $peerLabel $listSizes $missing(sets)
                set reasons($label) $missing(sets)
            }
            continue
        }
        row sets "$ours a b, fresh lists" "struct::set $peer (critcl)" $listSizes {
            set A [bench::table::words $S 1]; set B [bench::table::words $S 2]
        } "$ours \[list {*}\$A\] \[list {*}\$B\]" "struct::set $peer \[list {*}\$A\] \[list {*}\$B\]"
        # The peer's best case: the same list objects call after call, which
        # keep the hash sets it made of them (its own copies; ours stay lists).
        row sets "$ours a b, same objects" "struct::set $peer, same objects" $listSizes {
            set A [bench::table::words $S 1]; set B [bench::table::words $S 2]
            set SA [list {*}$A]; set SB [list {*}$B]
        } "$ours \$A \$B" "struct::set $peer \$SA \$SB"
    }

    proc ::bench::table::withOptions {args} {
        options -allowargs opt $args -verbose {-level * 1} {-mode {fast slow} fast} {-depth * 0} -quiet
    }
    proc ::bench::table::withCmdline {args} {
        set opts {{verbose} {level.arg 1} {mode.arg fast} {depth.arg 0} {quiet}}
        cmdline::getoptions args $opts
    }
    if {$missing(cmdline) ne ""} {
        absentRow options options "cmdline::getoptions" {0 3 5} $missing(cmdline)
    } else {
    row options options "cmdline::getoptions" {0 3 5} {
        set words [lrange {-level 3 -verbose -mode slow -quiet -depth 2} 0 [expr {2 * $S - 1}]]
    } {bench::table::withOptions {*}$words} {bench::table::withCmdline {*}$words}
    }

    row bytes hexdump "binary encode hex" $byteSizes {set X [bench::table::bytes [bench::table::sizeOf $S]]} \
        {hexdump $X} {binary encode hex $X}
    row bytes "checksum -size 32" "zlib crc32" $byteSizes {set X [bench::table::bytes [bench::table::sizeOf $S]]} \
        {checksum -size 32 $X} {zlib crc32 $X}
    row bytes "checksum (16-bit)" "zlib crc32" $byteSizes {set X [bench::table::bytes [bench::table::sizeOf $S]]} \
        {checksum $X} {zlib crc32 $X}
    if {$missing(sha2) ne ""} {
        absentRow bytes hash "sha2::sha256 -bin (critcl)" $byteSizes $missing(sha2)
    } else {
        row bytes hash "sha2::sha256 -bin (critcl)" $byteSizes {set X [bench::table::bytes [bench::table::sizeOf $S]]} \
            {hash $X} {sha2::sha256 -bin $X}
    }
    if {[info commands cryptoppXtea] ne ""} {
        row bytes encrypt "Crypto++ XTEA (ECB)" $byteSizes {
            set X [bench::table::bytes [bench::table::sizeOf $S]]
            set K "secretkey[string repeat \xAA 7]"; set C [encrypt secretkey $X]
        } {encrypt secretkey $X} {cryptoppXtea encrypt $K $C}
        row bytes decrypt "Crypto++ XTEA (ECB)" $byteSizes {
            set X [bench::table::bytes [bench::table::sizeOf $S]]
            set K "secretkey[string repeat \xAA 7]"; set C [encrypt secretkey $X]
        } {decrypt secretkey $C} {cryptoppXtea decrypt $K $C}
    }
    # The short-call goal: one 8-byte block (data of up to four bytes, or an
    # 8-byte ciphertext) against hash of 8 bytes.
    row bytes "encrypt, one block" "hash of 8 bytes" {-} {
        set X4 1234; set X8 12345678
    } {encrypt secretkey $X4} {hash $X8}
    row bytes "decrypt, one block" "hash of 8 bytes" {-} {
        set X8 12345678; set C8 [encrypt secretkey 1234]
    } {decrypt secretkey $C8} {hash $X8}

    run

    # -- goal rows of this table -------------------------------------------
    foreach size {1000 100000} {
        goal "loop per pass vs compiled for, $size passes" "loop (passes)" $size 0.5
        goal "do per pass vs compiled while, $size passes" "do ... while (passes)" $size 0.5
    }
    foreach size {10000 1000000} {
        goal "leval {string length} vs lmap, $size" "leval {string length}" $size 0.5
        goal "leval (a procedure) vs lmap, $size" "leval (a procedure)" $size 1
    }
    foreach size $listSizes {
        goal "lmirror vs lreverse, $size" lmirror $size 1
        goal "lchange (1 pair) vs lsearch -all + lset, $size" "lchange (1 pair, unshared)" $size 1
    }
    foreach op {linter lminus lunion} {
        foreach size {10000 1000000} {
            goal "$op vs struct::set, fresh lists, $size" "$op a b, fresh lists" $size 1.5
        }
        foreach size $listSizes {
            goal "$op vs struct::set, same objects, $size" "$op a b, same objects" $size 1
        }
    }
    goal "encrypt one block vs hash of 8 bytes (>= 1/1.25)" "encrypt, one block" - 0.8
    goal "decrypt one block vs hash of 8 bytes (>= 1/1.25)" "decrypt, one block" - 0.8
    # (With the big lists of the table let go first: they are no part of
    # either command's work, and a heap full of them slows the allocator
    # that hexdump's many small objects come from.)
    foreach cache {wordCache numberCache} {
        variable $cache
        array unset $cache
    }
    unset -nocomplain ::L ::N ::A ::B ::SA ::SB ::D ::names ::l ::m
    set rounds 11
    bench::goal "hexdump vs binary encode hex, 1 MiB" \
        [lindex [measure {hexdump [bench::table::bytes 1048576]} {binary encode hex [bench::table::bytes 1048576]}] 0] 0.3
    set rounds 5
}

# -- byte commands against their bounds ----------------------------------------
#
# The throughput of each byte command on data in cache (256 KiB; the cipher
# and hexdump at 1 MiB), as a ratio to its peer and to a bound of this
# processor: cycles per byte of the chosen kernel's critical resource, at the
# clock measured here (a chain of dependent additions).  The bounds are models
# of the kernels' inner loops, stated with them:
#   CRC, carry-less multiply on L 128-bit lanes: two multiplies per 16 bytes
#     per lane, one multiply instruction per cycle: 2 / (16 L) cycles a byte
#   SHA-256 with the SHA extensions: 32 dependent two-round steps per 64-byte
#     block, four cycles each: 2.0 cycles a byte
#   XTEA on L 128-bit lanes per register (4 L blocks, 32 L bytes): 64
#     half-rounds of six vector operations, four vector operations per
#     cycle: 64 * 6 / 4 / (32 L) cycles a byte
#   hexdump: writing its output (73 characters a line, 4.6 bytes out per
#     byte in) once, measured as [binary format x...] of that many bytes
# c/B is the cycles a byte measured; "bound" the share of the bound reached.
namespace eval bench::table {
    if {[info commands zvKernels] eq ""} {
        puts "\n  (bench/peers not built: kernels and bounds not shown)"
    } else {
        set kernels [zvKernels]
        set mhz [zvClockMHz]
        bench::section [format "byte commands: kernels and bounds (clock measured: %.0f MHz)" $mhz]
        proc lanes {name} {
            if {[string match *512* $name]} {return 4}
            if {[string match *256* $name] || $name eq "AVX2"} {return 2}
            return 1
        }
        variable cached [bytes 262144]
        variable mib [bytes 1048576]
        variable K "secretkey[string repeat \xAA 7]"
        variable C [encrypt secretkey $mib]
        set rowsOut {}
        foreach {label kernelKey bytesVar ours peerLabel peer cpb} [list \
            "checksum -size 32, 256 KiB" checksum-32 cached {checksum -size 32 $::bench::table::cached} \
                "zlib crc32" {zlib crc32 $::bench::table::cached} \
                [expr {2.0 / (16 * [lanes [dict get $kernels checksum-32]])}] \
            "checksum (16-bit), 256 KiB" checksum-16 cached {checksum $::bench::table::cached} \
                "zlib crc32" {zlib crc32 $::bench::table::cached} \
                [expr {2.0 / (16 * [lanes [dict get $kernels checksum-16]])}] \
            "hash, 256 KiB" hash cached {hash $::bench::table::cached} \
                "sha2::sha256 -bin (critcl)" {sha2::sha256 -bin $::bench::table::cached} \
                [expr {[dict get $kernels hash] eq "portable" ? 0 : 2.0}] \
            "encrypt, 1 MiB" cipher mib {encrypt secretkey $::bench::table::mib} \
                "Crypto++ XTEA (ECB)" {cryptoppXtea encrypt $::bench::table::K $::bench::table::C} \
                [expr {64 * 6 / 4.0 / (8 * 4 * [lanes [dict get $kernels cipher]])}] \
            "decrypt, 1 MiB" cipher mib {decrypt secretkey $::bench::table::C} \
                "Crypto++ XTEA (ECB)" {cryptoppXtea decrypt $::bench::table::K $::bench::table::C} \
                [expr {64 * 6 / 4.0 / (8 * 4 * [lanes [dict get $kernels cipher]])}] \
            "hexdump, 1 MiB" hexdump mib {hexdump $::bench::table::mib} \
                "binary encode hex" {binary encode hex $::bench::table::mib} write] {
            set n [string length [set $bytesVar]]
            if {$kernelKey eq "hash" && $missing(sha2) ne ""} {
                # (Its throughput alone, against itself: no peer here.)
                lassign [measure $ours $ours] - us
                set ratio absent
            } else {
                lassign [measure $ours $peer] ratio us
                set ratio [format %6.2f $ratio]
            }
            if {$cpb eq "write"} {
                set out [expr {($n + 15) / 16 * 73}]
                set boundUs [lindex [measure [list binary format x$out] [list binary format x$out]] 1]
                set boundText "write its output once"
            } elseif {$cpb == 0} {
                set boundUs 0
                set boundText "(no bound for the portable code)"
            } else {
                set boundUs [expr {$n * $cpb / $mhz}]
                set boundText [format "%.3f cycles/byte" $cpb]
            }
            set gbs [expr {$n / $us / 1000.0}]
            set ofBound [expr {$boundUs > 0 ? $boundUs / $us : 0}]
            puts [format "  %-27s %-29s %6.2f GB/s %6.3f c/B  vs %-26s %6s  bound %-24s %5.2f" \
                      $label [dict get $kernels $kernelKey] $gbs [expr {$us * $mhz / $n}] \
                      $peerLabel $ratio "($boundText)" $ofBound]
        }
        unset cached mib C K
    }
}
