
// ------------------------------------------------------------------ the API
// The module is made once, when this file is imported.  Its .wasm lies
// beside this file: Node.js reads it with its file calls (emscripten would
// fetch it, and Node.js's fetch takes no file name), a page fetches it from
// this file's own address.
const vhfModule = await createVhfrangeLibrary(vhfInNode
  ? {wasmBinary: require('fs').readFileSync(new URL('libvhfrange.wasm', import.meta.url))}
  : {locateFile: (name) => new URL(name, import.meta.url).href});

// The records' layout and the header's flags, from the library itself.
const [textSize, textAntennas, textUnits, textCells, resultSize, resStatus, resFault, resFaultSite,
  resAntennas, resLevelsDone, resKnown, resSigma, resAllowable, resRanges, resLevelLosses, resLimits,
  resMessage, answerCount, levelCount, higherInMetres, lowerInMetres, knownSigma, knownAllowable,
  knownLevelLosses] = (() => {
  const at = vhfModule._vhf_js_layout() >> 2;
  return Array.from(vhfModule.HEAPU32.subarray(at, at + 24));
})();

// The answers by the batch input's columns, in the library's order.
const answerNames = ['frequency_mhz', 'higher_ft', 'lower_ft', 'power_w', 'tx_gain_dbi', 'tx_line_loss_db',
  'tx_extra_loss_db', 'rx_gain_dbi', 'rx_line_loss_db', 'rx_extra_loss_db', 'required_uv'];
const columns = new Map(answerNames.map((name, k) => [name, [k, 0]]));
columns.set('higher_m', [1, higherInMetres]);
columns.set('lower_m', [2, lowerInMetres]);
const cases = new Map([['both-higher', 1], ['both-lower', 2], ['mixed', 3]]);
const caseNames = [null, 'both-higher', 'both-lower', 'mixed'];
const limitNames = [null, 'fourth-power', 'free-space'];
const levels = ['50', '75', '90', '95', '99', '99_9'];
const rangeFields = levels.map((l) => 'range_mi_' + l);
const limitFields = levels.map((l) => 'limit_' + l);
const lossFields = levels.map((l) => 'level_loss_db_' + l);
const fields = ['status', 'fault', 'fault_site', 'antennas', 'allowable_loss_db', 'sigma_db',
  ...rangeFields, ...limitFields, ...lossFields, 'levels_done', 'error'];

/** The statuses: computed, a fault ended it, an answer is not a number. */
export const OK = 0, FAULT = 1, BAD_CELL = 2;
/** The result's fields, named as the batch output's columns. */
export const RESULT_FIELDS = Object.freeze(fields);
/** The library's version, as vhf_version() gives it. */
export const version = vhfModule.UTF8ToString(vhfModule._vhf_version());

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The records of the calls, made once: the text answers, the doubles of
// the numeric answers, the result, and room for the cells' text, which
// grows when a row needs more.
const textRecord = vhfModule._malloc(textSize);
const valuesRecord = vhfModule._malloc(8 * answerCount);
const resultRecord = vhfModule._malloc(resultSize);
let cellRoom = 1024;
let cellText = vhfModule._malloc(cellRoom);

// A cell's text as the library reads it: UTF-8.  Most are ASCII, which
// goes straight into the module's memory without an encoder's array.
function isAscii(text) {
  for (let j = 0; j < text.length; ++j) if (text.charCodeAt(j) > 0x7f) return false;
  return true;
}

function makeRoomForCells(need) {
  if (need <= cellRoom) return;
  vhfModule._free(cellText);
  cellRoom = Math.max(need, 2 * cellRoom);
  cellText = vhfModule._malloc(cellRoom);
}

function shown(text) {
  return '"' + (text.length <= 40 ? text : text.slice(0, 40) + '...') + '"';
}

// A row the library is not asked: its antenna case is none of the three.
function refusal(error) {
  const r = {};
  for (const f of fields) r[f] = null;
  r.status = BAD_CELL;
  r.fault = 0;
  r.fault_site = 0;
  r.levels_done = 0;
  r.error = error;
  return r;
}

function single(heap, at) {
  const v = heap[at >> 2];
  return Number.isNaN(v) ? null : v;
}

function fromRecord() {
  const i32 = vhfModule.HEAP32, f32 = vhfModule.HEAPF32, u8 = vhfModule.HEAPU8;
  const at = resultRecord;
  const status = i32[(at + resStatus) >> 2];
  const known = i32[(at + resKnown) >> 2];
  const done = i32[(at + resLevelsDone) >> 2];
  const antennas = i32[(at + resAntennas) >> 2];
  const r = {
    status,
    fault: i32[(at + resFault) >> 2],
    fault_site: i32[(at + resFaultSite) >> 2],
    antennas: antennas >= 0 && antennas <= 3 ? caseNames[antennas] : null,
    allowable_loss_db: known & knownAllowable ? f32[(at + resAllowable) >> 2] : null,
    sigma_db: known & knownSigma ? f32[(at + resSigma) >> 2] : null,
  };
  for (let k = 0; k < levelCount; ++k) r[rangeFields[k]] = k < done ? single(f32, at + resRanges + 4 * k) : null;
  for (let k = 0; k < levelCount; ++k)
    r[limitFields[k]] = k < done ? limitNames[i32[(at + resLimits + 4 * k) >> 2]] ?? null : null;
  for (let k = 0; k < levelCount; ++k)
    r[lossFields[k]] = known & knownLevelLosses ? single(f32, at + resLevelLosses + 4 * k) : null;
  r.levels_done = done;
  if (status === OK) {
    r.error = null;
  } else {
    const from = at + resMessage;
    let end = from;
    while (u8[end] !== 0) ++end;
    r.error = decoder.decode(u8.subarray(from, end));
  }
  return r;
}

