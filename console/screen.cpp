// The screen model: writing at the cursor, line ends, scrolling of lines 1
// to 24, and the control bytes the writer acts on.
#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "console/port.h"
#include "numbers/faults.h"
#include "numbers/program_end.h"

namespace vhf {

std::atomic<bool> break_pending{false};

void record_change(Console& c, ChangeKind kind, std::uint8_t byte) {
  c.changes.push_back({kind, byte});
}

namespace {

// Inside the writer: every line end passes here.
inline void record(Console& c, ChangeKind kind, std::uint8_t byte = 0) { c.changes.push_back({kind, byte}); }

void scroll_up(Console& c) {
  auto& cells = c.screen.cells;
  std::copy(cells.begin() + 1, cells.begin() + scroll_rows, cells.begin());  // one move of 23 rows
  cells[scroll_rows - 1].fill(Cell{});
  record(c, ChangeKind::Scroll);
}

void next_line(Console& c, ChangeKind why) {
  record(c, why);
  c.screen.column = 1;
  if (c.screen.row < scroll_rows)
    ++c.screen.row;
  else
    scroll_up(c);
}

// The bytes the writer acts on instead of storing them.
constexpr std::array<bool, 256> acted_on = [] {
  std::array<bool, 256> t{};
  for (int b : {0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0x1F}) t[static_cast<std::size_t>(b)] = true;
  return t;
}();

std::uint64_t load(const char* from) {
  std::uint64_t w;
  std::memcpy(&w, from, 8);
  return w;
}

void store(Cell* to, std::uint64_t w) { std::memcpy(static_cast<void*>(to), &w, 8); }  // a cell is its byte

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t high = 0x8080808080808080;

// Whether a byte of `w` lies below 0x20, where every byte acted on lies.
bool below_blank(std::uint64_t w) { return ((w - 0x20 * ones) & ~w & high) != 0; }

// For a word with no byte below 0x20: the top bit of each byte at 0x7F or
// above, those that do not show as themselves (0x7F carries into it).
std::uint64_t above_tilde(std::uint64_t w) { return (w | (w + ones)) & high; }

struct Stored {
  std::size_t count;
  bool plain;  // all of them in 0x20 to 0x7E
};

// Copies the bytes of `from`, `limit` at most, into the cells from `to` on
// until one the writer acts on; says how many, and whether they were all
// plain.  Text is nearly all printable: it goes eight bytes at a time, each
// word stored only once it is known to hold no byte below 0x20, and the
// last bytes of a longer run as one word over the end of the one before.
// Nothing is stored past the bytes copied.
Stored store_bytes(const char* from, std::size_t limit, Cell* to) {
  std::uint64_t marks = 0;
  std::size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    const std::uint64_t w = load(from + n);
    if (below_blank(w)) break;
    store(to + n, w);
    marks |= above_tilde(w);
  }
  if (n < limit && n + 8 > limit && limit >= 8) {
    const std::uint64_t w = load(from + limit - 8);
    if (!below_blank(w)) {
      store(to + limit - 8, w);
      return {limit, (marks | above_tilde(w)) == 0};
    }
  }
  bool plain = marks == 0;
  for (; n < limit && !acted_on[static_cast<std::uint8_t>(from[n])]; ++n) {
    const auto b = static_cast<std::uint8_t>(from[n]);
    to[n].byte = b;
    plain = plain && b >= 0x20 && b < 0x7F;
  }
  return {n, plain};
}

// Stores the bytes of `text` from `at` on until one the writer acts on, as
// one change per row reached; returns where it stopped.  The cursor never
// rests beyond the last column: the new line (and any scroll) happens at
// once.
std::size_t store_run(Console& c, std::string_view text, std::size_t at = 0) {
  Screen& s = c.screen;
  while (at < text.size()) {
    const std::size_t room = static_cast<std::size_t>(screen_columns - s.column + 1);
    const Stored stored = store_bytes(text.data() + at, std::min(room, text.size() - at), &s.at(s.row, s.column));
    const std::size_t n = stored.count;
    if (n == 0) break;
    c.changes.push_back({ChangeKind::Text, 0, stored.plain, text.substr(at, n)});
    at += n;
    s.column += static_cast<int>(n);
    if (s.column > screen_columns) next_line(c, ChangeKind::Wrap);
    if (n < room) break;  // stopped at a byte to act on
  }
  return at;
}

constexpr std::string_view tab_blanks = "        ";

void blank_all(Console& c) {
  static constexpr decltype(Screen::cells) blank{[] {
    decltype(Screen::cells) cells{};
    for (auto& row : cells) row.fill(Cell{});
    return cells;
  }()};
  c.screen.cells = blank;  // one copy, which the compiler does in wide moves
  c.screen.row = 1;
  c.screen.column = 1;
}

// One byte the writer acts on.
void act_on(Console& c, std::uint8_t b) {
  Screen& s = c.screen;
  switch (b) {
    case 0x07: record(c, ChangeKind::Bell); break;
    case 0x09: store_run(c, tab_blanks.substr(static_cast<std::size_t>((s.column - 1) % 8))); break;
    case 0x0A:
    case 0x0D: next_line(c, ChangeKind::NewLine); break;
    case 0x0B:
      s.row = s.column = 1;
      record(c, ChangeKind::Move);
      break;
    case 0x0C:
      blank_all(c);
      record(c, ChangeKind::Clear);
      break;
    case 0x1C:
      if (s.column < screen_columns) ++s.column;
      else if (s.row < scroll_rows) s.row++, s.column = 1;
      record(c, ChangeKind::Move);
      break;
    case 0x1D:
      if (s.column > 1) --s.column;
      else if (s.row > 1) s.row--, s.column = screen_columns;
      record(c, ChangeKind::Move);
      break;
    case 0x1E:
      if (s.row > 1) --s.row;
      record(c, ChangeKind::Move);
      break;
    case 0x1F:
      if (s.row < scroll_rows) ++s.row;
      record(c, ChangeKind::Move);
      break;
    default: break;  // stored, by write_text
  }
}

void write_text(Console& c, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    at = store_run(c, text, at);
    if (at < text.size()) act_on(c, static_cast<std::uint8_t>(text[at++]));
  }
}

}  // namespace

