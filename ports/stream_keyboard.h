// Keys from a plain byte stream: an answer file or a pipe.
#pragma once

#include <cstddef>
#include <vector>

#include "console/port.h"
#include "terminal/key_decoder.h"

namespace vhf {

// Read in chunks.  Each byte is a key as on a terminal (0x7F Backspace,
// ESC [ D the Left arrow, the rest of an escape sequence being whatever
// bytes follow), except that LF is Enter and CR LF one Enter.  A last line
// without its line end still ends with Enter; then the end of the stream
// is EndOfInput.  A signal during the wait gives Interrupted, and so does
// the end when a signal that is to end the program came with it (the
// caller looks at the flags).  A read that fails ends the stream too, its
// errno kept in read_error.  A wait also ends, as the end of the stream
// does, when the reader of `output_fd`, a transcript, has gone.
struct StreamKeyboard final : Keyboard {
  explicit StreamKeyboard(int fd, int output_fd = -1);

  // A key already read is taken here, without a call, unless the break
  // key has come; the rest reads.
  Key next_key() override { return !break_pending && holds_keys() ? keys[taken++] : read_next_key(); }
  // Drops the bytes read ahead.
  void drop_typeahead() override;

  // Keys decoded and not yet taken are there to take at once.
  bool holds_keys() const { return taken < keys.size(); }
  // The next key when none can be taken at once: the break, or the keys
  // of the next chunk read and decoded.
  Key read_next_key();

  int fd;
  int output_fd;  // watched for its reader going away
  KeyDecoder decoder{KeySource::Stream};
  // The keys of the last chunk read, taken in order; emptied before the
  // next is decoded into it, so that it is never copied.
  std::vector<Key> keys;
  std::size_t taken = 0;
  bool at_end = false;
  bool finished = false;  // the end's last keys have been decoded
  int read_error = 0;     // the errno of the read that failed, 0 at a plain end
  int last_byte = -1;     // the last byte read, -1 when none since a discard
};

}  // namespace vhf
