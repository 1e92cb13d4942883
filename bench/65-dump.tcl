# 65-dump.tcl --
#
#   [checksum] against Tcl's own [zlib crc32] and [hexdump] against a
#   pure-Tcl formatter, on random bytes.

bench::section "hex dump and checksums"

namespace eval bench::dump {
    # n random bytes, from /dev/urandom where there is one.
    proc randomBytes {n} {
        if {![catch {open /dev/urandom rb} f]} {
            set data [read $f $n]
            close $f
            if {[string length $data] == $n} {
                return $data
            }
        }
        set words {}
        for {set i 0} {$i < ($n + 3) / 4} {incr i} {
            lappend words [expr {int(rand() * 4294967296.0)}]
        }
        string range [binary format i* $words] 0 [expr {$n - 1}]
    }

    # MB/s of script over bytes bytes, from its time in microseconds.
    proc rate {usec bytes} {
        expr {$bytes / double($usec)}
    }

    proc compareRate {label ours peerLabel peer bytes} {
        puts [format "  %-44s %9.1f MB/s  %-28s %9.1f MB/s  ratio %6.2f" \
                  $label [rate $ours $bytes] $peerLabel [rate $peer $bytes] \
                  [expr {$peer / double($ours)}]]
    }

    # The classic layout written with [binary scan] and [format]: 16 hex
    # fields scanned at once, the character columns by [string map].
    variable dots {}
    for {set b 0} {$b < 256} {incr b} {
        if {$b < 0x20 || $b > 0x7E} {lappend dots [format %c $b] .}
    }
    proc tclHexdump {data} {
        variable dots
        set lines {}
        set n [string length $data]
        for {set p 0} {$p < $n} {incr p 16} {
            if {$p + 16 <= $n} {
                binary scan $data @${p}a16 chunk
                binary scan $chunk H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2 \
                    h0 h1 h2 h3 h4 h5 h6 h7 h8 h9 h10 h11 h12 h13 h14 h15
                set hex "$h0 $h1 $h2 $h3 $h4 $h5 $h6 $h7 $h8 $h9 $h10 $h11 $h12 $h13 $h14 $h15"
            } else {
                set chunk [string range $data $p end]
                binary scan $chunk H* hex
                set hex [regsub -all {..(?=.)} $hex {& }]
            }
            lappend lines [format "%06x  %-48s %-16s" $p $hex [string map $dots $chunk]]
        }
        return $lines
    }

    expr {srand(65)}
    set big [randomBytes [expr {64 << 20}]]
    set size [string length $big]
    set small [randomBytes 64]

    if {([checksum -size 32 $big] & 0xFFFFFFFF) != [zlib crc32 $big]} {
        error "checksum -size 32 and zlib crc32 disagree"
    }
    compareRate "checksum -size 32, 64 MiB" [bench::usec {checksum -size 32 $big} 1 5] \
        "zlib crc32" [bench::usec {zlib crc32 $big} 1 5] $size
    bench::compare "checksum -size 32, 64 bytes" [bench::usec {checksum -size 32 $small} 100000] \
        "zlib crc32" [bench::usec {zlib crc32 $small} 100000]
    compareRate "checksum (16-bit), 64 MiB" [bench::usec {checksum $big} 1 5] \
        "zlib crc32" [bench::usec {zlib crc32 $big} 1 5] $size
    bench::compare "checksum (16-bit), 64 bytes" [bench::usec {checksum $small} 100000] \
        "zlib crc32" [bench::usec {zlib crc32 $small} 100000]

    # Goals: CRC-32 and the 16-bit check against zlib at 1 MiB, throughput
    # in cache (256 KiB, repeated), and the per-call cost at 64 bytes against
    # the code before the wide folding (checksumBefore, bench/peers: the same
    # glue over the 128-bit carry-less multiply), which it must not exceed.
    set mib [string range $big 0 [expr {(1 << 20) - 1}]]
    set ours32 [bench::usec {checksum -size 32 $mib} 200 5]
    set ours16 [bench::usec {checksum $mib} 200 5]
    set zlib [bench::usec {zlib crc32 $mib} 200 5]
    compareRate "checksum -size 32, 1 MiB" $ours32 "zlib crc32" $zlib [string length $mib]
    compareRate "checksum (16-bit), 1 MiB" $ours16 "zlib crc32" $zlib [string length $mib]
    bench::goal "checksum -size 32 vs zlib crc32, 1 MiB" [expr {$zlib / $ours32}] 5
    bench::goal "checksum (16-bit) vs zlib crc32, 1 MiB" [expr {$zlib / $ours16}] 5
    set cached [string range $big 0 [expr {(256 << 10) - 1}]]
    set gbs32 [expr {[string length $cached] / [bench::usec {checksum -size 32 $cached} 1000 5] / 1000.0}]
    set gbs16 [expr {[string length $cached] / [bench::usec {checksum $cached} 1000 5] / 1000.0}]
    puts [format "  %-44s %9.1f GB/s" "checksum -size 32, 256 KiB in cache" $gbs32]
    puts [format "  %-44s %9.1f GB/s" "checksum (16-bit), 256 KiB in cache" $gbs16]
    # (In cache the bound is this processor's, not the peer's: the share of
    # it reached, with the kernel chosen, is in 90-table.tcl's table of the
    # byte commands.)
    set peers [file join $::buildDir bench libzvbenchpeers[info sharedlibextension]]
    if {[file exists $peers] && [info commands checksumBefore] eq ""} {
        load $peers Zvbenchpeers
    }
    if {[info commands checksumBefore] ne ""} {
        lassign [bench::alternating {checksum -size 32 $small} {checksumBefore -size 32 $small} 100000] now before
        bench::goal "checksum -size 32, 64 B, vs the code before" [expr {$before / $now}] 1
        lassign [bench::alternating {checksum $small} {checksumBefore $small} 100000] now before
        bench::goal "checksum (16-bit), 64 B, vs the code before" [expr {$before / $now}] 1
    }

    set dump [string range $big 0 [expr {(16 << 20) - 1}]]
    set sample [string range $dump 0 4100]
    if {[hexdump $sample] ne [tclHexdump $sample]} {
        error "hexdump and the Tcl formatter disagree"
    }
    compareRate "hexdump, 16 MiB" [bench::usec {hexdump $dump} 1 2] \
        "binary scan/format formatter" [bench::usec {tclHexdump $dump} 1 1] [string length $dump]
    unset big dump mib cached
}
