// The JavaScript module against the program's --batch on the same seeded
// rows: the text entry on rows of the shared generator (every form a cell
// may take, faults, cells that are not numbers, derived antenna cases), and
// the numeric entry on rows of exact binary fractions, where a cell's text
// and its double are one number (heights in metres there).  Every field
// bit for bit: the batch's shortest texts read back as strtof reads them,
// faults by number and place, the error text as the batch words it.
// Prints the time per row of computeMany.
//
//   node javascript_differential.mjs MODULE PROGRAM BATCH_LINKS ROWS
//
// Exits 77 (skipped) when the native program or batch_links is missing.
import {existsSync} from 'fs';
import {spawnSync} from 'child_process';
import {performance} from 'perf_hooks';

const [modulePath, program, batchLinks, rowsArgument] = process.argv.slice(2);
for (const needed of [program, batchLinks]) {
  if (!existsSync(needed)) {
    console.log(`skipped: ${needed} is missing (build the native preset default first)`);
    process.exit(77);
  }
}
const {compute, computeMany, OK, FAULT, BAD_CELL} = await import(modulePath);
const rows = Number(rowsArgument);
const seed = '20261225';
let failures = 0;

function fail(message) {
  console.log('FAIL: ' + message);
  if (++failures > 50) {
    console.log('(more than 50 failures: stopped)');
    process.exit(1);
  }
}

// ------------------------------------------------ strtof, exactly
// parseFloat and Math.fround round twice, which misleads them for a text
// within a double's rounding of a midpoint between two Singles: the
// neighbouring midpoints are compared with the text's exact value instead.

function exactDecimal(text) {
  const m = /^\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?\s*$/.exec(text);
  if (m === null || (m[2] === '' && (m[3] ?? '') === '')) throw new Error('not a decimal: ' + text);
  const fraction = m[3] ?? '';
  let num = BigInt(m[2] + fraction || '0');
  let den = 1n;
  const exponent = Number(m[4] ?? 0) - fraction.length;
  if (exponent >= 0) num *= 10n ** BigInt(exponent);
  else den = 10n ** BigInt(-exponent);
  return {negative: m[1] === '-', num, den};
}

const floatView = new DataView(new ArrayBuffer(4));
function floatBits(f) {
  floatView.setFloat32(0, f);
  return floatView.getUint32(0);
}
function floatOfBits(b) {
  floatView.setUint32(0, b);
  return floatView.getFloat32(0);
}

// The exact value of the Single with these bits (positive, finite, or the
// first bits past the largest, taken as 2^128) as num / 2^-e.
function exactBinary(bits) {
  const field = bits >>> 23;
  const fraction = BigInt(bits & 0x7fffff);
  return field === 0 ? {m: fraction, e: -149} : {m: fraction | 0x800000n, e: field - 150};
}

// Compares the decimal d with the midpoint of the Singles with bits a and
// a + 1: -1, 0 or 1.
function compareWithMidpoint(d, a) {
  const lo = exactBinary(a), hi = exactBinary(a + 1);
  // Both as multiples of 2^(e - 1) with the smaller exponent.
  const e = Math.min(lo.e, hi.e);
  const sum = (lo.m << BigInt(lo.e - e)) + (hi.m << BigInt(hi.e - e));  // 2 x midpoint / 2^e
  // midpoint = sum x 2^(e - 1)
  let left = d.num, right = sum * d.den;
  if (e - 1 >= 0) right <<= BigInt(e - 1);
  else left <<= BigInt(1 - e);
  return left < right ? -1 : left > right ? 1 : 0;
}

function strtof(text) {
  const d = exactDecimal(text);
  let f = Math.abs(Math.fround(parseFloat(text)));
  if (d.num === 0n) return d.negative ? -0 : 0;
  let bits = floatBits(f);
  for (;;) {
    if (bits < 0x7f800000) {
      const up = compareWithMidpoint(d, bits);
      if (up > 0 || (up === 0 && (bits & 1) === 1)) {
        ++bits;
        continue;
      }
    }
    if (bits > 0) {
      const down = compareWithMidpoint(d, bits - 1);
      if (down < 0 || (down === 0 && (bits & 1) === 1)) {
        --bits;
        continue;
      }
    }
    break;
  }
  f = floatOfBits(bits);
  return d.negative ? -f : f;
}

