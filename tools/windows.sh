#!/usr/bin/env bash
# windows.sh BUILDDIR
#
#   The module as a Windows DLL, cross-built with MinGW-w64 and tested
#   under Wine:
#   1. Tcl for Windows, built once from Debian's tcl8.6 source package into
#      BUILDDIR/tcl (tclsh86.exe, tcl86.dll, libtclstub86.a);
#   2. the module's DLL (BUILDDIR/module/module.txt names it) cross-built
#      into BUILDDIR/module with the C++ runtime linked in, and installed
#      into that Tcl's lib/;
#   3. checks of the DLL's tables: its imports are system DLLs only, its
#      exports the two init procedures;
#   4. under Wine (prefix BUILDDIR/wine): package require through the
#      installed package index, the golden-output table, the portable case
#      table and the script tests that need no native peer.
#   Needs g++-mingw-w64-x86-64 (its posix thread model), wine64, dpkg-dev.
set -euo pipefail

build=${1:?usage: windows.sh BUILDDIR}
jobs=${JOBS:-2}
host=x86_64-w64-mingw32
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
tcl=$build/tcl
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine || true)
for tool in "$host-g++-posix" "$host-objdump" "$wine" dpkg-source; do
    command -v "$tool" >/dev/null || { echo "windows.sh: $tool is missing" >&2; exit 1; }
done

# ---- 1. Tcl for Windows -----------------------------------------------------------
if [ ! -f "$tcl/lib/libtclstub86.a" ] || [ ! -x "$tcl/bin/tclsh86.exe" ]; then
    tree=$("$source/tools/debian-source.sh" tcl8.6 "$build/source")
    echo "== building Tcl for Windows from $tree"
    (cd "$tree/win" &&
        CONFIG_SHELL=/bin/bash bash ./configure --host=$host --prefix="$tcl" \
            --enable-64bit --enable-threads >"$build/tcl-configure.log" &&
        make -j "$jobs" >"$build/tcl-make.log" 2>&1 &&
        make install >"$build/tcl-install.log" 2>&1) ||
        { echo "windows.sh: the Tcl build failed; see $build/tcl-*.log" >&2; exit 1; }
fi

# ---- 2. the module ----------------------------------------------------------------
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
module=$build/module
if [ ! -f "$module/CMakeCache.txt" ]; then
    cmake -S "$source" -B "$module" "${generator[@]}" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_CXX_COMPILER=$host-g++-posix \
        -DZOVORMEL_TESTS=OFF \
        -DTCL_INCLUDE_DIR="$tcl/include" \
        -DTCL_STUB_LIBRARY="$tcl/lib/libtclstub86.a" \
        -DTCLSH="$tcl/bin/tclsh86.exe" \
        -DCMAKE_INSTALL_PREFIX="$tcl"
fi
cmake --build "$module" -j "$jobs"
cmake --install "$module" >/dev/null
info() { sed -n "s/^$1=//p" "$module/module.txt"; }
dll=$(info path)

# The helper module of the script tests that makes an interpreter claim an
# older Tcl version, where the tests have it.
faketcl=
if [ -f "$source/tests/faketcl/faketcl.cpp" ]; then
    faketcl=$module/zvfaketcl.dll
    if [ ! "$faketcl" -nt "$source/tests/faketcl/faketcl.cpp" ]; then
        $host-g++-posix -std=c++20 -O2 -Wall -Wextra -shared -DUSE_TCL_STUBS -I"$tcl/include" \
            "$source/tests/faketcl/faketcl.cpp" "$tcl/lib/libtclstub86.a" \
            -static-libgcc -static-libstdc++ -static -o "$faketcl"
    fi
fi

