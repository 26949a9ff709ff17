#!/usr/bin/env bash
# Builds vhfrange as it is installed (the `release` preset; it installs the
# few packages a build needs if they are missing) and starts it with the
# arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build >&2
cmake --preset release >/dev/null
cmake --build --preset release --target vhfrange -j "$(nproc)" >&2
exec build/release/app/vhfrange "$@"
