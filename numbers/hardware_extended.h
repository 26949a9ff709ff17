// Extended on the x87 unit: the operations that the number model, number
// text and pictures need beyond + - * / and comparisons, under the names
// the software Extended gives them (numbers/soft_extended.h).
#pragma once

#include <cmath>

namespace vhf {

// Inline: each is one or two x87 instructions, and a call would pass the
// long double through memory, where the load of ten bytes from the
// caller's two eight-byte stores cannot take its bytes from them and
// waits until they reach the cache.
inline bool is_nan(long double x) { return std::isnan(x); }
inline bool is_infinite(long double x) { return std::isinf(x); }
inline bool is_finite(long double x) { return std::isfinite(x); }
inline long double absolute(long double x) { return std::fabs(x); }
// Largest whole number not above x; x cut toward zero; the nearest whole
// number, ties to even.
long double floor_of(long double x);
long double truncated(long double x);
long double round_to_whole(long double x);
// x * 2^n; the power of two of x's leading bit; x's neighbour toward y.
long double scaled(long double x, int n);
int exponent_of(long double x);
long double next_after(long double x, long double toward);
// The C library's logl, log2l and exp2l: within one unit of the last
// place, not always correctly rounded.
long double log_e(long double x);
long double log_2(long double x);
long double exp_2(long double x);

}  // namespace vhf