# ---- 3. the DLL's tables -------------------------------------------------------------
status=0
table=$($host-objdump -p "$dll")
imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$table" | sort -u)
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' <<<"$table" | sort)
# System DLLs: those every Windows has.  Tcl is reached through its stubs
# table, and the C++ runtime, libgcc and winpthread are linked in.
foreign=$(grep -viE '^(kernel32|msvcrt|ucrtbase|ntdll|advapi32|user32|ws2_32|api-ms-win-.*)\.dll$' <<<"$imports" || true)
if [ -n "$foreign" ]; then
    echo "FAILED imports: $(basename "$dll") needs DLLs that Windows does not have: $(echo $foreign)"
    status=1
else
    echo "imports: $(echo $imports) (system DLLs only)"
fi
if [ "$(echo $exports)" != "Zovormel_Init Zovormel_SafeInit" ]; then
    echo "FAILED exports: $(echo $exports), expected Zovormel_Init Zovormel_SafeInit"
    status=1
else
    echo "exports: $(echo $exports)"
fi

# ---- 4. under Wine ----------------------------------------------------------------------
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's drive Z: is the root of this file system.
winpath() { echo "Z:$1"; }
tclsh() { "$wine" "$tcl/bin/tclsh86.exe" "$@" </dev/null; }
if [ ! -d "$WINEPREFIX" ]; then
    echo "== creating the Wine prefix $WINEPREFIX"
    tclsh "$(winpath /dev/null)" >/dev/null 2>&1 || true
fi

cat >"$build/require.tcl" <<EOF
# What the build says it made.
set want(version) {$(info version)}
set want(file) {$(info file)}
set want(folder) {$(info folder)}
EOF
cat >>"$build/require.tcl" <<'EOF'
# The installed package, found by package require through Tcl's own lib/.
set version [package require zoVormel]
set index [package ifneeded zoVormel $version]
set dll [file tail [lindex $index 1]]
set found [file tail [file dirname [lindex $index 1]]]
if {$version ne $want(version) || $dll ne $want(file) || $found ne $want(folder)
        || [checksum -size 32 123456789] != -873187034} {
    puts "FAILED package require: $version, $index"
    exit 1
}
puts "package require zoVormel: $version from lib/$found/$dll"
EOF
tclsh "$(winpath "$build/require.tcl")" || status=1
tclsh "$(winpath "$source/tests/golden/check.tcl")" "$(winpath "$dll")" || status=1
tclsh "$(winpath "$source/tests/portable/run.tcl")" "$(winpath "$dll")" || status=1

# The script tests, but threads.test (this Tcl has no Thread package) and
# package.test: its interpreters that claim Tcl 8.3, which has no wide
# integers, expect loop values beyond 32 bits to fit a long, and they are
# doubles where long is 32 bits wide.
# tcllib, the peer of hash.test, is pure Tcl: this machine's copy is used.
export ZOVORMEL_LIBRARY=$(winpath "$dll")
[ -n "$faketcl" ] && export ZOVORMEL_FAKETCL_LIBRARY=$(winpath "$faketcl")
tcllib=$(ls -d /usr/share/tcltk/tcllib* 2>/dev/null | head -1 || true)
[ -n "$tcllib" ] && export TCLLIBPATH=$(winpath "$tcllib")
failed=()
for test in "$source"/tests/*.test; do
    name=$(basename "$test" .test)
    case $name in
        threads|package) continue ;;
        control) [ -n "$faketcl" ] || continue ;;
        hash) [ -n "$tcllib" ] || continue ;;
    esac
    log=$build/test-$name.log
    # The test files are UTF-8, which is not the system encoding that
    # tclsh reads scripts in on Windows.  From the build folder, where
    # tcltest makes its temporary files.
    if (cd "$build" && tclsh -encoding utf-8 "$(winpath "$test")") >"$log" 2>&1; then
        echo "$(tr -d '\r' <"$log" | grep -E '^[a-z-]+\.test:[[:space:]]+Total' || echo "$name.test: passed")"
    else
        tr -d '\r' <"$log" | tail -40
        failed+=("$name")
        status=1
    fi
done
[ ${#failed[@]} -eq 0 ] || echo "FAILED script tests under Wine: ${failed[*]} (logs in $build)"
"${wine%/*}/wineserver" -k 2>/dev/null || true
exit $status
