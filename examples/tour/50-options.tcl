puts "== option parser"
show {
proc copy {args} {
    set files [options -allowargs opt $args -force {-mode {text binary} text} {-depth * 1}]
    list [lsort -stride 2 [array get opt]] $files
}
}
show {copy -f -mode bin -depth 3 a.txt b.txt}
show {copy -- -odd-name.txt}
show {copy -mode raw a.txt}
show {list [options -nocomplain o {-v x -q y} -v] [array get o]}
show {options o {-level} {-level *}}
