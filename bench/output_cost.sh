#!/usr/bin/env bash
# What the Example 1 dialogue costs on a real terminal: every byte the
# program writes and every write call, captured with strace while tmux
# plays the operator (80 x 25, a UTF-8 locale), once as TERM=xterm-256color
# (its entry has background-colour erase) and once as TERM=tmux-256color
# (its entry has not: the blanks are written), beside what the
# renderer sends for each kind of screen operation when the same keys are
# replayed in memory (bench/output_ops.cpp).  The two totals must agree,
# which checks the replay; the strace count is itself checked first on
# writes of known sizes.
#
#   bash bench/output_cost.sh            (builds the bench preset first)
#   bash bench/output_cost.sh PROGRAM    (another build of vhfrange; the
#                                         replay is still this checkout's)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j 8 >/dev/null
prog=$(realpath "${1:-build/bench/app/vhfrange}")
ops_tool=$PWD/build/bench/bench/output_ops

answers=(150 YES 100 50 100 6 2 1 6 2 1 0.5 2)
work=$(mktemp -d)
sock=vhfcost$$
trap 'tmux -L $sock kill-server 2>/dev/null; rm -rf "$work"' EXIT

# The writes to standard output in a trace: one line per call, whatever
# the padding strace puts before "= N" (it aligns the results of short
# calls), and a call cut in two by another process's line counted once.
count_writes() {  # prints "calls bytes"
  awk '/^([0-9]+ +)?write\(1,/ || /^([0-9]+ +)?<\.\.\. write resumed>/ {
         if ($0 ~ /<unfinished \.\.\.>$/) next
         n++
         if (match($0, /\) += +[0-9]+$/)) { r = substr($0, RSTART); sub(/.*= +/, "", r); s += r }
       }
       END { printf "%d %d\n", n, s }' "$1"
}

# The count itself, on three writes of known sizes: 6 bytes (a padded
# line), 1 byte, and 5,000 bytes (strace shortens the string, not the
# result).
strace -qq -e trace=write -e signal=none -o "$work/check" \
  python3 -c 'import os; os.write(1, b"\x1b[2;1H"); os.write(1, b"x"); os.write(1, b"y" * 5000)' >/dev/null
if [[ $(count_writes "$work/check") != "3 5007" ]]; then
  echo "the write count is wrong on a known case: $(count_writes "$work/check") instead of 3 5007" >&2
  exit 1
fi

wait_for() {  # polls the pane for text, ten seconds at most
  for _ in $(seq 200); do
    tmux -L "$sock" capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "timed out waiting for: $1" >&2
  exit 1
}
prompts=("30 FEET? ENTER YES OR NO: ? " "HIGHER ANTENNA, IN FEET: ? " "LOWER ANTENNA IN FEET: ? "
         "IN WATTS: ? " "TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? " "POSITIVE VALUE: ? "
         "IF NONE, ENTER 0 : ? " "RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? " "FOR LENGTH ACTUALLY USED: ? "
         "IF NONE , ENTER 0 :? " "SENSITIVITY FIGURE :? " "ENTER CHOICE (1 or 2): ? " "PROGRAM COMPLETED")

measure() {  # $1: the terminal type
echo "=== TERM=$1"
rm -f "$work/done"
printf '%s\r' "${answers[@]}" | "$ops_tool" "$1" >"$work/ops"
tmux -L "$sock" kill-server 2>/dev/null || true
tmux -L "$sock" new-session -d -x 80 -y 25 \
  "TERM=$1 LC_ALL=C.UTF-8 strace -qq -e trace=write -e signal=none -o $work/trace $prog; echo done >$work/done; sleep 60"
wait_for "ENTER FREQUENCY IN MHZ."
for i in "${!answers[@]}"; do
  # One key at a time, as a person types.
  a=${answers[$i]}
  for ((k = 0; k < ${#a}; k++)); do tmux -L "$sock" send-keys -l -- "${a:$k:1}"; done
  tmux -L "$sock" send-keys Enter
  wait_for "${prompts[$i]% }"  # the pane drops trailing blanks
done
for _ in $(seq 200); do [ -e "$work/done" ] && break; sleep 0.05; done

read -r writes bytes < <(count_writes "$work/trace")
field() { sed -n "s/^$1 //p" "$work/ops"; }
operations=$(field operations)
echo "screen operations:        $operations"
echo "keystrokes:               $(field keystrokes)"
echo "visible text (UTF-8):     $(field visible_bytes) bytes"
echo "write calls (strace):     $writes"
echo "bytes written (strace):   $bytes"
echo "replayed in memory:       $(field render_writes) writes, $(field render_bytes) bytes"
if [[ "$(field render_writes) $(field render_bytes)" != "$writes $bytes" ]]; then
  if [[ -z ${1:-} ]]; then
    echo "the replay does not match the program's writes" >&2
    exit 1
  fi
  echo "(another build: the replay below is this checkout's renderer, not that program's)"
fi
echo
printf '%-24s %10s %7s %7s %12s\n' "operation kind" operations writes bytes "idle writes"
field kind | awk -F'|' '{ printf "%-24s %10d %7d %7d %12d\n", $1, $2, $3, $4, $5; o += $2; w += $3; b += $4; i += $5 }
  END { printf "%-24s %10d %7d %7d %12d\n", "all", o, w, b, i }'
echo "(idle writes: operations that changed nothing a person sees and still wrote)"
echo
}

measure xterm-256color
measure tmux-256color
