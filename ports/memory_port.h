// An outside world held in memory, for tests and fuzzing: scripted keys in,
// the screen as UTF-8 text out.  Never waits.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/port.h"

namespace vhf {

// In a key script, this stands for the break key pressed at that point.
constexpr Key break_key{KeyKind::Interrupted, 1};

struct MemoryWorld {
  std::deque<Key> keys;             // still to be typed
  Screen shown;                     // what the last show() left
  std::vector<Change> all_changes;  // every change, in order, text spelled out as Char changes
  std::vector<Screen> screens_at_key;  // what was shown at each key wait
  int shows = 0;
  int bells = 0;
  bool handed_back = false;
};

// Keys from bytes as a terminal sends them (CR is Enter, 0x7F Backspace,
// ESC [ D the Left arrow), appended to the script.
void type_bytes(MemoryWorld& w, std::string_view bytes);

// The keyboard and the display of a memory world.
struct MemoryPort : Keyboard, Display {
  explicit MemoryPort(MemoryWorld& world) : w(world) {}
  Key next_key() override;
  void drop_typeahead() override;
  void show(const Screen& screen, std::span<const Change> changes) override;
  void hand_back(const Screen& screen) override;
  MemoryWorld& w;
};

// The 25 lines as a person sees them, UTF-8, trailing blanks kept.
std::vector<std::string> screen_lines(const Screen& s);
// The same with trailing blanks removed, joined by '\n'.
std::string screen_text(const Screen& s);

}  // namespace vhf
