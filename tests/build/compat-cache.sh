#!/usr/bin/env bash
# compat-cache.sh SOURCE -- make compat uses its cache: with every
# interpreter built (stand-ins here, and a stand-in cmake), it asks for no
# source archive.
set -uo pipefail
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvcompat.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fake() { mkdir -p "$(dirname "$1")"; printf '#!/bin/sh\nexit 0\n' >"$1"; chmod +x "$1"; }
module() { mkdir -p "$1"; printf 'version=0.0\npath=%s\n' "$1/$2" >"$1/module.txt"; : >"$1/$2"; }
fake "$tmp/bin/tclsh"
fake "$tmp/bin/cmake"
for v in 8.2.3 8.3.5 8.4.20 8.5.19; do
    fake "$tmp/compat/tcl$v/bin/tclsh${v%.*}"
done
module "$tmp/compat/older" libzoVormel-older.so
module "$tmp/build" libzoVormel-main.so
fake "$tmp/tcl9/tcl/bin/tclsh9.0"
mkdir -p "$tmp/tcl9/tcl/lib/thread3.0.6" "$tmp/tcl9/tcllib/tcllib-2.0/modules/sha1"
: >"$tmp/tcl9/tcllib/tcllib-2.0/modules/sha1/pkgIndex.tcl"
: >"$tmp/tcl9/CMakeCache.txt"
: >"$tmp/tcl9/build.ninja"
module "$tmp/tcl9" libtcl9zoVormel-nine.so
TCL_SOURCES=$tmp/no-archives CMAKE=$tmp/bin/cmake TCL9_BUILD=$tmp/tcl9 JOBS=1 \
    bash "$src/tests/portable/compat.sh" "$tmp/build" "$tmp/compat" "$tmp/bin/tclsh" >"$tmp/out" 2>&1
if grep -q "TCL_SOURCES" "$tmp/out" || ! grep -q "Tcl 8.2.3 8.3.5 8.4.20 8.5.19 ready" "$tmp/out"; then
    echo "FAILED: with every interpreter built, make compat says:"
    cat "$tmp/out"
    exit 1
fi
echo "compat-cache: every interpreter from the cache, no archive asked for"
