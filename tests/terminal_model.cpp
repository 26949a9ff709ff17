// Written from ECMA-48 and the VT100's manual, not from any emulator's
// source; it knows only what it needs and says what else it met.
#include "terminal_model.h"

#include <algorithm>

namespace vhf_test {
namespace {

// What the VT100 line-drawing set shows for the letters we send.
std::string line_drawing_glyph(char letter) {
  switch (letter) {
    case 'j': return "┘";
    case 'k': return "┐";
    case 'l': return "┌";
    case 'm': return "└";
    case 'n': return "┼";
    case 'q': return "─";
    case 't': return "├";
    case 'u': return "┤";
    case 'v': return "┴";
    case 'w': return "┬";
    case 'x': return "│";
    default: return std::string(1, letter);
  }
}

ModelCell blank(const TerminalModel& t) {
  ModelCell c;
  if (t.bce) c.background = t.background;
  return c;
}

void erase(TerminalModel& t, int r, int from, int to) {
  for (int c = from; c <= to; ++c) t.cells[r - 1][c - 1] = blank(t);
}

void scroll_up(TerminalModel& t) {
  auto& cells = t.cells;
  std::rotate(cells.begin() + t.top - 1, cells.begin() + t.top, cells.begin() + t.bottom);
  erase(t, t.bottom, 1, t.columns);
}

void scroll_down(TerminalModel& t) {
  auto& cells = t.cells;
  std::rotate(cells.begin() + t.top - 1, cells.begin() + t.bottom - 1, cells.begin() + t.bottom);
  erase(t, t.top, 1, t.columns);
}

void index_down(TerminalModel& t) {
  t.wrap_pending = false;
  if (t.row == t.bottom)
    scroll_up(t);
  else if (t.row < t.rows)
    ++t.row;
}

void put_glyph(TerminalModel& t, const std::string& glyph, bool drawn) {
  if (t.wrap_pending) {
    t.column = 1;
    index_down(t);
  }
  ModelCell& cell = t.cells[t.row - 1][t.column - 1];
  cell.glyph = glyph;
  cell.line_drawing = drawn;
  cell.foreground = t.foreground;
  cell.background = t.background;
  if (t.column < t.columns)
    ++t.column;
  else if (t.autowrap)
    t.wrap_pending = true;
}

void move_to(TerminalModel& t, int r, int c) {
  t.row = std::clamp(r, 1, t.rows);
  t.column = std::clamp(c, 1, t.columns);
  t.wrap_pending = false;
}

std::vector<int> parameters(std::string_view p) {
  std::vector<int> out(1, 0);
  for (char ch : p) {
    if (ch == ';')
      out.push_back(0);
    else if (ch >= '0' && ch <= '9')
      out.back() = out.back() * 10 + (ch - '0');
  }
  return out;
}

void select_graphic_rendition(TerminalModel& t, const std::vector<int>& ps) {
  for (int p : ps) {
    if (p == 0) {
      t.foreground = t.background = default_colour;
    } else if (p >= 30 && p <= 37) {
      t.foreground = p - 30;
    } else if (p == 39) {
      t.foreground = default_colour;
    } else if (p >= 40 && p <= 47) {
      t.background = p - 40;
    } else if (p == 49) {
      t.background = default_colour;
    }
  }
}

bool private_mode(TerminalModel& t, std::string_view p, bool on) {
  if (p == "?7") return t.autowrap = on, true;
  if (p == "?25") return t.cursor_shown = on, true;
  return false;
}

// A control sequence: ESC [, parameters, a final byte.
bool control_sequence(TerminalModel& t, std::string_view params, char final) {
  const std::vector<int> ps = parameters(params);
  const int n = std::max(ps[0], 1);
  const bool plain = params.empty() || params[0] != '?';
  if (!plain) {
    if (final == 'h' || final == 'l') return private_mode(t, params, final == 'h');
    return false;
  }
  switch (final) {
    case 'H':
    case 'f': move_to(t, n, ps.size() > 1 ? std::max(ps[1], 1) : 1); return true;
    case 'A': move_to(t, t.row >= t.top ? std::max(t.row - n, t.top) : t.row - n, t.column); return true;
    case 'B': move_to(t, t.row <= t.bottom ? std::min(t.row + n, t.bottom) : t.row + n, t.column); return true;
    case 'C': move_to(t, t.row, t.column + n); return true;
    case 'D': move_to(t, t.row, t.column - n); return true;
    case 'G': move_to(t, t.row, n); return true;
    case 'd': move_to(t, n, t.column); return true;
    case 'J':
      if (ps[0] == 2) {
        for (int r = 1; r <= t.rows; ++r) erase(t, r, 1, t.columns);
      } else if (ps[0] == 0) {
        erase(t, t.row, t.column, t.columns);
        for (int r = t.row + 1; r <= t.rows; ++r) erase(t, r, 1, t.columns);
      } else {
        for (int r = 1; r < t.row; ++r) erase(t, r, 1, t.columns);
        erase(t, t.row, 1, t.column);
      }
      return true;
    case 'K':
      if (ps[0] == 0) erase(t, t.row, t.column, t.columns);
      if (ps[0] == 1) erase(t, t.row, 1, t.column);
      if (ps[0] == 2) erase(t, t.row, 1, t.columns);
      return true;
    case 'X': erase(t, t.row, t.column, std::min(t.column + n - 1, t.columns)); return true;
    case 'm': select_graphic_rendition(t, ps); return true;
    case 'r': {
      const int top = std::max(ps[0], 1);
      const int bottom = ps.size() > 1 && ps[1] > 0 ? std::min(ps[1], t.rows) : t.rows;
      if (top >= bottom) return true;  // ignored, as a terminal does
      t.top = top;
      t.bottom = bottom;
      move_to(t, 1, 1);
      return true;
    }
    default: return false;
  }
}

void control_byte(TerminalModel& t, unsigned char b) {
  switch (b) {
    case '\r': t.column = 1, t.wrap_pending = false; break;
    case '\n': index_down(t); break;
    case '\b': move_to(t, t.row, t.column - 1); break;
    case '\a': ++t.bells; break;
    case '\t': move_to(t, t.row, ((t.column - 1) / 8 + 1) * 8 + 1); break;
    default: t.not_understood.push_back(std::string(1, static_cast<char>(b)));
  }
}

// The open escape sequence is complete: act on it.  False while it is
// still open.
bool escape_complete(TerminalModel& t) {
  const std::string& p = t.pending;
  if (p.size() < 2) return false;
  bool known = true;
  if (p[1] == '[') {
    const char last = p.back();
    if (p.size() == 2 || last < 0x40 || last > 0x7E) return false;
    known = control_sequence(t, std::string_view(p).substr(2, p.size() - 3), last);
  } else if (p[1] == '(') {
    if (p.size() < 3) return false;
    if (p[2] == '0') t.line_drawing = true;
    else if (p[2] == 'B') t.line_drawing = false;
    else known = false;
  } else if (p[1] == 'D') {
    index_down(t);
  } else if (p[1] == 'M') {
    t.wrap_pending = false;
    if (t.row == t.top) scroll_down(t);
    else if (t.row > 1) --t.row;
  } else {
    known = false;
  }
  if (!known) t.not_understood.push_back(p);
  t.pending.clear();
  return true;
}

int utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

TerminalModel::TerminalModel(int rows_, int columns_, bool utf8_, bool bce_)
    : rows(rows_), columns(columns_), utf8(utf8_), bce(bce_),
      cells(static_cast<std::size_t>(rows_), std::vector<ModelCell>(static_cast<std::size_t>(columns_))),
      bottom(rows_) {}

void feed(TerminalModel& t, std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (!t.pending.empty() && t.pending[0] == '\x1b') {
      t.pending += ch;
      escape_complete(t);
    } else if (!t.pending.empty()) {
      t.pending += ch;  // the rest of a UTF-8 character
      if (static_cast<int>(t.pending.size()) == utf8_length(static_cast<unsigned char>(t.pending[0]))) {
        put_glyph(t, t.pending, false);
        t.pending.clear();
      }
    } else if (b == 0x1B) {
      t.pending = ch;
    } else if (b < 0x20 || b == 0x7F) {
      control_byte(t, b);
    } else if (b >= 0x80 && !t.utf8) {
      // A C1 control to such a terminal, or a character it cannot know.
      t.not_understood.push_back(std::string(1, ch));
    } else if (b >= 0x80) {
      t.pending = ch;
    } else {
      put_glyph(t, t.line_drawing ? line_drawing_glyph(ch) : std::string(1, ch), t.line_drawing);
    }
  }
}

std::string row_text(const TerminalModel& t, int r) {
  std::string s;
  for (const ModelCell& c : t.cells[r - 1]) s += c.glyph;
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace vhf_test
