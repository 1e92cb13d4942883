#!/usr/bin/env bash
# compat.sh BUILD COMPAT TCLSH -- the portable case table in older Tcl
# interpreters (run by make compat).
#
#   Builds Tcl 8.2.3, 8.3.5, 8.4.20 and 8.5.19 once each from the archives
#   in $TCL_SOURCES into COMPAT (side by side), builds the module's older
#   build there (the module alone) against the 8.2.3 headers and stub
#   library, then runs tests/portable/run.tcl with the main build (BUILD)
#   in 8.3, 8.4, 8.5 and TCLSH, and with the older build in 8.2, 8.3 and
#   the later ones; the main build must refuse 8.2 with Tcl's own message.
#   Tcl 9.0.4 (make tcl9's, in TCL9_BUILD) runs the table with the module
#   built for it, and refuses the 8 module, as TCLSH refuses the 9 one.
#   With TCLSH_COMPAT="tclsh8.4 ..." the
#   named interpreters (and TCLSH) run the main build instead, and nothing
#   is built.
set -uo pipefail
build=$1 tclsh=$3
mkdir -p "$2" && compat=$(cd "$2" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${JOBS:-2}
# The four releases build at once: share the jobs among them.
tcl_jobs=$(( (jobs + 3) / 4 ))
cmake=${CMAKE:-cmake}
versions=(8.2.3 8.3.5 8.4.20 8.5.19)
started=$SECONDS

# The module, its version and its install folder, as the build names them.
info() { sed -n "s/^$2=//p" "$1/module.txt" 2>/dev/null; }
module=$(info "$build" path)
if [ -z "$module" ] || [ ! -f "$module" ]; then
    echo "make compat: no module in $build (make builds it)" >&2
    exit 1
fi
version=$(info "$build" version)

# Builds one Tcl release into $compat/tcl$1 unless it is there already.
build_tcl() {
    local v=$1 prefix=$compat/tcl$1 log=$compat/tcl$1.log
    [ -x "$prefix/bin/tclsh${v%.*}" ] && return 0
    rm -rf "$compat/src-$v" "$prefix"
    mkdir -p "$compat/src-$v"
    tar xJf "$TCL_SOURCES/tcl$v-src.tar.xz" -C "$compat/src-$v" || return 1
    local flags=()
    case $v in
        # Releases older than today's compilers and their defaults.
        8.2.*|8.3.*) flags=(CFLAGS="-O2 -std=gnu89 -fcommon -Wno-implicit-function-declaration -Wno-int-conversion") ;;
    esac
    (
        cd "$compat/src-$v/tcl$v/unix" &&
        CONFIG_SHELL=/bin/bash bash ./configure --prefix="$prefix" --enable-threads &&
        make -j"$tcl_jobs" "${flags[@]}" &&
        make install-binaries install-libraries
    ) >"$log" 2>&1 || { echo "make compat: building Tcl $v failed, see $log" >&2; return 1; }
    rm -rf "$compat/src-$v"
}

runs=()      # "tclsh library ?older?" for each run of the table
if [ -n "${TCLSH_COMPAT:-}" ]; then
    for named in $TCLSH_COMPAT; do
        if ! command -v "$named" >/dev/null; then
            echo "make compat: no interpreter \"$named\" (TCLSH_COMPAT)" >&2
            exit 1
        fi
        runs+=("$named $module")
    done
else
    # An archive is needed only for a release not built yet: with all of
    # them cached, none is.
    missing=()
    for v in "${versions[@]}"; do
        [ -x "$compat/tcl$v/bin/tclsh${v%.*}" ] || [ -f "${TCL_SOURCES:-}/tcl$v-src.tar.xz" ] ||
            missing+=("tcl$v-src.tar.xz")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "make compat: no older Tcl to test with: ${missing[*]} not in TCL_SOURCES=${TCL_SOURCES:-}" >&2
        echo "  (give the folder of the archives as TCL_SOURCES=dir, or name interpreters: TCLSH_COMPAT=\"tclsh8.4 tclsh8.5\")" >&2
        exit 1
    fi
    mkdir -p "$compat"
    pids=()
    for v in "${versions[@]}"; do
        build_tcl "$v" & pids+=($!)
    done
    failed=0
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    [ $failed -eq 0 ] || exit 1
    echo "make compat: Tcl ${versions[*]} ready in $compat ($((SECONDS - started)) s)"

    # The older build: the same sources against the 8.2 headers and stubs.
    tcl82=$compat/tcl8.2.3
    "$cmake" -S "$root" -B "$compat/older" -DCMAKE_BUILD_TYPE=Release -DZOVORMEL_TESTS=OFF \
        -DZOVORMEL_TCL_MIN_VERSION=8.2 -DTCL_INCLUDE_DIR="$tcl82/include" \
        -DTCL_STUB_LIBRARY="$tcl82/lib/libtclstub8.2.a" >"$compat/older.log" 2>&1 &&
        "$cmake" --build "$compat/older" -j "$jobs" --target module >>"$compat/older.log" 2>&1 ||
        { echo "make compat: the older build failed, see $compat/older.log" >&2; cat "$compat/older.log" >&2; exit 1; }
    older=$(info "$compat/older" path)
    runs+=("$compat/tcl8.2.3/bin/tclsh8.2 $module"
           "$compat/tcl8.3.5/bin/tclsh8.3 $module"
           "$compat/tcl8.4.20/bin/tclsh8.4 $module"
           "$compat/tcl8.5.19/bin/tclsh8.5 $module"
           "$compat/tcl8.2.3/bin/tclsh8.2 $older older"
           "$compat/tcl8.3.5/bin/tclsh8.3 $older older"
           "$compat/tcl8.4.20/bin/tclsh8.4 $older older"
           "$compat/tcl8.5.19/bin/tclsh8.5 $older older"
           "$tclsh $older older")
