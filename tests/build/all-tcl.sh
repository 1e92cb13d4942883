#!/usr/bin/env bash
# all-tcl.sh SOURCE -- tests/all.tcl runs the tcltest files of its folder
# with tcltest's own options and exits 1 when a test fails; with -installed
# DIR, the files see the package that DIR offers and nothing of a build
# folder, and a DIR without the package is an error.  Stand-in files run
# beside a copy of all.tcl; the package is the module of this build
# ($ZOVORMEL_LIBRARY, which CTest gives), offered by a folder of its own.
set -uo pipefail
src=$1
tclsh=${TCLSH:-tclsh}
if [ "$(echo 'puts [package vsatisfies [info tclversion] 8.6-]' | "$tclsh")" != 1 ]; then
    echo "all-tcl: $tclsh is older than 8.6, which the tcltest files need: nothing to check"
    exit 0
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvall.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }
mkdir -p "$tmp/tests" "$tmp/pkg" "$tmp/none"
cp "$src/tests/all.tcl" "$src/tests/module.tcl" "$tmp/tests/"
module=${ZOVORMEL_LIBRARY:?}
version=$(sed -n 's/^project(zoVormel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
printf 'package ifneeded zoVormel %s [list load {%s} Zovormel]\n' "$version" "$module" >"$tmp/pkg/pkgIndex.tcl"
export ZV_EXPECTED_MODULE=$module
cat >"$tmp/tests/pass.test" <<'EOF'
package require tcltest 2
namespace import ::tcltest::*
test pass-1 {the installed folder first, nothing of a build folder} -body {
    list [file tail $env(ZOVORMEL_INSTALLED)] [info exists env(ZOVORMEL_LIBRARY)] \
        [info exists env(ZOVORMEL_BUILD_DIR)] [info exists env(ZOVORMEL_FAKETCL_LIBRARY)]
} -result {pkg 0 0 0}
test pass-2 {the module of that folder's package} -body {
    source [file join [file dirname [info script]] module.tcl]
    expr {[lindex [zvInstalledModule] 0] eq [file normalize $env(ZV_EXPECTED_MODULE)]}
} -result 1
cleanupTests
EOF
cat >"$tmp/tests/fail.test" <<'EOF'
package require tcltest 2
namespace import ::tcltest::*
test fail-1 {fails} -body {set x 1} -result 2
cleanupTests
EOF

# Each run: its arguments, the exit status it must give, and a line its
# output must hold.
while IFS='|' read -r args code line; do
    eval "set -- $args"
    out=$(cd "$tmp" && ZOVORMEL_BUILD_DIR=$tmp/build ZOVORMEL_FAKETCL_LIBRARY=$tmp/x "$tclsh" tests/all.tcl "$@" 2>&1)
    got=$?
    if [ $got -ne "$code" ] || ! grep -qF -- "$line" <<<"$out"; then
        fail "all.tcl $args: exit $got (wanted $code, and a line with \"$line\"):
$out"
    fi
done <<EOF
-installed \$tmp/pkg|1|Files with failing tests: fail.test
-installed \$tmp/pkg -notfile fail.test|0|Total	2	Passed	2	Skipped	0	Failed	0
-installed \$tmp/pkg -file pass.test -match pass-2|0|Total	2	Passed	1	Skipped	1	Failed	0
-installed \$tmp/pkg -skip fail-1|0|Total	3	Passed	2	Skipped	1	Failed	0
-installed \$tmp/none -file pass.test|1|no installed zoVormel to test
EOF
[ $status -ne 0 ] || echo "all-tcl: tcltest's options, the exit status, the installed copy"
exit $status
