#!/usr/bin/env bash
# Builds vhfrange and runs every test: the unit, terminal and pipe tests with
# g++ and again with clang, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer and with the software Extended, each fuzzer for
# a minute from its corpus, and 10^4 random sessions through the x87 and the
# software builds, whose transcripts must agree byte for byte.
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
run_preset soft-extended

seconds=${FUZZ_SECONDS:-60}
if ((seconds > 0)); then
  echo "=== fuzz ($seconds s per target) ==="
  bash tools/fuzz.sh "$seconds"
fi

# The main build last, so that its test summary closes the log; then the
# x87 build and the software-Extended build answer the same random
# sessions and must write the same bytes.
run_preset default
echo "=== transcripts: x87 Extended against software Extended ==="
bash tests/compare_transcripts.sh build/default/tests/session_answers "${TRANSCRIPT_SESSIONS:-10000}" \
  build/default/app/vhfrange build/soft-extended/app/vhfrange
