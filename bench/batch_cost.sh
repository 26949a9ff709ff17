#!/usr/bin/env bash
# What a batch row costs in a whole run of the program, beside the
# calculator's own benchmark in the same run: 10^4 and 10^6 rows (the five
# worked examples in turn) through `vhfrange --batch` to /dev/null, the
# time per row and the peak resident memory of each, measured by
# /usr/bin/time (Debian package time); the same five solved for their power
# (`--solve power_w`, 10^4 rows), rows per second beside the forward rows;
# then calc_bench's whole_calculation and the in-process batch rows.
#
#   bash bench/batch_cost.sh        (builds the bench preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
prog=$PWD/build/bench/app/vhfrange
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rows_file() {  # $1 rows into $2
  awk -v n="$1" 'BEGIN {
    print "frequency_mhz,antennas,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv"
    r[0] = "150,both-higher,100,50,100,6,2,1,6,2,1,0.5"
    r[1] = "450,both-lower,25,6,25,3,1.5,0,0,0.5,0,0.35"
    r[2] = "150,mixed,200,6,50,6,2,1,2,1,0,0.5"
    r[3] = "150,both-higher,1000,1000,1,0,0,0,0,0,0,10"
    r[4] = "150,both-lower,10,10,1,0,5,5,0,5,5,100"
    for (i = 0; i < n; i++) print r[i % 5]
  }' >"$2"
}

# The same links with the power to find, each for a distance it reaches.
solve_file() {  # $1 rows into $2
  awk -v n="$1" 'BEGIN {
    print "frequency_mhz,antennas,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv,target_mi"
    r[0] = "150,both-higher,100,50,,6,2,1,6,2,1,0.5,40"
    r[1] = "450,both-lower,25,6,,3,1.5,0,0,0.5,0,0.35,5"
    r[2] = "150,mixed,200,6,,6,2,1,2,1,0,0.5,40"
    r[3] = "150,both-higher,1000,1000,,0,0,0,0,0,0,10,100"
    r[4] = "150,both-lower,10,10,,0,5,5,0,5,5,100,3"
    for (i = 0; i < n; i++) print r[i % 5]
  }' >"$2"
}

# The least CPU time (user + system) of three runs, with the wall time and
# peak of that run: "cpu wall peak".
best_of_three() {
  local best="" best_wall best_peak wall user sys peak cpu
  for _ in 1 2 3; do
    read -r wall user sys peak <<<"$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -1)"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    if [[ -z $best ]] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu best_peak=$peak best_wall=$wall; fi
  done
  echo "$best $best_wall $best_peak"
}

# The meter first, on what it should read: a run that holds 200 MiB must
# show a peak above 200 MiB, one that holds nothing a few MiB.
read -r _ _ _ held <<<"$(/usr/bin/time -f '%e %U %S %M' python3 -c 'b = bytearray(200 << 20); b[-1] = 1' 2>&1 | tail -1)"
read -r _ _ _ idle <<<"$(/usr/bin/time -f '%e %U %S %M' true 2>&1 | tail -1)"
((held > 204800)) || { echo "the meter reads $held KiB for 200 MiB held" >&2; exit 1; }
((idle < 8192)) || { echo "the meter reads $idle KiB for nothing held" >&2; exit 1; }
echo "meter check: 200 MiB held reads ${held} KiB, nothing held ${idle} KiB"
# And the clock: half a second of work must read as about that much CPU,
# half a second asleep as none.
read -r busy _ _ <<<"$(best_of_three python3 -c 'import time
t = time.process_time()
while time.process_time() - t < 0.5: pass')"
read -r asleep _ _ <<<"$(best_of_three sleep 0.5)"
awk -v b="$busy" -v s="$asleep" 'BEGIN { exit !(b > 0.45 && b < 0.7 && s < 0.05) }' ||
  { echo "the meter reads ${busy} s CPU for 0.5 s of work, ${asleep} s asleep" >&2; exit 1; }
echo "meter check: 0.5 s of work reads ${busy} s CPU, 0.5 s asleep ${asleep} s"

for rows in 10000 1000000; do
  rows_file "$rows" "$work/rows.csv"
  # Every row out, each one computed.
  lines=$("$prog" --batch "$work/rows.csv" | wc -l)
  ((lines == rows + 1)) || { echo "$rows rows gave $lines lines" >&2; exit 1; }
  read -r best best_wall best_peak <<<"$(best_of_three "$prog" --batch "$work/rows.csv")"
  awk -v n="$rows" -v cpu="$best" -v wall="$best_wall" -v peak="$best_peak" 'BEGIN {
    printf "%8d rows: %.2f s CPU (%.2f s wall), %.2f us per row, %.0f rows/s, peak RSS %d KiB\n", n, cpu, wall, cpu / n * 1e6, n / cpu, peak }'
done

rows=10000
solve_file "$rows" "$work/solve.csv"
# Every row answered at every level.
answered=$("$prog" --batch --solve power_w "$work/solve.csv" | awk -F, 'NR > 1 && $15 != "" && $20 != "" && $21 $22 == ""' | wc -l)
((answered == rows)) || { echo "$rows solved rows gave $answered answered rows" >&2; exit 1; }
read -r best best_wall best_peak <<<"$(best_of_three "$prog" --batch --solve power_w "$work/solve.csv")"
awk -v n="$rows" -v cpu="$best" -v wall="$best_wall" -v peak="$best_peak" 'BEGIN {
  printf "%8d solved rows (--solve power_w): %.2f s CPU (%.2f s wall), %.2f us per row, %.0f rows/s, peak RSS %d KiB\n", n, cpu, wall, cpu / n * 1e6, n / cpu, peak }'

build/bench/bench/calc_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_filter='whole_calculation|batch_row' 2>/dev/null | grep -E 'median'
