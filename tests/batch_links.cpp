// Writes a --batch table of seeded random links to standard output, for
// comparing the batch runs of two builds: batch_links SEED COUNT.  The
// same arguments give the same bytes on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/link_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: batch_links SEED COUNT\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
  std::string table = vhf::testgen::batch_header();
  for (std::uint64_t i = 0; i <= count; ++i) {
    if (i < count) table += vhf::testgen::batch_record(i, vhf::testgen::generate_link(seed, i));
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
