# common.sh -- what the install tests share (sourced by tests/build/install-*.sh
# and tests/install/layouts.sh): the module's names from a build folder, a
# plain [package require] in an interpreter, and a listing of a folder.

# A key of BUILD/module.txt (version, file8, file9, folder ...).
zv_info() { sed -n "s/^$2=//p" "$1/module.txt"; }

# What a plain package require gives in TCLSH: the version, the checksum
# of "123456789" and the module file loaded, on one line.
zv_require_script='set v [package require zoVormel]
puts [list $v [checksum -size 32 123456789] [lindex [package ifneeded zoVormel $v] 1]]'

# The line a correct load prints: VERSION, CRC-32 of "123456789" as a
# signed 32-bit number, and FILE.
zv_expected_load() { printf '%s -873187034 %s\n' "$1" "$2"; }

zv_loads() { printf '%s\n' "$zv_require_script" | "$1" 2>&1; }

# The same, as if STAGE's copy of PREFIX lay at PREFIX: in a mount
# namespace, the staged PREFIX is laid over the real one (read only, the
# real one's files still seen), so that TCLSH searches exactly where it
# would after a real install, with nothing added to auto_path.  Where no
# mount namespace can be had, each auto_path entry is taken from the stage
# where the stage has it; zv_mapped says which is done.
zv_mapped=yes
unshare -m --propagation private true 2>/dev/null && zv_mapped=no
zv_staged_loads() {
    local tclsh=$1 stage=$2 prefix=$3
    if [ $zv_mapped = no ]; then
        [ -d "$prefix" ] || { echo "no folder $prefix to lay the stage over"; return; }
        printf '%s\n' "$zv_require_script" | unshare -m --propagation private sh -c \
            'mount -t overlay overlay -o "lowerdir=$1$2:$2" "$2" && exec "$3"' sh "$stage" "$prefix" "$tclsh" 2>&1
        return
    fi
    { printf 'set stage {%s}\n' "$stage"
      printf '%s\n' 'set mapped {}' \
        'foreach p $auto_path {if {[file isdirectory $stage$p]} {lappend mapped $stage$p} else {lappend mapped $p}}' \
        'set auto_path $mapped'
      printf '%s\n' "$zv_require_script"; } | "$tclsh" 2>&1
}

# Every path under DIR, relative to it, sorted (nothing when DIR is missing).
zv_listing() { [ -e "$1" ] && (cd "$1" && find . | LC_ALL=C sort); true; }
