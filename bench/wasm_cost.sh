#!/usr/bin/env bash
# The WebAssembly build under Node.js against the native builds: the whole
# calculation and a batch row (bench/calc_timing.cpp) on the wasm build
# (the software Extended in WebAssembly), the native software Extended and
# the x87 unit, run in turns (five rounds) so that all see the same
# machine; the medians and the ratios to the native software Extended.
# In the same rounds, the JavaScript module's computeMany per row, its
# answers as strings and as numbers (bench/javascript_cost.mjs).
#
#   bash bench/wasm_cost.sh     (builds the bench preset and build/wasm-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target calc_timing calc_timing_soft >/dev/null
cmake --preset wasm -B build/wasm-bench -DVHF_BENCH=ON -DVHF_TESTS=OFF >/dev/null
cmake --build build/wasm-bench -j "$(nproc)" --target calc_timing vhfrange_mjs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  case $1 in
    x87) build/bench/bench/calc_timing ;;
    soft) build/bench/bench/calc_timing_soft ;;
    wasm) cmake/wasm-node build/wasm-bench/bench/calc_timing.js ;;
    js) node bench/javascript_cost.mjs "$PWD/build/wasm-bench/library/js/vhfrange.mjs" ;;
  esac
}
for round in 1 2 3 4 5; do
  for side in x87 soft wasm js; do
    run "$side" | awk -v side="$side" '{ print side, $1, $2 }' >>"$work/times"
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for name in whole_calculation batch_row; do
  for side in x87 soft wasm; do
    declare "$side=$(awk -v s="$side" -v n="$name" '$1 == s && $2 == n { print $3 }' "$work/times" | median)"
  done
  awk -v n="$name" -v h="$x87" -v s="$soft" -v w="$wasm" 'BEGIN {
    printf "%-18s x87 %6.0f ns   software %6.0f ns   wasm in node %6.0f ns   wasm/software %.2f\n", n, h, s, w, w / s }'
done
for name in js_text_row js_number_row; do
  js=$(awk -v n="$name" '$1 == "js" && $2 == n { print $3 }' "$work/times" | median)
  awk -v n="$name" -v j="$js" -v w="$wasm" 'BEGIN {
    printf "%-18s JavaScript computeMany in node %6.0f ns a row (the batch row in wasm: %.0f ns)\n", n, j, w }'
done
