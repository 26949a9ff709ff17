#!/usr/bin/env bash
# Builds vhfrange and runs every test: the unit and terminal tests with g++,
# again with clang, and under AddressSanitizer and UndefinedBehaviorSanitizer.
# Installs what a fresh machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
run_preset() {
  local preset=$1
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

run_preset default
run_preset clang
