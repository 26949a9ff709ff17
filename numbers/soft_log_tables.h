// Constants of the quick path of the software Extended's logarithms and
// powers of two, as fixed-point numbers with 112 fraction bits.
#pragma once

#include <cstdint>

namespace vhf::soft {

// A two's complement 128-bit number, value / 2^112.
struct Fixed112 {
  std::uint64_t high;
  std::uint64_t low;
};

// For m in [sqrt(1/2), sqrt(2)), j = floor(256 m) runs from 181 to 362;
// R_j / 4096 is the nearest 4096th to the reciprocal of the middle of j's
// interval, so that m * R_j / 4096 lies within 2^-8.4 of 1 and is exact
// in 77 bits.
inline constexpr int first_reciprocal_index = 181;
inline constexpr int last_reciprocal_index = 362;
constexpr std::uint64_t reciprocal_of(int j) {
  const auto twice_j_plus_1 = static_cast<std::uint64_t>(2 * j + 1);
  return (2 * 4096 * 512 + twice_j_plus_1) / (2 * twice_j_plus_1);
}

// -ln(R_j / 4096), index j - first_reciprocal_index.
extern const Fixed112 log_of_reciprocal[last_reciprocal_index - first_reciprocal_index + 1];
// 2^(k / 256) for k from -128 to 128, index k + 128.
extern const Fixed112 two_to_the_step[257];
// ln 2 cut to 112 fraction bits, and the 64 bits that follow.
extern const Fixed112 ln2;
extern const std::uint64_t ln2_below;
extern const Fixed112 inverse_ln2;

}  // namespace vhf::soft
