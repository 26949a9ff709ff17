#!/usr/bin/env bash
# The program on a real terminal (tmux): the first screen, the editing keys,
# the break key, the signals that end it, a stop and a resize.  Every end
# must leave the terminal settings as they were and the cursor shown.
# Run as: bash terminal_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"
tty_init "$1"

# ------------------------------------------- the first screen and the editing keys

tty_start
tty_wait "the first screen" first_screen_is 80 ""
tty_wait "the cursor after the prompt" tty_cursor_at 27 5
tty_keys 123
tty_wait "the echo of 123" first_screen_is 80 123
tty_cursor_at 30 5 || tty_fail "cursor not after 123: $(tty_cursor)"
tty_keys -H 7f  # Backspace as most terminals send it
tty_wait "Backspace to erase" first_screen_is 80 12
tty_keys Left
tty_wait "Left arrow to erase" first_screen_is 80 1
tty_keys 45 Escape
tty_wait "Escape to clear the reply" first_screen_is 80 ""
tty_wait "the cursor back after the prompt" tty_cursor_at 27 5
tty_keys Right F1 Tab
tty_keys 7
tty_wait "ignored keys to leave nothing" first_screen_is 80 7
tty_keys -H 7f

# A paste of 10,000 characters: the reply keeps the first 255, wrapped over
# rows 5 to 8, and Escape takes them all back across the wraps.
paste=$(for ((i = 0; i < 1000; i++)); do printf 'ABCDEFGHIJ'; done)
pasted() {
  local screen
  screen=$(tty_screen)
  [[ $(sed -n 5p <<<"$screen") == "$prompt ${paste:0:54}" &&
     $(sed -n 6p <<<"$screen") == "${paste:54:80}" &&
     $(sed -n 7p <<<"$screen") == "${paste:134:80}" &&
     $(sed -n 8p <<<"$screen") == "${paste:214:41}" &&
     -z $(sed -n 9p <<<"$screen") ]] && tty_cursor_at 42 8
}
tty_keys -l "$paste"
tty_wait "the paste, cut at 255 characters" pasted
tty_keys Escape
tty_wait "Escape to clear the wrapped reply" first_screen_is 80 ""
tty_wait "the cursor back after the prompt" tty_cursor_at 27 5
tty_keys 7

# Ctrl+C is the break key: an end at once, quietly, with status 0, the
# last screen left standing.
tty_keys C-c
expect_end 0 "Ctrl+C"
[[ $(tty_line 1) == "$title1" && $(tty_line 5) == "$prompt 7" ]] ||
  tty_fail "Ctrl+C: the last screen did not stay"
# The shell's prompt starts a line of its own: the hand-back ended the
# line that the cursor stood on.
tty_wait "the shell's prompt below the reply (Ctrl+C)" tty_line_is 6 '$'

# ------------------------------------------- terminating signals

# USR1 for those that end a process by default, XCPU for those that dump
# a core (handed back as a crash is); the whole list is in
# program_end_test.cpp.
for signal in TERM HUP QUIT USR1 XCPU; do
  tty_start
  tty_wait "the first screen ($signal)" first_screen_is 80 ""
  tty_keys 9
  tty_wait "the echo ($signal)" first_screen_is 80 9
  kill -s "$signal" "$(tty_pid)"
  expect_end $((128 + $(kill -l "$signal"))) "SIG$signal"
done

# The terminal itself goes away (its window closes): the program must end
# of the hang-up, not wait on a terminal that cannot be written.
tty_start
tty_wait "the first screen (window closed)" first_screen_is 80 ""
pid=$(tty_pid)
tty_stop_server
gone() { ! kill -0 "$pid" 2>/dev/null; }
tty_wait "the program to end when its terminal closes" gone

# ------------------------------------------- Ctrl+Z, then fg

