// Writes the answer files of random sessions for comparing two builds of
// the program: session_answers SEED FIRST COUNT DIRECTORY writes
// DIRECTORY/FIRST.txt ... one answer per line.  A session is one to four
// calculations from the link generator, "1" after each but the last and
// "2" after that; a fault ends the program early and leaves the rest of
// its answers unread.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/link_generator.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: session_answers SEED FIRST COUNT DIRECTORY\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t first = std::strtoull(argv[2], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[3], nullptr, 10);
  const std::string directory = argv[4];
  constexpr std::uint64_t most_calculations = 4;
  for (std::uint64_t session = first; session < first + count; ++session) {
    std::ofstream out(directory + "/" + std::to_string(session) + ".txt", std::ios::binary);
    // The number of calculations is drawn from the first link's own text,
    // so that it too depends on the seed and the session alone.
    const std::uint64_t calculations =
        1 + vhf::testgen::generate_link(seed, session * most_calculations).frequency_mhz.size() % most_calculations;
    for (std::uint64_t k = 0; k < calculations; ++k) {
      for (const std::string& answer :
           vhf::testgen::dialogue_answers(vhf::testgen::generate_link(seed, session * most_calculations + k)))
        out << answer << '\n';
      out << (k + 1 < calculations ? "1" : "2") << '\n';
    }
    if (!out) {
      std::fprintf(stderr, "session_answers: cannot write %s\n", directory.c_str());
      return 1;
    }
  }
  return 0;
}