fi
runs+=("$tclsh $module")

# Tcl 9.0.4 and the module built for it (make tcl9's, built here when
# missing): its portable table, and the two refusals.
refusals=()
if [ -z "${TCLSH_COMPAT:-}" ]; then
    tcl9=${TCL9_BUILD:-$root/build-tcl9}
    TCL_SOURCES="$TCL_SOURCES" JOBS="$jobs" CMAKE="$cmake" "$root/tools/tcl9.sh" "$tcl9" module ||
        { echo "make compat: the Tcl 9 build failed" >&2; exit 1; }
    tcl9=$(cd "$tcl9" && pwd)
    module9=$(info "$tcl9" path)
    runs+=("$tcl9/tcl/bin/tclsh9.0 $module9")
    refusals=("$tcl9/tcl/bin/tclsh9.0 $module 8.x"
              "$tclsh $module9 9.0")
fi

failed=0
for run in "${runs[@]}"; do
    set -- $run
    echo "== $1 $(basename "$(dirname "$2")")/$(basename "$2") ${3:-}"
    "$1" "$here/run.tcl" "$2" ${3:+"$3"} </dev/null || failed=1
done
# A module built for the other major version is refused by the loader's
# stub check with Tcl's own message, registers nothing and crashes nothing.
for refusal in "${refusals[@]}"; do
    set -- $refusal
    echo "== $1 refuses $(basename "$2")"
    got=$("$1" "$here/refused.tcl" "$2" </dev/null 2>&1)
    want="1 {this extension is compiled for Tcl $3} {}"
    if [ "$got" = "$want" ]; then
        echo "refused as expected: $got"
    else
        echo "FAILED refusal: expected \"$want\", got \"$got\"" >&2
        failed=1
    fi
done
# Both modules installed into one folder: package require finds the right
# one in every interpreter.
if [ -n "${tcl9:-}" ]; then
    inst=$compat/install
    rm -rf "$inst"
    # Its own prefix gives it a record of its own (a real make install
    # keeps its record), removed with the uninstall below.
    ZOVORMEL_OTHER_MODULES="$module9" "$cmake" --install "$build" --prefix "$inst" >"$compat/install.log" 2>&1
    installed=$?
    if [ $installed -eq 0 ]; then
        dir=$(dirname "$(find "$inst" -name pkgIndex.tcl | head -n 1)")
        for sh in "$compat/tcl8.3.5/bin/tclsh8.3" "$compat/tcl8.4.20/bin/tclsh8.4" "$compat/tcl8.5.19/bin/tclsh8.5" \
                  "$tclsh" "$tcl9/tcl/bin/tclsh9.0"; do
            got=$(printf 'lappend auto_path %s\nputs [package require zoVormel]/[lmirror {a b}]\n' "$(dirname "$dir")" | "$sh" 2>&1)
            if [ "$got" = "$version/b a" ]; then
                echo "== $sh: package require zoVormel from $dir: $got"
            else
                echo "FAILED install: $sh says \"$got\"" >&2
                failed=1
            fi
        done
        # The uninstall removes it all, the folders it made too.
        ZOVORMEL_INSTALL_PREFIX="$inst" DESTDIR= "$(sed -n "s/^tclsh=//p" "$build/install.txt")" \
            "$root/tools/install.tcl" uninstall "$build/install.txt" \
            >>"$compat/install.log" 2>&1 && [ ! -e "$inst" ] ||
            { echo "FAILED uninstall from $inst, see $compat/install.log" >&2; failed=1; }
    else
        echo "FAILED install into $inst, see $compat/install.log" >&2
        failed=1
    fi
fi
echo "make compat: ${#runs[@]} runs and ${#refusals[@]} refusals in $((SECONDS - started)) s"
[ $failed -eq 0 ] || { echo "make compat: FAILED" >&2; exit 1; }
