#!/usr/bin/env bash
# A C program outside the tree builds against the installed library and
# gives the batch's ranges: once with `pkg-config --cflags --libs vhfrange`,
# once with find_package(vhfrange) (shared and static), from what
# `cmake --install` puts under a prefix for the two library components.
# Run as: bash consumer_test.sh BUILD_DIR PROGRAM
set -u
build=$(realpath "$1") program=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
cmake_command=$(cache CMAKE_COMMAND)
# A sanitized library needs the sanitizer's runtime in every program that
# loads it; the consumers are plain programs.
if [[ $(cache CMAKE_CXX_FLAGS) == *-fsanitize* ]]; then
  echo "a sanitized build's library is left to its own tests"
  exit 77
fi

prefix=$work/prefix
for component in libvhfrange1 libvhfrange-dev; do
  "$cmake_command" --install "$build" --prefix "$prefix" --component $component >/dev/null ||
    { echo "FAIL: cmake --install --component $component"; exit 1; }
done
libdir=$(dirname "$(find "$prefix" -name 'libvhfrange.so.1' | head -1)")

# The batch's ranges for the same link.
printf 'frequency_mhz,antennas,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv\n150,both-higher,100,50,100,6,3,0,6,3,0,0.5\n' |
  "$program" --batch --format json >"$work/batch.json"
ranges=()
for level in 50 75 90 95 99 99_9; do
  ranges+=("$(sed -n "s/.*\"range_mi_$level\":\([^,}]*\).*/\1/p" "$work/batch.json")")
done
[[ ${#ranges[@]} -eq 6 && -n ${ranges[5]} ]] || fail "no ranges from the batch: $(cat "$work/batch.json")"

run() {
  local what=$1
  shift
  "$@" "${ranges[@]}" >"$work/run.out" 2>&1 || fail "$what: $(cat "$work/run.out")"
}

cc=$(command -v cc || command -v gcc)
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs vhfrange) ||
  fail "pkg-config does not find vhfrange"
if "$cc" -std=c99 -Wall -Wextra -Werror -pedantic "$here/consumer/consumer.c" $flags -o "$work/by_pkg_config" \
     2>"$work/cc.err"; then
  run "built with pkg-config" env LD_LIBRARY_PATH="$libdir" "$work/by_pkg_config"
  LD_LIBRARY_PATH=$libdir ldd "$work/by_pkg_config" | grep -q "libvhfrange.so.1 => $libdir/" ||
    fail "the pkg-config build does not load the installed libvhfrange.so.1"
else
  fail "cc with pkg-config's flags: $(head -5 "$work/cc.err")"
fi

if "$cmake_command" -S "$here/consumer" -B "$work/cmake" -G "$(cache CMAKE_GENERATOR)" \
     -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >"$work/configure.log" 2>&1 &&
   "$cmake_command" --build "$work/cmake" >"$work/build.log" 2>&1; then
  run "built with find_package" "$work/cmake/consumer"
  run "linked with the static archive" "$work/cmake/consumer_static"
  readelf -dW "$work/cmake/consumer_static" | grep -q libvhfrange && fail "the static consumer needs the shared library"
else
  fail "find_package consumer: $(grep -iE -m5 'error' "$work/configure.log" "$work/build.log")"
fi
((failed == 0)) && echo "consumers built with pkg-config and find_package give the batch's ranges"
exit $failed
