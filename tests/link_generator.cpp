// Every draw is integer arithmetic on a private 64-bit stream, and every
// answer is written from integers: no floating point, no library
// distribution, no locale, so the same seed gives the same text with any
// compiler, standard library or byte order.
#include "tests/link_generator.h"

#include <array>
#include <string_view>
#include <utility>

namespace vhf::testgen {
namespace {

// splitmix64: a full-period stream whose every output is a strong mix of
// its counter.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

struct Draw {
  std::uint64_t state;

  std::uint64_t next() { return mix(state += 0x9e3779b97f4a7c15ULL); }
  // 0 .. n-1; for the small n drawn here the bias of the remainder is
  // below 2^-40.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo) + 1));
  }
  bool percent(int p) { return below(100) < static_cast<std::uint64_t>(p); }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& choices) {
    return choices[below(N)];
  }
};

// value = (negative ? -1 : 1) * digits * 10^power
struct Decimal {
  bool negative = false;
  std::uint64_t digits = 0;
  int power = 0;
};

std::uint64_t ten_to(int n) {
  std::uint64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// A value of `count` significant digits whose leading digit stands at
// 10^leading, so that it lies in [10^leading, 10^(leading+1)).
Decimal significant(Draw& d, int leading, int count) {
  const std::uint64_t lo = ten_to(count - 1);
  return {false, lo + d.below(9 * lo), leading - (count - 1)};
}

// The same with the leading power and the digit count drawn too, one
// after the other: the order in which a call's arguments are evaluated
// differs between compilers, so no argument draws.
Decimal significant_between(Draw& d, int leading_lo, int leading_hi, int count_lo, int count_hi) {
  const auto leading = static_cast<int>(d.between(leading_lo, leading_hi));
  const auto count = static_cast<int>(d.between(count_lo, count_hi));
  return significant(d, leading, count);
}

// A whole number of units of 10^power between lo and hi.
Decimal stepped(Draw& d, std::int64_t lo, std::int64_t hi, int power) {
  const std::int64_t n = d.between(lo, hi);
  return {n < 0, static_cast<std::uint64_t>(n < 0 ? -n : n), power};
}

Decimal negated(Decimal v) {
  v.negative = !v.negative;
  return v;
}

// ---------------------------------------------------------------- text

std::string sign_text(const Decimal& v) { return v.negative ? "-" : ""; }

// Plain digits with a point where the power puts one.  The parser reads a
// reply of more than 18 digits, zeros included, as 0: such a text is
// written now and then on purpose, otherwise the caller gets an empty
// string and writes an exponent.
std::string fixed_text(Draw& d, const Decimal& v) {
  const std::string digits = std::to_string(v.digits);
  const int n = static_cast<int>(digits.size());
  std::string text;
  if (v.power >= 0) {
    text = digits + std::string(static_cast<std::size_t>(v.power), '0');
    if (d.percent(10)) text += d.percent(50) ? "." : ".0";
  } else if (n + v.power > 0) {
    const auto point = static_cast<std::size_t>(n + v.power);
    text = digits.substr(0, point) + "." + digits.substr(point);
  } else {
    text = (d.percent(70) ? "0." : ".") + std::string(static_cast<std::size_t>(-(n + v.power)), '0') + digits;
  }
  if (v.power < 0 && d.percent(10)) text.append(static_cast<std::size_t>(d.between(1, 3)), '0');
  const auto digit_count = text.size() - (text.find('.') == std::string::npos ? 0 : 1);
  if (digit_count > 18 && (digit_count > 45 || !d.percent(5))) return {};
  return sign_text(v) + text;
}

// Mantissa and exponent: "1.5E+2", "15e1", "150D0", "1.5d02" ...
std::string exponent_text(Draw& d, const Decimal& v) {
  const std::string digits = std::to_string(v.digits);
  const int n = static_cast<int>(digits.size());
  std::string mantissa;
  int exponent = v.power;
  if (n > 1 && d.percent(60)) {
    mantissa = digits.substr(0, 1) + "." + digits.substr(1);
    exponent += n - 1;
  } else {
    mantissa = digits;
  }
  static constexpr std::array<char, 4> letters = {'E', 'e', 'D', 'd'};
  std::string text = sign_text(v) + mantissa + d.pick(letters);
  if (exponent < 0)
    text += '-';
  else if (d.percent(30))
    text += '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (d.percent(15)) text += magnitude < 10 ? "00" : "0";
  return text + std::to_string(magnitude);
}

// &H, &O, &Q, &B or plain & (octal) for a whole number that fits 16 bits;
// a negative one as its two's complement, the only way to type it.
std::string radix_text(Draw& d, std::int64_t whole) {
  const auto bits = static_cast<std::uint32_t>(whole < 0 ? whole + 65536 : whole);
  struct Radix {
    std::string_view prefix;
    std::uint32_t base;
  };
  static constexpr std::array<Radix, 6> radixes = {
      {{"&H", 16}, {"&h", 16}, {"&O", 8}, {"&Q", 8}, {"&", 8}, {"&B", 2}}};
  const Radix& r = d.pick(radixes);
  const bool lower = d.percent(30);
  std::string digits;
  std::uint32_t rest = bits;
  do {
    const std::uint32_t digit = rest % r.base;
    digits.insert(digits.begin(), static_cast<char>(digit < 10 ? '0' + digit : (lower ? 'a' : 'A') + digit - 10));
    rest /= r.base;
  } while (rest != 0);
  return std::string(r.prefix) + digits;
}

// The whole number a decimal stands for, when it is one within 16 bits.
bool as_small_whole(const Decimal& v, std::int64_t& whole) {
  if (v.power < 0 || v.power > 4 || v.digits > 32767) return false;
  const std::uint64_t magnitude = v.digits * ten_to(v.power);
  if (magnitude > 32767) return false;
  whole = v.negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// What an operator adds around the number and the parser passes over:
// blanks before, a "+", a unit or a second item after.
std::string decorated(Draw& d, std::string text) {
  if (d.percent(3) && text[0] != '-' && text[0] != '&') text.insert(text.begin(), '+');
  if (d.percent(4)) text.insert(0, std::string(static_cast<std::size_t>(d.between(1, 3)), ' '));
  if (d.percent(4)) {
    static constexpr std::array<std::string_view, 5> tails = {" DB", " MHZ", ",5", " 7", "FT"};
    text += d.pick(tails);
  }
  return text;
}

// `unusual` is the share (percent) of exponent and radix forms.
std::string typed(Draw& d, const Decimal& v, int unusual) {
  std::int64_t whole = 0;
  std::string text;
  if (d.percent(unusual)) {
    if (as_small_whole(v, whole) && d.percent(35))
      text = radix_text(d, whole);
    else
      text = exponent_text(d, v);
  } else {
    text = fixed_text(d, v);
    if (text.empty()) text = exponent_text(d, v);
  }
  return decorated(d, std::move(text));
}

// ---------------------------------------------------------------- values

struct Values {
  int antennas = 1;
  Decimal frequency, higher, lower, power, tx_gain, tx_line, tx_extra, rx_gain, rx_line, rx_extra, level;
};

// Heights in tenths of a foot on the side of 30 ft the antenna case asks.
void realistic_heights(Draw& d, Values& v) {
  const auto high = [&d] { return stepped(d, 310, d.percent(80) ? 2000 : 20000, -1); };
  const auto low = [&d] { return stepped(d, 5, 300, -1); };
  switch (v.antennas) {
    case 1: v.higher = high(); v.lower = high(); break;
    case 2: v.higher = low(); v.lower = low(); break;
    default: v.higher = high(); v.lower = low(); break;
  }
  // An operator may swap them; the program does not check.
  if (d.percent(85) && v.lower.digits > v.higher.digits) std::swap(v.higher, v.lower);
}

Values realistic(Draw& d) {
  Values v;
  v.antennas = static_cast<int>(d.between(1, 3));
  v.frequency = d.percent(90) ? significant_between(d, 1, 2, 1, 4) : significant_between(d, 3, 3, 1, 4);
  realistic_heights(d, v);
  v.power = significant_between(d, -1, 3, 1, 3);
  v.tx_gain = stepped(d, -30, 250, -1);
  v.rx_gain = stepped(d, -30, 250, -1);
  v.tx_line = stepped(d, 0, 100, -1);
  v.rx_line = stepped(d, 0, 100, -1);
  v.tx_extra = d.percent(50) ? Decimal{} : stepped(d, 0, 50, -1);
  v.rx_extra = d.percent(50) ? Decimal{} : stepped(d, 0, 50, -1);
  v.level = significant_between(d, -2, 1, 1, 3);
  return v;
}

// Anything from the bottom of the subnormal Singles to just past the top,
// with up to 18 digits (a 19th makes the reply 0).
Decimal extreme_magnitude(Draw& d) {
  const int count = static_cast<int>(d.percent(30) ? d.between(15, 18) : d.between(1, 9));
  const int leading = static_cast<int>(d.percent(5) ? 38 : d.between(-45, 37));
  return significant(d, leading, count);
}

// A gain or loss that still leaves ranges to print, mostly: tiny, or of
// everyday size with many digits; a huge one only now and then, since a
// huge gain puts every range past the Single range.
Decimal extreme_decibels(Draw& d) {
  const int form = static_cast<int>(d.below(10));
  const Decimal v = form < 5   ? significant_between(d, -45, -1, 1, 18)
                    : form < 8 ? significant_between(d, 0, 2, 12, 18)
                               : extreme_magnitude(d);
  return d.percent(50) ? negated(v) : v;
}

Values extreme(Draw& d) {
  Values v = realistic(d);
  Decimal* const positive[] = {&v.frequency, &v.higher, &v.lower, &v.power, &v.level};
  Decimal* const decibels[] = {&v.tx_gain, &v.tx_line, &v.tx_extra, &v.rx_gain, &v.rx_line, &v.rx_extra};
  for (Decimal* field : positive)
    if (d.percent(25)) *field = extreme_magnitude(d);
  for (Decimal* field : decibels)
    if (d.percent(25)) *field = extreme_decibels(d);
  return v;
}

// One or two answers that a logarithm or a store cannot take.
void provoke_fault(Draw& d, Values& v, std::string& override_text, Decimal*& overridden) {
  Decimal* const logarithm_arguments[] = {&v.frequency, &v.power, &v.level, &v.higher, &v.lower};
  Decimal* const any[] = {&v.frequency, &v.higher, &v.lower, &v.power, &v.tx_gain, &v.tx_line,
                          &v.tx_extra, &v.rx_gain, &v.rx_line, &v.rx_extra, &v.level};
  switch (d.below(4)) {
    case 0: {  // zero or below where a logarithm follows
      Decimal* field = logarithm_arguments[d.below(5)];
      if (d.percent(40)) {
        *field = {};
      } else if (d.percent(50)) {
        *field = negated(*field);
      } else {
        // Replies that read as 0 or below without looking like it.
        static constexpr std::array<std::string_view, 9> texts = {
            "", "ABC", "-0", "0E5", "&HFFFF", "1E-50", "1234567890123456789", "12E", "1D400"};
        override_text = d.pick(texts);
        overridden = field;
      }
      break;
    }
    case 1: {  // beyond Single, at the store of the answer
      Decimal* field = any[d.below(11)];
      static constexpr std::array<std::string_view, 6> texts = {
          "1E39", "-1E39", "3.4028236E38", "340282357000000000000000000000000000000", "1D100", "-3.40282357e38"};
      override_text = d.pick(texts);
      overridden = field;
      break;
    }
    case 2:  // an allowable loss whose range is beyond Single or beyond power
      v.tx_gain = significant_between(d, 3, 30, 1, 6);
      break;
    default:  // a microvolt level whose square leaves the Single range
      v.level = significant_between(d, -36, -26, 1, 6);
      break;
  }
}

// A gain of size M against a loss of size M elsewhere in the budget, so
// that the sum passes through M and back.  From about 10^13 on, Extended
// rounds the small terms added at M (an evaluation format wider than 64
// bits would keep them); up to about 10^20 what is left of them still
// gives ranges worth printing, and beyond it the ranges run out of range.
void cancel(Draw& d, Values& v) {
  const int leading = static_cast<int>(d.percent(75) ? d.between(13, 20) : d.between(6, 37));
  const int count = static_cast<int>(d.percent(60) ? 1 : d.between(2, 9));
  const Decimal m = significant(d, leading, count);
  // Half the time the other side is typed with more digits that a Single
  // cannot hold: a different reply and a different Extended value, the
  // same stored Single.
  Decimal other = m;
  if (d.percent(50)) {
    const int more = 18 - static_cast<int>(std::to_string(m.digits).size());
    other.digits = m.digits * ten_to(more) + static_cast<std::uint64_t>(d.between(1, 99));
    other.power = m.power - more;
  }
  switch (d.below(5)) {
    case 0: v.tx_gain = m; v.tx_line = other; break;
    case 1: v.tx_gain = m; v.rx_line = other; break;
    case 2: v.rx_gain = m; v.tx_line = other; break;
    case 3: v.tx_gain = m; v.rx_gain = negated(other); break;
    default: v.tx_line = negated(m); v.rx_line = other; break;
  }
}

}  // namespace

GeneratedLink generate_link(std::uint64_t seed, std::uint64_t index) {
  Draw d{mix(seed) ^ mix(index ^ 0x6a09e667f3bcc908ULL)};
  static constexpr std::array<LinkKind, 10> kinds = {
      LinkKind::Realistic, LinkKind::Realistic,      LinkKind::Realistic,      LinkKind::Realistic,
      LinkKind::Extreme,   LinkKind::Extreme,        LinkKind::FaultProvoking, LinkKind::Cancelling,
      LinkKind::Cancelling, LinkKind::Cancelling};
  const LinkKind kind = d.pick(kinds);

  Values v;
  std::string override_text;
  Decimal* overridden = nullptr;
  switch (kind) {
    case LinkKind::Realistic: v = realistic(d); break;
    case LinkKind::Extreme: v = extreme(d); break;
    case LinkKind::FaultProvoking:
      v = realistic(d);
      provoke_fault(d, v, override_text, overridden);
      break;
    case LinkKind::Cancelling:
      v = realistic(d);
      cancel(d, v);
      break;
  }
  const int unusual = kind == LinkKind::Realistic ? 8 : 45;
  const auto text = [&](Decimal& field) {
    return &field == overridden ? override_text : typed(d, field, unusual);
  };
  GeneratedLink link;
  link.kind = kind;
  link.antennas = v.antennas;
  link.frequency_mhz = text(v.frequency);
  link.higher_ft = text(v.higher);
  link.lower_ft = text(v.lower);
  link.power_w = text(v.power);
  link.tx_gain_dbi = text(v.tx_gain);
  link.tx_line_loss_db = text(v.tx_line);
  link.tx_extra_loss_db = text(v.tx_extra);
  link.rx_gain_dbi = text(v.rx_gain);
  link.rx_line_loss_db = text(v.rx_line);
  link.rx_extra_loss_db = text(v.rx_extra);
  link.required_uv = text(v.level);
  return link;
}

namespace {

// k / 1024 exactly: 1/1024 is 9765625 / 10^10.
std::string binary_fraction_text(std::int64_t k) {
  const std::uint64_t magnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
  std::string text(k < 0 ? "-" : "");
  text.append(std::to_string(magnitude / 1024));
  const std::uint64_t fraction = (magnitude % 1024) * 9765625;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  digits.insert(0, 10 - digits.size(), '0');
  digits.erase(digits.find_last_not_of('0') + 1);
  text.push_back('.');
  text.append(digits);
  return text;
}

}  // namespace

GeneratedLink binary_fraction_link(std::uint64_t seed, std::uint64_t index) {
  Draw d{mix(seed ^ 0xbb67ae8584caa73bULL) ^ mix(index ^ 0x3c6ef372fe94f82bULL)};
  const auto between = [&d](std::int64_t lo, std::int64_t hi) { return binary_fraction_text(d.between(lo, hi)); };
  constexpr std::int64_t unit = 1024;
  GeneratedLink link;
  link.antennas = static_cast<int>(d.between(1, 3));
  link.frequency_mhz = between(30 * unit, 1000 * unit);
  const auto high = [&] { return between(30 * unit + 1, 2000 * unit); };
  const auto low = [&] { return between(1, 30 * unit - 1); };
  link.higher_ft = link.antennas == 2 ? low() : high();
  link.lower_ft = link.antennas == 1 ? high() : low();
  link.power_w = between(1, 1000 * unit);
  link.tx_gain_dbi = between(-3 * unit, 25 * unit);
  link.tx_line_loss_db = between(0, 10 * unit);
  link.tx_extra_loss_db = between(0, 5 * unit);
  link.rx_gain_dbi = between(-3 * unit, 25 * unit);
  link.rx_line_loss_db = between(0, 10 * unit);
  link.rx_extra_loss_db = between(0, 5 * unit);
  link.required_uv = between(1, 10 * unit);
  if (d.percent(10)) {
    link.kind = LinkKind::FaultProvoking;
    std::string* const logarithm_arguments[] = {&link.frequency_mhz, &link.power_w, &link.required_uv,
                                                &link.higher_ft, &link.lower_ft};
    switch (d.below(3)) {
      case 0: *logarithm_arguments[d.below(5)] = between(0, 0); break;
      case 1: *logarithm_arguments[d.below(5)] = between(-1000 * unit, -1); break;
      default: link.tx_gain_dbi = between(2000 * unit, 9000000 * unit); break;
    }
  }
  return link;
}

std::vector<std::string> dialogue_answers(const GeneratedLink& link) {
  std::vector<std::string> answers{link.frequency_mhz, link.antennas == 1 ? "YES" : "NO"};
  if (link.antennas != 1) answers.emplace_back(link.antennas == 2 ? "YES" : "NO");
  for (const std::string* answer :
       {&link.higher_ft, &link.lower_ft, &link.power_w, &link.tx_gain_dbi, &link.tx_line_loss_db,
        &link.tx_extra_loss_db, &link.rx_gain_dbi, &link.rx_line_loss_db, &link.rx_extra_loss_db,
        &link.required_uv})
    answers.push_back(*answer);
  return answers;
}

std::array<const std::string*, 11> answers_of(const GeneratedLink& link) {
  return {&link.frequency_mhz,   &link.higher_ft,        &link.lower_ft,         &link.power_w,
          &link.tx_gain_dbi,     &link.tx_line_loss_db,  &link.tx_extra_loss_db, &link.rx_gain_dbi,
          &link.rx_line_loss_db, &link.rx_extra_loss_db, &link.required_uv};
}

const char* antennas_name(int antennas) {
  return antennas == 1 ? "both-higher" : antennas == 2 ? "both-lower" : "mixed";
}

std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  quoted += '"';
  return quoted;
}

std::string batch_header() {
  std::string header = "_index,antennas";
  for (const char* column : answer_columns) header += std::string(",") + column;
  return header + "\n";
}

std::string batch_record(std::uint64_t index, const GeneratedLink& link) {
  std::string record = std::to_string(index) + "," + antennas_name(link.antennas);
  for (const std::string* answer : answers_of(link)) {
    record += ',';
    record += csv_cell(*answer);
  }
  return record + "\n";
}

}  // namespace vhf::testgen
