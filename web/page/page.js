// The page: the dialogue on an 80 x 25 terminal widget, and batch runs on
// a chosen file.  Each runs in a module of its own, since a module has one
// stack to set aside while it waits.
'use strict';

(function () {
  const columns = 80;
  const rows = 25;
  // The PC's text colours: the program draws light grey on black.
  const palette = {
    background: '#000000', foreground: '#AAAAAA', cursor: '#AAAAAA', cursorAccent: '#000000',
    black: '#000000', red: '#AA0000', green: '#00AA00', yellow: '#AA5500',
    blue: '#0000AA', magenta: '#AA00AA', cyan: '#00AAAA', white: '#AAAAAA',
    brightBlack: '#555555', brightRed: '#FF5555', brightGreen: '#55FF55', brightYellow: '#FFFF55',
    brightBlue: '#5555FF', brightMagenta: '#FF55FF', brightCyan: '#55FFFF', brightWhite: '#FFFFFF',
  };
  const fontFamily = '"DejaVu Sans Mono", "Liberation Mono", Consolas, Menlo, monospace';

  // The program's code is fetched and compiled once, for the dialogue's
  // module and the batch runs' alike: once the page has loaded it needs
  // nothing more from the network.  (Read whole, not compiled as it
  // streams in, which needs the server to say application/wasm.)
  const code = fetch('vhfrange.wasm').then(function (response) {
    if (!response.ok) throw new Error('vhfrange.wasm: ' + response.status);
    return response.arrayBuffer();
  }).then(function (bytes) { return WebAssembly.compile(bytes); });
  function makeModule(page) {
    return createVhfrange({
      vhfPage: page,
      instantiateWasm: function (imports, receive) {
        code.then(function (module) { return WebAssembly.instantiate(module, imports); })
            .then(function (instance) { receive(instance); }, failed);
        return {};
      },
    });
  }
  function failed(error) {
    document.getElementById('failed').textContent = 'The program could not be loaded: ' + error;
  }

  const term = new Terminal({
    cols: columns, rows: rows, scrollback: 0, convertEol: true, screenReaderMode: true,
    theme: palette, fontFamily: fontFamily, cursorStyle: 'underline', cursorBlink: true,
    allowTransparency: false, drawBoldTextInBrightColors: false,
  });
  const screen = document.getElementById('screen');
  term.open(screen);

  // The largest font at which 80 x 25 cells fit the window's width and
  // what is left of its height.
  function fitFont() {
    const probe = document.createElement('canvas').getContext('2d');
    probe.font = '100px ' + fontFamily;
    const width = probe.measureText('M').width / 100;
    const height = 1.2;  // the widget's line height, about
    const room = Math.max(200, window.innerWidth - 24);
    const tall = Math.max(200, window.innerHeight * 0.8);
    const size = Math.max(6, Math.floor(Math.min(room / (columns * width), tall / (rows * height))));
    if (term.options.fontSize !== size) term.options.fontSize = size;
  }
  fitFont();
  window.addEventListener('resize', fitFont);

  // Key data from the widget, as bytes, until the program asks for them.
  const encoder = new TextEncoder();
  let typed = [];          // pieces not yet taken
  let waiter = null;       // the program's wait, when it waits
  let running = false;

  function takeBytes(capacity) {
    const piece = typed[0];
    if (piece.length <= capacity) {
      typed.shift();
      return piece;
    }
    typed[0] = piece.subarray(capacity);
    return piece.subarray(0, capacity);
  }

  function awaitKeyBytes(capacity, timeout) {
    if (typed.length > 0) return Promise.resolve(takeBytes(capacity));
    return new Promise(function (resolve) {
      let timer = null;
      waiter = function () {
        if (timer !== null) clearTimeout(timer);
        waiter = null;
        resolve(takeBytes(capacity));
      };
      if (timeout >= 0) {
        timer = setTimeout(function () {
          waiter = null;
          resolve(new Uint8Array(0));
        }, timeout);
      }
    });
  }

  term.onData(function (data) {
    if (!running) {
      if (data === '\r') startDialogue();
      return;
    }
    typed.push(encoder.encode(data));
    if (waiter) waiter();
  });

  // What the program has written and the widget has taken in, for tests
  // and measurements: when the first write was in the widget's buffer
  // (milliseconds from the navigation), and the time from each key to the
  // first write after it (the echo).
  const shown = {writes: 0, drawn: 0, sessions: 0, ended: 0, firstDrawnAt: null, echoMs: []};
  let keyAt = null;
  document.addEventListener('keydown', function () { if (keyAt === null) keyAt = performance.now(); }, true);
  function write(bytes) {
    shown.writes++;
    term.write(bytes, function () {
      shown.drawn++;
      const now = performance.now();
      if (shown.firstDrawnAt === null) shown.firstDrawnAt = now;
      if (keyAt !== null) {
        shown.echoMs.push(now - keyAt);
        keyAt = null;
      }
    });
  }

  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  let dialogueModule = null;

  async function startDialogue() {
    if (running) return;
    running = true;
    typed = [];
    ended.hidden = true;
    if (dialogueModule === null) {
      dialogueModule = await makeModule({awaitKeyBytes: awaitKeyBytes, write: write});
    }
    shown.sessions++;
    term.focus();
    await dialogueModule.ccall('vhf_dialogue', 'number', [], [], {async: true});
    running = false;
    shown.ended++;
    ended.hidden = false;
  }
  again.addEventListener('click', startDialogue);

  // ---------------------------------------------------------------- batch

  const fileInput = document.getElementById('batch-file');
  const drop = document.getElementById('drop');
  const runButton = document.getElementById('batch-run');
  const progress = document.getElementById('batch-progress');
  const result = document.getElementById('batch-result');
  const download = document.getElementById('batch-download');
  let chosen = null;
  let batchModule = null;
  let lastDownload = null;

  function choose(file) {
    chosen = file || null;
    runButton.disabled = chosen === null;
    result.textContent = chosen ? chosen.name + ': ' + chosen.size + ' bytes' : '';
  }
  fileInput.addEventListener('change', function () { choose(fileInput.files[0]); });
  drop.addEventListener('dragover', function (e) { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', function () { drop.classList.remove('over'); });
  drop.addEventListener('drop', function (e) {
    e.preventDefault();
    drop.classList.remove('over');
    if (e.dataTransfer.files.length > 0) choose(e.dataTransfer.files[0]);
  });

  // The command line the form stands for, one argument a line.
  function batchArguments() {
    const args = ['--batch'];
    if (document.getElementById('batch-format').value === 'json') args.push('--format=json');
    if (document.getElementById('batch-km').checked) args.push('--km');
    const delimiter = document.getElementById('batch-delimiter').value;
    if (delimiter !== ',') args.push('--delimiter=' + delimiter);
    // Each name of the list is a --keep of its own.
    for (const name of document.getElementById('batch-keep').value.split(',')) {
      if (name.trim() !== '') args.push('--keep=' + name.trim());
    }
    const solve = document.getElementById('batch-solve').value;
    if (solve !== '') args.push('--solve=' + solve);
    return args;
  }

  function outputName(args) {
    const solving = args.some(function (a) { return a.startsWith('--solve='); });
    const base = (chosen.name.replace(/\.[^.]*$/, '') || 'links') + (solving ? '-needed' : '-ranges');
    return base + (args.indexOf('--format=json') >= 0 ? '.jsonl' : '.csv');
  }

  // Where the output goes: straight to a file the person picks where the
  // browser can write one, otherwise gathered as a Blob of the pieces.
  async function openSink(name, type) {
    if (typeof window.showSaveFilePicker === 'function' && !window.vhfNoFilePicker) {
      let handle;
      try {
        handle = await window.showSaveFilePicker({suggestedName: name});
      } catch (e) {
        return null;  // the person cancelled
      }
      const writable = await handle.createWritable();
      let chain = Promise.resolve();
      let failure = null;  // the first write that failed
      // A write that failed makes the program's next write fail, and the
      // program says so; the input waits for the writes (settled), so
      // that comes soon.
      return {
        kind: 'file',
        write: function (bytes) {
          if (failure !== null) throw failure;
          chain = chain.then(function () { return writable.write(bytes); })
                       .catch(function (e) { if (failure === null) failure = e; });
        },
        settled: function () { return chain; },
        // The file is replaced only by a run that went to its end; after a
        // usage error, or a write that failed, it stays as it was.
        finish: async function (keep) {
          await chain;
          if (keep && failure === null) {
            try {
              await writable.close();
            } catch (e) {
              failure = e;
            }
          } else {
            await writable.abort();
          }
          return {blob: null, failure: failure};
        },
      };
    }
    const parts = [];
    return {
      kind: 'blob',
      write: function (bytes) { parts.push(bytes); },
      settled: function () { return Promise.resolve(); },
      finish: async function () { return {blob: new Blob(parts, {type: type}), failure: null}; },
    };
  }

  async function runBatch() {
    if (chosen === null) return;
    const args = batchArguments();
    const name = outputName(args);
    const type = args.indexOf('--format=json') >= 0 ? 'application/jsonl' : 'text/csv';
    runButton.disabled = true;
    download.hidden = true;
    if (lastDownload) URL.revokeObjectURL(lastDownload);
    lastDownload = null;
    const sink = await openSink(name, type);
    if (sink === null) {
      runButton.disabled = false;
      return;
    }
    if (batchModule === null) batchModule = await makeModule({});
    const file = chosen;
    const reader = file.stream().getReader();
    let read = 0;
    progress.hidden = false;
    progress.value = 0;
    result.textContent = 'Calculating ' + file.name + ' ...';
    const source = {
      next: async function () {
        // The output keeps pace with the input: wait for its writes.
        await sink.settled();
        for (;;) {
          const piece = await reader.read();
          if (piece.done) return null;
          if (piece.value.length === 0) continue;
          read += piece.value.length;
          progress.value = file.size > 0 ? read / file.size : 1;
          return piece.value;
        }
      },
    };
    const files = batchModule.vhfBatchFiles(source, sink.write);
    const started = performance.now();
    let status;
    try {
      status = await batchModule.ccall('vhf_batch', 'number', ['string', 'string', 'string'],
                                       [args.join('\n'), files.input, files.output], {async: true});
    } catch (e) {
      // The module has stopped (out of memory, say): say so, and make a
      // new one for the next run.
      batchModule = null;
      await sink.finish(false);
      progress.hidden = true;
      result.textContent = 'The run stopped: ' + e;
      window.vhfLastBatch = {status: null, messages: String(e), rows: 0, errors: 0, blob: null, sink: sink.kind};
      runButton.disabled = false;
      return;
    }
    const messages = batchModule.UTF8ToString(batchModule._vhf_batch_messages());
    const rowCount = batchModule._vhf_batch_rows();
    const errorCount = batchModule._vhf_batch_row_errors();
    const written = await sink.finish(status !== 2);
    const blob = written.blob;
    progress.value = 1;
    const seconds = ((performance.now() - started) / 1000).toFixed(1);
    if (status === 2) {
      result.textContent = messages.trim();
      progress.hidden = true;
    } else {
      result.textContent = rowCount + (rowCount === 1 ? ' row, ' : ' rows, ') + errorCount +
          (errorCount === 1 ? ' with an error' : ' with errors') + ' (' + seconds + ' s)' +
          (messages.trim() !== '' ? '. ' + messages.trim() : '');
      if (written.failure !== null) {
        // The program may have written its last bytes before the failure
        // was known; the page says it either way.
        result.textContent += '. The output could not be written (' + written.failure.message +
            '): the file chosen is as it was';
      } else if (blob !== null) {
        lastDownload = URL.createObjectURL(blob);
        download.href = lastDownload;
        download.download = name;
        download.textContent = 'Download ' + name + ' (' + blob.size + ' bytes)';
        download.hidden = false;
      } else {
        result.textContent += '; written to the file chosen';
      }
    }
    window.vhfLastBatch = {status: status, messages: messages, rows: rowCount, errors: errorCount,
                           blob: blob, sink: sink.kind, writeFailed: written.failure !== null};
    runButton.disabled = false;
  }
  runButton.addEventListener('click', runBatch);

  window.vhfPage = {term: term, shown: shown, start: startDialogue};
  startDialogue();
})();
