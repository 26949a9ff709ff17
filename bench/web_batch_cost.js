// node bench/web_batch_cost.js MODULE.js LINKS.csv OUT.csv: the page's
// module (or one like it) runs vhf_batch five times on a file of its
// in-memory file system, so that no read waits; prints each run's time in
// milliseconds and writes the last output.
'use strict';
const fs = require('fs');
const path = require('path');
const [modulePath, input, output] = process.argv.slice(2);
const createVhfrange = require(path.resolve(modulePath));
(async () => {
  const m = await createVhfrange({vhfPage: {}});
  m.FS.writeFile('/in.csv', fs.readFileSync(input));
  const times = [];
  for (let i = 0; i < 5; i++) {
    m.FS.writeFile('/out', '');
    const t0 = process.hrtime.bigint();
    m.ccall('vhf_batch', 'number', ['string', 'string', 'string'], ['--batch', '/in.csv', '/out']);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  fs.writeFileSync(output, m.FS.readFile('/out'));
  console.log(times.map((t) => t.toFixed(0)).join(' '));
})();
