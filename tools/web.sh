#!/usr/bin/env bash
# Builds the web page (the `wasm` preset; it installs emscripten, and
# Node.js with npm where there is none, if they are missing) and serves its
# folder, build/wasm/web, on 127.0.0.1 with Python's http.server until
# Ctrl+C:
#
#   bash tools/web.sh [PORT]      (default 8000)
#
# The folder is the whole page: any static web server can serve it, and a
# browser that has loaded it once needs nothing more.
# VHF_WEB_SERVE_ONLY=1 serves the folder as it stands, without building.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
if ! [[ $port =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
  echo "usage: $0 [PORT]   (a port number, 1 to 65535)" >&2
  exit 2
fi
folder=build/wasm/web

if [[ -z ${VHF_WEB_SERVE_ONLY:-} ]]; then
  bash tools/install-deps.sh web >&2
  # The terminal widget as package-lock.json pins it; npm ci again only
  # when the lock file has changed since the last one.
  if ! cmp -s package-lock.json node_modules/.vhf-package-lock.json; then
    npm ci --no-audit --no-fund --loglevel=error >&2
    cp package-lock.json node_modules/.vhf-package-lock.json
  fi
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm --target web_page -j "$(nproc)" >&2
fi
if [[ ! -e $folder/index.html ]]; then
  echo "$0: $folder/index.html is missing: build the page first" >&2
  exit 1
fi

echo "vhfrange's page: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$folder" "$port"
