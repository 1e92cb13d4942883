#!/usr/bin/env bash
# Unpacks the sources of Tcl 9.0.4 (its suite runs in its own tree) and of
# tcllib 2.0 from the archives in ARCHIVES into DEST (once; later runs reuse
# them).
#   unpack-sources.sh ARCHIVES DEST
set -euo pipefail
archives=${1:?usage: unpack-sources.sh ARCHIVES DEST}
dest=${2:?usage: unpack-sources.sh ARCHIVES DEST}
if [ -f "$dest/tcl9.0.4/tests/all.tcl" ] && [ -f "$dest/tcllib-2.0/sak.tcl" ] && [ -f "$dest/.unpacked" ]; then
  exit 0
fi
for archive in tcl9.0.4-src.tar.xz tcllib-2.0-src.tar.xz; do
  [ -f "$archives/$archive" ] || {
    echo "peer-tests: $archive not in TCL_SOURCES=$archives (give the folder of the archives as TCL_SOURCES=dir)" >&2; exit 1; }
done
# A tree left half-unpacked by an interrupted run is unpacked anew.
rm -rf "$dest"
mkdir -p "$dest"
echo "peer-tests: unpacking Tcl 9.0.4's tests and tcllib 2.0 into $dest"
tar xJf "$archives/tcl9.0.4-src.tar.xz" -C "$dest"
tar xJf "$archives/tcllib-2.0-src.tar.xz" -C "$dest"
touch "$dest/.unpacked"
