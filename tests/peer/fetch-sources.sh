#!/usr/bin/env bash
# Fetches the Debian sources of tcl8.6 and tcllib into DEST/src (once; later
# runs reuse them), through tools/debian-source.sh, which derives the deb-src
# entries from this machine's own apt sources into a private apt state, so the
# system's apt set-up is neither needed nor changed.
#   fetch-sources.sh DEST
set -euo pipefail
dest=${1:?usage: fetch-sources.sh DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)

have() { compgen -G "$dest/src/$1-*/$2" >/dev/null; }
if have tcl8.6 tests/all.tcl && have tcllib sak.tcl; then
  exit 0
fi

command -v dpkg-source >/dev/null || {
  echo "peer-tests: dpkg-source is missing (install dpkg-dev)" >&2; exit 1; }

# A tree left half-fetched by an interrupted run is fetched anew.
rm -rf "$dest/src"
for package in tcl8.6 tcllib; do
  echo "peer-tests: fetching the $package sources"
  if ! "$top/tools/debian-source.sh" "$package" "$dest/src" >/dev/null; then
    echo "peer-tests: apt-get source $package failed: the sources cannot be had" >&2
    exit 1
  fi
done
if ! have tcl8.6 tests/all.tcl || ! have tcllib sak.tcl; then
  echo "peer-tests: the fetched sources lack tcl8.6's tests/ or tcllib's sak.tcl" >&2
  exit 1
fi
