# refused.tcl --
#
#   tclsh refused.tcl LIBRARY: loads a module built for another major
#   version of Tcl and prints the completion code, the message and what it
#   registered (nothing), for make compat to compare.

set code [catch {load [lindex $argv 0] Zovormel} message]
puts [list $code $message [info commands loop]]
