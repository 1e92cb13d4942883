#!/usr/bin/env bash
# layouts.sh BUILD CACHE -- the install layouts that need a Tcl built from
# source (run by make install-layouts): make install into the prefix of
# that Tcl, then a plain package require in its tclsh, with nothing added
# to auto_path, gives the module of the build, and make uninstall leaves
# the prefix as it was.
#
#   Tcl 8.5.19 (make compat's, in BUILD/compat, built here when missing),
#   Tcl 8.6 from Debian's source package (built once into CACHE/tcl8.6) and
#   Tcl 9.0.4 (make tcl9's, in TCL9_BUILD, with the module built for it),
#   each with the package folder that its tclConfig.sh gives too; then both
#   majors into one folder, in either order, uninstalled in either order.
set -uo pipefail
mkdir -p "$1" "$2" && build=$(cd "$1" && pwd) && cache=$(cd "$2" && pwd) || exit 1
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${JOBS:-2}
started=$SECONDS
unset MAKEFLAGS MFLAGS MAKELEVEL
. "$root/tests/install/common.sh"
status=0
fail() { echo "FAILED: $*"; status=1; }

# ---- the interpreters ----------------------------------------------------------
# Tcl 8.5.19 as make compat builds it, so that each reuses the other's.
p85=$build/compat/tcl8.5.19
if [ ! -x "$p85/bin/tclsh8.5" ]; then
    [ -f "${TCL_SOURCES:-}/tcl8.5.19-src.tar.xz" ] ||
        { echo "make install-layouts: tcl8.5.19-src.tar.xz not in TCL_SOURCES=${TCL_SOURCES:-}" >&2; exit 1; }
    echo "make install-layouts: building Tcl 8.5.19 into $p85"
    rm -rf "$build/compat/src-8.5.19" && mkdir -p "$build/compat/src-8.5.19" &&
    tar xJf "$TCL_SOURCES/tcl8.5.19-src.tar.xz" -C "$build/compat/src-8.5.19" &&
    (cd "$build/compat/src-8.5.19/tcl8.5.19/unix" &&
     CONFIG_SHELL=/bin/bash bash ./configure --prefix="$p85" --enable-threads && make -j"$jobs" &&
     make install-binaries install-libraries) >"$build/compat/tcl8.5.19.log" 2>&1 ||
        { echo "make install-layouts: building Tcl 8.5.19 failed, see $build/compat/tcl8.5.19.log" >&2; exit 1; }
    rm -rf "$build/compat/src-8.5.19"
fi
# Tcl 8.6 from Debian's source, at a prefix of its own.
p86=$cache/tcl8.6
if [ ! -x "$p86/bin/tclsh8.6" ]; then
    tree=$("$root/tools/debian-source.sh" tcl8.6 "$cache/src") ||
        { echo "make install-layouts: the tcl8.6 source package cannot be had" >&2; exit 1; }
    echo "make install-layouts: building Tcl 8.6 from $(basename "$tree") into $p86"
    rm -rf "$cache/build-8.6" && cp -a "$tree" "$cache/build-8.6" &&
    (cd "$cache/build-8.6/unix" && ./configure --prefix="$p86" && make -j"$jobs" &&
     make install-binaries install-libraries) >"$cache/tcl8.6.log" 2>&1 ||
        { echo "make install-layouts: building Tcl 8.6 failed, see $cache/tcl8.6.log" >&2; exit 1; }
    rm -rf "$cache/build-8.6"
fi
# Tcl 9.0.4 and the module for it.
tcl9=${TCL9_BUILD:-$root/build-tcl9}
TCL_SOURCES="${TCL_SOURCES:-}" JOBS="$jobs" "$root/tools/tcl9.sh" "$tcl9" module >/dev/null ||
    { echo "make install-layouts: the Tcl 9 build failed" >&2; exit 1; }
tcl9=$(cd "$tcl9" && pwd)
p9=$tcl9/tcl
tclsh8=$(sed -n 's/^tclsh=//p' "$build/install.txt")

version=$(zv_info "$build" version) folder=$(zv_info "$build" folder)
file8=$(zv_info "$build" file) file9=$(zv_info "$tcl9" file)

# A package folder left in a cached prefix by an earlier run would hide
# what this one leaves.
for prefix in "$p85" "$p86" "$p9"; do
    if [ -e "$prefix/lib/$folder" ]; then
        echo "make install-layouts: $prefix/lib/$folder is left from an earlier run: remove it" >&2
        exit 1
    fi
done

# ---- the installs ----------------------------------------------------------------
# make install or uninstall of one build's module alone, with a tclsh, and
# the build whose install may share the folder.
records=()
mk() {
    local what=$1 from=$2 sh=$3 prefix=$4 peer=${5:-}
    make -s -C "$root" "$what" BUILD="$from" TCLSH="$sh" PREFIX="$prefix" INSTALL_WITH= INSTALL_PEERS="$peer" \
        >"$cache/make.log" 2>&1 ||
        { fail "make $what BUILD=$from TCLSH=$sh PREFIX=$prefix:"; cat "$cache/make.log"; return 1; }
}
# Whatever fails, no install of this run stays in a prefix.
trap 'for r in "${records[@]}"; do set -- $r; mk uninstall "$@" >/dev/null 2>&1; done' EXIT
install() { mk install "$@" && records+=("$*"); }
uninstall() { mk uninstall "$@"; }

