// The cell reader goes through Extended and its powers of ten, then the
// answer's store rounds to Single (a height in metres is divided by 0.3048
// first): the decimal nearest the value at some number of digits need not
// read back as the Single that strtof would give.  So each candidate is
// read back the batch's way, and at each count of digits the decimals on
// either side of the nearest are tried too.
#include "batch/answer_text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <system_error>

#include "batch/batch_row.h"
#include "numbers/decimal_chars.h"

namespace vhf {
namespace {

// digits * 10^scale, written in fixed or exponent form, whichever is
// shorter (fixed on a tie).
struct Decimal {
  bool negative = false;
  std::uint64_t digits = 0;
  int scale = 0;
};

// Built by appends: GCC's -O3 mistakes some string sums for overlapping
// copies.
std::string fixed_form(const std::string& g, int scale) {
  const int n = static_cast<int>(g.size());
  std::string text;
  if (scale >= 0) {
    text = g;
    text.append(static_cast<std::size_t>(scale), '0');
  } else if (n + scale > 0) {
    const auto point = static_cast<std::size_t>(n + scale);
    text.append(g, 0, point);
    text += '.';
    text.append(g, point);
  } else {
    text = "0.";
    text.append(static_cast<std::size_t>(-(n + scale)), '0');
    text += g;
  }
  return text;
}

std::string exponent_form(const std::string& g, int scale) {
  const int exponent = scale + static_cast<int>(g.size()) - 1;
  std::string text(1, g[0]);
  if (g.size() > 1) {
    text += '.';
    text.append(g, 1);
  }
  const int magnitude = exponent < 0 ? -exponent : exponent;
  text += exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

// Both forms, the shorter first.
std::array<std::string, 2> forms(Decimal d) {
  while (d.digits != 0 && d.digits % 10 == 0) {
    d.digits /= 10;
    ++d.scale;
  }
  const std::string g = std::to_string(d.digits);
  std::string fixed = d.negative ? "-" : "";
  fixed += fixed_form(g, d.scale);
  std::string exponent = d.negative ? "-" : "";
  exponent += exponent_form(g, d.scale);
  if (exponent.size() < fixed.size()) return {exponent, fixed};
  return {fixed, exponent};
}

// `value` to `count` significant digits, rounded to nearest.
Decimal nearest(double value, int count) {
  // The C library's "%.*e" is exact where it matters here (glibc and musl
  // both); std::to_chars in this form is not in every standard library.
  char text[64];
  const int written = std::snprintf(text, sizeof text, "%.*e", count - 1, value);
  const char* const end = text + (written > 0 && written < static_cast<int>(sizeof text) ? written : 0);
  Decimal d;
  const char* p = text;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  int fraction = 0;
  bool point = false;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    d.digits = d.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    if (point) ++fraction;
  }
  // from_chars takes no '+', which "%e" writes before a positive
  // exponent.
  int exponent = 0;
  const char* e = p + 1;
  if (e < end && *e == '+') ++e;
  std::from_chars(e, end, exponent);
  d.scale = exponent - fraction;
  return d;
}

}  // namespace

bool reads_back_as(std::string_view text, bool in_metres, Single value) {
  Extended number = 0;
  std::string problem;
  if (!read_number_cell(text, "", number, problem)) return false;
  reset_faults();
  const Single stored = store_single(answer_as_asked(number, in_metres));
  const bool fault = pending_fault() != 0;
  reset_faults();
  return !fault && stored == value;
}

std::string answer_text(Single value, bool in_metres) {
  if (value == 0) return "0";
  const double wanted = in_metres ? static_cast<double>(value) * 0.3048 : static_cast<double>(value);
  for (int count = 1; count <= 17; ++count) {
    const Decimal middle = nearest(wanted, count);
    std::string best;
    for (const std::int64_t step : {0, -1, 1}) {
      Decimal d = middle;
      d.digits = static_cast<std::uint64_t>(static_cast<std::int64_t>(d.digits) + step);
      if (d.digits == 0) continue;
      for (const std::string& text : forms(d)) {
        if ((best.empty() || text.size() < best.size()) && reads_back_as(text, in_metres, value)) best = text;
      }
    }
    if (!best.empty()) return best;
  }
  // Not met by any Single of a usable height or budget; the text strtof
  // reads is the best left.
  char text[shortest_chars_room];
  return std::string(text, shortest_chars(text, value));
}

}  // namespace vhf
