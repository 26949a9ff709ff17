// Bytes as UTF-8 text: where a well-formed sequence stands, what a reader
// of Unicode makes of bytes that are not one, and a message that quotes
// input as a terminal may safely be sent it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vhf {

// The length of the well-formed UTF-8 sequence of a byte 0x80 or above at
// s[i]; 0 for any other byte (a lone continuation, an overlong form, a
// surrogate, a code point past U+10FFFF, a cut sequence).
std::size_t utf8_sequence(std::string_view s, std::size_t i);

// The text as a reader of Unicode gets it back: each byte that is not
// part of a well-formed sequence as U+FFFD, the rest as given.
std::string mended_utf8(std::string_view s);

// A message for standard error, where it may reach a terminal: each byte
// below 0x20, 0x7F, the backslash and each byte that is not well-formed
// UTF-8 as an escape (\e, \a, \t, \x7f, \\, \xf6 ...), and the C1 controls
// U+0080 to U+009F as the \x escapes of their two bytes, since a terminal
// may act on them as on ESC [.  The message's own words are printable
// ASCII without a backslash, so that only what it quotes changes.
std::string message_text(std::string_view s);

}  // namespace vhf
