#!/usr/bin/env bash
# The calculator on the software Extended against the x87 unit: the
# benchmarks of bench/calc_bench.cpp, built once on each, run in turns
# (five rounds) so that both see the same machine; the medians and their
# ratio, which should stay at 3 or below.
#
#   bash bench/soft_extended_cost.sh        (builds the bench preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
hardware=$PWD/build/bench/bench/calc_bench
software=$PWD/build/bench/bench/calc_bench_soft
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for round in 1 2 3 4 5; do
  for side in hardware software; do
    "${!side}" --benchmark_filter="^(whole_calculation|solver_alone)$" --benchmark_format=csv \
      --benchmark_min_time=0.3 2>/dev/null |
      awk -F, -v side="$side" '$1 ~ /^"/ && $1 != "\"name\"" { gsub(/"/, "", $1); print side, $1, $3 }' >>"$work/times"
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for name in $(awk '{ print $2 }' "$work/times" | sort -u); do
  x87=$(awk -v n="$name" '$1 == "hardware" && $2 == n { print $3 }' "$work/times" | median)
  soft=$(awk -v n="$name" '$1 == "software" && $2 == n { print $3 }' "$work/times" | median)
  awk -v n="$name" -v h="$x87" -v s="$soft" \
    'BEGIN { printf "%-18s x87 %7.0f ns   software %7.0f ns   ratio %.2f\n", n, h, s, s / h }'
done
