// Pictures: literal text with one numeric field.  The field takes its
// digits from the value's number text, cuts them to its decimals, and lays
// them out from its right end; a value that cannot be laid out is shown in
// the overflow form, "%" and the number text.
#include "numbers/picture.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "numbers/faults.h"
#include "numbers/number_text.h"

namespace vhf {
namespace {

constexpr std::size_t longest_picture = 255;
constexpr std::string_view field_characters = "#.+-*$,^";
constexpr std::string_view string_field_characters = "!\\&";

// Exponents below this make a value zero before the field sees it.
constexpr int smallest_shown_exponent = -36;

struct Field {
  int width = 0;
  int integer_positions = 0;  // P
  int decimals = 0;           // d
  bool point = false;
  bool thousands = false;
  bool dollar = false;
  bool asterisk_fill = false;
  bool leading_plus = false;
  char trailing_sign = 0;  // '+' or '-' when the sign goes last
  int exponent_positions = 0;
};

// The value as the field sees it: a sign and a digit string whose first
// `integer_digits` digits stand before the point.
struct FieldDigits {
  bool negative = false;
  std::string digits;
  int integer_digits = 0;
};

// Every character of a picture is looked up: a table rather than a search.
constexpr std::array<bool, 256> table_of(std::string_view characters) {
  std::array<bool, 256> t{};
  for (char c : characters) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> field_table = table_of(field_characters);
constexpr std::array<bool, 256> string_field_table = table_of(string_field_characters);

// Literal text that is copied as it stands, in runs: 1 for each such
// character, a number so that four can be tested with one "&".
constexpr std::array<std::uint8_t, 256> plain_text_table = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = !field_table[static_cast<std::size_t>(c)] &&
                                     !string_field_table[static_cast<std::size_t>(c)] && c != '_';
  return t;
}();

bool is_field_character(char c) { return field_table[static_cast<unsigned char>(c)]; }
bool is_string_field_character(char c) { return string_field_table[static_cast<unsigned char>(c)]; }
unsigned plain_text(char c) { return plain_text_table[static_cast<unsigned char>(c)]; }

std::size_t plain_run_end(std::string_view picture, std::size_t at) {
  // Four at a time while all four are plain: a picture is mostly words.
  while (at + 4 <= picture.size() &&
         (plain_text(picture[at]) & plain_text(picture[at + 1]) & plain_text(picture[at + 2]) &
          plain_text(picture[at + 3])) != 0)
    at += 4;
  while (at < picture.size() && plain_text(picture[at]) != 0) ++at;
  return at;
}

// Copies the text before the field into `out`; returns the position of the
// field (the picture's end when there is none), or npos after a fault.
std::size_t copy_text_before(std::string_view picture, std::string& out) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = plain_run_end(picture, at);
    out.append(picture.substr(at, end - at));
    at = end;
    if (at == picture.size() || is_field_character(picture[at])) break;
    const char c = picture[at];
    if (is_string_field_character(c)) {
      raise_fault(TypeMismatch);
      return std::string_view::npos;
    }
    if (c == '_') {
      ++at;  // a "_" that ends the picture is dropped
      if (at == picture.size()) break;
    }
    out += picture[at++];
  }
  return at;
}

// Each "#", "$", "*" and each "," before the point is an integer position.
// A second "." counts only as one position of width, like a "," after the
// point or a "-" that has no job where it stands.
Field scan_field(std::string_view picture, std::size_t& at) {
  Field f;
  bool integer_seen = false;
  for (; at < picture.size() && is_field_character(picture[at]); ++at) {
    const char c = picture[at];
    ++f.width;
    if (c == '+' || c == '-') {
      if (f.point || integer_seen)
        f.trailing_sign = c;
      else if (c == '+')
        f.leading_plus = true;
      continue;
    }
    if (c == '^') {
      ++f.exponent_positions;
    } else if (c == '.') {
      f.point = true;
    } else if (c == '#' && f.point) {
      ++f.decimals;
    } else if (c != ',' || !f.point) {
      ++f.integer_positions;
      integer_seen = true;
      f.thousands = f.thousands || c == ',';
      f.dollar = f.dollar || c == '$';
      f.asterisk_fill = f.asterisk_fill || c == '*';
    }
  }
  return f;
}

