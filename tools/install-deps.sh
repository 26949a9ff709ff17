#!/usr/bin/env bash
# Installs the Debian packages that are missing for one purpose:
#
#   tools/install-deps.sh build   what building the program needs
#   tools/install-deps.sh web     what building the web page needs
#   tools/install-deps.sh native  what building needs, and what the default
#                                 preset's suite needs (g++ on this machine
#                                 alone)
#   tools/install-deps.sh test    that, and what every build of
#                                 tools/test.sh needs: clang, the sanitizers,
#                                 fuzzers and benchmarks, the cross builds
#                                 under qemu-user, WebAssembly and the
#                                 page's browser tests (the default)
set -euo pipefail
purpose=${1:-test}

build=(cmake ninja-build g++ pkg-config libncurses-dev)
native=(libgtest-dev libgmock-dev libmpfr-dev tmux strace groff-base dpkg-dev
        file lintian screen ncurses-term python3 python3-numpy python3-venv
        python3-setuptools python3-wheel)
others=(clang libbenchmark-dev g++-aarch64-linux-gnu g++-s390x-linux-gnu
        qemu-user emscripten chromium)
case $purpose in
  build) needed=("${build[@]}") ;;
  web) needed=("${build[@]}" emscripten python3) ;;
  native) needed=("${build[@]}" "${native[@]}") ;;
  test) needed=("${build[@]}" "${native[@]}" "${others[@]}") ;;
  *) echo "usage: $0 [build|web|native|test]" >&2; exit 2 ;;
esac

sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
updated=""
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  if [[ -z $updated ]]; then $sudo apt-get update -q; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=1200 install -y -q "${missing[@]}"
}
install_missing "${needed[@]}"

# The wasm build's programs run under Node.js 18 or later, and npm installs
# the page's terminal widget.  A machine that has its own Node.js (another
# vendor's package, whose npm conflicts with Debian's) keeps it; Debian's
# is installed only where there is none.
if [[ $purpose == test || $purpose == web ]]; then
  command -v node >/dev/null && command -v npm >/dev/null || install_missing nodejs npm
  node_major=$(node -p 'process.versions.node.split(".")[0]')
  if ((node_major < 18)); then
    echo "Node.js $(node --version) is too old for the wasm build: 18 or later is needed" >&2
    exit 1
  fi
fi

# The sanitizers and libFuzzer need the runtime of the clang that is
# installed, whichever version the distribution ships.
if [[ $purpose == test ]]; then
  major=$(clang -dumpversion | cut -d. -f1)
  known() { apt-cache show "$1" >/dev/null 2>&1; }
  if ! known "libclang-rt-$major-dev" && [[ -z $updated ]]; then
    $sudo apt-get update -q
    updated=1
  fi
  if known "libclang-rt-$major-dev"; then
    install_missing "libclang-rt-$major-dev"
  else
    install_missing "libclang-common-$major-dev"  # before the runtime had a package of its own
  fi
fi

# The cross builds link the target's terminal library: Debian's packages of
# it for arm64 and s390x, unpacked under /opt/vhf-cross/<triple> rather
# than installed beside the machine's own (an installed foreign library
# would tie the machine's C library to the version the other architecture
# has).  Its development link is made relative, to point inside there.
if [[ $purpose == test ]]; then
  for target in aarch64-linux-gnu:arm64 s390x-linux-gnu:s390x; do
    triple=${target%%:*} architecture=${target##*:}
    root=/opt/vhf-cross/$triple
    [[ -e $root/usr/lib/$triple/pkgconfig/tinfo.pc ]] && continue
    if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
      $sudo dpkg --add-architecture "$architecture"
      updated=""
    fi
    if [[ -z $updated ]]; then $sudo apt-get update -q; updated=1; fi
    download=$(mktemp -d)
    (cd "$download" && apt-get download -q "libtinfo6:$architecture" "libncurses-dev:$architecture")
    $sudo mkdir -p "$root"
    for deb in "$download"/*.deb; do $sudo dpkg-deb -x "$deb" "$root"; done
    $sudo ln -sf "../../../lib/$triple/libtinfo.so.6" "$root/usr/lib/$triple/libtinfo.so"
    rm -rf "$download"
  done
fi
