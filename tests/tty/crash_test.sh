#!/usr/bin/env bash
# A crash hands the terminal back too, on a real terminal (tmux): the
# settings as they were before the program, the cursor shown, and the
# status of the signal's default action (128 + its number: 139 for
# SIGSEGV, 134 for SIGABRT).  Under an emulator the signals reach the
# emulator, not the program, so the checks are skipped there (set
# VHF_EMULATOR, or the program's process is found to be qemu).
# Run as: bash crash_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"
tty_init "$1"

if [[ -n ${VHF_EMULATOR:-} ]]; then
  echo "skipped: the program runs under an emulator (VHF_EMULATOR=$VHF_EMULATOR)"
  exit 0
fi

for signal in SEGV ABRT BUS FPE ILL; do
  tty_start
  tty_wait "the first screen (SIG$signal)" first_screen_is 80 ""
  if [[ $(basename "$(readlink "/proc/$(tty_pid)/exe")") == *qemu* ]]; then
    echo "skipped: the program runs under an emulator ($(readlink "/proc/$(tty_pid)/exe"))"
    tty_stop_server
    exit 0
  fi
  tty_keys 9
  tty_wait "the echo (SIG$signal)" first_screen_is 80 9
  kill -s "$signal" "$(tty_pid)"
  expect_end $((128 + $(kill -l "$signal"))) "SIG$signal"
done

tty_finish crash
