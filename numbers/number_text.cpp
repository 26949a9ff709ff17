// Number text: a sign position, up to 16 significant digits and one
// trailing blank.  The pictures take their digits from it, and the fault
// report writes its whole numbers with it.
#include "numbers/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

namespace vhf {
namespace {

// A digit string D and a power of ten p with |value| = D * 10^p.
struct DecimalDigits {
  std::string digits;
  int power = 0;
};

constexpr int significant_digits = 16;
constexpr Extended two_to_the_52 = static_cast<Extended>(std::uint64_t{1} << 52);
constexpr Extended ten_to_the_15 = static_cast<Extended>(std::uint64_t{1000000000000000});
constexpr Extended ten_to_the_16 = static_cast<Extended>(std::uint64_t{10000000000000000});
constexpr double log10_of_2 = 0.30102999566398119521;

// magnitude * 10^n in one product.  Only for magnitudes near the bottom of
// the Extended range is 10^n itself beyond that range; there the scaling
// goes in two products, each of them finite.
Extended times_ten_to_the(Extended magnitude, int n) {
  constexpr int largest = std::numeric_limits<Extended>::max_exponent10;
  if (n > largest) {
    magnitude *= ten_to_the(n - largest);
    n = largest;
  }
  return magnitude * ten_to_the(n);
}

// k estimates the power of ten of the leading digit from the binary
// exponent alone, so y lands within one decade of [10^15, 10^16) and one
// step of ten puts it there.  Extended keeps about 19 digits, three more
// than are kept, so the rounding to 16 digits decides nearly every case.
DecimalDigits scaled_digits(Extended magnitude) {
  const int binary_exponent = exponent_of(magnitude);
  int k = static_cast<int>(std::lround(binary_exponent * log10_of_2));
  Extended y = times_ten_to_the(magnitude, significant_digits - 1 - k);
  if (y > ten_to_the_16) {
    y /= 10;
    ++k;
  } else if (y < ten_to_the_15) {
    y *= 10;
    --k;
  }
  // To nearest, ties to even; the result has 16 digits, or 17 when y
  // rounds up to 10^16.
  const auto whole = static_cast<std::uint64_t>(round_to_whole(y));
  return {std::to_string(whole), k - (significant_digits - 1)};
}

// Whole numbers below 2^52 are written with all their digits, exactly.
DecimalDigits decimal_digits(Extended magnitude) {
  if (magnitude == 0) return {"0", 0};
  if (magnitude < two_to_the_52 && truncated(magnitude) == magnitude)
    return {std::to_string(static_cast<std::uint64_t>(magnitude)), 0};
  return scaled_digits(magnitude);
}

// Zeros that end a fraction say nothing; neither does a point with no
// fraction digit left after it.
std::string without_trailing_zeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The E form's exponent takes three digits; an Extended value beyond
// 1E999 or below 1E-999 needs a fourth, and gets it rather than losing one.
std::string exponent_part(int exponent) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return buffer;
}

std::string placed(const DecimalDigits& d) {
  const int n = static_cast<int>(d.digits.size());
  const int p = d.power;
  if (p >= 0 && n + p <= significant_digits) return d.digits + std::string(static_cast<std::size_t>(p), '0');
  if (p < 0 && -p <= significant_digits) {
    if (n > -p) {
      const auto point = static_cast<std::size_t>(n + p);
      // Made once, with room for the sign and the blank number_text adds.
      std::string text;
      text.reserve(d.digits.size() + 3);
      text.append(d.digits, 0, point).append(1, '.').append(d.digits, point);
      return without_trailing_zeros(std::move(text));
    }
    std::string text(static_cast<std::size_t>(-p - n) + 1, '0');
    text[0] = '.';
    return without_trailing_zeros(std::move(text.append(d.digits)));
  }
  std::string mantissa = d.digits.substr(0, 1);
  if (n > 1) mantissa.append(1, '.').append(d.digits, 1);
  return without_trailing_zeros(mantissa) + exponent_part(n + p - 1);
}

}  // namespace

// A NaN or an infinity has no digits: it is written as "NAN" or "INF"
// after the sign position, so that whatever shows it still shows a word
// rather than garbage.  No store lets one through to a picture, but a
// fault report or a test may pass one.
std::string number_text(Extended value) {
  std::string text(1, value < 0 ? '-' : ' ');
  if (is_nan(value)) return text + "NAN ";
  if (is_infinite(value)) return text + "INF ";
  return text + placed(decimal_digits(absolute(value))) + " ";
}

}  // namespace vhf
