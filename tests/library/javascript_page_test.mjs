// The JavaScript module in a web page: headless Chromium loads it from its
// build folder over 127.0.0.1 with a page of the test's own, and its
// results for seeded rows (answers as strings and as numbers) must be the
// ones Node.js gets from the same file, every field, bit for bit; the page
// asks for nothing but its own files, and the module and its .wasm.
//
//   node javascript_page_test.mjs MODULE_FOLDER BATCH_LINKS ROWS
// Exits 77 (skipped), saying why, where Chromium, puppeteer-core or the
// native build's batch_links is missing.
import {existsSync, readFileSync} from 'fs';
import http from 'http';
import path from 'path';
import {spawnSync} from 'child_process';

const [folder, batchLinks, rowsArgument] = process.argv.slice(2);
const chromium = process.env.VHF_CHROMIUM || '/usr/bin/chromium';
function skip(reason) {
  console.log('skipped: ' + reason);
  process.exit(77);
}
let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  skip('puppeteer-core is not installed (npm ci in the source tree)');
}
if (!existsSync(chromium)) skip(chromium + ' is missing (Debian package chromium)');
if (!existsSync(batchLinks)) skip(batchLinks + ' is missing (build the native preset default first)');

// Seeded rows, every answer a cell's text, and the same rows as numbers
// where a cell is one (the rest stay text: both entries in one row).
const table = spawnSync(batchLinks, ['20261225', rowsArgument], {encoding: 'utf8'}).stdout.trim().split('\n');
const names = table[0].split(',');
const rows = [];
for (const line of table.slice(1)) {
  if (line.includes('"')) continue;  // a quoted cell: not worth a CSV reader here
  const cells = line.split(',');
  const text = {}, mixed = {};
  names.forEach((n, k) => {
    if (n === '_index') return;
    text[n] = cells[k];
    const v = Number(cells[k]);
    mixed[n] = n !== 'antennas' && cells[k].trim() !== '' && Number.isFinite(v) ? v : cells[k];
  });
  rows.push(text, mixed);
}

// Numbers leave the page as their bits, so that -0 and the last bit come
// through as they are.
function asBits(results) {
  const view = new DataView(new ArrayBuffer(8));
  return results.map((r) => Object.fromEntries(Object.entries(r).map(([k, v]) => {
    if (typeof v !== 'number') return [k, v];
    view.setFloat64(0, v);
    return [k, 'bits ' + view.getBigUint64(0).toString(16)];
  })));
}

const page = `<!doctype html><meta charset="utf-8"><title>vhfrange.mjs</title>
<script type="module">
import {computeMany, version} from './vhfrange.mjs';
${asBits.toString()}
const rows = await (await fetch('rows.json')).json();
window.outcome = {version, results: asBits(computeMany(rows))};
</script>`;

const asked = [];
const server = http.createServer((request, response) => {
  asked.push(request.url);
  const name = request.url.split('?')[0];
  const files = {
    '/': ['text/html; charset=utf-8', () => page],
    '/rows.json': ['application/json', () => JSON.stringify(rows)],
    '/vhfrange.mjs': ['text/javascript', () => readFileSync(path.join(folder, 'vhfrange.mjs'))],
    '/libvhfrange.wasm': ['application/wasm', () => readFileSync(path.join(folder, 'libvhfrange.wasm'))],
  };
  const file = files[name];
  if (file === undefined) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, {'Content-Type': file[0]});
  response.end(file[1]());
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

let failures = 0;
function fail(what) {
  console.log('FAIL: ' + what);
  if (++failures > 20) throw new Error('more than 20 failures');
}

const browser = await puppeteer.launch({executablePath: chromium, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run']});
try {
  const tab = await browser.newPage();
  const requests = [];
  tab.on('request', (r) => requests.push(r.url()));
  tab.on('pageerror', (e) => fail('the page: ' + e.message));
  await tab.goto(origin + '/');
  await tab.waitForFunction('window.outcome !== undefined', {timeout: 30000});
  const inPage = await tab.evaluate(() => window.outcome);
  const {computeMany, version} = await import(path.resolve(folder, 'vhfrange.mjs'));
  const inNode = asBits(computeMany(rows));
  if (inPage.version !== version) fail(`version ${inPage.version} in the page, ${version} in Node.js`);
  if (inPage.results.length !== inNode.length) fail(`${inPage.results.length} results in the page, ${inNode.length}`);
  let computed = 0;
  inNode.forEach((r, i) => {
    const p = inPage.results[i];
    if (r.error === null) ++computed;
    for (const field of Object.keys(r)) {
      if (!Object.is(p[field], r[field])) fail(`row ${i}: ${field} is ${p[field]} in the page, ${r[field]} in Node.js`);
    }
  });
  for (const url of requests) if (!url.startsWith(origin + '/')) fail('a request outside the origin: ' + url);
  const files = [...new Set(asked)].filter((f) => f !== '/favicon.ico').sort().join(' ');
  if (files !== '/ /libvhfrange.wasm /rows.json /vhfrange.mjs') fail('the page asked for ' + files);
  console.log(`${rows.length} rows (${computed} computed) in Chromium the same as in Node.js; the page asked for ${files}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(failures > 0 ? 1 : 0);
