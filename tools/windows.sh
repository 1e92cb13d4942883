#!/usr/bin/env bash
# windows.sh BUILDDIR
#
#   The module as a Windows DLL for Tcl 8.6 and for Tcl 9.0, cross-built
#   with MinGW-w64 and tested under Wine:
#   1. Tcl for Windows, each built once and kept: Tcl 8.6 from Debian's
#      tcl8.6 source package into BUILDDIR/tcl (tclsh86.exe, tcl86.dll,
#      libtclstub86.a), Tcl 9.0.4 from the archive in $TCL_SOURCES into
#      BUILDDIR/tcl9 (tclsh90.exe, tcl90.dll, libtclstub.a);
#   2. the module's DLLs, one against Tcl 8.6 in BUILDDIR/module and one
#      against Tcl 9 in BUILDDIR/module9 (module.txt in each names it), with
#      the C++ runtime linked in, each installed into its Tcl's lib/ with
#      the other DLL beside it: one folder, one package index for both;
#   3. checks of each DLL's name and tables: named as Tcl's own extensions
#      are on Windows (no "lib"; "tcl9" before the Tcl 9 build's name), its
#      imports are system DLLs only, its exports the two init procedures;
#   4. under Wine (prefix BUILDDIR/wine), in tclsh86.exe and tclsh90.exe:
#      package require through the installed package index and through the
#      one folder of the 8.6 install, the golden-output table, the portable
#      case table and the script tests that need no native peer.
#   Needs g++-mingw-w64-x86-64 (its posix thread model), wine64, dpkg-dev,
#   zip, and tcl9.0.4-src.tar.xz and tcllib-2.0-src.tar.xz in $TCL_SOURCES.
set -euo pipefail

build=${1:?usage: windows.sh BUILDDIR}
jobs=${JOBS:-2}
host=x86_64-w64-mingw32
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
tcl8=$build/tcl
tcl9=$build/tcl9
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine || true)
# zip: Tcl 9's build packs its script library with it (its own fallback,
# minizip, is not built when cross-compiling).
for tool in "$host-g++-posix" "$host-objdump" "$wine" dpkg-source zip; do
    command -v "$tool" >/dev/null || { echo "windows.sh: $tool is missing" >&2; exit 1; }
done
# archive NAME: the path of an archive in TCL_SOURCES, read only for what
# is not built or unpacked yet.
archive() {
    if [ ! -f "${TCL_SOURCES:-}/$1" ]; then
        echo "windows.sh: $1 not in TCL_SOURCES=${TCL_SOURCES:-} (give the folder of the archives as TCL_SOURCES=dir)" >&2
        return 1
    fi
    echo "$TCL_SOURCES/$1"
}

# ---- 1. Tcl for Windows -----------------------------------------------------------
# build_tcl NAME TREE PREFIX CONFIGURE-OPTION...: configures, builds and
# installs the Tcl source TREE for Windows into PREFIX.  Tcl's configure
# and makefiles leave their paths unquoted (a space or a "[" in them breaks
# the build), so TREE is copied into a scratch folder of a plain name,
# built and installed there, and the install moved to PREFIX: nothing of
# it that this script uses names its prefix.  Logs: NAME-*.log.
build_tcl() {
    local name=$1 tree=$2 prefix=$3 scratch
    shift 3
    scratch=$(mktemp -d /tmp/zv-tcl-windows.XXXXXX)
    if cp -a "$tree" "$scratch/src" &&
        (cd "$scratch/src/win" &&
            CONFIG_SHELL=/bin/bash bash ./configure --host=$host --prefix="$scratch/install" \
                "$@" >"$build/$name-configure.log" 2>&1 &&
            make -j "$jobs" >"$build/$name-make.log" 2>&1 &&
            make install >"$build/$name-install.log" 2>&1); then
        rm -rf "$prefix" && mv "$scratch/install" "$prefix" && rm -rf "$scratch"
    else
        rm -rf "$scratch"
        echo "windows.sh: the $name build failed; see $build/$name-*.log" >&2
        exit 1
    fi
}
if [ ! -f "$tcl8/lib/libtclstub86.a" ] || [ ! -x "$tcl8/bin/tclsh86.exe" ]; then
    tree=$("$source/tools/debian-source.sh" tcl8.6 "$build/source")
    echo "== building Tcl 8.6 for Windows from $tree"
    build_tcl tcl "$tree" "$tcl8" --enable-64bit --enable-threads
fi
# Tcl 9 keeps its script library in a zip archive inside tcl90.dll; its
# install puts the zlib1.dll and libtommath.dll of its own tree beside
# tclsh90.exe.
if [ ! -f "$tcl9/lib/libtclstub.a" ] || [ ! -x "$tcl9/bin/tclsh90.exe" ]; then
    tarball=$(archive tcl9.0.4-src.tar.xz)
    started=$SECONDS
    echo "== building Tcl 9.0.4 for Windows from $tarball"
    rm -rf "$build/source/tcl9.0.4" && mkdir -p "$build/source"
    tar xJf "$tarball" -C "$build/source" ||
        { echo "windows.sh: unpacking $tarball failed" >&2; exit 1; }
    build_tcl tcl9 "$build/source/tcl9.0.4" "$tcl9" --enable-64bit
    rm -rf "$build/source/tcl9.0.4"
    echo "== Tcl 9.0.4 for Windows ready ($((SECONDS - started)) s)"
