// A terminal of our own to feed the program's bytes to, for the tests and
// the fuzz targets alike: the ECMA-48 and VT100 controls a full-screen
// program of this kind sends, a screen of cells with their colours and
// attributes, and a list of faults.  It is strict: any other sequence, a
// cursor move that would leave the screen or that a margin or an edge
// would cut short, a move that counts from the column after a write in the
// last column (terminals disagree on it), a line feed that cannot move, a
// bad scroll region, malformed UTF-8 or a stray control byte is a fault,
// noted and kept; the terminal then does what an xterm would.
//
// What differs between the terminals the program meets is an option: an
// erase in the current background (bce) or in the default one (GNU
// screen), UTF-8 or one byte a character, and what the driver's output
// settings make of a line feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "terminal/terminal_render.h"

namespace vhf_test {

constexpr int default_colour = -1;

struct ModelCell {
  char32_t glyph = U' ';
  int foreground = default_colour;  // 0 to 7, the SGR 30 to 37 (40 to 47) colour
  int background = default_colour;
  bool bold = false, underline = false, blink = false, reverse = false;
  bool line_drawing = false;  // drawn with the VT100 line-drawing set

  bool operator==(const ModelCell&) const = default;
};

struct ModelOptions {
  bool utf8 = true;  // reads UTF-8; otherwise a byte above 0x7F is a fault
  bool bce = true;   // erases and scrolls in the current background; otherwise in the default one
  // What reaches the terminal of a LF: CR LF (Returns, a pty's ONLCR), the
  // LF alone (DownOnly), or settings that may turn CR and LF into one
  // another (Unknown: a CR or a LF is a fault).
  vhf::LineFeed line_feed = vhf::LineFeed::Returns;
  char32_t fill = U' ';  // what the screen showed before, in the default colours
  // Stricter: while autowrap is off (a full-screen program has the
  // terminal), a line feed that would scroll is a fault: such a program
  // scrolls by IND, whatever the line-feed setting.
  bool scroll_by_index_only = false;
};

struct TerminalModel {
  TerminalModel(int rows, int columns, ModelOptions options = {});

  ModelOptions options;  // may change between feeds, as a driver's settings do
  int rows, columns;
  std::vector<ModelCell> cells;  // row by row
  int row = 1, column = 1;
  // The last column was just written: with autowrap on the next character
  // wraps; the column the cursor is in is not otherwise known.
  bool past_edge = false;
  int top = 1, bottom;  // the scroll region
  bool autowrap = true;
  bool cursor_visible = true;
  bool line_drawing = false;  // ESC ( 0 is in force
  ModelCell pen;              // the colours and attributes new cells take
  int bells = 0;
  std::string pending;  // an escape sequence or UTF-8 character not yet whole
  std::vector<std::string> faults;

  ModelCell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))]; }
  const ModelCell& at(int r, int c) const { return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))]; }
};

// Acts on `bytes` as the terminal would.
void feed(TerminalModel& t, std::string_view bytes);

// The window changed size: what fits stays, the rest is lost or blank, the
// scroll region is the whole screen again, the cursor moves inside.
void resize(TerminalModel& t, int rows, int columns);

// Row `r` (1-based) as UTF-8, trailing blanks removed.
std::string row_text(const TerminalModel& t, int r);

// What a terminal shows for a cell byte: the character of code page 437 as
// published, or without UTF-8 the ASCII stand-in or line-drawing glyph.
char32_t shown_glyph(std::uint8_t byte, bool utf8);

// The first way the terminal differs from `screen` clipped to its size, or
// empty: a fault, an unfinished sequence, a cell's character, a cell not
// light grey on black (past the screen model only blanks, in whatever
// colour the terminal erases with), the cursor's visibility, and its place
// when it is shown (a hidden cursor may be anywhere).
std::string differs_from(const TerminalModel& t, const vhf::Screen& screen);

}  // namespace vhf_test
