// The screen model: a 25 x 80 text screen held in memory, and the console
// record that joins it to a keyboard and a display.  The model knows
// nothing of terminals; a display renders it (a real terminal, a plain
// stream, or memory for tests) and a keyboard delivers keys.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/reply_items.h"

namespace vhf {

constexpr int screen_rows = 25;     // line 25 lies outside the scrolling area
constexpr int scroll_rows = 24;     // lines 1 to 24 scroll
constexpr int screen_columns = 80;
// Every cell shows light grey on black: the attribute is one for all and
// is not stored, so that a cell is its byte and a row is 80 bytes to copy.
struct Cell {
  std::uint8_t byte = ' ';  // code page 437
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 1);

// Rows and columns are 1-based, as everywhere in the program.
struct Screen {
  std::array<std::array<Cell, screen_columns>, screen_rows> cells{};
  int row = 1;
  int column = 1;
  bool cursor_visible = false;

  Cell& at(int r, int c) { return cells[r - 1][c - 1]; }
  const Cell& at(int r, int c) const { return cells[r - 1][c - 1]; }
};

// What one screen operation did, in order.  A terminal renderer needs only
// the scrolls and the bell (it diffs the cells); a transcript needs the
// characters and line ends as they were written.
enum class ChangeKind : std::uint8_t {
  Text,      // the bytes `text` stored from the cursor on along one row; the cursor advanced past them
  Char,      // `byte` stored at the cursor, which advanced (the memory port's record spells text out so)
  NewLine,   // explicit line end (0x0D, 0x0A, end_line)
  Wrap,      // automatic move to the next line after column 80
  Scroll,    // lines 1 to 24 moved up by one
  Clear,     // the whole screen blanked
  Erase,     // the line editor took back its last echoed character
  Move,      // the cursor moved without writing
  Bell,
  Visibility,
  ReplyStart,  // the line editor begins a reply: what follows is its echo
  ReplyEnd,    // the reply is finished (Enter)
};

// A Text change's bytes stay where the writer had them, valid until the
// show that reports the operation returns: a display that keeps them
// longer copies them.  `plain` says that every one of them lies in 0x20 to
// 0x7E, the bytes that show as themselves, so that a display may copy them
// as they are; the writer finds it out as it stores them.
struct Change {
  ChangeKind kind;
  std::uint8_t byte = 0;
  bool plain = false;
  std::string_view text{};
};

struct Keyboard;
struct Display;

struct Console {
  Console(Keyboard& k, Display& d) : keyboard(k), display(d) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen screen;
  Keyboard& keyboard;
  Display& display;
  ReplyLine reply;
  std::vector<Change> changes;  // of the operation under way
  bool closed = false;
};

// Set by the break key at any moment (from a signal handler); read and
// cleared only by check_break.
extern std::atomic<bool> break_pending;

// The screen operations.  Each reaches the display as one show().
void print_text(Console& c, std::string_view text);   // break check, line-fit test, write
void put_chars(Console& c, std::string_view text);    // write, acting on control bytes
void end_line(Console& c);
void clear_screen(Console& c);
void locate(Console& c, int row, int column);         // fault 5 out of range
void set_cursor_visible(Console& c, bool on);
// Ends the program quietly if the break key was pressed.
void check_break(Console& c);
// Blanks line 25 and hands the display back; once.
void close_screen(Console& c);

// The line editor's echo of one typed character, one of 0x20 to 0x7E:
// stored and shown as put_chars stores and shows it, without the look for
// bytes to act on.  `ch` is that one byte, where it stays until the show
// returns.
void echo_char(Console& c, std::string_view ch);
// The line editor takes back its last echoed character: cursor left, blank,
// cursor left, as one piece of the operation under way.
void erase_last_echo(Console& c);
// Adds one change to the operation under way (the line editor marks the
// start and end of a reply this way).
void record_change(Console& c, ChangeKind kind, std::uint8_t byte = 0);
// Sends the operation under way to the display.
void flush_changes(Console& c);

}  // namespace vhf
