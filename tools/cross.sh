#!/usr/bin/env bash
# cross.sh ARCH BUILDDIR
#
#   The module built for another Debian architecture (s390x: big-endian;
#   arm64) and tested there under user-mode emulation:
#   1. that host's C and C++ runtimes, zlib and Tcl (tclsh8.6, libtcl8.6,
#      its scripts, headers and stub library) are downloaded as Debian
#      packages and unpacked into BUILDDIR/sysroot, once; nothing of them is
#      installed into the system;
#   2. the module is cross-built into BUILDDIR/module against that Tcl;
#   3. that host's tclsh8.6 runs, under qemu-user, the portable case table,
#      the golden-output table and the script tests with the module.
#   Needs qemu-user-static and the cross compiler (g++-s390x-linux-gnu or
#   g++-aarch64-linux-gnu).
set -euo pipefail

arch=${1:?usage: cross.sh ARCH BUILDDIR}
build=${2:?usage: cross.sh ARCH BUILDDIR}
jobs=${JOBS:-2}
case $arch in
    s390x) triplet=s390x-linux-gnu;   qemu=qemu-s390x-static ;;
    arm64) triplet=aarch64-linux-gnu; qemu=qemu-aarch64-static ;;
    *) echo "cross.sh: unknown architecture \"$arch\" (s390x or arm64)" >&2; exit 2 ;;
esac
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
sysroot=$build/sysroot
for tool in "$triplet-g++" "$qemu" dpkg-deb apt-get; do
    command -v "$tool" >/dev/null || { echo "cross.sh: $tool is missing" >&2; exit 1; }
done

