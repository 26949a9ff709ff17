// Rendering the screen model on a VT100-style terminal.  The terminal is
// kept as a shadow copy; an update scrolls the shadow the way the terminal
// scrolls and then sends only the cells that still differ, so a reply
// typed at the bottom line costs one scroll and a few cells, not a screen.
// Every cursor move is the shortest of the ways a terminal offers, counted
// in bytes, as curses does; a hidden cursor is left where it is until text
// is written or the cursor shows again.
//
// What the terminal is not told, it is not trusted to do: a terminal that
// is not UTF-8 gets no byte above 0x7F (box lines through the VT100
// line-drawing set, the rest as ASCII look-alikes), and on one that erases
// in its own default colours every blank of the screen is written as a
// space, as curses does without bce.
#include "terminal/terminal_render.h"

#include <algorithm>

#include "console/cp437.h"
#include "terminal/cp437_ascii.h"

namespace vhf {
namespace {

// Light grey on black, the one colour pair of every cell.
constexpr std::string_view cell_attributes = "\x1b[0;37;40m";
constexpr std::string_view autowrap_off = "\x1b[?7l";
constexpr std::string_view autowrap_on = "\x1b[?7h";
constexpr std::string_view index_down = "\x1b" "D";  // IND: down one line, a scroll at the bottom margin
constexpr std::string_view to_line_drawing = "\x1b(0";  // G0 is the VT100 line-drawing set
constexpr std::string_view to_ascii = "\x1b(B";

int shown_rows(const TerminalView& v) { return std::clamp(v.size.rows, 1, screen_rows); }
int shown_columns(const TerminalView& v) { return std::clamp(v.size.columns, 1, screen_columns); }

void append_number(std::string& out, int n) { out += std::to_string(n); }

// A control sequence with one count; a count of 1 is the default and is
// left out.
std::string with_count(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) append_number(s, n);
  s += final;
  return s;
}

// CUP, with the numbers that are 1 left out.
std::string full_address(int row, int column) {
  std::string s = "\x1b[";
  if (row != 1) append_number(s, row);
  if (column != 1) {
    s += ';';
    append_number(s, column);
  }
  s += 'H';
  return s;
}

std::string repeated(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The bytes that show `byte`, with a shift of character set first when
// the set in force (`line_drawing`, which follows) is not the one it needs.
void append_glyph(std::string& out, const TerminalCaps& caps, bool& line_drawing, std::uint8_t byte) {
  if (caps.utf8) {
    out += cp437_utf8(byte);
    return;
  }
  const AsciiGlyph g = cp437_ascii(byte);
  const bool drawn = g.line_drawing != 0;
  if (drawn != line_drawing) {
    out += drawn ? to_line_drawing : to_ascii;
    line_drawing = drawn;
  }
  out += drawn ? g.line_drawing : g.ascii;
}

// The known cells from `from` up to `to` written again, or nothing if that
// is `limit` bytes or more.  The way leaves the character set as it found
// it, the shifts counted.
std::string written_through(const TerminalView& v, int row, int from, int to, std::size_t limit) {
  std::string s;
  bool line_drawing = v.line_drawing;
  for (int c = from; c < to && s.size() < limit; ++c) append_glyph(s, v.caps, line_drawing, v.shown.at(row, c).byte);
  if (line_drawing != v.line_drawing) s += v.line_drawing ? to_line_drawing : to_ascii;
  return s.size() < limit ? s : std::string{};
}

// Back to column 1, then `rest`.  (Built by appending: g++ 12 at -O3
// warns falsely on a literal added to a temporary string.)
std::string after_return(std::string_view rest) {
  std::string s = "\r";
  s += rest;
  return s;
}

void keep_shorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// From column `from` (0: not known) to `to` on the cursor's row.  A tie
// keeps the earlier way: a jump before the cells written through.
std::string along_row(const TerminalView& v, int row, int from, int to) {
  if (from == to) return {};
  std::string best = with_count(to, 'G');  // CHA
  if (from > 0 && to < from) {
    keep_shorter(best, std::string(static_cast<std::size_t>(from - to), '\b'));
    keep_shorter(best, with_count(from - to, 'D'));
  } else if (from > 0) {
    keep_shorter(best, with_count(to - from, 'C'));
    const std::string cells = written_through(v, row, from, to, best.size());
    if (!cells.empty()) keep_shorter(best, cells);
    return best;  // back to column 1 first cannot be shorter
  }
  if (v.line_feed == LineFeed::Unknown) return best;
  // Back to column 1 and on from there by CUF is never shorter than CHA.
  if (to == 1) {
    keep_shorter(best, after_return(""));
  } else {
    const std::string cells = written_through(v, row, 1, to, best.size() - 1);
    if (!cells.empty()) keep_shorter(best, after_return(cells));
  }
  return best;
}

// The column after moving down by LF.
int after_line_feed(const TerminalView& v, int column) { return v.line_feed == LineFeed::Returns ? 1 : column; }

void move_cursor(std::string& out, TerminalView& v, int row, int column) {
  if (v.cursor_row == row && v.cursor_column == column) return;
  out += cursor_motion(v, row, column);
  v.cursor_row = row;
  v.cursor_column = column;
}

// What the terminal leaves where it erased or scrolled in a line: blanks,
// in our colours only with bce; without, the cell pass writes each again.
void erase_rows(TerminalView& v, int from, int to) {
  for (int r = from; r <= to; ++r) {
    v.shown.cells[r - 1].fill(Cell{});
    v.unpainted[r - 1].fill(!v.caps.bce);
  }
}

void blank_shadow(TerminalView& v) { erase_rows(v, 1, screen_rows); }

void clear_terminal(std::string& out, TerminalView& v) {
  out += "\x1b[2J";  // in the colours set at take-over: the terminal erases in the current background
  blank_shadow(v);
}

// Our modes: autowrap off (a cell in the last column must not move the
// cursor on), lines 1 to 24 as the scroll region so that line 25 holds
// still, the colours, and a clear screen in them.
void take_over(std::string& out, TerminalView& v) {
  out += autowrap_off;
  const int bottom = scroll_bottom(v);
  if (bottom >= 2) {
    out += "\x1b[1;";
    append_number(out, bottom);
    out += 'r';
    v.cursor_row = v.cursor_column = 1;  // setting the region homes the cursor
  }
  out += cell_attributes;
  if (!v.caps.utf8) out += to_ascii;  // whatever set the last program left in force
  v.line_drawing = false;
  clear_terminal(out, v);
  v.taken_over = true;
}

// A clear followed by what the operation drew after it: erasing the
// terminal pays when fewer cells are left to draw than differ now.
bool clearing_pays(const TerminalView& v, const Screen& screen) {
  int to_draw = 0;
  int differing = 0;
  for (int r = 1; r <= shown_rows(v); ++r) {
    for (int c = 1; c <= shown_columns(v); ++c) {
      to_draw += v.caps.bce && screen.at(r, c) == Cell{} ? 0 : 1;
      differing += screen.at(r, c) == v.shown.at(r, c) ? 0 : 1;
    }
  }
  return to_draw < differing;
}

// Lines 1 to 24 scroll up by `n`: IND with the cursor on the region's
// bottom line.  On a terminal of fewer lines only the lines it shows
// scroll.  Scrolling everything away is left to the cell pass instead.
void scroll_terminal(std::string& out, TerminalView& v, int n) {
  const int bottom = scroll_bottom(v);
  if (n <= 0 || n >= bottom) return;
  if (v.cursor_row != bottom) {
    // Any column of the bottom line will do: the one the cursor is in, or
    // the first.
    std::string path = cursor_motion(v, bottom, 1);
    int column = 1;
    if (v.cursor_column > 1) {
      std::string straight = cursor_motion(v, bottom, v.cursor_column);
      if (straight.size() <= path.size()) path = std::move(straight), column = v.cursor_column;
    }
    out += path;
    v.cursor_row = bottom;
    v.cursor_column = column;
  }
  out += repeated(index_down, n);
  auto& cells = v.shown.cells;
  std::move(cells.begin() + n, cells.begin() + bottom, cells.begin());
  std::move(v.unpainted.begin() + n, v.unpainted.begin() + bottom, v.unpainted.begin());
  erase_rows(v, bottom - n + 1, bottom);
}

void send_differences(std::string& out, TerminalView& v, const Screen& screen) {
  const int rows = shown_rows(v);
  const int columns = shown_columns(v);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const Cell& want = screen.at(r, c);
      Cell& have = v.shown.at(r, c);
      bool& unpainted = v.unpainted[r - 1][c - 1];
      if (want == have && !unpainted) continue;
      move_cursor(out, v, r, c);
      append_glyph(out, v.caps, v.line_drawing, want.byte);
      have = want;
      unpainted = false;
      // In the terminal's last column the cursor stays on the row, but
      // terminals disagree on its column (autowrap is off).
      v.cursor_column = c < v.size.columns ? c + 1 : 0;
    }
  }
}

