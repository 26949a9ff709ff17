// The byte strings that bring a terminal from what it shows to what the
// screen model holds.  Pure functions over a record of the terminal's
// state, so that they can be checked without a terminal.
#pragma once

#include <span>
#include <string>

#include "console/screen.h"

namespace vhf {

struct TerminalSize {
  int rows = screen_rows;
  int columns = screen_columns;
};

// What the terminal is known to show.  Only the cells inside both the
// model and the terminal are tracked; a smaller terminal shows the top
// left part of the screen and nothing else.
struct TerminalView {
  Screen shown;               // cells as the terminal shows them
  TerminalSize size;
  bool taken_over = false;    // our modes set and the terminal cleared
  int cursor_row = 0;         // where the terminal's cursor is; 0: unknown
  int cursor_column = 0;
  int cursor_shown = -1;      // -1 unknown, 0 hidden, 1 shown
};

// One screen operation as the bytes to write in one piece: the operation's
// scrolls as terminal scrolls, then only the cells that still differ, the
// bells, the cursor and its visibility.  Updates `view` to match.
std::string render_update(TerminalView& view, const Screen& screen,
                          std::span<const Change> changes);

// The whole screen afresh on a terminal of `size` (after a resize or a
// stop): nothing that the terminal shows is trusted.
std::string render_repaint(TerminalView& view, const Screen& screen, TerminalSize size);

// Leaves the last screen standing and gives the terminal back its usual
// modes: full scroll region, autowrap, plain attributes, cursor shown at
// the model's cursor.  Empty when the terminal was never taken over.
std::string render_hand_back(TerminalView& view, const Screen& screen);

}  // namespace vhf
