/*
 * Interprets a byte stream as a strict terminal would and compares the resulting grid of cells
 * with the program's screen model. `vt_feed` collects an escape sequence or a UTF-8 character in
 * `pending` until it is whole, then hands it on to be run as a cursor move, an erase, a mode
 * change or a glyph. Anything unsupported becomes an entry in `faults`, and parsing carries on, so
 * `vt_differs_from` must look at `faults` and `pending` before it compares cells. Because
 * `pending` lives in the terminal, a sequence may be split between two calls of `vt_feed`.
 */
#include "fuzz/vt100_model.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"
#include "terminal/cp437_ascii.h"

namespace vhf::fuzz {
namespace {

void fault(Vt100& vt, std::string what) { vt.faults.push_back(std::move(what)); }

// What an erase or a scroll leaves: a blank in the pen's background on a
// terminal with background-colour erase, in the default colours without.
VtCell erased(const Vt100& vt) {
  // Only the colours come from the pen. Bold, underline, blink and reverse stay off, so an erase
  // under a reverse pen still leaves a plain blank.
  VtCell blank{U' '};
  if (vt.bce) {
    blank.foreground = vt.pen.foreground;
    blank.background = vt.pen.background;
  }
  return blank;
}

// The lines from `from` to the bottom margin move up by one; a blank line
// in the pen's colours comes in at the bottom.
void scroll_up(Vt100& vt) {
  // Copying runs from the top margin down, so each source line is still unchanged when it is read.
  // With a region of one line nothing is copied and that line is just blanked.
  for (int r = vt.top; r < vt.bottom; ++r)
    for (int c = 1; c <= vt.columns; ++c) vt.at(r, c) = vt.at(r + 1, c);
  for (int c = 1; c <= vt.columns; ++c) vt.at(vt.bottom, c) = erased(vt);
}

void scroll_down(Vt100& vt) {
  // The copy runs from the bottom up here, since going the other way would repeat the top line
  // through the whole region.
  for (int r = vt.bottom; r > vt.top; --r)
    for (int c = 1; c <= vt.columns; ++c) vt.at(r, c) = vt.at(r - 1, c);
  for (int c = 1; c <= vt.columns; ++c) vt.at(vt.top, c) = erased(vt);
}

// Index: down a line, scrolling at the bottom margin.  Below the region on
// the last line it cannot move: no renderer may count on that.
void index_down(Vt100& vt) {
  // An index cancels a delayed wrap even when the cursor cannot move, so the next character
  // overwrites the last column instead of wrapping.
  vt.wrap_pending = false;
  if (vt.row == vt.bottom) scroll_up(vt);
  else if (vt.row < vt.rows) ++vt.row;
  else fault(vt, "line feed on the last line outside the scroll region");
}

void erase(Vt100& vt, int r, int from, int to) {
  for (int c = from; c <= to; ++c) vt.at(r, c) = erased(vt);
}

// The table covers 0x5F to 0x7E, and other characters pass unchanged. For example "q" is 0x71,
// index 18, the horizontal line U+2500.
char32_t dec_graphic(char32_t c) {
  static constexpr std::array<char32_t, 32> set = {
      U'\u00A0', U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
      U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C',
      U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534',
      U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};
  return c >= 0x5F && c <= 0x7E ? set[c - 0x5F] : c;
}

// The wrap is delayed: on 80 columns the 80th character leaves the cursor at column 80 with
// `wrap_pending` set, and only the 81st moves to the next line, scrolling if need be. This lets a
// full last line be written without a scroll. With autowrap off, further characters overwrite the
// last column.
void put(Vt100& vt, char32_t c) {
  if (vt.wrap_pending) {
    vt.column = 1;
    index_down(vt);
  }
  VtCell cell = vt.pen;
  cell.glyph = vt.line_drawing ? dec_graphic(c) : c;
  vt.at(vt.row, vt.column) = cell;
  if (vt.column < vt.columns) ++vt.column;
  else if (vt.autowrap) vt.wrap_pending = true;
}

// An omitted number reads as 0, so "" gives {0} and "5;" gives {5, 0}. An empty result therefore
// means a bad byte was found and already noted.
std::vector<int> parameters(Vt100& vt, std::string_view p) {
  std::vector<int> n;
  std::size_t at = 0;
  while (at <= p.size()) {
    const std::size_t semi = std::min(p.find(';', at), p.size());
    const std::string_view part = p.substr(at, semi - at);
    int value = 0;
    for (char d : part) {
      if (d < '0' || d > '9') {
        fault(vt, "parameter byte " + std::string(1, d));
        return {};
      }
      // The cap keeps long digit strings from overflowing: the largest value before it is applied
      // is 100000 * 10 + 9.
      value = std::min(value * 10 + (d - '0'), 100000);
    }
    n.push_back(value);
    at = semi + 1;
  }
  return n;
}

// Parameters apply in order, so "31;0" ends in the default colours. Those are -1, not 7 on 0, so
// text written straight after a reset fails the comparison in `vt_differs_from`.
void select_graphic_rendition(Vt100& vt, const std::vector<int>& n) {
  for (int p : n) {
    VtCell& pen = vt.pen;
    if (p == 0) pen = VtCell{};
    else if (p == 1) pen.bold = true;
    else if (p == 22) pen.bold = false;
    else if (p == 4 || p == 24) pen.underline = p == 4;
    else if (p == 5 || p == 25) pen.blink = p == 5;
    else if (p == 7 || p == 27) pen.reverse = p == 7;
    else if (p >= 30 && p <= 37) pen.foreground = p - 30;
    else if (p == 39) pen.foreground = -1;
    else if (p >= 40 && p <= 47) pen.background = p - 40;
    else if (p == 49) pen.background = -1;
    else fault(vt, "SGR " + std::to_string(p));
  }
}

// A bad target leaves the cursor where it was instead of clamping it as a terminal would, so the
// fault names the move that went wrong.
void move_to(Vt100& vt, int r, int c, std::string_view what) {
  if (r < 1 || r > vt.rows || c < 1 || c > vt.columns) {
    fault(vt, std::string(what) + " outside the screen: " + std::to_string(r) + "," + std::to_string(c));
    return;
  }
  vt.row = r;
  vt.column = c;
  vt.wrap_pending = false;
}

void control_sequence(Vt100& vt, std::string_view body, char final) {
  const bool is_private = !body.empty() && body[0] == '?';
  if (is_private) body.remove_prefix(1);
  if (body.find_first_of(" !\"#$%&'()*+,-./<=>?:") != std::string_view::npos) {
    fault(vt, "CSI with intermediate or private bytes: " + std::string(body) + final);
    return;
  }
  std::vector<int> n = parameters(vt, body);
  if (n.empty()) return;
  // For moves and margins a 0 or omitted parameter counts as 1. ED, EL and SGR read `n` itself,
  // because there 0 has its own meaning.
  const int first = n[0] > 0 ? n[0] : 1;
  const auto second = [&n] { return n.size() > 1 && n[1] > 0 ? n[1] : 1; };
  if (is_private) {
    if (final != 'h' && final != 'l') return fault(vt, "private CSI ?" + std::string(body) + final);
    for (int mode : n) {
      if (mode == 7) vt.autowrap = final == 'h';
      else if (mode == 25) vt.cursor_visible = final == 'h';
      else fault(vt, "private mode " + std::to_string(mode));
    }
    // `put` tests only `wrap_pending`, so a wrap left over from before would still happen with
    // autowrap off.
    if (!vt.autowrap) vt.wrap_pending = false;
    return;
  }
  switch (final) {
    case 'A': {  // up, stopping at the top margin from inside the region
      // With the top margin at 3 and the cursor on row 5, moving up 2 is accepted and 3 is a
      // fault. A cursor already above the region is limited by row 1 instead.
      const int limit = vt.row >= vt.top ? vt.top : 1;
      if (vt.row - first < limit) return fault(vt, "cursor up past the margin");
      return move_to(vt, vt.row - first, vt.column, "CUU");
    }
    case 'B': {
      const int limit = vt.row <= vt.bottom ? vt.bottom : vt.rows;
      if (vt.row + first > limit) return fault(vt, "cursor down past the margin");
      return move_to(vt, vt.row + first, vt.column, "CUD");
    }
    case 'C': return move_to(vt, vt.row, vt.column + first, "CUF");
    case 'D': return move_to(vt, vt.row, vt.column - first, "CUB");
    case 'G': return move_to(vt, vt.row, first, "CHA");
    case 'd': return move_to(vt, first, vt.column, "VPA");
    case 'H':
    case 'f': return move_to(vt, first, second(), "CUP");
    case 'r': {
      const int t = first;
      const int b = n.size() > 1 && n[1] > 0 ? n[1] : vt.rows;
      // No parameters: the whole screen, whatever its height.
      if (!body.empty() && (t >= b || b > vt.rows)) return fault(vt, "scroll region " + std::string(body));
      vt.top = t;
      vt.bottom = b;
      // Setting the margins also homes the cursor, so a renderer must position it again
      // afterwards.
      return move_to(vt, 1, 1, "DECSTBM");
    }
    case 'J': {
      const int mode = n[0];
      // Mode 2 passes through both blocks: this one clears the cursor's line and those below, the
      // next one those above. The cursor stays in place in every mode.
      if (mode == 0 || mode == 2) {
        erase(vt, vt.row, mode == 0 ? vt.column : 1, vt.columns);
        for (int r = vt.row + 1; r <= vt.rows; ++r) erase(vt, r, 1, vt.columns);
      }
      if (mode == 1 || mode == 2) {
        for (int r = 1; r < vt.row; ++r) erase(vt, r, 1, vt.columns);
        erase(vt, vt.row, 1, mode == 1 ? vt.column : vt.columns);
      }
      if (mode > 2) fault(vt, "ED " + std::to_string(mode));
      return;
    }
    case 'K': {
      const int mode = n[0];
      if (mode == 0) erase(vt, vt.row, vt.column, vt.columns);
      else if (mode == 1) erase(vt, vt.row, 1, vt.column);
      else if (mode == 2) erase(vt, vt.row, 1, vt.columns);
      else fault(vt, "EL " + std::to_string(mode));
      return;
    }
    case 'm': return select_graphic_rendition(vt, n);
    default: fault(vt, "CSI " + std::string(body) + final);
  }
}

// A whole escape sequence in `vt.pending` when this returns true.
bool sequence_complete(std::string_view p) {
  if (p.size() < 2) return false;
  // The "[" itself lies in the range of final bytes, so without the size test "ESC [" would
  // already count as complete.
  if (p[1] == '[') return p.size() > 2 && p.back() >= 0x40 && p.back() <= 0x7E;
  if (p[1] == '(') return p.size() == 3;
  return true;
}

void escape_sequence(Vt100& vt, std::string_view p) {
  // This drops ESC, "[" and the final byte: "ESC [2;5H" has six bytes and leaves the body "2;5".
  if (p[1] == '[') return control_sequence(vt, p.substr(2, p.size() - 3), p.back());
  // Some literals below are split after \x1b because a hex escape takes in every hex digit that
  // follows, and "D" and "E" are such digits.
  if (p == "\x1b(0") vt.line_drawing = true;
  else if (p == "\x1b(B") vt.line_drawing = false;
  else if (p == "\x1b" "D") index_down(vt);
  else if (p == "\x1b" "E") {  // NEL: an index, then the first column
    index_down(vt);
    vt.column = 1;
  }
  else if (p == "\x1b" "M") {
    vt.wrap_pending = false;
    if (vt.row == vt.top) scroll_down(vt);
    else if (vt.row > 1) --vt.row;
    else fault(vt, "reverse index on the first line outside the scroll region");
  } else {
    fault(vt, "escape sequence ESC " + std::string(p.substr(1)));
  }
}

void control(Vt100& vt, unsigned char b) {
  switch (b) {
    case 0x07: return;  // the bell
    case 0x08:
      if (vt.column == 1) return fault(vt, "backspace in the first column");
      vt.wrap_pending = false;
      --vt.column;
      return;
    case 0x09:
      vt.wrap_pending = false;
      // Tab stops stand at columns 9, 17 and so on: column 8 goes to 9, column 9 to 17. The last
      // column is the limit, and the cells passed over keep their contents.
      vt.column = std::min(vt.columns, (vt.column - 1) / 8 * 8 + 9);
      return;
    case 0x0A:
      if (vt.onlcr) vt.column = 1;
      return index_down(vt);
    case 0x0D:
      vt.wrap_pending = false;
      vt.column = 1;
      return;
    default: fault(vt, "control byte " + std::to_string(b));
  }
}

// The code point of a whole UTF-8 sequence, or -1 if it is malformed.
long utf8_code_point(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length != s.size()) return -1;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. E2 94 80 gives
  // 2, then 0x94, then 0x2500.
  long cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (b & 0x3F);
  }
  // Indexed by length, this rejects overlong forms, whose value would have fitted in fewer bytes.
  const long least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
  return cp;
}

