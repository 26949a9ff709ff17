/*
 * Two rewriters walk a byte string from left to right and differ in what becomes of bytes that are
 * not well-formed UTF-8: mended_utf8 puts U+FFFD, message_text a visible escape. Both handle bytes
 * below 0x80 themselves and ask utf8_sequence about the rest, so one set of rules decides what is
 * well formed. On a length of 0 both move on by a single byte, so a good sequence right after a
 * bad byte is still found.
 */
#include "console/utf8_text.h"

namespace vhf {
namespace {

constexpr char hex[] = "0123456789abcdef";

void put_hex_escape(std::string& text, unsigned char byte) {
  text += "\\x";
  text += hex[byte >> 4];
  text += hex[byte & 15];
}

// The short escapes a shell's printf and C know; 0 for a byte without one.
char short_escape(unsigned char byte) {
  switch (byte) {
    case 0x07: return 'a';
    case 0x08: return 'b';
    case 0x09: return 't';
    case 0x0A: return 'n';
    case 0x0B: return 'v';
    case 0x0C: return 'f';
    case 0x0D: return 'r';
    case 0x1B: return 'e';
    case '\\': return '\\';
    default: return 0;
  }
}

}  // namespace

std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Only the second byte's range depends on the lead: E0 80 80 would be an overlong form, and ED
    // A0 80 the surrogate U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the later bytes are looked at: a sequence cut off by the end of the text
  // would be read past it.
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

std::string mended_utf8(std::string_view s) {
  std::string text;
  text.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      text += s[i++];
      continue;
    }
    const std::size_t length = utf8_sequence(s, i);
    text += length == 0 ? std::string_view("\xEF\xBF\xBD") : s.substr(i, length);
    i += length == 0 ? 1 : length;
  }
  return text;
}

std::string message_text(std::string_view s) {
  std::string text;
  text.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte >= 0x80) {
      const std::size_t length = utf8_sequence(s, i);
      const bool c1_control = length == 2 && byte == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
      if (length == 0 || c1_control) {
        put_hex_escape(text, byte);
        ++i;
        // The second byte is consumed here too, so U+009B, the bytes C2 9B, comes out as \xc2\x9b.
        if (c1_control) put_hex_escape(text, static_cast<unsigned char>(s[i++]));
      } else {
        text += s.substr(i, length);
        i += length;
      }
      continue;
    }
    if (const char escape = short_escape(byte)) {
      text += '\\';
      text += escape;
    } else if (byte < 0x20 || byte == 0x7F) {
      put_hex_escape(text, byte);
    } else {
      text += static_cast<char>(byte);
    }
    ++i;
  }
  return text;
}

}  // namespace vhf
