#!/usr/bin/env bash
# The program installs like a Unix program: its man page renders cleanly,
# `cmake --install` lays out bin/ and share/man/man1/, and `cpack -G DEB`
# makes a package whose unpacked binary answers the man page's own example.
# Run as: bash install_test.sh /path/to/build/app/vhfrange
set -u
export LC_ALL=C.UTF-8
program=$(realpath "$1")
build_dir=$(realpath "$(dirname "$program")/..")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
man_page=$source_dir/man/vhfrange.1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}

# cpack must be the one that belongs to the cmake that configured the build.
cmake_command=$(sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' "$build_dir/CMakeCache.txt")
cpack_command=$(dirname "$cmake_command")/cpack
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")

# The lines of the first .EX block after the line that matches $1.
man_block() {
  awk -v after="$1" '
    index($0, after) { found = 1 }
    found && $0 == ".EE" { exit }
    found && inside { print }
    found && $0 == ".EX" { inside = 1 }' "$man_page"
}

# ---------------------------------------------------- 1: the man page

# -P-cbou: plain text without overstrike, so headings can be grepped.
groff -man -Tutf8 -ww -P-cbou "$man_page" >"$work/man.txt" 2>"$work/man.err"
[[ -s $work/man.err ]] && fail "groff warns: $(head -5 "$work/man.err")"
for heading in NAME SYNOPSIS DESCRIPTION KEYS "PLAIN STREAMS" "EXIT STATUS" \
               DIAGNOSTICS EXAMPLE; do
  grep -qx "$heading" "$work/man.txt" || fail "man page lacks the section $heading"
done
# Texts a reader copies from the page must come out as typed: the blanks of
# the fault report and of the result lines survive the formatter.
grep -qF 'Error N  at pgm' "$work/man.txt" || fail "fault report line mangled"
grep -qF 'RANGE WITH 99.9% RELIABILITY IS  25.1 MILES' "$work/man.txt" ||
  fail "example result line mangled"
grep -q "^\.TH VHFRANGE 1 .*\"vhfrange $version\"" "$man_page" ||
  fail "man page header does not name version $version"

# ---------------------------------------------------- 2: cmake --install

prefix=$work/prefix
if "$cmake_command" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  [[ -x $prefix/bin/vhfrange ]] || fail "cmake --install left no bin/vhfrange"
  cmp -s "$man_page" "$prefix/share/man/man1/vhfrange.1" ||
    fail "cmake --install left no share/man/man1/vhfrange.1 equal to the source"
  # man itself finds the page where the prefix puts it.
  if command -v man >/dev/null; then
    [[ $(MANPATH=$prefix/share/man man -w vhfrange 2>&1) == "$prefix/share/man/man1/vhfrange.1" ]] ||
      fail "man -w does not find the installed page under $prefix/share/man"
  fi
else
  fail "cmake --install: $(tail -5 "$work/install.log")"
fi

# ---------------------------------------------------- 3: the Debian package

if "$cpack_command" -G DEB -B "$work/package" --config "$build_dir/CPackConfig.cmake" \
     >"$work/cpack.log" 2>&1; then
  :
else
  fail "cpack -G DEB: $(tail -5 "$work/cpack.log")"
fi
deb=$(find "$work/package" -maxdepth 1 -name 'vhfrange_*.deb' | head -1)
if [[ -z $deb ]]; then
  fail "cpack made no .deb"
  exit 1
fi

dpkg-deb -I "$deb" >"$work/control.txt"
expect_field() {
  grep -qx " $1: $2" "$work/control.txt" || fail "package field $1 is not '$2': $(grep " $1:" "$work/control.txt")"
}
expect_field Package vhfrange
expect_field Version "$version"
expect_field Architecture "$(dpkg --print-architecture)"
expect_field Section hamradio
expect_field Description "range of a VHF terrestrial radio link at six reliability levels"
grep -q '^ Depends: .*libc6' "$work/control.txt" || fail "package does not depend on libc6"
# Debian's rule: every line of the long description under 80 columns.
awk 'length > 79 { bad = 1 } END { exit bad }' "$work/control.txt" ||
  fail "control file has lines of 80 columns or more"

root=$work/root
dpkg-deb -x "$deb" "$root"
[[ -x $root/usr/bin/vhfrange ]] || fail "package holds no usr/bin/vhfrange"
[[ -f $root/usr/share/man/man1/vhfrange.1 ]] || fail "package holds no man page"
readelf -S "$root/usr/bin/vhfrange" | grep -q '\.debug_info' &&
  fail "packaged binary still carries debug information"

# The man page's answer file, run through the unpacked binary, must give the
# man page's six result lines, each ending in one blank.
man_block "An answer file" >"$work/answers.txt"
[[ -s $work/answers.txt ]] || fail "no answer file found in the man page"
man_block ".SH EXAMPLE" >"$work/expected.txt"
"$root/usr/bin/vhfrange" <"$work/answers.txt" >"$work/run.txt" 2>"$work/run.err"
status=$?
[[ $status -eq 0 ]] || fail "unpacked binary exited with status $status"
[[ $(grep -c MILES "$work/run.txt") -eq 6 ]] ||
  fail "transcript holds $(grep -c MILES "$work/run.txt") MILES lines, not 6"
grep MILES "$work/run.txt" | sed 's/ $//' | diff "$work/expected.txt" - >"$work/diff.txt" ||
  fail "results differ from the man page's example:"$'\n'"$(cat "$work/diff.txt")"
[[ $(grep -c 'MILES $' "$work/run.txt") -eq 6 ]] || fail "result lines do not end in one blank"
grep -q $'\e' "$work/run.txt" && fail "transcript holds escape sequences"
grep -qx $'\f' "$work/run.txt" || fail "transcript marks no cleared screen with a form feed line"

((failed == 0)) || exit 1
echo "install test passed"
