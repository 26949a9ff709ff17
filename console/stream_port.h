// The two halves of the outside world when a side is not a terminal: keys
// read from a plain byte stream, and the screen written as a transcript.
#pragma once

#include "console.h"

namespace vhf {

// Keys from a pipe or file, read in chunks.  Each byte is a key as on a
// terminal (0x7F Backspace, ESC [ D the Left arrow, the rest of an escape
// sequence being whatever bytes follow), except that LF is Enter and CR LF
// one Enter.  A last line without its line end still ends with Enter; then
// the end of the stream is EndOfInput.  A signal during the wait gives
// Interrupted.  A wait also ends, as the end of the stream does, when the
// reader of `output_fd`, a transcript, has gone.  Fills read_key and
// discard_typeahead (which drops the bytes read ahead).
ConsolePort stream_keyboard(int fd, int output_fd = -1);

// What the program prints, in order, as UTF-8 text with no escape
// sequences:
// - every character, code page 437 translated; blanks the program printed
//   are kept, trailing ones too;
// - every line end as "\n"; the move after column 80 writes nothing, so a
//   line of the transcript is a line as the program printed it;
// - each reply as it was finally entered, after its "? " marker (the
//   echo is written when the reply ends, with Backspace and Escape applied);
// - a cleared screen as a line holding one form feed, "\f\n", except
//   before the first screen;
// - cursor moves, the bell and cursor visibility write nothing.
// One write per screen operation; hand_back ends an open last line.  If the
// reader goes away (EPIPE) or writing fails, nothing more is written and
// the program ends as at the break key.  Fills show and hand_back, and
// ignores SIGPIPE for the process.
ConsolePort transcript_screen(int fd);

}  // namespace vhf
