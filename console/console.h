// The console: a 25 x 80 text screen held in memory, the keyboard, and the
// one narrow port through which both reach the outside world.  The screen
// model knows nothing of terminals; a port renders it (a real terminal, a
// plain stream, or memory for tests) and delivers keys.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vhf {

constexpr int screen_rows = 25;     // line 25 lies outside the scrolling area
constexpr int scroll_rows = 24;     // lines 1 to 24 scroll
constexpr int screen_columns = 80;
constexpr std::uint8_t text_attribute = 7;  // light grey on black, always

struct Cell {
  std::uint8_t byte = ' ';  // code page 437
  std::uint8_t attribute = text_attribute;
  bool operator==(const Cell&) const = default;
};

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
  Char,      // `byte` stored at the cursor, which advanced
  NewLine,   // explicit line end (0x0D, 0x0A, end_line)
  Wrap,      // automatic move to the next line after column 80
  Scroll,    // lines 1 to 24 moved up by one
  Clear,     // the whole screen blanked
  Erase,     // the line editor took back its last echoed character
  Move,      // the cursor moved without writing
  Bell,
  Visibility,
};

struct Change {
  ChangeKind kind;
  std::uint8_t byte = 0;
};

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

// The console's whole traffic with the outside world.
struct ConsolePort {
  // Waits for the next key.  Returns Interrupted when a signal cut the wait
  // short, so that a pending break is seen at once.
  std::function<Key()> read_key;
  // Shows the result of one screen operation: `screen` is the state after
  // it, `changes` what it did.  Called once per operation.
  std::function<void(const Screen& screen, std::span<const Change> changes)> show;
  // Drops every key typed ahead and not yet read.
  std::function<void()> discard_typeahead;
  // Hands the outside world back as it was found (called once, at the end).
  std::function<void(const Screen& screen)> hand_back;
  // Ctrl+Z: give the terminal back for a while, then take it again and
  // show `screen` whole.  Filled by the two halves of a port (keyboard and
  // screen); the joined port acts on the stop itself, in read_key.  Empty
  // where there is nothing to give back.
  std::function<void()> suspend;
  std::function<void(const Screen& screen)> resume;
};

// The one current reply line: up to 255 printable characters.
constexpr int reply_limit = 255;
struct ReplyLine {
  std::string text;
  int read_pos = 0;
  int remaining = 0;
};

struct Console {
  Screen screen;
  ConsolePort port;
  ReplyLine reply;
  std::vector<Change> changes;  // of the operation under way
  bool closed = false;
};

// Set by the break key at any moment (from a signal handler); read and
// cleared only by check_break.
extern std::atomic<bool> break_pending;

// The screen operations.  Each reaches the port as one show().
void print_text(Console& c, std::string_view text);   // break check, line-fit test, write
void put_chars(Console& c, std::string_view text);    // write, acting on control bytes
void end_line(Console& c);
void clear_screen(Console& c);
void locate(Console& c, int row, int column);         // fault 5 out of range
void set_cursor_visible(Console& c, bool on);
// Ends the program quietly if the break key was pressed.
void check_break(Console& c);
// Blanks line 25 and hands the port back; once.
void close_screen(Console& c);

// The line editor takes back its last echoed character: cursor left, blank,
// cursor left, as one piece of the operation under way.
void erase_last_echo(Console& c);
// Sends the operation under way to the port.
void flush_changes(Console& c);

}  // namespace vhf
