#!/usr/bin/env bash
# The README's examples are true of the built program: every indented block
# that begins with a `$ ` command naming vhfrange is run as shown (with the
# program first on PATH, in an empty directory, holding the files the block
# shows with `$ cat NAME`), and the lines shown under the commands must come
# out in that order ("..." stands for lines left out).  A result line ends in exactly one blank, which the README notes
# rather than shows.  The man page quotes the same figures for its limits.
# Run as: bash docs_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"  # its work directory and its failure count
tty_init "$1"
program=$TTY_PROGRAM
work=$TTY_WORK/examples
mkdir "$work"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() { tty_fail "$@"; }

# Splits the README into blocks: block N's commands in $work/N.sh, its
# shown output in $work/N.want.
# The lines shown under `$ cat NAME` are also block N's file NAME, in
# $work/N.file.NAME, put where its commands run.
awk -v dir="$work" '
  function close_block() { if (n) { close(dir "/" n ".sh"); close(dir "/" n ".want") } inside = 0 }
  function command(text) {
    print text >> (dir "/" n ".sh")
    shown_file = text ~ /^cat [A-Za-z0-9._-]+$/ ? dir "/" n ".file." substr(text, 5) : ""
  }
  inside && substr($0, 1, length(indent)) == indent && length($0) > length(indent) {
    line = substr($0, length(indent) + 1)
    if (line ~ /^\$ /) command(substr(line, 3))
    else {
      print line >> (dir "/" n ".want")
      if (shown_file != "") print line >> shown_file
    }
    next
  }
  { close_block() }
  /^ +\$ / {
    n++
    inside = 1
    match($0, /^ +/)
    indent = substr($0, 1, RLENGTH)
    printf "" > (dir "/" n ".sh")
    printf "" > (dir "/" n ".want")
    command(substr($0, RLENGTH + 3))
  }' "$source_dir/README.md"
for script in "$work"/*.sh; do
  grep -q vhfrange "$script" || rm -f "$script" "${script%.sh}.want" "${script%.sh}".file.*
done

blocks=$(find "$work" -name '*.sh' | wc -l)
((blocks >= 4)) || fail "only $blocks runnable examples found in the README"

for script in "$work"/*.sh; do
  n=$(basename "$script" .sh)
  mkdir -p "$work/run$n"
  for shown in "$work/$n".file.*; do
    [[ -e $shown ]] && cp "$shown" "$work/run$n/${shown##*.file.}"
  done
  (cd "$work/run$n" && PATH=$(dirname "$program"):$PATH bash -e "$script") >"$work/$n.out" 2>&1 ||
    fail "README example $n fails: $(head -3 "$work/$n.out")"
  grep 'MILES' "$work/$n.out" | grep -qv 'MILES $' && fail "README example $n: a result line without its one trailing blank"
  # The shown lines, in order, among the output lines without trailing blanks.
  sed 's/ *$//' "$work/$n.out" >"$work/$n.got"
  awk 'NR == FNR { if ($0 != "...") want[++w] = $0; next }
       i < w && $0 == want[i + 1] { i++ }
       END { if (i < w) { print "missing: " want[i + 1]; exit 1 } }' \
    "$work/$n.want" "$work/$n.got" >"$work/$n.diff" ||
    fail "README example $n ($(head -1 "$script")): $(cat "$work/$n.diff")"$'\n'"$(head -8 "$work/$n.out")"
  [[ -s $work/$n.want ]] || fail "README example $n shows no output"
done

# The man page's limits quote two results that README examples give.
man_text=$(groff -man -Tutf8 -ww -P-cbou "$source_dir/man/vhfrange.1" 2>/dev/null | tr -s ' \n' ' ')
results=$(cat "$work"/*.got)
[[ $man_text == *"it gives 458.6 miles at 50 %"* ]] || fail "the man page does not quote 458.6 miles at 50 %"
[[ $results == *"RANGE WITH 50% RELIABILITY IS 458.6 MILES"* ]] || fail "no README example gives 458.6 miles"
overflow="RANGE WITH 50% RELIABILITY IS %6119.22998046875  MILES"
[[ $man_text == *"$(tr -s ' ' <<<"$overflow")"* ]] || fail "the man page does not quote '$overflow'"
[[ $results == *"$overflow"* ]] || fail "no README example gives '$overflow'"

((TTY_FAILED == 0)) || exit 1
echo "all $blocks README examples hold"
