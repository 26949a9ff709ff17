// Decimal text of binary floating point for the batch output, byte for
// byte what std::to_chars writes: the shortest text of a Single that reads
// back as the same Single, and a binary64 value to three decimals.  The
// number model's own, because not every standard library the program is
// built with has the floating-point std::to_chars (emscripten's libc++ 13
// has not), and the output must be the same everywhere.
#pragma once

#include <cstddef>

namespace vhf {

// Room enough for any value: the shortest text is at most 15 characters
// ("-1.17549435e-38"); three decimals of the largest binary64 take 309
// digits, the point, three decimals and a sign.
inline constexpr std::size_t shortest_chars_room = 16;
inline constexpr std::size_t fixed3_chars_room = 320;

// std::to_chars(first, last, value) with room enough: the fewest
// characters that read back as `value` ("%f" or "%e" style, whichever is
// shorter, "%f" on a tie), the digits nearest the value among those, a tie
// between two to the even one; "inf", "-inf", "nan", "-nan" as they are.
// Returns the end of what was written.
char* shortest_chars(char* first, float value);

// std::to_chars(first, last, value, std::chars_format::fixed, 3) with room
// enough: the exact decimal value rounded to three decimals, a tie to the
// even last digit ("%.3f").
char* fixed3_chars(char* first, double value);

}  // namespace vhf
