#!/usr/bin/env bash
# --batch as a shell user meets it: a file, standard input or "-" in, CSV
# or JSON Lines out, the exit status that says whether every row computed,
# usage errors before any output, output that cannot be written, a reader
# that goes away, and a gigabyte line in bounded memory (when VHF_FULL_SIZE
# is set: the default preset).
# Run as: bash batch_test.sh /path/to/build/app/vhfrange
set -u
source "$(dirname "$0")/lib.sh"  # its work directory and its failure count
tty_init "$1"
program=$TTY_PROGRAM
work=$TTY_WORK
fail() { tty_fail "$@"; }

header=frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv
results=antennas,allowable_loss_db,sigma_db,range_mi_50,range_mi_75,range_mi_90,range_mi_95,range_mi_99,range_mi_99_9,limit_50,limit_75,limit_90,limit_95,limit_99,limit_99_9,error
example=150,100,50,100,6,2,1,6,2,1,0.5
example_out=$example,both-higher,169.0103,8.68322,115.33,88.49,61.13,50.55,36.53,25.11,fourth-power,fourth-power,fourth-power,fourth-power,fourth-power,fourth-power,
printf '%s\n' "$header" "$example" >"$work/one.csv"

# $1: status wanted, $2: standard output wanted, $3: standard error wanted,
# $4: the input, then the arguments.
expect_run() {
  local want_status=$1 want_out=$2 want_err=$3 input=$4 status
  shift 4
  "$program" "$@" <"$input" >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == "$want_status" ]] || fail "vhfrange $*: status $status, wanted $want_status"
  [[ $(cat "$work/out"; echo .) == "$want_out." ]] ||
    fail "vhfrange $*: standard output differs:"$'\n'"$(head -c 600 "$work/out")"
  [[ $(cat "$work/err"; echo .) == "$want_err." ]] ||
    fail "vhfrange $*: standard error differs:"$'\n'"$(head -5 "$work/err")"
}

# ------------------------------------------------ where the rows come from

one_out="$header,$results"$'\n'"$example_out"$'\n'
expect_run 0 "$one_out" "" "$work/one.csv" --batch
expect_run 0 "$one_out" "" "$work/one.csv" --batch -
expect_run 0 "$one_out" "" /dev/null --batch "$work/one.csv"
expect_run 0 "$one_out" "" /dev/null "$work/one.csv" --batch

# ------------------------------------------------ usage errors: status 2, no output

try="Try 'vhfrange --help'."
expect_run 2 "" "vhfrange: option '--km' needs --batch"$'\n'"$try"$'\n' "$work/one.csv" --km
expect_run 2 "" "vhfrange: unexpected argument 'one.csv'"$'\n'"$try"$'\n' "$work/one.csv" one.csv
expect_run 2 "" "vhfrange: --batch reads one file; unexpected argument 'b'"$'\n'"$try"$'\n' /dev/null --batch a b
expect_run 2 "" "vhfrange: unknown format 'xml' (csv or json)"$'\n'"$try"$'\n' /dev/null --batch --format=xml
expect_run 2 "" "vhfrange: cannot read $work/none.csv: No such file or directory"$'\n' /dev/null --batch "$work/none.csv"
expect_run 2 "" "vhfrange: standard input: no header row (the input is empty)"$'\n' /dev/null --batch
printf '%s\n' "$header,site" "$example,hill" >"$work/site.csv"
expect_run 2 "" "vhfrange: standard input: unknown column 'site' (carry a column of your own as _name or with --keep)"$'\n' \
  "$work/site.csv" --batch
# A delimiter that numbers hold would split the output at a number: the
# file's cells hold no 3, but its results do.
tr , 3 <"$work/one.csv" >"$work/threes.csv"
for format in csv json; do
  expect_run 2 "" "vhfrange: the delimiter cannot be a character a number holds (a digit, a letter, + - . & or the blank): '3'"$'\n'"$try"$'\n' \
    "$work/threes.csv" --batch --format=$format --delimiter 3
done
expect_run 0 "$header,site,$results"$'\n'"$example,hill,${example_out#"$example",}"$'\n' "" "$work/site.csv" \
  --batch --keep site

# A header name or a file name that holds an escape sequence (here the one
# that sets a window title) reaches the terminal escaped.
printf 'x\033]2;pwned\a,frequency_mhz\n' >"$work/title.csv"
expect_run 2 "" "vhfrange: standard input: unknown column 'x\\e]2;pwned\\a' (carry a column of your own as _name or with --keep)"$'\n' \
  "$work/title.csv" --batch
expect_run 2 "" "vhfrange: cannot read $work/\\e]2;pwned\\a.csv: No such file or directory"$'\n' \
  /dev/null --batch "$work/"$'\e]2;pwned\a'.csv

# ------------------------------------------------ rows with errors: status 1, every row written

printf '%s\n' "$header" "$example" "150,100,50,0,6,2,1,6,2,1,0.5" "150,100,50,12 W,6,2,1,6,2,1,0.5" "$example" \
  >"$work/mixed.csv"
"$program" --batch "$work/mixed.csv" >"$work/out" 2>"$work/err"
status=$?
((status == 1)) || fail "a file with bad rows: status $status, wanted 1"
[[ -s $work/err ]] && fail "bad rows wrote to standard error: $(head -2 "$work/err")"
(($(wc -l <"$work/out") == 5)) || fail "a file with bad rows: $(wc -l <"$work/out") lines out, wanted 5"
[[ $(sed -n 3p "$work/out") == *",illegal function call (5) at 321: logarithm of a transmitter power of zero or less" ]] ||
  fail "fault row: $(sed -n 3p "$work/out")"
