#!/usr/bin/env bash
# apt-sources.sh TYPE DIR
#
#   Writes into DIR a private copy of this machine's apt sources, each "deb"
#   entry of them as an entry of TYPE (deb or deb-src): DIR/sources.list from
#   the one-line sources.list files, DIR/sources.list.d/*.sources from the
#   deb822 .sources files (stanzas whose Types name "deb").  With the apt
#   options that debian-source.sh and cross.sh pass (Dir::Etc::SourceList,
#   Dir::Etc::SourceParts, Dir::State::Lists, Dir::Cache under DIR), apt
#   then keeps its lists and downloads under DIR, and the system's apt
#   configuration and state are read, never written.
set -euo pipefail

type=${1:?usage: apt-sources.sh TYPE DIR}
dir=${2:?usage: apt-sources.sh TYPE DIR}
case $type in deb|deb-src) ;; *) echo "apt-sources.sh: TYPE is deb or deb-src" >&2; exit 2 ;; esac

mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/sources.list.d"
rm -f "$dir/sources.list.d/"*.sources
: >"$dir/sources.list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n "s/^[[:space:]]*deb[[:space:]]/$type /p" "$file" >>"$dir/sources.list"
done
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v type="$type" 'BEGIN { RS = "" }
         { n = split($0, line, "\n"); keep = 0; text = ""
           for (i = 1; i <= n; i++) {
               if (line[i] ~ /^Types:/) {
                   keep = (line[i] ~ /[:[:space:]]deb([[:space:]]|$)/)
                   line[i] = "Types: " type
               }
               text = text line[i] "\n"
           }
           if (keep) printf "%s\n", text }' \
        "$file" >"$dir/sources.list.d/$(basename "$file")"
done
