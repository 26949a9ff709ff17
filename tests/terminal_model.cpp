// Written from ECMA-48 and the VT100's manual, not from any emulator's
// source; it knows only what it needs and says what else it met.
#include "tests/terminal_model.h"

#include <algorithm>
#include <array>

#include "terminal/cp437_ascii.h"
#include "tests/cp437_table.h"

namespace vhf_test {
namespace {

using vhf::LineFeed;

// Only appends, so a caller that wants the sequence dropped must return itself; the others carry
// on with the move or write. Order matters: differs_from reports the first fault, the one nearest
// the cause.
void fault(TerminalModel& t, std::string what) { t.faults.push_back(std::move(what)); }

// What an erase or a scroll leaves: a blank in the pen's background with
// bce, in the default colours without.
ModelCell erased(const TerminalModel& t) {
  ModelCell blank;
  if (t.options.bce) {
    // The foreground goes along too, but differs_from checks a foreground only where a glyph other
    // than a blank is wanted, so on an erased cell just the background counts there.
    blank.foreground = t.pen.foreground;
    blank.background = t.pen.background;
  }
  return blank;
}

// Both ends are included, in 1-based columns. The cursor and past_edge stay as they were, so an
// erase never settles where the next character goes.
void erase(TerminalModel& t, int r, int from, int to) {
  for (int c = from; c <= to; ++c) t.at(r, c) = erased(t);
}

void scroll_up(TerminalModel& t) {
  // Runs from the top down so that each row is read before it is overwritten; the other direction
  // would copy the bottom row over the whole region. Rows outside top..bottom are not touched.
  for (int r = t.top; r < t.bottom; ++r)
    for (int c = 1; c <= t.columns; ++c) t.at(r, c) = t.at(r + 1, c);
  erase(t, t.bottom, 1, t.columns);
}

void scroll_down(TerminalModel& t) {
  // The mirror of scroll_up: from the bottom up, again so that each source row is still intact
  // when copied.
  for (int r = t.bottom; r > t.top; --r)
    for (int c = 1; c <= t.columns; ++c) t.at(r, c) = t.at(r - 1, c);
  erase(t, t.top, 1, t.columns);
}

// Down a line, scrolling at the bottom margin.  Below the region on the
// last line it cannot move: no program may count on that.  The column is
// kept, and with it whether it is known.
void index_down(TerminalModel& t) {
  // The margin is tested before the screen's edge: with a region of 1 to 24 on 25 rows, a feed on
  // row 24 scrolls and leaves the cursor there, while one on row 25 can do neither and is a fault.
  if (t.row == t.bottom) scroll_up(t);
  else if (t.row < t.rows) ++t.row;
  else fault(t, "line feed on the last line outside the scroll region");
}

void reverse_index(TerminalModel& t) {
  if (t.row == t.top) scroll_down(t);
  else if (t.row > 1) --t.row;
  else fault(t, "reverse index on the first line outside the scroll region");
}

// A move that counts from the cursor's column.
void from_known_column(TerminalModel& t, const char* what) {
  // Noted, then cleared: the move goes on from the last column, which is where `column` has stayed
  // since the write.
  if (t.past_edge) fault(t, std::string(what) + " from the column after writing the last one");
  t.past_edge = false;
}

// Maps a byte of the line-drawing set to its Unicode character, the table starting at 0x5F: 'q' is
// 0x71, index 18, U+2500. Other characters pass through unchanged. shown_glyph uses the same
// table, so what is wanted and what is drawn compare as equal code points.
char32_t dec_graphic(char32_t c) {
  static constexpr std::array<char32_t, 32> set = {
      U'\u00A0', U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
      U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C',
      U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534',
      U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};
  return c >= 0x5F && c <= 0x7E ? set[c - 0x5F] : c;
}

void put(TerminalModel& t, char32_t c) {
  // The wrap is put off until another character comes: writing column 80 of 80 leaves the cursor
  // there with past_edge set, and only the next write moves to column 1 a line down, scrolling if
  // need be. With autowrap off that write is a fault and lands on the last column again.
  if (t.past_edge) {
    if (t.autowrap) {
      t.column = 1;
      index_down(t);
    } else {
      fault(t, "a write from the column after writing the last one");
    }
    t.past_edge = false;
  }
  // The pen supplies colours and attributes; its own glyph is replaced just below.
  ModelCell cell = t.pen;
  const bool drawn = t.line_drawing && c >= 0x5F && c <= 0x7E;
  cell.glyph = t.line_drawing ? dec_graphic(c) : c;
  cell.line_drawing = drawn;
  t.at(t.row, t.column) = cell;
  if (t.column < t.columns) ++t.column;
  else t.past_edge = true;
}

// Splits at semicolons, an omitted number counting as 0: "" gives {0}, ";5" gives {0, 5} and "5;"
// gives {5, 0}. The result is therefore empty only after a fault, which is how control_sequence
// tells the two apart.
std::vector<int> parameters(TerminalModel& t, std::string_view p) {
  std::vector<int> n;
  std::size_t at = 0;
  // `<=` rather than `<`, so that an empty string and a trailing semicolon still yield their last,
  // omitted parameter.
  while (at <= p.size()) {
    const std::size_t semi = std::min(p.find(';', at), p.size());
    int value = 0;
    for (char d : p.substr(at, semi - at)) {
      if (d < '0' || d > '9') {
        fault(t, "parameter byte " + std::string(1, d));
        return {};
      }
      // Capped at each digit, so a long run of digits cannot overflow the int; the cap is far
      // beyond a usual screen size, so such an address is still reported as outside it.
      value = std::min(value * 10 + (d - '0'), 100000);
    }
    n.push_back(value);
    at = semi + 1;
  }
  return n;
}

// Applies the codes from left to right, so "0;1;37" resets the pen first and then sets bold and
// foreground 7. A bare ESC [ m arrives as {0} and resets too. Cells already written keep their
// looks.
void select_graphic_rendition(TerminalModel& t, const std::vector<int>& n) {
  for (int p : n) {
    ModelCell& pen = t.pen;
    if (p == 0) pen = ModelCell{};
    else if (p == 1 || p == 22) pen.bold = p == 1;
    else if (p == 4 || p == 24) pen.underline = p == 4;
    else if (p == 5 || p == 25) pen.blink = p == 5;
    else if (p == 7 || p == 27) pen.reverse = p == 7;
    else if (p >= 30 && p <= 37) pen.foreground = p - 30;
    else if (p == 39) pen.foreground = default_colour;
    else if (p >= 40 && p <= 47) pen.background = p - 40;
    else if (p == 49) pen.background = default_colour;
    else fault(t, "SGR " + std::to_string(p));
  }
}

// An address: outside the screen is a fault, and the terminal stops at
// its edge.
void address(TerminalModel& t, int r, int c, const char* what) {
  if (r > t.rows || c > t.columns)
    fault(t, std::string(what) + " outside the screen: " + std::to_string(r) + "," + std::to_string(c));
  // Just the upper edge needs a clamp: the callers pass a cursor position or a parameter already
  // raised to at least 1.
  t.row = std::min(r, t.rows);
  t.column = std::min(c, t.columns);
  t.past_edge = false;
}

// A relative move that an edge or a margin would cut short is a fault.
void move_by(TerminalModel& t, int& position, int by, int low, int high, const char* what) {
  if (position + by < low || position + by > high) fault(t, std::string(what) + " cut short at an edge or a margin");
  // `position` is the model's own row or column, changed in place. From row 3 with the top margin
  // at 1, five lines up is a fault and ends on row 1. past_edge is not touched here; the column
  // moves clear it beforehand through from_known_column.
  position = std::clamp(position + by, low, high);
}

void control_sequence(TerminalModel& t, std::string_view body, char final) {
  const bool is_private = !body.empty() && body[0] == '?';
  if (is_private) body.remove_prefix(1);
  // The list holds the bytes from 0x20 to 0x3F other than digits and the semicolon, so past this
  // point the body is plain numbers. A leading '?' has been taken off already; a second one is
  // caught here.
  if (body.find_first_of(" !\"#$%&'()*+,-./<=>?:") != std::string_view::npos) {
    fault(t, "CSI with intermediate or private bytes: " + std::string(body) + final);
    return;
  }
  const std::vector<int> n = parameters(t, body);
  if (n.empty()) return;
  // Moves and addresses take 0 or an omitted number as 1. ED, EL and SGR, where 0 has a meaning of
  // its own, read `n` directly.
  const int first = n[0] > 0 ? n[0] : 1;
  const int second = n.size() > 1 && n[1] > 0 ? n[1] : 1;
  if (is_private) {
    if (final != 'h' && final != 'l') return fault(t, "private CSI ?" + std::string(body) + final);
    for (int mode : n) {
      if (mode == 7) t.autowrap = final == 'h';
      else if (mode == 25) t.cursor_visible = final == 'h';
      else fault(t, "private mode " + std::to_string(mode));
    }
    return;
  }
  switch (final) {
    // A margin stops the cursor only if it starts on the inner side of it: from a row above the
    // region the limit is row 1, otherwise the top margin. CUD does the same with the bottom
    // margin.
    case 'A': return move_by(t, t.row, -first, t.row >= t.top ? t.top : 1, t.rows, "CUU");
    case 'B': return move_by(t, t.row, first, 1, t.row <= t.bottom ? t.bottom : t.rows, "CUD");
    case 'C':
      from_known_column(t, "CUF");
      return move_by(t, t.column, first, 1, t.columns, "CUF");
    case 'D':
      from_known_column(t, "CUB");
      return move_by(t, t.column, -first, 1, t.columns, "CUB");
    case 'G': return address(t, t.row, first, "CHA");
    case 'd': {
      const bool unknown_column = t.past_edge;  // a line address keeps the column as it was
      address(t, first, t.column, "VPA");
      t.past_edge = unknown_column;
      return;
    }
    case 'H':
    case 'f': return address(t, first, second, "CUP");
    case 'r': {
      const int b = n.size() > 1 && n[1] > 0 ? n[1] : t.rows;
      // No parameters: the whole screen, whatever its height.
      if (!body.empty() && (first >= b || b > t.rows)) return fault(t, "scroll region " + std::string(body));
      // A bad region has returned by now, leaving the old margins and cursor in place. A good one
      // also sends the cursor to 1,1, so a program must address it again afterwards.
      t.top = body.empty() ? 1 : first;
      t.bottom = b;
      return address(t, 1, 1, "DECSTBM");
    }
    case 'J': {
      const int mode = n[0];
      if (mode > 2) return fault(t, "ED " + std::to_string(mode));
      // Mode 2 runs both this block and the next, clearing the cursor's row twice to the same
      // effect. The cursor's own cell goes in modes 0 and 1 alike.
      if (mode == 0 || mode == 2) {
        erase(t, t.row, mode == 0 ? t.column : 1, t.columns);
        for (int r = t.row + 1; r <= t.rows; ++r) erase(t, r, 1, t.columns);
      }
      if (mode == 1 || mode == 2) {
        for (int r = 1; r < t.row; ++r) erase(t, r, 1, t.columns);
        erase(t, t.row, 1, mode == 1 ? t.column : t.columns);
      }
      return;
    }
    case 'K': {
      const int mode = n[0];
      if (mode == 0) erase(t, t.row, t.column, t.columns);
      else if (mode == 1) erase(t, t.row, 1, t.column);
      else if (mode == 2) erase(t, t.row, 1, t.columns);
      else fault(t, "EL " + std::to_string(mode));
      return;
    }
    // Erases `first` cells from the cursor on, cut off at the edge without a fault: 5 from column
    // 78 of 80 clears 78 to 80.
    case 'X': return erase(t, t.row, t.column, std::min(t.column + first - 1, t.columns));
    case 'm': return select_graphic_rendition(t, n);
    default: fault(t, "CSI " + std::string(body) + final);
  }
}

// A whole escape sequence in `p` when this returns true.
bool sequence_complete(std::string_view p) {
  if (p.size() < 2) return false;
  // The size test is needed because '[' itself lies in the range of final bytes: without it, ESC [
  // would count as whole before its parameters came.
  if (p[1] == '[') return p.size() > 2 && p.back() >= 0x40 && p.back() <= 0x7E;
  if (p[1] == '(') return p.size() == 3;
  return true;
}

void escape_sequence(TerminalModel& t, std::string_view p) {
  // Strips ESC, '[' and the final byte: "ESC [ 1;5 H" is 6 bytes, so the body is the 3 bytes
  // "1;5". Relies on sequence_complete having required at least 3.
  if (p[1] == '[') return control_sequence(t, p.substr(2, p.size() - 3), p.back());
  if (p == "\x1b(0") t.line_drawing = true;
  else if (p == "\x1b(B") t.line_drawing = false;
  else if (p == "\x1b" "D") index_down(t);
  else if (p == "\x1b" "E") {  // NEL: an index, then the first column
    index_down(t);
    t.column = 1;
    t.past_edge = false;
  } else if (p == "\x1b" "M") reverse_index(t);
  else fault(t, "escape sequence ESC " + std::string(p.substr(1)));
}

void line_feed(TerminalModel& t) {
  // Checked before the move, while the row still tells whether it will scroll. ESC D goes straight
  // to index_down and so is not subject to this.
  if (t.options.scroll_by_index_only && !t.autowrap && t.row == t.bottom) fault(t, "a scroll by line feed");
  index_down(t);
  if (t.options.line_feed == LineFeed::Returns) {
    t.column = 1;
    t.past_edge = false;
  }
}

void control(TerminalModel& t, unsigned char b) {
  if ((b == '\r' || b == '\n') && t.options.line_feed == LineFeed::Unknown)
    fault(t, "CR or LF where the output settings are not known");
  switch (b) {
    case 0x07: ++t.bells; return;
    case 0x08:
      from_known_column(t, "BS");
      if (t.column == 1) return fault(t, "backspace in the first column");
      --t.column;
      return;
    case 0x09:
      from_known_column(t, "TAB");
      // Stops lie at columns 9, 17, 25 and so on: columns 1 to 8 go to 9, column 9 to 17. On 80
      // columns, 73 and beyond stay within the last column.
      t.column = std::min(t.columns, (t.column - 1) / 8 * 8 + 9);
      return;
    case 0x0A: return line_feed(t);
    case 0x0D:
      t.column = 1;
      t.past_edge = false;
      return;
    default: fault(t, "control byte " + std::to_string(b));
  }
}

// The code point of a whole UTF-8 sequence, or -1 if it is malformed.
long utf8_code_point(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  // 0 marks a byte that cannot lead; as `s` is never empty here, the size test below then rejects
  // it. 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upward would exceed U+10FFFF.
  const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length != s.size()) return -1;
  // Keeps the lead's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. E2 95 94 gives 2, then 0x95,
  // then U+2554.
  long cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (b & 0x3F);
  }
  const long least[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms by the least value each length may carry, then surrogates and values
  // beyond Unicode.
  if (cp < least[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
  return cp;
}

// Counts on feed having let through only leads from 0xC2 to 0xF4.
std::size_t utf8_length(unsigned char lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | u >> 6);
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | u >> 12);
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | u >> 18);
    out += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

// Cells begin with the fill glyph in default colours, not on black, so a program that leaves part
// of the screen unpainted is found out by differs_from.
TerminalModel::TerminalModel(int r, int c, ModelOptions o)
    : options(o), rows(r), columns(c), cells(static_cast<std::size_t>(r * c)), bottom(r) {
  for (ModelCell& cell : cells) cell.glyph = o.fill;
}

// Works a byte at a time and keeps an unfinished sequence in `pending`, so the bytes may be cut
// anywhere between calls. The first byte of `pending` tells which kind is open: ESC for an escape
// sequence, otherwise a UTF-8 lead.
void feed(TerminalModel& t, std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    std::string& p = t.pending;
    if (!p.empty() && p[0] == '\x1b') {
      p += ch;
      if (p.size() > 2 && p[1] == '[' && (b < 0x20 || b > 0x7E)) {
        fault(t, "control byte inside a CSI");
        p.clear();
      } else if (sequence_complete(p)) {
        const std::string s = p;  // copied: g++ 12 at -O2 warns falsely on a moved-from short string
        // Cleared before acting, so the next byte starts afresh whatever escape_sequence makes of
        // this one.
        p.clear();
        escape_sequence(t, s);
      }
      continue;
    }
    if (!p.empty()) {  // inside a UTF-8 character
      p += ch;
      if (p.size() < utf8_length(static_cast<unsigned char>(p[0]))) continue;
      const long cp = utf8_code_point(p);
      p.clear();
      // One test for two cases: -1 for malformed input, and 0x80 to 0x9F, the C1 controls, which
      // UTF-8 can carry as C2 80 to C2 9F.
      if (cp < 0xA0) fault(t, "malformed UTF-8 or a C1 control");
      else put(t, static_cast<char32_t>(cp));
      continue;
    }
    if (b >= 0x80 && !t.options.utf8) {
      fault(t, "a byte above 0x7F on a terminal that is not UTF-8");
    } else if (b >= 0x80 && (b < 0xC2 || b > 0xF4)) {
      fault(t, "a byte that starts no UTF-8 character: " + std::to_string(b));
    } else if (b == 0x1B || b >= 0x80) {
      p += ch;
    } else if (b < 0x20 || b == 0x7F) {
      control(t, b);
    } else {
      put(t, b);
    }
  }
}

