#!/usr/bin/env bash
# The program installs like a Unix program and packages as Debian wants it:
# its man page renders cleanly; a packager's plain Release build of what is
# installed builds without a warning, and its binary computes what this
# build's calculator computes on 10^4 seeded links (their batch rows, and a
# tenth of them through the dialogue); `cmake --install --strip` from it
# lays out bin/, share/man/man1/ and share/doc/vhfrange/ with a stripped,
# hardened binary; and `cpack -G DEB` makes a package that lintian passes
# (when it is installed), whose description names every way the program is
# used, and whose unpacked binary answers the man page's own example.
# A build that is itself a packager's Release build (g++, Release with its
# own flags, prefix /usr, hardened, warnings as errors: CI's main build) is
# installed and packaged as it is.
# With VHF_PACKAGER_TESTS=1 the packager's build is of the whole tree,
# tests included, and its tests run too (docs/TESTING.md).
# Run as: bash install_test.sh /path/to/build/app/vhfrange
# A clang build checks the man page only (status 77, skipped) unless
# VHF_PACKAGER_TESTS is set: the packager's build is g++'s, Debian's own
# compiler, and the clang build's own suite runs anyway.
# Under a sanitizer build only the man page is checked (status 77, skipped):
# the packager's build is the same with every compiler flag of this one.
# So it is under a cross build: a packager's build for another machine
# runs its tests and dpkg-shlibdeps on that machine (the package itself
# takes the target's architecture, CMakeLists.txt); and under the
# software-Extended build, whose packager's build would be the x87 one's.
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

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
# cpack and ctest must be the ones that belong to the cmake that configured
# the build.
cmake_command=$(cache CMAKE_COMMAND)
cpack_command=$(dirname "$cmake_command")/cpack
ctest_command=$(dirname "$cmake_command")/ctest
version=$(cache CMAKE_PROJECT_VERSION)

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
               DIAGNOSTICS LIMITATIONS EXAMPLE "SEE ALSO" OPTIONS; do
  grep -qx "$heading" "$work/man.txt" || fail "man page lacks the section $heading"
done
# Texts a reader copies from the page must come out as typed: the blanks of
# the fault report and of the result lines survive the formatter.
grep -qF 'Error N  at pgm' "$work/man.txt" || fail "fault report line mangled"
grep -qF 'RANGE WITH 99.9% RELIABILITY IS  25.1 MILES' "$work/man.txt" ||
  fail "example result line mangled"
grep -q "^\.TH VHFRANGE 1 .*\"vhfrange $version\"" "$man_page" ||
  fail "man page header does not name version $version"

if [[ $(cache CMAKE_CXX_FLAGS) == *-fsanitize* ]]; then
  ((failed == 0)) || exit 1
  echo "man page checked; the packager's build is left to the builds without sanitizers"
  exit 77
fi
if [[ -n $(cache CMAKE_TOOLCHAIN_FILE) ]]; then
  ((failed == 0)) || exit 1
  echo "man page checked; a cross build's packager's build and package are left to the target machine"
  exit 77
fi
if [[ $(cache VHF_SOFT_EXTENDED) == ON ]]; then
  ((failed == 0)) || exit 1
  echo "man page checked; the packager's build is the x87 builds' (a machine without the x87 format gets the software Extended by itself)"
  exit 77
fi

# ---------------------------------------------------- 2: a packager's build

