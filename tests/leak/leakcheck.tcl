# leakcheck.tcl --
#
#   Calls each command and expr function of the library (every name of
#   tests/names.tcl, which fails the check when one has no calls here; a
#   command by its global and its ::zoVormel name) at
#   least 200,000 times over a set of
#   representative argument vectors (error paths included: bad lists, bad
#   indices, failing scripts in try ... finally, refused variable stores;
#   loop, do and try also inside coroutines, resumed to their end or
#   deleted while suspended) in a child interpreter, and compares the
#   resident memory of the process after a warm-up with that at the end of
#   the loop.  A command whose loop makes the process grow by more than
#   1 MiB fails the check.
#
#   Usage: tclsh leakcheck.tcl ?-calls N? ?-library file?

array set opt {-calls 200000 -library {}}
foreach {key value} $argv {
    if {![info exists opt($key)]} {
        puts stderr "usage: tclsh leakcheck.tcl ?-calls N? ?-library file?"
        exit 2
    }
    set opt($key) $value
}
source [file join [file dirname [info script]] .. module.tcl]
if {$opt(-library) eq ""} {
    set opt(-library) [zvLibrary]
}
set limitKiB 1024
source [file join [file dirname [info script]] .. fuzz present.tcl]
source [file join [file dirname [info script]] .. names.tcl]

proc rssKiB {} {
    set f [open /proc/self/status]
    set text [read $f]
    close $f
    regexp {VmRSS:\s+(\d+)} $text -> kib
    return $kib
}

