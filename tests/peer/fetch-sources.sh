#!/usr/bin/env bash
# Fetches the Debian sources of tcl8.6 and tcllib into DEST (once; later runs
# reuse them).  The deb-src entries are written to a private apt configuration
# under DEST, made from the archives and suites that this machine's own apt
# sources name, so the system's apt set-up is neither needed nor changed.
#   fetch-sources.sh DEST
set -euo pipefail
dest=${1:?usage: fetch-sources.sh DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

have() { compgen -G "$dest/src/$1-*/$2" >/dev/null; }
if have tcl8.6 tests/all.tcl && have tcllib sak.tcl; then
  exit 0
fi

command -v dpkg-source >/dev/null || {
  echo "peer-tests: dpkg-source is missing (install dpkg-dev)" >&2; exit 1; }

apt="$dest/apt"
rm -rf "$apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/etc/preferences.d" "$apt/etc/trusted.gpg.d"
list="$apt/etc/sources.list"
: > "$list"

# One-line format: every "deb [opts] URI SUITE COMPONENTS..." line.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >> "$list"
done
# deb822 format: each stanza of Types: deb gives its URIs, Suites, Components
# and Signed-By.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && uris != "" && enabled != "no") {
        n = split(uris, u, " "); m = split(suites, s, " ")
        opt = signed != "" ? "[signed-by=" signed "] " : ""
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
          print "deb-src " opt u[i] " " s[j] " " comps
      }
      types = uris = suites = comps = signed = enabled = ""
    }
    /^[[:space:]]*#/ { next }
    /^[[:space:]]*$/ { flush(); next }
    { key = tolower($1); sub(/^[^:]*:[[:space:]]*/, ""); }
    key == "types:" { types = $0 }
    key == "uris:" { uris = $0 }
    key == "suites:" { suites = $0 }
    key == "components:" { comps = $0 }
    key == "signed-by:" { signed = $0 }
    key == "enabled:" { enabled = tolower($0) }
    END { flush() }' "$f" >> "$list"
done
if ! grep -q . "$list"; then
  echo "peer-tests: no deb entries in /etc/apt/sources.list{,.d}: cannot fetch the tcl8.6 and tcllib sources" >&2
  exit 1
fi

opts=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$apt/etc/none"
      -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
      -o "Dir::Etc::Parts=$apt/etc/none" -o "Dir::Etc::PreferencesParts=$apt/etc/preferences.d"
      -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
echo "peer-tests: fetching the tcl8.6 and tcllib sources with these deb-src entries:"
sed 's/^/  /' "$list"
if ! apt-get "${opts[@]}" -qq update >"$apt/update.log" 2>&1; then
  cat "$apt/update.log" >&2
  echo "peer-tests: apt-get update of the deb-src entries failed: cannot fetch the tcl8.6 and tcllib sources" >&2
  exit 1
fi
rm -rf "$dest/src"
mkdir -p "$dest/src"
if ! (cd "$dest/src" && apt-get "${opts[@]}" -q source tcl8.6 tcllib >"$apt/source.log" 2>&1); then
  cat "$apt/source.log" >&2
  echo "peer-tests: apt-get source tcl8.6 tcllib failed: the sources cannot be had" >&2
  exit 1
fi
if ! have tcl8.6 tests/all.tcl || ! have tcllib sak.tcl; then
  echo "peer-tests: the fetched sources lack tcl8.6's tests/ or tcllib's sak.tcl" >&2
  exit 1
fi
