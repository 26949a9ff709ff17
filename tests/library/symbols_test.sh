#!/usr/bin/env bash
# The shared library exports the C interface and nothing else: the names
# `nm -D --defined-only` lists are exactly the functions vhfrange.h declares
# with VHF_API, each of version VHFRANGE_1, and the SONAME is
# libvhfrange.so.1.
# Run as: bash symbols_test.sh LIBRARY HEADER [NM [READELF]] (the target's
# tools in a cross build)
set -u
library=$1 header=$2 nm=${3:-nm} readelf=${4:-readelf}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

declared=$(sed -n 's/^VHF_API .*[ *]\(vhf_[a-z_]*\)(.*/\1/p' "$header" | sort)
[[ -n $declared ]] || fail "no VHF_API functions found in $header"
# The version's own name: GNU nm shows it bare, llvm-nm with its version.
exported=$("$nm" -D --defined-only "$library" | awk '{ print $3 }' | sed 's/^VHFRANGE_1@@VHFRANGE_1$/VHFRANGE_1/' | sort)
want=$(printf '%s\n' VHFRANGE_1 $(sed 's/$/@@VHFRANGE_1/' <<<"$declared") | sort)
diff <(echo "$want") <(echo "$exported") >/dev/null ||
  fail "exports differ from the header's interface (< header, > library):"$'\n'"$(diff <(echo "$want") <(echo "$exported"))"
soname=$("$readelf" -dW "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[[ $soname == libvhfrange.so.1 ]] || fail "SONAME is '$soname'"
# A C++ name or a weak template copy leaking out would show up undefined
# elsewhere as well; nothing of the rooms may be asked for from outside.
"$nm" -D --undefined-only "$library" | grep -q '_ZN3vhf' && fail "the library asks for the rooms' symbols from outside"
((failed == 0)) && echo "exports: $(echo $declared)"
exit $failed