void resize(TerminalModel& t, int rows, int columns) {
  std::vector<ModelCell> cells(static_cast<std::size_t>(rows * columns));
  // Must run before the model's size changes: t.at finds the old cells by the old column count,
  // while the new index uses the new one.
  for (int r = 1; r <= std::min(rows, t.rows); ++r)
    for (int c = 1; c <= std::min(columns, t.columns); ++c)
      cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))] = t.at(r, c);
  t.cells = std::move(cells);
  t.rows = rows;
  t.columns = columns;
  t.top = 1;
  t.bottom = rows;
  t.row = std::min(t.row, rows);
  t.column = std::min(t.column, columns);
  t.past_edge = false;
}

std::string row_text(const TerminalModel& t, int r) {
  std::string s;
  for (int c = 1; c <= t.columns; ++c) append_utf8(s, t.at(r, c).glyph);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

char32_t shown_glyph(std::uint8_t byte, bool utf8) {
  if (utf8) return published_cp437[byte];
  const vhf::AsciiGlyph g = vhf::cp437_ascii(byte);
  return g.line_drawing != 0 ? dec_graphic(static_cast<unsigned char>(g.line_drawing))
                             : static_cast<char32_t>(static_cast<unsigned char>(g.ascii));
}

std::string differs_from(const TerminalModel& t, const vhf::Screen& s) {
  // Faults come before the cells, since a wrong cell may be no more than the result of one.
  if (!t.faults.empty()) return t.faults.front();
  if (!t.pending.empty()) return "an unfinished sequence";
  for (int r = 1; r <= t.rows; ++r) {
    for (int c = 1; c <= t.columns; ++c) {
      const ModelCell& have = t.at(r, c);
      const bool in_model = r <= vhf::screen_rows && c <= vhf::screen_columns;
      const char32_t want = in_model ? shown_glyph(s.at(r, c).byte, t.options.utf8) : U' ';
      // The tests run in order and the first to hold names the trouble. An erased cell in the
      // default background is -1, not 0, and so is "not on black"; foreground and the other
      // attributes count only where a character shows.
      const char* wrong = have.glyph != want                                   ? "another character"
                          : in_model && (have.background != 0 || have.reverse) ? "not on black"
                          : want != U' ' && (have.foreground != 7 || have.bold || have.underline || have.blink)
                              ? "not in light grey"
                              : nullptr;
      if (wrong != nullptr) {
        std::string shown, wanted;
        append_utf8(shown, have.glyph);
        append_utf8(wanted, want);
        return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + wrong + " ('" + shown +
               "', the screen '" + wanted + "')";
      }
    }
  }
  if (t.cursor_visible != s.cursor_visible) return "cursor visibility";
  if (s.cursor_visible) {
    // The screen may be larger than the terminal, so the wanted place is clipped as the cells
    // were. Even in the right column, past_edge is a difference, because the next character would
    // not simply land there.
    const int want_row = std::min(s.row, t.rows), want_column = std::min(s.column, t.columns);
    if (t.row != want_row || t.column != want_column || t.past_edge)
      return "cursor at " + std::to_string(t.row) + "," + std::to_string(t.column) + (t.past_edge ? " (past it)" : "") +
             " instead of " + std::to_string(want_row) + "," + std::to_string(want_column);
  }
  return {};
}

}  // namespace vhf_test
