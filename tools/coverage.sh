#!/usr/bin/env bash
# coverage.sh BUILD ?BUILD9? -- the report of make coverage.
#
#   Reads the gcov counters that the suite left in each build folder (the
#   Tcl 8 one, and the Tcl 9 one when given) and writes one report of the
#   lines and branches of source/ that either run reached, into the first:
#   BUILD/coverage/index.html (each file annotated), BUILD/coverage.txt
#   (lines) and BUILD/coverage-branches.txt.  Each folder is read apart
#   (gcov writes its files into the folder it runs in, and two runs of it
#   on the same source in one folder overwrite each other) and the two
#   readings are merged.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
out=$(cd "${1:?usage: coverage.sh BUILD ?BUILD9?}" && pwd)
# Branches the compiler makes for exceptions and for lines without code
# are no paths of the source.
filters=(--exclude-unreachable-branches --exclude-throw-branches)

n=0
tracefiles=()
for dir in "$@"; do
    dir=$(cd "$dir" && pwd)
    n=$((n + 1))
    gcovr --root "$root/source" --object-directory "$dir" -j "$jobs" "${filters[@]}" \
        --json "$out/coverage-$n.json" "$dir"
    # Lines and branches only: a function defined once for each major
    # stands at two lines, which gcovr 5 cannot merge.
    python3 -c 'import json, sys
data = json.load(open(sys.argv[1]))
for f in data["files"]:
    f["functions"] = []
json.dump(data, open(sys.argv[1], "w"))' "$out/coverage-$n.json"
    tracefiles+=(--add-tracefile "coverage-$n.json")
done

# Relative names: gcovr reads the tracefile names as patterns.
mkdir -p "$out/coverage"
cd "$out"
gcovr --root "$root/source" "${tracefiles[@]}" --print-summary \
    --txt coverage.txt --html-details coverage/index.html
gcovr --root "$root/source" "${tracefiles[@]}" --branches --txt coverage-branches.txt
echo "make coverage: $out/coverage/index.html, $out/coverage.txt, $out/coverage-branches.txt"
