# install.tcl -- installs the package of one build where the target Tcl
# looks for it, records what it wrote, and removes exactly that again.
#
#   tclsh install.tcl install CONFIG     the build's install step (cmake --install)
#   tclsh install.tcl uninstall CONFIG   make uninstall
#   tclsh install.tcl folder CONFIG      prints the package folder, installs nothing
#
# CONFIG is the build's install.txt ("key=value" lines that CMake writes).
# The prefix is ZOVORMEL_INSTALL_PREFIX (the install step sets it from
# CMAKE_INSTALL_PREFIX; for the uninstall, empty means the build's own
# prefix), the stage is DESTDIR, and ZOVORMEL_OTHER_MODULES names the
# modules of other builds to install beside this one, one path a line, and
# ZOVORMEL_PEER_RECORDS the records folders of the builds whose installs
# may share the place, one a line.
#
# Every path is kept as one string from the environment to the record and
# back: none is ever split, taken as a pattern or read as shell code,
# so any character but a newline may stand in it.  A path with a newline
# cannot be recorded one a line, and is refused.
#
# The record of an install lies in the build folder (records=), one file
# for each DESTDIR and prefix (named by the time and the process that made it):
#
#   destdir=<DESTDIR, absolute, or empty>
#   prefix=<the prefix>
#   file=<a file written, DESTDIR included>     each followed by
#   real=<the folder it lay in, symbolic links resolved>
#   folder=<a folder the install made>
#
# The uninstall removes the files of the record of its DESTDIR and prefix,
# then the folders while they are empty (deepest first), then the record;
# what the install of another build into the same place (the other major
# version's) still holds stays for that one's uninstall.
# It first checks the whole record: a line it cannot read, a path outside
# DESTDIR, a file whose folder now resolves elsewhere, a file that became a
# folder or a folder that became anything else makes it refuse, and it then
# removes nothing.
#
# Written for every tclsh from 8.4 on, which may run it as the target.
if {[package vcompare [info tclversion] 8.4] < 0} {
    puts stderr "zoVormel: installing needs a tclsh 8.4 or later, not [info patchlevel] ([info nameofexecutable])"
    exit 1
}

proc fail {message} {
    puts stderr "zoVormel [lindex $::argv 0]: $message"
    exit 1
}

proc readConfig {path} {
    if {[catch {open $path r} chan]} {
        fail "no install settings in \"$path\": configure the build first"
    }
    fconfigure $chan -encoding utf-8 -translation lf
    while {[gets $chan line] >= 0} {
        set at [string first = $line]
        if {$at > 0} {
            set ::config([string range $line 0 [expr {$at - 1}]]) [string range $line [expr {$at + 1}] end]
        }
    }
    close $chan
    foreach key {version folder module pkgindex licence manual records prefix libdir mandir installdir pkgpath tclconfig} {
        if {![info exists ::config($key)]} {
            fail "\"$path\" names no $key: configure the build again"
        }
    }
}

proc env {name} {
    if {[info exists ::env($name)]} {
        return $::env($name)
    }
    return ""
}

# A path as one clean absolute string: relative to the working folder,
# without doubled or trailing slashes and without "." components.  A ".."
# component is refused, as is a newline.  Plain string work: Tcl 8's
# [file join] would take a component "~x" as a home folder.
proc clean {path what} {
    if {[string first "\n" $path] >= 0 || [string first "\r" $path] >= 0} {
        error "$what \"$path\" holds a line break: it cannot be recorded"
    }
    if {[string index $path 0] ne "/"} {
        set path [pwd]/$path
    }
    set parts {}
    foreach part [split $path /] {
        if {$part eq "" || $part eq "."} {
            continue
        }
        if {$part eq ".."} {
            error "$what \"$path\" holds a \"..\" component"
        }
        lappend parts $part
    }
    return /[join $parts /]
}

# Whether path is top or lies below it.
proc under {path top} {
    if {$top eq "/"} {
        return 1
    }
    return [expr {$path eq $top || [string first $top/ $path] == 0}]
}

# A folder of the build's settings at the prefix given now: relative ones
# lie under it, and an absolute one under the prefix the build was
# configured for moves to the new prefix with it.
proc atPrefix {dir prefix} {
    if {$dir eq ""} {
        return ""
    }
    if {[string index $dir 0] ne "/"} {
        return [clean $prefix/$dir "folder"]
    }
    set dir [clean $dir "folder"]
    set configured [clean $::config(prefix) "configured prefix"]
    if {$configured ne "/" && [under $dir $configured]} {
        return [clean $prefix[string range $dir [string length $configured] end] "folder"]
    }
    return $dir
}