// The reader on texts whose Single is known, the double rounding's trap
// among them: 1 + 2^-24 is the midpoint between 1 and the Single after it.
for (const [text, bits] of [
  ['1.000000059604644775390625', 0x3f800000],     // the midpoint itself: to even
  ['1.0000000596046447753906251', 0x3f800001],    // a hair above it, which a double cannot hold
  ['1.0000000596046447753906249', 0x3f800000],
  ['1.00000017881393432617187499', 0x3f800001],   // below the next midpoint (1 + 3 x 2^-24)
  ['1.000000178813934326171875', 0x3f800002],     // that midpoint: to even
  ['1.4e-45', 0x00000001], ['7.006492e-46', 0x00000000], ['7.0064924e-46', 0x00000001],
  ['1.17549435e-38', 0x00800000], ['3.4028235e38', 0x7f7fffff], ['3.4028236e38', 0x7f800000],
  ['3.40282357e38', 0x7f800000], ['0', 0], ['48.39', 0x42418f5c], ['-2.5', 0xc0200000],
]) {
  const got = floatBits(strtof(text));
  if (got !== bits) fail(`the reader: ${text} gave ${got.toString(16)}, not ${bits.toString(16)}`);
}
// And the nine significant digits of random Singles read back as themselves.
for (let i = 0; i < 100000; ++i) {
  const bits = Math.floor(Math.random() * 0x7f800000);
  const f = floatOfBits(bits);
  const back = floatBits(strtof(f.toPrecision(9)));
  if (back !== bits) fail(`the reader: ${f.toPrecision(9)} gave ${back.toString(16)}, not ${bits.toString(16)}`);
}

// ------------------------------------------------ the tables

// RFC 4180 records: fields split at commas, a quoted field's "" one quote.
function parseCsv(text) {
  const records = [];
  let record = [], field = '', i = 0, quoted = false;
  while (i < text.length) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i += 2; continue; }
      if (c === '"') { quoted = false; ++i; continue; }
      field += c; ++i; continue;
    }
    if (c === '"') { quoted = true; ++i; continue; }
    if (c === ',') { record.push(field); field = ''; ++i; continue; }
    if (c === '\n' || (c === '\r' && text[i + 1] === '\n')) {
      record.push(field); records.push(record); record = []; field = '';
      i += c === '\r' ? 2 : 1; continue;
    }
    field += c; ++i;
  }
  if (field !== '' || record.length > 0) { record.push(field); records.push(record); }
  return records;
}

