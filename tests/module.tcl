# module.tcl --
#
#   What the build says about the module it made: the module.txt that CMake
#   writes into each build folder ("key=value" lines: version, target, file,
#   path, file8, file9, folder, tcl).  The scripts take the module's name
#   and version from there, never from a copy of their own.  Written for
#   Tcl 8.2 and later (the portable table reads it too).
#
#     zvModule dir key        the value of key in dir/module.txt
#     zvModuleBeside file key the same, for the build folder that holds file
#     zvLibrary               the module the scripts test: the file
#                             $env(ZOVORMEL_LIBRARY), else the module of the
#                             build folder $env(ZOVORMEL_BUILD_DIR), else of
#                             the tree's build (build-tcl9 in Tcl 9)
#     zvInstalled             1 when the tests run against an installed copy
#                             instead (tests/all.tcl -installed sets
#                             $env(ZOVORMEL_INSTALLED): empty, or a folder
#                             put first on auto_path)
#     zvInstalledModule       {file version} of the installed copy that
#                             [package require zoVormel] loads

# The tree's tests folder, whatever the current folder becomes later.
set zvModuleHere [file dirname [info script]]
if {[string compare [file pathtype $zvModuleHere] relative] == 0} {
    set zvModuleHere [file join [pwd] $zvModuleHere]
}

proc zvModule {dir key} {
    set path [file join $dir module.txt]
    if {[catch {open $path r} f]} {
        error "no module.txt in \"$dir\": not a build folder of the module"
    }
    set text [read $f]
    close $f
    foreach line [split $text \n] {
        set at [string first = $line]
        if {$at > 0 && [string compare [string range $line 0 [expr {$at - 1}]] $key] == 0} {
            return [string range $line [expr {$at + 1}] end]
        }
    }
    error "module.txt in \"$dir\" has no $key"
}

proc zvModuleBeside {file key} {
    zvModule [file dirname $file] $key
}

proc zvLibrary {} {
    global env zvModuleHere
    if {[info exists env(ZOVORMEL_LIBRARY)]} {
        set library $env(ZOVORMEL_LIBRARY)
    } else {
        if {[info exists env(ZOVORMEL_BUILD_DIR)] && [string compare $env(ZOVORMEL_BUILD_DIR) ""] != 0} {
            set build $env(ZOVORMEL_BUILD_DIR)
        } elseif {[package vsatisfies [info tclversion] 9]} {
            set build [file join $zvModuleHere .. build-tcl9]
        } else {
            set build [file join $zvModuleHere .. build]
        }
        set library [file join $build [zvModule $build file]]
    }
    return [file normalize $library]
}

proc zvInstalled {} {
    global env
    info exists env(ZOVORMEL_INSTALLED)
}

# The package is required in a child interpreter, which keeps this one's
# commands as they are; the file is the one Tcl loaded for it.
proc zvInstalledModule {} {
    global env
    set i [interp create]
    if {[string compare $env(ZOVORMEL_INSTALLED) ""] != 0} {
        $i eval [list set auto_path [linsert [$i eval {set auto_path}] 0 $env(ZOVORMEL_INSTALLED)]]
    }
    if {[catch {$i eval {package require zoVormel}} version]} {
        interp delete $i
        error "no installed zoVormel to test: $version"
    }
    set library ""
    foreach pair [info loaded $i] {
        if {[string compare [lindex $pair 1] Zovormel] == 0} {
            set library [lindex $pair 0]
        }
    }
    interp delete $i
    if {[string compare $library ""] == 0} {
        error "package require zoVormel $version loaded no module"
    }
    list [file normalize $library] $version
}
