# tour.tcl --
#
#   A short tour of zoVormel, run by `make demo`.  Each stretch lives in
#   examples/tour/ and is shown with its output.

# The build folder: ZOVORMEL_BUILD_DIR (make demo passes its BUILD), or
# build/ beside the examples.
if {[info exists env(ZOVORMEL_BUILD_DIR)] && $env(ZOVORMEL_BUILD_DIR) ne ""} {
    lappend auto_path [file normalize $env(ZOVORMEL_BUILD_DIR)]
} else {
    lappend auto_path [file join [file dirname [file normalize [info script]]] .. build]
}
puts "zoVormel [package require zoVormel]"

# Shows a script, then what it gives.
proc show {script} {
    set lines [split [string trim $script \n] \n]
    puts "% [join $lines "\n  "]"
    if {[catch {uplevel #0 $script} result]} {
        puts "  error: $result"
    } elseif {$result ne ""} {
        puts "  → $result"
    }
}

foreach stretch [lsort [glob -nocomplain -directory [file join [file dirname [info script]] tour] *.tcl]] {
    puts ""
    source $stretch
}