function csvCell(text) {
  return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

function run(command, args, input) {
  const r = spawnSync(command, args, {input, maxBuffer: 1 << 30, encoding: 'utf8'});
  if (r.error) throw r.error;
  return r;
}

// The generator's rows, every seventh leaving its case to the heights,
// with the header's names changed where `rename` says.
function seededRows(binary, rename) {
  const r = run(batchLinks, [...(binary ? ['--binary'] : []), seed, String(rows)]);
  if (r.status !== 0) throw new Error('batch_links: ' + r.stderr);
  const [header, ...records] = parseCsv(r.stdout);
  const names = header.map((n) => rename[n] ?? n);
  const antennas = names.indexOf('antennas');
  for (let i = 0; i < records.length; ++i) if (i % 7 === 3) records[i][antennas] = '';
  const input = [names, ...records].map((rec) => rec.map(csvCell).join(',')).join('\n') + '\n';
  return {names, records, input};
}

function batchTable(input) {
  const r = run(program, ['--batch'], input);
  if (r.status !== 0 && r.status !== 1) throw new Error('vhfrange --batch: status ' + r.status + ': ' + r.stderr);
  const [header, ...records] = parseCsv(r.stdout);
  const columns = new Map(header.map((n, k) => [n, k]));
  return (i, name) => {
    const k = columns.get(name);
    return k === undefined ? '(no such column)' : records[i][k];
  };
}

// ------------------------------------------------ one result, one row

const levels = ['50', '75', '90', '95', '99', '99_9'];
const faultPattern = /^[a-z ]+ \(([0-9]+)\) at ([0-9]+): /;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

function expectRow(r, cell, i, seen) {
  const where = `row ${i}`;
  const error = cell(i, 'error');
  // The library's record holds 239 bytes of the text.
  const expectedError = decoder.decode(encoder.encode(error).subarray(0, 239));
  if ((r.error ?? '') !== expectedError) fail(`${where}: error ${JSON.stringify(r.error)}, the batch's ${JSON.stringify(error)}`);
  const m = faultPattern.exec(error);
  if (error === '') {
    ++seen.computed;
    if (r.status !== OK) fail(`${where}: status ${r.status}, not computed`);
  } else if (m !== null) {
    ++seen.faulted;
    if (r.status !== FAULT || r.fault !== Number(m[1]) || r.fault_site !== Number(m[2]))
      fail(`${where}: status ${r.status}, fault ${r.fault} at ${r.fault_site}; the batch: ${error}`);
  } else {
    ++seen.badCells;
    if (r.status !== BAD_CELL) fail(`${where}: status ${r.status}, not a bad cell: ${error}`);
  }
  if (r.status !== BAD_CELL && (r.antennas ?? '') !== cell(i, 'antennas'))
    fail(`${where}: antennas ${r.antennas}, the batch's ${cell(i, 'antennas')}`);
  const expectValue = (name, value) => {
    const text = cell(i, name);
    if (text === '') {
      if (value !== null) fail(`${where}: ${name} is ${value}, the batch has none`);
    } else if (value === null || !Object.is(value, strtof(text))) {
      fail(`${where}: ${name} is ${value}, the batch's ${text} is ${strtof(text)}`);
    }
  };
  expectValue('sigma_db', r.sigma_db);
  expectValue('allowable_loss_db', r.allowable_loss_db);
  if (r.level_loss_db_50 !== null && !Object.is(r.level_loss_db_50, r.allowable_loss_db))
    fail(`${where}: the first level's loss is not the allowable loss`);
  levels.forEach((level, k) => {
    expectValue('range_mi_' + level, r['range_mi_' + level]);
    const limit = r['limit_' + level];
    if ((limit ?? '') !== cell(i, 'limit_' + level)) fail(`${where}: limit_${level} ${limit}, the batch's ${cell(i, 'limit_' + level)}`);
    if ((limit !== null) !== (k < r.levels_done)) fail(`${where}: limit_${level} against levels_done ${r.levels_done}`);
  });
}

function compareAll(name, table, answers) {
  const start = performance.now();
  const results = computeMany(answers);
  const perRow = ((performance.now() - start) * 1000) / answers.length;
  const seen = {computed: 0, faulted: 0, badCells: 0};
  results.forEach((r, i) => expectRow(r, table, i, seen));
  console.log(`${name}: ${answers.length} rows, ${seen.computed} computed, ${seen.faulted} faults, ` +
              `${seen.badCells} with cells that are no number; computeMany ${perRow.toFixed(2)} µs a row`);
  return seen;
}

// The text entry: every answer the cell's own text.
{
  const {names, records, input} = seededRows(false, {});
  const table = batchTable(input);
  const answers = records.map((rec) => {
    const a = {};
    names.forEach((n, k) => { if (n !== '_index') a[n] = rec[k]; });
    return a;
  });
  const seen = compareAll('text entry', table, answers);
  // The generator's mix, so that every way a row can end was compared.
  if (!(seen.computed > rows / 3 && seen.faulted > rows / 50 && seen.badCells > rows / 100))
    fail('the rows did not end in every way: ' + JSON.stringify(seen));
  // compute is computeMany's row.
  const one = compute(answers[0]);
  expectRow(one, table, 0, {computed: 0, faulted: 0, badCells: 0});
}

// Whether the double is exactly the decimal.
function isExactly(value, d) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, value);
  const bits = view.getBigUint64(0);
  const field = Number((bits >> 52n) & 0x7ffn);
  if (field === 0x7ff || (bits >> 63n === 1n) !== d.negative) return false;
  const fraction = bits & ((1n << 52n) - 1n);
  const m = field === 0 ? fraction : fraction | (1n << 52n);
  const e = field === 0 ? -1074 : field - 1075;
  // value = m x 2^e against num / den
  return e >= 0 ? (m << BigInt(e)) * d.den === d.num : m * d.den === d.num << BigInt(-e);
}

// The numeric entry: every answer a double, which is exactly the cell's
// binary fraction.
{
  const {names, records, input} = seededRows(true, {higher_ft: 'higher_m', lower_ft: 'lower_m'});
  const table = batchTable(input);
  const answers = records.map((rec, i) => {
    const a = {};
    names.forEach((n, k) => {
      if (n === '_index') return;
      if (n === 'antennas') { a[n] = rec[k]; return; }
      const value = Number(rec[k]);
      if (!isExactly(value, exactDecimal(rec[k]))) fail(`row ${i}: ${n} ${rec[k]} is no double`);
      a[n] = value;
    });
    return a;
  });
  const seen = compareAll('numeric entry', table, answers);
  if (!(seen.computed > rows / 3)) fail('too few rows computed: ' + JSON.stringify(seen));
}

if (failures > 0) {
  console.log(`${failures} failures`);
  process.exit(1);
}
console.log('every field of every row bit for bit the batch\'s');