fi
# tcllib 2.0's sha256, which hash.test compares the digests with in Tcl 9
# (pure Tcl: the archive's own module).
tcllib9=$build/tcllib9
if [ ! -f "$tcllib9/tcllib-2.0/modules/sha1/pkgIndex.tcl" ]; then
    tarball=$(archive tcllib-2.0-src.tar.xz)
    rm -rf "$tcllib9" && mkdir -p "$tcllib9"
    tar xJf "$tarball" -C "$tcllib9" --wildcards 'tcllib-2.0/modules/sha1/*' ||
        { echo "windows.sh: unpacking tcllib's sha256 failed" >&2; exit 1; }
fi

# ---- 2. the modules -----------------------------------------------------------------
module8=$build/module
module9=$build/module9
# build_module DIR TCL STUBLIBRARY TCLSH: configures DIR (once) and builds
# there the module against the Tcl for Windows in TCL.
build_module() {
    "$source/tools/cmake-folder.sh" "$1" -S "$source" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_CXX_COMPILER=$host-g++-posix \
        -DZOVORMEL_TESTS=OFF \
        -DTCL_INCLUDE_DIR="$2/include" \
        -DTCL_STUB_LIBRARY="$2/lib/$3" \
        -DTCLSH="$2/bin/$4" \
        -DCMAKE_INSTALL_PREFIX="$2"
    cmake --build "$1" -j "$jobs"
}
build_module "$module8" "$tcl8" libtclstub86.a tclsh86.exe
build_module "$module9" "$tcl9" libtclstub.a tclsh90.exe
info() { sed -n "s/^$2=//p" "$1/module.txt"; }
dll8=$(info "$module8" path)
dll9=$(info "$module9" path)
# Both builds are installed into each Tcl, as a user does who serves both
# from one folder: the package folder in lib/ gets the two DLLs and one
# package index (the same text from either build).
for prefix in "$tcl8" "$tcl9"; do
    cmake --install "$module8" --prefix "$prefix" >/dev/null
    cmake --install "$module9" --prefix "$prefix" >/dev/null
done

# The helper module of the script tests that makes an interpreter claim an
# older Tcl version, where the tests have it, for each Tcl.
# faketcl DLL TCL STUBLIBRARY: (re)builds DLL against the Tcl in TCL.
faketcl() {
    if [ ! "$1" -nt "$source/tests/faketcl/faketcl.cpp" ]; then
        $host-g++-posix -std=c++20 -O2 -Wall -Wextra -shared -DUSE_TCL_STUBS -I"$2/include" \
            "$source/tests/faketcl/faketcl.cpp" "$2/lib/$3" \
            -static-libgcc -static-libstdc++ -static -o "$1"
    fi
}
faketcl8= faketcl9=
if [ -f "$source/tests/faketcl/faketcl.cpp" ]; then
    faketcl8=$module8/zvfaketcl.dll
    faketcl9=$module9/zvfaketcl.dll
    faketcl "$faketcl8" "$tcl8" libtclstub86.a
    faketcl "$faketcl9" "$tcl9" libtclstub.a
fi

# ---- 3. the DLLs' names and tables ---------------------------------------------------
status=0
# The names that Tcl's own extensions have on Windows: no "lib", and
# "tcl9" before the name of the Tcl 9 build.
target=$(info "$module8" target)
for want in "$dll8=$target.dll" "$dll9=tcl9$target.dll"; do
    dll=${want%=*}
    if [ "$(basename "$dll")" != "${want##*=}" ]; then
        echo "FAILED name: $dll, expected ${want##*=}"
        status=1
    fi
done
for dll in "$dll8" "$dll9"; do
    table=$($host-objdump -p "$dll")
    imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$table" | sort -u)
    exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' <<<"$table" | sort)
    # System DLLs: those every Windows has.  Tcl is reached through its
    # stubs table, and the C++ runtime, libgcc and winpthread are linked in.
    foreign=$(grep -viE '^(kernel32|msvcrt|ucrtbase|ntdll|advapi32|user32|ws2_32|api-ms-win-.*)\.dll$' <<<"$imports" || true)
    if [ -n "$foreign" ]; then
        echo "FAILED imports: $(basename "$dll") needs DLLs that Windows does not have: $(echo $foreign)"
        status=1
    else
        echo "$(basename "$dll") imports: $(echo $imports) (system DLLs only)"
    fi
    if [ "$(echo $exports)" != "Zovormel_Init Zovormel_SafeInit" ]; then
        echo "FAILED exports: $(basename "$dll") exports $(echo $exports), expected Zovormel_Init Zovormel_SafeInit"
        status=1
    else
        echo "$(basename "$dll") exports: $(echo $exports)"
    fi