// The model's cursor, or the nearest cell the terminal has.
void place_cursor(std::string& out, TerminalView& v, const Screen& screen) {
  move_cursor(out, v, std::min(screen.row, shown_rows(v)), std::min(screen.column, shown_columns(v)));
}

void show_cursor(std::string& out, TerminalView& v, bool visible) {
  const int want = visible ? 1 : 0;
  if (v.cursor_shown == want) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  v.cursor_shown = want;
}

void update_cells(std::string& out, TerminalView& v, const Screen& screen, std::span<const Change> changes) {
  bool cleared = false;
  int scrolls = 0;
  int bells = 0;
  for (const Change& ch : changes) {
    if (ch.kind == ChangeKind::Clear) cleared = true, scrolls = 0;
    if (ch.kind == ChangeKind::Scroll) ++scrolls;
    if (ch.kind == ChangeKind::Bell) ++bells;
  }
  // Scrolls after the last clear move blank lines: nothing to send.
  if (!v.taken_over)
    take_over(out, v);
  else if (cleared && clearing_pays(v, screen))
    clear_terminal(out, v);
  else if (!cleared)
    scroll_terminal(out, v, scrolls);
  send_differences(out, v, screen);
  out.append(static_cast<std::size_t>(bells), '\a');
}

}  // namespace

