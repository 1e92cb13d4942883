# Binary data: hash (SHA-256) and encrypt/decrypt (XTEA frame), on 64 MiB of
# random bytes for throughput and on 64-byte messages for per-call cost.
# hash is compared with tcllib's sha2::sha256 -bin (with its C accelerator)
# and with `openssl dgst -sha256` reading the same bytes from a file.

namespace eval bench::crypto {
    package require sha256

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
    if {$::sha2::loaded ne "critcl"} {
        puts "  note: tcllib's sha2 runs its \"$::sha2::loaded\" implementation, not the C accelerator"
    } else {
        puts "  tcllib sha2 [package present sha256] with its critcl accelerator"
    }

    set size [expr {64 << 20}]
    set chan [open /dev/urandom rb]
    variable big [read $chan $size]
    close $chan
    variable small [string range $big 0 63]

    # Correctness first: the three digests of the same bytes agree.
    set ours [bench::usec {hash $::bench::crypto::big} 1 2]
    set peer [bench::usec {sha2::sha256 -bin $::bench::crypto::big} 1 2]
    throughput "hash, 64 MiB" $size $ours "sha2::sha256 -bin (critcl)" $peer
    if {[hash $big] ne [sha2::sha256 -bin $big]} {
        puts "  MISMATCH: hash and sha2::sha256 disagree"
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

    bench::compare "hash, 64 bytes" [bench::usec {hash $::bench::crypto::small} 20000] \
        "sha2::sha256 -bin (critcl)" [bench::usec {sha2::sha256 -bin $::bench::crypto::small} 20000]

    variable cipher
    set enc [bench::usec {set ::bench::crypto::cipher [encrypt secretkey $::bench::crypto::big]} 1 2]
    set dec [bench::usec {decrypt secretkey $::bench::crypto::cipher} 1 2]
    rate "encrypt, 64 MiB" $size $enc
    rate "decrypt, 64 MiB" $size $dec
    if {[decrypt secretkey $cipher] ne $big} {
        puts "  MISMATCH: decrypt does not give back the data"
    }
    set cipher [encrypt secretkey $small]
    puts [format "  %-44s %12.3f us" "encrypt, 64 bytes" [bench::usec {encrypt secretkey $::bench::crypto::small} 20000]]
    puts [format "  %-44s %12.3f us" "decrypt, 72-byte ciphertext" [bench::usec {decrypt secretkey $::bench::crypto::cipher} 20000]]
    unset big cipher
}
