#!/usr/bin/env bash
# The program with its keyboard, its screen or both on plain streams:
# answer files in, transcripts out.  Run as: bash pipe_test.sh /path/to/vhfrange
set -u
bin=$1
export LC_ALL=C.UTF-8
work=$(mktemp -d)
socket=vhf-pipe-$$
cleanup() {
  local s
  for s in "$socket"-screen "$socket"-keys; do tmux -L "$s" kill-server 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}

# ---------------------------------------------------------------- expected

rule() { local i; for ((i = 0; i < $2; i++)); do printf '%s' "$1"; done; }
title_box() {
  printf '╔%s╗\n' "$(rule ═ 63)"
  printf '║        VHF TERRESTRIAL PROPAGATION - MODULE 3                 ║\n'
  printf '╚%s╝\n' "$(rule ═ 63)"
}
# One question: the lines printed and ended, the open text, the reply.
ask() {
  local reply=${!#}
  local open=${*: -2:1}
  printf '\n'
  local n=$(($# - 2)) i
  for ((i = 1; i <= n; i++)); do printf '%s\n' "${!i}"; done
  printf '%s? %s\n' "$open" "$reply"
}
is_yes() { [[ $1 == [Yy]* ]]; }

# The transcript of one calculation's questions, from its answers in order.
questions() {
  set -- "$@" "" "" "" "" "" "" "" "" "" "" "" "" ""  # answers not given are empty
  title_box
  printf '\nENTER FREQUENCY IN MHZ. ? %s\n' "$1"
  shift
  ask "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS HIGHER THAN" "30 FEET? ENTER YES OR NO: " "$1"
  if ! is_yes "$1"; then
    shift
    ask "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS LOWER THAN" "30 FEET? ENTER YES OR NO: " "$1"
    if ! is_yes "$1"; then
      printf "\nCOMPUTER ASSUMES ONE ANT. IS HIGHER, THE OTHER LOWER THAN 30'\n"
    fi
  fi
  shift
  ask "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: " "$1"
  ask "ENTER HEIGHT OF LOWER ANTENNA IN FEET: " "$2"
  ask "ENTER TRANSMITTER POWER OUTPUT IN WATTS: " "$3"
  ask "ENTER TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: " "$4"
  ask "ENTER TRANSMITTER TRANSMISSION LINE LOSS" \
    "IN DB FOR LENGTH ACTUALLY USED-ENTER AS POSITIVE VALUE: " "$5"
  ask "ENTER ANY ADDITIONAL LOSSES BETWEEN TRANSMITTER AND ANTENNA" \
    "SUCH AS FILTERS, DUPLEXER OR RELAY LOSSES, IN DB. " "IF NONE, ENTER 0 : " "$6"
  ask "ENTER RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: " "$7"
  ask "ENTER RECEIVING TRANSMISSION LINE LOSS IN DB." "FOR LENGTH ACTUALLY USED: " "$8"
  ask "ENTER ANY ADDITIONAL LOSSES SUCH AS FILTERS, DUPLEXERS OR" \
    "RELAY LOSSES IN DB. IF NONE , ENTER 0 :" "$9"
  ask "ENTER REQUIRED RECEIVED SIGNAL LEVEL IN MICROVOLTS." \
    "AT RECEIVER INPUT. USE VALUE REPRESENTATIVE OF LEVEL" \
    "NEEDED FOR GOOD OPERATIONAL S/N, NOT THE TYPICAL " \
    "10 OR 20DB S/N AS IN THE SENSITIVITY SPECI""FICATION." \
    "IF NOT KNOWN, TRY 3 TIMES THE SENSITIVITY FIGURE :" "${10}"
}

# The results screen from its six range fields and the menu answer.
results() {
  printf '\f\n'
  title_box
  printf '\n\n\n\n      RELIABILITY / COMMUNICATIONS RANGE\n'
  printf '%s\n\n\n\n\n' "$(rule _ 50)"
  local percent i=1
  for percent in 50 75 90 95 99 99.9; do
    printf 'RANGE WITH %s%% RELIABILITY IS %s MILES \n' "$percent" "${!i}"
    i=$((i + 1))
  done
  printf '\nCHOOSE:\n          1) MORE CALCULATIONS\n          2) QUIT\n'
  printf '                   ENTER CHOICE (1 or 2): ? %s\n' "$7"
}
closing() { printf '\f\n\n≡≡≡ PROGRAM COMPLETED ≡≡≡\n'; }

high_answers=(150 YES 100 50 100 6 2 1 6 2 1 0.5)
high_fields=(115.3 " 88.5" " 61.1" " 50.5" " 36.5" " 25.1")
mixed_answers=(150 NO NO 200 6 50 6 2 1 2 1 0 0.5)
mixed_fields=(" 48.0" " 36.8" " 25.5" " 21.0" " 15.2" " 10.4")

answer_file() { printf '%s\n' "$@"; }

# ---------------------------------------------------------------- checks

# Runs the program on an answer file; the transcript goes to $2.  Exit
# status 0 within the time limit, and nothing on standard error, are part
# of every check.
run() {
  timeout 20 "$bin" <"$1" >"$2" 2>"$2.err"
  local status=$?
  [[ $status == 0 ]] || fail "$(basename "$1"): exit status $status"
  [[ -s $2.err ]] && fail "$(basename "$1"): wrote to standard error: $(head -c 200 "$2.err")"
  return 0
}
same() {
  if cmp -s "$2" "$3"; then pass; else
    fail "$1"
    diff <(cat -A "$2") <(cat -A "$3") | head -20
  fi
}
no_escapes() {
  if grep -q $'\e' "$2"; then fail "$1: escape sequence in the transcript"; else pass; fi
}
ends_with_newline() {
  if [[ -s $2 && $(tail -c 1 "$2" | od -An -c | tr -d ' ') == '\n' ]]; then pass; else
    fail "$1: the transcript does not end with a line end"
  fi
}

# A link with both antennas high: every question with its reply, the six
# result lines and the closing text.
answer_file "${high_answers[@]}" 2 >"$work/high.txt"
{
  questions "${high_answers[@]}"
  results "${high_fields[@]}" 2
  closing
} >"$work/high.expected"
run "$work/high.txt" "$work/high.out"
same "both-high transcript" "$work/high.out" "$work/high.expected"
no_escapes "both-high" "$work/high.out"
grep MILES "$work/high.out" >"$work/high.miles"
printf '%s\n' "RANGE WITH 50% RELIABILITY IS 115.3 MILES " "RANGE WITH 75% RELIABILITY IS  88.5 MILES " \
  "RANGE WITH 90% RELIABILITY IS  61.1 MILES " "RANGE WITH 95% RELIABILITY IS  50.5 MILES " \
  "RANGE WITH 99% RELIABILITY IS  36.5 MILES " "RANGE WITH 99.9% RELIABILITY IS  25.1 MILES " \
  >"$work/high.miles.expected"
same "grep MILES gives the six lines of the both-high link" "$work/high.miles" "$work/high.miles.expected"

# A link with one antenna high and one low: both yes/no questions and the
# line that says what the program assumes.
answer_file "${mixed_answers[@]}" 2 >"$work/mixed.txt"
{
  questions "${mixed_answers[@]}"
  results "${mixed_fields[@]}" 2
  closing
} >"$work/mixed.expected"
run "$work/mixed.txt" "$work/mixed.out"
same "one-high-one-low transcript" "$work/mixed.out" "$work/mixed.expected"

# Two calculations in one file: both result blocks, then the closing text.
answer_file "${high_answers[@]}" 1 "${mixed_answers[@]}" 2 >"$work/two.txt"
{
  questions "${high_answers[@]}"
  results "${high_fields[@]}" 1
  printf '\f\n'
  questions "${mixed_answers[@]}"
  results "${mixed_fields[@]}" 2
  closing
} >"$work/two.expected"
run "$work/two.txt" "$work/two.out"
same "two calculations" "$work/two.out" "$work/two.expected"
if [[ $(grep -c MILES "$work/two.out") == 12 ]]; then pass; else fail "two calculations: not 12 result lines"; fi

# Line ends of other systems, and a file without its last line end, answer
# the same.
sed 's/$/\r/' "$work/two.txt" >"$work/two-crlf.txt"
run "$work/two-crlf.txt" "$work/two-crlf.out"
same "CR LF answer file" "$work/two-crlf.out" "$work/two.expected"
printf '%s' "$(cat "$work/high.txt")" >"$work/high-open.txt"
run "$work/high-open.txt" "$work/high-open.out"
same "answer file without a final line end" "$work/high-open.out" "$work/high.expected"

# Replies edited in the file: Backspace (0x7F), Escape then Enter, and the
# Left arrow are applied before the reply is shown.
{
  printf '15x\x7f0\n'
  printf 'NOPE\x1b\nYES\n'
  printf '%s\n' 100 50
  printf '1000\x1b[D\x1b[D\n'
  printf '%s\n' 6 2 1 6 2 1 0.5 2
} >"$work/edited.txt"
{
  title_box
  printf '\nENTER FREQUENCY IN MHZ. ? 150\n'
  ask "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS HIGHER THAN" "30 FEET? ENTER YES OR NO: " ""
  ask "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS LOWER THAN" "30 FEET? ENTER YES OR NO: " "YES"
  ask "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: " 100
  ask "ENTER HEIGHT OF LOWER ANTENNA IN FEET: " 50
  ask "ENTER TRANSMITTER POWER OUTPUT IN WATTS: " 10
  ask "ENTER TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: " 6
} >"$work/edited.expected-start"
run "$work/edited.txt" "$work/edited.out"
head -c "$(wc -c <"$work/edited.expected-start")" "$work/edited.out" >"$work/edited.start"
same "edited replies shown as entered" "$work/edited.start" "$work/edited.expected-start"

# An answer file has no Alt key: ESC and a digit are Escape and then the
# digit, so "99 ESC 150" answers 150.  Sequences are read whole however
# long: a CSI of 40 parameter bytes types nothing.
{
  printf '99\033150\n'
  printf 'YES\n'
  printf '\033[%sD100\n' "$(rule 1 40)"
  printf '%s\n' 50 100 6 2 1 6 2 1 0.5 2
} >"$work/escaped.txt"
run "$work/escaped.txt" "$work/escaped.out"
same "ESC and a digit in an answer file, a long sequence" "$work/escaped.out" "$work/high.expected"

# An answer file that stops in the middle of the questions, and an empty
# one: a quiet end, status 0, the last question left with its empty reply.
answer_file 150 YES 100 50 >"$work/short.txt"
{
  questions 150 YES 100 50 "" | sed -n '1,/ENTER TRANSMITTER POWER/p'
} >"$work/short.expected"
run "$work/short.txt" "$work/short.out"
same "answer file that stops early" "$work/short.out" "$work/short.expected"
ends_with_newline "answer file that stops early" "$work/short.out"
: >"$work/empty.txt"
{
  title_box
  printf '\nENTER FREQUENCY IN MHZ. ? \n'
} >"$work/empty.expected"
run "$work/empty.txt" "$work/empty.out"
same "empty input" "$work/empty.out" "$work/empty.expected"
timeout 20 "$bin" </dev/null >"$work/null.out"
status=$?
if [[ $status == 0 ]] && cmp -s "$work/null.out" "$work/empty.expected"; then pass; else
  fail "input from /dev/null (status $status)"
fi
# Standard input closed: the keyboard reads nothing, and nothing else may
# take its descriptor.  Standard output closed: a quiet end all the same.
timeout 20 "$bin" <&- >"$work/closed.out"
status=$?
if [[ $status == 0 ]] && cmp -s "$work/closed.out" "$work/empty.expected"; then pass; else
  fail "standard input closed (status $status)"
fi

# A transcript that cannot be written is output lost, not a reader gone:
# one line on standard error, the end as at a fault without its report,
# status 1.  Before, each of these ended with status 0 and no word.
# $1: the status of the run, whose standard error is in lost.err; $2:
# what; $3: the error's text.
output_lost() {
  if [[ $1 == 1 && $(cat "$work/lost.err") == "vhfrange: cannot write the transcript: $3" ]]; then pass; else
    fail "$2: status $1, standard error: $(head -c 200 "$work/lost.err")"
  fi
}
timeout 20 "$bin" <"$work/high.txt" >&- 2>"$work/lost.err"
output_lost $? "standard output closed" "Bad file descriptor"
timeout 20 "$bin" <"$work/high.txt" >/dev/full 2>"$work/lost.err"
output_lost $? "transcript to /dev/full" "No space left on device"
# A file system that fills up in the middle of the run: the first 4 KB are
# written, cut wherever the disk ran out.
if unshare -m true 2>/dev/null; then
  mkdir "$work/small"
  unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs "$1" && exec timeout 20 "$2" <"$3" >"$1/run.txt"' \
    sh "$work/small" "$bin" "$work/two.txt" 2>"$work/lost.err"
  output_lost $? "a file system that fills up" "No space left on device"
else
  echo "skipped: a full file system (no private mount namespace here: unshare -m fails)"
fi

# Frequency 0: the report stands on a line of its own at the end.
answer_file 0 YES 100 >"$work/zero.txt"
run "$work/zero.txt" "$work/zero.out"
if tail -n 3 "$work/zero.out" | head -n 2 | cmp -s - <(printf 'ENTER FREQUENCY IN MHZ. ? 0\n\n') &&
  tail -n 1 "$work/zero.out" | grep -Eqx 'Error 5  at pgm-ctr: [0-9]+ '; then pass; else
  fail "frequency 0: no fault report at the end"
  tail -n 3 "$work/zero.out" | cat -A
fi
ends_with_newline "frequency 0" "$work/zero.out"

# A reader that leaves early: the program still ends at once, with status
# 0 and without a word on standard error.
{ for i in $(seq 50); do answer_file "${high_answers[@]}" 1; done; } >"$work/many.txt"
timeout 20 "$bin" <"$work/many.txt" 2>"$work/many.err" | head -c 100 >/dev/null
status=${PIPESTATUS[0]}
if [[ $status == 0 && ! -s $work/many.err ]]; then pass; else fail "reader gone: status $status"; fi

# The same with a keyboard that never sends a byte: the wait for the first
# answer ends when the reader goes.
mkfifo "$work/silent"
exec 9<>"$work/silent"
timeout 20 "$bin" <"$work/silent" 9>&- | head -1 >/dev/null
status=${PIPESTATUS[0]}
exec 9>&-
if [[ $status == 0 ]]; then pass; else fail "silent keyboard, reader gone: status $status"; fi

# A reader that stays but never reads: once the pipe is full the program
# waits in write, and SIGTERM still ends it, by that signal.
mkfifo "$work/stuck"
exec 7<>"$work/stuck"
"$bin" < <(yes 1) >"$work/stuck" 2>/dev/null &
pid=$!
# With answers always there to read, the program sleeps only once the pipe
# is full: three looks in a row at its state (ps, as on Linux, macOS and the
# BSDs) that find it sleeping mean it waits in write.
asleep=0
for ((i = 0; i < 200 && asleep < 3; i++)); do
  if [[ $(ps -o stat= -p "$pid" 2>/dev/null) == S* ]]; then asleep=$((asleep + 1)); else asleep=0; fi
  sleep 0.1
done
kill -TERM "$pid"
for ((i = 0; i < 50; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "SIGTERM during a blocked write: still running"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
else
  wait "$pid"
  status=$?
  if [[ $status == 143 ]]; then pass; else fail "SIGTERM during a blocked write: status $status"; fi
fi
exec 7>&-

# Signals ignored when the program starts (nohup, a script's background
# job) stay ignored: a hang-up or an interrupt then changes nothing and
# the answers that follow still run to the closing screen.
mkfifo "$work/later"
exec 8<>"$work/later"
(trap '' HUP INT QUIT && exec "$bin" <"$work/later" >"$work/ignored.out" 8>&-) &
pid=$!
for ((i = 0; i < 200; i++)); do
  [[ -s $work/ignored.out ]] && break
  sleep 0.1
done
kill -HUP "$pid"
kill -INT "$pid"
kill -QUIT "$pid"
cat "$work/high.txt" >&8
exec 8>&-
wait "$pid"
status=$?
if [[ $status == 0 ]] && cmp -s "$work/ignored.out" "$work/high.expected"; then pass; else
  fail "signals ignored at start: status $status"
fi

# A driver on both pipes that reads each question before it writes the
# answer: what the program gathers for its transcript must be out before
# every wait for input, or both sides wait for ever.
coprocess_prompts=("ENTER FREQUENCY IN MHZ. ? " "30 FEET? ENTER YES OR NO: ? " "IN FEET: ? " "IN FEET: ? "
  "IN WATTS: ? " "ABOVE ISOTROPIC: ? " "AS POSITIVE VALUE: ? " "IF NONE, ENTER 0 : ? "
  "ABOVE ISOTROPIC: ? " "FOR LENGTH ACTUALLY USED: ? " "IF NONE , ENTER 0 :? "
  "SENSITIVITY FIGURE :? " "ENTER CHOICE (1 or 2): ? ")
coproc VHF { exec timeout 20 "$bin" 2>/dev/null; }
# Bash forgets the coprocess's descriptors once it has ended: copies.
vhf_pid=$VHF_PID
exec {from_vhf}<&"${VHF[0]}" {to_vhf}>&"${VHF[1]}"
seen=""
# Reads until what the program wrote so far ends with $1; false after 5 s
# without a character.
read_until() {
  local ch
  while [[ $seen != *"$1" ]]; do
    IFS= read -r -N 1 -t 5 -u "$from_vhf" ch || return 1
    seen+=$ch
  done
}
coprocess_answers=("${high_answers[@]}" 2)
ok=1
for i in "${!coprocess_answers[@]}"; do
  if ! read_until "${coprocess_prompts[$i]}"; then
    ok=0
    fail "coprocess: question $((i + 1)) not out before the wait for its answer"
    break
  fi
  printf '%s\n' "${coprocess_answers[$i]}" >&"$to_vhf"
done
if [[ $ok == 1 ]]; then
  while IFS= read -r -N 1 -t 5 -u "$from_vhf" ch; do seen+=$ch; done
  wait "$vhf_pid"
  status=$?
  printf '%s' "$seen" >"$work/coprocess.out"
  if [[ $status == 0 ]] && cmp -s "$work/coprocess.out" "$work/high.expected"; then pass; else
    fail "coprocess: status $status or a transcript that differs"
    diff <(cat -A "$work/coprocess.out") <(cat -A "$work/high.expected") | head -20
  fi
else
  kill "$vhf_pid" 2>/dev/null
  wait "$vhf_pid" 2>/dev/null
fi
exec {from_vhf}<&- {to_vhf}>&-

# ---------------------------------------------------------------- one side a terminal

# Each case has a tmux server of its own: a server just killed may still
# hold its socket when the next one starts.
# No status line, so that the pane is the whole 80 x 25.
printf 'set -g status off\n' >"$work/tmux.conf"
tmux_session() {
  tmux_socket=$socket-$1
  tmux -L "$tmux_socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 "$2"
}
pane() { tmux -L "$tmux_socket" capture-pane -p; }
# Waits up to 20 s for a command to succeed.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
pane_has() { pane | grep -qF -- "$1"; }
file_ends_with() { [[ -f $1 && $(tail -c "${#2}" "$1") == "$2" ]]; }

if command -v tmux >/dev/null; then
  # Answers from a file, the screen a terminal: the closing screen as it
  # stands on the terminal, row 10 from column 25.
  tmux_session screen "'$bin' <'$work/high.txt'; echo exit=\$?; sleep 600"
  if wait_for pane_has "exit=" && pane_has "exit=0" &&
    [[ $(pane | sed -n 10p) == "                        ≡≡≡ PROGRAM COMPLETED ≡≡≡" ]]; then pass; else
    fail "answer file with the screen on a terminal"
    pane
  fi
  tmux -L "$tmux_socket" kill-server 2>/dev/null

  # Keys typed on a terminal, the screen a transcript: each question is in
  # the file before its answer is typed, and the reply shows as typed.
  tmux_session keys "'$bin' >'$work/typed.out'; echo exit=\$?; sleep 600"
  ok=1
  prompts=("ENTER FREQUENCY IN MHZ. ? " "30 FEET? ENTER YES OR NO: ? " "IN FEET: ? " "IN FEET: ? "
    "IN WATTS: ? " "ABOVE ISOTROPIC: ? " "AS POSITIVE VALUE: ? " "IF NONE, ENTER 0 : ? "
    "ABOVE ISOTROPIC: ? " "FOR LENGTH ACTUALLY USED: ? " "IF NONE , ENTER 0 :? "
    "SENSITIVITY FIGURE :? " "ENTER CHOICE (1 or 2): ? ")
  answers=("${high_answers[@]}" 2)
  for i in "${!answers[@]}"; do
    if ! wait_for file_ends_with "$work/typed.out" "${prompts[$i]}"; then
      ok=0
      break
    fi
    tmux -L "$tmux_socket" send-keys -l "${answers[$i]}"
    tmux -L "$tmux_socket" send-keys Enter
  done
  if [[ $ok == 1 ]] && wait_for pane_has "exit=" && pane_has "exit=0" &&
    cmp -s "$work/typed.out" "$work/high.expected"; then pass; else
    fail "typed on a terminal with the screen a transcript"
    diff <(cat -A "$work/typed.out") <(cat -A "$work/high.expected") | head -20
    pane
  fi
  tmux -L "$tmux_socket" kill-server 2>/dev/null

  # Keys on a terminal, the transcript to a reader that leaves before the
  # first question is answered: the program ends without a key being typed.
  tmux_session head "'$bin' | head -1 >'$work/head.out'; echo exit=\${PIPESTATUS[0]}; sleep 600"
  if wait_for pane_has "exit=" && pane_has "exit=0" && [[ $(cat "$work/head.out") == "$(title_box | head -1)" ]]; then
    pass
  else
    fail "keys on a terminal, the transcript read by head -1"
    pane
  fi
  tmux -L "$tmux_socket" kill-server 2>/dev/null
else
  fail "tmux is missing"
fi

echo "pipe: $passed passed, $failed failed"
[[ $failed == 0 ]]