void flush_changes(Console& c) {
  if (c.closed) return;
  c.display.show(c.screen, c.changes);
  c.changes.clear();
}

void print_text(Console& c, std::string_view text) {
  check_break(c);
  if ((c.screen.column - 1) + static_cast<long>(text.size()) > screen_columns)
    next_line(c, ChangeKind::NewLine);
  write_text(c, text);
  flush_changes(c);
}

void put_chars(Console& c, std::string_view text) {
  write_text(c, text);
  flush_changes(c);
}

void echo_char(Console& c, std::string_view ch) {
  Screen& s = c.screen;
  s.at(s.row, s.column).byte = static_cast<std::uint8_t>(ch[0]);
  c.changes.push_back({ChangeKind::Text, 0, true, ch});
  if (++s.column > screen_columns) next_line(c, ChangeKind::Wrap);
  flush_changes(c);
}

void end_line(Console& c) {
  next_line(c, ChangeKind::NewLine);
  flush_changes(c);
}

void clear_screen(Console& c) {
  blank_all(c);
  record(c, ChangeKind::Clear);
  flush_changes(c);
}

void locate(Console& c, int row, int column) {
  if (row < 1 || row > scroll_rows || column < 1 || column > screen_columns) {
    raise_fault(IllegalFunctionCall);
    statement_end_check(FaultSite::Locate);
    return;
  }
  c.screen.row = row;
  c.screen.column = column;
  record(c, ChangeKind::Move);
  flush_changes(c);
}

void set_cursor_visible(Console& c, bool on) {
  if (c.screen.cursor_visible == on) return;
  c.screen.cursor_visible = on;
  record(c, ChangeKind::Visibility);
  flush_changes(c);
}

void erase_last_echo(Console& c) {
  // Cursor left, blank, cursor left: this also takes back a character that
  // wrapped onto the row below.  The three steps are one Erase to a port.
  const std::size_t mark = c.changes.size();
  write_text(c, "\x1d \x1d");
  c.changes.resize(mark);
  record(c, ChangeKind::Erase);
}

void check_break(Console& c) {
  // A plain look first: the exchange locks the bus, and most looks find
  // nothing.
  if (!break_pending.load(std::memory_order_relaxed) || !break_pending.exchange(false)) return;
  c.keyboard.drop_typeahead();
  throw ProgramEnd{EndReason::Break};
}

void close_screen(Console& c) {
  if (c.closed) return;
  for (auto& cell : c.screen.cells[screen_rows - 1]) cell = Cell{};
  c.changes.clear();
  c.closed = true;
  c.display.hand_back(c.screen);
}

}  // namespace vhf
