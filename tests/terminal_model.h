// A terminal of our own to feed the program's bytes to: the ECMA-48 and
// VT100 controls a full-screen program of this kind sends, a screen of
// cells with their colours, and a list of whatever it did not understand.
// It stands for the emulators the program meets: an xterm in a locale that
// is not UTF-8, a GNU screen that erases in the default colour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vhf_test {

constexpr int default_colour = -1;

struct ModelCell {
  std::string glyph = " ";  // as UTF-8; the line-drawing set's as the box character it shows
  int foreground = default_colour;  // 0 to 7, the SGR 30 to 37 (40 to 47) colour
  int background = default_colour;
  bool line_drawing = false;  // drawn with the VT100 line-drawing set
};

struct TerminalModel {
  TerminalModel(int rows, int columns, bool utf8, bool bce);

  int rows, columns;
  bool utf8;  // reads UTF-8; otherwise one byte is one character, and 0x80 to 0x9F are C1 controls
  bool bce;   // erases in the current background colour; otherwise in the default one
  std::vector<std::vector<ModelCell>> cells;
  int row = 1, column = 1;
  bool wrap_pending = false;
  bool autowrap = true;
  bool cursor_shown = true;
  bool line_drawing = false;  // ESC ( 0 is in force
  int top = 1, bottom;        // the scroll region
  int foreground = default_colour, background = default_colour;
  int bells = 0;
  std::string pending;                // an escape sequence or UTF-8 character not yet finished
  std::vector<std::string> not_understood;

  const ModelCell& at(int r, int c) const { return cells[r - 1][c - 1]; }
};

// Acts on `bytes` as the terminal would.
void feed(TerminalModel& t, std::string_view bytes);

// Row `r` (1-based) as UTF-8, trailing blanks removed.
std::string row_text(const TerminalModel& t, int r);

}  // namespace vhf_test
