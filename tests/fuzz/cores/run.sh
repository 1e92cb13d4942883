#!/usr/bin/env bash
# run.sh builddir seeddir fuzzer... -- runs the core fuzzers side by side,
# each for FUZZ_CORE_TIME seconds, and fails when any of them finds a fault
# (its reproducer is left in builddir).  Each grows its corpus in
# builddir/corpus/<name>; seeddir/<name>, when present, is read as seeds
# and never written, so the source tree stays as it was.
set -u
build=$1; seeds=$2; shift 2
time=${FUZZ_CORE_TIME:-30}
pids=(); names=()
for name in "$@"; do
  mkdir -p "$build/corpus/$name"
  seed=(); [ -d "$seeds/$name" ] && seed=("$seeds/$name")
  "$build/$name" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/$name-" "$build/corpus/$name" "${seed[@]}" \
    > "$build/$name.log" 2>&1 &
  pids+=($!); names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$')
    echo "fuzz-cores: $name: ${runs:-?} inputs, no fault"
  else
    failed=1
    echo "fuzz-cores: $name: FAULT"
    grep -v '^#' "$build/$name.log" | tail -40
  fi
done
exit $failed