// Valid only for lead bytes C2 to F4; `vt_feed` lets no others into `pending`.
std::size_t utf8_length(unsigned char lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

// Every cell starts as "#" in default colours, so a place the renderer never painted shows up as a
// difference.
Vt100::Vt100(int r, int c)
    : rows(r), columns(c), cells(static_cast<std::size_t>(r * c)), bottom(r) {}

void vt_feed(Vt100& vt, std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    std::string& p = vt.pending;
    if (!p.empty() && p[0] == '\x1b') {
      p += ch;
      if (p.size() > 1 && p[1] == '[' && p.size() > 2 && (b < 0x20 || b > 0x7E)) {
        fault(vt, "control byte inside a CSI");
        p.clear();
      } else if (sequence_complete(p)) {
        // The sequence is moved out and `pending` emptied before it runs, so the next byte starts
        // afresh whatever the outcome.
        const std::string s = std::move(p);
        p.clear();
        escape_sequence(vt, s);
      }
      continue;
    }
    if (!p.empty()) {  // inside a UTF-8 character
      p += ch;
      if (p.size() < utf8_length(static_cast<unsigned char>(p[0]))) continue;
      const long cp = utf8_code_point(p);
      p.clear();
      // One test catches both the -1 for malformed input and the C1 controls U+0080 to U+009F.
      if (cp < 0xA0) fault(vt, "malformed UTF-8 or a C1 control");
      else put(vt, static_cast<char32_t>(cp));
      continue;
    }
    if (b >= 0x80 && !vt.eight_bit) {
      fault(vt, "a byte above 0x7F on a terminal that is not UTF-8");
      continue;
    }
    if (b == 0x1B || b >= 0x80) {
      if (b >= 0x80 && (b < 0xC2 || b > 0xF4)) {
        fault(vt, "a byte that starts no UTF-8 character: " + std::to_string(b));
        continue;
      }
      p += ch;
    } else if (b < 0x20 || b == 0x7F) {
      control(vt, b);
    } else {
      put(vt, b);
    }
  }
}

