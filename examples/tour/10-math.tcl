puts "== expr functions"
show {expr {round2(7, 2)}}
show {expr {floor2(-7, 2)}}
show {expr {ceil2(17.3, 0.5)}}
show {expr {ceil2(2147483647, 2)}}
show {expr {max(3, 2.0)}}
show {expr {min(3, 1, 2)}}
show {expr {isint(7) && isdouble(7.0)}}
show {expr {isodd(-3)}}
show {expr {pi() * 2}}
show {expr {e()}}
show {/# a comment that may stand where a command may}
