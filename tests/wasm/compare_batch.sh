#!/usr/bin/env bash
# compare_batch.sh RUNNER WASM_PROGRAM NATIVE_BUILD ROWS
#
# ROWS seeded random links (tests/batch_links) through the wasm build's
# batch program under Node.js (RUNNER, cmake/wasm-node) and through the
# native build's vhfrange: CSV and JSON Lines, each with and without --km,
# and a 300th of them (at least 100) solved for four answers
# (--solve, each some 200 calculations a row), the output, the messages
# and the exit status byte for byte the same.
# Prints what it compared and how long each side took.  Exits 77 (skipped)
# when the native build is missing.
set -euo pipefail
runner=$1 wasm=$2 native=$3 rows=$4
read -r -a run_wasm <<<"$runner"
native_program=$native/app/vhfrange
links=$native/tests/batch_links
for needed in "$native_program" "$links"; do
  if [[ ! -x $needed ]]; then
    echo "skipped: $needed is missing (build the native preset default first)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$links" 20261225 "$rows" >"$work/links.csv"
echo "$rows links, $(wc -c <"$work/links.csv") bytes of CSV"

seconds() { date +%s.%N; }
elapsed() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.2f", to - from }'; }
failed=0
solve_rows=$((rows / 300 > 100 ? rows / 300 : 100))
# compare LABEL INPUT OPTION...: one run on each side.
compare() {
  local label=$1 input=$2
  shift 2
  local opts=("$@")
  t0=$(seconds)
  status_native=0
  "$native_program" --batch "${opts[@]}" <"$input" >"$work/native.out" 2>"$work/native.err" || status_native=$?
  t1=$(seconds)
  status_wasm=0
  "${run_wasm[@]}" "$wasm" --batch "${opts[@]}" <"$input" >"$work/wasm.out" 2>"$work/wasm.err" || status_wasm=$?
  t2=$(seconds)
  printf '%-28s %10d bytes, status %d; native %s s, wasm %s s\n' "$label" "$(wc -c <"$work/native.out")" \
    "$status_native" "$(elapsed "$t0" "$t1")" "$(elapsed "$t1" "$t2")"
  if ! cmp "$work/native.out" "$work/wasm.out"; then
    echo "$label: the outputs differ"
    diff <(tr ',' '\n' <"$work/native.out") <(tr ',' '\n' <"$work/wasm.out") | head -20 || true
    failed=1
  fi
  if ! cmp -s "$work/native.err" "$work/wasm.err"; then
    echo "$label: the messages differ"
    diff "$work/native.err" "$work/wasm.err" | head -10 || true
    failed=1
  fi
  if ((status_native != status_wasm)); then
    echo "$label: status $status_native native, $status_wasm wasm"
    failed=1
  fi
  if ! [[ -s $work/native.out ]]; then
    echo "$label: no output"
    failed=1
  fi
}
for options in "" "--km" "--format=json" "--format=json --km"; do
  read -r -a opts <<<"$options"
  compare "--batch${options:+ $options}" "$work/links.csv" "${opts[@]}"
done
for name in power_w higher_ft tx_gain_dbi required_uv; do
  "$links" --solve "$name" 20261225 "$solve_rows" >"$work/solve.csv"
  format=()
  [[ $name == higher_ft ]] && format=(--format=json)
  compare "--batch --solve $name${format[*]:+ ${format[*]}} ($solve_rows)" "$work/solve.csv" --solve "$name" "${format[@]}"
done
exit $failed
