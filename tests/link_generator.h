// Random links for differential tests: the answers of one calculation as
// an operator could type them, drawn from a seed and an index alone, so
// that two builds, two machines or two test programs see the same links.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vhf::testgen {

enum class LinkKind {
  Realistic,       // what an operator plans: 30 to 1000 MHz, a few watts, small gains
  Extreme,         // huge and tiny magnitudes, many digits, exponents, radix forms
  FaultProvoking,  // a zero or negative logarithm argument, a value beyond Single
  Cancelling,      // large gains and losses of opposite sign that cancel
};

struct GeneratedLink {
  LinkKind kind = LinkKind::Realistic;
  // 1 both higher than 30 ft, 2 both lower, 3 one of each: the two yes/no
  // answers.
  int antennas = 1;
  // Every answer exactly as typed, in any form the reply parser takes:
  // "150", "1E3", "0.0194", "-1D17", "&H10", ".5", "+2.", " 6 DBI" ...
  std::string frequency_mhz, higher_ft, lower_ft, power_w, tx_gain_dbi, tx_line_loss_db,
      tx_extra_loss_db, rx_gain_dbi, rx_line_loss_db, rx_extra_loss_db, required_uv;
};

// The same (seed, index) always gives the same link, whatever was drawn
// before it.
GeneratedLink generate_link(std::uint64_t seed, std::uint64_t index);

// A link whose every answer is an exact binary fraction k / 1024, written
// out exactly ("150.5", "0.0009765625", "-3"), so that its text and the
// double of the same value name one number: for the numeric entry of the
// library, against the batch reading the text.  Mostly realistic; one in
// ten has a zero or negative logarithm argument or a gain that takes the
// ranges past the Single range.
GeneratedLink binary_fraction_link(std::uint64_t seed, std::uint64_t index);

// The answer lines of one calculation in the order the dialogue asks:
// frequency, "YES"/"NO" (both higher?), then only after "NO" a second
// "YES"/"NO" (both lower?), the higher and lower heights, watts, the
// transmitter's gain, line loss and additional loss, the receiver's gain,
// line loss and additional loss, microvolts.  The menu answer is the
// caller's.
std::vector<std::string> dialogue_answers(const GeneratedLink& link);

// The links as a table for --batch: the answer columns in the order of
// the fields above, each link's answers in them, and the antenna case by
// its batch name.
inline constexpr std::array<const char*, 11> answer_columns = {
    "frequency_mhz",    "higher_ft",   "lower_ft",        "power_w",          "tx_gain_dbi", "tx_line_loss_db",
    "tx_extra_loss_db", "rx_gain_dbi", "rx_line_loss_db", "rx_extra_loss_db", "required_uv"};
std::array<const std::string*, 11> answers_of(const GeneratedLink& link);
const char* antennas_name(int antennas);
// A cell as CSV writes it: quoted, with its quotes doubled, where it holds
// a comma, a quote or a line end.
std::string csv_cell(const std::string& text);
// The header "_index,antennas,<answer columns>" and a record of one link
// under it, each with its line end.
std::string batch_header();
std::string batch_record(std::uint64_t index, const GeneratedLink& link);

}  // namespace vhf::testgen
