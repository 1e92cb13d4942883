# check.tcl --
#
#   The golden-output table: the outputs of encrypt, hash, both checksums,
#   hexdump, the set commands and lstat for the fixed inputs of inputs.txt,
#   as an x86-64 host gave them once, kept in outputs.txt.  Every host must
#   give exactly these outputs, and every ciphertext of the table must
#   decrypt back to its data, so a ciphertext made on any host decrypts on
#   any other.  hash and checksum must also read the same bytes from a
#   file, by name and as a channel.
#
#     tclsh check.tcl LIBRARY           checks LIBRARY against outputs.txt
#     tclsh check.tcl LIBRARY -write    writes outputs.txt from LIBRARY
#
#   Prints each difference and the totals; exits 1 when any output differs.
#   Data holding characters above U+00FF has records by version: Tcl 8
#   takes the low 8 bits of each character (lines tagged "tcl8"), Tcl 9
#   refuses the value with its own message (lines tagged "tcl9", the record
#   "refused" and the message).  So do lstat's records of lists with
#   numbers that have leading zeros (octal in Tcl 8, decimal in Tcl 9).
#   -write keeps the other version's lines.
#   The module is loaded into a child interpreter, so this one keeps Tcl's
#   own commands.  Written for Tcl 8.4 and later.

if {[llength $argv] < 1 || [llength $argv] > 2
        || ([llength $argv] == 2 && [lindex $argv 1] != "-write")} {
    puts stderr "usage: [info nameofexecutable] [info script] LIBRARY ?-write?"
    exit 2
}
set here [file dirname [info script]]
set library [lindex $argv 0]
set writing [expr {[llength $argv] == 2}]

set zv [interp create]
load $library Zovormel $zv

proc hexOf {bytes} {
    binary scan $bytes H* hex
    return $hex
}
# The bytes a string gives a command that takes byte arrays: the low 8
# bits of each character.
proc lowBytes {text} {
    set codes {}
    foreach char [split $text ""] {
        scan $char %c code
        lappend codes [expr {$code & 0xFF}]
    }
    binary format c* $codes
}
proc fromUtf8Hex {hex} {
    encoding convertfrom utf-8 [binary format H* $hex]
}

# ---- inputs --------------------------------------------------------------

set dataNames {}
set keyNames {}
set f [open [file join $here inputs.txt]]
while {[gets $f line] >= 0} {
    if {[string match "#*" $line] || [string trim $line] == ""} {
        continue
    }
    switch -- [lindex $line 0] {
        data {
            set name [lindex $line 1]
            lappend dataNames $name
            if {[lindex $line 2] == "text"} {
                set data($name) [fromUtf8Hex [lindex $line 3]]
            } else {
                set data($name) [binary format H* [lindex $line 3]]
            }
        }
        key {
            lappend keyNames [lindex $line 1]
            set key([lindex $line 1]) [binary format H* [lindex $line 2]]
        }
        list {
            set list([lindex $line 1]) [fromUtf8Hex [lindex $line 2]]
        }
        default {
            error "inputs.txt: unknown record \"[lindex $line 0]\""
        }
    }
}
close $f

# ---- the outputs, as this host gives them ----------------------------------

