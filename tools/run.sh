#!/usr/bin/env bash
# Builds vhfrange as it is installed (the `release` preset; it installs the
# few packages a build needs if they are missing: tools/install-deps.sh
# build), starts it with the arguments given and ends with its status.
# After the first run of each new build it says on standard error where the
# program and its man page are and how to install them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build >&2
cmake --preset release >/dev/null
cmake --build --preset release --target vhfrange -j "$(nproc)" >&2
program=build/release/app/vhfrange

# Not exec'd: the note comes after the program, whose first screen would
# clear it.
status=0
"$program" "$@" || status=$?

# Once per build: the stamp is older than the program only after a build
# made a new one.
stamp=build/release/where-told
if [[ ! $stamp -nt $program ]]; then
  cat >&2 <<EOF
The program: $PWD/$program
Its man page: man -l $PWD/man/vhfrange.1
To install both under ~/.local (README, Installing):
  cmake --build --preset release
  cmake --install build/release --prefix ~/.local --strip
EOF
  touch "$stamp"
fi
exit "$status"
