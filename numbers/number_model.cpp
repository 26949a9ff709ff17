// The number model's operations, on either Extended: the functions beyond
// + - * / come under one set of names from numbers/hardware_extended.h or
// numbers/soft_extended.h.
#include "numbers/number_model.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numbers/faults.h"

namespace vhf {
namespace {

// Whole exponents below this magnitude are powered by repeated products.
constexpr Extended squaring_limit = 65536;

// Limits on exponent * log2(base) for the logarithmic power.
constexpr Extended log_power_illegal_from = 2048;
constexpr Extended log_power_overflow_from = 16384;

bool is_whole(Extended x) { return floor_of(x) == x; }

// Square and multiply over the binary digits of |exponent|, highest first;
// every product is rounded to Extended, as the model requires.
Extended power_by_squaring(Extended base, Extended exponent) {
  const auto magnitude = static_cast<std::uint32_t>(absolute(exponent));
  Extended result = base;
  for (int bit = std::bit_width(magnitude) - 2; bit >= 0; --bit) {
    result = result * result;
    if ((magnitude >> bit) & 1u) result = result * base;
  }
  // An infinity, once reached, survives every later product (the base is
  // finite and not zero here), so one look at the end finds an overflow.
  if (is_infinite(result)) raise_fault(Overflow);
  if (exponent < 0) {
    // A zero base, or a tiny one whose products underflow, leaves 0 here:
    // 1 / 0 is a division by zero.
    if (result == 0) raise_fault(DivisionByZero);
    result = 1 / result;
  }
  return result;
}

// 2 ^ (exponent * log2 base), the one rounding of the product included.
Extended power_by_logarithm(Extended base, Extended exponent) {
  if (base < 0) {
    if (!is_whole(exponent)) {
      raise_fault(IllegalFunctionCall);
      return std::numeric_limits<Extended>::quiet_NaN();
    }
    // Beyond 2^64 every Extended is even; below, halving a whole exponent of
    // 65536 or more and cutting the half are exact.
    const Extended magnitude_power = power_by_logarithm(-base, exponent);
    const bool odd = floor_of(exponent / 2) * 2 != exponent;
    return odd ? -magnitude_power : magnitude_power;
  }
  const Extended binary_exponent = exponent * log_2(base);
  const Extended size = absolute(binary_exponent);
  if (size >= log_power_overflow_from)
    raise_fault(Overflow);
  else if (size >= log_power_illegal_from)
    raise_fault(IllegalFunctionCall);
  return exp_2(binary_exponent);
}

// 5^n as a little-endian big integer of 32-bit limbs; 5^4932 needs 358.
struct BigPowerOfFive {
  std::array<std::uint32_t, 360> limbs{};
  int used = 1;
};

void multiply(BigPowerOfFive& v, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (int k = 0; k < v.used; ++k) {
    const std::uint64_t product = std::uint64_t{v.limbs[k]} * factor + carry;
    v.limbs[k] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) v.limbs[v.used++] = static_cast<std::uint32_t>(carry);
}

bool bit_at(const BigPowerOfFive& v, int index) {
  return (v.limbs[index / 32] >> (index % 32)) & 1u;
}

// The top 64 bits of v, rounded to nearest, ties to even, with the count of
// bits dropped below them.
std::uint64_t rounded_top_bits(const BigPowerOfFive& v, int& dropped) {
  const int length = 32 * (v.used - 1) + std::bit_width(v.limbs[v.used - 1]);
  dropped = length > 64 ? length - 64 : 0;
  std::uint64_t top = 0;
  for (int index = length - 1; index >= dropped; --index) top = top << 1 | bit_at(v, index);
  if (dropped == 0) return top;
  const bool half = bit_at(v, dropped - 1);
  bool below_half = false;
  for (int index = 0; index < dropped - 1 && !below_half; ++index) below_half = bit_at(v, index);
  if (half && (below_half || (top & 1u))) {
    if (++top == 0) {  // 2^64: one more binary place
      top = std::uint64_t{1} << 63;
      ++dropped;
    }
  }
  return top;
}

constexpr std::array<std::uint64_t, 20> whole_powers_of_ten = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (std::uint64_t& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

}  // namespace

int array_index(Single index) { return static_cast<int>(std::lrint(index)); }

// Within one unit of Extended's last place on the x87 unit (logl),
// correctly rounded in software.
Extended natural_log(Extended x) {
  if (!(x > 0)) raise_fault(IllegalFunctionCall);
  return log_e(x);
}

Extended power(Extended base, Extended exponent) {
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  if (is_whole(exponent) && absolute(exponent) < squaring_limit)
    return power_by_squaring(base, exponent);
  return power_by_logarithm(base, exponent);
}

Extended integer_part(Extended x) { return floor_of(x); }

// Up to 10^19 the power is a 64-bit integer, which converts exactly; up to
// 10^27 the products are exact (5^27 < 2^64).  Beyond, 10^n = 5^n * 2^n
// with 5^n built exactly and rounded once, so every power keeps the nearest
// 64-bit significand; repeated products would drift by several units.
Extended ten_to_the(int n) {
  if (n < 0) return 1 / ten_to_the(-n);
  if (n < static_cast<int>(whole_powers_of_ten.size())) return static_cast<Extended>(whole_powers_of_ten[static_cast<std::size_t>(n)]);
  if (n <= 27) {
    Extended r = 1;
    for (int k = 0; k < n; ++k) r *= 10;
    return r;
  }
  if (n > std::numeric_limits<Extended>::max_exponent10) return std::numeric_limits<Extended>::infinity();
  constexpr std::uint32_t five_to_13 = 1220703125;
  BigPowerOfFive v;
  v.limbs[0] = 1;
  int k = 0;
  for (; k + 13 <= n; k += 13) multiply(v, five_to_13);
  for (; k < n; ++k) multiply(v, 5);
  int dropped = 0;
  const std::uint64_t top = rounded_top_bits(v, dropped);
  return scaled(static_cast<Extended>(top), n + dropped);
}

}  // namespace vhf
