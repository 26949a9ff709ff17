// Rendering the screen model on a VT100-style terminal.  The terminal is
// kept as a shadow copy; an update scrolls the shadow the way the terminal
// scrolls and then sends only the cells that still differ, so a reply
// typed at the bottom line costs one scroll and a few cells, not a screen.
#include "ports/terminal_render.h"

#include <algorithm>

#include "console/cp437.h"

namespace vhf {
namespace {

// Light grey on black, the one colour pair of every cell.
constexpr std::string_view cell_attributes = "\x1b[0;37;40m";
constexpr std::string_view autowrap_off = "\x1b[?7l";
constexpr std::string_view autowrap_on = "\x1b[?7h";

int shown_rows(const TerminalView& v) { return std::clamp(v.size.rows, 1, screen_rows); }
int shown_columns(const TerminalView& v) { return std::clamp(v.size.columns, 1, screen_columns); }

void append_number(std::string& out, int n) { out += std::to_string(n); }

void move_cursor(std::string& out, TerminalView& v, int row, int column) {
  if (v.cursor_row == row && v.cursor_column == column) return;
  out += "\x1b[";
  append_number(out, row);
  out += ';';
  append_number(out, column);
  out += 'H';
  v.cursor_row = row;
  v.cursor_column = column;
}

void blank_shadow(TerminalView& v) {
  for (auto& row : v.shown.cells) row.fill(Cell{});
}

void clear_terminal(std::string& out, TerminalView& v) {
  // The attributes first: an erase fills with the current background.
  out += cell_attributes;
  out += "\x1b[2J";
  blank_shadow(v);
}

// Lines 1 to 24 scroll up by `n`, with line 25 held still by the scroll
// region.  On a terminal of fewer lines only the lines it shows scroll.
// Scrolling everything away is left to the cell pass instead.
void scroll_terminal(std::string& out, TerminalView& v, int n) {
  const int region = std::min(scroll_rows, shown_rows(v));
  if (n <= 0 || n >= region) return;
  out += "\x1b[1;";
  append_number(out, region);
  out += 'r';  // also homes the cursor
  v.cursor_row = v.cursor_column = 0;
  move_cursor(out, v, region, 1);
  for (int i = 0; i < n; ++i) out += "\x1b" "D";  // index: at the bottom margin it scrolls
  auto& cells = v.shown.cells;
  std::move(cells.begin() + n, cells.begin() + region, cells.begin());
  for (int r = region - n; r < region; ++r) cells[r].fill(Cell{});
}

int digits(int n) { return n >= 10 ? 2 : 1; }

// Reaches column `column` of the cursor's row by writing again the few
// unchanged cells in between, when that is shorter than a cursor move (the
// words of a line are mostly one blank apart).
bool write_through_gap(std::string& out, TerminalView& v, int row, int column) {
  if (v.cursor_row != row || v.cursor_column < 1 || v.cursor_column >= column) return false;
  const std::size_t move_length = static_cast<std::size_t>(4 + digits(row) + digits(column));
  std::string gap;
  for (int c = v.cursor_column; c < column && gap.size() < move_length; ++c)
    append_cp437_utf8(gap, v.shown.at(row, c).byte);
  if (gap.size() >= move_length) return false;
  out += gap;
  v.cursor_column = column;
  return true;
}

void send_differences(std::string& out, TerminalView& v, const Screen& screen) {
  const int rows = shown_rows(v);
  const int columns = shown_columns(v);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const Cell& want = screen.at(r, c);
      Cell& have = v.shown.at(r, c);
      if (want == have) continue;
      if (!write_through_gap(out, v, r, c)) move_cursor(out, v, r, c);
      append_cp437_utf8(out, want.byte);
      have = want;
      // In the terminal's last column the cursor stays put (autowrap is
      // off); elsewhere it moves on by the one cell written.
      if (c < v.size.columns)
        v.cursor_column = c + 1;
      else
        v.cursor_row = v.cursor_column = 0;
    }
  }
}

// The model's cursor, or the nearest cell the terminal has.
void place_cursor(std::string& out, TerminalView& v, const Screen& screen) {
  const int row = std::min(screen.row, shown_rows(v));
  const int column = std::min(screen.column, shown_columns(v));
  if (!write_through_gap(out, v, row, column)) move_cursor(out, v, row, column);
}

void update_cells(std::string& out, TerminalView& v, const Screen& screen,
                  std::span<const Change> changes) {
  bool cleared = !v.taken_over;
  int scrolls = 0;
  int bells = 0;
  for (const Change& ch : changes) {
    if (ch.kind == ChangeKind::Clear) cleared = true, scrolls = 0;
    if (ch.kind == ChangeKind::Scroll) ++scrolls;
    if (ch.kind == ChangeKind::Bell) ++bells;
  }
  if (!v.taken_over) {
    out += autowrap_off;  // a cell in the last column must not move the cursor on
    v.taken_over = true;
  }
  // Scrolls after the last clear move blank lines: nothing to send.
  if (cleared)
    clear_terminal(out, v);
  else
    scroll_terminal(out, v, scrolls);
  send_differences(out, v, screen);
  out.append(static_cast<std::size_t>(bells), '\a');
  place_cursor(out, v, screen);
}

}  // namespace

std::string render_update(TerminalView& view, const Screen& screen,
                          std::span<const Change> changes) {
  std::string out;
  update_cells(out, view, screen, changes);
  const int visible = screen.cursor_visible ? 1 : 0;
  if (view.cursor_shown != visible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    view.cursor_shown = visible;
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
  out += "\x1b[r";  // the whole screen scrolls again; this homes the cursor
  view.cursor_row = view.cursor_column = 0;
  place_cursor(out, view, screen);
  out += autowrap_on;
  out += "\x1b[0m\x1b[?25h";
  view.taken_over = false;
  view.cursor_shown = 1;
  return out;
}

}  // namespace vhf
