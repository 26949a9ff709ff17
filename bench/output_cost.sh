#!/usr/bin/env bash
# What the Example 1 dialogue costs on a real terminal: every byte the
# program writes and every write call, captured with strace while tmux
# plays the operator, against the number of screen operations and
# keystrokes and a lower bound on the bytes (the visible text in UTF-8 plus
# one shortest cursor move, ESC [ r ; c H with one-digit numbers, six bytes,
# per operation).
#
#   bash bench/output_cost.sh        (builds the bench preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
prog=$PWD/build/bench/app/vhfrange
ops_tool=$PWD/build/bench/bench/output_ops

answers=(150 YES 100 50 100 6 2 1 6 2 1 0.5 2)
work=$(mktemp -d)
sock=vhfcost$$
trap 'tmux -L $sock kill-server 2>/dev/null; rm -rf "$work"' EXIT

printf '%s\r' "${answers[@]}" | "$ops_tool" >"$work/ops"

tmux -L "$sock" new-session -d -x 80 -y 25 \
  "strace -f -qq -e trace=write -e signal=none -o $work/trace $prog; echo done >$work/done; sleep 60"
wait_for() {  # polls the pane for text, ten seconds at most
  for _ in $(seq 200); do
    tmux -L "$sock" capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "timed out waiting for: $1" >&2
  exit 1
}
wait_for "ENTER FREQUENCY IN MHZ."
prompts=("30 FEET? ENTER YES OR NO: ? " "HIGHER ANTENNA, IN FEET: ? " "LOWER ANTENNA IN FEET: ? "
         "IN WATTS: ? " "TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? " "POSITIVE VALUE: ? "
         "IF NONE, ENTER 0 : ? " "RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? " "FOR LENGTH ACTUALLY USED: ? "
         "IF NONE , ENTER 0 :? " "SENSITIVITY FIGURE :? " "ENTER CHOICE (1 or 2): ? " "PROGRAM COMPLETED")
for i in "${!answers[@]}"; do
  # One key at a time, as a person types.
  a=${answers[$i]}
  for ((k = 0; k < ${#a}; k++)); do tmux -L "$sock" send-keys -l -- "${a:$k:1}"; done
  tmux -L "$sock" send-keys Enter
  wait_for "${prompts[$i]% }"  # the pane drops trailing blanks
done
for _ in $(seq 200); do [ -e "$work/done" ] && break; sleep 0.05; done

# Only the program's writes to the terminal (fd 1), not strace's own.
writes=$(grep -c '^[0-9]* *write(1,' "$work/trace" || true)
bytes=$(sed -n 's/^[0-9]* *write(1,.*) = \([0-9]*\)$/\1/p' "$work/trace" | awk '{s += $1} END {print s + 0}')
operations=$(sed -n 's/^operations //p' "$work/ops")
keystrokes=$(sed -n 's/^keystrokes //p' "$work/ops")
visible=$(sed -n 's/^visible_bytes //p' "$work/ops")
bound=$((visible + 6 * operations))
echo "screen operations:      $operations"
echo "keystrokes:             $keystrokes"
echo "write calls:            $writes"
echo "bytes written:          $bytes"
echo "lower bound (bytes):    $bound  (visible text $visible + 6 x $operations cursor moves)"
awk -v b="$bytes" -v l="$bound" -v w="$writes" -v o="$operations" 'BEGIN {
  printf "bytes / lower bound:    %.2f\nwrites / operation:     %.2f\n", b / l, w / o }'