# The folders the target Tcl searches for packages: its $tcl_pkgPath when
# it runs this script, else TCL_PACKAGE_PATH of its tclConfig.sh (which
# Debian's wrapper computes with dpkg-architecture), else none.
proc packagePath {} {
    switch -- $::config(pkgpath) {
        tclsh {
            if {[info exists ::tcl_pkgPath]} {
                return $::tcl_pkgPath
            }
        }
        config {
            set file $::config(tclconfig)
            if {$file eq ""} {
                return {}
            }
            if {![file isfile $file]} {
                fail "no tclConfig.sh \"$file\" (TCL_CONFIG_SH)"
            }
            set script {. "$1" >/dev/null 2>&1 </dev/null; printf '%s' "$TCL_PACKAGE_PATH"}
            if {[catch {exec /bin/sh -c $script sh $file} value] || [string trim $value] eq ""} {
                puts stderr "zoVormel: \"$file\" gives no TCL_PACKAGE_PATH; installing into the library folder"
                return {}
            }
            if {[catch {lrange $value 0 end} list]} {
                set list [regexp -all -inline {[^ \t\n]+} $value]
            }
            return $list
        }
    }
    return {}
}

# The package folder for the prefix: ZOVORMEL_INSTALL_DIR where the build
# sets it; else the first folder the target Tcl searches that lies under
# the prefix's lib (or the library folder), where Tcl looks for compiled
# packages; else the library folder itself, as Tcl's own extensions use.
proc packageFolder {prefix} {
    if {$::config(installdir) ne ""} {
        return [atPrefix $::config(installdir) $prefix]
    }
    set libdir [atPrefix $::config(libdir) $prefix]
    set tops [list [clean $prefix/lib "folder"] $libdir]
    foreach entry [packagePath] {
        if {[string index $entry 0] ne "/" || [catch {clean $entry "package path entry"} entry]} {
            continue
        }
        foreach top $tops {
            if {[under $entry $top]} {
                return $entry/$::config(folder)
            }
        }
    }
    return $libdir/$::config(folder)
}

proc places {} {
    set destdir [env DESTDIR]
    if {$destdir ne ""} {
        set destdir [clean $destdir "DESTDIR"]
        if {$destdir eq "/"} {
            set destdir ""
        }
    }
    set prefix [env ZOVORMEL_INSTALL_PREFIX]
    if {$prefix eq ""} {
        set prefix $::config(prefix)
    }
    return [list $destdir [clean $prefix "prefix"]]
}

# The folder that a path lies in, every symbolic link on the way resolved.
proc realFolder {path} {
    return [file normalize [file dirname $path]]
}

# ---- records -------------------------------------------------------------------

proc recordFiles {{dir ""}} {
    if {$dir eq ""} {
        set dir $::config(records)
    }
    if {![file isdirectory $dir]} {
        return {}
    }
    return [lsort [glob -nocomplain -types f -directory $dir *.rec]]
}

# Reads a record: a list of destdir, prefix, files (path real ...) and
# folders; an error for a line out of place.
proc readRecord {path} {
    set chan [open $path r]
    fconfigure $chan -encoding utf-8 -translation lf
    set lines [split [read $chan] \n]
    close $chan
    if {[lindex $lines end] eq ""} {
        set lines [lrange $lines 0 end-1]
    }
    if {[llength $lines] < 2 || ![regexp {^destdir=(.*)$} [lindex $lines 0] -> destdir]
            || ![regexp {^prefix=(.+)$} [lindex $lines 1] -> prefix]} {
        error "its first lines are not destdir= and prefix="
    }
    set files {}
    set folders {}
    for {set i 2} {$i < [llength $lines]} {incr i} {
        set line [lindex $lines $i]
        if {[regexp {^file=(.+)$} $line -> file]} {
            incr i
            if {![regexp {^real=(.+)$} [lindex $lines $i] -> real]} {
                error "file $file has no real= line after it"
            }
            lappend files $file $real
        } elseif {[regexp {^folder=(.+)$} $line -> folder]} {
            lappend folders $folder
        } else {
            error "line [expr {$i + 1}] is neither file=, real= nor folder=: \"$line\""
        }
    }
    return [list $destdir $prefix $files $folders]
}

