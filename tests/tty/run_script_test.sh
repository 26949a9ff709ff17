#!/usr/bin/env bash
# tools/run.sh as a newcomer meets it: it builds and starts the program,
# and after the program has ended (its first screen clears whatever was
# printed before it) says where the program and its man page are and how
# to install them, once per build; its status is the program's.
# tools/run.sh runs here in a copy of the tree's tools, with a cmake that
# only puts a stand-in program in place when a new build is due.
# Run as: bash run_script_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"
tty_init "$1"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tree=$TTY_WORK/tree
mkdir -p "$tree/tools" "$tree/man" "$TTY_WORK/bin"
cp "$source_dir/tools/run.sh" "$tree/tools/"
cp "$source_dir/man/vhfrange.1" "$tree/man/"
printf '#!/bin/sh\nexit 0\n' >"$tree/tools/install-deps.sh"
# The stand-in clears the screen as the dialogue's first screen does,
# writes one line and ends with the status in $TTY_WORK/status.
cat >"$TTY_WORK/stand-in" <<'EOF'
#!/bin/sh
printf '\033[H\033[2Jthe program ran with %s\n' "$*"
exit "$(cat "$STAND_IN_STATUS")"
EOF
cat >"$TTY_WORK/bin/cmake" <<'EOF'
#!/bin/sh
[ "$1" = --build ] && [ -e "$STAND_IN_REBUILD" ] || exit 0
rm "$STAND_IN_REBUILD"
mkdir -p build/release/app
cp "$STAND_IN" build/release/app/vhfrange
chmod +x build/release/app/vhfrange
EOF
chmod +x "$TTY_WORK/bin/cmake"
export STAND_IN=$TTY_WORK/stand-in STAND_IN_STATUS=$TTY_WORK/status STAND_IN_REBUILD=$TTY_WORK/rebuild
fail() { tty_fail "$@"; }

note_lines=(
  "The program: $tree/build/release/app/vhfrange"
  "Its man page: man -l $tree/man/vhfrange.1"
  "To install both under ~/.local (README, Installing):"
  "  cmake --build --preset release"
  "  cmake --install build/release --prefix ~/.local --strip"
)
note=$(printf '%s\n' "${note_lines[@]}")

# $1: wanted status, $2: "note" or "none"; the arguments follow.
run_once() {
  local want_status=$1 want_note=$2 status
  shift 2
  PATH=$TTY_WORK/bin:$PATH bash "$tree/tools/run.sh" "$@" >"$TTY_WORK/out" 2>"$TTY_WORK/err"
  status=$?
  [[ $status == "$want_status" ]] || fail "run.sh $*: status $status, wanted $want_status"
  [[ $(cat "$TTY_WORK/out") == *"the program ran with $*" ]] ||
    fail "run.sh $*: the program did not run: $(cat "$TTY_WORK/out")"
  if [[ $want_note == note ]]; then
    [[ $(cat "$TTY_WORK/err") == "$note" ]] ||
      fail "run.sh $*: standard error is not the note:"$'\n'"$(cat "$TTY_WORK/err")"
  else
    [[ ! -s $TTY_WORK/err ]] || fail "run.sh $*: a note after a run of the same build:"$'\n'"$(cat "$TTY_WORK/err")"
  fi
}

echo 0 >"$STAND_IN_STATUS"
touch "$STAND_IN_REBUILD"
run_once 0 note --version
run_once 0 none
echo 3 >"$STAND_IN_STATUS"
run_once 3 none --batch x.csv
# A new build is told of again, whatever its first run's status.
touch "$STAND_IN_REBUILD"
run_once 3 note

# On a terminal the note comes after the program's screen and stays there.
touch "$STAND_IN_REBUILD"
echo 0 >"$STAND_IN_STATUS"
printf '#!/bin/sh\nPATH=%q:$PATH exec bash %q\n' "$TTY_WORK/bin" "$tree/tools/run.sh" >"$TTY_WORK/start"
chmod +x "$TTY_WORK/start"
TTY_PROGRAM=$TTY_WORK/start
# -J joins the lines that the pane wrapped.
shows_note() { [[ $(tmux -L "$TTY_SOCKET" capture-pane -p -J -t vhf | sed 's/ *$//' | grep -v '^$') == "the program ran with"$'\n'"$note"$'\n'* ]]; }
if tty_start; then
  [[ $(tty_status) == 0 ]] || fail "on a terminal: run.sh status $(cat "$TTY_WORK/rc")"
  tty_wait "the note below the program's screen" shows_note
fi
tty_stop_server

((TTY_FAILED == 0)) || exit 1
echo "tools/run.sh: the program's status, and the note once per build"
