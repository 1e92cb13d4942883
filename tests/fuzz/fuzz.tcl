# fuzz.tcl --
#
#   Random calls of every command and expr function of the library, each
#   made under catch in a child interpreter that holds the library, with
#   checks of what must hold after any call:
#
#     - the child interpreter survives and answers;
#     - an error leaves a non-empty message (commands that hand on the
#       result of a script, and throw, may leave an empty one);
#     - list arguments held in variables are unchanged after the call;
#     - a command without side effects gives the same answer whether its
#       arguments are shared objects or unshared ones it may edit in place;
#     - encrypt/decrypt round-trip, and results have their documented shape.
#
#   loop, do and try are also called inside coroutines whose scripts yield,
#   resumed a few times and deleted when still suspended.  Callbacks that
#   complete with every code are run through loop, do, try and leval and
#   through Tcl's for, while, try and lmap, whose outcomes must agree, and
#   nested constructs run under interpreter limits and cancellation, which
#   they must not trap (see "completion codes and limits" below).
#
#   hash and checksum also read files and channels (encoded ones, failing
#   reflected ones, and under limits and cancellation), against what Tcl's
#   own read gives in the same place: see "channel sources" below.  In Tcl
#   9, where the commands refuse data holding a character above U+00FF,
#   the refusal of what read gives is what they must give.
#
#   Usage: tclsh fuzz.tcl ?-seed N? ?-calls N? ?-library file? ?-log 0|1?
#
#   The same seed gives the same sequence of calls; -log 1 prints each call
#   to stderr before it is made, which shows the call that brought a crash.
#   The last line of output is "fuzz-result seed calls faults {per-command}"
#   for run.tcl, which runs several seeds at once.
#
#   The parts, each sourced here in this order (the pools of words draw on
#   the seeded generator as they are made, so the order is part of the
#   replay):
#
#     words.tcl           random words of each kind, from pools
#     vocabulary.tcl      what each command takes, and the words of a call
#     child.tcl           the child's side of a call and its checks
#     runner.tcl          the fuzzing child, faults, and the run itself
#     channels.tcl        hash and checksum on files and channels, and
#     channels-child.tcl  the child's side of those
#     codes.tcl           callbacks completing with every code
#     limits.tcl          constructs under limits and cancellation

namespace eval fuzz {
    variable opt
    array set opt {-seed 1 -calls 100000 -library {} -log 0 -recycle 25000}
    variable faults 0
    variable calls 0
    variable percmd [dict create]
    variable child {}
}

proc ::fuzz::usage {} {
    puts stderr "usage: tclsh fuzz.tcl ?-seed N? ?-calls N? ?-library file? ?-log 0|1?"
    exit 2
}

# Defaults from the environment, for make fuzz-replay.
foreach {var key} {FUZZ_SEED -seed FUZZ_SEED_CALLS -calls FUZZ_LOG -log} {
    if {[info exists env($var)] && $env($var) ne ""} {
        set ::fuzz::opt($key) $env($var)
    }
}
foreach {key value} $argv {
    if {![info exists ::fuzz::opt($key)] || ![string is integer -strict $value] && $key ne "-library"} {
        ::fuzz::usage
    }
    set ::fuzz::opt($key) $value
}
if {[llength $argv] % 2} {
    ::fuzz::usage
}
source [file join [file dirname [info script]] .. module.tcl]
set ::fuzz::opt(-library) [expr {$::fuzz::opt(-library) eq "" ? [zvLibrary] : [file normalize $::fuzz::opt(-library)]}]
expr {srand($::fuzz::opt(-seed))}
set ::fuzz::here [file dirname [file normalize [info script]]]
source [file join $::fuzz::here present.tcl]
source [file join $::fuzz::here .. names.tcl]
source [file join $::fuzz::here .. outcomes.tcl]

# The text of a part that is evaluated in a child interpreter.
proc ::fuzz::readPart {name} {
    set f [open [file join $::fuzz::here $name]]
    set text [read $f]
    close $f
    return $text
}

foreach part {words vocabulary runner channels codes limits} {
    source [file join $::fuzz::here $part.tcl]
}
unset part

# Sourced with ::fuzzNoRun set, the procedures are defined and nothing runs.
if {![info exists ::fuzzNoRun]} {
    ::fuzz::run
    puts "fuzz: seed $::fuzz::opt(-seed): $::fuzz::calls calls, $::fuzz::faults faults"
    puts [list fuzz-result $::fuzz::opt(-seed) $::fuzz::calls $::fuzz::faults $::fuzz::percmd]
    exit [expr {$::fuzz::faults > 0}]
}
