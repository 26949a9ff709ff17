# Helpers for running the built program on a real terminal: a private tmux
# server with one 80 x 25 pane running an interactive shell, the program
# started from a small script in it, and polling for what the pane shows.
# Source it, then call tty_init once.  Every wait polls with a time-out;
# nothing sleeps for a fixed time to let the program "get there".

export LC_ALL=C.UTF-8

TTY_SOCKET=vhf$$
TTY_SERVERS=0
TTY_FAILED=0
TTY_WAIT_S=${TTY_WAIT_S:-5}

tty_fail() {
  TTY_FAILED=$((TTY_FAILED + 1))
  echo "FAIL: $*"
  if [[ -n ${TTY_LIVE:-} ]]; then
    echo "--- the pane shows:"
    tmux -L "$TTY_SOCKET" capture-pane -p -t vhf 2>/dev/null | sed 's/^/|/'
    echo "--- cursor (x,y,shown): $(tty_cursor)"
  fi
}

tty_stop_server() {
  if [[ -n ${TTY_LIVE:-} ]]; then
    tmux -L "$TTY_SOCKET" kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$TTY_SOCKET"  # tmux leaves it behind
  fi
  TTY_LIVE=
}

# $1: the program.  A work directory that goes away with the script, and a
# tmux server that is killed however the script ends.
tty_init() {
  TTY_PROGRAM=$(realpath "$1")
  TTY_WORK=$(mktemp -d)
  trap 'tty_stop_server; rm -rf "$TTY_WORK"' EXIT
  printf 'set -g status off\nset -g history-limit 0\n' >"$TTY_WORK/tmux.conf"
  # The program runs from a script so that its shell waits for it whole
  # (an interactive list would go on when it is stopped).  Its pid is the
  # wrapper's, kept by exec, so signals go to the program itself.
  cat >"$TTY_WORK/run.sh" <<'EOF'
ulimit -c 0
stty -g >"$1/before"
bash -c 'echo $$ >"$0/pid"; sleep "$2"; exec "$1"' "$1" "$2" "${3:-0}"
echo "rc=$?" >"$1/rc"
stty -g >"$1/after"
EOF
}

# Polls until the command $2... succeeds; $1 names what was awaited.
tty_wait() {
  local what=$1 deadline=$((SECONDS + TTY_WAIT_S))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then
      tty_fail "timed out waiting for $what"
      return 1
    fi
    sleep 0.05
  done
}

tty_screen() { tmux -L "$TTY_SOCKET" capture-pane -p -t vhf; }
tty_line() { tty_screen | sed -n "$1p"; }
tty_cursor() { tmux -L "$TTY_SOCKET" display -p -t vhf '#{cursor_x},#{cursor_y},#{cursor_flag}' 2>/dev/null; }
tty_keys() { tmux -L "$TTY_SOCKET" send-keys -t vhf "$@"; }
tty_size() { tmux -L "$TTY_SOCKET" display -p -t vhf '#{pane_width}x#{pane_height}'; }

# True when row $1 shows exactly $2 (trailing blanks are not shown).
tty_line_is() { [[ "$(tty_line "$1")" == "$2" ]]; }
# True when the cursor is at 1-based column $1, row $2, and shown.
tty_cursor_at() { [[ "$(tty_cursor)" == "$(($1 - 1)),$(($2 - 1)),1" ]]; }

# A fresh server and pane of $1 x $2 (default 80 x 25) with a shell at its
# prompt, then the program started in it, $3 seconds (default 0) after
# the pid is known: keys sent meanwhile are typed before the program
# takes the terminal.
tty_start() {
  tty_stop_server
  # A new name for each server: a killed server still answers on its
  # socket for a moment, and would take a new session down with it.
  TTY_SERVERS=$((TTY_SERVERS + 1))
  TTY_SOCKET=vhf$$-$TTY_SERVERS
  rm -f "$TTY_WORK"/{before,after,rc,pid}
  tmux -L "$TTY_SOCKET" -f "$TTY_WORK/tmux.conf" new-session -d -s vhf -x "${1:-80}" -y "${2:-25}" \
    "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i" || return 1
  TTY_LIVE=1
  tty_wait "the shell prompt" tty_line_is 1 '$' || return 1
  tty_keys "bash $TTY_WORK/run.sh $TTY_WORK $TTY_PROGRAM${3:+ $3}" Enter
  tty_wait "the program to start" test -s "$TTY_WORK/pid"
}

