# Binary data: hash (SHA-256) and encrypt/decrypt (XTEA frame), on 64 MiB of
# random bytes for throughput and on 64-byte messages for per-call cost.
# hash is compared with tcllib's sha2::sha256 -bin (with its C accelerator)
# and with `openssl dgst -sha256` reading the same bytes from a file; the
# cipher with Crypto++'s XTEA (bench/peers, when it was built); hash -file
# with sha256sum, whole processes, and its memory on a 1 GiB file.

namespace eval bench::crypto {
    # (Only its C form is the peer: its Tcl code, all that Tcl 9 has here,
    # is no comparison, and would take minutes on 64 MiB.)
    variable sha2Missing [bench::critclMissing sha2 \
        [expr {[catch {package require sha256}] ? "" : $::sha2::loaded}]]

    # Throughput line: MB/s (10^6 bytes per second) of ours and the peer's,
    # and peer time / our time.
    proc throughput {label bytes ours peerLabel peer} {
        puts [format "  %-44s %9.1f MB/s  %-28s %9.1f MB/s  ratio %6.2f" \
                  $label [expr {$bytes / double($ours)}] $peerLabel [expr {$bytes / double($peer)}] \
                  [expr {$peer / double($ours)}]]
    }
    proc rate {label bytes usec} {
        puts [format "  %-44s %9.1f MB/s" $label [expr {$bytes / double($usec)}]]
    }

    bench::section "binary data: hash and cipher"
    if {$sha2Missing ne ""} {
        puts "  sha2::sha256 peer absent: $sha2Missing"
    } else {
        puts "  tcllib sha2 [package present sha256] with its critcl accelerator"
    }

    set size [expr {64 << 20}]
    set chan [open /dev/urandom rb]
    variable big [read $chan $size]
    close $chan
    variable small [string range $big 0 63]

    # Correctness first: the three digests of the same bytes agree.
    set ours [bench::usec {hash $big} 1 2]
    if {$sha2Missing eq ""} {
        set peer [bench::usec {sha2::sha256 -bin $big} 1 2]
        throughput "hash, 64 MiB" $size $ours "sha2::sha256 -bin (critcl)" $peer
        if {[hash $big] ne [sha2::sha256 -bin $big]} {
            puts "  MISMATCH: hash and sha2::sha256 disagree"
        }
    }

    set openssl [auto_execok openssl]
    if {$openssl ne ""} {
        set out [file tempfile path]
        fconfigure $out -translation binary
        puts -nonewline $out $big
        close $out
        set osl [bench::usec [list exec {*}$openssl dgst -sha256 -binary $path] 1 2]
        throughput "hash, 64 MiB" $size $ours "openssl dgst (file, process)" $osl
        set chan [open |[list {*}$openssl dgst -sha256 -binary $path] rb]
        set osDigest [read $chan]
        close $chan
        if {$osDigest ne [hash $big]} {
            puts "  MISMATCH: hash and openssl dgst disagree"
        }
        file delete $path
    }

    if {$sha2Missing eq ""} {
        bench::compare "hash, 64 bytes" [bench::usec {hash $small} 20000] \
            "sha2::sha256 -bin (critcl)" [bench::usec {sha2::sha256 -bin $small} 20000]
    }

    variable cipher
    set enc [bench::usec {set ::bench::crypto::cipher [encrypt secretkey $big]} 1 2]
    set dec [bench::usec {decrypt secretkey $cipher} 1 2]
    rate "encrypt, 64 MiB" $size $enc
    rate "decrypt, 64 MiB" $size $dec
    if {[decrypt secretkey $cipher] ne $big} {
        puts "  MISMATCH: decrypt does not give back the data"
    }
    set cipher [encrypt secretkey $small]
    puts [format "  %-44s %12.3f us" "encrypt, 64 bytes" [bench::usec {encrypt secretkey $small} 20000]]
    puts [format "  %-44s %12.3f us" "decrypt, 72-byte ciphertext" [bench::usec {decrypt secretkey $cipher} 20000]]