# Each command with the calls that its loop makes, one call per line.  The
# child holds: L (a list held in a variable), arr (an array), tv (a variable
# whose write trace fails), tr (one whose read trace fails), data and key.
set cases {
    throw {
        {throw}
        {throw X}
        {throw {IOERR busy} msg}
        {throw X msg info}
        {throw a b c d}
    }
    try {
        {try {set x 1}}
        {try {error boom} catch IO* {set x 1} catch * {set x 2}}
        {try {error boom} finally {set y 1}}
        {try {error boom} catch X* {set x 1} catch {set x 2} finally {error fin}}
        {try {set x 5} finally {error fin}}
        {try {break} finally {set y 1}}
        {try {error boom}}
        {try}
        {try a fetch p s}
        {try a catch p s finally}
        {coroutine co apply {{} {try {yield} catch {} finally {}}}; rename co {}}
        {coroutine co apply {{} {try {error x} catch {yield} finally {yield}}}; co; rename co {}}
        {coroutine co apply {{} {try {error x} finally {yield}}}; rename co {}}
        {coroutine co apply {{} {try {error x} catch {yield} finally {yield}}}; co; co}
    }
    complete {
        {complete ap {apple banana}}
        {complete a {apple avocado}}
        {complete x {}}
        {complete a "\{a"}
        {complete $L $L}
        {complete}
    }
    decode {
        {decode b {a 1 b 2}}
        {decode z {a 1} dflt}
        {decode a {a 1 b}}
        {decode a "\{a"}
        {decode}
    }
    linlist {
        {linlist $L c}
        {linlist $L z}
        {linlist "\{a" z}
        {linlist}
    }
    ldelete {
        {ldelete $L 0 end}
        {ldelete [list a b c d] 1 1 end-1}
        {ldelete $L foo}
        {ldelete "\{a" 0}
        {ldelete $L end-99999999999 end--1}
        {ldelete}
    }
    lextend {
        {lextend $L x y}
        {lextend [list a b] b c}
        {lextend "\{a" x}
        {lextend "\{a"}
        {lextend}
    }
    lshrink {
        {lshrink $L a c}
        {lshrink [list a b a c] a}
        {lshrink "\{a" a}
        {lshrink}
    }
    lchange {
        {lchange $L a x b y}
        {lchange [list a b a] a x}
        {lchange "\{a" a b}
        {lchange $L a}
    }
    lnext {
        {lnext $L a}
        {lnext $L d}
        {lnext $L z}
        {lnext "\{a" a}
        {lnext}
    }
    lprev {
        {lprev $L c}
        {lprev $L a}
        {lprev $L z}
        {lprev "\{a" a}
        {lprev}
    }
    lassign {
        {lassign {1 2 3} x y}
        {lassign $L p q r s t}
        {lassign {1 2} tv}
        {lassign {1 2} arr}
        {lassign "\{a" x}
        {lassign}
    }
    leval {
        {leval {a bb ccc} {string length}}
        {leval {a b} error}
        {leval {a b} break}
        {leval "\{a" list}
        {leval {a {b c}} {set lv 1; list $lv [set lv] {*}$L {*}{p q}}}
        {leval {a} {list "unbalanced}}
        {leval {a} {list $nosuchLeak}}
        {leval {a} {list {*}"\{"}}
        {leval {{list x}} {# only a comment}}
        {leval}
    }
    lstat {
        {lstat count {1 2 3}}
        {lstat min {3 1 2}}
        {lstat max -force {1 x 3}}
        {lstat sum {1 2 3}}
        {lstat avg -force {x 4 y 6}}
        {lstat avg {}}
        {lstat count {1 x}}
        {lstat bogus {1}}
        {lstat count -forc {1}}
        {lstat min "\{a"}
    }
    lunion {
        {lunion {b a} {a c} {}}
        {lunion $L $L}
        {lunion "\{a" b}
        {lunion}
    }
    linter {
        {linter {a b c} {b c d} {c d e}}
        {linter $L $L}
        {linter {a b} "\{a"}
        {linter}
    }
    lminus {
        {lminus {c a b a} {a}}
        {lminus $L {a} {c}}
        {lminus "\{a" b}
        {lminus}
    }
    lmirror {
        {lmirror $L}
        {lmirror [list a {b c} d]}
        {lmirror "\{a"}
        {lmirror}
    }
    loop {
        {loop i 0 10 {set x $i}}
        {loop i 10 0 -2.5 {set x $i}}
        {loop i 0 10 {error boom}}
        {loop i 0 5 {break}}
        {loop tv 0 3 {set x 1}}
        {loop i 0 1 0 {set x 1}}
        {loop i abc 1 {set x 1}}
        {loop i 10 1 ?2 {continue}}
        {loop}
        {coroutine co apply {{} {loop i 0 3 {yield $i}}}; co; rename co {}}
        {coroutine co apply {{} {loop i 0 1 {yield $i}}}; co; co}
    }
    do {
        {set n 0; do {incr n} while {$n < 3}}
        {do {error boom} while 1}
        {do {set x 1} while bogus}
        {do {break} while 1}
        {do x whilst y}
        {coroutine co apply {{} {do {yield} while 1}}; co; rename co {}}
        {coroutine co apply {{} {do {} while {[yield]}}}; co 1; rename co {}}
        {coroutine co apply {{} {do {} while {[yield]}}}; co 0}
    }
    fincr {
        {set f 1; fincr f 0.5}
        {fincr nosuch}
        {fincr f abc}
        {fincr tv}
        {fincr tr}
        {fincr}
    }
    options {
        {options o {-v -level 3 -mode f} {-verbose} {-level * 1} {-mode {fast slow}}}
        {options o {-bad} {-v}}
        {options -nocomplain o {a -b c} {-b}}
        {options -allowargs o {-b a c} {-b}}
        {options o {-x} {-x *}}
        {options o {-m z} {-m {a b}}}
        {options arr {-v} {-v}}
        {options o {-v} {}}
        {options o "\{a" {-v}}
        {options o {-v} "\{"}
        {options}
    }
    hexdump {
        {hexdump $data}
        {hexdump {}}
        {hexdump $key}
        {hexdump}
    }
    encrypt {
        {encrypt $key $data}
        {encrypt k {}}
        {encrypt {} $data}
        {encrypt 12345678901234567 $data}
        {encrypt}
    }
    decrypt {
        {decrypt $key $cipher}
        {decrypt wrong $cipher}
        {decrypt $key 1234567}
        {decrypt {} $cipher}
        {decrypt}
    }
    checksum {
        {checksum $data}
        {checksum -size 32 $data}
        {checksum -size 8 $data}
        {checksum -s 32 $data}
        {checksum -size abc $data}
        {checksum}
        {checksum -size 32 -file $leakFile}
        {checksum -file /no/such/file}
        {seek $leakChan 0; checksum -channel $leakChan}
        {set c [chan create read leakFailing]; catch {checksum -channel $c}; close $c}
        {checksum -channel nosuch}
    }
    hash {
        {hash $data}
        {hash {}}
        {hash $key}
        {hash}
        {hash -file $leakFile}
        {hash -file /no/such/file}
        {seek $leakChan 0; hash -channel $leakChan}
        {set c [chan create read leakFailing]; catch {hash -channel $c}; close $c}
        {hash -channel nosuch}
    }
    /# {
        {/# a b c}
        {/#}
    }
}
# Each expr function, by its name with "()", the same way.
append cases {
    round2() {{expr {round2(7, 2)}} {expr {round2(7.5, 0.5)}} {expr {round2(1, 0)}} {expr {round2("x", 1)}}}
    floor2() {{expr {floor2(-7, 2)}} {expr {floor2(7.5, 0.25)}} {expr {floor2(1)}}}
    ceil2()  {{expr {ceil2(7, 2)}} {expr {ceil2(-7.5, 2.5)}} {expr {ceil2(1, {})}}}
    min()    {{expr {min(3, 1, 2)}} {expr {min(1.5, 2)}} {expr {min()}} {expr {min("a", 1)}}}
    max()    {{expr {max(3, 1, 2)}} {expr {max(1.5, 2**70)}} {expr {max("a")}}}
    isdouble() {{expr {isdouble(1.0)}} {expr {isdouble(1)}} {expr {isdouble("x")}}}
    isint()  {{expr {isint(1)}} {expr {isint(2**70)}} {expr {isint(1.5)}}}
    isodd()  {{expr {isodd(3)}} {expr {isodd(2**70)}} {expr {isodd(1.5)}}}
    iseven() {{expr {iseven(4)}} {expr {iseven(-1)}} {expr {iseven("x")}}}
    pi()     {{expr {pi()}} {expr {pi(1)}}}
    e()      {{expr {e()}} {expr {e(1)}}}
}

set child [interp create]
load [file normalize $opt(-library)] Zovormel $child
interp eval $child {
    set L {a b c d}
    array set arr {k v}
    set tv 1
    trace add variable tv write {apply {args {error refused}}}
    set tr 1
    trace add variable tr read {apply {args {error refused}}}
    set data [string repeat "zoVormel\x00\xff" 100]
    set key secret
    set cipher {}
}
# A file and an open channel for the -file and -channel forms: this script.
interp eval $child [list set leakFile [file normalize [info script]]]
interp eval $child {set leakChan [open $leakFile rb]}
# A reflected channel whose reads fail, with return options to hand on.
interp eval $child {
    proc leakFailing {cmd chan args} {
        switch -- $cmd {
            initialize {return {initialize finalize watch read}}
            read {return -code error -errorcode {DISK FIRE} "disk on fire"}
        }
    }
}
if {"encrypt" in [interp eval $child {info commands encrypt}]} {
    interp eval $child {set cipher [encrypt $key $data]}
}

set failed 0
set checked 0
# Every command of tests/names.tcl, the one list of what the library
# registers, has its calls here, and nothing else has.
set covered {}
foreach {cmd calls} $cases {
    lappend covered $cmd
}
set listed $zvNames::commands
foreach name $zvNames::functions {
    lappend listed $name\(\)
}
lassign [zvNames::differences $listed $covered] missing extra
foreach cmd $missing {
    puts [format "%-10s FAILED: no calls in the leak check" $cmd]
    incr failed
}
foreach cmd $extra {
    puts [format "%-10s FAILED: not in tests/names.tcl" $cmd]
    incr failed
}
puts [format "%-10s %9s %12s %12s %10s" command calls "after warm-up" "at end" growth]
foreach {cmd calls} $cases {
    if {[string match *() $cmd]} {
        set present [expr {[interp eval $child [list info commands ::tcl::mathfunc::[string range $cmd 0 end-2]]] ne ""}]
    } else {
        set present [zvPresent $child $cmd]
    }
    if {!$present} {
        puts [format "%-10s FAILED: not present" $cmd]
        set failed 1
        continue
    }
    set calls [lrange $calls 0 end]
    # Each call that starts with the command's name runs by its namespaced
    # name too, which is always the library's own command (where the global
    # one may hand the call to Tcl's).
    if {![string match *() $cmd]} {
        set namespaced {}
        foreach c $calls {
            if {$c eq $cmd || [string first "$cmd " $c] == 0} {
                lappend namespaced ::zoVormel::$c
            }
        }
        if {[llength $namespaced] == 0} {
            puts [format "%-10s FAILED: no call by ::zoVormel::%s" $cmd $cmd]
            incr failed
        }
        lappend calls {*}$namespaced
    }
    set perPass [llength $calls]
    set passes [expr {($opt(-calls) + $perPass - 1) / $perPass}]
    set body {}
    foreach c $calls {
        append body "catch {$c}\n"
    }
    # Every call at global level, in one compiled loop.
    interp eval $child [list proc ::leak {n} "for {set k 0} {\$k < \$n} {incr k} {uplevel #0 {$body}}"]
    interp eval $child [list ::leak [expr {max(1, $passes / 10)}]]
    set before [rssKiB]
    interp eval $child [list ::leak $passes]
    set after [rssKiB]
    set growth [expr {$after - $before}]
    set made [expr {$passes * $perPass}]
    set verdict [expr {$growth > $limitKiB ? "LEAK" : "ok"}]
    if {$growth > $limitKiB} {
        incr failed
    }
    incr checked
    puts [format "%-10s %9d %9d KiB %9d KiB %6d KiB  %s" $cmd $made $before $after $growth $verdict]
    flush stdout
}
interp delete $child
puts "leakcheck: $checked commands and functions checked, $failed failed (growth over $limitKiB KiB, or no calls for a name of tests/names.tcl)"
exit [expr {$failed > 0}]