// One row's answers, kept between rows: each a string (the cell's text),
// or null with its double in `values`.
const cells = new Array(answerCount);
const values = new Float64Array(answerCount);

function computeRow(answers) {
  if (answers === null || typeof answers !== 'object') throw new TypeError('vhfrange: a row is an object of answers');
  let antennas = 0;
  let units = 0;
  cells.fill(undefined);
  values.fill(0);
  for (const name in answers) {
    if (!Object.prototype.hasOwnProperty.call(answers, name)) continue;
    const value = answers[name];
    if (value === undefined) continue;  // as if not there
    if (name === 'antennas') {
      if (value === null) continue;
      const text = String(value).replace(/^[ \t\n]+|[ \t\n]+$/g, '');
      if (text === '') continue;
      antennas = cases.get(text) ?? -1;
      if (antennas < 0)
        return refusal('not an antenna case in antennas: ' + shown(String(value)) + ' (both-higher, both-lower or mixed)');
      continue;
    }
    const where = columns.get(name);
    if (where === undefined)
      throw new TypeError(`vhfrange: no answer is named ${JSON.stringify(name)} (the batch input's columns: ${[...columns.keys()].join(', ')})`);
    const k = where[0];
    if (cells[k] !== undefined) throw new TypeError(`vhfrange: ${answerNames[k]} is given twice (in feet and in metres)`);
    units |= where[1];
    if (typeof value === 'string') {
      cells[k] = value;
    } else if (typeof value === 'number') {
      cells[k] = null;
      values[k] = value;
    } else if (value === null) {
      cells[k] = '';
    } else {
      throw new TypeError(`vhfrange: ${name} must be a number or a string, not ${typeof value}`);
    }
  }
  // An answer not given is an empty cell, which the batch names in its error.
  let need = 0;
  for (let k = 0; k < answerCount; ++k) {
    if (cells[k] === undefined) cells[k] = '';
    const c = cells[k];
    if (c === null) continue;
    if (!isAscii(c)) cells[k] = encoder.encode(c);
    need += cells[k].length + 1;
  }
  makeRoomForCells(need);

  const u8 = vhfModule.HEAPU8, u32 = vhfModule.HEAPU32;
  u8.fill(0, textRecord, textRecord + textSize);
  u32[textRecord >> 2] = textSize;
  u32[(textRecord + textAntennas) >> 2] = antennas;
  u32[(textRecord + textUnits) >> 2] = units;
  let text = cellText;
  for (let k = 0; k < answerCount; ++k) {
    const c = cells[k];
    if (c === null) continue;  // a null cell: the double is the answer
    if (typeof c === 'string') {
      for (let j = 0; j < c.length; ++j) u8[text + j] = c.charCodeAt(j);
    } else {
      u8.set(c, text);
    }
    u8[text + c.length] = 0;
    u32[(textRecord + textCells + 4 * k) >> 2] = text;
    text += c.length + 1;
  }
  vhfModule.HEAPF64.set(values, valuesRecord >> 3);
  u32[resultRecord >> 2] = resultSize;
  vhfModule._vhf_compute_mixed(textRecord, valuesRecord, resultRecord);
  return fromRecord();
}

/**
 * One link.  `answers` holds the answers by the batch input's column names
 * (frequency_mhz, antennas, higher_ft or higher_m, lower_ft or lower_m,
 * power_w, tx_gain_dbi, tx_line_loss_db, tx_extra_loss_db, rx_gain_dbi,
 * rx_line_loss_db, rx_extra_loss_db, required_uv): a number is taken as the
 * numeric entry takes a double, a string as the batch reads a cell, null
 * as an empty cell; an answer that is undefined or missing is an empty
 * cell too, which the result's error names.  A
 * fault or an answer that is not a number is part of the result, never an
 * exception; a name that is no answer's, or a value that is neither a
 * number nor a string, throws a TypeError.
 */
export function compute(answers) {
  return computeRow(answers);
}

/** Many links, each as compute takes it, in an array of results. */
export function computeMany(rows) {
  const results = [];
  for (const row of rows) results.push(computeRow(row));
  return results;
}

export default {compute, computeMany, version, OK, FAULT, BAD_CELL, RESULT_FIELDS};
