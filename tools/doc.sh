#!/usr/bin/env bash
# doc.sh OUT -- the HTML manual (run by make doc): OUT/zoVormel.html.
#
#   Tcl 9.0.4's own converter (tools/tcltk-man2html.tcl of its source
#   archive in $TCL_SOURCES, unpacked into OUT/src and run from there) turns
#   doc/zoVormel.n into HTML beside Tcl's own pages, so that the names of
#   Tcl's commands link to their pages.  It converts the pages of a Tcl
#   source tree and of the packages under its pkgs/: OUT/src is such a tree,
#   made of the parts it reads (Tcl's doc/, generic/tcl.h, README.md), with
#   the package as pkgs/zoVormelVERSION (a configure.ac that names it, its
#   doc/).  The whole converted tree is OUT/html; OUT/zoVormel.html is the
#   package's page with its links pointing into that tree.  Any warning the
#   converter gives about the page fails the run.  $TCLSH runs the
#   converter, which needs Tcl 8.6 or later.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1" && out=$(cd "$1" && pwd) || exit 1
tclsh=${TCLSH:-tclsh}
archive=${TCL_SOURCES:-}/tcl9.0.4-src.tar.xz
if [ ! -f "$archive" ]; then
    echo "make doc: tcl9.0.4-src.tar.xz not in TCL_SOURCES=${TCL_SOURCES:-} (give the folder of the archives as TCL_SOURCES=dir)" >&2
    exit 1
fi
# The converter needs Tcl 8.6 or later: TCLSH, else one on PATH (a tree
# configured for an older Tcl).
recent() { [ "$(echo 'puts [package vsatisfies [info tclversion] 8.6-]' | "$1" 2>/dev/null)" = 1 ]; }
if ! recent "$tclsh"; then
    given=$tclsh tclsh=
    for t in tclsh9.0 tclsh8.6 tclsh; do
        command -v "$t" >/dev/null 2>&1 && recent "$t" && { tclsh=$t; break; }
    done
    [ -n "$tclsh" ] || { echo "make doc: the converter needs Tcl 8.6 or later; $given is older and none is on PATH (give DOC_TCLSH=...)" >&2; exit 1; }
fi
version=$(sed -n 's/^project(zoVormel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "make doc: no version in $root/CMakeLists.txt" >&2; exit 1; }

src=$out/src
rm -rf "$src" "$out/html" "$out/zoVormel.html"
mkdir -p "$src"
tar xJf "$archive" -C "$src" 'tcl9.0.4/tools' 'tcl9.0.4/doc' 'tcl9.0.4/generic/tcl.h' 'tcl9.0.4/README.md' ||
    { echo "make doc: unpacking $archive failed" >&2; exit 1; }
pkg=$src/tcl9.0.4/pkgs/zoVormel$version
mkdir -p "$pkg/doc"
# The converter takes the package's name and version from AC_INIT, and
# counts a folder as a package where a configure script is beside it.
printf 'AC_INIT([zoVormel],[%s])\n' "$version" >"$pkg/configure.ac"
: >"$pkg/configure"
cp "$root/doc/zoVormel.n" "$pkg/doc/"

"$tclsh" "$src/tcl9.0.4/tools/tcltk-man2html.tcl" --tcl --srcdir="$src" --htmldir="$out/html" \
    >"$out/man2html.log" 2>&1
status=$?
# Its messages about a page begin with the page's name.
warnings=$(grep '^zoVormel:' "$out/man2html.log")
page=$(find "$out/html" -name zoVormel.html | head -n 1)
if [ $status -ne 0 ] || [ -n "$warnings" ] || [ -z "$page" ]; then
    echo "make doc: the converter (exit $status) says, in $out/man2html.log:" >&2
    grep -v '^\.*$' "$out/man2html.log" >&2
    exit 1
fi
wing=$(basename "$(dirname "$page")")
sed -e 's|href="\.\./|href="html/|g' \
    -e "s|href=\"index.html\"|href=\"html/$wing/index.html\"|g" \
    -e 's|href="zoVormel.html#|href="#|g' "$page" >"$out/zoVormel.html"
rm -rf "$src"
echo "make doc: $out/zoVormel.html (and the manual of Tcl $(basename "$archive" -src.tar.xz | sed 's/^tcl//') beside it in $out/html)"
