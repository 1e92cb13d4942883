#!/usr/bin/env bash
# scratch.sh SOURCE BUILD -- the script tests write only under the build
# folder or TMPDIR: a test file run from the source tree's tests/ folder
# (where CTest used to run them) makes its files elsewhere, so that the
# suites of two builds can run at once.
set -euo pipefail
src=$1 build=$2 tclsh=${TCLSH:?the tclsh of the build}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvscratch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/probe.test" <<TCL
source [file join {$src} tests common.tcl]
puts "made [file normalize [makeFile {} probe.txt]]"
puts "made [file normalize [makeDirectory probe-dir]]"
zvtest::finish
TCL
status=0
for dir in "$build" ""; do
    made=$(cd "$src/tests" && ZOVORMEL_BUILD_DIR=$dir TMPDIR=$tmp "$tclsh" "$tmp/probe.test" | sed -n "s/^made //p")
    root=${dir:-$tmp}
    while IFS= read -r path; do
        case $path in
            "$src"/tests/*|"$src"/source/*) echo "FAILED: a test file made $path in the source tree"; status=1 ;;
            "$root"/*) ;;
            *) echo "FAILED: $path is neither under the build folder nor TMPDIR ($root)"; status=1 ;;
        esac
    done <<<"$made"
done
[ $status -ne 0 ] || echo "scratch: test files go under the build folder or TMPDIR"
exit $status
