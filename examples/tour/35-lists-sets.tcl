puts "== lists: mapping, statistics and sets"
show {leval {a bb ccc} {string length}}
show {leval {{1 2} {3 4 5}} {tcl::mathop::+}}
show {leval {{[exit]}} list                  ;# element words are data, never script}
show {lstat sum {1 2 3}}
show {lstat avg -force {x 4 y 6}}
show {lstat min {inf 5 -0.5}}
show {lstat count -force {1 two 3}}
show {lunion {b a} {a c} {10 9}}
show {linter {a b c d} {b c d e} {c d}}
show {lminus {c a b a} {a}}
show {lunion {a B b}                          ;# byte order: B sorts before a}