[[ $(sed -n 4p "$work/out") == *',"not a number in power_w: ""12 W"""' ]] || fail "text row: $(sed -n 4p "$work/out")"
[[ $(sed -n 5p "$work/out") == "$example_out" ]] || fail "the row after the bad ones: $(sed -n 5p "$work/out")"

# ------------------------------------------------ the formats

"$program" --batch --format=json --km "$work/one.csv" >"$work/out" || fail "--format=json --km: status $?"
[[ $(cat "$work/out") == '{"frequency_mhz":"150",'*'"range_mi_50":115.33,'*'"range_km_50":185.606,'*'"error":null}' ]] ||
  fail "--format=json --km: $(head -c 300 "$work/out")"
tr , ';' <"$work/one.csv" >"$work/semi.csv"
"$program" --batch --delimiter ';' "$work/semi.csv" >"$work/out" || fail "--delimiter ';': status $?"
[[ $(sed -n 2p "$work/out") == "$(tr , ';' <<<"$example_out")" ]] || fail "--delimiter ';': $(sed -n 2p "$work/out")"

# ------------------------------------------------ output that goes nowhere

"$program" --batch "$work/one.csv" >/dev/full 2>"$work/err"
status=$?
((status == 1)) || fail ">/dev/full: status $status, wanted 1"
[[ $(cat "$work/err") == "vhfrange: cannot write the output: No space left on device" ]] ||
  fail ">/dev/full: $(cat "$work/err")"

{
  echo "$header"
  for ((i = 0; i < 20000; i++)); do echo "$example"; done
} >"$work/many.csv"
"$program" --batch "$work/many.csv" 2>"$work/err" | head -1 >/dev/null
status=${PIPESTATUS[0]}
((status == 1)) || fail "| head -1: status $status, wanted 1"
[[ -s $work/err ]] && fail "| head -1 wrote to standard error: $(head -2 "$work/err")"

# The man page's example runs as pasted: tests/tty/docs_test.sh.

# ------------------------------------------------ rows typed at a terminal

# With standard input a terminal the program would wait in silence for
# rows: one line on standard error says where they are read from and which
# key ends them (the terminal's own end-of-file character), before the
# first row and never again.  A file or a pipe gets no such line (above).
# $1: the end-of-file character as stty sets it, $2: as tmux sends it
# (the words of send-keys' arguments), $3: its name in the line.
typed_rows() {
  local eof=$1 send=$2 key=$3 note
  note="vhfrange: reading CSV from the terminal; $key on a line of its own ends it"
  printf '#!/bin/sh\nstty eof %s\nexec %q --batch\n' "$eof" "$program" >"$work/batch-on-tty"
  chmod +x "$work/batch-on-tty"
  TTY_PROGRAM=$work/batch-on-tty tty_start || return
  joined() { tmux -L "$TTY_SOCKET" capture-pane -p -J -t vhf; }
  shows_line() { joined | grep -qxF -- "$1"; }
  tty_wait "the note on the terminal ($key)" shows_line "$note" || return
  tty_keys "$header" Enter "$example" Enter
  tty_wait "the typed row's results ($key)" shows_line "$example_out" || return
  tty_keys "$example" Enter
  shows_twice() { [[ $(joined | grep -cxF -- "$1") == 2 ]]; }
  tty_wait "the second typed row's results ($key)" shows_twice "$example_out" || return
  # shellcheck disable=SC2086 # the words of the keys' arguments
  tty_keys $send
  [[ $(tty_status) == 0 ]] || fail "rows typed at a terminal, ended with $key: status $(cat "$work/rc")"
  [[ $(joined | grep -cF "reading CSV") == 1 ]] || fail "the note on the terminal is not there once:"$'\n'"$(joined)"
}
typed_rows ^D C-d Ctrl+D
typed_rows ^X C-x Ctrl+X
# Any byte may be the character: one that is not plain text is named
# escaped, as every message names input (an 8-bit terminal takes 0x9B for
# CSI, and 0xE9 alone is no UTF-8).
typed_rows $'\xe9' "-H e9" "'\\xe9'"
tty_stop_server

# ------------------------------------------------ a gigabyte line

if [[ -n ${VHF_FULL_SIZE:-} ]]; then
  # In 64 MiB of address space a program that kept the line would fail.
  (
    ulimit -v 65536
    { echo "$header"; head -c 1073741824 /dev/zero; printf '\n%s\n' "$example"; } |
      "$program" --batch >"$work/out" 2>"$work/err"
    echo $? >"$work/status"
  )
  [[ $(cat "$work/status") == 1 ]] || fail "a gigabyte line: status $(cat "$work/status"), wanted 1: $(head -2 "$work/err")"
  [[ $(sed -n 2p "$work/out") == *",a line longer than 1048576 bytes" ]] ||
    fail "a gigabyte line: $(sed -n 2p "$work/out" | head -c 200)"
  [[ $(sed -n 3p "$work/out") == "$example_out" ]] || fail "the row after a gigabyte line: $(sed -n 3p "$work/out")"
fi

((TTY_FAILED == 0)) || exit 1
echo "batch: all checks hold"
