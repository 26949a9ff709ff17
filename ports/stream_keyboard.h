// Keys from a plain byte stream: an answer file or a pipe.
#pragma once

#include <array>
#include <deque>

#include "console/port.h"
#include "ports/key_decoder.h"

namespace vhf {

// Read in chunks.  Each byte is a key as on a terminal (0x7F Backspace,
// ESC [ D the Left arrow, the rest of an escape sequence being whatever
// bytes follow), except that LF is Enter and CR LF one Enter.  A last line
// without its line end still ends with Enter; then the end of the stream
// is EndOfInput.  A signal during the wait gives Interrupted.  A wait also
// ends, as the end of the stream does, when the reader of `output_fd`, a
// transcript, has gone.
struct StreamKeyboard final : Keyboard {
  explicit StreamKeyboard(int fd, int output_fd = -1);

  Key next_key() override;
  // Drops the bytes read ahead.
  void drop_typeahead() override;

  int fd;
  int output_fd;  // watched for its reader going away
  KeyDecoder decoder{KeySource::Stream};
  std::deque<Key> keys;  // decoded and not yet taken
  bool at_end = false;
  bool finished = false;  // the end's last keys have been decoded
  int last_byte = -1;     // the last byte read, -1 when none since a discard
};

}  // namespace vhf
