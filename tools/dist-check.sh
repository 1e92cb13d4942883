#!/usr/bin/env bash
# dist-check.sh TARBALL TCLDIR -- builds, tests and installs the release
# tarball as a packager does (run by make dist-check): unpacked into a
# temporary folder (under TMPDIR, removed afterwards), ./configure
# --with-tcl=TCLDIR, make, make test, make install DESTDIR=stage; then, with
# the build folder moved away, the tcltest files against the staged copy
# (tests/all.tcl -installed) in the tclsh that configure found (the
# portable table in a Tcl older than 8.6).
set -uo pipefail
tarball=$1 tcl=$2
jobs=${JOBS:-2}
[ -f "$tarball" ] || { echo "make dist-check: no $tarball" >&2; exit 1; }
tarball=$(cd "$(dirname "$tarball")" && pwd)/$(basename "$tarball")
work=$(mktemp -d "${TMPDIR:-/tmp}/zvdist.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
name=$(basename "$tarball" .tar.gz)
step() {
    echo "== dist-check: $*"
    "$@" || { echo "make dist-check: FAILED: $*" >&2; exit 1; }
}
step tar xzf "$tarball" -C "$work"
cd "$work/$name" || exit 1
[ ! -e .git ] || { echo "make dist-check: the tarball holds .git" >&2; exit 1; }
# The make of the tarball, not the one that runs this.
unset MAKEFLAGS MFLAGS MAKELEVEL TCLSH
step ./configure --with-tcl="$tcl"
step make JOBS="$jobs"
step make test JOBS="$jobs"
step make install DESTDIR="$work/stage"
index=$(find "$work/stage" -name pkgIndex.tcl | head -n 1)
[ -n "$index" ] || { echo "make dist-check: make install staged no pkgIndex.tcl in $work/stage" >&2; exit 1; }
tclsh=$(sed -n "s/^TCLSH := '\(.*\)'$/\1/p" config.mk)
for b in build build9; do [ -d "$b" ] && mv "$b" "$work/aside-$b"; done
if [ "$(echo 'puts [package vsatisfies [info tclversion] 8.6-]' | "$tclsh")" = 1 ]; then
    step "$tclsh" tests/all.tcl -installed "$(dirname "$index")"
else
    # The tcltest files need Tcl 8.6: an older Tcl runs the portable table
    # with the module that package require finds in the stage.
    module=$(printf 'lappend auto_path {%s}\npackage require zoVormel\nforeach p [info loaded] {if {[lindex $p 1] == "Zovormel"} {puts [lindex $p 0]}}\n' \
        "$(dirname "$index")" | "$tclsh")
    [ -n "$module" ] || { echo "make dist-check: $tclsh finds no zoVormel in the stage" >&2; exit 1; }
    step "$tclsh" tests/portable/run.tcl "$module"
fi
echo "make dist-check: $name builds, tests and installs from its tarball"
