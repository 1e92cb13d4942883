# Read by CMake on the standard input of the configured tclsh: the folders
# of that Tcl's headers and libraries as it was built ("include=..." and
# "lib=..."), empty where the interpreter cannot say (before 8.5).
set include ""
set lib ""
if {![catch {::tcl::pkgconfig get includedir,install} d]} {set include $d}
if {![catch {::tcl::pkgconfig get libdir,install} d]} {set lib $d}
puts "include=$include"
puts "lib=$lib"