# The record of this DESTDIR and prefix, or "" (in the records folder
# given, by default the build's own).
proc findRecord {destdir prefix {dir ""}} {
    foreach path [recordFiles $dir] {
        if {[catch {readRecord $path} record]} {
            continue
        }
        if {[lindex $record 0] eq $destdir && [lindex $record 1] eq $prefix} {
            return $path
        }
    }
    return ""
}

proc writeRecord {path destdir prefix files folders} {
    file mkdir [file dirname $path]
    set text "destdir=$destdir\nprefix=$prefix\n"
    foreach {file real} $files {
        append text "file=$file\nreal=$real\n"
    }
    foreach folder $folders {
        append text "folder=$folder\n"
    }
    set chan [open $path.[pid] w]
    fconfigure $chan -encoding utf-8 -translation lf
    puts -nonewline $chan $text
    close $chan
    file rename -force -- $path.[pid] $path
}

# ---- install ---------------------------------------------------------------------

# The folders on the way to dir that do not exist yet, deepest first.
proc missingFolders {dir} {
    set missing {}
    while {![file isdirectory $dir]} {
        if {[file exists $dir] || ![catch {file readlink $dir}]} {
            fail "\"$dir\" is in the way: it is not a folder"
        }
        lappend missing $dir
        set parent [file dirname $dir]
        if {$parent eq $dir} {
            break
        }
        set dir $parent
    }
    return $missing
}

proc install {} {
    foreach {destdir prefix} [places] break
    set package [packageFolder $prefix]
    set mann [atPrefix $::config(mandir) $prefix]/mann
    # What goes where: this build's module, those of other builds (one of
    # each name), the package index, the licence, the manual page.
    set copies {}
    set names {}
    foreach module [concat [list $::config(module)] [split [env ZOVORMEL_OTHER_MODULES] \n]] {
        if {$module eq "" || [lsearch -exact $names [file tail $module]] >= 0} {
            continue
        }
        if {![file isfile $module]} {
            fail "no module \"$module\": build it first (make)"
        }
        lappend names [file tail $module]
        lappend copies $module $package
    }
    lappend copies $::config(pkgindex) $package $::config(licence) $package $::config(manual) $mann
    foreach {source dir} $copies {
        if {![file isfile $source]} {
            fail "no \"$source\" to install"
        }
    }
    set made {}
    foreach dir [list $package $mann] {
        foreach folder [missingFolders $destdir$dir] {
            if {[lsearch -exact $made $folder] < 0} {
                lappend made $folder
            }
        }
    }
    set record [findRecord $destdir $prefix]
    set files {}
    set folders {}
    if {$record ne ""} {
        if {[catch {readRecord $record} old]} {
            fail "the record \"$record\" cannot be read ($old): remove it or the install by hand"
        }
        set files [lindex $old 2]
        set folders [lindex $old 3]
    } else {
        # Named by this process: installs that run at once never share one.
        set record [file join $::config(records) [clock seconds]-[pid].rec]
    }
    foreach folder $made {
        if {[lsearch -exact $folders $folder] < 0} {
            lappend folders $folder
        }
    }
    # Done step by step, so that the record holds what was written even
    # when a step fails.
    set failure ""
    foreach {source dir} $copies {
        set target $destdir$dir/[file tail $source]
        if {[catch {
            file mkdir $destdir$dir
            if {[file isdirectory $target]} {
                error "\"$target\" is a folder"
            }
            puts "-- Installing: $target"
            file copy -force -- $source $target
        } message]} {
            set failure $message
            break
        }
        set real [realFolder $target]
        set at [lsearch -exact $files $target]
        if {$at >= 0 && $at % 2 == 0} {
            set files [lreplace $files [expr {$at + 1}] [expr {$at + 1}] $real]
        } else {
            lappend files $target $real
        }
    }
    writeRecord $record $destdir $prefix $files $folders
    if {$failure ne ""} {
        fail $failure
    }
    puts "-- zoVormel $::config(version) installed into $destdir$package"
}

# ---- uninstall -------------------------------------------------------------------

# The records of other builds' installs into the same DESTDIR and prefix
# (ZOVORMEL_PEER_RECORDS: their records folders, one a line), each as
# {path contents}: both majors' builds install into one folder, and a file
# or folder that one of them still needs stays until its own uninstall.
proc peerRecords {destdir prefix} {
    set peers {}
    set own [file normalize $::config(records)]
    foreach dir [split [env ZOVORMEL_PEER_RECORDS] \n] {
        if {$dir eq "" || [file normalize $dir] eq $own} {
            continue
        }
        set path [findRecord $destdir $prefix $dir]
        if {$path ne "" && ![catch {readRecord $path} contents]} {
            lappend peers [list $path $contents]
        }
    }
    return $peers
}

