#!/usr/bin/env bash
# Builds vhfrange (installing what a fresh machine lacks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target vhfrange -j "$(nproc)" >&2
exec build/default/app/vhfrange "$@"