# The C library's checked printf family needs GCC's __va_arg_pack; clang
# compiles C++ calls of it unchecked, and nothing else this program calls
# has a size the compiler can check.  So only a GCC build shows them.
# (The compiler's id is no cache variable: CMake keeps it with what it
# found out about the compiler.)
compiler_id=$(sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' "$build_dir"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -1)
if [[ -z $compiler_id ]]; then
  fail "cannot tell the build's compiler from $build_dir/CMakeFiles"
  exit 1
fi
whole_tree=${VHF_PACKAGER_TESTS:-}
if [[ $compiler_id != GNU && -z $whole_tree ]]; then
  ((failed == 0)) || exit 1
  echo "man page checked; the packager's build is the g++ build's (VHF_PACKAGER_TESTS=1: with this compiler too, tests included)"
  exit 77
fi

# A plain configure as a packager types it, with this build's compiler and
# generator, and warnings as errors so that a new one shows here first.
release=$work/release
jobs=$(nproc)
# Without VHF_PACKAGER_TESTS only what is installed is built (the tree's
# tests are this build's suite, and the installed binary is held against
# this build's calculator below), as the release preset does.
tests=OFF
[[ -n $whole_tree ]] && tests=ON
# A build that is itself a packager's plain Release build, as CI's main one
# is (tools/test.sh), is the one installed and packaged: another would be
# the same compile over again.  It was built with warnings as errors.
if [[ -z $whole_tree && $compiler_id == GNU && $(cache CMAKE_BUILD_TYPE) == Release &&
      -z $(cache CMAKE_CXX_FLAGS) && $(cache CMAKE_CXX_FLAGS_RELEASE) == "-O3 -DNDEBUG" &&
      $(cache CMAKE_INSTALL_PREFIX) == /usr && $(cache VHF_WERROR) == ON && $(cache VHF_HARDENING) == ON ]]; then
  release=$build_dir
  echo "this build is a packager's Release build: it is installed and packaged as it is"
elif "$cmake_command" -S "$source_dir" -B "$release" -G "$(cache CMAKE_GENERATOR)" \
     -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" \
     -DVHF_WERROR=ON -DVHF_TESTS=$tests -DCMAKE_INSTALL_PREFIX=/usr >"$work/configure.log" 2>&1 &&
   "$cmake_command" --build "$release" -j "$jobs" >"$work/build.log" 2>&1; then
  if [[ -n $whole_tree ]]; then
    # Every test of that tree but this one.
    "$ctest_command" --test-dir "$release" -j "$jobs" -E '^tty\.install_test$' >"$work/ctest.log" 2>&1 ||
      fail "the Release build's tests: $(grep -E 'FAIL|tests passed' "$work/ctest.log" | head -10)"
    echo "the Release build: $(grep 'tests passed' "$work/ctest.log")"
  fi
else
  fail "the Release build: $(grep -E -m5 'error|Error' "$work/configure.log" "$work/build.log")"
  exit 1
fi

# ---------------------------------------------------- 3: cmake --install --strip

# The installed or packaged binary: no symbols, no debug information, no
# compiler version strings; position-independent, with full RELRO, the
# stack protector and the C library's checked functions.
check_binary() {
  local binary=$1 where=$2 sections
  sections=$(readelf -SW "$binary")
  grep -qE '\.symtab|\.debug_' <<<"$sections" && fail "$where: binary not stripped"
  grep -qF '.comment' <<<"$sections" && fail "$where: binary keeps its .comment section"
  readelf -hW "$binary" | grep -qE 'Type: +DYN' || fail "$where: binary is not position-independent"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$where: binary has no RELRO segment"
  readelf -dW "$binary" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "$where: binary is not bound now"
  local imports
  imports=$(readelf --dyn-syms -W "$binary")
  grep -q '__stack_chk_fail' <<<"$imports" || fail "$where: binary has no stack protector"
  if [[ $compiler_id == GNU ]]; then
    grep -E '__[a-z]+_chk' <<<"$imports" | grep -qv __stack_chk_fail ||
      fail "$where: binary calls none of the C library's checked functions"
  fi
}

# The documentation files: the man page and changelog compressed without a
# name or time stamp, the copyright in Debian's machine-readable form with
# the licence of LICENSE word for word.
check_docs() {
  local root=$1 where=$2
  local page=$root/share/man/man1/vhfrange.1.gz doc=$root/share/doc/vhfrange
  if [[ -f $page ]]; then
    zcat "$page" | cmp -s "$man_page" - || fail "$where: compressed man page differs from the source"
  else
    fail "$where: no share/man/man1/vhfrange.1.gz"
  fi
  [[ -e $root/share/man/man1/vhfrange.1 ]] && fail "$where: an uncompressed man page as well"
  if [[ -f $doc/changelog.gz ]]; then
    [[ $(zcat "$doc/changelog.gz" | head -1) == "vhfrange ($version) "* ]] ||
      fail "$where: the changelog does not begin with version $version"
  else
    fail "$where: no share/doc/vhfrange/changelog.gz"
  fi
  local gz
  for gz in "$page" "$doc/changelog.gz"; do
    [[ -f $gz ]] || continue
    # gzip header: bytes 4..7 are the time stamp, flag bit 3 a stored name.
    [[ $(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ') == 0000000000 ]] ||
      fail "$where: $(basename "$gz") keeps a name or a time stamp"
  done
  if [[ -f $doc/copyright ]]; then
    [[ $(head -1 "$doc/copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
      fail "$where: copyright is not in the machine-readable format"
    # The stand-alone licence paragraph, its text unfolded.
    awk '/^License: / { n++ } n == 2 && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' \
      "$doc/copyright" >"$work/licence.txt"
    tail -n +5 "$source_dir/LICENSE" | diff -q - "$work/licence.txt" >/dev/null ||
      fail "$where: the licence in the copyright file differs from LICENSE"
  else
    fail "$where: no share/doc/vhfrange/copyright"
  fi
}

prefix=$work/prefix
if "$cmake_command" --install "$release" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
  if [[ -x $prefix/bin/vhfrange ]]; then
    check_binary "$prefix/bin/vhfrange" "cmake --install --strip"
  else
    fail "cmake --install left no bin/vhfrange"
  fi
  check_docs "$prefix" "cmake --install"
  # The optimiser of the packager's build must not change a number: the
  # installed binary's --batch and dialogue against this build's
  # calculator, on 10^4 seeded links (10^3 of them through the dialogue).
  differential=$build_dir/tests/batch_differential
  if [[ -x $prefix/bin/vhfrange && -x $differential ]]; then
    VHF_PROGRAM=$prefix/bin/vhfrange VHF_DIFFERENTIAL_ROWS=10000 "$differential" >"$work/differential.log" 2>&1 ||
      fail "the installed binary against the calculator: $(grep -E -m5 'Failure|FAILED|rror' "$work/differential.log")"
  fi
  # man itself finds the page where the prefix puts it.
  if command -v man >/dev/null; then
    [[ $(MANPATH=$prefix/share/man man -w vhfrange 2>&1) == "$prefix/share/man/man1/vhfrange.1.gz" ]] ||
      fail "man -w does not find the installed page under $prefix/share/man"
  fi
else
  fail "cmake --install: $(tail -5 "$work/install.log")"
fi

# ---------------------------------------------------- 4: the Debian package

if "$cpack_command" -G DEB -B "$work/package" --config "$release/CPackConfig.cmake" \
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
grep -q '^ Depends: .*libtinfo6' "$work/control.txt" || fail "package does not depend on libtinfo6"
# Debian's rule: every line of the long description under 80 columns.  The
# other fields may run longer (Depends does, with its library versions).
awk '/^ [A-Za-z-]+:/ { in_description = /^ Description:/ }
     in_description && length > 79 { bad = 1 } END { exit bad }' "$work/control.txt" ||
  fail "the package description has lines of 80 columns or more"
# The description and the changelog stay true of the program: the
# description names each way it is used (the screen, an answer file, the
# batch mode, its two outputs and its solving), the changelog every long
# option --help lists.
description=$(awk '/^ [A-Za-z-]+:/ { in_description = /^ Description:/ } in_description' "$work/control.txt" |
  tr -s ' \n' ' ')
for mode in "80 x 25 text screen" "answer file" "--batch" "CSV" "JSON Lines" "--solve"; do
  [[ $description == *"$mode"* ]] || fail "the package description does not name '$mode'"
done
changelog=$(tr -s ' \n' ' ' <"$source_dir/packaging/changelog")
for option in $("$program" --help | grep -oE -- '--[a-z]+' | sort -u); do
  [[ $changelog == *"$option"* ]] || fail "the changelog does not name $option"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
if [[ -x $root/usr/bin/vhfrange ]]; then
  check_binary "$root/usr/bin/vhfrange" "the package"
else
  fail "package holds no usr/bin/vhfrange"
fi
check_docs "$root/usr" "the package"

# lintian, where it is installed: no error, warning or information tag, on
# this package and the library's three (section 5), in one run (a run per
# package costs its start-up four times over).
if command -v lintian >/dev/null; then
  lintian -I -E --pedantic "$work/package"/*.deb >"$work/lintian.txt" 2>"$work/lintian.err"
  [[ $? -le 1 ]] || fail "lintian did not run: $(head -3 "$work/lintian.err")"
  expected_tag='^I: vhfrange: hardening-no-fortify-functions '
  [[ $compiler_id == GNU ]] && expected_tag='^$'
  grep -E '^[EWI]: ' "$work/lintian.txt" | grep -Ev "$expected_tag" && fail "lintian tags the packages (above)"
  grep -E '^[PXO]: |'"$expected_tag" "$work/lintian.txt" | sed 's/^/note: /'
else
  echo "lintian is not installed: the package is not linted"
fi

# The man page's answer file, run through the unpacked binary, must give the
# man page's six result lines, each ending in one blank.
# The page makes the file with printf '%s\n' and the answers as words.
answers=$(man_block "An answer file" | sed -n 's/^\$ printf .* \(150 .*\) > answers.txt$/\1/p')
[[ -n $answers ]] || fail "no answer file found in the man page"
printf '%s\n' $answers >"$work/answers.txt"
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

# ---------------------------------------------------- 5: the library's packages

# The same cpack run made libvhfrange1, libvhfrange-dev and python3-vhfrange:
# each holds what it should (lintian passed it in section 4); dpkg installs the four
# into a root of their own and removes them again; from there a C program
# builds by pkg-config, and the Python module finds the library where its
# package put it; pip installs the module into a virtual environment.
arch=$(dpkg --print-architecture)
multiarch=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=lib\///p' "$release/CMakeCache.txt")
[[ -n $multiarch ]] || multiarch=$(sed -n 's/^set(CMAKE_LIBRARY_ARCHITECTURE "\(.*\)")$/\1/p' \
  "$release"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -1)
libdir=usr/lib/$multiarch
declare -A section=([libvhfrange1]=libs [libvhfrange-dev]=libdevel [python3-vhfrange]=python)
declare -A holds=(
  [libvhfrange1]="$libdir/libvhfrange.so.1 $libdir/libvhfrange.so.$version usr/share/doc/libvhfrange1/copyright"
  [libvhfrange-dev]="usr/include/vhfrange.h $libdir/libvhfrange.so $libdir/libvhfrange.a
    $libdir/pkgconfig/vhfrange.pc $libdir/cmake/vhfrange/vhfrangeConfig.cmake usr/share/doc/libvhfrange-dev/copyright"
  [python3-vhfrange]="usr/lib/python3/dist-packages/vhfrange/__init__.py usr/share/doc/python3-vhfrange/copyright")
debs=("$deb")
for package in libvhfrange1 libvhfrange-dev python3-vhfrange; do
  package_arch=$arch
  [[ $package == python3-* ]] && package_arch=all
  file=$work/package/${package}_${version}_$package_arch.deb
  if [[ ! -f $file ]]; then
    fail "cpack made no $(basename "$file")"
    continue
  fi
  debs+=("$file")
  dpkg-deb -I "$file" >"$work/control-$package.txt"
  grep -qx " Section: ${section[$package]}" "$work/control-$package.txt" || fail "$package: not in section ${section[$package]}"
  grep -qx " Source: vhfrange" "$work/control-$package.txt" || fail "$package: its source is not vhfrange"
  dpkg-deb -c "$file" | awk '{ print $6 }' | sed 's|^\./||' >"$work/files-$package.txt"
  for path in ${holds[$package]}; do
    grep -qx "$path" "$work/files-$package.txt" || fail "$package holds no $path"
  done
done
control=$(dpkg-deb --ctrl-tarfile "$work/package/libvhfrange1_${version}_$arch.deb" 2>/dev/null | tar -t)
for file in shlibs symbols triggers; do
  grep -qx "./$file" <<<"$control" || fail "libvhfrange1 has no $file control file"
done
grep -qE '^\./(postinst|postrm)$' <<<"$control" && fail "libvhfrange1 has a maintainer script (the trigger rebuilds the cache)"
grep -qx " Depends: libvhfrange1 (= $version)" "$work/control-libvhfrange-dev.txt" ||
  fail "libvhfrange-dev does not depend on libvhfrange1 (= $version)"
grep -q "^ Depends: .*libvhfrange1 (>= $version)" "$work/control-python3-vhfrange.txt" ||
  fail "python3-vhfrange does not depend on libvhfrange1 (>= $version)"
grep -q libvhfrange1 "$work/control.txt" && fail "the program's package depends on the library's"

# dpkg with a database of its own: the system's packages are not there, so
# their dependencies are taken as met.
droot=$work/dpkg-root
mkdir -p "$droot/var/lib/dpkg/updates" "$droot/var/lib/dpkg/info" "$droot/var/lib/dpkg/triggers"
touch "$droot/var/lib/dpkg/status"
in_root() { dpkg --root="$droot" --log=/dev/null --force-depends --force-script-chrootless "$@"; }
if in_root -i "${debs[@]}" >"$work/dpkg.log" 2>&1; then
  [[ $(in_root -l | grep -c '^ii ') -eq 4 ]] || fail "dpkg did not install the four packages: $(in_root -l | tail -4)"
  # The library's .so is stripped of its symbols and version strings.
  so=$droot/$libdir/libvhfrange.so.$version
  [[ -f $so ]] && readelf -SW "$so" | grep -qE '\.symtab|\.debug_|\.comment' && fail "the packaged library is not stripped"
  # A C program built by pkg-config against the installed files; the
  # pkg-config file is found where it lies.
  ranges=(115.33 88.49 61.13 50.55 36.53 25.11)
  if cc -std=c99 -Wall -Werror "$source_dir/tests/library/consumer/consumer.c" -o "$work/consumer" \
       $(PKG_CONFIG_PATH=$droot/$libdir/pkgconfig pkg-config --cflags --libs vhfrange) 2>"$work/cc.log"; then
    LD_LIBRARY_PATH=$droot/$libdir "$work/consumer" "${ranges[@]}" >/dev/null 2>"$work/consumer.err" ||
      fail "the consumer built on the installed package: $(cat "$work/consumer.err")"
  else
    fail "a consumer does not build on the installed package: $(head -5 "$work/cc.log")"
  fi
  # The installed module, on the library the loader finds (no VHFRANGE_LIBRARY).
  python_check='import sys, vhfrange
r = vhfrange.compute(frequency_mhz=150, antennas="both-higher", higher_ft=100, lower_ft=50,
    power_w=100, tx_gain_dbi=6, tx_line_loss_db=3, tx_extra_loss_db=0, rx_gain_dbi=6,
    rx_line_loss_db=3, rx_extra_loss_db=0, required_uv=0.5)
maps = open("/proc/self/maps").read()
print(r.range_mi_99_9, vhfrange.__file__.startswith(sys.argv[1]), sys.argv[2] in maps)'
  if [[ -x /usr/bin/python3 ]]; then
    got=$(env -u VHFRANGE_LIBRARY LD_LIBRARY_PATH="$droot/$libdir" PYTHONPATH="$droot/usr/lib/python3/dist-packages" \
          /usr/bin/python3 -c "$python_check" "$droot" "$so" 2>&1)
    [[ $got == "25.110000610351562 True True" ]] || fail "the installed Python module: $got"
    # pip, from a copy of the folder (pip builds in the folder it is given),
    # into an environment that sees Debian's setuptools and wheel (and numpy).
    cp -r "$source_dir/python" "$work/python-src"
    rm -rf "$work/python-src/tests"
    if /usr/bin/python3 -m venv --system-site-packages "$work/venv" >"$work/venv.log" 2>&1 &&
       "$work/venv/bin/pip" install -q --no-build-isolation --no-index "$work/python-src" >>"$work/venv.log" 2>&1; then
      got=$(cd "$work" && env -u VHFRANGE_LIBRARY LD_LIBRARY_PATH="$droot/$libdir" \
            "$work/venv/bin/python" -c "$python_check" "$work/venv" "$so" 2>&1)
      [[ $got == "25.110000610351562 True True" ]] || fail "the module pip installed: $got"
    else
      fail "pip install --no-build-isolation ./python: $(tail -5 "$work/venv.log")"
    fi
  fi
  in_root -r vhfrange python3-vhfrange libvhfrange-dev libvhfrange1 >>"$work/dpkg.log" 2>&1 ||
    fail "dpkg cannot remove the packages: $(tail -5 "$work/dpkg.log")"
  left=$(find "$droot" -path "$droot/var" -prune -o ! -type d -print)
  [[ -z $left ]] && : || fail "removing the packages left: $left"
else
  fail "dpkg cannot install the packages: $(grep -E -m5 'error|dpkg:' "$work/dpkg.log")"
fi

((failed == 0)) || exit 1
echo "install test passed"