int scroll_bottom(const TerminalView& view) { return std::min(scroll_rows, shown_rows(view)); }

std::string cursor_motion(const TerminalView& v, int row, int column) {
  std::string best = full_address(row, column);
  if (v.cursor_row < 1) return best;
  const int r = v.cursor_row;
  const int c = v.cursor_column;
  // A move down never reaches or crosses the bottom margin from above it:
  // it would stop there or scroll.
  const bool down = row > r && row <= scroll_bottom(v);
  struct Vertical {
    std::string bytes;
    int column;
  } ways[5];
  int n = 0;
  if (row == r) {
    ways[n++] = {"", c};
  } else {
    ways[n++] = {with_count(row, 'd'), c};  // VPA
    if (row < r) ways[n++] = {with_count(r - row, 'A'), c};
    if (down) {
      ways[n++] = {with_count(row - r, 'B'), c};
      ways[n++] = {repeated(index_down, row - r), c};
      if (v.line_feed != LineFeed::Unknown)
        ways[n++] = {std::string(static_cast<std::size_t>(row - r), '\n'), after_line_feed(v, c)};
    }
  }
  for (int i = 0; i < n; ++i) {
    if (ways[i].bytes.size() >= best.size()) continue;
    keep_shorter(best, ways[i].bytes + along_row(v, row, ways[i].column, column));
  }
  return best;
}

std::string render_update(TerminalView& view, const Screen& screen,
                          std::span<const Change> changes) {
  std::string out;
  if (!screen.cursor_visible) show_cursor(out, view, false);
  update_cells(out, view, screen, changes);
  if (screen.cursor_visible) {
    place_cursor(out, view, screen);
    show_cursor(out, view, true);
  }
  return out;
}

std::string render_repaint(TerminalView& view, const Screen& screen, TerminalSize size) {
  view.size = size;
  view.taken_over = false;
  view.cursor_row = view.cursor_column = 0;
  view.cursor_shown = -1;
  return render_update(view, screen, {});
}

std::string render_hand_back(TerminalView& view, const Screen& screen) {
  if (!view.taken_over) return {};
  std::string out;
  update_cells(out, view, screen, {});
  if (scroll_bottom(view) >= 2) {
    out += "\x1b[r";  // the whole screen scrolls again; this homes the cursor
    view.cursor_row = view.cursor_column = 1;
  }
  place_cursor(out, view, screen);
  if (view.line_drawing) out += to_ascii;
  view.line_drawing = false;
  out += autowrap_on;
  out += "\x1b[0m";
  show_cursor(out, view, true);
  view.taken_over = false;
  return out;
}

std::string render_line_end(TerminalView& view) {
  if (view.cursor_row == 0 || view.cursor_column <= 1) return {};
  view.cursor_row = std::min(view.cursor_row + 1, view.size.rows);
  view.cursor_column = 1;
  return view.line_feed == LineFeed::Unknown ? "\x1b" "E" : "\r\n";
}

std::string_view render_mode_reset() {
  // The scroll region's reset homes the cursor: save and restore it
  // around.  The ASCII set again, in case the crash came between box lines.
  return "\x1b" "7" "\x1b[r" "\x1b" "8" "\x1b(B\x1b[?7h\x1b[0m\x1b[?25h\r\n";
}

}  // namespace vhf