    # Goals against Crypto++'s XTEA in electronic codebook mode over the same
    # number of bytes (the whole ciphertext) at 1 MiB, and at 64 bytes
    # against the code before the vector kernels (encryptBefore and
    # decryptBefore, bench/peers: the same glue over the portable kernel),
    # which the calls must not be slower than.
    set peers [file join $::buildDir bench libzvbenchpeers[info sharedlibextension]]
    if {[file exists $peers]} {
        load $peers Zvbenchpeers
        variable key16 "secretkey[string repeat \xAA 7]"
        variable mib [string range $big 0 [expr {(1 << 20) - 1}]]
        variable mibCipher [encrypt secretkey $mib]
        set n [string length $mib]
        set enc [bench::usec {encrypt secretkey $mib} 50 5]
        set dec [bench::usec {decrypt secretkey $mibCipher} 50 5]
        set peerEnc [bench::usec {cryptoppXtea encrypt $key16 $mibCipher} 5 5]
        set peerDec [bench::usec {cryptoppXtea decrypt $key16 $mibCipher} 5 5]
        throughput "encrypt, 1 MiB" $n $enc "Crypto++ XTEA (ECB)" $peerEnc
        throughput "decrypt, 1 MiB" $n $dec "Crypto++ XTEA (ECB)" $peerDec
        bench::goal "encrypt vs Crypto++ XTEA, 1 MiB" [expr {$peerEnc / $enc}] 25
        bench::goal "decrypt vs Crypto++ XTEA, 1 MiB" [expr {$peerDec / $dec}] 25
        # (Their throughput against this processor's bound, with the kernel
        # chosen, is in the byte commands' table of 90-table.tcl.)
        lassign [bench::alternating {encrypt secretkey $small} \
                     {encryptBefore secretkey $small} 100000] now before
        bench::goal "encrypt, 64 B, vs the code before" [expr {$before / $now}] 1
        lassign [bench::alternating {decrypt secretkey $cipher} \
                     {decryptBefore secretkey $cipher} 100000] now before
        bench::goal "decrypt, 64 B, vs the code before" [expr {$before / $now}] 1
        if {[encryptBefore secretkey $small] ne $cipher || [decryptBefore secretkey $cipher] ne $small} {
            puts "  MISMATCH: the code before gives other bytes"
        }
        unset mib mibCipher
    } else {
        puts "  note: bench/peers not built (Crypto++ missing): no XTEA comparison"
    }

    # hash -file: a 64 MiB file hashed by a whole tclsh process against
    # sha256sum, and the peak memory of hashing a 1 GiB (sparse) file beyond
    # what tclsh with the library loaded already holds.
    set sha256sum [auto_execok sha256sum]
    set out [file tempfile path]
    fconfigure $out -translation binary
    puts -nonewline $out $big
    close $out
    set script [file join [file dirname $path] zvbench-hashfile.tcl]
    set f [open $script w]
    puts $f [list lappend auto_path [file normalize $::buildDir]]
    puts $f {
        package require zoVormel
        proc peak {} {
            if {[catch {open /proc/self/status} f]} {return -1}
            set text [read $f]
            close $f
            expr {[regexp {VmHWM:\s+(\d+)} $text -> kib] ? $kib : -1}
        }
        lassign $argv mode file
        if {$mode eq "memory"} {
            hash -file [info script]
            set before [peak]
            hash -file $file
            puts [expr {[peak] - $before}]
        } else {
            binary scan [hash -file $file] H* hex
            puts "$hex  $file"
        }
    }
    close $f
    set tclsh [info nameofexecutable]
    if {$sha256sum ne ""} {
        if {[exec $tclsh $script digest $path] ne [exec {*}$sha256sum $path]} {
            puts "  MISMATCH: hash -file and sha256sum disagree"
        }
        set ours [bench::usec [list exec $tclsh $script digest $path] 1 5]
        set peer [bench::usec [list exec {*}$sha256sum $path] 1 5]
        throughput "hash -file, 64 MiB, whole tclsh process" $size $ours "sha256sum (process)" $peer
        bench::goal "hash -file vs sha256sum, 64 MiB, whole process" [expr {double($peer) / $ours}] 1.2
    }
    file delete $path
    set sparse [file join [file dirname $path] zvbench-1gib.bin]
    set f [open $sparse w]
    chan truncate $f [expr {1 << 30}]
    close $f
    set extra [exec $tclsh $script memory $sparse]
    file delete $sparse $script
    if {$extra >= 0} {
        puts [format "  %-44s %9.1f MiB" "hash -file, 1 GiB: peak beyond tclsh's own" [expr {$extra / 1024.0}]]
        bench::goal "hash -file 1 GiB: MiB left of 16 beyond tclsh's own" [expr {16 - $extra / 1024.0}] 0 ""
    }
    unset big cipher
}
