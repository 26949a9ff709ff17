#!/usr/bin/env bash
# What a call of the C library costs against the calculator's whole
# calculation (calc_bench's whole_calculation, which starts from answers
# already stored) and against the same calculation from the answers as
# typed (calculation_from_answers, with the storing and its checks), on one
# core: ROUNDS rounds
# (default 15) of the benchmarks in turn, the least CPU time of each kept,
# so that another job's turn on the core counts against no one.  Its check
# on a known case: whole_calculation is run twice per round under two
# names, and the two must agree.
# Run as: bash bench/library_cost.sh [ROUNDS] [CORE], after
#   cmake --preset bench && cmake --build --preset bench
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-15}
core=${2:-1}
bench=build/bench/bench/calc_bench
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((i = 0; i < rounds; ++i)); do
  for filter in '^whole_calculation$' '^library_text_call$' '^library_numeric_call$' '^whole_calculation$' \
                '^library_array_call$' '^calculation_from_answers$'; do
    taskset -c "$core" "$bench" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
      sed -n '2p' | sed "s/^/$i,/" >>"$out"
  done
done
# CSV: round,name,iterations,real_time,cpu_time,time_unit,...,per_row counter last
awk -F, '
  { name = $2; gsub(/"/, "", name); seen[name]++
    cpu = $5; if ($6 ~ /ms/) cpu *= 1e6; if ($6 ~ /us/) cpu *= 1e3
    if (name == "library_array_call") cpu = $NF * 1e9  # its per_row counter, in seconds
    key = name (name == "whole_calculation" ? seen[name] % 2 : "")
    if (!(key in best) || cpu < best[key]) best[key] = cpu }
  END {
    whole = best["whole_calculation0"] < best["whole_calculation1"] ? best["whole_calculation0"] : best["whole_calculation1"]
    printf "whole_calculation     %7.0f ns  (its two runs: %.0f and %.0f ns, %.3f x)\n", whole,
      best["whole_calculation1"], best["whole_calculation0"], best["whole_calculation1"] / best["whole_calculation0"]
    printf "vhf_compute (text)    %7.0f ns  %.3f x\n", best["library_text_call"], best["library_text_call"] / whole
    printf "vhf_compute_values    %7.0f ns  %.3f x\n", best["library_numeric_call"], best["library_numeric_call"] / whole
    printf "vhf_compute_values_array, per row  %7.0f ns  %.3f x\n", best["library_array_call"], best["library_array_call"] / whole
    from = best["calculation_from_answers"]
    printf "calculation_from_answers  %7.0f ns  %.3f x; against it: text %.3f x, numeric %.3f x, array %.3f x\n", from,
      from / whole, best["library_text_call"] / from, best["library_numeric_call"] / from, best["library_array_call"] / from
  }' "$out"
