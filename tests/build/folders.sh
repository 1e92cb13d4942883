#!/usr/bin/env bash
# folders.sh SOURCE -- BUILD=dir moves every folder that a target makes, and
# make clean removes every one of them: no target's commands name a
# default folder (build, build9, build-*) once BUILD is given.
set -euo pipefail
src=$1
unset MAKEFLAGS MFLAGS MAKELEVEL
b=/nonexistent/zvfolders/b
status=0
for target in all test demo install install-layouts uninstall sanitize fuzz fuzz-replay fuzz-cores leakcheck \
              compat tcl9 cross windows peer-tests bench bench-compare clean; do
    out=$(make -n -C "$src" BUILD=$b "$target" 2>&1) || { echo "FAILED: make -n $target: $out"; status=1; continue; }
    stray=$(grep -oE '(^|[^[:alnum:]_./-])build(9|-[[:alnum:]]+)?(/[^[:space:]"]*)?([[:space:]"]|$)' <<<"$out" | sort -u || true)
    if [ -n "$stray" ]; then
        echo "FAILED: make $target BUILD=$b still names: $(echo $stray)"
        status=1
    fi
done
for target in sanitize fuzz fuzz-replay; do
    out=$(make -n -C "$src" BUILD=$b TCL=9 "$target" 2>&1) || { echo "FAILED: make -n $target TCL=9: $out"; status=1; continue; }
    stray=$(grep -oE '(^|[^[:alnum:]_./-])build(9|-[[:alnum:]]+)*(/[^[:space:]"]*)?([[:space:]"]|$)' <<<"$out" | sort -u || true)
    if [ -n "$stray" ]; then
        echo "FAILED: make $target TCL=9 BUILD=$b still names: $(echo $stray)"
        status=1
    fi
done
out=$(make -n -C "$src" BUILD=$b clean)
for dir in $b $b-sanitize $b-fuzz $b-tcl9 $b-tcl9-sanitize $b-s390x $b-arm64 $b-windows; do
    grep -qE "(^|[[:space:]])$dir([[:space:]]|$)" <<<"$out" || { echo "FAILED: make clean does not remove $dir"; status=1; }
done
# A clean that would remove the sources refuses.
if make -s -C "$src" BUILD=.. clean >/dev/null 2>&1; then
    echo "FAILED: make clean BUILD=.. ran"; status=1
fi
[ $status -ne 0 ] || echo "folders: every target follows BUILD, make clean removes them all"
exit $status