done

# ---- 4. under Wine ----------------------------------------------------------------------
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's drive Z: is the root of this file system.
winpath() { echo "Z:$1"; }
tclsh8() { "$wine" "$tcl8/bin/tclsh86.exe" "$@" </dev/null; }
tclsh9() { "$wine" "$tcl9/bin/tclsh90.exe" "$@" </dev/null; }
if [ ! -d "$WINEPREFIX" ]; then
    echo "== creating the Wine prefix $WINEPREFIX"
    tclsh8 "$(winpath /dev/null)" >/dev/null 2>&1 || true
fi

# require.tcl ?FOLDER?: package require, through Tcl's own lib/ or through
# the package index in FOLDER, loads this interpreter's build from a folder
# that holds the DLLs of both builds.
{
    echo "# What the builds say they made."
    echo "set want(version) {$(info "$module8" version)}"
    echo "set want(8) {$(info "$module8" file)}"
    echo "set want(9) {$(info "$module9" file)}"
    echo "set want(folder) {$(info "$module8" folder)}"
    cat <<'EOF'
set major [lindex [split [info tclversion] .] 0]
if {[llength $argv]} {
    set dir [lindex $argv 0]
    source [file join $dir pkgIndex.tcl]
    set how "the index in $dir"
} else {
    set how "Tcl's own lib/"
}
set version [package require zoVormel]
set loaded [lindex [info loaded] [lsearch -exact -index 1 [info loaded] Zovormel] 0]
set folder [file dirname $loaded]
set dlls [lsort [glob -nocomplain -tails -directory $folder *.dll]]
if {$version ne $want(version) || [file tail $loaded] ne $want($major)
        || [file tail $folder] ne $want(folder)
        || $dlls ne [lsort [list $want(8) $want(9)]]
        || [checksum -size 32 123456789] != -873187034} {
    puts "FAILED package require in Tcl [info patchlevel] through $how: $version from $loaded beside $dlls"
    exit 1
}
puts "package require zoVormel in Tcl [info patchlevel] through $how:\
      $version, [file tail $loaded] (beside [lsearch -inline -not $dlls [file tail $loaded]])"
EOF
} >"$build/require.tcl"
shared=$tcl8/lib/$(info "$module8" folder)
for major in 8 9; do
    tclsh$major "$(winpath "$build/require.tcl")" || status=1
    tclsh$major "$(winpath "$build/require.tcl")" "$(winpath "$shared")" || status=1
done

# Then in each Tcl: the golden table, the portable table and the script
# tests, but threads.test (these Tcls have no Thread package).
# tcllib, the peer of hash.test, is pure Tcl: in Tcl 8.6 this machine's
# copy, in Tcl 9 tcllib 2.0's.
tcllib8=$(ls -d /usr/share/tcltk/tcllib* 2>/dev/null | head -1 || true)
tcllib9=$tcllib9/tcllib-2.0/modules
failed=()
for major in 8 9; do
    eval "dll=\$dll$major faketcl=\$faketcl$major tcllib=\$tcllib$major"
    echo "== Tcl $major under Wine: $(basename "$dll")"
    tclsh$major "$(winpath "$source/tests/golden/check.tcl")" "$(winpath "$dll")" || status=1
    tclsh$major "$(winpath "$source/tests/portable/run.tcl")" "$(winpath "$dll")" || status=1
    export ZOVORMEL_LIBRARY=$(winpath "$dll")
    unset ZOVORMEL_FAKETCL_LIBRARY TCLLIBPATH
    [ -n "$faketcl" ] && export ZOVORMEL_FAKETCL_LIBRARY=$(winpath "$faketcl")
    # TCLLIBPATH is a Tcl list: its one folder with the characters that a
    # list would read escaped.
    [ -n "$tcllib" ] && export TCLLIBPATH=$(winpath "$tcllib" | sed 's/[][{}$;"\\ ]/\\&/g')
    for test in "$source"/tests/*.test; do
        name=$(basename "$test" .test)
        case $name in
            threads) continue ;;
            control) [ -n "$faketcl" ] || continue ;;
            hash) [ -n "$tcllib" ] || continue ;;
        esac
        log=$build/test$major-$name.log
        # The test files are UTF-8, which is not the system encoding that
        # Tcl 8.6 reads scripts in on Windows.  From the build folder, where
        # tcltest makes its temporary files.
        if (cd "$build" && tclsh$major -encoding utf-8 "$(winpath "$test")") >"$log" 2>&1; then
            echo "$(tr -d '\r' <"$log" | grep -E '^[a-z-]+\.test:[[:space:]]+Total' || echo "$name.test: passed")"
        else
            tr -d '\r' <"$log" | tail -40
            failed+=("$name.test (Tcl $major)")
            status=1
        fi
    done
done
[ ${#failed[@]} -eq 0 ] || echo "FAILED script tests under Wine: ${failed[*]} (logs in $build)"
"${wine%/*}/wineserver" -k 2>/dev/null || true
exit $status
