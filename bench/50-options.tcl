# Option parsing: a procedure that parses its args (six words against five
# specs), written with [options], with tcllib's cmdline::getoptions and with
# the foreach/switch loop a Tcl programmer would write by hand.  Each variant
# returns the same two things: the options as a dict and the leftover words.

bench::section "option parser"

proc bench::withOptions {args} {
    set rest [options -allowargs opt $args \
                  -verbose {-level * 1} {-mode {fast slow} fast} {-depth * 0} -quiet]
    list [array get opt] $rest
}

proc bench::withSwitch {args} {
    array set opt {-level 1 -mode fast -depth 0}
    set rest {}
    set want {}
    foreach word $args {
        if {$want ne ""} {
            if {$want eq "-mode" && $word ni {fast slow}} {
                error "bad value \"$word\": must be fast or slow"
            }
            set opt($want) $word
            set want {}
            continue
        }
        if {[llength $rest] || ![string match -* $word]} {
            lappend rest $word
            continue
        }
        switch -exact -- $word {
            -verbose - -quiet { set opt($word) 1 }
            -level - -mode - -depth { set want $word }
            default { error "bad option \"$word\"" }
        }
    }
    if {$want ne ""} {
        error "Missing argument for last option"
    }
    list [array get opt] $rest
}

if {[catch {package require cmdline}]} {
    puts "  (tcllib's cmdline is not installed: that comparison is skipped)"
} else {
    proc bench::withCmdline {args} {
        array set opt [cmdline::getoptions args {
            {verbose "talk"} {level.arg 1 "level"} {mode.arg fast "fast or slow"}
            {depth.arg 0 "depth"} {quiet "say nothing"}
        }]
        list [array get opt] $args
    }
}

namespace eval bench {
    set words {-verbose -mode slow -level 3 input.txt}
    lappend words output.txt
    set ours [usec {withOptions {*}$words} 50000]
    if {[info commands withCmdline] ne ""} {
        compare "options, 6 words, 5 specs" $ours \
            "cmdline::getoptions" [usec {withCmdline {*}$words} 50000]
    }
    compare "options, 6 words, 5 specs" $ours \
        "foreach/switch loop" [usec {withSwitch {*}$words} 50000]
}
