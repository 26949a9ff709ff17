// The screen written as a transcript, when the output is not a terminal.
#pragma once

#include <string>
#include <vector>

#include "console/port.h"

namespace vhf {

// How a transcript is written: a file or a pipe always gets UTF-8 (a
// transcript is a file format); a terminal without cursor addressing gets
// ASCII unless its locale is UTF-8, and echoes the replies itself.
struct TranscriptForm {
  bool utf8 = true;
  bool echo_replies = true;  // false: the terminal's own line mode echoes them
};

// What the program prints, in order, as UTF-8 text (or its ASCII
// look-alikes) with no escape sequences:
// - every character, code page 437 translated; blanks the program printed
//   are kept, trailing ones too;
// - every line end as "\n"; the move after column 80 writes nothing, so a
//   line of the transcript is a line as the program printed it;
// - each reply as it was finally entered, after its "? " marker (the
//   echo is written when the reply ends, with Backspace and Escape applied);
//   without the echo, neither the reply nor the line end after it, which
//   the terminal wrote when Enter was pressed;
// - a cleared screen as a line holding one form feed, "\f\n", except
//   before the first screen;
// - cursor moves, the bell and cursor visibility write nothing.
// What is ready is kept and written in one piece when the program is about
// to wait for input (flush(), called by whoever waits), when 64 KB have
// gathered, and at hand_back, which also ends an open last line.  If the
// reader goes away (EPIPE) or writing fails, nothing more is written and
// reader_gone() says so; a failure other than a vanished reader (a full
// disk, a closed descriptor) is kept in write_error(), since what the
// program computed then never reached anyone.
struct Transcript final : Display {
  static constexpr std::size_t buffer_bytes = 64 * 1024;

  // Ignores SIGPIPE for the process: a reader that quits early (| head)
  // must not kill the program; the write error is handled instead.
  explicit Transcript(int fd, TranscriptForm form = {});

  void show(const Screen& screen, std::span<const Change> changes) override;
  void hand_back(const Screen& screen) override;
  // Writes what is ready: a reader that waits for the question before it
  // answers must see it.
  void flush();
  bool reader_gone() const { return lost; }
  // The errno of the write that failed, 0 if none failed or the reader
  // merely went away.
  int write_error() const { return error; }

  int fd;
  TranscriptForm form;
  // Text not yet written: the first `ready_bytes` of `buffer`.  The
  // buffer is made once, 64 KB and room for a long operation beyond, and
  // grows only for an operation that needs more; writing into it never
  // clears or copies what is there.
  std::vector<char> buffer;
  std::size_t ready_bytes = 0;
  // Bytes of the open line not yet written.  The line editor's echo waits
  // here until the reply is finished, so that an erased character never
  // reaches the stream.
  std::string held;
  bool held_plain = true;        // every byte held shows as itself
  bool editing = false;          // a reply is being typed
  bool reply_ended = false;      // the reply has just ended: its line end comes next
  bool line_written = false;     // something of the open line is out
  bool printed = false;          // anything at all has been printed
  bool after_separator = false;  // nothing since the last screen separator
  bool lost = false;             // the reader is gone; write no more
  int error = 0;                 // why writing failed, if not EPIPE
};

}  // namespace vhf
