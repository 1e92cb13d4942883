# channels.tcl --
#
# hash and checksum reading a channel (or a file), against Tcl's own read in
# the same place:
#
#   chan:file   files whose encoded characters end around a block of 262144
#               characters (unfinished sequences, lone lead bytes, CR, ^Z
#               last), read under random encodings, translations, buffer
#               sizes, start positions and eof characters: the digest and
#               the check must be those of [read], and the channel must be
#               left where [read] leaves it;
#   chan:fail   reflected channels that hand out random pieces and fail at a
#               random point in one of many ways (or, in non-blocking mode,
#               have nothing for a while): each call must end as [read]
#               ends, with its message, errorCode and errorInfo, and a close
#               afterwards must not raise the error again;
#   chan:limit  a time limit, a command limit, or cancellation (interp
#               cancel from a limit's handler) set while the read runs, or
#               the interpreter deleted by the channel's handler, in a child
#               or a safe child: the read must stop as a loop of
#               [read chan 262144] stops, with the same message and
#               errorCode (the source is long but bounded).

namespace eval ::fuzz::chan {
    # The channel target is taken at this share of the rate of the others:
    # each of its calls reads a megabyte or more.
    variable share 0.1
    variable dir {}
    variable encodings {}
    foreach e {utf-8 shiftjis euc-jp unicode utf-16 utf-16le cp1252 iso8859-1 big5 gb2312 iso2022-jp ascii} {
        if {$e in [encoding names]} {
            lappend encodings $e
        }
    }
    # The encoding of bytes as they are: Tcl 9 has no "binary" encoding.
    variable raw [expr {[package vsatisfies [package provide Tcl] 9-] ? "iso8859-1" : "binary"}]
    # Characters that each encoding has, several bytes long where it can.
    variable units {
        utf-8 {\u00e9 \u20ac \u65e5 a \u0100 \uffff} shiftjis {\u65e5 \u672c a \uff71}
        euc-jp {\u65e5 \u8a9e a} unicode {\u0141 a \u65e5} utf-16 {\u0141 a \u65e5}
        utf-16le {\u0141 a} cp1252 {a \u20ac \u00e9} iso8859-1 {a \u00ff}
        big5 {\u4e00 a} gb2312 {\u4e2d a} iso2022-jp {\u65e5 a} ascii {a b}
    }
    # Bytes that may be left over at the end.  Not three bytes of a
    # four-byte UTF-8 sequence: what Tcl 8.6 makes of those at the end
    # varies from one [read] to the next (it looks past its buffer).
    variable endings [list {} \xe2\x82 \xf0\x9f \xe2 \x82 \x81 \x82\xa0\x81 \x8e \xa4 \
        \x1b\x24 \x1b \r \r\n a\r \x00 \xff\xfe \xd8 \x1a \xe2\x82\xac\xe2]
    variable failures {
        {error "disk on fire"}
        {return -code error -errorcode {DISK FIRE 7} "disk on fire"}
        {throw {POSIX EIO {i/o error}} "lost sector"}
        {error ""}
        {error "two\nlines"}
        {return -code error -errorinfo "the handler's own info" "with info"}
        {return -code error -level 0 "level 0"}
        {return -code break}
        {return -code continue}
        {return -code return r}
        {return -code 5 five}
        {return [string repeat x 99999]}
        {expr {1 / 0}}
        {lindex}
        {error [string repeat "long message " 200]}
    }
    # What the child runs (plain Tcl, in namespace ::fzc).
    variable childSetup [::fuzz::readPart channels-child.tcl]
}

# A folder of this process for the file that each chan:file call writes.
proc ::fuzz::chan::setup {} {
    variable dir
    set tmp [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}]
    set dir [file join $tmp zvfuzz-chan-[pid]]
    file mkdir $dir
}

proc ::fuzz::chan::cleanup {} {
    variable dir
    if {$dir ne ""} {
        file delete -force $dir
    }
}

# Which of the kinds a call of the channel target is: mostly files, often
# failing channels, seldom limits (each of those reads megabytes).
proc ::fuzz::chan::kind {} {
    set r [expr {rand()}]
    return [expr {$r < 0.6 ? "file" : $r < 0.9 ? "fail" : "limit"}]
}

