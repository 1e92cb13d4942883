#!/usr/bin/env bash
# one-place.sh SOURCE -- the module's file name and version live in
# CMakeLists.txt alone: the scripts take them from the build (module.txt),
# so none of them names the module's target or files or holds the version.
set -euo pipefail
src=$1
cd "$src"
version=$(sed -n 's/^project(zoVormel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "FAILED: no project VERSION in CMakeLists.txt"; exit 1; }
pattern="zoVormel[0-9]|(^|[^0-9.a-z/-])${version//./\\.}([^0-9.]|$)"
files=(Makefile .ci/run tools/* $(find tests -name '*.tcl' -o -name '*.sh' -o -name '*.test' | grep -v '^tests/build/'))
found=$(grep -nHE "$pattern" "${files[@]}" || true)
if [ -n "$found" ]; then
    echo "FAILED: the module's name or version ($version) written out of CMakeLists.txt:"
    echo "$found"
    exit 1
fi
echo "one-place: ${#files[@]} scripts take the module's name and version from the build"
