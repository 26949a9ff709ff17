// Writes a --batch table of seeded random links to standard output, for
// comparing the batch runs of two builds or a binding with the program:
// batch_links [--binary] [--solve NAME] SEED COUNT.  With --binary the links
// are those whose every answer is an exact binary fraction; with --solve
// the answer column NAME (power_w, higher_ft, ...) is left blank and a
// column target_mi added, for --solve NAME.  The same arguments give the
// same bytes on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/link_generator.h"

// The record with the solved answer's cell blank and a target, 1 to 290
// miles.
std::string solve_record(std::uint64_t index, const vhf::testgen::GeneratedLink& link, std::size_t solved) {
  std::string record = std::to_string(index);
  record += ',';
  record += vhf::testgen::antennas_name(link.antennas);
  const auto answers = vhf::testgen::answers_of(link);
  for (std::size_t a = 0; a < answers.size(); ++a) {
    record += ',';
    if (a != solved) record += vhf::testgen::csv_cell(*answers[a]);
  }
  record += ',';
  record += std::to_string(1 + index % 97 * 3);
  record += '\n';
  return record;
}

int main(int argc, char** argv) {
  int first = 1;
  const bool binary = argc > first && std::strcmp(argv[first], "--binary") == 0;
  if (binary) ++first;
  std::size_t solved = vhf::testgen::answer_columns.size();
  if (argc > first + 1 && std::strcmp(argv[first], "--solve") == 0) {
    for (std::size_t a = 0; a < vhf::testgen::answer_columns.size(); ++a)
      if (std::strcmp(argv[first + 1], vhf::testgen::answer_columns[a]) == 0) solved = a;
    if (solved == vhf::testgen::answer_columns.size()) {
      std::fprintf(stderr, "batch_links: --solve takes an answer column, not %s\n", argv[first + 1]);
      return 2;
    }
    first += 2;
  }
  const bool solving = solved < vhf::testgen::answer_columns.size();
  if (argc != first + 2) {
    std::fprintf(stderr, "usage: batch_links [--binary] [--solve NAME] SEED COUNT\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[first], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[first + 1], nullptr, 10);
  const auto link = binary ? vhf::testgen::binary_fraction_link : vhf::testgen::generate_link;
  std::string table = vhf::testgen::batch_header();
  if (solving) {
    table.pop_back();
    table += ",target_mi\n";
  }
  for (std::uint64_t i = 0; i <= count; ++i) {
    if (i < count) table += solving ? solve_record(i, link(seed, i), solved) : vhf::testgen::batch_record(i, link(seed, i));
    if (table.size() >= 65536 || i == count) {
      if (std::fwrite(table.data(), 1, table.size(), stdout) != table.size()) break;
      table.clear();
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("batch_links");
    return 1;
  }
  return 0;
}