# One record per output: {kind arguments... output}.  Byte results and
# strings are hex (strings as their UTF-8 form); hexdump lines are plain
# text, one record per line.
# The version tag of records for data d, "" when every version gives them.
set tag ""
proc tagOf {d} {
    global data
    if {![regexp "\[^\u0000-\u00ff\]" $data($d)]} {
        return ""
    }
    if {[package vcompare [info tclversion] 9.0] >= 0} {
        return tcl9
    }
    return tcl8
}
# The version tag of lstat's records for list l: numbers with a leading
# zero are octal in Tcl 8 ("09" is none) and decimal in Tcl 9.
proc listTagOf {l} {
    foreach e $l {
        if {[regexp {^[ \t]*[-+]?0[0-9]} $e]} {
            if {[package vcompare [info tclversion] 9.0] >= 0} {
                return tcl9
            }
            return tcl8
        }
    }
    return ""
}
# The record of a command on data d: its output, or Tcl 9's refusal.
proc refusal {script} {
    global zv
    if {[catch {$zv eval $script} message]} {
        return [list refused $message]
    }
    return ""
}
proc outputs {} {
    global zv dataNames keyNames data key list
    set records {}
    foreach d $dataNames {
        set tag [tagOf $d]
        set prefix [expr {$tag == "" ? "" : [list $tag]}]
        # The long input only under the shortest and the longest key.
        if {$d == "b4133"} {
            set keys {k1 k16}
        } else {
            set keys $keyNames
        }
        foreach k $keys {
            set refused [refusal [list encrypt $key($k) $data($d)]]
            if {$refused != ""} {
                lappend records [concat $prefix [list encrypt $k $d] $refused]
                continue
            }
            lappend records [concat $prefix [list encrypt $k $d [hexOf [$zv eval [list encrypt $key($k) $data($d)]]]]]
        }
    }
    foreach d $dataNames {
        set tag [tagOf $d]
        set prefix [expr {$tag == "" ? "" : [list $tag]}]
        set refused [refusal [list hash $data($d)]]
        if {$refused != ""} {
            lappend records [concat $prefix [list hash $d] $refused]
            lappend records [concat $prefix [list checksum $d] [refusal [list checksum $data($d)]]]
            lappend records [concat $prefix [list hexdump $d] [refusal [list hexdump $data($d)]]]
            continue
        }
        lappend records [concat $prefix [list hash $d [hexOf [$zv eval [list hash $data($d)]]]]]
        lappend records [concat $prefix [list checksum $d \
            [$zv eval [list checksum $data($d)]] [$zv eval [list checksum -size 32 $data($d)]]]]
        set lines [$zv eval [list hexdump $data($d)]]
        lappend records [concat $prefix [list hexdump $d [llength $lines]]]
        set i 0
        foreach l $lines {
            lappend records [concat $prefix [list hexline $d $i $l]]
            incr i
        }
    }
    foreach names {s1 s2 s3 {s1 s2} {s2 s3} {s1 s2 s3} c1 {c1 c2} {c1 s3}} {
        set args {}
        foreach n $names {
            lappend args $list($n)
        }
        foreach command {lunion linter lminus} {
            set result [$zv eval [linsert $args 0 $command]]
            lappend records [list $command $names [hexOf [encoding convertto utf-8 $result]]]
        }
    }
    foreach {n force} {n1 -force n2 {} s1 -force} {
        foreach option {count min max sum avg} {
            set tag [listTagOf $list($n)]
            set prefix [expr {$tag == "" ? "" : [list $tag]}]
            lappend records [concat $prefix [list lstat $option $force $n [$zv eval [concat lstat $option $force [list $list($n)]]]]]
        }
    }
    return $records
}

set records [outputs]
set outputsFile [file join $here outputs.txt]
# The runs of lines tagged for the other version, in order: written again
# after the runs of this version's lines that they followed.
set ownTag [expr {[package vcompare [info tclversion] 9.0] >= 0 ? "tcl9" : "tcl8"}]
proc otherRuns {file ownTag} {
    set runs {}
    set run {}
    if {[catch {open $file} f]} {
        return {}
    }
    while {[gets $f line] >= 0} {
        set first [lindex $line 0]
        if {($first == "tcl8" || $first == "tcl9") && $first != $ownTag} {
            lappend run $line
        } elseif {[llength $run] > 0} {
            lappend runs $run
            set run {}
        }
    }
    if {[llength $run] > 0} {
        lappend runs $run
    }
    close $f
    return $runs
}
if {$writing} {
    set runs [otherRuns $outputsFile $ownTag]
    set f [open $outputsFile w]
    fconfigure $f -translation lf
    puts $f "# Golden outputs for inputs.txt, written by check.tcl -write; see check.tcl."
    set inOwn 0
    foreach record $records {
        set own [expr {[lindex $record 0] == $ownTag}]
        if {$inOwn && !$own && [llength $runs] > 0} {
            puts $f [join [lindex $runs 0] \n]
            set runs [lrange $runs 1 end]
        }
        set inOwn $own
        puts $f $record
    }
    foreach run $runs {
        puts $f [join $run \n]
    }
    close $f
    puts "[llength $records] records written to $outputsFile"
    exit 0
}

