// The screen model: writing at the cursor, line ends, scrolling of lines 1
// to 24, and the control bytes the writer acts on.
#include "console/screen.h"

#include "console/port.h"
#include "numbers/faults.h"
#include "numbers/program_end.h"

namespace vhf {

std::atomic<bool> break_pending{false};

void record_change(Console& c, ChangeKind kind, std::uint8_t byte) {
  c.changes.push_back({kind, byte});
}

namespace {

void record(Console& c, ChangeKind kind, std::uint8_t byte = 0) { record_change(c, kind, byte); }

void scroll_up(Console& c) {
  auto& cells = c.screen.cells;
  for (int r = 0; r + 1 < scroll_rows; ++r) cells[r] = cells[r + 1];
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
constexpr bool acted_on(std::uint8_t b) {
  return b == 0x07 || (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x1F);
}

// Stores a run of bytes that are all stored, as one change per row it
// reaches.  The cursor never rests beyond the last column: the new line
// (and any scroll) happens at once.
void store_run(Console& c, std::string_view run) {
  Screen& s = c.screen;
  while (!run.empty()) {
    const std::size_t room = static_cast<std::size_t>(screen_columns - s.column + 1);
    const std::string_view piece = run.substr(0, room);
    Cell* cell = &s.at(s.row, s.column);
    for (char b : piece) *cell++ = Cell{static_cast<std::uint8_t>(b), text_attribute};
    c.changes.push_back({ChangeKind::Text, 0, piece});
    s.column += static_cast<int>(piece.size());
    run.remove_prefix(piece.size());
    if (s.column > screen_columns) next_line(c, ChangeKind::Wrap);
  }
}

constexpr std::string_view tab_blanks = "        ";

void blank_all(Console& c) {
  for (auto& row : c.screen.cells) row.fill(Cell{});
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
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && !acted_on(static_cast<std::uint8_t>(text[end]))) ++end;
    if (end > at) {
      store_run(c, text.substr(at, end - at));
      at = end;
    } else {
      act_on(c, static_cast<std::uint8_t>(text[at++]));
    }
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
  if (!break_pending.exchange(false)) return;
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