# ---- 1. the host's runtime and Tcl, unpacked --------------------------------
packages=(libc6 libgcc-s1 libstdc++6 zlib1g libtcl8.6 tcl8.6 tcl8.6-dev)
if [ ! -f "$sysroot/.unpacked" ]; then
    # The packages come through a private apt state under BUILDDIR/apt: the
    # machine's own sources (apt-sources.sh), package lists of ARCH alone,
    # kept there.  dpkg is not told of the architecture and the system's
    # package lists are left as they are.
    apt=$build/apt
    "$source/tools/apt-sources.sh" deb "$apt"
    aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list"
             -o "Dir::Etc::SourceParts=$apt/sources.list.d"
             -o "Dir::State::Lists=$apt/lists"
             -o "Dir::Cache=$apt/cache"
             -o "APT::Architectures=$arch"
             -o "APT::Sandbox::User=root")
    apt-get "${aptopts[@]}" -qq update ||
        echo "cross.sh: some package lists could not be fetched" >&2
    rm -rf "$build/debs" "$sysroot"
    mkdir -p "$build/debs" "$sysroot"
    (cd "$build/debs" && apt-get "${aptopts[@]}" -qq download "${packages[@]/%/:$arch}")
    for deb in "$build"/debs/*.deb; do
        dpkg-deb -x "$deb" "$sysroot"
    done
    touch "$sysroot/.unpacked"
fi
stub=$sysroot/usr/lib/$triplet/libtclstub8.6.a
[ -f "$stub" ] || { echo "cross.sh: no stub library at $stub" >&2; exit 1; }

# ---- 2. the module --------------------------------------------------------------
"$source/tools/cmake-folder.sh" "$build/module" -S "$source" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Linux \
    -DCMAKE_SYSTEM_PROCESSOR="${triplet%%-*}" \
    -DCMAKE_CXX_COMPILER="$triplet-g++" \
    -DZOVORMEL_TESTS=OFF \
    -DTCL_INCLUDE_DIR="$sysroot/usr/include/tcl8.6" \
    -DTCL_STUB_LIBRARY="$stub" \
    -DTCLSH="$sysroot/usr/bin/tclsh8.6"
cmake --build "$build/module" -j "$jobs"
module=$(sed -n 's/^path=//p' "$build/module/module.txt")

# ---- 3. the tables, run by the host's own tclsh ------------------------------
# The C library, the loader and everything tclsh loads come from the sysroot
# alone (-L); Tcl finds its scripts there too.  tclsh runs through a script
# that it takes as its own name (qemu's -0), so that tests that start
# [info nameofexecutable] as a child process start it under qemu again.
cat >"$build/tclsh" <<EOF
#!/bin/sh
TCL_LIBRARY="$sysroot/usr/share/tcltk/tcl8.6" exec "$qemu" -0 "\$0" -L "$sysroot" "$sysroot/usr/bin/tclsh8.6" "\$@"
EOF
chmod +x "$build/tclsh"
run() { "$build/tclsh" "$@"; }
echo 'puts "== Tcl [info patchlevel] on $tcl_platform(machine), $tcl_platform(byteOrder)"' | run
status=0

# The script tests too, with the helper module that makes an interpreter
# claim an older Tcl version built for this host where the tests have it,
# and tcllib (pure Tcl, the peer of hash.test) from this machine.  The
# sysroot has no Thread package, so threads.test would only be skipped.
export ZOVORMEL_LIBRARY=$module
export ZOVORMEL_EMULATOR=$qemu
if [ -f "$source/tests/faketcl/faketcl.cpp" ]; then
    faketcl=$build/module/libzvfaketcl.so
    if [ ! "$faketcl" -nt "$source/tests/faketcl/faketcl.cpp" ]; then
        "$triplet-g++" -std=c++20 -O2 -Wall -Wextra -shared -fPIC -DUSE_TCL_STUBS \
            -I"$sysroot/usr/include/tcl8.6" "$source/tests/faketcl/faketcl.cpp" "$stub" -o "$faketcl"
    fi
    export ZOVORMEL_FAKETCL_LIBRARY=$faketcl
fi
tcllib=$(ls -d /usr/share/tcltk/tcllib* 2>/dev/null | head -1 || true)
[ -n "$tcllib" ] && export TCLLIBPATH=$tcllib
# hash.test checks random data against a second SHA-256: under emulation
# the machine's own sha256sum, which runs natively, instead of tcllib's
# pure-Tcl one, which takes minutes there.
if command -v sha256sum >/dev/null; then
    export ZOVORMEL_SHA256_ORACLE=sha256sum
fi

# The tables and the script test files run side by side, JOBS at a time,
# each from the build folder (where tcltest makes its temporary files) into
# a log of its own; the logs are shown in order once all have ended.
names=(golden portable)
for test in "$source"/tests/*.test; do
    name=$(basename "$test" .test)
    case $name in
        threads) continue ;;
        control|package) [ -n "${ZOVORMEL_FAKETCL_LIBRARY:-}" ] || continue ;;
        hash) [ -n "$tcllib" ] || [ -n "${ZOVORMEL_SHA256_ORACLE:-}" ] || continue ;;
    esac
    names+=("$name")
done
runOne() {
    local name=$1 log=$build/test-$1.log
    case $name in
        golden)   run "$source/tests/golden/check.tcl" "$module" ;;
        portable) run "$source/tests/portable/run.tcl" "$module" ;;
        *)        (cd "$build" && run -encoding utf-8 "$source/tests/$name.test") ;;
    esac >"$log" 2>&1
    echo $? >"$log.status"
}
for name in "${names[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    rm -f "$build/test-$name.log.status"
    runOne "$name" &
done
wait
failed=()
for name in "${names[@]}"; do
    log=$build/test-$name.log
    if [ "$(cat "$log.status" 2>/dev/null)" = 0 ]; then
        case $name in
            golden|portable) cat "$log" ;;
            *) grep -E '^[a-z-]+\.test:[[:space:]]+Total' "$log" || echo "$name.test: passed" ;;
        esac
    else
        tail -40 "$log"
        failed+=("$name")
        status=1
    fi
done
[ ${#failed[@]} -eq 0 ] || echo "FAILED on $arch: ${failed[*]} (logs in $build)"
exit $status
