#!/usr/bin/env bash
# install-paths.sh SOURCE BUILD -- make install and make uninstall with
# prefixes and stages whose paths hold a space, a glob or list character, a
# brace, a "$", a quote or a "~": the install writes exactly where the path says;
# the uninstall removes exactly that and the folders it made, and leaves
# alone a foreign file beside the installed ones, another package in the
# stage and the files whose names the path would match as a pattern or
# split into.  An uninstall whose record no longer matches what is there
# refuses and removes nothing; a path that cannot be recorded is refused
# before anything is written; a TCLSH that names no interpreter is one line.
set -uo pipefail
src=$1 build=$2
unset MAKEFLAGS MFLAGS MAKELEVEL
. "$src/tests/install/common.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvpaths.XXXXXX")
m() { make -s -C "$src" BUILD="$build" TCL9_BUILD=/nonexistent "$@"; }
cleanups=()
trap 'for c in "${cleanups[@]}"; do eval "$c"; done >/dev/null 2>&1; rm -rf "$tmp"' EXIT
folder=$(zv_info "$build" folder) file=$(zv_info "$build" file)
# The package folder for /usr/local, as the build's tclsh gives it.
package=$(ZOVORMEL_INSTALL_PREFIX=/usr/local "${TCLSH:?the tclsh of the build}" "$src/tools/install.tcl" folder "$build/install.txt")
status=0
fail() { echo "FAILED: $*"; status=1; }

# A name for the path, and the decoys beside it: what it matches as a glob
# pattern, or what it is split into at a ";" or a space.
cases=(
    "sp ace"   "sp"
    "br[1]"    "br1"
    "cl]ose"   "cl"
    "st*r"     "st-r"
    "q?m"      "qxm"
    "cu{rly"   "cu"
    "se;mi"    "se"
    'do$llar'  "do"
    "qu'ote"   "qu"
    'dq"uote'  "dq"
    "~tilde"   "tilde"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    name=${cases[i]} decoy=${cases[i+1]}
    top=$tmp/$i
    mkdir -p "$top"
    echo precious >"$top/$decoy"
    mkdir -p "$top/$decoy.d" && echo precious >"$top/$decoy.d/keep"

    # As a prefix, created by the install.
    prefix=$top/$name/pre
    cleanups+=("m uninstall PREFIX='${prefix//\'/\'\\\'\'}'")
    if m install PREFIX="$prefix" >"$tmp/log" 2>&1; then
        want=$(printf '%s\n' . ./lib ./lib/"$folder" ./lib/"$folder/$file" ./lib/"$folder"/license.terms \
                   ./lib/"$folder"/pkgIndex.tcl ./share ./share/man ./share/man/mann ./share/man/mann/zoVormel.n | LC_ALL=C sort)
        [ "$(zv_listing "$prefix")" = "$want" ] || fail "prefix \"$name\": installed $(zv_listing "$prefix" | tr '\n' ' ')"
        echo mine >"$prefix/lib/$folder/notes.txt"
        m uninstall PREFIX="$prefix" >"$tmp/log" 2>&1 || { fail "make uninstall PREFIX=\"$prefix\":"; cat "$tmp/log"; }
        want=$(printf '%s\n' . ./lib ./lib/"$folder" ./lib/"$folder"/notes.txt)
        [ "$(zv_listing "$prefix")" = "$want" ] || fail "prefix \"$name\": the uninstall left $(zv_listing "$prefix" | tr '\n' ' ')"
    else
        fail "make install PREFIX=\"$prefix\":"; cat "$tmp/log"
    fi

    # As a stage that holds another package, created by the install.
    stage=$top/$name.stage
    other=$stage/usr/local/lib/tcltk/tcllib/pkgIndex.tcl
    mkdir -p "${other%/*}" && echo other >"$other"
    cleanups+=("m uninstall PREFIX=/usr/local DESTDIR='${stage//\'/\'\\\'\'}'")
    if m install PREFIX=/usr/local DESTDIR="$stage" >"$tmp/log" 2>&1; then
        [ -f "$stage$package/$file" ] || fail "stage \"$name\": no module in $stage$package"
        m uninstall PREFIX=/usr/local DESTDIR="$stage" >"$tmp/log" 2>&1 || { fail "make uninstall DESTDIR=\"$stage\":"; cat "$tmp/log"; }
        want=$(printf '%s\n' . ./usr ./usr/local ./usr/local/lib ./usr/local/lib/tcltk ./usr/local/lib/tcltk/tcllib \
                   ./usr/local/lib/tcltk/tcllib/pkgIndex.tcl)
        [ "$(zv_listing "$stage")" = "$want" ] || fail "stage \"$name\": the uninstall left $(zv_listing "$stage" | tr '\n' ' ')"
    else
        fail "make install DESTDIR=\"$stage\":"; cat "$tmp/log"
    fi
    [ "$(cat "$top/$decoy")$(cat "$top/$decoy.d/keep")" = preciousprecious ] || fail "\"$name\": the decoy $top/$decoy was changed"
done

# The package folder moved away and a link left in its place: the record
# no longer says where its files are, so nothing is removed.
prefix=$tmp/moved
m install PREFIX="$prefix" >/dev/null 2>&1 || fail "make install PREFIX=$prefix"
cleanups+=("m uninstall PREFIX='$prefix'")
mv "$prefix/lib/$folder" "$tmp/elsewhere" && ln -s "$tmp/elsewhere" "$prefix/lib/$folder"
before=$(zv_listing "$tmp")
if m uninstall PREFIX="$prefix" >"$tmp/log" 2>&1; then
    fail "an uninstall through a moved folder succeeded: $(cat "$tmp/log")"
fi
[ "$(zv_listing "$tmp")" = "$before" ] || fail "an uninstall that refused removed files"
grep -q "nothing removed" "$tmp/log" || fail "the refusal does not say that nothing was removed: $(cat "$tmp/log")"
rm "$prefix/lib/$folder" && mv "$tmp/elsewhere" "$prefix/lib/$folder"
m uninstall PREFIX="$prefix" >/dev/null 2>&1 && [ ! -e "$prefix" ] || fail "with the folder back, the uninstall did not remove it all"

# A path that holds a line break cannot be recorded one a line: refused by
# make install and by the install step itself, before anything is written.
prefix="$tmp/line
break"
for how in make cmake; do
    if [ $how = make ]; then
        m install PREFIX="$prefix" >"$tmp/log" 2>&1
    else
        DESTDIR=$prefix "${CMAKE:-cmake}" --install "$build" >"$tmp/log" 2>&1
    fi
    if [ $? -eq 0 ]; then
        fail "$how: an install into a path with a line break succeeded"
        m uninstall PREFIX="$prefix" >/dev/null 2>&1
    fi
    grep -q "line break" "$tmp/log" || fail "$how: the refusal of a line break says: $(cat "$tmp/log")"
    [ ! -e "$prefix" ] || fail "$how: the refused install wrote into $prefix"
done

# A TCLSH that is not there: one line that names it, nothing configured.
out=$(make --no-print-directory -C "$src" BUILD="$tmp/never" TCLSH=no-such-tclsh9.0 install 2>&1)
[ $? -ne 0 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && [[ $out == *no-such-tclsh9.0* ]] && [ ! -e "$tmp/never" ] ||
    fail "make install TCLSH=no-such-tclsh9.0 says: $out"

[ $status -ne 0 ] || echo "install-paths: every hostile path as prefix and stage, installed and removed exactly"
exit $status
