// The natural and binary logarithms and the power of two of the software
// Extended, correctly rounded (to nearest, ties to even), so that their
// bits depend on no platform's mathematical library.
#pragma once

#include <optional>

#include "numbers/soft_extended.h"
#include "numbers/soft_rounding.h"

namespace vhf {

// ln x and log2 x: NaN for a negative x or a NaN, -infinity at zero,
// +infinity at +infinity.
SoftExtended log_e(SoftExtended x);
SoftExtended log_2(SoftExtended x);
// 2^x: +infinity from x = 16384 on, +0 from far enough below -16445.
SoftExtended exp_2(SoftExtended x);

namespace soft {

// The two ways the results are found.  The quick one works in 128-bit
// fixed point with tables and gives up (no value) where its error bound
// leaves the rounding open: for random arguments about once in 2^33 calls,
// but always for the few whose result lies within about 2^-100 of a
// rounding boundary, such as ln(1 + k 2^-63) with a small k, which is
// t - t^2/2 + t^3/3 ... with t = k 2^-63: the first two terms are a dyadic
// number and the third is far below the last place.  The careful one works
// to more than 300 bits and needs no table.  Both
// take only finite arguments for which the result is not exact: positive
// and not 1 or a power of two for the logarithms, not a whole number and
// of magnitude from 2^-65 up to 16446 for the power.  Here so that the
// tests can check each one on its own.
// The quick path's approximation: (negative ? -1 : 1) magnitude 2^place,
// within error 2^place of the exact value (the bound its comments work
// out), and the result it decides, if any.
struct Approximation {
  bool negative = false;
  U128 magnitude = 0;
  int place = 0;
  U128 error = 0;
};
Approximation quick_log_e_approximation(SoftExtended x);
Approximation quick_log_2_approximation(SoftExtended x);
Approximation quick_exp_2_approximation(SoftExtended x);
std::optional<SoftExtended> decided(const Approximation& a);
std::optional<SoftExtended> quick_log_e(SoftExtended x);
std::optional<SoftExtended> quick_log_2(SoftExtended x);
std::optional<SoftExtended> quick_exp_2(SoftExtended x);
SoftExtended careful_log_e(SoftExtended x);
SoftExtended careful_log_2(SoftExtended x);
SoftExtended careful_exp_2(SoftExtended x);

}  // namespace soft
}  // namespace vhf