# A file of characters of an encoding that end around one or two blocks of
# 262144 characters, then bytes that may be left over, read from near its
# start under a random configuration, mostly with the file's own encoding.
proc ::fuzz::chan::fileWords {} {
    variable dir
    variable encodings
    variable units
    variable endings
    set encoding [expr {rand() < 0.4 ? "utf-8" : [::fuzz::pick $encodings]}]
    set piece {}
    for {set k [expr {1 + [::fuzz::rnd 5]}]} {$k > 0} {incr k -1} {
        append piece [::fuzz::pick [dict get $units $encoding]]
    }
    set chars [expr {262144 * (rand() < 0.8 ? 1 : 2) + [::fuzz::rnd 7] - 5}]
    set ending [::fuzz::pick $endings]
    set path [file join $dir data.bin]
    set config [list -encoding [expr {rand() < 0.7 ? $encoding : [::fuzz::pick $encodings]}] \
        -translation [::fuzz::pick {lf lf auto crlf cr}]]
    if {rand() < 0.3} {
        lappend config -buffersize [::fuzz::pick {1000 4096 65536 1048576}]
    }
    if {rand() < 0.1} {
        lappend config -eofchar [::fuzz::pick [list \x1a a \u00e9]]
    }
    if {rand() < 0.1} {
        lappend config -blocking 0
    }
    if {rand() < 0.05} {
        lappend config -translation binary
    }
    set offset [expr {rand() < 0.6 ? 0 : rand() < 0.8 ? [::fuzz::rnd 8] : [::fuzz::rnd 600000]}]
    return [list $path $encoding $piece $chars $ending $config $offset]
}

proc ::fuzz::chan::writeFile {path encoding piece chars ending} {
    set text [string range [string repeat $piece [expr {$chars / [string length $piece] + 1}]] 0 [expr {$chars - 1}]]
    set f [open $path wb]
    puts -nonewline $f [encoding convertto $encoding $text]$ending
    close $f
}

# item, or "a" and item where the bytes before it end in the lead of a
# four-byte UTF-8 sequence and item starts with a continuation byte: three
# bytes or more of such a sequence with the end of a driver read among them
# make Tcl 8.6's decoder look past its buffer, so that what [read] itself
# gives varies from one process to the next (see endings).
proc ::fuzz::chan::afterLead {items item} {
    for {set i [expr {[llength $items] - 1}]} {$i >= 0} {incr i -1} {
        set before [lindex $items $i]
        if {$before eq "EAGAIN" || [string match "ERROR *" $before]} continue
        if {[regexp {\xf0\x9f?$} $before] && [regexp {^[\x80-\xbf]} $item]} {
            return a$item
        }
        break
    }
    return $item
}

proc ::fuzz::chan::failWords {} {
    variable failures
    variable encodings
    variable raw
    variable endings
    set items {}
    set before [::fuzz::pick {0 1 100 4096 262143 262144 262145 300000 524288}]
    if {$before > 0} {
        set pad [string repeat a [expr {max(0, $before - 4)}]]
        lappend items $pad[::fuzz::pick $endings]
    }
    set config [list -encoding [::fuzz::pick [concat $encodings $raw]] -translation [::fuzz::pick {lf auto crlf binary}]]
    set blocking [expr {rand() < 0.7}]
    if {!$blocking} {
        lappend config -blocking 0
    }
    for {set n [::fuzz::rnd 5]} {$n > 0} {incr n -1} {
        switch -- [::fuzz::rnd [expr {$blocking ? 3 : 4}]] {
            0 {
                lappend items [list ERROR [::fuzz::pick $failures]]
            }
            1 {
                # Ending in a character of its own, so that no unfinished
                # four-byte sequence meets an end of the data (see endings).
                lappend items [::fuzz::chan::afterLead $items "[::fuzz::word bytes {}]a"]
            }
            2 {
                # An empty item is an end that is not final (the next read
                # goes on).  It follows a whole character: where the bytes
                # of an unfinished sequence are left in the buffer after a
                # full block at such an end, the one read that takes them
                # may take characters from beyond it.
                set ending [::fuzz::pick $endings]
                if {$ending eq ""} {
                    lappend items a
                }
                lappend items [::fuzz::chan::afterLead $items $ending]
            }
            3 {
                lappend items EAGAIN
            }
        }
    }
    if {rand() < 0.8} {
        lappend items [list ERROR [::fuzz::pick $failures]]
    }
    lappend items tail
    return [list $items $config [expr {$blocking ? 1 : 1 + [::fuzz::rnd 4]}]]
}

