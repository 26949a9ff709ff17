#!/usr/bin/env bash
# docs/LIBRARY.md's examples are true of the built library: every fenced
# block of C is compiled against the build tree's header and shared library
# and run, every block of Python is run by Debian's python3 on the module of
# python/ and the build tree's library, and what each prints must be the
# ```text block right after it, byte for byte.  A block of a language this
# script does not know is left alone (the wasm build's
# javascript_docs_test.sh runs the JavaScript one).
# Run as: bash docs_test.sh LIBRARY [PYTHON3]
set -u
library=$(realpath "$1") python=${2:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
doc=$source_dir/docs/LIBRARY.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Each fenced block in a file of its own (fenced_blocks.awk).
awk -v dir="$work" -f "$(dirname "$0")/fenced_blocks.awk" "$doc"

ran=0
for example in "$work"/*.*; do
  name=$(basename "$example")
  n=${name%%.*} language=${name#*.}
  [[ $language == want ]] && continue
  case $language in
    c)
      cc -std=c99 -Wall -Wextra -Werror -pedantic -I"$source_dir/library" "$example" \
         -L"$(dirname "$library")" -lvhfrange -o "$work/$n.program" 2>"$work/$n.err" ||
        { fail "C example $n does not build: $(head -5 "$work/$n.err")"; continue; }
      LD_LIBRARY_PATH=$(dirname "$library") "$work/$n.program" >"$work/$n.out" 2>"$work/$n.err" ;;
    python)
      if [[ -z $python ]]; then
        echo "python3 is not there: Python example $n not run"
        continue
      fi
      if grep -q '^import numpy' "$example" && ! "$python" -c 'import numpy' 2>/dev/null; then
        echo "numpy is not installed: Python example $n not run"
        continue
      fi
      (cd "$work" && PYTHONPATH=$source_dir/python PYTHONDONTWRITEBYTECODE=1 VHFRANGE_LIBRARY=$library \
        "$python" "$example" >"$work/$n.out" 2>"$work/$n.err") ;;
    *) continue ;;
  esac
  status=$?
  ran=$((ran + 1))
  [[ $status -eq 0 ]] || fail "$language example $n exits with $status: $(head -5 "$work/$n.err")"
  if [[ -f $work/$n.want ]]; then
    diff "$work/$n.want" "$work/$n.out" >"$work/$n.diff" ||
      fail "$language example $n prints other lines (< the document, > the example):"$'\n'"$(cat "$work/$n.diff")"
  else
    fail "$language example $n has no output block after it"
  fi
done
((ran >= 2)) || fail "only $ran examples found in $doc"
((failed == 0)) && echo "$ran examples of docs/LIBRARY.md ran as shown"
exit $failed
