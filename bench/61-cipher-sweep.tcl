# The cipher's cost over a sweep of sizes: a call on some size must cost no
# more than 1.1 times a call on any size up to 64 bytes larger, so that no
# size just below a step of the kernels is much dearer than the step itself.
# The sizes: every multiple of 4 bytes from 8 to 4,096, and every multiple of
# 4 within 64 bytes either side of each multiple of 1 KiB up to 64 KiB.
#
# Every size is timed once a round, the rounds alternating over all sizes in
# one process, and each size's figure is the median of its rounds; the
# pairs worst by those figures are then timed again, the two sizes of a pair
# alternating, and the worst of these is the row's figure.

namespace eval bench::cipherSweep {
    variable key secretkey

    proc sizes {} {
        set sizes {}
        for {set n 8} {$n <= 4096} {incr n 4} {
            lappend sizes $n
        }
        for {set k 5} {$k <= 64} {incr k} {
            for {set n [expr {1024 * $k - 64}]} {$n <= 1024 * $k + 64 && $n <= 65536} {incr n 4} {
                lappend sizes $n
            }
        }
        lsort -integer -unique $sizes
    }

    # Microseconds per call of n calls on data, both commands called from a
    # loop in a procedure as Tcl code calls them.
    proc encryptCalls {key data n} {
        set start [clock microseconds]
        for {set i 0} {$i < $n} {incr i} {
            encrypt $key $data
        }
        expr {([clock microseconds] - $start) / double($n)}
    }
    proc decryptCalls {key data n} {
        set start [clock microseconds]
        for {set i 0} {$i < $n} {incr i} {
            decrypt $key $data
        }
        expr {([clock microseconds] - $start) / double($n)}
    }

    proc median {values} {
        lindex [lsort -real $values] [expr {[llength $values] / 2}]
    }

    # The worst ratio cost(s) / cost(t) over the sizes s and t with
    # s < t <= s + 64, for one direction (encrypt or decrypt): {ratio s t}.
    proc worst {op} {
        variable key
        set sizes [sizes]
        set plain [string repeat \x5A 65536]
        foreach n $sizes {
            set text [string range $plain 0 [expr {$n - 1}]]
            set input($n) [expr {$op eq "encrypt" ? $text : [encrypt $key $text]}]
            # About 100 microseconds a measurement.
            set t [${op}Calls $key $input($n) 20]
            set calls($n) [expr {max(2, int(100 / max($t, 0.01)))}]
            set times($n) {}
        }
        for {set round 0} {$round < 7} {incr round} {
            foreach n $sizes {
                lappend times($n) [${op}Calls $key $input($n) $calls($n)]
            }
        }
        set pairs {}
        foreach s $sizes {
            set cost($s) [median $times($s)]
        }
        foreach s $sizes {
            foreach t $sizes {
                if {$t > $s && $t <= $s + 64} {
                    lappend pairs [list [expr {$cost($s) / $cost($t)}] $s $t]
                }
            }
        }
        # The dearest pairs again, each pair's sizes alternating.
        set found {0 0 0}
        foreach pair [lrange [lsort -real -decreasing -index 0 $pairs] 0 11] {
            lassign $pair -> s t
            set a {}
            set b {}
            for {set round 0} {$round < 15} {incr round} {
                lappend a [${op}Calls $key $input($s) $calls($s)]
                lappend b [${op}Calls $key $input($t) $calls($t)]
            }
            set ratio [expr {[median $a] / [median $b]}]
            if {$ratio > [lindex $found 0]} {
                set found [list $ratio $s $t]
            }
        }
        return $found
    }

    bench::section "cipher: cost against a size up to 64 bytes larger, 8 B to 64 KiB"
    foreach op {encrypt decrypt} {
        lassign [worst $op] ratio s t
        puts [format "  %-8s worst: %d bytes of data cost %.2f times %d bytes" $op $s $ratio $t]
        bench::goal "$op, 8 B to 64 KiB: 1.1 / worst cost against a larger size" [expr {1.1 / $ratio}] 1
    }
}