// Reads sign and digits back from the number text and moves the point by
// the E part's exponent, so the field always sees plain digits.
FieldDigits field_digits(Extended value) {
  FieldDigits v;
  // The number text becomes the digit string in place: its digits on
  // either side of the point are moved to the front, two pieces.
  std::string& text = v.digits;
  text = number_text(value);
  v.negative = text[0] == '-';
  const std::size_t end = text.size() - 1;  // the trailing blank
  const std::size_t e_at = text.find('E');
  const std::size_t mantissa_end = e_at == std::string::npos ? end : e_at;
  const int exponent = e_at == std::string::npos ? 0 : std::atoi(text.c_str() + e_at + 1);
  const std::size_t point = std::string_view(text).substr(0, mantissa_end).find('.');
  const std::size_t before_point = (point == std::string::npos ? mantissa_end : point) - 1;
  text.erase(0, 1);  // the sign position
  if (point != std::string::npos) text.erase(before_point, 1);
  text.resize(mantissa_end - (point == std::string::npos ? 1 : 2));
  v.integer_digits = static_cast<int>(before_point);
  // Zero's number text " 0 " has a digit before the point, but zero needs
  // no integer position: a field without any (".##") shows it as ".00",
  // as it shows 0.004, rather than overflowing.
  if (v.digits == "0") return {false, "", 0};
  if (e_at == std::string::npos) return v;
  if (exponent < smallest_shown_exponent) return {false, "", 0};
  v.integer_digits += exponent;
  if (v.integer_digits > static_cast<int>(v.digits.size()))
    v.digits.append(static_cast<std::size_t>(v.integer_digits) - v.digits.size(), '0');
  if (v.integer_digits < 0) {
    v.digits.insert(0, static_cast<std::size_t>(-v.integer_digits), '0');
    v.integer_digits = 0;
  }
  return v;
}

