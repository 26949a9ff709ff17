#!/usr/bin/env bash
# The command line as a shell user meets it: help and version on standard
# output with status 0, a wrong option or an operand told on standard error
# with status 2, and in every such case the terminal left as it was.
# Run as: bash options_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"
tty_init "$1"
program=$TTY_PROGRAM
build_dir=$(realpath "$(dirname "$program")/..")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")

# ------------------------------------------------ the streams and the status

# $1: status wanted, $2: standard output wanted, $3: standard error wanted,
# then the arguments.  Standard input is an answer file, so that a command
# line taken for the dialogue would show as a transcript, not hang.
expect_run() {
  local want_status=$1 want_out=$2 want_err=$3 status
  shift 3
  printf '%s\n' 150 YES 100 50 100 6 2 1 6 2 1 0.5 2 |
    "$program" "$@" >"$TTY_WORK/out" 2>"$TTY_WORK/err"
  status=$?
  [[ $status == "$want_status" ]] || tty_fail "vhfrange $*: status $status, wanted $want_status"
  [[ $(cat "$TTY_WORK/out"; echo .) == "$want_out." ]] ||
    tty_fail "vhfrange $*: standard output differs:"$'\n'"$(head -5 "$TTY_WORK/out")"
  [[ $(cat "$TTY_WORK/err"; echo .) == "$want_err." ]] ||
    tty_fail "vhfrange $*: standard error differs:"$'\n'"$(head -5 "$TTY_WORK/err")"
}

help=$("$program" --help; echo .)
help=${help%.}
[[ $help == "Usage: vhfrange [OPTION]"$'\n'* ]] || tty_fail "help does not begin with the usage line"
[[ $help == *"man vhfrange"* ]] || tty_fail "help does not point to the man page"
expect_run 0 "$help" "" --help
expect_run 0 "$help" "" -h
expect_run 0 "$help" "" foo --help

version_line=$("$program" --version | head -1)
[[ $version_line == "vhfrange $version" ]] || tty_fail "version line '$version_line', wanted 'vhfrange $version'"
version_text=$("$program" --version; echo .)
version_text=${version_text%.}
[[ $(wc -l <<<"${version_text%$'\n'}") == 2 ]] || tty_fail "version is not two lines: $version_text"
expect_run 0 "$version_text" "" --version
expect_run 0 "$version_text" "" -V

try="Try 'vhfrange --help'."
expect_run 2 "" "vhfrange: unknown option '--foo'"$'\n'"$try"$'\n' --foo
expect_run 2 "" "vhfrange: unknown option '-x'"$'\n'"$try"$'\n' -x
expect_run 2 "" "vhfrange: unexpected argument 'foo'"$'\n'"$try"$'\n' foo
expect_run 2 "" "vhfrange: unexpected argument '--help'"$'\n'"$try"$'\n' -- --help

# The help's own example gives the six result lines.
example=$(grep -m1 "| vhfrange |" <<<"$help" | sed 's/^ *//')
[[ -n $example ]] || tty_fail "help shows no example command"
results=$(cd "$TTY_WORK" && PATH=$(dirname "$program"):$PATH bash -c "$example")
[[ $(grep -c '^RANGE WITH .* MILES $' <<<"$results") == 6 ]] ||
  tty_fail "the help's example does not give six result lines: $results"

# --------------------------------------------------------- on a terminal

# $1: status wanted, $2...: the lines the pane shows below the command,
# then "--" and the arguments.  The terminal must be untouched: settings as
# before, screen not cleared, cursor shown.  The pane is taller than the
# help, so that what the program wrote and the command before it both stay
# in sight.
expect_on_terminal() {
  local want_status=$1 lines=() status
  shift
  while [[ $1 != -- ]]; do lines+=("$1"); shift; done
  shift
  {
    echo '#!/bin/sh'
    printf 'exec %q' "$program"
    printf ' %q' "$@"
    echo
  } >"$TTY_WORK/with-arguments"
  chmod +x "$TTY_WORK/with-arguments"
  TTY_PROGRAM=$TTY_WORK/with-arguments
  tty_start 80 40 || return
  status=$(tty_status) || return
  [[ $status == "$want_status" ]] || tty_fail "on a terminal, vhfrange $*: status $status, wanted $want_status"
  tty_settings_kept || tty_fail "on a terminal, vhfrange $*: settings changed"
  [[ $(tty_cursor) == *,1 ]] || tty_fail "on a terminal, vhfrange $*: cursor hidden"
  [[ $(tty_line 1) == '$ bash '* ]] || tty_fail "on a terminal, vhfrange $*: the screen was cleared"
  local shown
  # -J joins the command line that the pane wrapped.
  shown=$(tmux -L "$TTY_SOCKET" capture-pane -p -J -t vhf | awk 'found && NF { print } /with-arguments$/ { found = 1 }' | head -${#lines[@]})
  [[ $shown == "$(printf '%s\n' "${lines[@]}" | sed 's/ *$//')" ]] ||
    tty_fail "on a terminal, vhfrange $*: the pane shows"$'\n'"$shown"
}

expect_on_terminal 2 "vhfrange: unknown option '--foo'" "$try" -- --foo
expect_on_terminal 2 "vhfrange: unexpected argument 'foo'" "$try" -- foo
expect_on_terminal 0 "vhfrange $version" -- --version
expect_on_terminal 0 "Usage: vhfrange [OPTION]" -- --help

tty_stop_server
if ((TTY_FAILED > 0)); then
  echo "$TTY_FAILED failure(s)"
  exit 1
fi
echo "all command-line checks passed"