# An endless-looking stream of zero bytes for the limit calls: a reflected
# channel of this interpreter (no limit of the reader reaches its handler),
# bounded at blocks blocks of 262144 bytes.  With a victim, the handler
# deletes that interpreter at its read number at.
proc ::fuzz::chan::zeros {blocks {victim {}} {at 0}} {
    variable left
    variable doom
    set chan [chan create read ::fuzz::chan::zeroHandler]
    set left($chan) [expr {$blocks * 262144}]
    set doom($chan) [list $victim $at]
    fconfigure $chan -translation binary -buffersize 65536
    return $chan
}
proc ::fuzz::chan::zeroHandler {cmd chan args} {
    variable left
    variable doom
    switch -- $cmd {
        initialize {
            return {initialize finalize watch read}
        }
        finalize {
            unset left($chan) doom($chan)
        }
        read {
            lassign $doom($chan) victim at
            if {$victim ne "" && [incr at -1] == 0 && [interp exists $victim]} {
                interp delete $victim
            }
            lset doom($chan) 1 $at
            set n [expr {min([lindex $args 0], $left($chan))}]
            incr left($chan) -$n
            return [string repeat \x00 $n]
        }
    }
}
proc ::fuzz::chan::limitWords {} {
    set granularity [expr {1 + [::fuzz::rnd 8]}]
    set limit [::fuzz::pick [list time command lowered [list cancel {} {}] [list cancel -unwind {}] \
        [list cancel {} "stop [::fuzz::rnd 100]"] deleted]]
    return [list [::fuzz::pick {child safe}] $limit $granularity]
}

# How script ends in a fresh interpreter with the library, reading the zero
# stream (12 blocks) as $zero under the limit.
proc ::fuzz::chan::stopped {kind limit granularity script} {
    variable ::fuzz::opt
    set interp [::fuzz::libraryInterp {*}[expr {$kind eq "safe" ? "-safe" : ""}]]
    if {[lindex $limit 0] eq "deleted"} {
        # Deleted by the channel's handler at its read number granularity.
        set zero [zeros 12 $interp $granularity]
    } else {
        set zero [zeros 12]
    }
    interp share {} $zero $interp
    interp eval $interp [list set zero $zero]
    set past [expr {[clock seconds] - 1}]
    switch -- [lindex $limit 0] {
        time {
            interp limit $interp time -seconds $past -granularity $granularity
        }
        command {
            interp limit $interp command -value [expr {[interp eval $interp info cmdcount] + 3}] \
                -granularity $granularity
            set script "for {set i 0} {\$i < 5} {incr i} {}; $script"
        }
        lowered {
            interp limit $interp time -seconds $past -granularity $granularity -command [list ::zvOutcomes::commandLimitFrom $interp]
        }
        cancel {
            interp limit $interp time -seconds $past -granularity $granularity \
                -command [list ::zvOutcomes::cancelFrom $interp {*}[lrange $limit 1 2]]
        }
    }
    set code [catch {interp eval $interp $script} message options]
    if {[interp exists $interp]} {
        interp delete $interp
    }
    close $zero
    return [list $code $message [expr {$code == 1 ? [dict get $options -errorcode] : ""}]]
}

proc ::fuzz::chan::limitCall {kind limit granularity} {
    set loop [stopped $kind $limit $granularity {while {[read $zero 262144] ne ""} {}}]
    set faults {}
    if {[lindex $loop 0] == 0} {
        return [list "the loop of read was not stopped: $loop"]
    }
    foreach command {{hash -channel} {checksum -size 32 -channel}} {
        set mine [stopped $kind $limit $granularity "$command \$zero"]
        if {$mine ne $loop} {
            lappend faults "$command ended [list $mine], a loop of read [list $loop]"
        }
    }
    return $faults
}

# One call of the channel target.
proc ::fuzz::chan::call {child} {
    variable childSetup
    variable ::fuzz::opt
    variable ::fuzz::percmd
    if {![interp eval $child {namespace exists ::fzc}]} {
        interp eval $child $childSetup
    }
    set kind [kind]
    switch -- $kind {
        file {
            set words [fileWords]
            lassign $words path encoding piece chars ending config offset
            set script [list ::fzc::fileCall $path $config $offset]
            if {rand() < 0.15} {
                set script [list ::fzc::plainFile $path]
            }
        }
        fail {
            set words [failWords]
            set script [list ::fzc::failCall {*}$words]
        }
        limit {
            set words [limitWords]
        }
    }
    if {$opt(-log)} {
        puts stderr "call $::fuzz::calls: chan:$kind [join [lmap w $words {::fuzz::show $w}] { }]"
    }
    dict incr percmd chan:$kind
    if {$kind eq "file"} {
        writeFile {*}[lrange $words 0 4]
    }
    if {$kind eq "limit"} {
        set code [catch {limitCall {*}$words} faults]
    } else {
        set code [catch {interp eval $child $script} faults]
    }
    if {$code} {
        ::fuzz::fault [oneLine "failed: $faults"] chan:$kind $words
        return 0
    }
    dict incr percmd "chan:$kind ok"
    foreach f $faults {
        ::fuzz::fault [oneLine $f] chan:$kind $words
    }
    return 1
}

# A fault's text on one line (errorInfo has several), cut short.
proc ::fuzz::chan::oneLine {text} {
    set text [string map [list \n {\n} \r {\r} \t {\t}] $text]
    if {[string length $text] > 1500} {
        set text "[string range $text 0 1499]..."
    }
    return $text
}
