#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang) and runs each one
# for N seconds (default 60) from its seed corpus in fuzz/corpus/<target>.
# The corpus is copied to a temporary directory first, so that a run never
# writes into the repository.  Fails on any finding; prints the executions
# of each target.
#
#   tools/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(fuzz_items fuzz_picture fuzz_editor fuzz_dialogue fuzz_render fuzz_batch); fi

cmake --preset fuzz >/dev/null
# Only the targets that run: the rest of the tree is not fuzzed.
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/vhf-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

# All targets at once.  Inputs that broke a target are kept in
# build/fuzz/findings/<target>, outside the repository's tracked files.
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
  build/fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$t/findings/" "$work/$t/corpus" >"$work/$t/log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  status=0
  wait "${pids[$t]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t/log")
  if [ "$status" -eq 0 ]; then
    printf '%-14s %12s executions  %8s/s  ok\n' "$t" "${runs:-?}" "${rate:-?}"
  else
    failed=1
    printf '%-14s %12s executions  %8s/s  FINDING (exit %d)\n' "$t" "${runs:-?}" "${rate:-?}" "$status"
    grep -E 'check failed|ERROR: |SUMMARY|runtime error' "$work/$t/log" | head -5 || true
    mkdir -p build/fuzz/findings/"$t"
    for f in "$work/$t/findings"/*; do
      [ -e "$f" ] || continue
      cp "$f" build/fuzz/findings/"$t"/
      echo "  input build/fuzz/findings/$t/$(basename "$f"): $(od -An -c "$f" | tr -s ' \n' ' ' | head -c 400)"
    done
  fi
done
exit "$failed"
