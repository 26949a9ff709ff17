// The two halves of the outside world when a side is not a terminal: keys
// read from a plain byte stream, and the screen written as a transcript.
#pragma once

#include "console.h"

namespace vhf {

// Keys from a pipe or file: each byte a key, LF or CR LF as Enter.  Fills
// read_key and discard_typeahead.
ConsolePort stream_keyboard(int fd);

// What the program prints, in order, as a teleprinter shows it.  Fills
// show and hand_back.
ConsolePort transcript_screen(int fd);

}  // namespace vhf
