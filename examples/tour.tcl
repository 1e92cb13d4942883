# tour.tcl --
#
#   A short tour of zoVormel, run by `make demo`.  Each stretch lives in
#   examples/tour/ and is shown with its output.

lappend auto_path [file join [file dirname [file normalize [info script]]] .. build]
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
