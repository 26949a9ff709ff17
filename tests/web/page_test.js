// The web page in headless Chromium, held to the native program on a real
// terminal: the page is served from its static folder over 127.0.0.1, and
// each dialogue typed into its widget key by key is typed into the native
// program in a tmux pane of 80 x 25 as well.  At each checkpoint the pane
// is polled until it shows what the step waits for, and then the widget is
// polled until its 25 rows and its cursor are the pane's exactly.  Then a
// 10^4-row CSV through the page's batch form, both ways the page can write
// the output, against the native --batch byte for byte; the form's usage
// error; no request outside the page's own origin, and none at all once
// the page has loaded (the rest runs offline).  Screenshots of the
// first and the results screen go to the artefacts folder.
//
// node page_test.js WEB_FOLDER NATIVE_BUILD ARTEFACTS [BATCH_ROWS]
// Exits 77 (skipped), saying why, where Chromium, puppeteer-core, tmux or
// the native build is missing.
'use strict';

const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [webFolder, nativeBuild, artefacts, rowsArgument] = process.argv.slice(2);
const batchRows = Number(rowsArgument || 10000);
const nativeProgram = path.join(nativeBuild, 'app', 'vhfrange');
const batchLinks = path.join(nativeBuild, 'tests', 'batch_links');
const chromium = process.env.VHF_CHROMIUM || '/usr/bin/chromium';
const waitMs = Number(process.env.VHF_WEB_WAIT_MS || 10000);

function skip(reason) {
  console.log('skipped: ' + reason);
  process.exit(77);
}

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  skip('puppeteer-core is not installed (npm ci in the source tree)');
}
if (!fs.existsSync(chromium)) skip(chromium + ' is missing (Debian package chromium)');
if (childProcess.spawnSync('tmux', ['-V']).status !== 0) skip('tmux is missing');
for (const needed of [nativeProgram, batchLinks]) {
  if (!fs.existsSync(needed)) skip(needed + ' is missing (build the native preset default first)');
}
if (!fs.existsSync(path.join(webFolder, 'index.html'))) skip('no page in ' + webFolder);

