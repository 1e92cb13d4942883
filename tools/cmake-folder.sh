#!/usr/bin/env bash
# cmake-folder.sh DIR ARGUMENT... -- configures the build folder DIR with
# the CMake arguments (-S and the settings), with Ninja where it is
# installed, unless DIR is configured already: its cache and its build
# files are there (a configure that failed half-way may leave the cache
# alone).  CMAKE names cmake; ZV_RECONFIGURE=1 configures DIR again anyway.
set -euo pipefail
dir=${1:?usage: cmake-folder.sh DIR ARGUMENT...}
shift
if [ "${ZV_RECONFIGURE:-0}" != 1 ] && [ -f "$dir/CMakeCache.txt" ] &&
    { [ -f "$dir/build.ninja" ] || [ -f "$dir/Makefile" ]; }; then
    exit 0
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
exec "${CMAKE:-cmake}" -B "$dir" "${generator[@]}" "$@"
