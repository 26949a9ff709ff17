// Writes a --batch table of seeded random links to standard output, for
// comparing the batch runs of two builds or a binding with the program:
// batch_links [--binary] SEED COUNT.  With --binary the links are those
// whose every answer is an exact binary fraction.  The same arguments give
// the same bytes on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/link_generator.h"

int main(int argc, char** argv) {
  const bool binary = argc > 1 && std::strcmp(argv[1], "--binary") == 0;
  const int first = binary ? 2 : 1;
  if (argc != first + 2) {
    std::fprintf(stderr, "usage: batch_links [--binary] SEED COUNT\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[first], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[first + 1], nullptr, 10);
  const auto link = binary ? vhf::testgen::binary_fraction_link : vhf::testgen::generate_link;
  std::string table = vhf::testgen::batch_header();
  for (std::uint64_t i = 0; i <= count; ++i) {
    if (i < count) table += vhf::testgen::batch_record(i, link(seed, i));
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
