// Correct rounding by Ziv's method: an approximation with a proven error
// bound decides the result when both ends of its interval round to the
// same Extended; otherwise a more precise one is made.  The quick path is
// 128-bit fixed point with 112 fraction bits: one table step brings the
// argument within 2^-8.4 of 1 (logarithm) or within 2^-9 of a step of
// 1/256 (power), and a short series does the rest.  The careful path uses
// N 64-bit limbs (one of them the whole part) and plain series, with ln 2
// made from the same series: first N = 6, then N = 12.  No 64-bit result
// of these functions is known to need more than about 150 bits.
#include "numbers/soft_logarithms.h"

#include <array>
#include <bit>
#include <cstdint>

#include "numbers/soft_log_tables.h"
#include "numbers/soft_rounding.h"

namespace vhf {
namespace soft {
namespace {

__extension__ typedef __int128 I128;

// ------------------------------------------------------------ the quick path

constexpr int fraction_bits = 112;
constexpr I128 one = I128{1} << fraction_bits;

I128 from_table(Fixed112 e) { return static_cast<I128>(U128{e.high} << 64 | e.low); }

// v * 2^k for a signed v (a left shift of a negative value would say the
// same less plainly).
I128 times_power_of_two(I128 v, int k) { return v * (I128{1} << k); }

U128 magnitude_of(I128 v) { return v < 0 ? U128{0} - static_cast<U128>(v) : static_cast<U128>(v); }

// floor(a * b / 2^112), for products below 2^240.
U128 multiply_shifted(U128 a, U128 b) {
  const U128 a0 = static_cast<std::uint64_t>(a);
  const U128 a1 = a >> 64;
  const U128 b0 = static_cast<std::uint64_t>(b);
  const U128 b1 = b >> 64;
  const U128 low = a0 * b0;
  const U128 middle_1 = a0 * b1;
  const U128 middle_2 = a1 * b0;
  const U128 middle = (low >> 64) + static_cast<std::uint64_t>(middle_1) + static_cast<std::uint64_t>(middle_2);
  const U128 bottom = middle << 64 | static_cast<std::uint64_t>(low);
  const U128 top = a1 * b1 + (middle_1 >> 64) + (middle_2 >> 64) + (middle >> 64);
  return top << (128 - fraction_bits) | bottom >> fraction_bits;
}

// a * b in the fixed point, cut toward zero: less than one unit of 2^-112
// below the exact product.
I128 times(I128 a, I128 b) {
  const auto m = static_cast<I128>(multiply_shifted(magnitude_of(a), magnitude_of(b)));
  return (a < 0) != (b < 0) ? -m : m;
}

// 1/(k+1) in units of 2^-112 and of 2^-64.
constexpr std::array<U128, 12> reciprocals = [] {
  std::array<U128, 12> r{};
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = (static_cast<U128>(one) + (k + 1) / 2) / (k + 1);
  return r;
}();

constexpr std::array<std::uint64_t, 12> short_reciprocals = [] {
  std::array<std::uint64_t, 12> r{};
  for (std::size_t k = 1; k < r.size(); ++k) r[k] = static_cast<std::uint64_t>(((U128{1} << 64) + (k + 1) / 2) / (k + 1));
  return r;
}();

// 1/k! in units of 2^-112 and of 2^-64.
constexpr std::array<U128, 10> inverse_factorials = [] {
  std::array<U128, 10> r{};
  U128 factorial = 1;
  for (std::size_t k = 0; k < r.size(); ++k) {
    if (k > 0) factorial *= k;
    r[k] = (static_cast<U128>(one) + factorial / 2) / factorial;
  }
  return r;
}();

constexpr std::array<std::uint64_t, 10> short_inverse_factorials = [] {
  std::array<std::uint64_t, 10> r{};
  U128 factorial = 1;
  for (std::size_t k = 1; k < r.size(); ++k) {
    factorial *= k;
    if (k >= 2) r[k] = static_cast<std::uint64_t>(((U128{1} << 64) + factorial / 2) / factorial);
  }
  return r;
}();

// c_0 + x (c_1 + x (c_2 + ...)) by Horner's rule from the highest term
// down, for |x| < 2^-8.4.  The sums from c_6 up are multiplied by x^6 or
// less in the end, so 64 bits carry them (errors below 2^-114); the rest
// take 112.  The steps all add for a positive x and alternate for a
// negative one, small enough that every sum stays positive: magnitudes
// alone are carried.  Less than 2 units of 2^-112 of error.
template <std::size_t N>
I128 horner(I128 x, const std::array<std::uint64_t, N>& short_coefficients, const std::array<U128, N>& coefficients) {
  constexpr std::size_t first_short = 6;
  const bool subtract = x < 0;
  const U128 m = magnitude_of(x);
  const auto short_m = static_cast<std::uint64_t>(m >> (fraction_bits - 64));
  std::uint64_t short_sum = short_coefficients[N - 1];
  for (std::size_t k = N - 1; k-- > first_short;) {
    const auto product = static_cast<std::uint64_t>((U128{short_m} * short_sum) >> 64);
    short_sum = subtract ? short_coefficients[k] - product : short_coefficients[k] + product;
  }
  U128 sum = U128{short_sum} << (fraction_bits - 64);
  for (std::size_t k = first_short; k-- > 0;) {
    const U128 product = multiply_shifted(m, sum);
    sum = subtract ? coefficients[k] - product : coefficients[k] + product;
  }
  return static_cast<I128>(sum);
}

// ln(1 + t) / t = 1 - t/2 + t^2/3 - ... to the term t^11/12: for
// |t| < 2^-8.4 the first term left out, times t, is below 2^-112.9.
I128 log_ratio(I128 t) { return horner(-t, short_reciprocals, reciprocals); }

// e^w = 1 + w + ... + w^9/9!: for |w| < 2^-9.5 the first term left out is
// below 2^-116.
I128 exp_small(I128 w) { return horner(w, short_inverse_factorials, inverse_factorials); }

// x = m * 2^power with m = significand / 2^scale in [sqrt(1/2), sqrt(2)).
struct LogArgument {
  std::uint64_t significand = 0;
  int power = 0;
  int scale = 63;
};

// sqrt(2) * 2^63, cut.
constexpr std::uint64_t sqrt2_significand = 0xb504f333f9de6484ULL;

LogArgument split(SoftExtended x) {
  const Unpacked u = unpack_normalized(x);
  LogArgument a{u.significand, u.exponent + 63, 63};
  if (a.significand >= sqrt2_significand) {
    ++a.power;
    a.scale = 64;
  }
  return a;
}

// |m - 1| * 2^scale, and whether m is below 1.
std::uint64_t distance_from_one(const LogArgument& a) {
  return a.scale == 64 ? std::uint64_t{0} - a.significand : a.significand - soft_integer_bit;
}

// Within 2^-9 of 1 the logarithm is small and needs its precision
// relative to its own size rather than to 1.
bool near_one(const LogArgument& a) { return a.power == 0 && distance_from_one(a) >> (a.scale - 9) == 0; }

// ln x = t * ln(1 + t) / t with t = m - 1 exact, times `factor` (1 or
// 1/ln 2).  The ratio is within 5 units of 2^-112 (2 from the series,
// times 1.45, and 2 from the factor); times |t| normalised to 64 bits and
// cut by 2^64, that is within 6 units of the approximation, which has 111
// bits or more.  16 are allowed.
Approximation quick_log_near_one(const LogArgument& a, I128 factor) {
  const bool below = a.scale == 64;
  const std::uint64_t distance = distance_from_one(a);
  const I128 t = times_power_of_two(below ? -I128{distance} : I128{distance}, fraction_bits - a.scale);
  I128 ratio = log_ratio(t);
  if (factor != one) ratio = times(ratio, factor);
  const int lead = std::countl_zero(distance);
  const std::uint64_t d = distance << lead;
  const auto r = static_cast<U128>(ratio);
  const U128 approximation = U128{d} * static_cast<std::uint64_t>(r >> 64) + ((U128{d} * static_cast<std::uint64_t>(r)) >> 64);
  return {below, approximation, 64 - a.scale - lead - fraction_bits, 16};
}

// ln m for m at least 2^-9 from 1: -ln r + ln(1 + t) with t = m r - 1
// exact in 77 bits.  Within 2 units of 2^-112: half a unit from the table,
// one from the product, a little from the ratio times |t| < 2^-8.4.
I128 quick_log_of_significand(const LogArgument& a) {
  const int j = static_cast<int>(a.significand >> (a.scale - 8));
  const U128 product = U128{a.significand} * reciprocal_of(j);
  const I128 t = times_power_of_two(static_cast<I128>(product) - (I128{1} << (a.scale + 12)), 100 - a.scale);
  return from_table(log_of_reciprocal[j - first_reciprocal_index]) + times(t, log_ratio(t));
}

// power * ln 2 within 2 units: the 176-bit constant times |power| <= 16446.
I128 power_times_ln2(int power) {
  const U128 n = static_cast<U128>(power < 0 ? -power : power);
  const U128 v = n * static_cast<U128>(from_table(ln2)) + ((n * ln2_below) >> 64);
  return power < 0 ? -static_cast<I128>(v) : static_cast<I128>(v);
}

Approximation fixed_approximation(I128 approximation, U128 error) {
  return {approximation < 0, magnitude_of(approximation), -fraction_bits, error};
}

// ------------------------------------------------------------ the careful path

// value = integer of the little-endian limbs / 2^(64 (N - 1)).
template <int N>
struct Wide {
  std::array<std::uint64_t, N> limb{};
};

template <int N>
constexpr int wide_fraction_bits = 64 * (N - 1);

template <int N>
Wide<N> whole(std::uint64_t n) {
  Wide<N> r;
  r.limb[N - 1] = n;
  return r;
}

// value * 2^place, for a place from -64 (N - 1) up that keeps it below 2^64.
template <int N>
Wide<N> placed(U128 value, int place) {
  Wide<N> r;
  const int bit = place + wide_fraction_bits<N>;
  for (int k = 0; k < 2; ++k) {
    const auto part = static_cast<std::uint64_t>(value >> (64 * k));
    const int at = bit + 64 * k;
    if (part == 0) continue;
    r.limb[static_cast<std::size_t>(at / 64)] |= part << (at % 64);
    if (at % 64 != 0 && at / 64 + 1 < N) r.limb[static_cast<std::size_t>(at / 64 + 1)] |= part >> (64 - at % 64);
  }
  return r;
}

template <int N>
bool all_zero(const Wide<N>& a) {
  for (const std::uint64_t l : a.limb)
    if (l != 0) return false;
  return true;
}

template <int N>
bool less(const Wide<N>& a, const Wide<N>& b) {
  for (int k = N - 1; k >= 0; --k)
    if (a.limb[static_cast<std::size_t>(k)] != b.limb[static_cast<std::size_t>(k)])
      return a.limb[static_cast<std::size_t>(k)] < b.limb[static_cast<std::size_t>(k)];
  return false;
}

template <int N>
Wide<N> plus(const Wide<N>& a, const Wide<N>& b) {
  Wide<N> r;
  U128 carry = 0;
  for (std::size_t k = 0; k < N; ++k) {
    carry += U128{a.limb[k]} + b.limb[k];
    r.limb[k] = static_cast<std::uint64_t>(carry);
    carry >>= 64;
  }
  return r;
}

// a - b for a >= b.
template <int N>
Wide<N> minus(const Wide<N>& a, const Wide<N>& b) {
  Wide<N> r;
  std::uint64_t borrow = 0;
  for (std::size_t k = 0; k < N; ++k) {
    const U128 d = U128{a.limb[k]} - b.limb[k] - borrow;
    r.limb[k] = static_cast<std::uint64_t>(d);
    borrow = (d >> 64) != 0 ? 1 : 0;
  }
  return r;
}

// a * b cut toward zero, for a product below 2^64.
template <int N>
Wide<N> times(const Wide<N>& a, const Wide<N>& b) {
  std::array<std::uint64_t, 2 * N> full{};
  for (std::size_t i = 0; i < N; ++i) {
    U128 carry = 0;
    for (std::size_t j = 0; j < N; ++j) {
      carry += U128{a.limb[i]} * b.limb[j] + full[i + j];
      full[i + j] = static_cast<std::uint64_t>(carry);
      carry >>= 64;
    }
    full[i + N] = static_cast<std::uint64_t>(carry);
  }
  Wide<N> r;
  for (std::size_t k = 0; k < N; ++k) r.limb[k] = full[k + N - 1];
  return r;
}

template <int N>
Wide<N> times_small(const Wide<N>& a, std::uint64_t m) {
  Wide<N> r;
  U128 carry = 0;
  for (std::size_t k = 0; k < N; ++k) {
    carry += U128{a.limb[k]} * m;
    r.limb[k] = static_cast<std::uint64_t>(carry);
    carry >>= 64;
  }
  return r;
}

template <int N>
Wide<N> divided_small(const Wide<N>& a, std::uint64_t d) {
  Wide<N> r;
  U128 rest = 0;
  for (int k = N - 1; k >= 0; --k) {
    rest = rest << 64 | a.limb[static_cast<std::size_t>(k)];
    r.limb[static_cast<std::size_t>(k)] = static_cast<std::uint64_t>(rest / d);
    rest %= d;
  }
  return r;
}

template <int N>
bool bit_of(const Wide<N>& a, int i) {
  return (a.limb[static_cast<std::size_t>(i / 64)] >> (i % 64) & 1) != 0;
}

// a / b cut toward zero, one bit at a time, for b below 2^62 and a
// quotient below 2^64.
template <int N>
Wide<N> quotient(const Wide<N>& a, const Wide<N>& b) {
  Wide<N> q;
  Wide<N> rest;
  constexpr int total = 64 * N + wide_fraction_bits<N>;
  for (int i = total - 1; i >= 0; --i) {
    const int from = i - wide_fraction_bits<N>;
    std::uint64_t carry = from >= 0 && bit_of(a, from) ? 1 : 0;
    for (std::size_t k = 0; k < N; ++k) {
      const std::uint64_t next = rest.limb[k] >> 63;
      rest.limb[k] = rest.limb[k] << 1 | carry;
      carry = next;
    }
    if (!less(rest, b)) {
      rest = minus(rest, b);
      if (i < 64 * N) q.limb[static_cast<std::size_t>(i / 64)] |= std::uint64_t{1} << (i % 64);
    }
  }
  return q;
}

// atanh z = z + z^3/3 + z^5/5 + ... for 0 <= z <= 1/3.  Each term is within
// 2 units and the terms fall by 9 at least: a few hundred units at most.
template <int N>
Wide<N> atanh_series(const Wide<N>& z) {
  const Wide<N> z2 = times(z, z);
  Wide<N> power = z;
  Wide<N> sum = z;
  for (std::uint64_t k = 3;; k += 2) {
    power = times(power, z2);
    if (all_zero(power)) return sum;
    sum = plus(sum, divided_small(power, k));
  }
}

// ln 2 = 2 atanh(1/3).
template <int N>
const Wide<N>& wide_ln2() {
  static const Wide<N> value = times_small(atanh_series(quotient(whole<N>(1), whole<N>(3))), 2);
  return value;
}

template <int N>
struct SignedWide {
  bool negative = false;
  Wide<N> magnitude;
};

template <int N>
SignedWide<N> sum(const SignedWide<N>& a, const SignedWide<N>& b) {
  if (a.negative == b.negative) return {a.negative, plus(a.magnitude, b.magnitude)};
  if (less(a.magnitude, b.magnitude)) return {b.negative, minus(b.magnitude, a.magnitude)};
  return {a.negative, minus(a.magnitude, b.magnitude)};
}

template <int N>
int top_bit(const Wide<N>& a) {
  for (int k = N - 1; k >= 0; --k)
    if (a.limb[static_cast<std::size_t>(k)] != 0)
      return 64 * k + 63 - std::countl_zero(a.limb[static_cast<std::size_t>(k)]);
  return -1;
}

// 64 bits of a from bit `from` up (zeros past either end).
template <int N>
std::uint64_t bits_from(const Wide<N>& a, int from) {
  std::uint64_t r = 0;
  for (int b = 0; b < 64; b += 1) {
    const int i = from + b;
    if (i >= 0 && i < 64 * N && bit_of(a, i)) r |= std::uint64_t{1} << b;
  }
  return r;
}

template <int N>
SoftExtended rounded(bool negative, const Wide<N>& a, int place) {
  const int top = top_bit(a);
  if (top < 0) return signed_zero(negative);
  const int shift = top < 128 ? 0 : top - 127;
  const U128 magnitude = U128{bits_from(a, shift + 64)} << 64 | bits_from(a, shift);
  bool sticky = false;
  for (int i = 0; i < shift && !sticky; ++i) sticky = bit_of(a, i);
  return round_pack(negative, magnitude, place + shift, sticky);
}

// The careful path's error bound: 2^32 units of 2^-64 (N - 1), far above
// what the series lose (below 2^24 units, most of it from ln 2 times a
// power up to 16446) and far below what the rounding can see.
template <int N>
struct Careful {
  SoftExtended value;
  bool decided = false;
};

template <int N>
Careful<N> careful_rounding(const SignedWide<N>& a, int place) {
  Wide<N> error;
  error.limb[0] = std::uint64_t{1} << 32;
  const SoftExtended middle = rounded(a.negative, a.magnitude, place);
  if (less(a.magnitude, error) || all_zero(minus(a.magnitude, error))) return {middle, false};
  const SoftExtended low = rounded(a.negative, minus(a.magnitude, error), place);
  const SoftExtended high = rounded(a.negative, plus(a.magnitude, error), place);
  const bool same = low.significand == high.significand && low.sign_exponent == high.sign_exponent;
  return {middle, same};
}

enum class Base { E, Two };

// ln m = 2 atanh((m - 1) / (m + 1)); then power * ln 2 added, or for the
// binary logarithm ln m / ln 2 added to the power.
template <int N>
Careful<N> careful_log(SoftExtended x, Base base) {
  const LogArgument a = split(x);
  const std::uint64_t distance = distance_from_one(a);
  const U128 sum_of_both = U128{a.significand} + (U128{1} << a.scale);
  const Wide<N> z = quotient(placed<N>(distance, -a.scale), placed<N>(sum_of_both, -a.scale));
  SignedWide<N> log_m{a.scale == 64, times_small(atanh_series(z), 2)};
  const std::uint64_t power = static_cast<std::uint64_t>(a.power < 0 ? -a.power : a.power);
  SignedWide<N> whole_part;
  if (base == Base::E) {
    whole_part = {a.power < 0, times_small(wide_ln2<N>(), power)};
  } else {
    whole_part = {a.power < 0, whole<N>(power)};
    log_m.magnitude = quotient(log_m.magnitude, wide_ln2<N>());
  }
  return careful_rounding(sum(whole_part, log_m), -wide_fraction_bits<N>);
}

// 2^x = 2^floor(x) e^(f ln 2), f = x - floor(x) exact.
template <int N>
Careful<N> careful_exp2(SoftExtended x) {
  const Unpacked u = unpack_normalized(x);
  const auto floor = static_cast<int>(soft_to_int64(floor_of(x)));
  Wide<N> fraction = placed<N>(u.significand, u.exponent);
  fraction.limb[N - 1] = 0;
  if (u.negative) fraction = minus(whole<N>(1), fraction);
  const Wide<N> w = times(fraction, wide_ln2<N>());
  Wide<N> term = whole<N>(1);
  Wide<N> total = term;
  for (std::uint64_t k = 1;; ++k) {
    term = divided_small(times(term, w), k);
    if (all_zero(term)) break;
    total = plus(total, term);
  }
  return careful_rounding(SignedWide<N>{false, total}, floor - wide_fraction_bits<N>);
}

// -------------------------------------------------------- the special cases

std::optional<SoftExtended> log_special(SoftExtended x) {
  if (is_nan(x)) return nan_result(x, x);
  if (is_zero(x)) return signed_infinity(true);
  if (sign_bit(x)) return std::numeric_limits<SoftExtended>::quiet_NaN();
  if (is_infinite(x)) return x;
  if (x == 1) return SoftExtended{};
  return std::nullopt;
}

// 2^-65 and 16446 as Extended.
constexpr SoftExtended smallest_changing_exponent = soft_from_normalized(false, 1, -65);

std::optional<SoftExtended> exp2_special(SoftExtended x) {
  if (is_nan(x)) return nan_result(x, x);
  if (is_infinite(x)) return sign_bit(x) ? SoftExtended{} : x;
  if (x >= 16384) return signed_infinity(false);
  // Below -16446 the result is less than half the smallest subnormal.
  if (x < -16446) return SoftExtended{};
  if (floor_of(x) == x) return scaled(SoftExtended{1}, static_cast<int>(soft_to_int64(x)));
  // Within 2^-65 of 0, 2^x is within 2^-65.5 of 1, nearer than half a
  // unit on either side.
  if (absolute(x) < smallest_changing_exponent) return SoftExtended{1};
  return std::nullopt;
}

template <class Careful6, class Careful12>
SoftExtended carefully(Careful6 six, Careful12 twelve) {
  if (six.decided) return six.value;
  return twelve().value;
}

}  // namespace

// Rounding is monotonic, so the two ends of the interval decide.  When the
// result is normal and the interval lies within one side of one rounding
// cell, the approximation itself rounds as both ends do.
std::optional<SoftExtended> decided(const Approximation& a) {
  if (a.magnitude <= a.error) return std::nullopt;
  const auto high = static_cast<std::uint64_t>(a.magnitude >> 64);
  const int top = high != 0 ? 127 - std::countl_zero(high)
                            : 63 - std::countl_zero(static_cast<std::uint64_t>(a.magnitude));
  const int drop = top - 63;
  if (drop >= 2 && a.place + drop >= smallest_last_place) {
    const U128 cell = U128{1} << drop;
    const U128 rest = a.magnitude & (cell - 1);
    const U128 half = cell >> 1;
    const bool below_half = rest >= a.error && rest + a.error < half;
    const bool above_half = rest > half + a.error && rest + a.error < cell;
    if (below_half || above_half) return round_pack(a.negative, a.magnitude, a.place, false);
  }
  const SoftExtended low = round_pack(a.negative, a.magnitude - a.error, a.place, false);
  const SoftExtended high_end = round_pack(a.negative, a.magnitude + a.error, a.place, false);
  if (low.significand != high_end.significand || low.sign_exponent != high_end.sign_exponent) return std::nullopt;
  return low;
}

Approximation quick_log_e_approximation(SoftExtended x) {
  const LogArgument a = split(x);
  if (near_one(a)) return quick_log_near_one(a, one);
  // 2 + 2 units; 32 are allowed.
  return fixed_approximation(power_times_ln2(a.power) + quick_log_of_significand(a), 32);
}

Approximation quick_log_2_approximation(SoftExtended x) {
  const LogArgument a = split(x);
  if (near_one(a)) return quick_log_near_one(a, from_table(inverse_ln2));
  const I128 fraction = times(quick_log_of_significand(a), from_table(inverse_ln2));
  // 2 units times 1.45 and 2 from the product; 32 are allowed.
  return fixed_approximation(times_power_of_two(I128{a.power}, fraction_bits) + fraction, 32);
}

// 2^x = 2^n 2^(k/256) e^(g ln 2) with n the nearest whole number to x, k
// the nearest 256th to what is left and |g| <= 2^-9.  x has at most 16
// bits below 2^-112 (|x| >= 2^-65), so its cut costs under a unit; with
// the table, the product and the series the approximation is within 8
// units of 2^-112 of 2^(x - n) in [0.7, 1.42]; 64 are allowed.
Approximation quick_exp_2_approximation(SoftExtended x) {
  const Unpacked u = unpack_normalized(x);
  const int shift = u.exponent + fraction_bits;
  const U128 magnitude = shift >= 0 ? U128{u.significand} << shift : U128{u.significand} >> -shift;
  const I128 fixed_x = u.negative ? -static_cast<I128>(magnitude) : static_cast<I128>(magnitude);
  const I128 n = (fixed_x + (one >> 1)) >> fraction_bits;
  const I128 f = fixed_x - n * one;
  const I128 k = (f + (I128{1} << 103)) >> 104;
  const I128 g = f - k * (I128{1} << 104);
  const I128 y = times(from_table(two_to_the_step[static_cast<std::size_t>(k + 128)]), exp_small(times(g, from_table(ln2))));
  return {false, static_cast<U128>(y), static_cast<int>(n) - fraction_bits, 64};
}

std::optional<SoftExtended> quick_log_e(SoftExtended x) { return decided(quick_log_e_approximation(x)); }
std::optional<SoftExtended> quick_log_2(SoftExtended x) { return decided(quick_log_2_approximation(x)); }
std::optional<SoftExtended> quick_exp_2(SoftExtended x) { return decided(quick_exp_2_approximation(x)); }

SoftExtended careful_log_e(SoftExtended x) {
  return carefully(careful_log<6>(x, Base::E), [x] { return careful_log<12>(x, Base::E); });
}

SoftExtended careful_log_2(SoftExtended x) {
  return carefully(careful_log<6>(x, Base::Two), [x] { return careful_log<12>(x, Base::Two); });
}

SoftExtended careful_exp_2(SoftExtended x) {
  return carefully(careful_exp2<6>(x), [x] { return careful_exp2<12>(x); });
}

}  // namespace soft

SoftExtended log_e(SoftExtended x) {
  if (const auto special = soft::log_special(x)) return *special;
  if (const auto quick = soft::quick_log_e(x)) return *quick;
  return soft::careful_log_e(x);
}

SoftExtended log_2(SoftExtended x) {
  if (const auto special = soft::log_special(x)) return *special;
  const soft::Unpacked u = soft::unpack_normalized(x);
  if (u.significand == soft_integer_bit) return SoftExtended{u.exponent + 63};
  if (const auto quick = soft::quick_log_2(x)) return *quick;
  return soft::careful_log_2(x);
}

SoftExtended exp_2(SoftExtended x) {
  if (const auto special = soft::exp2_special(x)) return *special;
  if (const auto quick = soft::quick_exp_2(x)) return *quick;
  return soft::careful_exp_2(x);
}

}  // namespace vhf