let failures = 0;
function fail(what) {
  failures++;
  console.log('FAIL: ' + what);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` (async, returning a value or undefined) every 10 ms until it
// gives a value; undefined when `waitMs` passed first.
async function poll(probe) {
  const deadline = Date.now() + waitMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() >= deadline) return undefined;
    await sleep(10);
  }
}

function screenText(s) {
  return s.lines.map((l, i) => String(i + 1).padStart(2) + '|' + l).join('\n') + '\n   cursor ' + s.cursor;
}

// ------------------------------------------------------------ the server

// The folder as a static site; every request is logged, to find any that
// leaves the origin (those never reach it: the page's own log below).
const mime = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
              '.wasm': 'application/wasm', '.txt': 'text/plain'};
function serve() {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const root = path.resolve(webFolder);
    const file = path.join(root, path.normalize(name));
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(root + path.sep)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': mime[path.extname(file)] || 'application/octet-stream'});
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ------------------------------------------------------ the native pane

// The native program in a tmux pane of its own; after it ends the pane
// stays with its last screen (cat holds it, reading nothing), and a file
// says that it has ended.
class NativePane {
  constructor(work, n) {
    this.socket = 'vhfweb' + process.pid + '-' + n;
    this.done = path.join(work, 'done' + n);
    this.conf = path.join(work, 'tmux.conf');
    fs.writeFileSync(this.conf, 'set -g status off\nset -g history-limit 0\n');
    const command = `exec env LC_ALL=C.UTF-8 bash -c '"$0"; echo $? >"$1"; exec cat >/dev/null' ` +
                    `'${nativeProgram}' '${this.done}'`;
    this.tmux('-f', this.conf, 'new-session', '-d', '-s', 'vhf', '-x', '80', '-y', '25', command);
  }
  tmux(...args) {
    return childProcess.execFileSync('tmux', ['-L', this.socket, ...args], {encoding: 'utf8'});
  }
  keys(...keys) { this.tmux('send-keys', '-t', 'vhf', ...keys); }
  screen() {
    const lines = this.tmux('capture-pane', '-p', '-t', 'vhf').replace(/\n$/, '').split('\n')
                      .map((l) => l.replace(/ +$/, ''));
    while (lines.length < 25) lines.push('');
    const [x, y] = this.tmux('display', '-p', '-t', 'vhf', '#{cursor_x},#{cursor_y}').trim().split(',');
    return {lines: lines, cursor: x + ',' + y};
  }
  ended() { return fs.existsSync(this.done) && fs.readFileSync(this.done, 'utf8').trim() !== ''; }
  close() {
    try {
      this.tmux('kill-server');
    } catch (e) { /* gone already */ }
  }
}

// ---------------------------------------------------------- the widget

async function widgetScreen(page) {
  return page.evaluate(() => {
    if (!window.vhfPage) return null;
    const buffer = window.vhfPage.term.buffer.active;
    const lines = [];
    for (let i = 0; i < 25; i++) lines.push(buffer.getLine(buffer.viewportY + i).translateToString(true).replace(/ +$/, ''));
    return {lines: lines, cursor: buffer.cursorX + ',' + buffer.cursorY};
  });
}

// Keys as a person types them into the page: puppeteer's names for
// Enter, Backspace, ArrowLeft, Escape; 'C-c' for Ctrl+C, 'C-z' for Ctrl+Z
// (the page's alone: on a terminal it stops the program); text a key at a
// time.  tmux's names for the same keys.
const tmuxName = {Enter: 'Enter', Backspace: 'BSpace', ArrowLeft: 'Left', Escape: 'Escape', 'C-c': 'C-c'};
async function typeInPage(page, key) {
  if (key === 'C-c' || key === 'C-z') {
    await page.keyboard.down('Control');
    await page.keyboard.press(key[2]);
    await page.keyboard.up('Control');
  } else if (key in tmuxName) {
    await page.keyboard.press(key);
  } else {
    for (const c of key) await page.keyboard.press(c);
  }
}
function typeInPane(pane, key) {
  if (key in tmuxName) pane.keys(tmuxName[key]);
  else pane.keys('-l', key);
}

// One step: `pageKeys` into the page alone (Enter for a new dialogue),
// the keys into both, the pane polled until `ready` holds for its screen
// (or it has ended, when `ready` is 'ended' or 'ended mid-line'), then the
// widget polled until it shows the same.  Returns the screen, or null.
//
// 'ended mid-line': on a terminal the hand-back ends a line the program
// left unfinished (Ctrl+C, a fault report), so that the shell's prompt
// starts a line of its own; a page, whose last screen stays, has no
// prompt to make room for.  The rows must be the same, and the widget's
// cursor where the program left it: on the pane's cursor row, or, where
// that line end came, after the text of the row above it.
async function step(page, pane, keys, ready, what, pageKeys = []) {
  for (const key of pageKeys) await typeInPage(page, key);
  for (const key of keys) {
    typeInPane(pane, key);
    await typeInPage(page, key);
  }
  const native = await poll(async () => {
    if (typeof ready === 'string') return pane.ended() ? pane.screen() : undefined;
    const s = pane.screen();
    return ready(s) ? s : undefined;
  });
  if (native === undefined) {
    fail(what + ': the native program never showed it; the pane:\n' + screenText(pane.screen()));
    return null;
  }
  const matches = (widget) => {
    if (JSON.stringify(widget.lines) !== JSON.stringify(native.lines)) return false;
    if (widget.cursor === native.cursor) return true;
    if (ready !== 'ended mid-line') return false;
    const [x, y] = native.cursor.split(',').map(Number);
    const [wx, wy] = widget.cursor.split(',').map(Number);
    return x === 0 && wy === y - 1 && wx >= native.lines[wy].length;
  };
  let last = null;
  const same = await poll(async () => {
    last = await widgetScreen(page);
    return last && matches(last) ? true : undefined;
  });
  if (same === undefined) {
    fail(what + ': the widget differs from the native screen\n--- native\n' + screenText(native) +
         '\n--- widget\n' + screenText(last));
    return null;
  }
  return native;
}

// The row the cursor stands on ends with `text` (the pane drops trailing
// blanks, so a question's own trailing blank is left out of `text`).
const cursorRowEnds = (text) => (s) => s.lines[Number(s.cursor.split(',')[1])].endsWith(text);

async function sessionsEnded(page) { return page.evaluate(() => window.vhfPage.shown.ended); }

// ---------------------------------------------------------------- tests

const exampleOne = [['150', 'YES', '100', '50', '100', '6', '2', '1', '6', '2', '1', '0.5'],
                    ['30 FEET? ENTER YES OR NO: ?', 'ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ?',
                     'ENTER HEIGHT OF LOWER ANTENNA IN FEET: ?', 'ENTER TRANSMITTER POWER OUTPUT IN WATTS: ?',
                     'TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ?', 'ENTER AS POSITIVE VALUE: ?',
                     'IF NONE, ENTER 0 : ?', 'RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ?',
                     'FOR LENGTH ACTUALLY USED: ?', 'IF NONE , ENTER 0 :?', 'SENSITIVITY FIGURE :?',
                     'ENTER CHOICE (1 or 2): ?']];

async function dialogues(page, work) {
  let panes = 0;
  const newPane = () => new NativePane(work, ++panes);

  // Example 1 key by key: a screen after each answer, the results, the
  // menu's quit and the closing screen.
  let pane = newPane();
  try {
    if (!await step(page, pane, [], cursorRowEnds('ENTER FREQUENCY IN MHZ. ?'), 'the first screen')) return;
    // Loaded, the page needs the network no more: everything after this,
    // new dialogues and batch runs included, runs offline.
    await page.setOfflineMode(true);
    await page.screenshot({path: path.join(artefacts, 'first-screen.png')});
    const [answers, questions] = exampleOne;
    for (let i = 0; i < answers.length; i++) {
      const s = await step(page, pane, [answers[i], 'Enter'], cursorRowEnds(questions[i]),
                           'Example 1, after the answer ' + answers[i] + ' (' + (i + 1) + ')');
      if (!s) return;
    }
    const results = await widgetScreen(page);
    if (results.lines[13] !== 'RANGE WITH 50% RELIABILITY IS 115.3 MILES') {
      fail('Example 1: row 14 of the results is ' + JSON.stringify(results.lines[13]));
    }
    await page.screenshot({path: path.join(artefacts, 'results-screen.png')});
    if (!await step(page, pane, ['2', 'Enter'], 'ended', 'the closing screen')) return;
    if (await sessionsEnded(page) !== 1) fail('the quit did not end the dialogue in the page');
    if (await page.$eval('#ended', (e) => e.hidden)) fail('no new-dialogue button after the end');
  } finally {
    pane.close();
  }

  // Enter after the end: a new dialogue, whose first screen is a fresh
  // program's; then the line editor's keys and the break key.
  pane = newPane();
  try {
    if (!await step(page, pane, [], cursorRowEnds('ENTER FREQUENCY IN MHZ. ?'), 'a new dialogue by Enter',
                    ['Enter'])) {
      return;
    }
    const edits = [[['1500'], '? 1500'], [['Backspace'], '? 150'], [['ArrowLeft'], '? 15'],
                   [['7'], '? 157'], [['Escape'], '?'], [['150', 'Enter'], 'ENTER YES OR NO: ?'],
                   [['N', 'Backspace', 'YES', 'Enter'], 'IN FEET: ?'], [['10'], 'IN FEET: ? 10']];
    for (const [keys, shows] of edits) {
      if (!await step(page, pane, keys, cursorRowEnds(shows), 'editing: ' + keys.join(' '))) return;
    }
    // Ctrl+Z in the page is a key the line editor ignores.
    if (!await step(page, pane, ['0'], cursorRowEnds('IN FEET: ? 100'), 'Ctrl+Z, then 0', ['C-z'])) return;
    if (!await step(page, pane, ['C-c'], 'ended mid-line', 'Ctrl+C')) return;
    if (await sessionsEnded(page) !== 2) fail('Ctrl+C did not end the dialogue in the page');
  } finally {
    pane.close();
  }

  // The button after the break key; a fault (a power of 0) ends the
  // dialogue with its report; Enter starts another.
  pane = newPane();
  try {
    await page.click('#again');
    if (!await step(page, pane, [], cursorRowEnds('ENTER FREQUENCY IN MHZ. ?'), 'a new dialogue by the button')) {
      return;
    }
    const keys = [];
    for (const a of ['150', 'YES', '100', '50', '0']) keys.push(a, 'Enter');
    if (!await step(page, pane, keys, 'ended mid-line', 'the fault report')) return;
    const report = await widgetScreen(page);
    if (!report.lines.some((l) => l.startsWith('Error '))) fail('the fault report is not shown:\n' + screenText(report));
    if (await sessionsEnded(page) !== 3) fail('the fault did not end the dialogue in the page');
  } finally {
    pane.close();
  }
  pane = newPane();
  try {
    if (!await step(page, pane, [], cursorRowEnds('ENTER FREQUENCY IN MHZ. ?'), 'a new dialogue after the fault',
                    ['Enter'])) {
      return;
    }
  } finally {
    pane.close();
  }

  // Keystroke to echo, each key after the last one's echo: from the key's
  // event to its echo in the widget's buffer (the paint follows at the
  // next frame).
  await page.evaluate(() => { window.vhfPage.shown.echoMs = []; });
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press(String(i % 10));
    const shows = await poll(async () => (await page.evaluate((n) => window.vhfPage.shown.echoMs.length > n, i)) || undefined);
    if (!shows) {
      fail('no echo of key ' + (i + 1));
      return;
    }
  }
  const echo = (await page.evaluate(() => window.vhfPage.shown.echoMs)).sort((a, b) => a - b);
  console.log(`keystroke to echo: median ${echo[echo.length >> 1].toFixed(1)} ms, ` +
              `largest ${echo[echo.length - 1].toFixed(1)} ms (${echo.length} keys)`);
  // The same measure on a key whose answer is known: a lone Escape is
  // acted on once 50 ms have passed with no byte after it.
  await page.keyboard.press('Escape');
  const escape = await poll(async () => {
    const times = await page.evaluate(() => window.vhfPage.shown.echoMs);
    return times.length > echo.length ? times[times.length - 1] : undefined;
  });
  // (The key's time is the page's clock in whole milliseconds.)
  if (escape === undefined || escape < 49 || escape > 50 + waitMs / 10) {
    fail('a lone Escape was acted on ' + escape + ' ms after the key, not just after 50 ms');
  } else {
    console.log(`a lone Escape: ${escape.toFixed(1)} ms to the cleared answer`);
  }
}

// The page's batch form on `file`; the output (a string), the counts and
// the text shown.  `picker`: the output goes to a file of the origin's
// private file system through the save picker's API, in place of a Blob
// (a name: the window's function of that name stands for the picker).
async function pageBatch(page, file, form, picker) {
  await page.evaluate(async (form, picker) => {
    document.getElementById('batch-format').value = form.format || 'csv';
    document.getElementById('batch-km').checked = !!form.km;
    document.getElementById('batch-delimiter').value = form.delimiter || ',';
    document.getElementById('batch-keep').value = form.keep || '';
    document.getElementById('batch-solve').value = form.solve || '';
    window.vhfLastBatch = null;
    if (typeof picker === 'string') {
      window.vhfSaved = null;
      window.showSaveFilePicker = window[picker];
    } else if (picker) {
      const root = await navigator.storage.getDirectory();
      window.vhfSaved = null;
      window.showSaveFilePicker = async (options) => {
        window.vhfSaved = await root.getFileHandle(options.suggestedName, {create: true});
        return window.vhfSaved;
      };
    } else {
      window.showSaveFilePicker = undefined;
    }
  }, form, picker);
  const input = await page.$('#batch-file');
  await input.uploadFile(file);
  await page.click('#batch-run');
  const done = await poll(async () => (await page.evaluate(() => window.vhfLastBatch !== null)) || undefined);
  if (!done) return null;
  return page.evaluate(async () => {
    const last = window.vhfLastBatch;
    let output = null;
    if (last.blob) output = last.blob;
    else if (window.vhfSaved && last.status !== 2) output = await window.vhfSaved.getFile();
    // The output's SHA-256 and size come back, not its bytes, which may be
    // hundreds of megabytes; the bytes are asked for when they differ.
    window.vhfOutput = output;
    const digest = output ? await crypto.subtle.digest('SHA-256', await output.arrayBuffer()) : null;
    return {status: last.status, rows: last.rows, errors: last.errors, sink: last.sink,
            size: output ? output.size : null,
            sha256: digest ? Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('') : null,
            shown: document.getElementById('batch-result').textContent,
            progress: document.getElementById('batch-progress').value};
  });
}

// The first line where the page's output and `expected` (a Buffer) part.
async function firstDifference(page, expected) {
  const got = await page.evaluate(async () => window.vhfOutput.text());
  const want = expected.toString('utf8').split('\n');
  const lines = got.split('\n');
  for (let i = 0; i < Math.max(want.length, lines.length); i++) {
    if (lines[i] !== want[i]) return `line ${i + 1}:\n  page   ${lines[i]}\n  native ${want[i]}`;
  }
  return 'none';
}

async function batches(page, work) {
  const links = path.join(work, 'links.csv');
  const linksFd = fs.openSync(links, 'w');
  childProcess.spawnSync(batchLinks, ['20261226', String(batchRows)], {stdio: ['ignore', linksFd, 'inherit']});
  fs.closeSync(linksFd);
  // One row that cannot be computed (a power of 0) among them, for the
  // count of rows with an error.
  const withError = path.join(work, 'links-with-error.csv');
  const table = fs.readFileSync(links);
  const second = table.indexOf(10, table.indexOf(10) + 1) + 1;
  fs.writeFileSync(withError, Buffer.concat([table.subarray(0, second), Buffer.from('150,100,50,0,6,2,1,6,2,1,0.5\n'),
                                             table.subarray(second)]));

  // The counts the page must show, from the native CSV: the error is the
  // last field, empty where the row was computed (a message that holds
  // the delimiter is quoted, so it never ends in one).
  const nativeCounts = (file, args = []) => {
    const out = childProcess.spawnSync(nativeProgram, ['--batch', ...args, file], {maxBuffer: 2 ** 32}).stdout;
    const given = args.find((a) => a.startsWith('--delimiter='));
    const delimiter = given ? given.charCodeAt(12) : 0x2c;
    let rows = -1;  // the header
    let errors = 0;
    for (let at = out.indexOf(10); at >= 0; at = out.indexOf(10, at + 1)) {
      rows++;
      if (rows > 0 && out[at - 1] !== delimiter) errors++;
    }
    return {rows: rows, errors: errors};
  };
  // Columns of one's own by --keep, each name of the form's list, and a
  // delimiter of one's own, on a few hand-made rows.
  const kept = path.join(work, 'kept.csv');
  const header = ['name', 'frequency_mhz', 'higher_ft', 'lower_ft', 'power_w', 'tx_gain_dbi', 'tx_line_loss_db',
                  'tx_extra_loss_db', 'rx_gain_dbi', 'rx_line_loss_db', 'rx_extra_loss_db', 'required_uv', 'site'];
  fs.writeFileSync(kept, header.join(';') + '\n' +
                   '"Hill; north";150;100;50;100;6;2;1;6;2;1;0.5;A\n' +
                   'Mast 2;150;100;50;0;6;2;1;6;2;1;0.5;"B ""2"""\n');
  const keep = ['--delimiter=;', '--keep=name', '--keep=site'];
  // Links with the power to find, some 150 calculations a row.
  const solving = path.join(work, 'solve.csv');
  const solvingFd = fs.openSync(solving, 'w');
  childProcess.spawnSync(batchLinks, ['--solve', 'power_w', '20261226', '300'], {stdio: ['ignore', solvingFd, 'inherit']});
  fs.closeSync(solvingFd);
  const runs = [
    {file: kept, form: {delimiter: ';', keep: 'name, site'}, args: keep, picker: false, ...nativeCounts(kept, keep)},
    {file: links, form: {}, args: [], picker: false, ...nativeCounts(links)},
    {file: withError, form: {format: 'json', km: true}, args: ['--format=json', '--km'], picker: true,
     ...nativeCounts(withError)},
    {file: solving, form: {solve: 'power_w'}, args: ['--solve=power_w'], picker: false,
     ...nativeCounts(solving, ['--solve=power_w'])},
  ];
  if (runs[0].rows !== 2 || runs[0].errors !== 1 || runs[1].rows !== batchRows ||
      runs[2].errors !== runs[1].errors + 1 || runs[3].rows !== 300) {
    fail('the native counts are not what the files hold: ' + JSON.stringify(runs.map((r) => [r.rows, r.errors])));
  }
  for (const run of runs) {
    const label = 'the page\'s batch ' + (run.args.join(' ') || 'CSV') + (run.picker ? ' to a file' : ' to a Blob');
    const native = childProcess.spawnSync(nativeProgram, ['--batch', ...run.args, run.file], {maxBuffer: 2 ** 32});
    const sha256 = crypto.createHash('sha256').update(native.stdout).digest('hex');
    const started = Date.now();
    const got = await pageBatch(page, run.file, run.form, run.picker);
    const ms = Date.now() - started;
    if (got === null) {
      fail(label + ': no end in ' + waitMs + ' ms');
      continue;
    }
    console.log(`${label}: ${run.rows} rows, ${native.stdout.length} bytes in ${ms} ms; "${got.shown}"`);
    if (got.sha256 !== sha256 || got.size !== native.stdout.length) {
      fail(label + ': the output (' + got.size + ' bytes) differs from vhfrange --batch (' + native.stdout.length +
           ' bytes); the first difference: ' + (got.size < 2 ** 26 ? await firstDifference(page, native.stdout) : '?'));
    }
    if (got.status !== native.status) fail(label + ': status ' + got.status + ', native ' + native.status);
    if (got.rows !== run.rows || got.errors !== run.errors) {
      fail(label + ': counts ' + got.rows + '/' + got.errors + ', wanted ' + run.rows + '/' + run.errors);
    }
    if (got.sink !== (run.picker ? 'file' : 'blob')) fail(label + ': the output went to a ' + got.sink);
    if (got.progress !== 1) fail(label + ': the progress bar stands at ' + got.progress);
    const counts = run.rows + ' rows, ' + run.errors + (run.errors === 1 ? ' with an error' : ' with errors');
    if (!got.shown.startsWith(counts)) fail(label + ': the page says "' + got.shown + '", not the counts');
  }

  // A usage error is shown as the program's message, and nothing is
  // offered to download.
  const native = childProcess.spawnSync(nativeProgram, ['--batch', '--delimiter=1', links]);
  const got = await pageBatch(page, links, {delimiter: '1'}, false);
  const message = native.stderr.toString('utf8').split('\n')[0].trim();
  if (got === null) {
    fail('the usage error: no end');
  } else {
    if (got.status !== 2 || got.shown !== message) fail('the usage error: "' + got.shown + '", native "' + message + '"');
    if (!await page.$eval('#batch-download', (e) => e.hidden)) fail('the usage error: a download is offered');
  }

  // To a file: a usage error leaves the file chosen as it was, and a
  // write that fails (a full disk) is the program's write error, status 1,
  // not a run that went well.
  const before = await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const handle = await root.getFileHandle('links-ranges.csv', {create: true});
    const w = await handle.createWritable();
    await w.write('what was there');
    await w.close();
    return true;
  });
  const usage = before && await pageBatch(page, links, {delimiter: '1'}, true);
  const left = await page.evaluate(async () => (await window.vhfSaved.getFile()).text());
  if (!usage || usage.status !== 2 || left !== 'what was there') {
    fail('a usage error to a file: status ' + (usage && usage.status) + ', the file holds "' + left.slice(0, 40) + '"');
  }
  await page.evaluate(() => {
    window.vhfFullDisk = async () => {
      let writes = 0;
      return {
        createWritable: async () => ({
          write: async () => { if (++writes > 1) throw new DOMException('the disk is full', 'QuotaExceededError'); },
          close: async () => { window.vhfFullDiskClosed = true; },
          abort: async () => {},
        }),
      };
    };
  });
  const full = await pageBatch(page, links, {}, 'vhfFullDisk');
  if (!full || full.status !== 1 || !/could not be written/.test(full.shown) || /written to the file/.test(full.shown) ||
      await page.evaluate(() => window.vhfFullDiskClosed === true)) {
    fail('a write that fails: ' + JSON.stringify(full && {status: full.status, shown: full.shown}));
  } else {
    console.log('a write that fails: "' + full.shown + '"');
  }
}

// The widget as the page sets it up: 80 x 25, the PC's grey on black, the
// screen-reader mode on, and a font that grows and shrinks with the window
// so that the 80 columns fit its width.
async function widget(page) {
  const look = () => page.evaluate(() => {
    const term = window.vhfPage.term;
    const box = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
    return {cols: term.cols, rows: term.rows, theme: term.options.theme, reader: term.options.screenReaderMode,
            readerTree: document.querySelector('#screen .xterm-accessibility') !== null,
            font: term.options.fontSize, width: box.width, window: window.innerWidth};
  });
  const wide = await look();
  if (wide.cols !== 80 || wide.rows !== 25) fail('the widget is ' + wide.cols + ' x ' + wide.rows);
  if (wide.theme.background !== '#000000' || wide.theme.foreground !== '#AAAAAA') {
    fail('the widget draws ' + wide.theme.foreground + ' on ' + wide.theme.background);
  }
  if (!wide.reader || !wide.readerTree) fail('the widget\'s screen-reader mode is off');
  await page.setViewport({width: 480, height: 360});
  const narrow = await poll(async () => {
    const l = await look();
    return l.font < wide.font && l.width <= l.window ? l : undefined;
  });
  if (!narrow) fail('the font does not shrink to fit a window 480 wide: ' + JSON.stringify(await look()));
  await page.setViewport({width: 1024, height: 768});
  const back = await poll(async () => {
    const l = await look();
    return l.font === wide.font ? l : undefined;
  });
  if (!back) fail('the font does not grow back with the window');
  if (wide.width > wide.window) fail('80 columns are ' + wide.width + ' px in a window ' + wide.window + ' wide');
  console.log(`the font: ${wide.font} px in a window 1024 wide (80 columns ${wide.width.toFixed(0)} px), ` +
              `${narrow ? narrow.font : '?'} px in one 480 wide`);
}

async function main() {
  fs.mkdirSync(artefacts, {recursive: true});
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vhf-web-'));
  const server = await serve();
  const origin = 'http://127.0.0.1:' + server.address().port;
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    // No sandbox when run as root (a CI container), and no background
    // traffic of the browser's own, which is not the page's.
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking', '--disable-component-update'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1024, height: 768});
    const outside = [];
    page.on('request', (r) => {
      if (!r.url().startsWith(origin + '/') && !r.url().startsWith('blob:' + origin + '/') &&
          !r.url().startsWith('data:')) {
        outside.push(r.url());
      }
    });
    page.on('pageerror', (e) => fail('the page threw: ' + e.message));
    page.on('requestfailed', (r) => fail('a request failed: ' + r.url() + ' ' + r.failure().errorText));
    page.on('console', (m) => { if (m.type() === 'error') fail('the page logged an error: ' + m.text()); });
    await page.goto(origin + '/', {waitUntil: 'load'});
    const first = await poll(async () => (await page.evaluate(() => window.vhfPage && window.vhfPage.shown.firstDrawnAt)) || undefined);
    console.log('navigation to the first screen: ' + (first ? first.toFixed(0) + ' ms' : 'never'));
    await dialogues(page, work);
    await widget(page);
    await batches(page, work);
    // Again with the files in the browser's cache.
    await page.setOfflineMode(false);
    await page.reload({waitUntil: 'load'});
    const again = await poll(async () => (await page.evaluate(() => window.vhfPage && window.vhfPage.shown.firstDrawnAt)) || undefined);
    console.log('navigation to the first screen, reloaded: ' + (again ? again.toFixed(0) + ' ms' : 'never'));
    if (outside.length > 0) fail('requests outside the origin: ' + outside.join(' '));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  if (failures > 0) {
    console.log(failures + ' failure(s)');
    process.exit(1);
  }
  console.log('the page: every check passed; screenshots in ' + artefacts);
}

main().catch((e) => {
  console.log('FAIL: ' + (e && e.stack || e));
  process.exit(1);
});
