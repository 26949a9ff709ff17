#!/usr/bin/env bash
# What Asyncify costs the page's module: the same objects linked once as
# the page has them and once without -sASYNCIFY (which can run the batch
# export, not the dialogue), their sizes raw and gzipped, and 10^5 seeded
# batch rows through each under Node.js, in turns, three rounds of five
# runs (bench/web_batch_cost.js), both outputs held to the native build's.
#
#   bash bench/asyncify_cost.sh      (after the presets wasm and default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/wasm native=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build --preset wasm --target vhfrange_web >/dev/null

# The page's own link command, with Asyncify's two options taken out and
# the output put elsewhere.
link=$(cd $build && ninja -t commands web/vhfrange.js | tail -1)
link=${link//-sASYNCIFY_IMPORTS=\[wasi_snapshot_preview1.fd_read\]/}
link=${link//-sASYNCIFY /}
link=${link//-o web\/vhfrange.js/-o $work/plain/vhfrange.js}
[[ $link != *ASYNCIFY* ]] || { echo "the link command still asks for Asyncify: $link" >&2; exit 1; }
mkdir -p "$work/page" "$work/plain"
(cd $build && eval "$link")
cp $build/web/vhfrange.js $build/web/vhfrange.wasm "$work/page/"

for side in page plain; do
  for f in vhfrange.wasm vhfrange.js; do
    printf '%-6s %-14s %8d bytes, %7d gzip\n' "$side" "$f" "$(wc -c <"$work/$side/$f")" \
      "$(gzip -9c "$work/$side/$f" | wc -c)"
  done
done

$native/tests/batch_links 20261226 100000 >"$work/links.csv"
$native/app/vhfrange --batch "$work/links.csv" >"$work/native.csv" || true
for round in 1 2 3; do
  for side in page plain; do
    times=$(cmake/wasm-node bench/web_batch_cost.js "$work/$side/vhfrange.js" "$work/links.csv" "$work/$side.csv")
    cmp -s "$work/native.csv" "$work/$side.csv" || { echo "$side: the output differs from the native build's" >&2; exit 1; }
    best=$(tr ' ' '\n' <<<"$times" | sort -n | head -1)
    echo "round $round, $side: 10^5 rows best ${best} ms (runs: $times)"
  done
done