// Adds one in the last place of `digits`; a carry out of the first digit
// becomes a new leading 1.  Returns whether the string grew.
bool add_one_in_last_place(std::string& digits) {
  for (auto k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  digits.insert(0, 1, '1');
  return true;
}

// Keeps `kept` digits.  Only the first digit cut decides the rounding, so
// a 16-digit text that ends ...4999 goes down and an exact ...5 goes up.
bool cut_to(std::string& digits, std::size_t kept) {
  if (digits.size() <= kept) {
    digits.append(kept - digits.size(), '0');
    return false;
  }
  const bool up = digits[kept] >= '5';
  digits.resize(kept);
  return up && add_one_in_last_place(digits);
}

std::string with_thousands(std::string_view integer_digits) {
  std::string out;
  for (std::size_t k = 0; k < integer_digits.size(); ++k) {
    if (k > 0 && (integer_digits.size() - k) % 3 == 0) out += ',';
    out += integer_digits[k];
  }
  return out;
}

std::string_view leading_sign(const Field& f, bool negative) {
  if (f.trailing_sign != 0) return "";
  if (negative) return "-";
  return f.leading_plus ? "+" : "";
}

std::string_view trailing_sign(const Field& f, bool negative) {
  if (f.trailing_sign == 0) return "";
  if (negative) return "-";
  return f.trailing_sign == '+' ? "+" : " ";
}

// The field appended to `out`: "$", the sign, the integer digits, the
// point and the decimals when the field has decimals, the exponent and
// the trailing sign, filled out on the left to the field's width; false,
// and nothing appended, when they do not fit.  Written piece by piece
// into the picture's own text, with no string made for the field.
bool fill_field(const Field& f, bool negative, std::string_view integer, std::string_view decimals,
                std::string_view exponent, std::string& out) {
  const std::string_view dollar = f.dollar ? "$" : "";
  const std::string_view lead = leading_sign(f, negative);
  const std::string_view trail = trailing_sign(f, negative);
  const std::size_t point = f.decimals == 0 ? 0 : 1 + decimals.size();
  const std::size_t body = dollar.size() + lead.size() + integer.size() + point + exponent.size() + trail.size();
  const auto width = static_cast<std::size_t>(f.width);
  if (body > width) return false;
  out.append(width - body, f.asterisk_fill ? '*' : ' ');
  out.append(dollar).append(lead).append(integer);
  if (point != 0) out.append(1, '.').append(decimals);
  out.append(exponent).append(trail);
  return true;
}

// A field with a "." and no "#" after it writes no point: the point's
// position is one more free position on the left.
bool fixed_field(const Field& f, const FieldDigits& v, std::string& out) {
  // Only the digits kept and the first one cut are read: copied alone.
  const auto kept = static_cast<std::size_t>(v.integer_digits + f.decimals);
  std::string digits = v.digits.substr(0, kept + 1);
  const int i = cut_to(digits, kept) ? v.integer_digits + 1 : v.integer_digits;
  const int p = f.integer_positions;
  if (i > p) return false;
  const std::string_view all = digits;
  std::string_view integer = all.substr(0, static_cast<std::size_t>(i));
  if (i == 0 && p > 0) integer = "0";
  std::string grouped;
  if (f.thousands && p >= i + i / 3) integer = grouped = with_thousands(integer);
  return fill_field(f, v.negative, integer, all.substr(static_cast<std::size_t>(i)), {}, out);
}

// The exponent form: the mantissa gets exactly P integer digits and d
// decimals, the exponent follows in the "^" positions as "E", its sign and
// as many digits as the "^" after the first two allow (so "^^^^" gives two,
// "^^^^^" three); an exponent that needs more overflows the field.  A
// mantissa whose cut decimals carry into a new digit is shifted back one
// place and the exponent raised.  The sign and "$" need positions beyond
// the P digits; "," only widens the field here.  Zero is written with a
// single 0 before the point and the exponent 0.
bool exponent_field(const Field& f, const FieldDigits& v, std::string& out) {
  const std::size_t first = v.digits.find_first_not_of('0');
  const int p = f.integer_positions;
  int exponent = 0;
  std::string mantissa;
  if (first == std::string::npos) {
    mantissa.assign(p > 0 ? "0" : "").append(static_cast<std::size_t>(f.decimals), '0');
  } else {
    mantissa = v.digits.substr(first);
    exponent = v.integer_digits - static_cast<int>(first) - p;
    if (cut_to(mantissa, static_cast<std::size_t>(p + f.decimals))) {
      mantissa.pop_back();
      ++exponent;
    }
  }
  const int exponent_digits = f.exponent_positions - 2;
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (exponent_digits < static_cast<int>(magnitude.size())) return false;
  const std::string exponent_text = std::string("E") + (exponent < 0 ? '-' : '+') +
                                    std::string(static_cast<std::size_t>(exponent_digits) - magnitude.size(), '0') +
                                    magnitude;
  const std::size_t integer_count = first == std::string::npos ? (p > 0 ? 1 : 0) : static_cast<std::size_t>(p);
  const std::string_view all = mantissa;
  return fill_field(f, v.negative, all.substr(0, integer_count), all.substr(integer_count), exponent_text, out);
}

// "%" and the number text without its leading blank; a "-" stays.
std::string overflow_form(Extended value) {
  const std::string text = number_text(value);
  return "%" + (text[0] == ' ' ? text.substr(1) : text);
}

// NaN and the infinities have no digits to lay out: they always take the
// overflow form ("%NAN ", "%INF ", "%-INF ").  The field is appended to
// `out`.
void field_text(const Field& f, Extended value, std::string& out) {
  if (!is_finite(value)) {
    out += overflow_form(value);
    return;
  }
  const FieldDigits v = field_digits(value);
  const bool shown = f.exponent_positions > 0 ? exponent_field(f, v, out) : fixed_field(f, v, out);
  if (!shown) out += overflow_form(value);
}

}  // namespace

std::string format_picture(std::string_view picture, Extended value) {
  if (picture.size() > longest_picture) {
    raise_fault(IllegalFunctionCall);
    return "";
  }
  std::string out;
  out.reserve(picture.size() + 24);  // the number text may be longer than its field
  std::size_t at = copy_text_before(picture, out);
  if (at == std::string_view::npos) return "";
  const Field field = scan_field(picture, at);
  field_text(field, value, out);
  out.append(picture.substr(at, plain_run_end(picture, at) - at));
  return out;
}

}  // namespace vhf
