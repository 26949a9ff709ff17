#!/usr/bin/env bash
# What a calculation costs through plain streams: the built program runs an
# answer file of N calculations (the first worked example, "more
# calculations" after each but the last) to /dev/null and to a file, three
# times each in turn, beside the calculator benchmark's whole calculation
# in the same run; then the time per calculation, its ratio to the
# calculator's, and the write calls of a shorter run counted with strace
# against the bound (one per 64 KB of transcript, plus one per wait for
# input, which is one per read of the answer file).
#
#   bash bench/pipe_cost.sh [N [PROGRAM]]    (N defaults to 100000; builds
#                                             the bench preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j 8 >/dev/null
calculations=${1:-100000}
prog=$(realpath "${2:-build/bench/app/vhfrange}")
calc_bench=$PWD/build/bench/bench/calc_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One file of n calculations.
answers() {
  local n=$1 i
  for ((i = 1; i < n; i++)); do printf '%s\n' 150 YES 100 50 100 6 2 1 6 2 1 0.5 1; done
  printf '%s\n' 150 YES 100 50 100 6 2 1 6 2 1 0.5 2
}
answers "$calculations" >"$work/answers"

seconds() {  # the wall time of the command, in seconds
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))" | awk '{ printf "%.6f\n", $1 / 1e6 }'
}
to_null() { "$prog" <"$work/answers" >/dev/null; }
to_file() { "$prog" <"$work/answers" >"$work/transcript"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/null.times"
: >"$work/file.times"
for _ in 1 2 3; do
  seconds to_null >>"$work/null.times"
  seconds to_file >>"$work/file.times"
done
transcript_bytes=$(stat -c %s "$work/transcript")
calc_ns=$("$calc_bench" --benchmark_filter=whole_calculation --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 == "\"whole_calculation_median\"" { print $3 }')

per_calc() { awk -v s="$1" -v n="$calculations" 'BEGIN { printf "%.2f", s * 1e6 / n }'; }
null_us=$(per_calc "$(median <"$work/null.times")")
file_us=$(per_calc "$(median <"$work/file.times")")
calc_us=$(awk -v ns="$calc_ns" 'BEGIN { printf "%.2f", ns / 1000 }')
echo "calculations:                 $calculations ($(stat -c %s "$work/answers") bytes of answers, $transcript_bytes bytes of transcript)"
echo "calculator benchmark:         $calc_us us per whole calculation (median of 5)"
echo "program to /dev/null:         $null_us us per calculation (median of 3 runs), $(awk -v a="$null_us" -v b="$calc_us" 'BEGIN { printf "%.1f", a / b }') x the calculator"
echo "program to a file:            $file_us us per calculation (median of 3 runs), $(awk -v a="$file_us" -v b="$calc_us" 'BEGIN { printf "%.1f", a / b }') x the calculator"

# The system calls of a shorter run, counted whole: every write to the
# transcript and every read of the answer file.
short=$((calculations < 2000 ? calculations : 2000))
answers "$short" >"$work/short"
strace -qq -e trace=read,write -e signal=none -o "$work/trace" "$prog" <"$work/short" >"$work/short.out"
writes=$(grep -cE '^write\(1,' "$work/trace" || true)
reads=$(grep -cE '^read\(0,' "$work/trace" || true)
bytes=$(stat -c %s "$work/short.out")
bound=$(((bytes + 65535) / 65536 + reads))
echo "write calls, $short calculations: $writes for $bytes bytes and $reads reads of the answers (bound $bound)"
