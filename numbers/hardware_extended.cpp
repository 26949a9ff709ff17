#include "numbers/hardware_extended.h"

#include <cmath>

namespace vhf {

long double floor_of(long double x) { return std::floor(x); }
long double truncated(long double x) { return std::trunc(x); }
// nearbyint rounds in the current mode, which the program never changes
// from to nearest, ties to even.
long double round_to_whole(long double x) { return std::nearbyint(x); }
long double scaled(long double x, int n) { return std::ldexp(x, n); }
int exponent_of(long double x) { return std::ilogb(x); }
long double next_after(long double x, long double toward) { return std::nextafter(x, toward); }
long double log_e(long double x) { return std::log(x); }
long double log_2(long double x) { return std::log2(x); }
long double exp_2(long double x) { return std::exp2(x); }

}  // namespace vhf
