# cases.tcl --
#
#   The portable case table, read by run.tcl.  Every case runs in each
#   interpreter from Tcl 8.2 on, so the scripts keep to the language all of
#   them speak (no dict, {*}, lassign, apply, lrepeat, in/ni or try of
#   Tcl's own outside the cases that name the version they start from).
#   Doubles are compared in forms that every version prints alike (8.4 and
#   older print 12 significant digits, 8.5 and later the shortest form).

# ---- the package --------------------------------------------------------

# The names are those of tests/names.tcl (read by run.tcl): a command there
# that an interpreter lacks, or a function there without a call here, fails.
case package {package present zoVormel} $zvVersionOfBuild
case commands [string map [list @COMMANDS@ [list $zvNames::commands]] {
    set missing {}
    foreach name @COMMANDS@ {
        if {[info commands $name] == ""} {lappend missing $name}
    }
    set missing
}] {}
case functions [string map [list @FUNCTIONS@ [list $zvNames::functions]] {
    array set call {
        round2 {round2(7, 2)} floor2 {floor2(7, 2)} ceil2 {ceil2(7, 2)}
        min {min(4, 2)} max {max(4, 2)} isdouble {isdouble(1.0)}
        isint {isint(1)} isodd {isodd(3)} iseven {iseven(4)}
        pi {pi() == acos(-1)} e {e() == exp(1)}
    }
    set got {}
    foreach name @FUNCTIONS@ {
        if {[info exists call($name)]} {
            lappend got $name [expr $call($name)]
        } else {
            lappend got $name "no call in the table"
        }
    }
    set got
}] {round2 8 floor2 6 ceil2 8 min 2 max 4 isdouble 1 isint 1 isodd 1 iseven 1 pi 1 e 1}
case comment {list [/#] [/# a {b c} [set x 1]] $x} {{} {} 1}

# ---- expr functions -------------------------------------------------------

# Two-argument functions read both of their arguments from the
# interpreter's own argument records (8.3's records are shorter than 8.4's).
case round2-int      {expr {round2(7, 2)}}        8
case round2-neg      {expr {round2(-7, 2)}}       -6
case round2-double   {expr {round2(7.5, 5)}}      10.0
case round2-half     {expr {round2(7.2, 0.5)}}    7.0
case round2-zero     {expr {round2(7, 0)}}        0
case floor2-neg      {expr {floor2(-7, 2)}}       -8
case floor2-negstep  {expr {floor2(7, -2)}}       8
case ceil2-double    {expr {ceil2(17.3, 0.5)}}    17.5
case ceil2-int       {expr {ceil2(17, 5)}}        20
case min-int         {expr {min(3, -2)}}          -2
case max-int         {expr {max(3, -2)}}          3
case both-args       {expr {round2(7, 2) + floor2(9, 4) * 100}} 808
case round2-string -error {expr {round2("a", 1)}} {argument to math function didn't have numeric value}
case isdouble        {list [expr {isdouble(2)}] [expr {isdouble(2.0)}]} {0 1}
case isint           {list [expr {isint(2)}] [expr {isint(2.0)}]}       {1 0}
case parity          {list [expr {isodd(3)}] [expr {isodd(2)}] [expr {iseven(4)}] [expr {iseven(3)}]} {1 0 1 0}
case parity-double -error {expr {isodd(1.5)}}     {Operand must be an integer}
case leading-zero -before 9.0 {expr {round2(15, 010)}} 16
case leading-zero -since 9.0  {list [expr {round2(15, 010)}] [expr {round2(15, 0o10)}]} {20 16}
case pi              {format %.10f [expr {pi()}]} 3.1415926536
case e               {format %.10f [expr {e()}]}  2.7182818285

# Argument counts are checked by the interpreter, in its own words.
case round2-many -before 8.5 -error {expr {round2(1, 2, 3)}} {too many arguments for math function}
case round2-many -since 8.5 -error  {expr {round2(1, 2, 3)}} {too many arguments for math function "round2"}
case round2-few -before 8.5 -error  {expr {round2(1)}}       {too few arguments for math function}
case round2-few -since 8.5 -error -match glob {expr {round2(1)}} {* arguments for math function "round2"}
case pi-args -before 8.5 -error     {expr {pi(1)}}           {too many arguments for math function}
case pi-args -since 8.5 -error      {expr {pi(1)}}           {too many arguments for math function "pi"}

# Tcl's own min() and max() (from 8.5) are left in place: any number of
# arguments, and the argument's own type.  Before, the library's
# two-argument functions answer with doubles for mixed arguments.
case minmax-mixed -before 8.5   {list [expr {max(3, 2.0)}] [expr {min(2, 3.0)}]} {3.0 2.0}
case minmax-mixed -since 8.5    {list [expr {max(3, 2.0)}] [expr {min(2, 3.0)}]} {3 2}
case minmax-three -before 8.5 -error {expr {min(3, 1, 2)}} {too many arguments for math function}
case minmax-three -since 8.5    {list [expr {min(3, 1, 2)}] [expr {max(1)}] [expr {max(1, 5, 2.5, 4)}]} {1 1 5}
case minmax-none -since 8.5 -before 9.0 -error -match glob {expr {max()}} {* arguments to math function "max"}
case minmax-none -since 9.0 -error {expr {max()}} {not enough arguments for math function "max"}
case minmax-word -since 8.5 -before 9.0 -error {expr {max("a", 1)}} {expected floating-point number but got "a"}
case minmax-word -since 9.0 -error {expr {max("a", 1)}} {expected number but got "a"}

# 64-bit integers (from 8.4): exact, never wrapped at 32 bits.
case wide-max -since 8.4       {expr {max(3000000000, 1)}}          3000000000
case wide-min -since 8.4       {expr {min(-3000000000, 1)}}         -3000000000
case wide-max2 -since 8.4      {expr {max(4294967296, 5)}}          4294967296
case wide-round2 -since 8.4    {expr {round2(3000000000, 1)}}       3000000000
case wide-ceil2 -since 8.4     {expr {ceil2(2147483647, 2)}}        2147483648
case wide-exact -since 8.4     {expr {round2(9007199254740993, 1)}} 9007199254740993
case wide-floor2 -since 8.4    {expr {floor2(9223372036854775807, 1)}} 9223372036854775807
case wide-beyond -since 8.4 -error {expr {ceil2(9223372036854775807, 2)}} {integer value too large to represent}
case wide-loop -since 8.4 {
    set r {}
    loop i 4294967295 4294967297 {lappend r $i}
    set r
} {4294967295 4294967296 4294967297}
case wide-loop-top -since 8.4 {
    set r {}
    loop i 9223372036854775806 9223372036854775807 {lappend r $i}
    set r
} {9223372036854775806 9223372036854775807}
case wide-loop-step -since 8.4 {
    set r {}
    loop i 4294967295 0 -1431655765 {lappend r $i}
    set r
} {4294967295 2863311530 1431655765 0}

# ---- throw and try ----------------------------------------------------

case throw-code {list [catch {throw {A B} msg} m] $m $::errorCode} {1 msg {A B}}
case throw-only-code {list [catch {throw MYCODE} m] $m $::errorCode} {1 {Exception 'MYCODE' thrown.} MYCODE}
case throw-info {catch {throw {A B} msg {info line}}; lindex [split $::errorInfo \n] 0} {info line}
case throw-again {
    set ::errorMsg oops
    list [catch {throw} m] $m
} {1 oops}
case throw-usage -error {throw a b c d} {wrong # args: should be "throw ?code? ?message? ?info?"}
case try-catch {try {error boom {} {E X}} catch E {set ::errorMsg}} boom
case try-catch-order {try {error boom {} {IOERR busy}} catch F* {set r f} catch IO* {set r io} catch * {set r any}} io
case try-catchall {try {error boom} catch {list c $::errorMsg}} {c boom}
case try-nomatch {list [catch {try {error boom {} E} catch NOPE {set r 1}} m] $m $::errorCode} {1 boom E}
case try-ok {try {set a 1} catch {set b 2}} 1
case try-catch-finally {
    set r {}
    list [try {error x} catch {lappend r c} finally {lappend r f}] $r
} {{c f} {c f}}
case try-usage -error {try} {wrong # args: should be "try script ?catch pattern script ...? ?catch script? ?finally script?"}
case try-usage-catch -error {try {error x} catch} {wrong # args: should be "try script ?catch pattern script ...? ?catch script? ?finally script?"}
case try-keyword -error {try body fetch p s} {Keyword 'catch' not found where expected.}

# From 8.6, Tcl's own try: the on/trap forms and [try body finally script]
# (whose body's result and code stand) are Tcl's; before, the library's.
case try-on -since 8.6  {try {error x} on error m {set m}} x
case try-trap -since 8.6 {try {error x {} {A B}} trap {A} {m o} {list $m [dict get $o -errorcode]}} {x {A B}}
case try-on -before 8.6 -error {try {error x} on error m {set m}} {Keyword 'finally' not found where expected.}
case try-finally -since 8.6 {list [try {set a 1} finally {set b 2}] $b} {1 2}
case try-finally -before 8.6 {list [try {set a 1} finally {set b 2}] $b} {2 2}
case try-finally-return -since 8.6 {
    proc zvF {} {try {return 1} finally {set x 2}}
    zvF
} 1
case try-finally-stack -since 8.6 -match glob {
    catch {try {error boom} finally {set x 1}}
    set ::errorInfo
} "boom\n    while executing\n\"error boom\"*"
case try-finally-error -since 8.6 {
    list [catch {try {error boom {} {B C}} finally {set x 1}} m] $m $::errorCode
} {1 boom {B C}}
# From 8.6, [throw type message] is Tcl's own throw, which checks the type.
case throw-empty-type -since 8.6 -error {throw {} foo} {type must be non-empty list}
case throw-empty-type -before 8.6 {list [catch {throw {} foo} m] $m $::errorCode} {1 foo {}}

# ---- loop, do, fincr ---------------------------------------------------------

case loop-int {set r {}; loop i 0 3 {lappend r $i}; set r} {0 1 2 3}
case loop-down {set r {}; loop i 3 0 -1 {lappend r $i}; set r} {3 2 1 0}
case loop-empty {set r {}; loop i 3 0 {lappend r $i}; set r} {}
case loop-double {set r {}; loop i 0 1 0.25 {lappend r $i}; set r} {0.0 0.25 0.5 0.75 1.0}
case loop-break {set r {}; loop i 0 9 {if {$i == 2} break; lappend r $i}; set r} {0 1}
case loop-continue {set r {}; loop i 0 3 {if {$i == 1} continue; lappend r $i}; set r} {0 2 3}
case loop-error {list [catch {loop i 0 3 {error "at $i"}} m] $m} {1 {at 0}}
case loop-infinite -error {loop i 0 1 0 {}} {Infinite loop}
case loop-number -error {loop i 0 a {}} {expected floating-point number but got "a"}
case loop-usage -error {loop} {wrong # args: should be "loop varName first last ?step? body"}
case do {set i 0; do {incr i} while {$i < 3}; set i} 3
case do-once {set i 5; do {incr i} while {$i < 3}; set i} 6
case do-break {set i 0; do {incr i; if {$i == 2} break} while 1; set i} 2
case do-usage -error {do {} until 1} {wrong # args: should be "do body while expr"}
case do-expr -error -match glob {do {} while {$nosuch}} {can't read "nosuch": no such variable}
case fincr {set x 1; list [fincr x 0.5] [fincr x] $x} {1.5 2.5 2.5}
case fincr-unset -error {fincr nosuch} {can't read "nosuch": no such variable}
case fincr-number -error {set x a; fincr x} {expected floating-point number but got "a"}
case fincr-usage -error {fincr} {wrong # args: should be "fincr varName ?value?"}

# From 8.6 the bodies of loop, do and try (in the library's syntax) and the
# condition of do are run non-recursively, so they may yield (the main
# build: the older one is built against headers without those entries).
case yield-loop -since 8.6 -main {
    coroutine zvC apply {{} {loop j 0 1 {yield $j}; return done}}
    set r [list [zvC] [zvC]]
} {1 done}
case yield-do -since 8.6 -main {
    set r [coroutine zvC apply {{} {set n 0; do {yield $n} while {[incr n] < 2}; return done}}]
    lappend r [zvC] [zvC]
} {0 1 done}
case yield-do-expr -since 8.6 -main {
    set r [coroutine zvC apply {{} {do {} while {[yield d]}; return done}}]
    lappend r [zvC 0]
} {d done}
case yield-try -since 8.6 -main {
    set r [coroutine zvC apply {{} {try {yield c; error x} catch {set ::errorMsg}}}]
    lappend r [zvC]
} {c x}

# ---- lists: lookup ----------------------------------------------------------

case linlist {list [linlist {a b c} b] [linlist {a b c} z]} {1 0}
case lnext {list [lnext {a b c} b] [lnext {a b c} c]} {c {}}
case lnext-missing -error {lnext {a b c} z} {element z not found in list}
case lprev {list [lprev {a b c} b] [lprev {a b c} a]} {a {}}
case linlist-usage -error {linlist {a b} c d} {wrong # args: should be "linlist list element"}
case lnext-badlist -error {lnext "\{a" a} {unmatched open brace in list}
case decode {list [decode b {a 1 b 2}] [decode z {a 1} dflt] [decode z {a 1}]} {2 dflt {}}
case decode-odd -error {decode a {a 1 b}} {List must have an even number of elements}
case decode-usage -error {decode a} {wrong # args: should be "decode expr list ?defaultValue?"}
case complete {list [complete ap {apple banana}] [complete apple {applesauce apple}]} {apple apple}
case complete-bad -error {complete x {apple banana}} {bad value "x": must be apple or banana}
case complete-usage -error {complete a} {wrong # args: should be "complete expr list"}

# ---- lists: editing -------------------------------------------------------------

case ldelete {list [ldelete {a b c d} 0 2] [ldelete {a b c d e} end-1] [ldelete {a b c} 7]} {{b d} {a b c e} {a b c}}
case ldelete-shared {set l {a b c}; list [ldelete $l 0] $l} {{b c} {a b c}}
case ldelete-index -error {ldelete {a b c} x} {bad index x: must be integer or end?-integer?}
case ldelete-usage -error {ldelete} {wrong # args: should be "ldelete list ?index ...?"}
case lextend {set l {a b}; list [lextend $l b c] $l} {{a b c} {a b}}
case lshrink {lshrink {a b a c} a} {b c}
case lchange {lchange {a b a} a x} {x b x}
case lchange-usage -error {lchange {a b} a} {wrong # args: should be "lchange list value1 value2 ?value1 value2 ...?"}
case lmirror {list [lmirror {a b c}] [lmirror {}] [lmirror {{a b} c}]} {{c b a} {} {c {a b}}}
case lmirror-usage -error {lmirror a b} {wrong # args: should be "lmirror list"}
case lmirror-long {
    set l {}
    for {set i 0} {$i < 600} {incr i} {lappend l $i}
    set m [lmirror $l]
    list [llength $m] [lindex $m 0] [lindex $m 255] [lindex $m 256] [lindex $m end] [lindex $l 0]
} {600 599 344 343 0 0}
case lassign {list [lassign {1 2 3} a b] $a $b} {3 1 2}
case lassign-badlist -error {lassign "\{a" x} {unmatched open brace in list}

# Tcl's own lassign (from 8.5) is left in place: it sets the variables
# that get no element to "" (tcltest relies on it).  Before, the library's
# leaves them alone.
case lassign-surplus -since 8.5 {lassign {} a b; list [info exists a] [info exists b] $a $b} {1 1 {} {}}
case lassign-surplus -before 8.5 {lassign {} a b; list [info exists a] [info exists b]} {0 0}
case lassign-rest -before 8.5 {lassign {1 2}} {1 2}
case lassign-rest -since 8.5 -before 8.6 -error {lassign {1 2}} {wrong # args: should be "lassign list varName ?varName ...?"}
case lassign-rest -since 8.6 {lassign {1 2}} {1 2}
case lassign-usage -before 8.5 -error {lassign} {wrong # args: should be "lassign list ?varName ...?"}
case lassign-usage -since 8.5 -before 8.6 -error {lassign} {wrong # args: should be "lassign list varName ?varName ...?"}
case lassign-usage -since 8.6 -error {lassign} {wrong # args: should be "lassign list ?varName ...?"}

# ---- lists: mapping, statistics, sets --------------------------------------------

case leval {leval {a bb ccc} {string length}} {1 2 3}
case leval-words {leval {{a b} c} {list x}} {{x a b} {x c}}
# The element's words are data: a newline or a line continuation at the
# end of the command text never makes them a command of their own.
case leval-data {
    set ::zvInjected 0
    list [leval [list {set ::zvInjected 1} alpha] "list\n"] [leval {{a b}} "list \\\n"] $::zvInjected
} {{{set ::zvInjected 1} alpha} {{a b}} 0}
case leval-usage -error {leval {a}} {wrong # args: should be "leval list command"}
case lstat {list [lstat count {1 2 3}] [lstat sum {1 2 3}] [lstat avg {1 2 3}] [lstat min {3 1 2}] [lstat max {3 1 2}]} {3 6.0 2.0 1.0 3.0}
case lstat-force {lstat count -force {1 2 x}} 2
case lstat-number -error {lstat count {1 2 x}} {expected floating-point number but got "x"}
case lstat-option -error {lstat m {1}} {ambiguous option "m": must be count, min, max, sum, or avg}
case lstat-usage -error {lstat count} {wrong # args: should be "lstat option ?-force? list"}
case lunion {list [lunion {b a} {a c} {}] [lunion {a B b}]} {{a b c} {B a b}}
case linter {list [linter {a b c} {b c d} {c d e}] [linter {a b} {}]} {c {}}
case lminus {lminus {a b c d} {a} {c}} {b d}
case lunion-usage -error {lunion} {wrong # args: should be "lunion list ?list ...?"}
case linter-badlist -error {linter {a b} {} "\{x"} {unmatched open brace in list}

# ---- options ------------------------------------------------------------------

case options {
    options o {-v -l 3} -verbose {-level *} {-mode {fast slow} slow}
    set r {}
    foreach name [lsort [array names o]] {lappend r $name $o($name)}
    set r
} {-level 3 -mode slow -verbose 1}
case options-rest {list [options -allowargs o {-x 1 rest -y} {-x *}] $o(-x)} {{rest -y} 1}
case options-nocomplain {list [options -nocomplain o {-x 1 rest -y} {-x *}] $o(-x)} {{rest -y} 1}
case options-bad -error {options o {-v rest} -verbose} {bad option "rest": must be -verbose}
case options-value -error {options o {-m x} {-m {fast slow}}} {bad value "x": must be fast or slow}
case options-missing -error {options o {-x} {-x *}} {Missing argument for last option}
case options-usage -error {options v} {wrong # args: should be "options ?-nocomplain|-allowargs? varName list optionSpec ?optionSpec ...?"}

# ---- binary data ---------------------------------------------------------------

case hexdump {hexdump abc} [list "000000  61 62 63                                         abc             "]
case hexdump-lines {lindex [hexdump [string repeat x 17]] 1} "000010  78                                               x               "
case hexdump-usage -error {hexdump} {wrong # args: should be "hexdump string"}
case hexdump-many {
    set d [hexdump [string repeat x 1100]]
    list [llength $d] [string length [lindex $d 63]] [lindex $d 64] [string length [lindex $d end]]
} [list 69 73 "000400  78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78  xxxxxxxxxxxxxxxx" 73]
case checksum {list [checksum abc] [checksum -size 16 abc] [checksum -size 32 abc]} {7908 7908 891568578}
case checksum-size -error {checksum -size 8 a} {Bad size value: Must be 16 or 32}
case checksum-option -error {checksum -x 16 a} {Unknown option: Must be -size.}
case checksum-usage -error {checksum} {wrong # args: should be "checksum ?-size 16|32? data"}
case hash {binary scan [hash abc] H* h; set h} ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad
case hash-usage -error {hash} {wrong # args: should be "hash data"}
case encrypt {binary scan [encrypt k abc] H* h; set h} 085c2ec7264a01b5
case cipher-round {decrypt secret [encrypt secret "some bytes \0\377"]} "some bytes \0\377"
case encrypt-key -error {encrypt {} abc} {Key length must be between 1 and 16 bytes}
case decrypt-length -error {decrypt k abc} {Data length must be a non-zero integer multiple of 8}
# A character above U+00FF: its low 8 bits before Tcl 9, Tcl's own refusal
# (as [binary] and [zlib] give it) from Tcl 9 on.
case bytes-high -before 9.0 {list [string compare [hash "A\u20acB"] [hash "A[format %c 172]B"]] [checksum "\u20ac"]} {0 172}
case bytes-high -since 9.0 -error {hash "A\u20acB"} {expected code point values below 0xff but value at byte offset 1 was 0x20ac}
case bytes-high-key -since 9.0 -error {encrypt "\u0141" abc} {expected code point values below 0xff but value at byte offset 0 was 0x141}
case encrypt-usage -error {encrypt k} {wrong # args: should be "encrypt key data"}
