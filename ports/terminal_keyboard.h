// The keyboard of a real terminal: raw mode while the program runs, keys
// decoded from the bytes the terminal sends.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <termios.h>

#include "console/port.h"
#include "terminal/key_decoder.h"

namespace vhf {

struct TerminalKeyboard final : Keyboard {
  // A wait for a key also ends (with Interrupted) when `wake_fd` becomes
  // readable, and (with EndOfInput) when the reader of `output_fd`, a
  // transcript, has gone: no one would see the question the key answers.
  // Negative descriptors are not watched.  An end that a signal came with
  // (a hang-up brings SIGHUP) gives Interrupted, so that the caller looks
  // at the flags first.
  TerminalKeyboard(int fd, const termios& found, int wake_fd, int output_fd);

  Key next_key() override;
  void drop_typeahead() override;

  // Ctrl+Z: the terminal's own settings while we are stopped, raw mode
  // again when continued.
  void suspend();
  void resume();
  // The settings found at start, for good.
  void hand_back();

  int fd;
  int wake_fd;
  int output_fd;
  termios found;  // the settings given back at every end
  bool raw = false;
  bool gone = false;  // end of input seen
  int read_error = 0;  // the errno of the read or the wait that failed
  std::size_t cooked_bytes = 0;  // bytes still to read that were typed before raw mode
  KeyDecoder decoder{KeySource::Terminal};
  std::deque<Key> keys;  // decoded and not yet taken
};

// Puts the terminal on `fd` into raw mode; nothing if `fd` is not a
// terminal after all.
std::unique_ptr<TerminalKeyboard> open_terminal_keyboard(int fd, int wake_fd, int output_fd = -1);

}  // namespace vhf
