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
    # label -> size -> peer/floor, for the rows with a floor.
    variable floorResults {}

    # A count of passes of the two scripts that takes about a round for the
    # slower, from rounds of one pass, then ten, a hundred... until one
    # takes 2 ms.
    proc passes {timer} {
        variable roundUs
        set n 1
        while 1 {
            set us [tcl::mathfunc::max {*}[lindex [bench::RunTimer {} $timer $n 1] 0]]
            if {$us * $n >= 2000 || $n >= 1000000} break
            set n [expr {$n * 10}]
        }
        expr {max(1, min(1000000, int($roundUs / max($us, 0.00005))))}
    }

    # {ratio ourUs}: the median over the rounds of peer/ours, and of our
    # microseconds a pass: the two scripts in one procedure, after the same
    # setup at size (with S the size), alternately.
    proc measure {setup ours peer {size -}} {
        variable rounds
        set timer [bench::Timer {} {} $setup [list $ours $peer] [list S $size]]
        set n [passes $timer]
        set ratios {}
        set times {}
        foreach round [bench::RunTimer {} $timer $n $rounds] {
            lassign $round a b
            lappend ratios [expr {$b / $a}]
            lappend times $a
        }
        bench::DropTimer {} $timer
        set mid [expr {$rounds / 2}]
        list [lindex [lsort -real $ratios] $mid] [lindex [lsort -real $times] $mid]
    }

    # row family label peerLabel sizes setup ours peer
    #   Each cell times the two scripts as bench::alternating does, in one
    #   procedure at the global level, after setup (untimed, once a cell:
    #   the same objects from round to round), with the local variable S
    #   set to the size.
    #   Sizes are numbers or words; a row with fewer than three sizes leaves
    #   the other columns empty.
    #   floor, when given, is the least a command written in C must do for
    #   what ours does, where Tcl's compiler puts the peer inline and ours
    #   must be called (bench/peers' floors.cpp: the calls ours makes, with
    #   nothing around them): it is timed against the peer as well, and the
    #   cell shows that ratio beside ours, "0.22 of 0.25" (ours reaches
    #   0.22, a command can reach 0.25 at most).
    proc row {family label peerLabel sizes setup ours peer {floor {}}} {
        variable rows
        lappend rows [list $family $label $peerLabel $sizes $setup $ours $peer {} $floor]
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
        variable floorResults
        puts [format "  %-9s %-36s %-37s %-23s %-23s %-23s" family command peer \
                  "size 1" "size 2" "size 3"]
        foreach r $rows {
            lassign $r family label peerLabel sizes setup ours peer reason floor
            if {$floor ne "" && [info commands ::zvMapFloor] eq ""} {
                set floor ""
            }
            if {$reason ne ""} {
                foreach size $sizes {
                    dict set results $label $size absent
                }
                puts [format "  %-9s %-36s %-37s peer absent: %s" $family $label $peerLabel $reason]
                continue
            }
            set cells {}
            foreach size $sizes {
                if {[catch {measure $setup $ours $peer $size} got]} {
                    lappend cells [format "%-8s  error" $size]
                    puts stderr "  $label at $size: $got"
                    continue
                }
                lassign $got ratio us
                dict set results $label $size $ratio
                if {$floor eq ""} {
                    lappend cells [format "%-8s %6.2f" $size $ratio]
                    continue
                }
                set floorRatio [lindex [measure $setup $floor $peer $size] 0]
                dict set floorResults $label $size $floorRatio
                lappend cells [format "%-8s %5.2f of %4.2f" $size $ratio $floorRatio]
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
    # The floor's ratio of label at size, or "" when it was not measured.
    proc floorRatio {label size} {
        variable floorResults
        if {![dict exists $floorResults $label $size]} {
            return ""
        }
        dict get $floorResults $label $size
    }
    # A goal on ours as a share of the floor's ratio, where it was measured.
    proc floorGoal {goalLabel label size target} {
        set floor [floorRatio $label $size]
        if {$floor eq ""} {
            bench::absentGoal $goalLabel $target "bench/peers not built: no floor"
        } else {
            bench::goal $goalLabel [expr {[ratio $label $size] / $floor}] $target
        }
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

# hexdump of 1 MiB against binary encode hex in a fresh tclsh: the median
# over rounds of the ratio, both in one procedure, alternately.
proc bench::table::freshHexdump {} {
    set loadScript [package ifneeded zoVormel [package present zoVormel]]
    set child {
        set f [open /dev/urandom rb]
        set X [read $f 1048576]
        close $f
        proc run {X} {
            set ratios {}
            for {set r 0} {$r < 11} {incr r} {
                foreach side [expr {$r % 2 ? {peer ours} : {ours peer}}] {
                    set t [clock microseconds]
                    if {$side eq "ours"} {
                        for {set i 0} {$i < 10} {incr i} {hexdump $X}
                    } else {
                        for {set i 0} {$i < 10} {incr i} {binary encode hex $X}
                    }
                    set us($side) [expr {[clock microseconds] - $t}]
                }
                lappend ratios [expr {double($us(peer)) / $us(ours)}]
            }
            lindex [lsort -real $ratios] 5
        }
        puts [run $X]
    }
    # tclsh reads its standard input command by command and goes on after
    # an error: the script is one command that exits on one.
    set body "[list eval $loadScript]\n$child"
    set script "if {\[catch [list $body] message\]} {puts stderr \$message; exit 1}"
    lindex [split [string trim [exec [info nameofexecutable] << $script 2>@ stderr]] \n] end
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
    row math isdouble() "string is double -strict (inline)" {7 17.3 1e300} {set x $S} \
        {expr {isdouble($x)}} {string is double -strict $x} {expr {zvnop($x)}}
    row math isint() "string is entier -strict (inline)" {7 17.3 1e300} {set x $S} \
        {expr {isint($x)}} {string is entier -strict $x} {expr {zvnop($x)}}
    row math isodd() "\$n % 2 != 0 (inline)" {7 -5 12345678901234} {set n $S} \
        {expr {isodd($n)}} {expr {$n % 2 != 0}} {expr {zvnop($n)}}
    row math iseven() "\$n % 2 == 0 (inline)" {7 -5 12345678901234} {set n $S} \
        {expr {iseven($n)}} {expr {$n % 2 == 0}} {expr {zvnop($n)}}
    row math pi() "acos(-1)" {-} {} {expr {pi()}} {expr {acos(-1)}}
    row math e() "exp(1)" {-} {} {expr {e()}} {expr {exp(1)}}

    row control "/# comment" "if 0 {...} (compiled to nothing)" {-} {} \
        {/# a comment here} {if 0 {a comment here}} {tcl::mathfunc::zvnop {a comment here}}
    row control "throw (caught)" "error (caught)" {-} {} \
        {catch {throw {A B} message}} {catch {error message {} {A B}}}
    row control "try, no error" "catch" {-} {} \
        {try {set x 1} catch * {set y 2}} {if {[catch {set x 1}]} {set y 2}}
    row control "try, error caught" "catch" {-} {} \
        {try {error x} catch * {set y 2}} {if {[catch {error x}]} {set y 2}}
    proc ::bench::table::ourLoop {n} {loop i 0 $n {set x $i}}
    proc ::bench::table::forLoop {n} {for {set i 0} {$i <= $n} {incr i} {set x $i}}
    proc ::bench::table::floorLoop {n} {zvLoopFloor i 0 $n {set x $i}}
    row control "loop (passes)" "for (inline)" {10 1000 100000} {} \
        {bench::table::ourLoop $S} {bench::table::forLoop $S} {bench::table::floorLoop $S}
    proc ::bench::table::ourDo {n} {set i 0; do {incr i} while {$i < $n}}
    proc ::bench::table::whileDo {n} {set i 0; while 1 {incr i; if {!($i < $n)} break}}
    proc ::bench::table::floorDo {n} {set i 0; zvDoFloor {incr i} {$i < $n}}
    row control "do ... while (passes)" "while 1 {... break} (inline)" {10 1000 100000} {} \
        {bench::table::ourDo $S} {bench::table::whileDo $S} {bench::table::floorDo $S}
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
    row lists "leval {string length}" "lmap (string length inline)" $listSizes {set L [bench::table::words $S]} \
        {leval $L {string length}} {lmap w $L {string length $w}} {zvMapFloor $L string length}
    proc ::bench::table::len {w} {string length $w}
    row lists "leval (a procedure)" "lmap calling the same procedure" $listSizes {set L [bench::table::words $S]} \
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
    # Where the peer is compiled inline, the goal is on ours as a share of
    # the floor's ratio (what any command in its place could reach).
    foreach size {1000 100000} {
        floorGoal "loop vs inline for, share of the floor, $size passes" "loop (passes)" $size 0.9
        floorGoal "do vs inline while, share of the floor, $size passes" "do ... while (passes)" $size 0.9
    }
    foreach size $listSizes {
        floorGoal "leval {string length} vs inline lmap, share of the floor, $size" \
            "leval {string length}" $size 0.9
        goal "leval (a procedure) vs lmap calling it, $size" "leval (a procedure)" $size 1
    }
    foreach fn {isdouble() isint()} {
        foreach size {7 17.3} {
            floorGoal "$fn vs inline string is, share of the floor, $size" $fn $size 0.9
        }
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
    # hexdump's result is 65,536 objects with a string each, two blocks
    # from Tcl's allocator a line.  After the table's rows have made and
    # freed millions of objects, the allocator's free lists run all over
    # memory and each block taken from them is a cache miss: then the same
    # call takes several times as long, as would any command that makes
    # that many objects, while binary encode hex makes one.  The goal is
    # measured in a fresh tclsh (a program that starts on the data); the
    # figure in this process after the table is printed beside it.
    set rounds 11
    set here [lindex [measure {set X [bench::table::bytes 1048576]} {hexdump $X} {binary encode hex $X}] 0]
    set fresh [freshHexdump]
    puts [format "  hexdump vs binary encode hex, 1 MiB: %.2f in a fresh process, %.2f here after the table" \
              $fresh $here]
    bench::goal "hexdump vs binary encode hex, 1 MiB (fresh process)" $fresh 0.3
    set rounds 5
}


# -- byte commands against their bounds ----------------------------------------
#
# The throughput of each byte command on data in cache (256 KiB; the cipher
# and hexdump at 1 MiB), as a ratio to its peer and as a share of the bound
# this processor sets to the kernel it chose.  The bound is the kernel's
# limiting instruction at the speed this core runs it, measured at start by
# a short loop of that instruction alone (zvBounds, bench/peers), times the
# instructions the kernel's inner loop needs a byte:
#   CRC on W-bit registers (W = 128, 256, 512): each W/8 bytes folded by two
#     carry-less multiplies of width W, back to back: 2 / (W/8) multiplies
#     a byte, at the multiply's throughput
#   SHA-256 with the SHA extensions: 32 SHA256RNDS2 a 64-byte block, each
#     waiting for the one before: 0.5 rounds a byte, at the round's latency
#   XTEA on W-bit registers (W/32 blocks of 8 bytes): 64 half-rounds a
#     block, each two shifts (and four other operations): 128 shifts per
#     W/32 blocks, at the shift's throughput; on 512-bit registers also the
#     whole half-round (its six operations interleaved as the kernel does),
#     the tighter of the two
#   hexdump: writing its output (73 characters a line, 4.6 bytes out per
#     byte in) once, measured as [binary format x...] of that many bytes
# c/B is the cycles a byte measured, at the clock measured here (a chain of
# dependent additions).
namespace eval bench::table {
    if {![bench::loadPeers]} {
        puts "\n  (bench/peers not built: kernels and bounds not shown)"
    } else {
        set kernels [zvKernels]
        set mhz [zvClockMHz]
        variable bounds [zvBounds]
        bench::section [format "byte commands: kernels and bounds (clock measured: %.0f MHz)" $mhz]
        puts "  limiting instructions measured on this core (cycles each, at the clock above):"
        dict for {key ns} $bounds {
            puts [format "    %-16s %6.3f cycles (%.4f ns)" $key [expr {$ns * $mhz / 1000.0}] $ns]
        }
        # The width in bits of a kernel's registers, from its name.
        proc width {name} {
            foreach w {512 256 128} {
                if {[string match *$w* $name]} {return $w}
            }
            if {[string match -nocase *avx2* $name]} {return 256}
            if {[string match -nocase *sse* $name] || [string match -nocase "*carry-less*" $name]} {return 128}
            return 0
        }
        # {nanoseconds-a-byte text} of the bound of kernel name for key, or
        # {} when there is none (the portable code, or a loop not measured).
        proc boundOf {key name} {
            variable bounds
            set w [width $name]
            switch -- $key {
                checksum-32 - checksum-16 {
                    if {![dict exists $bounds clmul-$w]} {return {}}
                    return [list [expr {2 * [dict get $bounds clmul-$w] / ($w / 8.0)}] \
                                "2 clmul-$w per [expr {$w / 8}] B"]
                }
                hash {
                    if {![string match -nocase *sha* $name] || ![dict exists $bounds sha-rounds]} {return {}}
                    return [list [expr {32 * [dict get $bounds sha-rounds] / 64.0}] "32 dependent rounds per 64 B"]
                }
                cipher {
                    if {[dict exists $bounds half-round-$w]} {
                        return [list [expr {64 * [dict get $bounds half-round-$w] / ($w / 4.0)}] \
                                    "64 half-rounds per [expr {$w / 4}] B"]
                    }
                    if {![dict exists $bounds shift-$w]} {return {}}
                    return [list [expr {128 * [dict get $bounds shift-$w] / ($w / 4.0)}] \
                                "128 shift-$w per [expr {$w / 4}] B"]
                }
            }
            return {}
        }
        set cachedSetup {set X [bench::table::bytes 262144]}
        set mibSetup {set X [bench::table::bytes 1048576]}
        set cipherSetup {
            set X [bench::table::bytes 1048576]
            set K "secretkey[string repeat \xAA 7]"; set C [encrypt secretkey $X]
        }
        foreach {label kernelKey setup ours peerLabel peer} [list \
            "checksum -size 32, 256 KiB" checksum-32 $cachedSetup {checksum -size 32 $X} \
                "zlib crc32" {zlib crc32 $X} \
            "checksum (16-bit), 256 KiB" checksum-16 $cachedSetup {checksum $X} \
                "zlib crc32" {zlib crc32 $X} \
            "hash, 256 KiB" hash $cachedSetup {hash $X} \
                "sha2::sha256 -bin (critcl)" {sha2::sha256 -bin $X} \
            "encrypt, 1 MiB" cipher $cipherSetup {encrypt secretkey $X} \
                "Crypto++ XTEA (ECB)" {cryptoppXtea encrypt $K $C} \
            "decrypt, 1 MiB" cipher $cipherSetup {decrypt secretkey $C} \
                "Crypto++ XTEA (ECB)" {cryptoppXtea decrypt $K $C} \
            "hexdump, 1 MiB" hexdump $mibSetup {hexdump $X} \
                "binary encode hex" {binary encode hex $X}] {
            set n [expr {$kernelKey in {cipher hexdump} ? 1048576 : 262144}]
            set name [dict get $kernels $kernelKey]
            if {$kernelKey eq "hash" && $missing(sha2) ne ""} {
                # (Its throughput alone, against itself: no peer here.)
                lassign [measure $setup $ours $ours] - us
                set ratio absent
            } else {
                lassign [measure $setup $ours $peer] ratio us
                set ratio [format %6.2f $ratio]
            }
            set shift ""
            if {$kernelKey eq "hexdump"} {
                set out [expr {($n + 15) / 16 * 73}]
                set boundUs [lindex [measure {} [list binary format x$out] [list binary format x$out]] 1]
                set boundText "write its output once"
            } elseif {[set bound [boundOf $kernelKey $name]] eq ""} {
                set boundUs 0
                set boundText "(none for this kernel)"
            } else {
                lassign $bound nsPerByte boundText
                set boundUs [expr {$n * $nsPerByte / 1000.0}]
                append boundText [format ": %.3f c/B" [expr {$nsPerByte * $mhz / 1000.0}]]
                if {$kernelKey eq "cipher" && [dict exists $bounds shift-[width $name]]} {
                    set w [width $name]
                    set shiftUs [expr {$n * 128 * [dict get $bounds shift-$w] / ($w / 4.0) / 1000.0}]
                    set shift [format "  (shifts alone: %.3f c/B, %.2f of it)" \
                                   [expr {$shiftUs * $mhz / $n}] [expr {$shiftUs / $us}]]
                }
            }
            set gbs [expr {$n / $us / 1000.0}]
            set ofBound [expr {$boundUs > 0 ? $boundUs / $us : 0}]
            puts [format "  %-27s %-29s %6.2f GB/s %6.3f c/B  vs %-26s %6s  bound %-42s %5.2f%s" \
                      $label $name $gbs [expr {$us * $mhz / $n}] \
                      $peerLabel $ratio "($boundText)" $ofBound $shift]
        }
    }
}
