// The one rounding of the software Extended: a value given exactly (or
// with a flag for bits below the last one given) goes to the nearest
// x87 value, ties to even, subnormal or infinite where the range ends.
// Every operation builds its result through it.
#pragma once

#include <cstdint>

#include "numbers/soft_extended.h"

namespace vhf::soft {

__extension__ typedef unsigned __int128 U128;

// The smallest subnormal is 2^-16445: the last place of every value below
// the normal range.
inline constexpr int smallest_last_place = 1 - soft_exponent_bias - 63;

// A finite value other than zero: significand * 2^exponent exactly.  The
// significand has its top bit set unless the value is subnormal.
struct Unpacked {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

constexpr bool is_zero(SoftExtended x) { return (x.sign_exponent & soft_exponent_all_ones) == 0 && x.significand == 0; }
Unpacked unpack(SoftExtended x);
// As unpack, with the significand shifted up to set its top bit.
Unpacked unpack_normalized(SoftExtended x);

SoftExtended signed_zero(bool negative);
SoftExtended signed_infinity(bool negative);
// What an invalid operation gives when no operand is a NaN: the x87
// unit's default NaN, negative and quiet.
SoftExtended default_nan();
// The NaN an operation gives when an operand is one: of two NaNs the one
// with the larger significand (the positive one if they are the same),
// quieted.  `b` may be any value when `a` is the only NaN, and the reverse.
SoftExtended nan_result(SoftExtended a, SoftExtended b);

// The value magnitude * 2^last_place, plus a little more when `sticky`
// (bits below the last one that are not all zero), rounded to nearest,
// ties to even, with the sign given.
SoftExtended round_pack(bool negative, U128 magnitude, int last_place, bool sticky);

}  // namespace vhf::soft
