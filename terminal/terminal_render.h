// The byte strings that bring a terminal from what it shows to what the
// screen model holds.  Pure functions over a record of the terminal's
// state, so that they can be checked without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "terminal/drawing_caps.h"

namespace vhf {

struct TerminalSize {
  int rows = screen_rows;
  int columns = screen_columns;
};

// What the terminal driver's output settings make of CR and LF.  The
// program never changes them, so they are read, not chosen.
enum class LineFeed : std::uint8_t {
  Unknown,   // settings that may drop or turn CR and LF into one another: send neither
  Returns,   // LF moves to column 1 of the next line (ONLCR); CR to column 1
  DownOnly,  // LF moves down and keeps the column; CR to column 1
};

// What the terminal is known to show.  Only the cells inside both the
// model and the terminal are tracked; a smaller terminal shows the top
// left part of the screen and nothing else.
struct TerminalView {
  Screen shown;               // cells as the terminal shows them
  TerminalSize size;
  LineFeed line_feed = LineFeed::Unknown;
  // What the terminal does of its own: an erase in the current colours or
  // in its default ones (bce), and UTF-8 or no byte above 0x7F.
  TerminalCaps caps;
  bool line_drawing = false;  // the VT100 line-drawing set is in force (ESC ( 0)
  // Blanks the terminal erased in its own default colours (no bce), not yet
  // written in ours.
  std::array<std::array<bool, screen_columns>, screen_rows> unpainted{};
  bool taken_over = false;    // our modes set (autowrap off, scroll region, colours), the terminal cleared
  int cursor_row = 0;         // where the terminal's cursor is; 0: unknown
  int cursor_column = 0;
  int cursor_shown = -1;      // -1 unknown, 0 hidden, 1 shown
};

// The bottom line of the scroll region the renderer sets at take-over:
// line 24, or the terminal's last line if it has fewer.
int scroll_bottom(const TerminalView& view);

// The fewest bytes that take the terminal's cursor from where it is to
// (row, column), which must lie on the terminal: a full address, a move
// along the row or the column, CR, LF, BS, IND, or the known cells in
// between written again (with the shifts to and from the line-drawing set
// that they need, and back to the set in force).  Does not change `view`.
std::string cursor_motion(const TerminalView& view, int row, int column);

// One screen operation as the bytes to write in one piece: the operation's
// scrolls as terminal scrolls, then only the cells that still differ, the
// bells, and the cursor if it shows.  A hidden cursor stays where the
// terminal has it; an operation that changes nothing a person sees gives
// no bytes at all.  Updates `view` to match.
std::string render_update(TerminalView& view, const Screen& screen,
                          std::span<const Change> changes);

// The whole screen afresh on a terminal of `size` (after a resize or a
// stop): nothing that the terminal shows is trusted.
std::string render_repaint(TerminalView& view, const Screen& screen, TerminalSize size);

// Leaves the last screen standing and gives the terminal back its usual
// modes: full scroll region, autowrap, plain attributes, cursor shown at
// the model's cursor.  Empty when the terminal was never taken over.
std::string render_hand_back(TerminalView& view, const Screen& screen);

// At the program's end, after render_hand_back: the line end that puts the
// cursor at the start of a line when it is not, so that what the shell
// writes next (its prompt) starts a line of its own, as after any program.
// CR LF, or NEL where the output settings may turn CR or LF into something
// else; on the terminal's last line it scrolls the screen by one, as any
// line end there does.  Empty at column 1, or with the cursor not known.
// (Not at a stop: the shell starts a line of its own for its report.)
std::string render_line_end(TerminalView& view);

// The modes that the renderer changes, put back without a screen to draw:
// what a crash can still send.  The cursor is shown where it stands, and a
// line end follows so that the shell's words start a line of their own.
std::string_view render_mode_reset();

}  // namespace vhf
