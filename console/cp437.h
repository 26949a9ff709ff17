// Code page 437, the character set of the screen cells, as Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vhf {

// The character a cell byte shows, bytes below 0x20 and 0x7F as their
// graphic forms.
char32_t cp437_to_unicode(std::uint8_t byte);

// The UTF-8 form of the character that `byte` shows, from a table made
// once: one to three bytes.
std::string_view cp437_utf8(std::uint8_t byte);

// Appends the UTF-8 form of the character that `byte` shows.
inline void append_cp437_utf8(std::string& out, std::uint8_t byte) { out += cp437_utf8(byte); }

// Writes the UTF-8 form of every byte of `bytes` from `out` on, where
// there is room for three bytes per byte and one more; returns the end of
// what it wrote (the byte after it may have been written over).
// A transcript's whole text goes through here, into its own buffer.
char* copy_cp437_utf8(std::string_view bytes, char* out);

// Appends the UTF-8 form of every byte of `bytes`.
void append_cp437_utf8(std::string& out, std::string_view bytes);

}  // namespace vhf
