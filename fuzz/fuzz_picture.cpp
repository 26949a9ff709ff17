// Any picture of 0 to 300 bytes with any Extended value.
//
// Input: byte 0 chooses the value's form (bit 0 clear: a Single from bytes
// 1 to 4, widened as the program always passes it; set: an Extended from
// bytes 1 to 10, exponent and sign in bytes 9 and 10, the integer bit of
// the significand set for every exponent but 0 so that the value is a
// canonical one).  Bytes 11 on are the picture.  NaN and the infinities
// are ordinary inputs: they have no digits a field could hold, so they
// show in the overflow form, "%" and their number text: "%NAN " (either
// sign), "%INF ", "%-INF ".  No fault comes of them.
//
// The shape of every result is known from the picture alone: the text
// before the field as copied (with the "_" escapes), the field (its own
// width, or the overflow form), and the text after it up to the next field
// or escape character.  For a field of "#" with at most one "." the digits
// shown must also be the value's, rounded to the field's decimals.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "numbers/faults.h"
#include "numbers/number_text.h"
#include "numbers/picture.h"

namespace {

using vhf::Extended;

bool is_field_char(char ch) { return std::strchr("#.+-*$,^", ch) != nullptr && ch != '\0'; }
bool is_string_char(char ch) { return ch == '!' || ch == '\\' || ch == '&'; }

struct Shape {
  std::string before;        // the literal text before the field, as shown
  bool string_char = false;  // "!", "\" or "&" met before the field
  std::string_view field;
  std::string after;
};

Shape shape_of(std::string_view p) {
  Shape s;
  std::size_t i = 0;
  while (i < p.size()) {
    const char ch = p[i];
    if (ch == '_') {
      if (i + 1 < p.size()) s.before += p[i + 1];
      i += 2;
      continue;
    }
    if (is_string_char(ch)) {
      s.string_char = true;
      return s;
    }
    if (is_field_char(ch)) break;
    s.before += ch;
    ++i;
  }
  const std::size_t begin = std::min(i, p.size());
  for (i = begin; i < p.size() && is_field_char(p[i]);) ++i;
  s.field = p.substr(begin, i - begin);
  for (; i < p.size() && !is_field_char(p[i]) && p[i] != '_' && !is_string_char(p[i]); ++i) s.after += p[i];
  return s;
}

Extended value_from(const std::uint8_t* b) {
  if ((b[0] & 1) == 0) {
    float f;
    std::memcpy(&f, b + 1, sizeof f);
    return static_cast<Extended>(f);
  }
  std::uint64_t significand;
  std::memcpy(&significand, b + 1, sizeof significand);
  const unsigned top = b[9] | (b[10] << 8);
  const unsigned exponent = top & 0x7FFF;
  significand &= ~(std::uint64_t{1} << 63);
  if (exponent != 0) significand |= std::uint64_t{1} << 63;
  // The x87 layout: 64-bit significand, then sign and 15-bit exponent.
  unsigned char raw[sizeof(Extended)] = {};
  std::memcpy(raw, &significand, 8);
  raw[8] = static_cast<unsigned char>(top & 0xFF);
  raw[9] = static_cast<unsigned char>(top >> 8);
  Extended v;
  std::memcpy(&v, raw, sizeof v);
  return v;
}

// A field of "#" with at most one ".": its integer positions, decimals,
// and whether its point has no decimal after it (then whether a point is
// shown is the formatter's choice).
struct PlainField {
  bool plain = false;
  int width = 0;
  int integers = 0;
  int decimals = 0;
  bool bare_point = false;
};

PlainField plain_field(std::string_view f) {
  PlainField pf;
  bool point = false;
  for (char ch : f) {
    if (ch == '.') {
      if (point) return {};
      point = true;
    } else if (ch != '#') {
      return {};
    } else {
      ++(point ? pf.decimals : pf.integers);
    }
  }
  pf.width = static_cast<int>(f.size());
  pf.bare_point = point && pf.decimals == 0;
  pf.plain = pf.integers + pf.decimals > 0;
  return pf;
}

void check_plain_digits(std::string_view shown, const PlainField& pf, Extended v, bool overflow) {
  const Extended magnitude = std::fabs(v);
  // Number texts below 1E-36 read as 0 with a blank sign.
  const bool shows_sign = v < 0 && magnitude >= 1.0000001e-36L;
  const bool sign_unsure = v < 0 && !shows_sign && magnitude >= 0.9999999e-36L;
  // Cutting to the decimals moves the value by half a unit of the last
  // decimal at most; the 16-digit number text adds its own rounding.
  const Extended unit = std::pow(10.0L, static_cast<Extended>(-pf.decimals));
  const Extended slack = unit / 2 + magnitude * 1e-15L + 1e-36L;
  // The positions left for integer digits, less one for a "-" (a value
  // without integer digits shows a "0" there).
  const int left = pf.width - (pf.decimals > 0 ? pf.decimals + 1 : 0);
  const int digits = shows_sign ? std::min(pf.integers, left - 1) : pf.integers;
  const bool claims = !sign_unsure && !(shows_sign && pf.bare_point);
  if (claims && shows_sign && digits < 1) {
    FUZZ_CHECK(overflow);  // no room for both the "-" and a digit
  } else if (claims) {
    const Extended room = std::pow(10.0L, static_cast<Extended>(digits));
    // Without integer positions only the values below one can be shown:
    // zero, and whatever rounds to zero integer digits, may fit or not.
    if (digits >= 1 && magnitude + slack < room * 0.9L) FUZZ_CHECK(!overflow);
    if (magnitude > room * 1.1L + slack) FUZZ_CHECK(overflow);
  }
  if (overflow) return;

  const std::string text(shown);
  char* end = nullptr;
  const Extended read = std::strtold(text.c_str(), &end);
  FUZZ_CHECK(end == text.c_str() + text.size());
  FUZZ_CHECK(std::fabs(read - v) <= slack);
  // A negative value keeps its sign, even when it shows as zero.
  if (shows_sign) FUZZ_CHECK(text.find('-') != std::string::npos);
  if (!shows_sign && !sign_unsure) FUZZ_CHECK(text.find('-') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t value_bytes = 11;
  if (size < value_bytes) return 0;
  const Extended v = value_from(data);
  const std::string_view picture(reinterpret_cast<const char*>(data + value_bytes),
                                 std::min<std::size_t>(size - value_bytes, 300));

  vhf::reset_faults();
  const std::string result = vhf::format_picture(picture, v);
  const int fault = vhf::pending_fault();
  vhf::reset_faults();

  const Shape shape = shape_of(picture);
  if (picture.size() > 255) {
    FUZZ_CHECK(fault == vhf::IllegalFunctionCall || (fault == vhf::TypeMismatch && shape.string_char));
    return 0;
  }
  if (shape.string_char) {
    FUZZ_CHECK(fault == vhf::TypeMismatch);
    return 0;
  }
  FUZZ_CHECK(fault == 0);

  FUZZ_CHECK(result.size() >= shape.before.size() + shape.after.size());
  FUZZ_CHECK(result.compare(0, shape.before.size(), shape.before) == 0);
  FUZZ_CHECK(result.compare(result.size() - shape.after.size(), shape.after.size(), shape.after) == 0);
  const std::string_view field =
      std::string_view(result).substr(shape.before.size(), result.size() - shape.before.size() - shape.after.size());

  // The overflow form: "%", then the number text without its leading blank.
  const std::string number = vhf::number_text(v);
  FUZZ_CHECK(number.size() >= 2 && (number[0] == ' ' || number[0] == '-') && number.back() == ' ');
  const std::string overflow_form = "%" + (number[0] == '-' ? number : number.substr(1));
  const bool overflow = field == overflow_form;
  if (!overflow) FUZZ_CHECK(field.size() == shape.field.size());
  if (!std::isfinite(v)) FUZZ_CHECK(overflow);

  const PlainField pf = plain_field(shape.field);
  if (pf.plain && std::isfinite(v)) check_plain_digits(field, pf, v, overflow);
  return 0;
}