// The copy must come before `rows` and `columns` change, since `at` finds the old cells by the old
// width. New cells have the default background, not black, so those inside the screen model count
// as wrong until repainted. Pen and modes are kept.
void vt_resize(Vt100& vt, int rows, int columns) {
  std::vector<VtCell> cells(static_cast<std::size_t>(rows * columns), VtCell{U' '});
  for (int r = 1; r <= std::min(rows, vt.rows); ++r)
    for (int c = 1; c <= std::min(columns, vt.columns); ++c)
      cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))] = vt.at(r, c);
  vt.cells = std::move(cells);
  vt.rows = rows;
  vt.columns = columns;
  vt.top = 1;
  vt.bottom = rows;
  vt.row = std::min(vt.row, rows);
  vt.column = std::min(vt.column, columns);
  vt.wrap_pending = false;
}

namespace {

// What the cell byte shows on the terminal.
char32_t expected_glyph(std::uint8_t byte, bool utf8) {
  if (utf8) return cp437_to_unicode(byte);
  const AsciiGlyph g = cp437_ascii(byte);
  return g.line_drawing != 0 ? dec_graphic(static_cast<unsigned char>(g.line_drawing))
                             : static_cast<char32_t>(static_cast<unsigned char>(g.ascii));
}

}  // namespace

