#!/usr/bin/env bash
# The README's and the man page's examples are true of the built program
# and run as pasted: every indented block that begins with a `$ ` command
# naming vhfrange is run as shown (with the program first on PATH, in an
# empty directory, holding the files the block shows with `$ cat NAME`),
# and the lines shown under the commands must come out in that order
# ("..." stands for lines left out).  The man page's blocks are taken from
# the page as groff shows it, which is what a reader copies.  A result line
# ends in exactly one blank, which the texts note rather than show.  The
# man page quotes the same figures for its limits.
# Run as: bash docs_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"  # its work directory and its failure count
tty_init "$1"
program=$TTY_PROGRAM
work=$TTY_WORK/examples
mkdir "$work"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() { tty_fail "$@"; }

# True when $1 is a whole command: bash finds no quote, pipe, compound
# command or here-document still open, and no backslash ends it.
complete_command() {
  local errors
  [[ $1 != *\\ ]] || return 1
  errors=$(bash -n <<<"$1" 2>&1) || return 1
  [[ $errors != *here-document* ]]
}

# Splits the text $1 into its examples, named $2.1, $2.2, ...: example N's
# commands in $work/$2.N.sh, its shown output in $work/$2.N.want, and the
# lines shown under `$ cat NAME` also as the file $work/$2.N.file.NAME.  A
# command goes on over the lines below it for as long as it is unfinished.
split_examples() {
  local name=$2 n=0 inside= indent= line rest command= shown_file= example=
  while IFS= read -r line || [[ -n $line ]]; do
    if [[ -n $inside && ${#line} -gt ${#indent} && ${line:0:${#indent}} == "$indent" ]]; then
      rest=${line:${#indent}}
      if [[ -n $command ]]; then
        command+=$'\n'$rest
      elif [[ $rest == '$ '* ]]; then
        command=${rest:2}
      else
        echo "$rest" >>"$example.want"
        [[ -n $shown_file ]] && echo "$rest" >>"$shown_file"
        continue
      fi
      if complete_command "$command"; then
        echo "$command" >>"$example.sh"
        shown_file=
        [[ $command =~ ^cat\ ([A-Za-z0-9._-]+)$ ]] && shown_file=$example.file.${BASH_REMATCH[1]}
        command=
      fi
      continue
    fi
    [[ -n $command ]] && fail "$name example $n: the command does not end: $command"
    inside= command= shown_file=
    if [[ $line =~ ^(\ +)\$\  ]]; then
      n=$((n + 1)) inside=1 indent=${BASH_REMATCH[1]} example=$work/$name.$n
      : >"$example.sh"
      : >"$example.want"
      command=${line:$((${#indent} + 2))}
      if complete_command "$command"; then
        echo "$command" >>"$example.sh"
        [[ $command =~ ^cat\ ([A-Za-z0-9._-]+)$ ]] && shown_file=$example.file.${BASH_REMATCH[1]}
        command=
      fi
    fi
  done <"$1"
  [[ -n $command ]] && fail "$name example $n: the command does not end: $command"
  for script in "$work/$name".*.sh; do
    grep -q vhfrange "$script" || rm -f "$script" "${script%.sh}.want" "${script%.sh}".file.*
  done
}

# The check of the splitting itself, on a text whose examples are known.
cat >"$work/known.txt" <<'EOF'
Text.

    $ cat a.csv
    x,y
    $ vhfrange --batch a.csv |
      cut -d, -f1 \
        -s
    x
    ...

    $ cat > b.txt <<'END'
    150
    END
    $ vhfrange < b.txt | awk '
      /MILES/ { n++ } END { print n }'
    6
EOF
split_examples "$work/known.txt" known
[[ $(cat "$work/known.1.sh") == $'cat a.csv\nvhfrange --batch a.csv |\n  cut -d, -f1 \\\n    -s' &&
   $(cat "$work/known.1.want") == $'x,y\nx\n...' && $(cat "$work/known.1.file.a.csv") == x,y &&
   $(cat "$work/known.2.sh") == $'cat > b.txt <<\'END\'\n150\nEND\nvhfrange < b.txt | awk \'\n  /MILES/ { n++ } END { print n }\'' &&
   $(cat "$work/known.2.want") == 6 ]] ||
  fail "the examples of a known text are split wrongly:"$'\n'"$(head -50 "$work"/known.*)"
rm -f "$work"/known.*

split_examples "$source_dir/README.md" README
# -P-cbou: the plain text a terminal shows, without overstrike.
groff -man -Tutf8 -P-cbou "$source_dir/man/vhfrange.1" >"$work/page.txt" 2>/dev/null
split_examples "$work/page.txt" man
readme_blocks=$(find "$work" -name 'README.*.sh' | wc -l)
man_blocks=$(find "$work" -name 'man.*.sh' | wc -l)
((readme_blocks >= 4)) || fail "only $readme_blocks runnable examples found in the README"
((man_blocks >= 1)) || fail "no runnable example found in the man page"

for script in "$work"/*.sh; do
  n=$(basename "$script" .sh)
  mkdir -p "$work/run.$n"
  for shown in "$work/$n".file.*; do
    [[ -e $shown ]] && cp "$shown" "$work/run.$n/${shown##*.file.}"
  done
  (cd "$work/run.$n" && PATH=$(dirname "$program"):$PATH bash -e "$script") >"$work/$n.out" 2>&1 ||
    fail "example $n fails: $(head -3 "$work/$n.out")"
  grep 'MILES' "$work/$n.out" | grep -qv 'MILES $' && fail "example $n: a result line without its one trailing blank"
  # The output without trailing blanks: the shown lines exactly, or where
  # "..." leaves lines out, the shown lines in order among them.
  sed 's/ *$//' "$work/$n.out" >"$work/$n.got"
  if grep -qx '[.][.][.]' "$work/$n.want"; then
    awk 'NR == FNR { if ($0 != "...") want[++w] = $0; next }
         i < w && $0 == want[i + 1] { i++ }
         END { if (i < w) { print "missing: " want[i + 1]; exit 1 } }' \
      "$work/$n.want" "$work/$n.got" >"$work/$n.diff"
  else
    diff "$work/$n.want" "$work/$n.got" >"$work/$n.diff"
  fi || fail "example $n ($(head -1 "$script")): $(cat "$work/$n.diff")"$'\n'"$(head -8 "$work/$n.out")"
  [[ -s $work/$n.want ]] || fail "example $n shows no output"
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
echo "all $readme_blocks README examples and $man_blocks of the man page hold"
