// Seeded links as a batch input, for the tests that hold a binding (Python,
// JavaScript) to the program's --batch on the same rows:
//   link_rows [--binary] SEED COUNT
// writes the header `_index,antennas,frequency_mhz,...` and COUNT rows of
// generate_link (or, with --binary, of binary_fraction_link).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/link_generator.h"

namespace {

std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  quoted.push_back('"');
  return quoted;
}

const char* antennas_name(int antennas) {
  return antennas == 1 ? "both-higher" : antennas == 2 ? "both-lower" : "mixed";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vhf::testgen;
  int first = 1;
  const bool binary = argc > 1 && std::strcmp(argv[1], "--binary") == 0;
  if (binary) ++first;
  if (argc != first + 2) {
    std::fprintf(stderr, "usage: link_rows [--binary] SEED COUNT\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[first], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[first + 1], nullptr, 10);
  std::string out =
      "_index,antennas,frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
      "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv\n";
  for (std::uint64_t i = 0; i < count; ++i) {
    const GeneratedLink link = binary ? binary_fraction_link(seed, i) : generate_link(seed, i);
    out.append(std::to_string(i)).append(",").append(antennas_name(link.antennas));
    for (const std::string* answer :
         {&link.frequency_mhz, &link.higher_ft, &link.lower_ft, &link.power_w, &link.tx_gain_dbi,
          &link.tx_line_loss_db, &link.tx_extra_loss_db, &link.rx_gain_dbi, &link.rx_line_loss_db,
          &link.rx_extra_loss_db, &link.required_uv})
      out.append(",").append(csv_cell(*answer));
    out += "\n";
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