proc uninstall {} {
    foreach {destdir prefix} [places] break
    set record [findRecord $destdir $prefix]
    if {$record eq ""} {
        fail "nothing installed from this build into prefix \"$prefix\" under DESTDIR \"$destdir\"\
              (no record of it in \"$::config(records)\"); nothing removed"
    }
    if {[catch {readRecord $record} contents]} {
        fail "the record \"$record\" cannot be read ($contents); nothing removed"
    }
    foreach {- - files folders} $contents break
    set doubts {}
    set top [expr {$destdir eq "" ? "/" : $destdir}]
    foreach {file real} $files {
        if {[catch {clean $file "path"} cleaned] || $cleaned ne $file || ![under $file $top] || $file eq $top} {
            lappend doubts "\"$file\" is not a clean path under \"$top\""
        } elseif {[file exists $file] || ![catch {file readlink $file}]} {
            if {[realFolder $file] ne $real} {
                lappend doubts "\"$file\" now lies in \"[realFolder $file]\", not in \"$real\""
            } elseif {[file type $file] eq "directory"} {
                lappend doubts "\"$file\" is a folder now"
            }
        }
    }
    foreach folder $folders {
        if {[catch {clean $folder "path"} cleaned] || $cleaned ne $folder || ![under $folder $top] || $folder eq "/"} {
            lappend doubts "\"$folder\" is not a clean path under \"$top\""
        } elseif {![catch {file lstat $folder stat}] && $stat(type) ne "directory"} {
            lappend doubts "\"$folder\" is no longer a folder"
        }
    }
    if {[llength $doubts]} {
        puts stderr "zoVormel uninstall: the record \"$record\" does not match what is there:"
        foreach doubt $doubts {
            puts stderr "  $doubt"
        }
        fail "not sure what the install wrote; nothing removed"
    }
    # What another build's install into the same place also wrote stays,
    # and the folders this install made pass to that install's record.
    set peers [peerRecords $destdir $prefix]
    set shared {}
    foreach peer $peers {
        foreach {file real} [lindex $peer 1 2] {
            lappend shared $file
        }
    }
    foreach {file real} $files {
        if {[lsearch -exact $shared $file] >= 0} {
            puts "-- Keeping: $file (another build's install wrote it too)"
        } elseif {[file exists $file] || ![catch {file readlink $file}]} {
            puts "-- Removing: $file"
            file delete -- $file
        }
    }
    # Deepest first: a folder's path is longer than its parent's.  One that
    # still holds files stays; where another build's install shares the
    # place, it passes to that install's record, whose uninstall removes
    # it once it is empty.
    set byLength {}
    foreach folder $folders {
        lappend byLength [list [string length $folder] $folder]
    }
    set kept {}
    foreach entry [lsort -integer -decreasing -index 0 $byLength] {
        set folder [lindex $entry 1]
        if {![file isdirectory $folder]} {
            continue
        }
        # Without -force, [file delete] removes an empty folder only.
        if {[catch {file delete -- $folder}]} {
            puts "-- Keeping: $folder (it holds files this install did not write)"
            lappend kept $folder
        } else {
            puts "-- Removing: $folder/"
        }
    }
    if {[llength $peers] && [llength $kept]} {
        foreach {path contents} [lindex $peers 0] break
        foreach {peerDestdir peerPrefix peerFiles peerFolders} $contents break
        foreach folder $kept {
            if {[lsearch -exact $peerFolders $folder] < 0} {
                lappend peerFolders $folder
            }
        }
        writeRecord $path $peerDestdir $peerPrefix $peerFiles $peerFolders
    }
    file delete -- $record
}

# ---- main ------------------------------------------------------------------------

if {[llength $argv] != 2 || [lsearch -exact {install uninstall folder} [lindex $argv 0]] < 0} {
    puts stderr "usage: tclsh install.tcl install|uninstall|folder CONFIG"
    exit 2
}
readConfig [lindex $argv 1]
if {[catch {
    switch -- [lindex $argv 0] {
        install {install}
        uninstall {uninstall}
        folder {
            foreach {destdir prefix} [places] break
            puts [packageFolder $prefix]
        }
    }
} message]} {
    fail $message
}
