#!/usr/bin/env bash
# build-type.sh SOURCE -- BUILD_TYPE=type chooses the CMake build type of
# the main build (Release when not given); given to make, it configures
# again a folder that was configured with another type, while a make
# without it leaves the folder's type as it is; a type CMake does not know
# is a one-line error.
set -uo pipefail
src=$1
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD_TYPE
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvtype.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
b=$tmp/b
status=0
fail() { echo "FAILED: $*"; status=1; }
type_of() { sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$b/CMakeCache.txt"; }
configure() { make -s -C "$src" BUILD="$b" "$@" configure >"$tmp/log" 2>&1 || fail "make configure $*: $(tail -3 "$tmp/log")"; }

configure
[ "$(type_of)" = Release ] || fail "no BUILD_TYPE: the type is '$(type_of)', not Release"
configure BUILD_TYPE=Debug
[ "$(type_of)" = Debug ] || fail "BUILD_TYPE=Debug on a Release folder: the type is '$(type_of)'"
configure
[ "$(type_of)" = Debug ] || fail "make without BUILD_TYPE changed a Debug folder to '$(type_of)'"
BUILD_TYPE=RelWithDebInfo configure
[ "$(type_of)" = RelWithDebInfo ] || fail "BUILD_TYPE in the environment: the type is '$(type_of)'"
for bad in debug 'Debug Release' Fast; do
    if out=$(make -s -C "$src" BUILD="$b" BUILD_TYPE="$bad" configure 2>&1); then
        fail "BUILD_TYPE='$bad' was accepted"
    elif ! grep -q "BUILD_TYPE=$bad: must be one of Release Debug RelWithDebInfo MinSizeRel" <<<"$out"; then
        fail "BUILD_TYPE='$bad': $out"
    fi
done
[ "$(type_of)" = RelWithDebInfo ] || fail "a refused BUILD_TYPE changed the folder to '$(type_of)'"
[ $status -ne 0 ] || echo "build-type: BUILD_TYPE sets the build type, a refused one changes nothing"
exit $status
