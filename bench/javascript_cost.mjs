// The JavaScript module's time per row under Node.js: computeMany over
// 10^4 rows of the five worked examples (the rows of calc_timing's batch
// row), once with every answer a string and once with every answer a
// number; the best of five rounds, in nanoseconds per row.
//
//   node bench/javascript_cost.mjs MODULE
const {computeMany} = await import(process.argv[2]);
const names = ['frequency_mhz', 'antennas', 'higher_ft', 'lower_ft', 'power_w', 'tx_gain_dbi', 'tx_line_loss_db',
  'tx_extra_loss_db', 'rx_gain_dbi', 'rx_line_loss_db', 'rx_extra_loss_db', 'required_uv'];
const examples = [
  '150,both-higher,100,50,100,6,2,1,6,2,1,0.5',
  '450,both-lower,25,6,25,3,1.5,0,0,0.5,0,0.35',
  '150,mixed,200,6,50,6,2,1,2,1,0,0.5',
  '150,both-higher,1000,1000,1,0,0,0,0,0,0,10',
  '150,both-lower,10,10,1,0,5,5,0,5,5,100',
];
const rows = 10000;
const asRow = (line, numbers) => Object.fromEntries(line.split(',').map(
  (cell, k) => [names[k], numbers && names[k] !== 'antennas' ? Number(cell) : cell]));
for (const [kind, numbers] of [['js_text_row', false], ['js_number_row', true]]) {
  const input = Array.from({length: rows}, (_, i) => asRow(examples[i % 5], numbers));
  computeMany(input);  // warm up
  let best = Infinity;
  for (let round = 0; round < 5; ++round) {
    const start = process.hrtime.bigint();
    computeMany(input);
    best = Math.min(best, Number(process.hrtime.bigint() - start) / rows);
  }
  console.log(`${kind} ${best.toFixed(0)}`);
}
