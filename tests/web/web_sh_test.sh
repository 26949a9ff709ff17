#!/usr/bin/env bash
# tools/web.sh serves the page's folder on 127.0.0.1 and says where: the
# address it prints answers with the folder's own files, the module with
# the type a browser compiles as it loads (application/wasm), and a bad
# port is a usage error.  The build is the caller's (VHF_WEB_SERVE_ONLY).
# Run as: bash web_sh_test.sh SOURCE_DIR WEB_FOLDER
set -u
source_dir=$1 folder=$2
if [[ $(realpath "$folder") != $(realpath "$source_dir/build/wasm/web") ]]; then
  echo "skipped: tools/web.sh serves build/wasm/web, not $folder"
  exit 77
fi
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
# fetch URL FILE: the body into FILE, its Content-Type on standard output;
# fails when nothing answers or the answer is not 200.  Python's, which
# the server needs anyway, so that no HTTP client need be installed; never
# through a proxy that the environment may name.
fetch() {
  python3 -c '
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
with opener.open(sys.argv[1], timeout=5) as r:
    open(sys.argv[2], "wb").write(r.read())
    print(r.headers.get("Content-Type", ""))' "$1" "$2" 2>/dev/null
}

# A port that is free now: the kernel's choice for a socket that is closed
# again at once.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
VHF_WEB_SERVE_ONLY=1 bash "$source_dir/tools/web.sh" "$port" >"$work/out" 2>"$work/err" &
server=$!
address=http://127.0.0.1:$port/
deadline=$((SECONDS + 10))
until fetch "$address" "$work/index.html" >/dev/null; do
  if ((SECONDS >= deadline)) || ! kill -0 "$server" 2>/dev/null; then
    fail "nothing answers at $address: $(cat "$work/err")"
    exit 1
  fi
  sleep 0.05
done
grep -qF "vhfrange's page: $address" "$work/out" || fail "the address is not printed: $(cat "$work/out")"
cmp -s "$work/index.html" "$folder/index.html" || fail "/ is not the folder's index.html"
for file in vhfrange.js vhfrange.wasm xterm.js page.js; do
  fetch "$address$file" "$work/$file" >/dev/null && cmp -s "$work/$file" "$folder/$file" || fail "$file differs or is missing"
done
type=$(fetch "${address}vhfrange.wasm" "$work/type.wasm")
[[ $type == application/wasm ]] || fail "vhfrange.wasm is served as $type"
kill "$server"
wait "$server" 2>/dev/null
server=

bash "$source_dir/tools/web.sh" 99999 >/dev/null 2>"$work/err"
status=$?
[[ $status == 2 ]] && grep -q usage "$work/err" || fail "port 99999: status $status, $(cat "$work/err")"

((failed == 0)) || exit 1
echo "tools/web.sh: every check passed"
