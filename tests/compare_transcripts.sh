#!/usr/bin/env bash
# Two builds of the program must write the same transcript, byte for byte,
# for the same answers: the x87 build against the software-Extended build,
# or a native build against a cross build under its emulator.
#
#   bash tests/compare_transcripts.sh SESSION_ANSWERS COUNT 'PROGRAM_A' 'PROGRAM_B' [SEED]
#
# SESSION_ANSWERS is the built tests/session_answers; COUNT random sessions
# (SEED, default 1) are answered through both programs in pipe mode.  A
# program may be a command line, such as 'qemu-s390x -L /usr/s390x-linux-gnu
# build/cross-s390x/app/vhfrange'.  Prints how many transcripts agree and
# what the sessions came to; exits 1 if any differ, counting them and
# showing the first.
# JOBS sets how many sessions run at once (default: one per core).
set -euo pipefail
answers_tool=$1
count=$2
program_a=$3
program_b=$4
seed=${5:-1}
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/answers" "$work/a" "$work/b"
"$answers_tool" "$seed" 0 "$count" "$work/answers"

# Each worker runs a batch of sessions through both programs; no process
# but the two programs' per session.
run_batch() {
  local f name
  for f in "$@"; do
    name=${f##*/}
    name=${name%.txt}
    $PROGRAM_A <"$f" >"$WORK/a/$name" 2>&1 || true
    $PROGRAM_B <"$f" >"$WORK/b/$name" 2>&1 || true
  done
}
export -f run_batch
export PROGRAM_A=$program_a PROGRAM_B=$program_b WORK=$work
find "$work/answers" -name '*.txt' -print0 | xargs -0 -n 50 -P "${JOBS:-$(nproc)}" bash -c 'run_batch "$@"' _

# One diff over both folders names the sessions that differ, or are
# missing on one side.
differing=()
while read -r i; do
  differing+=("$i")
done < <(diff -rq "$work/a" "$work/b" | sed -n 's|^Files .*/a/\([0-9]*\) and .*differ$|\1|p; s|^Only in .*/[ab]: \([0-9]*\)$|\1|p' | sort -n -u)
missing=$(find "$work/a" "$work/b" -type f | wc -l)
((missing == 2 * count)) || { echo "$((2 * count - missing)) transcripts were not written"; exit 1; }
if ((${#differing[@]})); then
  i=${differing[0]}
  echo "${#differing[@]} of $count transcripts differ (seed $seed), the first in session $i"
  echo "--- its answers:"
  cat "$work/answers/$i.txt"
  echo "--- diff of its transcripts:"
  diff "$work/a/$i" "$work/b/$i" | head -40 || true
  exit 1
fi
faults=$(grep -l '^Error ' "$work"/a/* | wc -l)
ranges=$(grep -c 'RANGE WITH 99.9% RELIABILITY' "$work"/a/* | awk -F: '{ n += $2 } END { print n }')
echo "$count of $count transcripts identical (seed $seed): $ranges results screens, $faults sessions ended by a fault report"
