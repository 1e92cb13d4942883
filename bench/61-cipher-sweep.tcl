# The cipher's cost over a sweep of sizes: a call on some size must cost no
# more than 1.1 times a call on any size up to 64 bytes larger, so that no
# size just below a step of the kernels is much dearer than the step itself.
# The sizes: every multiple of 4 bytes from 8 to 4,096, and every multiple of
# 4 within 64 bytes either side of each multiple of 1 KiB up to 64 KiB.
#
# Every size is timed once a round, the rounds alternating over all sizes in
# one process, and each size's figure is the median of its rounds; the
# pairs worst by those figures are then timed again, the two sizes of a pair
# alternating, each by its best round (what the machine's other work adds
# to a round is not the size's cost), and the worst of these is the row's
# figure.  Each measurement runs on an input of its own.  The goal's
# figure is 1.1 / that ratio: 1 or more meets it.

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

    # Microseconds per call of n calls of op (encrypt or decrypt) on data,
    # called from a loop in a procedure as Tcl code calls it, after one call
    # that is not timed (it brings the data and the result's storage into
    # the cache).
    proc calls {op key data n} {
        $op $key $data
        set start [clock microseconds]
        for {set i 0} {$i < $n} {incr i} {
            $op $key $data
        }
        expr {([clock microseconds] - $start) / double($n)}
    }

    # The input of a call on n bytes of data (the data, or its ciphertext),
    # made afresh for each measurement, after a block of a random size that
    # stays until the next input: each measurement reads its input from
    # another place and writes its result to another, so that one placement
    # of the input against the output (an output address that the processor
    # takes for that of a pending store's, 4 KiB apart) does not stand for
    # its size.  No input is kept beyond its measurement.
    variable plain [string repeat \x5A 65536]
    variable pad {}
    proc input {op n} {
        variable plain
        variable pad
        variable key
        set pad {}
        set pad [string repeat x [expr {64 * int(rand() * 64)}]]
        set data [string range $plain 0 [expr {$n - 1}]]
        expr {$op eq "encrypt" ? $data : [encrypt $key $data]}
    }

    proc median {values} {
        lindex [lsort -real $values] [expr {[llength $values] / 2}]
    }

    # The worst ratio cost(s) / cost(t) over the sizes s and t with
    # s < t <= s + 64, for one direction (encrypt or decrypt): {ratio s t}.
    proc worst {op} {
        variable key
        set sizes [sizes]
        foreach n $sizes {
            # About 200 microseconds a measurement.
            set t [calls $op $key [input $op $n] 20]
            set calls($n) [expr {max(2, int(200 / max($t, 0.01)))}]
            set times($n) {}
        }
        for {set round 0} {$round < 7} {incr round} {
            foreach n $sizes {
                lappend times($n) [calls $op $key [input $op $n] $calls($n)]
            }
        }
        foreach s $sizes {
            set cost($s) [median $times($s)]
        }
        # Each size's worst pair, then the worst of those again, each pair's
        # sizes alternating (a size that a pause of the machine made dear
        # in the sweep stands for one pair only).
        set pairs {}
        foreach s $sizes {
            set pair {0 0 0}
            foreach t $sizes {
                if {$t > $s && $t <= $s + 64 && $cost($s) / $cost($t) > [lindex $pair 0]} {
                    set pair [list [expr {$cost($s) / $cost($t)}] $s $t]
                }
            }
            lappend pairs $pair
        }
        # A pair above the goal is timed up to twice more, and counts with
        # the least of its figures: a cliff of the code stays, a busy spell
        # of the machine does not.
        set found {0 0 0}
        foreach pair [lrange [lsort -real -decreasing -index 0 $pairs] 0 15] {
            lassign $pair -> s t
            set ratio Inf
            for {set try 0} {$try < 3 && $ratio > 1.1} {incr try} {
                set ratio [expr {min($ratio, [pairRatio $op $s $calls($s) $t $calls($t)])}]
            }
            if {$ratio > [lindex $found 0]} {
                set found [list $ratio $s $t]
            }
        }
        return $found
    }

    # cost(s) / cost(t) for the data sizes s and t, the two timed
    # alternately, each by its best round.
    proc pairRatio {op s callsS t callsT} {
        variable key
        set a {}
        set b {}
        for {set round 0} {$round < 21} {incr round} {
            lappend a [calls $op $key [input $op $s] $callsS]
            lappend b [calls $op $key [input $op $t] $callsT]
        }
        expr {[tcl::mathfunc::min {*}$a] / [tcl::mathfunc::min {*}$b]}
    }

    bench::section "cipher: cost against a size up to 64 bytes larger, 8 B to 64 KiB"
    foreach op {encrypt decrypt} {
        lassign [worst $op] ratio s t
        puts [format "  %-8s worst: %d bytes of data cost %.2f times %d bytes" $op $s $ratio $t]
        bench::goal "$op, 8 B to 64 KiB: 1.1 / worst cost against a larger size" [expr {1.1 / $ratio}] 1
    }
}