std::string vt_differs_from(const Vt100& vt, const Screen& s, bool utf8) {
  // Faults are not cleared here, so the first one is returned again by every later call.
  if (!vt.faults.empty()) return vt.faults.front();
  if (!vt.pending.empty()) return "an unfinished sequence at the end of the update";
  for (int r = 1; r <= vt.rows; ++r) {
    for (int c = 1; c <= vt.columns; ++c) {
      const VtCell& have = vt.at(r, c);
      const bool in_model = r <= screen_rows && c <= screen_columns;
      // `in_model` guards the lookup: a terminal larger than the screen model has cells that `s`
      // does not.
      const char32_t want = in_model ? expected_glyph(s.at(r, c).byte, utf8) : U' ';
      const bool blank = want == U' ';
      // Past the screen model only blanks count: their colour is the
      // terminal's own where it erases in its default background.
      const char* wrong = have.glyph != want                                 ? "another character"
                          : in_model && (have.background != 0 || have.reverse) ? "not on black"
                          : !blank && (have.foreground != 7 || have.bold || have.underline || have.blink)
                              ? "not in light grey"
                              : nullptr;
      if (wrong != nullptr) return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + wrong;
    }
  }
  if (vt.cursor_visible != s.cursor_visible) return "cursor visibility";
  if (s.cursor_visible) {
    // A cursor beyond the window is expected at its edge: model row 20 on a terminal of 10 rows
    // means row 10.
    const int want_row = std::min(s.row, vt.rows), want_column = std::min(s.column, vt.columns);
    if (vt.row != want_row || vt.column != want_column)
      return "cursor at " + std::to_string(vt.row) + "," + std::to_string(vt.column) + " instead of " +
             std::to_string(want_row) + "," + std::to_string(want_column);
  }
  return {};
}

}  // namespace vhf::fuzz