tty_start
tty_wait "the first screen (stop)" first_screen_is 80 ""
tty_keys 14
tty_wait "the echo (stop)" first_screen_is 80 14
tty_keys C-z
stopped() { tty_screen | grep -q Stopped; }
tty_wait "the shell to report the stop" stopped
# While stopped the shell has the terminal as it was before the program.
tty_keys "stty -g >$TTY_WORK/stopped" Enter
tty_wait "the settings while stopped" test -s "$TTY_WORK/stopped"
cmp -s "$TTY_WORK/before" "$TTY_WORK/stopped" || tty_fail "Ctrl+Z: terminal not given back while stopped"
tty_keys fg Enter
tty_wait "the repaint after fg" first_screen_is 80 14
tty_wait "the cursor after fg" tty_cursor_at 29 5
tty_keys 6
tty_keys -H 7f
tty_keys 6
tty_wait "the dialogue to go on after fg" first_screen_is 80 146
tty_keys Enter
# The next question, whichever it is: the cursor shown right after a "? "
# on a row below the answered one.
next_question() {
  local x y shown line
  IFS=, read -r x y shown <<<"$(tty_cursor)"
  line=$(tty_line $((y + 1)))
  ((y + 1 > 5)) && [[ $shown == 1 && "$line " == *"? " ]] && ((${#line} + 1 == x))
}
tty_wait "the next question" next_question
tty_keys C-c
expect_end 0 "after Ctrl+Z and fg"

# ------------------------------------------- terminal types

# The program started with TERM=$1, through a small script that execs it
# (the pid stays the program's).
start_as_term() {
  local program=$TTY_PROGRAM
  printf '#!/bin/sh\nTERM=%s exec "%s"\n' "$1" "$program" >"$TTY_WORK/as_term"
  chmod +x "$TTY_WORK/as_term"
  TTY_PROGRAM=$TTY_WORK/as_term
  tty_start
  TTY_PROGRAM=$program
}

# True when the shell's prompt stands alone on the last line shown, and
# the line above it is $1.
prompt_below() {
  local screen rows
  screen=$(tty_screen | sed '/^$/d')
  rows=$(wc -l <<<"$screen")
  [[ $(sed -n "${rows}p" <<<"$screen") == '$' && $(sed -n "$((rows - 1))p" <<<"$screen") == "$1" ]]
}

# The answers from a file (printf's format $1) on a full-screen terminal:
# at their end, and after a fault report, the shell's prompt starts the
# line below the program's last text.
start_with_answers() {
  local program=$TTY_PROGRAM
  printf "$1" >"$TTY_WORK/answers"
  printf '#!/bin/sh\nexec "%s" <"%s"\n' "$program" "$TTY_WORK/answers" >"$TTY_WORK/from_file"
  chmod +x "$TTY_WORK/from_file"
  TTY_PROGRAM=$TTY_WORK/from_file
  tty_start
  TTY_PROGRAM=$program
}
start_with_answers '150\nYES\n'
expect_end 0 "the end of the answers"
tty_wait "the shell's prompt below the last question (end of the answers)" \
  prompt_below "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ?"
start_with_answers '1E39\n'
expect_end 0 "a fault report"
tty_wait "the shell's prompt below the fault report" prompt_below "Error 6  at pgm-ctr: 200"

# A generic type (Debian's "unknown": gn and no cup) is no terminal that
# the screen can be drawn on: the dialogue runs line by line under the
# shell's command, which stays.  A name with no entry at all is still
# taken for a full-screen terminal.
note="vhfrange: no cursor addressing (TERM=unknown): the dialogue runs line by line"
line_by_line_shown() {
  local screen
  screen=$(tty_screen)
  [[ $(sed -n 1p <<<"$screen") == '$ bash '* ]] && grep -qxF "$note" <<<"$screen" &&
    grep -qxF "$title2" <<<"$screen" && grep -qxF "$prompt" <<<"$screen"
}
start_as_term unknown
tty_wait "the line-by-line dialogue (TERM=unknown)" line_by_line_shown
tty_keys C-c
expect_end 0 "Ctrl+C (TERM=unknown)"
# The terminal echoed ^C; the program ended the line.
tty_wait "the shell's prompt below the question (TERM=unknown)" prompt_below "$prompt ^C"
start_as_term no-such-terminal-anywhere
tty_wait "the first screen (a TERM with no entry)" first_screen_is 80 ""
tty_keys C-c
expect_end 0 "Ctrl+C (a TERM with no entry)"

# ------------------------------------------- a smaller window and back

tty_start
tty_wait "the first screen (resize)" first_screen_is 80 ""
tty_keys 5
tmux -L "$TTY_SOCKET" resize-window -t vhf -x 60 -y 20
tty_wait "the 60 x 20 window" test "$(tty_size)" = 60x20
tty_wait "the screen clipped to 60 x 20" first_screen_is 60 5
tty_wait "the cursor at 60 x 20" tty_cursor_at 28 5
tty_keys 0
tty_wait "typing on at 60 x 20" first_screen_is 60 50
tmux -L "$TTY_SOCKET" resize-window -t vhf -x 80 -y 25
tty_wait "the 80 x 25 window" test "$(tty_size)" = 80x25
tty_wait "the whole screen back at 80 x 25" first_screen_is 80 50
tty_wait "the cursor back at 80 x 25" tty_cursor_at 29 5
tty_keys C-c
expect_end 0 "after the resize"

tty_finish terminal
