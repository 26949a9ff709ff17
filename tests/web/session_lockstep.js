// The web build's dialogue under Node.js, typed at in lockstep: each key
// only once the program waits for the next one with no time limit, so
// that no two keys' updates merge.  The page's module and its own display
// (the program's renderer for an 80 x 25 widget) run as in the page; this
// stands in for the widget, keeping the bytes each key brought.
//
//   node session_lockstep.js MODULE ANSWERS FIRST COUNT SESSIONS EXPECTED
//
// ANSWERS holds FIRST.txt ... (tests/session_answers), one answer a line;
// each character of an answer is a key, then Enter (CR).  One module runs
// every session, one after the other, as the page runs a new session after
// the end of one.  For session after session this writes a line to each
// file:
//   SESSIONS  the keys typed as KEY:LENGTH, KEY the key's bytes in hex ("-"
//             for the start), LENGTH how many bytes a pty will have passed
//             on for it (tests/web/pty_lockstep reads these);
//   EXPECTED  each key's bytes as a terminal on a pty receives them, in hex
//             ("-" for none), then "end" once the dialogue has ended:
//             the renderer's bytes with the CR before each LF that the
//             pty's driver puts there (ONLCR), which the widget does itself.
// A session whose program still waits after its last key ends the line
// with "waits" in place of "end".
'use strict';

const fs = require('fs');
const path = require('path');

function hex(bytes) {
  return bytes.length === 0 ? '-' : Buffer.from(bytes).toString('hex');
}

// What the terminal receives through a pty for what the program wrote.
function throughPty(bytes) {
  const out = [];
  for (const b of bytes) {
    if (b === 0x0a) out.push(0x0d);
    out.push(b);
  }
  return out;
}

// The keys of an answer line: one character each (a UTF-8 character's
// bytes together, as a widget sends them), and Enter.
function keysOfLine(line) {
  const keys = [];
  for (let i = 0; i < line.length;) {
    let end = i + 1;
    while (end < line.length && (line[end] & 0xc0) === 0x80) ++end;
    keys.push(line.subarray(i, end));
    i = end;
  }
  keys.push(Buffer.from([0x0d]));
  return keys;
}

function keysOfSession(file) {
  const text = fs.readFileSync(file);
  const keys = [];
  let start = 0;
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === 0x0a) {
      keys.push(...keysOfLine(text.subarray(start, i)));
      start = i + 1;
    }
  }
  if (start < text.length) keys.push(...keysOfLine(text.subarray(start)));
  return keys;
}

// The widget of one session: hands out the next key when the program
// waits without a time limit, and keeps what the program wrote since the
// key before.
function lockstepWidget(keys) {
  const chunks = [[]];   // chunks[0]: before the first key
  const typed = [null];  // the key each chunk answers
  let next = 0;
  let waitsAfterLast = false;
  return {
    chunks, typed,
    waitsAfterLast: () => waitsAfterLast,
    page: {
      write(bytes) {
        for (const b of bytes) chunks[chunks.length - 1].push(b);
      },
      awaitKeyBytes(capacity, timeout) {
        // A wait with a time limit (the rest of an escape sequence): no key
        // comes in lockstep, so it lasts its whole time.
        if (timeout >= 0) return new Promise((resolve) => setTimeout(() => resolve(new Uint8Array(0)), timeout));
        if (next === keys.length) {
          waitsAfterLast = true;
          return Promise.resolve(null);
        }
        const key = keys[next++];
        if (key.length > capacity) throw new Error('a key longer than the keyboard takes');
        chunks.push([]);
        typed.push(key);
        return Promise.resolve(new Uint8Array(key));
      },
    },
  };
}

async function main() {
  const [modulePath, answers, first, count, sessionsPath, expectedPath] = process.argv.slice(2);
  if (expectedPath === undefined) {
    console.error('usage: node session_lockstep.js MODULE ANSWERS FIRST COUNT SESSIONS EXPECTED');
    process.exit(2);
  }
  const createVhfrange = require(path.resolve(modulePath));
  let widget = null;
  const module = await createVhfrange({
    vhfPage: {
      write: (bytes) => widget.page.write(bytes),
      awaitKeyBytes: (capacity, timeout) => widget.page.awaitKeyBytes(capacity, timeout),
    },
  });
  const sessions = fs.openSync(sessionsPath, 'w');
  const expected = fs.openSync(expectedPath, 'w');
  const from = Number(first);
  for (let s = from; s < from + Number(count); ++s) {
    widget = lockstepWidget(keysOfSession(path.join(answers, s + '.txt')));
    await module.ccall('vhf_dialogue', 'number', [], [], {async: true});
    const tokens = [];
    const received = [];
    widget.chunks.forEach((chunk, i) => {
      const bytes = throughPty(chunk);
      tokens.push((widget.typed[i] === null ? '-' : hex(widget.typed[i])) + ':' + bytes.length);
      received.push(hex(bytes));
    });
    received.push(widget.waitsAfterLast() ? 'waits' : 'end');
    fs.writeSync(sessions, tokens.join(' ') + '\n');
    fs.writeSync(expected, received.join(' ') + '\n');
  }
  fs.closeSync(sessions);
  fs.closeSync(expected);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
