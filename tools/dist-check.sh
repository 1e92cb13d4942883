#!/usr/bin/env bash
# dist-check.sh TARBALL TCLDIR -- builds, tests and installs the release
# tarball as a packager does (run by make dist-check): unpacked into a
# temporary folder (under TMPDIR, removed afterwards), ./configure
# --with-tcl=TCLDIR, make, make test, make install DESTDIR=stage; then, with
# the build folder moved away, the tcltest files against the staged copy
# (tests/all.tcl -installed) in the tclsh that configure found (which in a
# Tcl older than 8.6 runs the portable table).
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
step "$tclsh" tests/all.tcl -installed "$(dirname "$index")"
echo "make dist-check: $name builds, tests and installs from its tarball"
