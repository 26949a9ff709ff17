// Any byte string as the reply line, read by a sequence of number and text
// items.  The editor stores only 0x20 to 0x7E, but the item takers must
// stay safe on any line, so the line is built directly from the bytes.
//
// Input: byte 0 gives the number of items (1 to 16, low four bits), byte 1
// which taker reads each (bit i % 8 set: a text item), the rest is the
// line, cut at 255 bytes.
//
// What a number item can be: 0; a whole number from -32768 to 32767 (the
// & radix form); or a decimal of up to 18 digits scaled by 10^n with n from
// -306 to +306 when an exponent is written (from -18 to 0 without one), so
// its magnitude lies between 1E-306 and 1E324.  Every one of them is a
// finite Extended.  Where |n| <= 27 the value is one correctly rounded
// product or quotient of exact operands, so it equals strtold of the same
// digits; beyond, the power of ten is itself rounded once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/reply_items.h"
#include "fuzz/fuzz_check.h"

namespace {

using vhf::Extended;

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

std::string_view unread(const vhf::ReplyLine& r) {
  return std::string_view(r.text).substr(static_cast<std::size_t>(r.read_pos),
                                         static_cast<std::size_t>(r.remaining));
}

struct Expected {
  Extended value = 0;
  bool exact = true;  // otherwise within two units of the last place
};

// The decimal form read independently, with strtold doing the arithmetic.
Expected expected_decimal(std::string_view s) {
  std::size_t i = 0;
  std::string text;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) text += s[i++];
  int digits = 0;
  int fraction = 0;
  for (; i < s.size() && is_digit(s[i]); ++i, ++digits) text += s[i];
  if (i < s.size() && s[i] == '.') {
    text += s[i++];
    for (; i < s.size() && is_digit(s[i]); ++i, ++digits, ++fraction) text += s[i];
  }
  if (digits == 0 || digits > 18) return {};
  long scale = -fraction;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "E";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    const std::size_t first = j;
    long e = 0;
    for (; j < s.size() && is_digit(s[j]); ++j) {
      exponent += s[j];
      if (e < 100000) e = e * 10 + (s[j] - '0');
    }
    if (j == first) return {};  // an exponent letter without digits
    if (exponent[1] == '-') e = -e;
    scale = e - fraction;
    if (scale < -306 || scale > 306) return {};
    text += exponent;
  }
  return {std::strtold(text.c_str(), nullptr), scale >= -27 && scale <= 27};
}

int digit_value(char ch) {
  if (is_digit(ch)) return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  return 99;
}

Extended expected_radix(std::string_view s) {
  std::size_t i = 1;
  int radix = 8;
  if (i < s.size()) {
    const char letter = static_cast<char>(s[i] & ~0x20);
    if (letter == 'B') radix = 2;
    if (letter == 'H') radix = 16;
    if (letter == 'B' || letter == 'H' || letter == 'O' || letter == 'Q') ++i;
  }
  long value = 0;
  bool any = false;
  for (; i < s.size() && digit_value(s[i]) < radix; ++i) {
    any = true;
    value = value * radix + digit_value(s[i]);
    if (value > 65535) return 0;
  }
  if (!any) return 0;
  return static_cast<Extended>(value >= 32768 ? value - 65536 : value);
}

void check_positions(const vhf::ReplyLine& r, int previous_read_pos) {
  FUZZ_CHECK(r.read_pos >= previous_read_pos);
  FUZZ_CHECK(r.remaining >= 0);
  FUZZ_CHECK(static_cast<std::size_t>(r.read_pos) + static_cast<std::size_t>(r.remaining) == r.text.size());
}

void check_number_item(vhf::ReplyLine& reply) {
  vhf::ReplyLine start = reply;
  vhf::skip_blanks(start);
  const std::string_view rest = unread(start);
  const int before = reply.read_pos;
  const Extended got = vhf::next_number_item(reply);
  check_positions(reply, before);

  FUZZ_CHECK(std::isfinite(got));
  const Extended size = std::fabs(got);
  FUZZ_CHECK(size == 0 || (size >= 0.999e-306L && size < 1e324L));
  if (rest.empty()) {
    FUZZ_CHECK(got == 0);
    FUZZ_CHECK(reply.read_pos == start.read_pos);
    return;
  }
  if (rest[0] == '&') {
    FUZZ_CHECK(got == expected_radix(rest));
    return;
  }
  const Expected want = expected_decimal(rest);
  if (want.exact || want.value == 0) {
    FUZZ_CHECK(got == want.value);
  } else {
    FUZZ_CHECK(std::signbit(got) == std::signbit(want.value));
    FUZZ_CHECK(std::fabs(got - want.value) <= std::fabs(want.value) * 0x1p-62L);
  }
}

// Blanks, then a quoted text up to its closing quote (or the end), or a
// plain text up to the next comma (or the end).
std::string expected_text(std::string_view rest) {
  if (rest.empty()) return {};
  if (rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    return std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(rest.substr(0, rest.find(',')));
}

void check_text_item(vhf::ReplyLine& reply) {
  vhf::ReplyLine start = reply;
  vhf::skip_blanks(start);
  const int before = reply.read_pos;
  const std::string got = vhf::next_string_item(reply);
  check_positions(reply, before);

  FUZZ_CHECK(got.size() <= static_cast<std::size_t>(vhf::reply_limit));
  // The item comes from the part of the line this taker stepped over.
  const std::string_view taken = std::string_view(reply.text).substr(
      static_cast<std::size_t>(before), static_cast<std::size_t>(reply.read_pos - before));
  FUZZ_CHECK(taken.find(got) != std::string_view::npos);
  FUZZ_CHECK(got == expected_text(unread(start)));
  // Past the item: blanks and at most one comma were stepped over.
  if (reply.remaining > 0) FUZZ_CHECK(!is_blank(reply.text[static_cast<std::size_t>(reply.read_pos)]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int items = (data[0] & 0x0F) + 1;
  const std::uint8_t takers = data[1];
  const std::size_t length = std::min<std::size_t>(size - 2, vhf::reply_limit);

  vhf::ReplyLine reply;
  reply.text.assign(reinterpret_cast<const char*>(data + 2), length);
  reply.read_pos = 0;
  reply.remaining = static_cast<int>(length);

  for (int k = 0; k < items; ++k) {
    if ((takers >> (k % 8)) & 1)
      check_text_item(reply);
    else
      check_number_item(reply);
  }
  return 0;
}
