// The console's two narrow interfaces to the outside world: a keyboard that
// delivers keys and a display that shows the screen model.  A real
// terminal, plain streams and memory implement them; the console and the
// dialogue never know which.
#pragma once

#include <cstdint>
#include <span>

#include "console/screen.h"

namespace vhf {

enum class KeyKind : std::uint8_t {
  Char,         // `code` is the character code 0 to 255
  Left,         // Left arrow
  Other,        // any other key without a character (ignored by the editor)
  Interrupted,  // no key: a signal arrived; the caller looks at its flags
  EndOfInput,   // the keyboard is gone
  Signal,       // a terminating signal; `code` is its number
};

struct Key {
  KeyKind kind = KeyKind::Other;
  std::uint8_t code = 0;
  bool operator==(const Key&) const = default;
};

struct Keyboard {
  virtual ~Keyboard() = default;
  // Waits for the next key.  Returns Interrupted when a signal cut the wait
  // short, so that a pending break is seen at once, and EndOfInput for good
  // once the keyboard, or the reader of what the keys answer, has gone.
  virtual Key next_key() = 0;
  // Drops every key typed ahead and not yet taken.
  virtual void drop_typeahead() = 0;
};

struct Display {
  virtual ~Display() = default;
  // Shows the result of one screen operation: `screen` is the console's
  // screen after it (it stays where it is for the whole run), `changes`
  // what the operation did.  Called once per operation.
  virtual void show(const Screen& screen, std::span<const Change> changes) = 0;
  // Hands the outside world back as it was found; called once, at the end.
  virtual void hand_back(const Screen& screen) = 0;
};

}  // namespace vhf
