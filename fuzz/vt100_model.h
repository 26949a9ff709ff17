// A strict model of a VT100-style terminal on a pseudo-terminal, for
// checking what a renderer sends.  The driver's ONLCR (a line feed also
// returns the carriage, a pty's default) is a setting of the model.  It knows the standard controls a renderer may use and nothing
// else: any other sequence, a cursor move that would leave the screen or
// cross a margin, a bad scroll region, malformed UTF-8 or a stray control
// byte is a fault, noted and kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace vhf::fuzz {

struct VtCell {
  char32_t glyph = U'#';  // what the terminal showed before the program
  int foreground = -1;    // -1: the terminal's default colour, else 0 to 7
  int background = -1;
  bool bold = false, underline = false, blink = false, reverse = false;
};

struct Vt100 {
  Vt100(int rows, int columns);

  int rows;
  int columns;
  std::vector<VtCell> cells;  // row by row
  int row = 1, column = 1;
  bool wrap_pending = false;  // the last column was written with autowrap on
  int top = 1, bottom;        // the scroll region
  bool autowrap = true;
  bool cursor_visible = true;
  bool line_drawing = false;  // G0 is the DEC special graphics set
  bool onlcr = true;          // the driver sends LF as CR LF
  bool bce = true;            // an erase or a scroll fills in the pen's background
  bool eight_bit = true;      // UTF-8 comes through; else a byte above 0x7F is a fault
  VtCell pen;                 // the attributes new and erased cells take
  std::string pending;        // a sequence or UTF-8 character not yet whole
  std::vector<std::string> faults;

  VtCell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))]; }
  const VtCell& at(int r, int c) const { return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))]; }
};

// Takes the bytes the terminal receives.
void vt_feed(Vt100& vt, std::string_view bytes);

// The window changed size: what fits stays, the rest is lost or blank, the
// scroll region is the whole screen again, the cursor moves inside.
void vt_resize(Vt100& vt, int rows, int columns);

// The first way the terminal differs from `screen` clipped to its size:
// every cell in light grey on black, the area past the screen model blank
// (in whatever colour the terminal erases with),
// the cursor's visibility, and its place when it is shown (a hidden cursor
// may be anywhere).  Each cell shows its code page 437 character, or with
// `utf8` false its ASCII stand-in or line-drawing glyph.  Empty when it
// shows exactly that and no fault came.
std::string vt_differs_from(const Vt100& vt, const Screen& screen, bool utf8 = true);

}  // namespace vhf::fuzz