tty_pid() { cat "$TTY_WORK/pid"; }

# Waits for the program's end; prints its status as the shell saw it.
tty_status() {
  tty_wait "the program to end" test -s "$TTY_WORK/after" || return 1
  sed 's/^rc=//' "$TTY_WORK/rc"
}

# True when the terminal settings after the run equal those before it.
tty_settings_kept() { cmp -s "$TTY_WORK/before" "$TTY_WORK/after"; }

# Example 1: its twelve answers, and what each question shows last (the
# menu's after them), without the trailing blank the pane drops.
example_one_answers=(150 YES 100 50 100 6 2 1 6 2 1 0.5)
example_one_questions=("ENTER FREQUENCY IN MHZ. ?" "30 FEET? ENTER YES OR NO: ?"
  "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ?" "ENTER HEIGHT OF LOWER ANTENNA IN FEET: ?"
  "ENTER TRANSMITTER POWER OUTPUT IN WATTS: ?" "ENTER TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ?"
  "IN DB FOR LENGTH ACTUALLY USED-ENTER AS POSITIVE VALUE: ?" "IF NONE, ENTER 0 : ?"
  "ENTER RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ?" "FOR LENGTH ACTUALLY USED: ?"
  "RELAY LOSSES IN DB. IF NONE , ENTER 0 :?" "IF NOT KNOWN, TRY 3 TIMES THE SENSITIVITY FIGURE :?"
  "                   ENTER CHOICE (1 or 2): ?")

# True when the question $1 waits for its answer: it stands on the
# cursor's row, and the cursor shows.
tty_waiting_for() { [[ "$(tty_line "$(($(tty_cursor | cut -d, -f2) + 1))")" == "$1" ]] && [[ $(tty_cursor) == *,1 ]]; }

# ------------------------------------------- what the program shows

rule() { printf "$1"; for ((i = 0; i < 63; i++)); do printf '═'; done; printf "$2"; }
title1=$(rule ╔ ╗)
title2="║        VHF TERRESTRIAL PROPAGATION - MODULE 3                 ║"
title3=$(rule ╚ ╝)
prompt="ENTER FREQUENCY IN MHZ. ?"  # the pane does not show trailing blanks

# The first screen, as far as it shows on a terminal $1 columns wide, with
# the reply $2.
first_screen_is() {
  local width=$1 reply=$2 screen
  screen=$(tty_screen)
  [[ $(sed -n 1p <<<"$screen") == "${title1:0:width}" &&
     $(sed -n 2p <<<"$screen") == "$(sed 's/ *$//' <<<"${title2:0:width}")" &&
     $(sed -n 3p <<<"$screen") == "${title3:0:width}" &&
     -z $(sed -n 4p <<<"$screen") &&
     $(sed -n 5p <<<"$screen") == "$prompt${reply:+ $reply}" &&
     -z $(sed -n '6,$p' <<<"$screen" | tr -d '\n') ]]
}

# Ends of the program: the status, the settings and the cursor afterwards.
expect_end() {
  local want_status=$1 how=$2 status
  status=$(tty_status) || return
  [[ $status == "$want_status" ]] || tty_fail "$how: exit status $status, wanted $want_status"
  tty_settings_kept || tty_fail "$how: terminal settings differ: $(cat "$TTY_WORK/before") / $(cat "$TTY_WORK/after")"
  [[ $(tty_cursor) == *,1 ]] || tty_fail "$how: cursor hidden after the end"
}

# Ends the script: a summary line, and a failing status if anything failed.
tty_finish() {
  tty_stop_server
  if ((TTY_FAILED > 0)); then
    echo "$TTY_FAILED failure(s)"
    exit 1
  fi
  echo "all $1 checks passed"
}
