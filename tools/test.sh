#!/usr/bin/env bash
# Builds vhfrange and runs every test: the unit, terminal and pipe tests with
# g++ and again with clang, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzzer for a minute from its corpus.
# Installs what a fresh machine lacks.  FUZZ_SECONDS=0 skips the fuzzers.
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
  # Some faults show only on a real terminal or a pipe: every configuration
  # must have run the scripts, not just the unit tests.
  [[ $(ctest --preset "$preset" -N -R '^tty[.]') =~ Total\ Tests:\ [1-9] ]] ||
    { echo "$preset: no terminal or pipe tests"; exit 1; }
}

run_preset clang
run_preset sanitize

seconds=${FUZZ_SECONDS:-60}
if ((seconds > 0)); then
  echo "=== fuzz ($seconds s per target) ==="
  bash tools/fuzz.sh "$seconds"
fi

# The main build last, so that its test summary closes the log.
run_preset default
