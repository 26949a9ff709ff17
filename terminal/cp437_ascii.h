// Code page 437 for a terminal that is not UTF-8: no byte above 0x7F may
// reach it, so every cell byte has an ASCII stand-in, and the box-drawing
// characters also a glyph of the VT100 line-drawing set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vhf {

struct AsciiGlyph {
  char ascii;         // the nearest ASCII look-alike, 0x20 to 0x7E
  char line_drawing;  // its letter in the line-drawing set (ESC ( 0), or 0: none
};

// How the character that `byte` shows is written in ASCII.  Bytes 0x20 to
// 0x7E stand for themselves.
AsciiGlyph cp437_ascii(std::uint8_t byte);

// Appends the look-alike of `byte`, or of every byte of `bytes` (a plain
// stream has no character sets to shift to).
void append_cp437_ascii(std::string& out, std::uint8_t byte);
void append_cp437_ascii(std::string& out, std::string_view bytes);

}  // namespace vhf
