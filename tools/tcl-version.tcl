# tcl-version.tcl -- prints the version of the Tcl that runs it (read by the
# build for what its tests can run).
puts [info tclversion]
