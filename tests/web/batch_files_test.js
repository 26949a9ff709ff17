// The page's batch devices (web/page/batch_files.js) under Node.js, on the
// page's own module: the input given in pieces of every size from one
// byte, split anywhere (inside a record, a quoted cell, a CR LF), gives
// the native program's bytes; an input whose reading fails, and an output
// whose writing fails, end the run with status 1 and the program's
// message, never as a run that went well.
//
// node batch_files_test.js MODULE.js NATIVE_BUILD
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const [modulePath, nativeBuild] = process.argv.slice(2);
const nativeProgram = path.join(nativeBuild, 'app', 'vhfrange');
const batchLinks = path.join(nativeBuild, 'tests', 'batch_links');
for (const needed of [nativeProgram, batchLinks]) {
  if (!fs.existsSync(needed)) {
    console.log('skipped: ' + needed + ' is missing (build the native preset default first)');
    process.exit(77);
  }
}
const createVhfrange = require(path.resolve(modulePath));

let failures = 0;
function fail(what) {
  failures++;
  console.log('FAIL: ' + what);
}

// One run of vhf_batch on `pieces` (Uint8Arrays; an Error among them is a
// read that fails there); `sink` takes the output and may throw.
async function run(m, args, pieces, sink) {
  const queue = pieces.slice();
  const source = {
    next: () => new Promise((resolve, reject) => setImmediate(() => {
      if (queue.length === 0) return resolve(null);
      const piece = queue.shift();
      if (piece instanceof Error) reject(piece);
      else resolve(piece);
    })),
  };
  const files = m.vhfBatchFiles(source, sink);
  const status = await m.ccall('vhf_batch', 'number', ['string', 'string', 'string'],
                               [args.join('\n'), files.input, files.output], {async: true});
  return {status: status, messages: m.UTF8ToString(m._vhf_batch_messages())};
}

function split(bytes, size) {
  const pieces = [];
  for (let at = 0; at < bytes.length; at += size) pieces.push(bytes.subarray(at, at + size));
  return pieces;
}

(async () => {
  const m = await createVhfrange({vhfPage: {}});
  const links = childProcess.execFileSync(batchLinks, ['7', '200']);
  // Quoted cells with the delimiter, a doubled quote and a line end in
  // them, and CR LF line ends.
  const own = Buffer.from('_site,frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,' +
                          'tx_extra_loss_db,rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv\r\n' +
                          '"Hill, ""north""\r\nmast",150,100,50,100,6,2,1,6,2,1,0.5\r\n' +
                          'x,150,100,50,0,6,2,1,6,2,1,0.5\r\n');
  for (const [name, input] of [['seeded links', links], ['quoted cells and CR LF', own]]) {
    const native = childProcess.spawnSync(nativeProgram, ['--batch'], {input: input});
    for (const size of [1, 2, 3, 7, 64, 4096, input.length]) {
      const out = [];
      const r = await run(m, ['--batch'], split(input, size), (bytes) => out.push(Buffer.from(bytes)));
      const got = Buffer.concat(out);
      if (!got.equals(native.stdout) || r.status !== native.status || r.messages !== native.stderr.toString()) {
        fail(`${name} in pieces of ${size}: status ${r.status} (native ${native.status}), ` +
             `${got.length} bytes (native ${native.stdout.length}), messages ${JSON.stringify(r.messages)}`);
      }
    }
  }

  // Rows that all compute, so that a run that goes well is status 0.
  const good = Buffer.from(own.toString().split('\r\n')[0] + '\n' + 'a,150,100,50,100,6,2,1,6,2,1,0.5\n'.repeat(2000));
  if (childProcess.spawnSync(nativeProgram, ['--batch'], {input: good}).status !== 0) fail('the good rows do not compute');
  // A read that fails after the first rows.
  {
    const pieces = split(good, 4096);
    const out = [];
    const r = await run(m, ['--batch'], [pieces[0], new Error('NotReadableError'), ...pieces.slice(1)],
                        (bytes) => out.push(Buffer.from(bytes)));
    if (r.status !== 1 || !/^vhfrange: cannot read .*\n$/.test(r.messages)) {
      fail(`a failed read: status ${r.status}, messages ${JSON.stringify(r.messages)}`);
    }
  }
  // A write that fails (a disk full where the output goes).
  {
    let written = 0;
    const r = await run(m, ['--batch'], split(good, 4096), (bytes) => {
      if (written > 0) throw new Error('QuotaExceededError');
      written += bytes.length;
    });
    if (r.status !== 1 || !/^vhfrange: cannot write .*\n$/.test(r.messages)) {
      fail(`a failed write: status ${r.status}, messages ${JSON.stringify(r.messages)}`);
    }
  }
  // The module goes on working after both.
  {
    const native = childProcess.spawnSync(nativeProgram, ['--batch', '--format=json'], {input: links});
    const out = [];
    const r = await run(m, ['--batch', '--format=json'], [links], (bytes) => out.push(Buffer.from(bytes)));
    if (!Buffer.concat(out).equals(native.stdout) || r.status !== native.status) fail('a run after the failures differs');
  }
  if (failures > 0) {
    console.log(failures + ' failure(s)');
    process.exit(1);
  }
  console.log('the batch devices: every check passed');
})().catch((e) => {
  console.log('FAIL: ' + (e && e.stack || e));
  process.exit(1);
});
