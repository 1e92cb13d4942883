#!/usr/bin/env bash
# pins.sh SOURCE -- nothing is pinned to one Debian release by hand: the
# clang runtime package is derived from the installed clang, never named
# with a version in the scripts or the documents.
set -euo pipefail
cd "$1"
found=$(grep -nHE 'libclang-rt-[0-9]+' .ci/run README.md doc/DEVELOPING.md Makefile tools/* tests/fuzz/cores/CMakeLists.txt || true)
if [ -n "$found" ]; then
    echo "FAILED: a clang runtime of one version named by hand:"
    echo "$found"
    exit 1
fi
echo "pins: the clang runtime follows the installed clang"
