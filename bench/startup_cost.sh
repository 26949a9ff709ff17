#!/usr/bin/env bash
# From exec to the first full frame on a terminal: the built program runs in
# an 80 x 25 tmux pane with its keyboard at end of input, so that it draws
# the title and the first question, finds no answer and hands the terminal
# back.  Blocks of runs of it alternate with blocks of /bin/true (and of a
# second build, if given), five rounds; the medians per run, the program's
# cost beyond /bin/true, and the peak resident memory (GNU time's %M) of
# each.
#
#   bash bench/startup_cost.sh [OTHER_BUILD]     (builds the default preset)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j 8 >/dev/null
prog=$(realpath build/default/app/vhfrange)
other=${1:+$(realpath "$1")}
[[ -x /usr/bin/time ]] || { echo "needs GNU time (Debian package time) for the peak memory" >&2; exit 1; }

work=$(mktemp -d)
sock=vhfstart$$
trap 'tmux -L $sock kill-server 2>/dev/null; rm -rf "$work"' EXIT

cat >"$work/runs.sh" <<'EOF'
# Microseconds per run of $1 over a block of 200, standard output the pane.
block() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < 200; i++)); do "$1" </dev/null >/dev/tty; done
  end=$(date +%s%N)
  echo $(((end - start) / 200000))
}
work=$1
shift
for _ in 1 2 3 4 5; do
  for p in /bin/true "$@"; do echo "$p $(block "$p")" >>"$work/times"; done
done
for p in /bin/true "$@"; do
  for _ in 1 2 3; do /usr/bin/time -f "$p %M" -a -o "$work/peaks" "$p" </dev/null >/dev/tty; done
done
echo done >"$work/done"
EOF
tmux -L "$sock" new-session -d -x 80 -y 25 "bash $work/runs.sh $work $prog $other; sleep 60"
for _ in $(seq 600); do [[ -e $work/done ]] && break; sleep 0.2; done
[[ -e $work/done ]] || { echo "timed out" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
base=$(awk '$1 == "/bin/true" { print $2 }' "$work/times" | median)
for p in /bin/true "$prog" $other; do
  us=$(awk -v p="$p" '$1 == p { print $2 }' "$work/times" | median)
  kb=$(awk -v p="$p" '$1 == p { print $2 }' "$work/peaks" | median)
  printf '%-40s %6d us per run (median of 5 blocks of 200), %5d us beyond /bin/true, peak %5d KB\n' \
    "$p" "$us" "$((us - base))" "$kb"
done
