#!/usr/bin/env bash
# configure.sh SOURCE -- ./configure reads tclConfig.sh and writes the
# settings make reads: a stand-in Tcl (its tclConfig.sh a wrapper that
# sources another, as Debian's is) installed where the path holds a space,
# $, ', [ and ;, gives config.mk words that make hands to the shell intact;
# a relocated install (the paths in its tclConfig.sh gone) is found beside
# the file; every wrong command line is one line of error, exit 1, and no
# config.mk; make hands the settings to CMake.  configure writes beside
# itself: it runs from a copy (with the Makefile beside it).
set -uo pipefail
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvconfigure.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }
tree=$tmp/tree
mkdir -p "$tree"
cp "$src/configure" "$tree/"

# A Tcl 8.6 at a prefix: headers, stub library, tclsh, and its config.
standin() {
    local prefix=$1
    mkdir -p "$prefix/include" "$prefix/lib/arch" "$prefix/bin"
    : >"$prefix/include/tcl.h"
    : >"$prefix/lib/libtclstub8.6.a"
    printf '#!/bin/sh\n' >"$prefix/bin/tclsh8.6"
    chmod +x "$prefix/bin/tclsh8.6"
}
special="$tmp/T cl \$x 'q' [1];y"
standin "$special"
{
    printf 'TCL_VERSION=8.6\nTCL_PATCH_LEVEL=.99\n'
    printf 'TCL_PREFIX=%q\nTCL_EXEC_PREFIX=%q\n' "$special" "$special"
    printf 'TCL_INCLUDE_SPEC=%q\n' "-I$special/include"
    printf 'TCL_STUB_LIB_PATH=%q\n' "$special/lib/libtclstub8.6.a"
} >"$special/lib/arch/tclConfig.sh"
printf '#! /bin/sh\n. %q\n' "$special/lib/arch/tclConfig.sh" >"$special/lib/tclConfig.sh"

# What make sees of config.mk: each word of the options, as the shell gets it.
words() {
    printf 'include %s\nshow:\n\t@for w in $(ZV_CONFIGURE_OPTIONS); do printf "%%s\\n" "$$w"; done; printf "TCLSH=%%s\\n" $(TCLSH)\n' \
        "$tree/config.mk" | env -u TCLSH -u MAKEFLAGS -u MAKELEVEL make -s -f - show
}

out=$("$tree/configure" --with-tcl="$special/lib" --prefix="$special/p r" --mandir="$tmp/man" --enable-symbols 2>&1) ||
    fail "configure for the stand-in Tcl: $out"
want="-DCMAKE_INSTALL_PREFIX=$special/p r
-DCMAKE_INSTALL_LIBDIR=lib
-DCMAKE_INSTALL_MANDIR=$tmp/man
-DTCL_INCLUDE_DIR=$special/include
-DTCL_STUB_LIBRARY=$special/lib/libtclstub8.6.a
-DTCLSH=$special/bin/tclsh8.6
-DTCL_CONFIG_SH=$special/lib/tclConfig.sh
-DCMAKE_BUILD_TYPE=Debug
TCLSH=$special/bin/tclsh8.6"
got=$(words 2>&1)
[ "$got" = "$want" ] || fail "config.mk gives make
$got
where configure was given
$want"

# make's configure step hands them to CMake after its own defaults, so
# that they win (CMake keeps the last -D of a name).
cp "$src/Makefile" "$tree/"
recipe=$(cd "$tree" && env -u TCLSH -u MAKEFLAGS -u MAKELEVEL make -n configure 2>&1)
case $recipe in
    *"-DCMAKE_BUILD_TYPE=Release"*"-DTCL_CONFIG_SH="*"-DCMAKE_BUILD_TYPE=Debug"*) ;;
    *) fail "make configure in the configured tree runs: $recipe" ;;
esac

# Relocated: TCL_PREFIX, the stub path and TCL_INCLUDE_SPEC name a folder
# that is gone; the stub library is named by TCL_STUB_LIB_SPEC's -L beside
# the config, tcl.h and tclsh are beside it.  Without --prefix, the
# install prefix is Tcl's own, as Tcl's extensions take it.
moved=$tmp/moved
standin "$moved"
cat >"$moved/lib/tclConfig.sh" <<EOF
TCL_VERSION='8.6'
TCL_PREFIX='/gone'
TCL_EXEC_PREFIX='/gone'
TCL_INCLUDE_SPEC='-I/gone/include'
TCL_STUB_LIB_PATH='/gone/lib/libtclstub8.6.a'
TCL_STUB_LIB_SPEC='-L$moved/lib -ltclstub8.6'
EOF
out=$("$tree/configure" --with-tcl "$moved/lib" 2>&1) || fail "configure for the relocated Tcl: $out"
got=$(words 2>&1)
for w in -DCMAKE_INSTALL_PREFIX=/gone "-DTCL_INCLUDE_DIR=$moved/include" "-DTCL_STUB_LIBRARY=$moved/lib/libtclstub8.6.a" \
         "-DTCLSH=$moved/bin/tclsh8.6" -DCMAKE_BUILD_TYPE=Release; do
    grep -qxF -- "$w" <<<"$got" || fail "relocated Tcl: no $w in
$got"
done

# Wrong command lines, each with the message it must give.
mkdir -p "$tmp/empty"
while IFS='|' read -r args message; do
    rm -f "$tree/config.mk"
    eval "set -- $args"
    err=$("$tree/configure" "$@" 2>&1 >/dev/null)
    code=$?
    lines=$(printf '%s\n' "$err" | wc -l)
    if [ $code -ne 1 ] || [ "$lines" -ne 1 ] || [[ "$err" != "configure: error: "*"$message"* ]] || [ -e "$tree/config.mk" ]; then
        fail "configure $args: exit $code, config.mk $( [ -e "$tree/config.mk" ] && echo written || echo absent), says: $err (wanted one line with: $message)"
    fi
done <<EOF
--bogus|unrecognized option: '--bogus'
--with-tcl=\$tmp/empty|contains no tclConfig.sh
--with-tcl=\$tmp/none|no such folder
--with-tcl|'--with-tcl' requires an argument
--prefix=|'--prefix' requires a non-empty argument
--with-tcl=\$moved/lib --with-tclinclude=\$tmp/empty|contains no tcl.h
--enable-symbols=maybe|bad value 'maybe' of --enable-symbols
EOF
"$tree/configure" --help | grep -q -- '--with-tcl=DIR' || fail "configure --help names no --with-tcl=DIR"
[ $status -ne 0 ] || echo "configure: quoted settings, a relocated Tcl, and one-line errors"
exit $status
