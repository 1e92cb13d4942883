#!/usr/bin/env bash
# install-layouts.sh SOURCE BUILD -- make install puts the package where the
# build's tclsh (Debian's tclsh8.6) looks for it, for the prefix given when
# installing (the build is configured for /usr/local): prefix /usr into its
# multiarch folder of /usr/lib/tcltk, /usr/local into /usr/local/lib/tcltk
# (both staged with DESTDIR), any other prefix P into P/lib.  In each, a
# plain package require finds it, and make uninstall leaves nothing; a
# build configured for /usr installs for the prefix given then.  Read
# from Debian's tclConfig.sh (a wrapper that runs dpkg-architecture), the
# package path gives the same folders.
set -uo pipefail
src=$1 build=$2 tclsh=${TCLSH:?the tclsh of the build}
unset MAKEFLAGS MFLAGS MAKELEVEL
. "$src/tests/install/common.sh"
pkgpath=$(echo 'puts $tcl_pkgPath' | "$tclsh")
case " $pkgpath " in
    *" /usr/lib/tcltk "*) ;;
    *) echo "install-layouts: $tclsh is not Debian's tclsh (\$tcl_pkgPath: $pkgpath): skipped"; exit 77 ;;
esac
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvlayouts.XXXXXX")
m() { make -s -C "$src" BUILD="$build" TCL9_BUILD=/nonexistent "$@"; }
trap 'for p in /usr /usr/local; do m uninstall PREFIX=$p DESTDIR="$tmp/stage" >/dev/null 2>&1; done
      m uninstall PREFIX="$tmp/opt" >/dev/null 2>&1; rm -rf "$tmp"' EXIT
version=$(zv_info "$build" version) folder=$(zv_info "$build" folder) file=$(zv_info "$build" file)
status=0
fail() { echo "FAILED: $*"; status=1; }

# PREFIX given (none: the build's default), the prefix, DESTDIR, the
# package folder expected
default=$(sed -n 's/^prefix=//p' "$build/install.txt")
[ "$default" = /usr/local ] && given= || given=/usr/local
layouts=("/usr" "/usr" "$tmp/stage" "/usr/lib/tcltk/$multiarch/$folder"
         "$given" "/usr/local" "$tmp/stage" "/usr/local/lib/tcltk/$folder"
         "$tmp/opt" "$tmp/opt" "" "$tmp/opt/lib/$folder")
for ((i = 0; i < ${#layouts[@]}; i += 4)); do
    given=${layouts[i]} prefix=${layouts[i+1]} stage=${layouts[i+2]} want=${layouts[i+3]}
    m install PREFIX="$given" DESTDIR="$stage" >"$tmp/log" 2>&1 || { fail "make install PREFIX=$given:"; cat "$tmp/log"; continue; }
    index=$(cd "${stage:-/}" && find "./${prefix#/}" -name pkgIndex.tcl -path "*/$folder/*")
    got=${index#.}; got=${got%/pkgIndex.tcl}
    [ "$got" = "$want" ] || fail "prefix $prefix: installed into $got, not $want"
    [ -f "$stage$want/license.terms" ] || fail "prefix $prefix: no license.terms beside the module"
    [ -f "$stage$prefix/share/man/mann/zoVormel.n" ] || fail "prefix $prefix: no manual page in $prefix/share/man/mann"
    if [ -n "$stage" ]; then
        case " $pkgpath " in *" ${want%/*} "*) ;; *) fail "prefix $prefix: ${want%/*} is not on \$tcl_pkgPath ($pkgpath)" ;; esac
        loaded=$(zv_staged_loads "$tclsh" "$stage" "$prefix")
        expected=$(zv_expected_load "$version" "$want/$file")
        [ "$zv_mapped" = yes ] && expected=$(zv_expected_load "$version" "$stage$want/$file")
    else
        loaded=$(printf 'lappend auto_path {%s}\n%s\n' "${want%/*}" "$zv_require_script" | "$tclsh" 2>&1)
        expected=$(zv_expected_load "$version" "$want/$file")
    fi
    [ "$loaded" = "$expected" ] || fail "prefix $prefix: package require gave \"$loaded\", not \"$expected\""
    # Debian's tclConfig.sh names the same package path.
    sed -e 's/^pkgpath=.*/pkgpath=config/' -e 's|^tclconfig=.*|tclconfig=/usr/lib/tcl8.6/tclConfig.sh|' \
        "$build/install.txt" >"$tmp/install.txt"
    if [ -f /usr/lib/tcl8.6/tclConfig.sh ]; then
        from_config=$(ZOVORMEL_INSTALL_PREFIX=$prefix "$tclsh" "$src/tools/install.tcl" folder "$tmp/install.txt")
        [ "$from_config" = "$want" ] || fail "prefix $prefix: from tclConfig.sh the folder is $from_config, not $want"
    fi
    m uninstall PREFIX="$given" DESTDIR="$stage" >"$tmp/log" 2>&1 || { fail "make uninstall PREFIX=$given:"; cat "$tmp/log"; }
    [ ! -e "${stage:-$prefix}" ] || fail "prefix $prefix: the uninstall left $(cd "${stage:-$prefix}" && find . | tr '\n' ' ')"
done
# A build folder configured for /usr, with and without a library folder of
# its own: installing for another prefix follows that prefix.
for row in "|$tmp/p|$tmp/p/lib/$folder" "-DCMAKE_INSTALL_LIBDIR=/usr/lib64|$tmp/p|$tmp/p/lib64/$folder" \
           "|/usr|/usr/lib/tcltk/$multiarch/$folder"; do
    IFS='|' read -r option prefix want <<<"$row"
    rm -rf "$tmp/configured"
    "${CMAKE:-cmake}" -S "$src" -B "$tmp/configured" -DZOVORMEL_TESTS=OFF -DTCLSH="$tclsh" \
        -DCMAKE_INSTALL_PREFIX=/usr $option >"$tmp/log" 2>&1 || { fail "configuring for /usr:"; cat "$tmp/log"; continue; }
    got=$(ZOVORMEL_INSTALL_PREFIX=$prefix "$tclsh" "$src/tools/install.tcl" folder "$tmp/configured/install.txt")
    [ "$got" = "$want" ] || fail "configured for /usr ${option:-}, installed for $prefix: $got, not $want"
done

[ $status -ne 0 ] || echo "install-layouts: /usr, /usr/local and another prefix, each where Debian's tclsh looks$([ $zv_mapped = yes ] && echo " (the staged ones through auto_path: no mount namespace here)")"
exit $status
