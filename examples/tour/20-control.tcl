puts "== exceptions and loops"
show {
try {
    throw {IOERR busy} "device busy"
} catch IO* {
    set r "I/O trouble: $errorMsg"
} catch {
    set r "something else"
} finally {
    set cleanedUp yes
}
list $r $cleanedUp
}
show {try {throw {APP late}} catch APP* {throw}}
show {try {error x} on error m {set m "Tcl's own syntax still answers: $m"}}
show {set seen {}; loop i 0 10 3 {lappend seen $i}; set seen}
show {set seen {}; loop i 10 1 ?2 {lappend seen $i}; set seen}
show {set seen {}; loop x 0 1 0.25 {lappend seen $x}; set seen}
show {set n 0; do {incr n} while {$n < 3}; set n}
show {set t 1; fincr t 0.5; fincr t}
