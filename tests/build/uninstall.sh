#!/usr/bin/env bash
# uninstall.sh SOURCE BUILD -- make uninstall removes what the matching make
# install wrote, from the same DESTDIR, and the folders that install made:
# a staged install beside a "real" one (in a temporary prefix, never the
# system's) is removed without touching the real one, and the real one
# after it, up to the prefix folder its install made.
set -euo pipefail
src=$1 build=$2
unset MAKEFLAGS MFLAGS MAKELEVEL
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvinstall.XXXXXX")
real=$tmp/real stage=$tmp/stage
m() { make -s -C "$src" BUILD="$build" "$@"; }
# Whatever happens, no record of these installs stays in the build folder.
trap 'status=$?; m uninstall PREFIX="$real" DESTDIR="$stage" >/dev/null 2>&1 || true; m uninstall PREFIX="$real" >/dev/null 2>&1 || true; rm -rf "$tmp"; exit $status' EXIT
fail() { echo "FAILED: $*"; exit 1; }
listing() { (cd "$1" && find . | sort); }

m install PREFIX="$real" >/dev/null
m install PREFIX="$real" DESTDIR="$stage" >/dev/null
package=$(dirname "$(find "$real" -name pkgIndex.tcl)")
[ -f "$stage$package/pkgIndex.tcl" ] || fail "the staged install wrote no $stage$package/pkgIndex.tcl"
real_files=$(listing "$real")

m uninstall PREFIX="$real" DESTDIR="$stage" >/dev/null
[ "$(listing "$real")" = "$real_files" ] || fail "the uninstall of the staged install changed the real one"
[ ! -e "$stage" ] || fail "the staged uninstall left $(find "$stage" | tr '\n' ' ')"

# No install under that DESTDIR: it fails and removes nothing.
if m uninstall PREFIX="$real" DESTDIR="$tmp/other" >/dev/null 2>&1; then
    fail "an uninstall where nothing was installed succeeded"
fi
[ "$(listing "$real")" = "$real_files" ] || fail "an uninstall without an install changed the real one"

m uninstall PREFIX="$real" >/dev/null
[ ! -e "$real" ] || fail "the uninstall left $(find "$real" | tr '\n' ' ')"
[ -d "$tmp" ] || fail "the uninstall removed a folder the install did not make"

# A file that the install did not write keeps its folder and the parents.
m install PREFIX="$real" >/dev/null
touch "$package/notes.txt"
m uninstall PREFIX="$real" >/dev/null
[ "$(listing "$package")" = "$(printf '.\n./notes.txt')" ] ||
    fail "with a file of its own in the package folder: $(listing "$package" | tr '\n' ' ')"
echo "uninstall: the staged and the real install removed apart, each whole"
