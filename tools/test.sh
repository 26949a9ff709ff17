#!/usr/bin/env bash
# Builds vhfrange and runs every test: the unit, terminal and pipe tests with
# g++ and again with clang, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer and with the software Extended, the unit tests
# and the pipe script of the s390x cross build under qemu-user, each fuzzer
# for a minute from its corpus, and random sessions through the x87 build,
# the software build and the cross build, whose transcripts must agree byte
# for byte (10^4, and 10^3 under the emulator).
# Installs what a fresh machine lacks.  FUZZ_SECONDS=0 skips the fuzzers.
# Ends with the time each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage begins with its name and ends in the table of times printed
# at the end, also when a stage fails.
stage_times=()
stage_name=
end_stage() {
  [[ -n $stage_name ]] && stage_times+=("$(printf '%5d s  %s' $((SECONDS - stage_began)) "$stage_name")")
  stage_name=
}
stage() {
  end_stage
  stage_name=$1 stage_began=$SECONDS
  echo "=== $1 ==="
}
report_times() {
  local status=$?
  end_stage
  echo "--- tools/test.sh: the time of each stage"
  printf '%s\n' "${stage_times[@]}"
  printf '%5d s  in all%s\n' "$SECONDS" "$( ((status == 0)) || echo ", ended by a failure (status $status)")"
}
trap report_times EXIT

stage "packages (tools/install-deps.sh)"
bash tools/install-deps.sh

jobs=$(nproc)
# CI builds carry no debug information: -g changes nothing in the code the
# compilers make, and leaving it out saves a third of the compile time.
# Elsewhere the presets' own flags hold, for a debugger on a failing test.
# So it is for the sanitizer build (Debug, its assertions kept) and for the
# fuzz and ThreadSanitizer builds, whose reports then name functions
# without their lines.
configure_flags=()
[[ ${CI:-} == true ]] && configure_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-O0")
run_preset() {
  local preset=$1
  shift
  stage "$preset"
  cmake --preset "$preset" "${configure_flags[@]}" "$@" >/dev/null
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
# One cross build fits the time CI has: s390x, big-endian and with a
# binary128 long double, the farther from x86; cross-aarch64 runs by the
# command in docs/PORTABILITY.md.
run_preset cross-s390x

# The C library's thread test under ThreadSanitizer: only it is built and
# run in this build.
stage "tsan (the library's threads)"
cmake --preset tsan "${configure_flags[@]}" >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

seconds=${FUZZ_SECONDS:-60}
if ((seconds > 0)); then
  stage "fuzz ($seconds s per target)"
  # tools/fuzz.sh configures the preset again, which keeps these.
  cmake --preset fuzz "${configure_flags[@]}" >/dev/null
  bash tools/fuzz.sh "$seconds"
fi

# The main build last, so that its test summary closes the log; then the
# x87 build and the software-Extended build answer the same random
# sessions and must write the same bytes.
# In CI the main build is a packager's plain Release build, the code the
# package holds: the packaging test installs and packages it as it is
# rather than compiling it again (it does so for the preset's own build).
# It precompiles the suite's common headers, as the other builds do: the
# three false alarms that costs the test files are still the preset's own
# build's to give.
if [[ ${CI:-} == true ]]; then
  run_preset default -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVHF_TEST_PCH=ON
else
  run_preset default
fi
answers=build/default/tests/session_answers
stage "transcripts: x87 Extended against software Extended"
bash tests/compare_transcripts.sh $answers "${TRANSCRIPT_SESSIONS:-10000}" \
  build/default/app/vhfrange build/soft-extended/app/vhfrange
# Under the emulator a session costs some 30 ms more: 10^3 here, 10^4 by
# the command in docs/PORTABILITY.md.
stage "transcripts: x86_64 against s390x"
bash tests/compare_transcripts.sh $answers "${CROSS_TRANSCRIPT_SESSIONS:-1000}" build/default/app/vhfrange \
  build/cross-s390x/emulated/vhfrange

# WebAssembly: emscripten's build of the libraries, the batch program and
# the web page, run under Node.js and held byte for byte to the x87 build
# above.
stage wasm
if command -v em++ >/dev/null; then
  # The page's terminal widget and the browser tests' driver, as the lock
  # file pins them.
  npm ci --no-audit --no-fund --loglevel=error
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm -j "$jobs"
  ctest --preset wasm -j "$jobs" | tee build/wasm/ctest.log
  # A test that finds Chromium, tmux or the native build missing skips
  # itself and passes; CI has installed them all, so there a skip is a
  # failure, not a web build left untested.
  if [[ ${CI:-} == true ]] && grep -q '[*]Skipped' build/wasm/ctest.log; then
    echo "wasm: tests skipped themselves under CI"
    exit 1
  fi
elif [[ ${CI:-} == true ]]; then
  echo "wasm: emscripten (em++) is not installed, which CI installs"
  exit 1
else
  echo "wasm: skipped, emscripten (em++) is not installed"
fi
