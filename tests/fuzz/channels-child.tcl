namespace eval ::fzc {
    variable queue
    variable at
    array set queue {}
    array set at {}
}
# A reflected channel handing out its items in order: an item
# EAGAIN is a moment with nothing to read, an item {ERROR script}
# evaluates the script.
proc ::fzc::queued {items config} {
    set chan [chan create read ::fzc::handler]
    set ::fzc::queue($chan) $items
    set ::fzc::at($chan) 0
    fconfigure $chan {*}$config
    return $chan
}
proc ::fzc::handler {cmd chan args} {
    switch -- $cmd {
        initialize {
            return {initialize finalize watch read blocking}
        }
        finalize {
            unset ::fzc::queue($chan) ::fzc::at($chan)
        }
        read {
            upvar 0 ::fzc::queue($chan) queue ::fzc::at($chan) at
            if {![llength $queue]} {
                return ""
            }
            set count [lindex $args 0]
            set item [lindex $queue 0]
            if {$item eq "EAGAIN"} {
                set queue [lrange $queue 1 end]
                return -code error EAGAIN
            }
            if {$at == 0 && [string match "ERROR *" $item] && [llength $item] == 2} {
                set queue [lrange $queue 1 end]
                eval [lindex $item 1]
            }
            set piece [string range $item $at [expr {$at + $count - 1}]]
            incr at $count
            if {$at >= [string length $item]} {
                set queue [lrange $queue 1 end]
                set at 0
            }
            return $piece
        }
    }
}
# How one command on chan ends, its own words written READ in
# errorInfo and reflected channel names RC; the data it gave is
# taken through hash, so that [read] compares with the others.
# In non-blocking mode what the commands must match is a loop of
# [read chan 262144] up to the first short block: where one [read]
# stops after a driver read that gave less than asked for, each
# block asks the channel anew.
proc ::fzc::readLoop {chan} {
    set text {}
    while 1 {
        if {[catch {read $chan 262144} block options]} {
            if {[dict exists $options -data]} {
                append text [dict get $options -data]
            }
            dict set options -data $text
            return -options $options $block
        }
        append text $block
        if {[string length $block] < 262144} {
            return $text
        }
    }
}
# The digest and the check of data, as the commands give them; in
# Tcl 9 data holding a character above U+00FF is refused (an error
# with TCL VALUE BYTES), as the commands refuse it.
proc ::fzc::digests {data} {
    list [binary encode hex [hash $data]] [checksum -size 32 $data]
}
# How a command ends where the data [read] gave (or, in Tcl 9, the
# data it read before its error) is refused: that refusal with its
# error code, without errorInfo, or nothing where it is not refused.
proc ::fzc::refusal {data} {
    if {[catch {::fzc::digests $data} message options]} {
        return [list 1 $message [dict get $options -errorcode] {}]
    }
    return {}
}
# For [read] and its loop, a refusal of the data (see refusal) is
# returned as the outcome, and ::fzc::refused holds the refusal of
# the data read before an error, which the commands may give in its
# place (they refuse a block before they read the next).
proc ::fzc::outcome {command chan} {
    set words [list {*}$command $chan]
    set code [catch {uplevel #0 $words} r options]
    set ::fzc::refused {}
    if {$code == 1 && [dict exists $options -data]} {
        set ::fzc::refused [::fzc::refusal [dict get $options -data]]
    }
    if {$code == 0} {
        if {[lindex $command 0] in {read ::fzc::readLoop}} {
            if {[set refused [::fzc::refusal $r]] ne ""} {
                return $refused
            }
            set r [::fzc::digests $r]
        } elseif {[lindex $command 0] eq "hash"} {
            set r [list [binary encode hex $r] {}]
        } else {
            set r [list {} $r]
        }
        return [list 0 $r [eof $chan] [fblocked $chan]]
    }
    # The traceback of the loop's [read] is the loop's own.
    set info {}
    if {$command ne "::fzc::readLoop"} {
        set info [string map [list "\"$words\"" {"READ"}] [dict get $options -errorinfo]]
    }
    regsub -all {rc[0-9]+} [list $code $r [dict get $options -errorcode] $info] RC report
    return $report
}
# The data that the two commands read from the file from offset
# under config must be what [read] gives (a loop of [read chan
# 262144] up to the first short block, in non-blocking mode: see
# readLoop), and they must leave the channel ([eof], [tell]) where
# that loop leaves it (one [read] may take a few more bytes that make
# no characters, an encoding's closing escape sequence).
proc ::fzc::fileCall {path config offset} {
    set faults {}
    set blocking [expr {"-blocking" ni $config}]
    set refused {}
    set alternative {}
    # Each command on a channel of its own: in Tcl 9 an encoding
    # error stays with the channel across a seek.
    foreach command {read loop hash checksum} {
        set f [open $path r]
        if {[catch {fconfigure $f {*}$config}]} {
            close $f
            return {}
        }
        seek $f $offset
        set code [catch {
            switch -- $command {
                read - loop {
                    set text [if {$command eq "read" && $blocking} {read $f} else {::fzc::readLoop $f}]
                    if {$command eq "read"} {
                        set refused [::fzc::refusal $text]
                    }
                    ::fzc::digests $text
                }
                hash {list [binary encode hex [hash -channel $f]] {}}
                checksum {list {} [checksum -size 32 -channel $f]}
            }
        } r options]
        if {$command eq "read" && $code == 1 && [dict exists $options -data]} {
            set alternative [lrange [::fzc::refusal [dict get $options -data]] 0 1]
        }
        if {$code} {
            # Each command's channel has a name of its own.
            regsub -all [string map {. \\.} $f] $r FILE r
        }
        set result($command) [list $code $r]
        set state($command) [list [eof $f] [tell $f]]
        catch {close $f}
    }
    if {$refused ne ""} {
        # (Tcl 9.)  Each command refuses the data [read] gave, where
        # the block holding the character ends: the channel is left
        # there.
        foreach command {hash checksum} {
            if {$result($command) ne [lrange $refused 0 1]} {
                lappend faults "$command -channel differs from the refusal of read's data:\
                    [lrange $refused 0 1], $command $result($command)"
            }
        }
        return $faults
    }
    if {[lindex $result(read) 0] != 0} {
        # (Tcl 9.)  [read] failed (an encoding error): each command
        # fails as it does, or refuses the data read before the
        # error, should that hold a character above U+00FF.
        foreach command {hash checksum} {
            if {$result($command) ne $result(read) && ($alternative eq "" || $result($command) ne $alternative)} {
                lappend faults "$command -channel differs from read: read $result(read)\
                    (or $alternative), $command $result($command)"
            }
        }
        return $faults
    }
    lassign [lindex $result(read) 1] digest crc
    foreach command {hash checksum} want [list [list $digest {}] [list {} $crc]] {
        if {$result($command) ne [list 0 $want] || $state($command) ne $state(loop)} {
            lappend faults "$command -channel differs from read: read $result(read) $state(read),\
                loop $state(loop), $command $result($command) $state($command)"
        }
    }
    return $faults
}
proc ::fzc::plainFile {path} {
    set f [open $path rb]
    set data [read $f]
    close $f
    set faults {}
    if {[hash -file $path] ne [hash $data]} {
        lappend faults "hash -file differs from the file's bytes"
    }
    if {[checksum -file $path] != [checksum $data]} {
        lappend faults "checksum -file differs from the file's bytes"
    }
    return $faults
}
# [read] (the loop of it in non-blocking mode), hash and checksum on
# three channels with the same items, calls times each (more than
# once in non-blocking mode); each call must end as the reference
# ends, and closing afterwards must give the same.
proc ::fzc::failCall {items config calls} {
    set faults {}
    set reference [expr {"-blocking" in $config ? "::fzc::readLoop" : "read"}]
    foreach command [list $reference {hash -channel} {checksum -size 32 -channel}] {
        set chan [::fzc::queued $items $config]
        set key [expr {$command eq $reference ? "read" : $command}]
        set out($key) {}
        set alternative($key) {}
        for {set i 0} {$i < $calls} {incr i} {
            lappend out($key) [::fzc::outcome $command $chan]
            lappend alternative($key) $::fzc::refused
        }
        set closed($key) [catch {close $chan} message]
        if {$closed($key)} {
            lappend closed($key) $message
        }
    }
    set read $out(read)
    foreach command {{hash -channel} {checksum -size 32 -channel}} {
        set mine $out($command)
        for {set i 0} {$i < $calls} {incr i} {
            set a [lindex $read $i]
            set b [lindex $mine $i]
            if {$reference ne "read" && [lindex $b 0] != 0} {
                set b [lreplace $b 3 3 {}]
            }
            if {[lindex $a 0] == 0 && [lindex $b 0] == 0 && [lindex $a 2] == 1 && [lindex $b 2] == 0} {
                # A channel without a position whose last block
                # ended where the decoder met the end, with whole
                # characters left in its buffer: the read that
                # takes them clears [eof], and meeting the end
                # again would mean reading on past an end that need
                # not be final.  The data is the same; [eof] is
                # true after the next read.
                set b [lreplace $b 2 2 1]
            }
            if {[lindex $a 0] == 0 && [lindex $b 0] == 0} {
                # The digest or the check of the same data.
                set k [expr {[lindex $command 0] eq "hash" ? 0 : 1}]
                set a [lreplace $a 1 1 [lindex $a 1 $k]]
                set b [lreplace $b 1 1 [lindex $b 1 $k]]
            }
            # (Tcl 9.)  Where the data is refused, the channel
            # is left after the block that held the character, so
            # the calls after it and the close are not compared.
            # Where [read] failed on data that holds such a
            # character, the command may refuse that data first.
            set refusedHere 0
            set alt [lindex $alternative(read) $i]
            if {[lindex $b 0] == 1 && [lindex $b 2] eq {TCL VALUE BYTES}} {
                set b [lreplace $b 3 3 {}]
                if {$alt ne "" && $b eq $alt} {
                    set a $alt
                }
                set refusedHere 1
            }
            if {$a ne $b} {
                lappend faults "call [expr {$i + 1}] of $command differs from read: read [list $a], $command [list $b]"
                break
            }
            if {$refusedHere || [lindex $a 2] eq {TCL VALUE BYTES}} {
                break
            }
        }
        if {$refusedHere || [lindex $a 2] eq {TCL VALUE BYTES}} {
            continue
        }
        if {$closed($command) ne $closed(read)} {
            lappend faults "close after $command gave $closed($command), after read $closed(read)"
        }
    }
    return $faults
}
