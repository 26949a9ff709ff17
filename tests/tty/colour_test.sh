#!/usr/bin/env bash
# Light grey on black in every cell of every screen of Example 1, on
# terminals whose terminfo entry has no background-colour erase: tmux with
# TERM=screen, and GNU screen with its defaults (which erases in the outer
# terminal's default colours) inside tmux.  The colours are read with
# capture-pane -e; the text must be the same as anywhere else.
# Run as: bash colour_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"
tty_init "$1"
program=$TTY_PROGRAM

# How many of the pane's 25 x 80 cells are not on a black background, from
# capture-pane -e: SGR 40 sets black, 0 and 49 the default; a cell the
# capture leaves out at a line's end has the default colours.
cells_not_on_black() {
  tmux -L "$TTY_SOCKET" capture-pane -p -e -N -t vhf | perl -CS -ne '
    BEGIN { $bg = "default"; $bad = 0; $rows = 0 }
    chomp; $rows++; $cells = 0;
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        for $p (split /;/, ($1 eq "" ? "0" : $1)) {
          $bg = "default" if $p == 0 || $p == 49;
          $bg = $p if $p >= 40 && $p <= 47;
        }
      } elsif (s/^\e[^A-Za-z]*[A-Za-z]//) {
      } else {
        s/^.//; $cells++; $bad++ if $bg ne "40";
      }
    }
    $bad += 80 - $cells if $cells < 80;
    END { $bad += 80 * (25 - $rows) if $rows < 25; print "$bad\n" }'
}

expect_black() {
  local bad
  bad=$(cells_not_on_black)
  [[ $bad == 0 ]] || tty_fail "$1: $bad cells not on black"
}

range_lines_shown() {
  [[ $(tty_line 14) == "RANGE WITH 50% RELIABILITY IS 115.3 MILES" &&
     $(tty_line 19) == "RANGE WITH 99.9% RELIABILITY IS  25.1 MILES" &&
     $(tty_line 1) == ╔═*╗ ]]
}

# Example 1 typed key by key, every screen checked; $1 names the terminal.
run_example_one() {
  local how=$1 i k a
  for i in "${!example_one_answers[@]}"; do
    tty_wait "$how: question $((i + 1))" tty_waiting_for "${example_one_questions[$i]}" || return
    expect_black "$how, question $((i + 1))"
    a=${example_one_answers[$i]}
    for ((k = 0; k < ${#a}; k++)); do tty_keys -l "${a:$k:1}"; done
    tty_keys Enter
  done
  tty_wait "$how: the menu" tty_waiting_for "${example_one_questions[12]}" || return
  range_lines_shown || tty_fail "$how: the results screen reads otherwise"
  expect_black "$how, the results screen"
  tty_keys 2 Enter
  tty_status >/dev/null
}

# ------------------------------------------- tmux with TERM=screen

cat >"$TTY_WORK/as_screen.sh" <<EOF
#!/usr/bin/env bash
exec env TERM=screen "$program"
EOF
chmod +x "$TTY_WORK/as_screen.sh"
TTY_PROGRAM=$TTY_WORK/as_screen.sh
tty_start
run_example_one "TERM=screen"
# The shell's prompt follows on row 11, in its own colours.
closing() { [[ $(tty_line 10) == "                        ≡≡≡ PROGRAM COMPLETED ≡≡≡" ]]; }
tty_wait "TERM=screen: the closing screen" closing

# ------------------------------------------- GNU screen with its defaults

if command -v screen >/dev/null; then
  mkdir -m 700 "$TTY_WORK/screens"
  echo "startup_message off" >"$TTY_WORK/screenrc"
  cat >"$TTY_WORK/in_screen.sh" <<EOF
#!/usr/bin/env bash
export SCREENDIR=$TTY_WORK/screens
exec screen -c "$TTY_WORK/screenrc" "$program"
EOF
  chmod +x "$TTY_WORK/in_screen.sh"
  TTY_PROGRAM=$TTY_WORK/in_screen.sh
  tty_start
  run_example_one "GNU screen"  # its end shows the outer terminal's screen again
else
  echo "GNU screen is not installed: that part is skipped"
fi

tty_stop_server
if ((TTY_FAILED > 0)); then
  echo "colour: $TTY_FAILED failure(s)"
  exit 1
fi
echo "all colour checks passed"