# ---- the check ---------------------------------------------------------------

set failed 0
set passed 0
proc differs {what want got} {
    global failed
    incr failed
    puts "DIFFERS $what"
    puts "  expected: $want"
    puts "  got:      $got"
}

# This version's records: the lines every version gives, and the lines
# tagged for this one.
set expected {}
set f [open $outputsFile]
while {[gets $f line] >= 0} {
    if {![string match "#*" $line] && [string trim $line] != ""} {
        set first [lindex $line 0]
        if {$first == "tcl8" || $first == "tcl9"} {
            if {$first != $ownTag} {
                continue
            }
        }
        lappend expected $line
    }
}
close $f
# Compared and used without the tag.
proc untagged {record} {
    if {[lindex $record 0] == "tcl8" || [lindex $record 0] == "tcl9"} {
        return [lrange $record 1 end]
    }
    return $record
}

# Record by record, so that a difference names its own input.
set count [llength $expected]
if {[llength $records] > $count} {
    set count [llength $records]
}
for {set i 0} {$i < $count} {incr i} {
    set want [lindex $expected $i]
    set got [lindex $records $i]
    if {[string compare $want $got] == 0} {
        incr passed
    } else {
        differs "record [expr {$i + 1}]" $want $got
    }
}

# The golden ciphertexts decipher to their data.
foreach record $expected {
    set record [untagged $record]
    if {[lindex $record 0] != "encrypt" || [lindex $record 3] == "refused"} {
        continue
    }
    set k [lindex $record 1]
    set d [lindex $record 2]
    set want [hexOf [lowBytes $data($d)]]
    if {[catch {$zv eval [list decrypt $key($k) [binary format H* [lindex $record 3]]]} plain]} {
        differs "decrypt $k $d" $want "error: $plain"
    } elseif {[string compare [hexOf $plain] $want] == 0} {
        incr passed
    } else {
        differs "decrypt $k $d" $want [hexOf $plain]
    }
}

# hash and checksum read the same bytes from a file, by name and as an open
# channel in binary mode, as from a value: every byte, CR, LF and ^Z
# included, whatever the host's text conventions.  Where the interpreter can
# make a temporary file (Tcl 8.6 on).
$zv eval {
    proc zvFromChannel {path args} {
        set f [open $path r]
        fconfigure $f -translation binary
        set code [catch {uplevel #0 [linsert $args end -channel $f]} result]
        close $f
        return -code $code $result
    }
}
# The record of kind for data read with the source words given.
proc fromSource {kind d args} {
    global zv
    if {$kind == "hash"} {
        return [list hash $d [hexOf [$zv eval [concat [list hash] $args]]]]
    }
    list checksum $d [$zv eval [concat [list checksum] $args]] \
        [$zv eval [concat [list checksum -size 32] $args]]
}
if {![catch {file tempfile path} f]} {
    close $f
    foreach record $expected {
        set record [untagged $record]
        set kind [lindex $record 0]
        if {($kind != "hash" && $kind != "checksum") || [lindex $record 2] == "refused"} {
            continue
        }
        set d [lindex $record 1]
        set f [open $path w]
        fconfigure $f -translation binary
        puts -nonewline $f [lowBytes $data($d)]
        close $f
        if {[catch {fromSource $kind $d -file $path} got] || [string compare $got $record] != 0} {
            differs "$kind -file $d" $record $got
        } else {
            incr passed
        }
        # The channel form, through a procedure that opens the file first.
        set viaChannel [list $kind $d]
        if {$kind == "hash"} {
            set code [catch {lappend viaChannel [hexOf [$zv eval [list zvFromChannel $path hash]]]} got]
        } else {
            set code [catch {
                lappend viaChannel [$zv eval [list zvFromChannel $path checksum]] \
                    [$zv eval [list zvFromChannel $path checksum -size 32]]
            } got]
        }
        if {$code || [string compare $viaChannel $record] != 0} {
            differs "$kind -channel $d" $record $got
        } else {
            incr passed
        }
    }
    file delete $path
}

puts "golden table, Tcl [info patchlevel] on $tcl_platform(machine) ($tcl_platform(byteOrder)):\
      $passed passed, $failed differ"
exit [expr {$failed > 0}]
