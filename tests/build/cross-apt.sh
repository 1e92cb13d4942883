#!/usr/bin/env bash
# cross-apt.sh SOURCE -- make cross leaves the system's apt set-up alone:
# with stand-ins for dpkg, apt-get and the cross tools that log their
# calls, it never adds an architecture to dpkg, and every apt-get call
# keeps its lists, cache and sources in the build folder.
set -uo pipefail
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvcross.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
for tool in s390x-linux-gnu-g++ qemu-s390x-static dpkg-deb dpkg apt-get apt-cache; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 0\n' "$tool" "$tmp/calls" >"$tmp/bin/$tool"
    chmod +x "$tmp/bin/$tool"
done
: >"$tmp/calls"
PATH=$tmp/bin:$PATH JOBS=1 bash "$src/tools/cross.sh" s390x "$tmp/b" >"$tmp/out" 2>&1
status=0
if grep -E '^dpkg --add-architecture' "$tmp/calls"; then
    echo "FAILED: make cross adds an architecture to the system's dpkg"; status=1
fi
grep -q '^apt-get ' "$tmp/calls" || { echo "FAILED: no apt-get call made"; cat "$tmp/out"; status=1; }
while read -r line; do
    for option in "Dir::State::Lists=$tmp/b/apt/" "Dir::Cache=$tmp/b/apt/" \
                  "Dir::Etc::SourceList=$tmp/b/apt/" "Dir::Etc::SourceParts=$tmp/b/apt/"; do
        case $line in
            *"$option"*) ;;
            *) echo "FAILED: apt-get without $option: $line"; status=1 ;;
        esac
    done
done < <(grep '^apt-get ' "$tmp/calls")
[ $status -ne 0 ] || echo "cross-apt: apt state private to the build folder, dpkg untouched"
exit $status
