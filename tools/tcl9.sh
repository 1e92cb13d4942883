#!/usr/bin/env bash
# tcl9.sh BUILD ?module? -- the module for Tcl 9 and its whole suite in
# tclsh9.0 (run by make tcl9; with "module", by make compat, which wants
# the interpreter and the module only).
#
#   Builds Tcl 9.0.4 and Thread 3.0.6 once from the archives in
#   $TCL_SOURCES into BUILD/tcl (kept: a later run reuses them), unpacks the
#   one tcllib 2.0 module the tests compare with (sha256) into BUILD/tcllib,
#   builds the module against that Tcl in BUILD (BUILD/module.txt names it)
#   and runs there, in BUILD/tcl/bin/tclsh9.0: the tcltest files, the golden
#   table and the unit tests (CTest), then the portable table.
set -uo pipefail
mkdir -p "$1" && build=$(cd "$1" && pwd) || exit 1
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
cmake=${CMAKE:-cmake}
prefix=$build/tcl
tclsh=$prefix/bin/tclsh9.0
started=$SECONDS

# The archives are read only for what is not built or unpacked yet.
need() {
    local archive
    for archive in "$@"; do
        if [ ! -f "${TCL_SOURCES:-}/$archive" ]; then
            echo "make tcl9: $archive not in TCL_SOURCES=${TCL_SOURCES:-} (give the folder of the archives as TCL_SOURCES=dir)" >&2
            exit 1
        fi
    done
}

# Tcl 9.0.4 with Thread 3.0.6, unless both are there already.
if [ ! -x "$tclsh" ] || [ ! -d "$prefix/lib/thread3.0.6" ]; then
    need tcl9.0.4-src.tar.xz thread3.0.6-src.tar.xz
    log=$build/tcl.log
    rm -rf "$build/src" "$prefix"
    mkdir -p "$build/src"
    echo "make tcl9: building Tcl 9.0.4 and Thread 3.0.6 into $prefix (log: $log)"
    (
        tar xJf "$TCL_SOURCES/tcl9.0.4-src.tar.xz" -C "$build/src" &&
        tar xJf "$TCL_SOURCES/thread3.0.6-src.tar.xz" -C "$build/src" &&
        cd "$build/src/tcl9.0.4/unix" &&
        CONFIG_SHELL=/bin/bash bash ./configure --prefix="$prefix" &&
        make -j"$jobs" &&
        make install-binaries install-libraries install-headers &&
        cd "$build/src/thread3.0.6" &&
        ./configure --with-tcl="$prefix/lib" --prefix="$prefix" &&
        make -j"$jobs" &&
        # Thread's archive lacks the helper folder tclconfig/: name install.
        make install INSTALL="/usr/bin/install -c"
    ) >"$log" 2>&1 || { echo "make tcl9: building Tcl 9 failed, see $log" >&2; tail -20 "$log" >&2; exit 1; }
    rm -rf "$build/src"
    echo "make tcl9: Tcl 9.0.4 ready ($((SECONDS - started)) s)"
fi

# tcllib 2.0's sha256, which hash.test compares the digests with.
tcllib=$build/tcllib
if [ ! -f "$tcllib/tcllib-2.0/modules/sha1/pkgIndex.tcl" ]; then
    need tcllib-2.0-src.tar.xz
    rm -rf "$tcllib" && mkdir -p "$tcllib"
    tar xJf "$TCL_SOURCES/tcllib-2.0-src.tar.xz" -C "$tcllib" --wildcards 'tcllib-2.0/modules/sha1/*' ||
        { echo "make tcl9: unpacking tcllib's sha256 failed" >&2; exit 1; }
fi

# The module, the test helpers and the unit tests against Tcl 9.
CMAKE=$cmake "$root/tools/cmake-folder.sh" "$build" -S "$root" -DCMAKE_BUILD_TYPE=Release -DTCLSH="$tclsh" ||
    { echo "make tcl9: configuring against Tcl 9 failed" >&2; exit 1; }
targets=()
[ "${2:-}" = module ] && targets=(--target module)
"$cmake" --build "$build" -j "$jobs" "${targets[@]}" || { echo "make tcl9: the build failed" >&2; exit 1; }
module=$(sed -n 's/^path=//p' "$build/module.txt" 2>/dev/null)
[ -n "$module" ] && [ -f "$module" ] || { echo "make tcl9: no $module after the build" >&2; exit 1; }
[ "${2:-}" = module ] && exit 0

failed=0
export TCLLIBPATH="$tcllib/tcllib-2.0/modules"
(cd "$build" && ctest --output-on-failure -j "$jobs") || failed=1
echo "== $tclsh portable table"
"$tclsh" "$root/tests/portable/run.tcl" "$module" </dev/null || failed=1
echo "make tcl9: $((SECONDS - started)) s; module $module, interpreter $tclsh"
[ $failed -eq 0 ] || { echo "make tcl9: FAILED" >&2; exit 1; }
