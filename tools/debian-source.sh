#!/usr/bin/env bash
# debian-source.sh PACKAGE DIR
#
#   Unpacks the Debian source package PACKAGE into DIR (once: a later call
#   finds it there) and prints the path of the unpacked tree.  The deb-src
#   entries are derived from this machine's own apt sources (apt-sources.sh)
#   and kept, with their package lists, in a private apt state under DIR, so
#   the system's apt configuration is neither read for writing nor changed.
set -euo pipefail

package=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)

found() {
    local tree
    for tree in "$dir/$package"-*/; do
        [ -d "$tree" ] && { echo "${tree%/}"; return 0; }
    done
    return 1
}
found && exit 0

apt="$dir/apt"
"$(dirname "$0")/apt-sources.sh" deb-src "$apt"

aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list"
         -o "Dir::Etc::SourceParts=$apt/sources.list.d"
         -o "Dir::State::Lists=$apt/lists"
         -o "Dir::Cache=$apt/cache"
         -o "APT::Sandbox::User=root")
# A source that offers no source packages fails its part of the update;
# the others still give their lists, and apt-get source below says
# whether the package was found.
apt-get "${aptopts[@]}" -qq update >&2 || echo "debian-source.sh: some deb-src lists could not be fetched" >&2
(cd "$dir" && apt-get "${aptopts[@]}" -qq source "$package" >&2)
found || { echo "debian-source.sh: no unpacked tree of $package in $dir" >&2; exit 1; }
