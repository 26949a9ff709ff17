#!/usr/bin/env bash
# compare_sessions.sh RUNNER WEB_MODULE NATIVE_BUILD COUNT [SEED]
#
# COUNT random sessions (tests/session_answers, SEED default 1) typed key
# by key in lockstep at the web build's dialogue under Node.js (RUNNER,
# cmake/wasm-node; WEB_MODULE the page's vhfrange.js), whose display runs
# the program's renderer for an 80 x 25 widget, and at the native build's
# vhfrange on an 80 x 25 pty with TERM=xterm-256color: every byte that
# each key brings must be the same, the CR that the pty puts before each
# LF and the line end for the shell that the terminal port writes at the
# end aside.  Prints what the sessions came to and how long each side took;
# exits 1 at a difference, showing the first, and 77 (skipped) when the
# native build is missing.  JOBS sets how many ptys run at once (default:
# one per core).
set -euo pipefail
runner=$1 module=$2 native=$3 count=$4 seed=${5:-1}
read -r -a run_node <<<"$runner"
here=$(cd "$(dirname "$0")" && pwd)
program=$native/app/vhfrange
for needed in "$program" "$native/tests/session_answers" "$native/tests/pty_lockstep"; do
  if [[ ! -x $needed ]]; then
    echo "skipped: $needed is missing (build the native preset default first)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/answers"
"$native/tests/session_answers" "$seed" 0 "$count" "$work/answers"

seconds() { date +%s.%N; }
elapsed() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.2f", to - from }'; }
t0=$(seconds)
"${run_node[@]}" "$here/session_lockstep.js" "$module" "$work/answers" 0 "$count" "$work/sessions" "$work/expected"
t1=$(seconds)
jobs=${JOBS:-$(nproc)}
split -n "l/$jobs" -d -a 3 "$work/sessions" "$work/part."
for part in "$work"/part.*; do
  "$native/tests/pty_lockstep" "$program" <"$part" >"$part.out" &
done
wait
# At its end the terminal port writes a line end when the cursor is not at
# the start of a line, for the shell's prompt (through the pty CR CR LF);
# a page, where the last screen stays, writes none.  That, and only at the
# end, is taken off.
cat "$work"/part.*.out >"$work/native.pty"
sed -E 's/( ?)0d0d0a end$/ end/' "$work/native.pty" >"$work/native"
t2=$(seconds)

keys=$(awk '{ n += NF - 1 } END { print n }' "$work/sessions")
echo "$count sessions (seed $seed), $keys keys; node $(elapsed "$t0" "$t1") s, pty $(elapsed "$t1" "$t2") s ($jobs at once)"

if ! cmp -s "$work/expected" "$work/native"; then
  differing=$(paste -d '\n' "$work/expected" "$work/native" | awk 'NR % 2 { e = $0; next } e != $0 { n++ } END { print n + 0 }')
  line=$( (cmp "$work/expected" "$work/native" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
  session=$((line - 1))
  echo "$differing of $count sessions differ (seed $seed), the first in session $session"
  read -r -a keys_typed <<<"$(sed -n "${line}p" "$work/sessions")"
  read -r -a web <<<"$(sed -n "${line}p" "$work/expected")"
  read -r -a pty <<<"$(sed -n "${line}p" "$work/native")"
  shown() { [[ $1 =~ ^[0-9a-f]+$ ]] || { echo "$1"; return; }; printf '%b' "$(sed 's/../\\x&/g' <<<"$1")" | cat -v; echo; }
  for ((k = 0; k < ${#web[@]} || k < ${#pty[@]}; k++)); do
    if [[ ${web[k]-} != "${pty[k]-}" ]]; then
      echo "--- key $k (${keys_typed[k]-after the last}): web build"
      shown "${web[k]-}"
      echo "--- native on the pty"
      shown "${pty[k]-}"
      break
    fi
  done
  echo "--- its answers:"
  cat "$work/answers/$session.txt"
  exit 1
fi
ended=$(grep -c ' end$' "$work/native" || true)
line_ends=$(grep -c '0d0d0a end$' "$work/native.pty" || true)
echo "$count of $count sessions byte for byte the same, each key's bytes; $ended ended by the dialogue itself," \
  "$line_ends with the terminal's line end for the shell after the last screen"
