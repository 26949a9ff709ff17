// The item takers.  A reply that is not a number reads as 0 and text past
// the first item is left unread.
#include "console/reply_items.h"

#include <cstdint>

namespace vhf {

namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// The view points into `r.text`, so it holds only while that string is unchanged; `substr` throws
// if `read_pos` lies past its end.
std::string_view unread(const ReplyLine& r) {
  return std::string_view(r.text).substr(static_cast<std::size_t>(r.read_pos),
                                         static_cast<std::size_t>(r.remaining));
}

// Both counts move together, which keeps their sum fixed at the end of the reply. Nothing is
// checked here: `n` must not exceed `remaining`.
void advance(ReplyLine& r, int n) {
  r.read_pos += n;
  r.remaining -= n;
}

// After an item: blanks, at most one comma, blanks.
void step_over_separator(ReplyLine& r) {
  // Taking one comma only keeps empty items: "1,,2" read as numbers gives 1, 0, 2.
  skip_blanks(r);
  if (r.remaining > 0 && r.text[static_cast<std::size_t>(r.read_pos)] == ',') {
    advance(r, 1);
    skip_blanks(r);
  }
}

// The 99 is above every radix in use, so one comparison with the radix ends the digit loop at a
// wrong digit and at a non-digit alike.
int digit_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  return 99;
}

// &H, &O, &Q, &B or plain & (octal): a 16-bit signed whole number.
Extended parse_radix(std::string_view s, NumberExtent& extent) {
  std::size_t i = 1;
  int radix = 8;
  if (i < s.size()) {
    switch (s[i]) {
      case 'B': case 'b': radix = 2; ++i; break;
      case 'H': case 'h': radix = 16; ++i; break;
      case 'O': case 'o': case 'Q': case 'q': radix = 8; ++i; break;
      default: break;
    }
  }
  // Growth stops once the value passes 65535, so 32 bits cannot overflow, yet the remaining digits
  // are still consumed as part of the item.
  std::uint32_t value = 0;
  bool any = false;
  bool too_big = false;
  for (; i < s.size() && digit_value(s[i]) < radix; ++i) {
    any = true;
    if (!too_big) value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit_value(s[i]));
    too_big = too_big || value > 65535;
  }
  extent = {static_cast<int>(i), any && !too_big};
  if (!extent.valid) return 0;
  // The upper half wraps to negative: &H7FFF is 32767, &H8000 is -32768 and &HFFFF is -1.
  const int as_signed = value >= 32768 ? static_cast<int>(value) - 65536 : static_cast<int>(value);
  return whole_literal(as_signed);
}

}  // namespace

void skip_blanks(ReplyLine& r) {
  while (r.remaining > 0 && is_blank(r.text[static_cast<std::size_t>(r.read_pos)])) advance(r, 1);
}

Extended parse_number(std::string_view s, NumberExtent& extent) {
  if (!s.empty() && s[0] == '&') return parse_radix(s, extent);

  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  // Up to 18 digits make one exact integer; a 19th makes the value 0.
  constexpr int max_digits = 18;
  std::uint64_t mantissa = 0;
  // Counts digits on both sides of the point, leading zeros too: "0.05" has three digits, two of
  // them in the fraction, and mantissa 5.
  int digits = 0;
  int fraction_digits = 0;
  for (; i < s.size() && is_digit(s[i]); ++i, ++digits)
    if (digits < max_digits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]); ++i, ++digits, ++fraction_digits)
      if (digits < max_digits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  // Set ahead of the early returns below: "12E" consumes two characters and leaves the E unread.
  extent = {static_cast<int>(i), false};
  if (digits == 0) return 0;

  bool valid = digits <= max_digits;
  bool has_exponent = false;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent_negative = s[j++] == '-';
    const std::size_t first_digit = j;
    // The cap keeps a long run of exponent digits from overflowing while the loop still steps past
    // them all.
    for (; j < s.size() && is_digit(s[j]); ++j)
      if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
    if (j == first_digit) return 0;  // 12E, 3DB: the whole value is 0
    has_exponent = true;
    if (exponent_negative) exponent = -exponent;
    i = j;
  }
  // "1.5E3" has mantissa 15 and scale 3 - 1 = 2, giving 15 * 100 = 1500.
  const long scale = exponent - fraction_digits;
  if (has_exponent && (scale < -306 || scale > 306)) valid = false;
  if (!valid) {
    extent.consumed = static_cast<int>(i);
    return 0;
  }

  // A whole number without a scale is its mantissa, exactly: the product
  // with 10^0 would give the same bits.
  Extended value = static_cast<Extended>(mantissa);
  // A negative scale divides by a positive power, since 10^-2 and its like have no exact binary
  // form.
  if (scale > 0)
    value = value * ten_to_the(static_cast<int>(scale));
  else if (scale < 0)
    value = value / ten_to_the(static_cast<int>(-scale));
  extent = {static_cast<int>(i), true};
  return negative ? -value : value;
}

// Text such as "abc" consumes nothing, so the read position stays there and further number items
// also return 0.
Extended next_number_item(ReplyLine& r) {
  skip_blanks(r);
  if (r.remaining == 0) return 0;
  NumberExtent extent;
  const Extended value = parse_number(unread(r), extent);
  advance(r, extent.consumed);
  step_over_separator(r);
  return value;
}

std::string next_string_item(ReplyLine& r) {
  skip_blanks(r);
  if (r.remaining == 0) return {};
  const std::string_view rest = unread(r);
  std::string item;
  // Commas inside quotes belong to the item; without a closing quote it runs to the end of the
  // reply.
  if (rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      item = rest.substr(1);
      advance(r, static_cast<int>(rest.size()));
    } else {
      item = rest.substr(1, close - 1);
      advance(r, static_cast<int>(close + 1));
    }
  } else {
    // Blanks before the comma stay in the item, and the comma itself is left for
    // `step_over_separator`. With no comma, `substr` takes everything left.
    const std::size_t comma = rest.find(',');
    item = rest.substr(0, comma);
    advance(r, static_cast<int>(item.size()));
  }
  step_over_separator(r);
  return item;
}

bool first_char_is(std::string_view text, char ch) { return !text.empty() && text[0] == ch; }

}  // namespace vhf
