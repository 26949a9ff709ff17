// vhfrange: the range of a VHF terrestrial radio link at six reliability
// levels, as an ES module over the C library built for WebAssembly.  The
// same file loads in Node.js and in a web page:
//
//   import {compute, computeMany, version} from './vhfrange.mjs';
//   const r = compute({frequency_mhz: 150, antennas: 'both-higher', higher_ft: 100, ...});
//   r.range_mi_50
//
// docs/LIBRARY.md describes the answers and the result's fields.
//
// What follows this part is emscripten's loader, written for a script: in
// Node.js it names require, __dirname and __filename, which an ES module
// does not have.  They are made here, for this file, with nothing of
// Node.js named where a page loads it.
const vhfInNode = typeof process === 'object' && typeof process.versions === 'object' &&
                  typeof process.versions.node === 'string';
let require, __dirname, __filename;
if (vhfInNode) {
  const {createRequire} = await import('module');
  const {fileURLToPath} = await import('url');
  require = createRequire(import.meta.url);
  __filename = fileURLToPath(import.meta.url);
  __dirname = require('path').dirname(__filename);
}
