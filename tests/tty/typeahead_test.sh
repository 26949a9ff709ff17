#!/usr/bin/env bash
# Keys that arrive together with the break key, the quit key, and keys
# typed before the program takes the terminal, on a real terminal (tmux).
# Each burst is sent in one piece (send-keys -H), as a paste or a fast
# typist delivers it: with ISIG the terminal raises SIGINT for the Ctrl+C
# in the middle and queues the bytes around it, which the program can read
# before its handler has run.
# Run as: bash typeahead_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"
tty_init "$1"

# Row 5 once the program has ended: the question and the reply, perhaps
# followed by the shell's prompt, which comes back where the cursor was.
reply_row_is() {
  local row
  row=$(tty_line 5)
  row=${row%'$'}
  [[ ${row% } == "$1" ]]
}

# ------------------------------------------- the break key wins

# $1: what is sent; the rest: its bytes.  The program must end as at the
# break key (status 0, terminal restored) and take no key of the burst:
# not the Enter after Ctrl+C (frequency 0: "Error 5"), not the keys
# around it.
break_burst() {
  local name=$1
  shift
  tty_start
  tty_wait "the first screen ($name)" first_screen_is 80 ""
  tty_keys -H "$@"
  expect_end 0 "$name"
  reply_row_is "$prompt" || tty_fail "$name: keys of the burst were taken: '$(tty_line 5)'"
  tty_screen | grep -q Error && tty_fail "$name: a fault was reported"
}
break_burst "Ctrl+C Enter" 03 0d
break_burst "150 Enter Ctrl+C Y Enter" 31 35 30 0d 03 59 0d
break_burst "1 Ctrl+C A" 31 03 41

# ------------------------------------------- Ctrl+\ is an ignored key

tty_start
tty_wait "the first screen (Ctrl+\\)" first_screen_is 80 ""
tty_keys -H 1c
tty_keys 7
tty_wait "the echo after Ctrl+\\" first_screen_is 80 7
tty_keys C-c
expect_end 0 "Ctrl+C after Ctrl+\\"

# ------------------------------------------- keys typed before the take-over

# Typed while the shell's child sleeps, in the terminal's cooked mode: it
# echoes them and turns each Enter into LF.  Both answers are taken, in
# order; an LF typed once the program runs is an ignored key.
tty_start 80 25 1.5
tty_keys 150 Enter YES Enter
echoed() { tty_screen | grep -qx YES; }
tty_wait "the typed-ahead keys echoed by the cooked terminal" echoed
tty_wait "the frequency answered 150" tty_line_is 5 "ENTER FREQUENCY IN MHZ. ? 150"
tty_wait "the yes-or-no question answered YES" tty_line_is 8 "30 FEET? ENTER YES OR NO: ? YES"
tty_wait "the height question" tty_line_is 10 "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ?"
tty_keys -H 0a
tty_keys 9
tty_wait "LF ignored after the take-over" tty_line_is 10 "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ? 9"
tty_keys C-c
expect_end 0 "typed ahead of the take-over"

tty_finish typeahead
