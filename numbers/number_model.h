// The number model: every variable is a Single, every expression is
// evaluated in Extended, and a value is rounded to Single only when it is
// stored.  Calculator code uses only the names below (and the faults of
// numbers/faults.h), and so does every other room: Extended is the x87
// unit's long double where the compiler's long double is that format, and
// the software SoftExtended elsewhere or when the build asks for it
// (VHF_SOFT_EXTENDED).  Both give the same bits for + - * /, conversions,
// floor and comparisons; see docs/PORTABILITY.md for the logarithms.
#pragma once

#include <cfloat>
#include <cstdint>
#include <stdexcept>

#include "numbers/faults.h"

#if VHF_SOFT_EXTENDED
#include "numbers/soft_extended.h"
#include "numbers/soft_logarithms.h"
#else
#include "numbers/hardware_extended.h"
#endif

namespace vhf {

using Single = float;
static_assert(sizeof(Single) == 4 && FLT_MANT_DIG == 24, "Single must be IEEE binary32");

#if VHF_SOFT_EXTENDED
using Extended = SoftExtended;
#else
using Extended = long double;
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "the hardware Extended must be the x87 80-bit format; configure with VHF_SOFT_EXTENDED=ON");
#endif

// significand * 2^exponent, exactly, for a value in the normal range.
constexpr Extended exact_binary(std::uint64_t significand, int exponent) {
#if VHF_SOFT_EXTENDED
  if (significand == 0) return SoftExtended{};
  return soft_from_normalized(false, significand, exponent);
#else
  Extended v = static_cast<Extended>(significand);
  for (; exponent >= 64; exponent -= 64) v *= 0x1p64L;
  for (; exponent <= -64; exponent += 64) v *= 0x1p-64L;
  for (; exponent > 0; --exponent) v *= 2;
  for (; exponent < 0; ++exponent) v /= 2;
  return v;
#endif
}

// An Extended written as a hexadecimal literal of up to 64 significant
// bits, the way its value is stated exactly: 0xa.0571fd40a74d210p-1_ext.
consteval Extended operator""_ext(const char* text) {
  __extension__ typedef unsigned __int128 Digits;
  std::size_t i = 0;
  if (text[i] != '0' || (text[i + 1] != 'x' && text[i + 1] != 'X')) throw std::invalid_argument("not hexadecimal");
  i += 2;
  Digits digits = 0;
  int exponent = 0;
  bool point = false;
  for (;; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c == '.') {
      point = true;
      continue;
    }
    if (digit < 0) break;
    if (digits >> 120 != 0) throw std::invalid_argument("too many digits");
    digits = digits * 16 + static_cast<Digits>(digit);
    if (point) exponent -= 4;
  }
  if (text[i] != 'p' && text[i] != 'P') throw std::invalid_argument("no binary exponent");
  ++i;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  int power = 0;
  for (; text[i] >= '0' && text[i] <= '9'; ++i) power = power * 10 + (text[i] - '0');
  for (; digits >> 64 != 0; ++exponent) {
    if ((digits & 1) != 0) throw std::invalid_argument("more than 64 significant bits");
    digits >>= 1;
  }
  return exact_binary(static_cast<std::uint64_t>(digits), exponent + (negative ? -power : power));
}

// A literal written with a decimal point enters an expression as the
// binary64 value nearest its text, never first rounded to Single.
constexpr Extended decimal_literal(double binary64) { return static_cast<Extended>(binary64); }

// A literal without a point is that exact whole number.
constexpr Extended whole_literal(std::int32_t n) { return static_cast<Extended>(n); }

// A stored Single read back into an expression: exact widening.
constexpr Extended widen(Single s) { return static_cast<Extended>(s); }

// 2^128 - 2^103: the largest Single plus half a unit in its last place.
// Rounding to nearest sends this value (a tie, and FLT_MAX is odd) and
// everything above it out of the Single range.  Written in hex because the
// decimal 3.4028235677973366E38 is exact only as a binary64 value.
inline constexpr Extended single_overflow_threshold = decimal_literal(0x1.ffffffp127);

// Rounds to nearest Single, ties to even.  A value of magnitude from
// 3.4028235677973366E38 up (infinities too) is fault 6 and a NaN fault 5;
// tiny values go subnormal or zero without a fault.
//
// One rounding, straight from Extended to Single: going through double
// first would round twice and miss the nearest Single now and then.
// Infinities can only be overflows that reached a store, so they fault 6
// like any other value beyond the Single range; a NaN is an operation
// without a value, fault 5.  Either is stored as it is.  Inline, since
// every statement stores: a call would pass the Extended through memory.
inline Single store_single(Extended x) {
  if (is_nan(x))
    raise_fault(IllegalFunctionCall);
  else if (absolute(x) >= single_overflow_threshold)
    raise_fault(Overflow);
  return static_cast<Single>(x);
}

// The element an index selects: the Single rounded to the nearest whole
// number.
int array_index(Single index);

// Natural logarithm to Extended accuracy; fault 5 at zero and below.
Extended natural_log(Extended x);

// base raised to exponent: 1 for a zero exponent, 0 for a zero base,
// repeated products for whole exponents below 65536 in magnitude (fault 6
// beyond the Extended range), otherwise 2^(exponent * log2 base) with fault
// 5 from a magnitude of 2048 and fault 6 from 16384 of that product, and
// fault 5 for a negative base with a fractional exponent.
Extended power(Extended base, Extended exponent);

// Largest whole number not above x.
Extended integer_part(Extended x);

// Ten to a whole power n >= 0, keeping a 64-bit significand: exact up to
// 10^27, the nearest Extended beyond, infinity past the Extended range.
// A negative n gives the rounded quotient 1 / 10^-n.  Used by the reply
// parser and the number text.
Extended ten_to_the(int n);

}  // namespace vhf
