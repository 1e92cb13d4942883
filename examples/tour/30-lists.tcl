puts "== lists: lookup and editing"
show {decode b {a 1 b 2 c 3}}
show {decode z {a 1 b 2} none}
show {complete ap {apple banana cherry}}
show {complete a {apple avocado}}
show {linlist {red green blue} green}
show {lnext {mon tue wed} tue}
show {lprev {mon tue wed} tue}
show {ldelete {a b c d e} 0 end end-1}
show {lextend {a b} b c}
show {lshrink {a b a c} a}
show {lchange {a b a} a x}
show {list [lassign {1 2 3 4} first second] $first $second}
show {lmirror {a b {c d}}}
show {set l {a b c}; list [ldelete $l 0] $l}
