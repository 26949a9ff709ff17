// The number model: every variable is a Single, every expression is
// evaluated in Extended, and a value is rounded to Single only when it is
// stored.  Calculator code uses only the names below, so that a software
// Extended can replace long double without touching it.
#pragma once

#include <cfloat>
#include <cstdint>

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

// Run-time error numbers.  5, 6 and 11 come from arithmetic; the console
// raises 5, 13 and 14 as well.
enum FaultNumber : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
};

// Records a fault; the first one since the start of the run wins.
void raise_fault(int fault_number);
int pending_fault();
// Forgets any recorded fault: only for a new run of the whole program
// (tests and fuzzers run many in one process).
void reset_faults();

// Rounds to nearest Single.  A finite value of magnitude from
// 3.4028235677973366E38 up is fault 6; tiny values go subnormal or zero.
Single store_single(Extended x);

// Natural logarithm to Extended accuracy; fault 5 at zero and below.
Extended natural_log(Extended x);

// base raised to exponent, by the rules of the number model.
Extended power(Extended base, Extended exponent);

// Largest whole number not above x.
Extended integer_part(Extended x);

// Ten to a whole power, keeping a 64-bit significand: exact up to 10^27,
// rounded beyond.  Used by the reply parser and the number text.
Extended ten_to_the(int n);

}  // namespace vhf
