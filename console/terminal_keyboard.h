// The keyboard of a real terminal: raw mode while the program runs, keys
// decoded from the bytes the terminal sends.
#pragma once

#include "console.h"

namespace vhf {

// Puts the terminal on `fd` into raw mode and fills read_key,
// discard_typeahead, hand_back, suspend and resume.  A wait for a key also
// ends (with Interrupted) when `wake_fd` becomes readable, and (with
// EndOfInput) when the reader of `output_fd`, a transcript, has gone: no
// one would see the question the key answers.  Returns a port with no
// read_key if `fd` is not a terminal after all.
ConsolePort terminal_keyboard(int fd, int wake_fd, int output_fd = -1);

}  // namespace vhf
