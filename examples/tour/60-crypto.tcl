puts "== hash and cipher"
show {binary scan [hash abc] H* hex; set hex}
show {string length [hash [string repeat x 100000]]}
show {set c [encrypt "my key" "attack at dawn"]; string length $c}
show {binary scan $c H* hex; set hex}
show {decrypt "my key" $c}
show {string equal [encrypt k data] [encrypt k\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA data]}
show {decrypt "my key" [string range $c 0 end-1]}
show {decrypt "wrong key" $c}
