// The outside world the program runs on: each side (keyboard, screen) is a
// terminal or a plain stream, chosen at start.
#pragma once

#include <variant>

#include "console/port.h"
#include "ports/stream_keyboard.h"
#include "ports/terminal_caps.h"
#include "ports/terminal_display.h"
#include "ports/terminal_keyboard.h"
#include "ports/transcript.h"

namespace vhf {

// Also turns the caught signals into what the main line does: a
// terminating signal ends the dialogue, a stop hands the terminal back
// until the shell continues us, a resize repaints.
struct SystemPort final : Keyboard, Display {
  // Takes over what is a terminal of the two (raw keyboard,
  // cursor-addressed screen, signal handlers); hand_back() restores
  // everything it changed.  A terminal that cannot place the cursor gets
  // the transcript instead, and its keyboard stays in its own line mode;
  // a one-line note on `note_fd` says so.
  SystemPort(int input_fd, int output_fd, int note_fd = -1);
  SystemPort(const SystemPort&) = delete;
  SystemPort& operator=(const SystemPort&) = delete;

  Key next_key() override;
  void drop_typeahead() override;
  void show(const Screen& screen, std::span<const Change> changes) override;
  void hand_back(const Screen& screen) override;
  // The errno of a transcript write that failed (not a reader gone): the
  // run's output is lost.  0 when all was written, or on a terminal.
  int transcript_error() const;
  // The errno of a read of the keyboard that failed: the answers ended
  // for a reason other than their end.  0 at a plain end.
  int read_error() const;

  bool has_terminal;
  TerminalCaps caps;  // of the output's terminal; as for a full screen when it is none
  std::variant<StreamKeyboard, TerminalKeyboard> keys;
  std::variant<Transcript, TerminalDisplay> screen;
};

}  // namespace vhf