# A plain package require in TCLSH (or, with a folder, from that folder on
# auto_path) gives this version and the module FILE of the package folder.
loads() {
    local sh=$1 dir=$2 file=$3 extra=${4:-} got
    if [ -n "$extra" ]; then
        got=$(printf 'lappend auto_path {%s}\n%s\n' "$extra" "$zv_require_script" | "$sh" 2>&1)
    else
        got=$(zv_loads "$sh")
    fi
    [ "$got" = "$(zv_expected_load "$version" "$dir/$file")" ] ||
        fail "$(basename "$sh")${extra:+ (auto_path $extra)}: package require gave \"$got\", expected $dir/$file"
}

# One major into the prefix of its Tcl: the folder is where that tclsh
# looks (and where its tclConfig.sh says), and the uninstall leaves the
# prefix as it was.
for layout in "8.5 $build $p85/bin/tclsh8.5 $p85 $file8" \
              "8.6 $build $p86/bin/tclsh8.6 $p86 $file8" \
              "9.0 $tcl9 $p9/bin/tclsh9.0 $p9 $file9"; do
    set -- $layout
    label=$1 from=$2 sh=$3 prefix=$4 file=$5
    before=$(zv_listing "$prefix")
    install "$from" "$sh" "$prefix" || continue
    dir=$(dirname "$(find "$prefix" -path "*/$folder/pkgIndex.tcl")")
    [ "$dir" = "$prefix/lib/$folder" ] || fail "Tcl $label: installed into $dir, not $prefix/lib/$folder"
    loads "$sh" "$prefix/lib/$folder" "$file"
    sed -e 's/^pkgpath=.*/pkgpath=config/' -e "s|^tclconfig=.*|tclconfig=$prefix/lib/tclConfig.sh|" \
        "$from/install.txt" >"$cache/install.txt"
    from_config=$(ZOVORMEL_INSTALL_PREFIX=$prefix "$sh" "$root/tools/install.tcl" folder "$cache/install.txt")
    [ "$from_config" = "$prefix/lib/$folder" ] || fail "Tcl $label: from its tclConfig.sh the folder is $from_config"
    uninstall "$from" "$sh" "$prefix"
    if [ "$(zv_listing "$prefix")" = "$before" ]; then
        echo "== Tcl $label at its prefix: $prefix/lib/$folder, loaded and removed"
    else
        fail "Tcl $label: the uninstall changed $prefix: $(diff <(echo "$before") <(zv_listing "$prefix") | tr '\n' ' ')"
    fi
done

# Both majors into one folder: into a new prefix, 8 then 9, uninstalled in
# the same order; into Tcl 9's prefix, 8 then 9, uninstalled 9 then 8; into
# Tcl 8.5's prefix, 9 then 8, uninstalled 9 then 8.  Each interpreter loads
# its own module from the folder in between, and after the first uninstall
# the other major's install still loads.
new=$cache/both-prefix
rm -rf "$new"
for combination in "$new 8 9 8 9" "$p9 8 9 9 8" "$p85 9 8 9 8"; do
    set -- $combination
    prefix=$1 order="$2 $3" removal="$4 $5"
    before=$(zv_listing "$prefix")
    sh8=$tclsh8; [ "$prefix" = "$p85" ] && sh8=$p85/bin/tclsh8.5
    for major in $order; do
        if [ "$major" = 8 ]; then
            install "$build" "$sh8" "$prefix" "$tcl9"
        else
            install "$tcl9" "$p9/bin/tclsh9.0" "$prefix" "$build"
        fi
    done
    dir=$prefix/lib/$folder
    [ "$(ls "$dir" | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' "$file8" "$file9" license.terms pkgIndex.tcl | LC_ALL=C sort | tr '\n' ' ')" ] ||
        fail "both into $dir (installed $order): $(ls "$dir" | tr '\n' ' ')"
    case $prefix in
        "$p9") loads "$p9/bin/tclsh9.0" "$dir" "$file9"; loads "$tclsh8" "$dir" "$file8" "$prefix/lib" ;;
        "$p85") loads "$p85/bin/tclsh8.5" "$dir" "$file8"; loads "$p9/bin/tclsh9.0" "$dir" "$file9" "$prefix/lib" ;;
        *) loads "$tclsh8" "$dir" "$file8" "$prefix/lib"; loads "$p9/bin/tclsh9.0" "$dir" "$file9" "$prefix/lib" ;;
    esac
    first=yes
    for major in $removal; do
        if [ "$major" = 8 ]; then
            uninstall "$build" "$sh8" "$prefix" "$tcl9"
            [ $first = yes ] && loads "$p9/bin/tclsh9.0" "$dir" "$file9" "$prefix/lib"
        else
            uninstall "$tcl9" "$p9/bin/tclsh9.0" "$prefix" "$build"
            [ $first = yes ] && loads "$sh8" "$dir" "$file8" "$prefix/lib"
        fi
        first=no
    done
    if [ "$(zv_listing "$prefix")" = "$before" ]; then
        echo "== both majors into $dir: installed $order, removed $removal, nothing left"
    else
        fail "both into $prefix (installed $order, removed $removal): left $(diff <(echo "$before") <(zv_listing "$prefix") | tr '\n' ' ')"
    fi
done
records=()
echo "make install-layouts: $((SECONDS - started)) s"
[ $status -eq 0 ] || { echo "make install-layouts: FAILED" >&2; exit 1; }
