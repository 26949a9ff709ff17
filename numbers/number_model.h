// The number model: every variable is a Single, every expression is
// evaluated in Extended, and a value is rounded to Single only when it is
// stored.  Calculator code uses only the names below (and the faults of
// numbers/faults.h), so that a software
// Extended can replace long double without touching it.
#pragma once

#include <cfloat>
#include <cstdint>

#include "numbers/faults.h"

namespace vhf {

using Single = float;
using Extended = long double;

static_assert(sizeof(Single) == 4 && FLT_MANT_DIG == 24, "Single must be IEEE binary32");
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "Extended must be the x87 80-bit format (64-bit significand, 15-bit exponent)");

// A literal written with a decimal point enters an expression as the
// binary64 value nearest its text, never first rounded to Single.
constexpr Extended decimal_literal(double binary64) { return static_cast<Extended>(binary64); }

// A literal without a point is that exact whole number.
constexpr Extended whole_literal(std::int32_t n) { return static_cast<Extended>(n); }

// A stored Single read back into an expression: exact widening.
constexpr Extended widen(Single s) { return static_cast<Extended>(s); }

// Rounds to nearest Single, ties to even.  A value of magnitude from
// 3.4028235677973366E38 up (infinities too) is fault 6 and a NaN fault 5;
// tiny values go subnormal or zero without a fault.
Single store_single(Extended x);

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
