#!/usr/bin/env bash
# A whole calculation on a real terminal (tmux), typed as an operator types
# it: the results screen row by row, the menu's quit and the closing screen,
# a fault report, a paste of several answers at once, and Ctrl+C with keys
# still waiting.  Every end leaves the terminal settings as they were.
# Run as: bash dialogue_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"
tty_init "$1"

results_screen=$(
  rule ╔ ╗; echo
  echo "║        VHF TERRESTRIAL PROPAGATION - MODULE 3                 ║"
  rule ╚ ╝; echo
  printf '\n\n\n\n'
  echo "      RELIABILITY / COMMUNICATIONS RANGE"
  echo "__________________________________________________"
  printf '\n\n\n\n'
  echo "RANGE WITH 50% RELIABILITY IS 115.3 MILES"
  echo "RANGE WITH 75% RELIABILITY IS  88.5 MILES"
  echo "RANGE WITH 90% RELIABILITY IS  61.1 MILES"
  echo "RANGE WITH 95% RELIABILITY IS  50.5 MILES"
  echo "RANGE WITH 99% RELIABILITY IS  36.5 MILES"
  echo "RANGE WITH 99.9% RELIABILITY IS  25.1 MILES"
  echo
  echo "CHOOSE:"
  echo "          1) MORE CALCULATIONS"
  echo "          2) QUIT"
  echo "                   ENTER CHOICE (1 or 2): ?"
)
answers=("${example_one_answers[@]}")
waits=("${example_one_questions[@]:1}")  # each after the one answered

rows_1_to_24() { tty_screen | sed -n '1,24p'; }
results_shown() { [[ "$(rows_1_to_24)" == "$results_screen" ]]; }
waiting_for() { tty_waiting_for "$@"; }

# ------------------------------------------- Example 1, one key at a time

tty_start
tty_wait "the frequency question" waiting_for "ENTER FREQUENCY IN MHZ. ?"
for i in "${!answers[@]}"; do
  a=${answers[$i]}
  for ((k = 0; k < ${#a}; k++)); do tty_keys -l "${a:$k:1}"; done
  tty_keys Enter
  tty_wait "question $((i + 2))" waiting_for "${waits[$i]}" || break
done
tty_wait "the results screen" results_shown || diff <(rows_1_to_24) <(echo "$results_screen")
tty_cursor_at 45 24 || tty_fail "menu cursor: $(tty_cursor)"
[[ -z $(tty_line 25) ]] || tty_fail "line 25 is not blank"

# The menu's quit: the closing screen, and the shell's prompt lands at the
# start of row 11, where the program left the cursor.
tty_keys 2 Enter
expect_end 0 "the menu's quit"
closing() { [[ $(tty_line 10) == "                        ≡≡≡ PROGRAM COMPLETED ≡≡≡" && $(tty_line 11) == '$'* ]]; }
tty_wait "the closing screen and the prompt on row 11" closing
for r in 1 2 3 4 5 6 7 8 9 12 24 25; do
  [[ -z $(tty_line $r) ]] || tty_fail "closing screen: row $r is not blank: $(tty_line $r)"
done

# ------------------------------------------- a fault report

tty_start
tty_wait "the frequency question (fault)" waiting_for "ENTER FREQUENCY IN MHZ. ?"
tty_keys 0 Enter
expect_end 0 "the fault report"
report() { [[ $(tty_line 6) == "" && $(tty_line 7) =~ ^"Error 5  at pgm-ctr: "[0-9]+ ]]; }
tty_wait "the report on row 7" report
[[ $(tty_line 8) == "" || $(tty_line 8) == '$'* ]] || tty_fail "something after the report: $(tty_line 8)"

# ------------------------------------------- several answers pasted at once

# Each pasted line is a reply; of the 303-character first line the first
# 255 characters are kept ("150" and blanks), so the results are Example 1's.
tty_start
tty_wait "the frequency question (paste)" waiting_for "ENTER FREQUENCY IN MHZ. ?"
{ printf '150%300s\n' ''; printf '%s\n' "${answers[@]:1}"; } >"$TTY_WORK/paste"
tmux -L "$TTY_SOCKET" load-buffer "$TTY_WORK/paste"
tmux -L "$TTY_SOCKET" paste-buffer -t vhf
tty_wait "the results screen after the paste" results_shown || diff <(rows_1_to_24) <(echo "$results_screen")
tty_keys 1 Enter
tty_wait "a new calculation" waiting_for "ENTER FREQUENCY IN MHZ. ?"
[[ $(tty_cursor) == "26,4,1" ]] || tty_fail "new calculation: cursor at $(tty_cursor)"

# ------------------------------------------- Ctrl+C with keys still waiting

# The keys behind Ctrl+C are dropped: they reach neither the program's
# screen nor the shell after it.
tty_keys 150 Enter YES Enter C-c 777 Enter 888 Enter
expect_end 0 "Ctrl+C with keys typed ahead"
tty_screen | grep -q -e 777 -e 888 && tty_fail "keys typed after Ctrl+C were not dropped"

tty_finish dialogue
