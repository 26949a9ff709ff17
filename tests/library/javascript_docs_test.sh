#!/usr/bin/env bash
# docs/LIBRARY.md's JavaScript examples are true of the built module: every
# fenced block of javascript is run by node beside the wasm build's
# vhfrange.mjs (the examples import './vhfrange.mjs'), and what each prints
# must be the ```text block right after it, byte for byte.  The native
# build's library.docs runs the C and Python blocks.
# Run as: bash javascript_docs_test.sh MODULE_FOLDER NODE
set -u
folder=$(realpath "$1") node=$2
doc=$(cd "$(dirname "$0")/../.." && pwd)/docs/LIBRARY.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$folder/vhfrange.mjs" "$folder/libvhfrange.wasm" "$work/"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Each fenced block in a file of its own (fenced_blocks.awk).
awk -v dir="$work" -f "$(dirname "$0")/fenced_blocks.awk" "$doc"

ran=0
for example in "$work"/*.javascript; do
  [[ -e $example ]] || break
  n=$(basename "$example" .javascript)
  mv "$example" "$work/$n.mjs"
  (cd "$work" && "$node" "$n.mjs" >"$n.out" 2>"$n.err") || fail "JavaScript example $n exits with $?: $(head -5 "$work/$n.err")"
  ran=$((ran + 1))
  if [[ -f $work/$n.want ]]; then
    diff "$work/$n.want" "$work/$n.out" >"$work/$n.diff" ||
      fail "JavaScript example $n prints other lines (< the document, > the example):"$'\n'"$(cat "$work/$n.diff")"
  else
    fail "JavaScript example $n has no output block after it"
  fi
done
((ran >= 1)) || fail "no JavaScript example in $doc"
((failed == 0)) && echo "docs/LIBRARY.md: its JavaScript examples ($ran) ran as shown"
exit $failed
