// Walks every positive Single of one answer of the README's link (150 MHz,
// both higher, 100 and 50 ft, 100 W, 6/2/1 and 6/2/1 dB, 0.5 uV) through
// the row's own calculation, in the order of their bit patterns, and holds
// what --solve relies on to every one of them: at each level the values
// that compute form one interval, and inside it the range never moves
// against the answer.  Hours per answer:
//   solve_walk power_w|higher_ft [FIRST_KEY LAST_KEY]
// prints each level's interval (keys and values) and the ranges at its
// ends, then "held" or the breaks it met (the first few of each kind),
// with status 0 or 1.  Keys are bit patterns (0x42C80000 is 100).
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "batch/batch_row.h"
#include "calc/link_answers.h"

using namespace vhf;

namespace {

Single single_of(std::uint32_t bits) {
  Single s;
  std::memcpy(&s, &bits, sizeof s);
  return s;
}

RowAnswers readme_link() {
  RowAnswers a;
  const auto set = [&a](Answer which, double value) { a.values[static_cast<std::size_t>(which)] = decimal_literal(value); };
  set(Answer::Frequency, 150);
  set(Answer::HigherAntenna, 100);
  set(Answer::LowerAntenna, 50);
  set(Answer::Power, 100);
  set(Answer::TxGain, 6);
  set(Answer::TxLineLoss, 2);
  set(Answer::TxExtraLoss, 1);
  set(Answer::RxGain, 6);
  set(Answer::RxLineLoss, 2);
  set(Answer::RxExtraLoss, 1);
  set(Answer::RequiredLevel, 0.5);
  a.antennas_given = true;
  a.given_case = BothHigh;
  return a;
}

struct LevelWalk {
  int state = 0;  // 0 before the interval, 1 in it, 2 after it
  std::uint32_t first = 0, last = 0;
  Single first_range = 0, last_range = 0, previous = 0;
  long breaks_interval = 0, breaks_order = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: solve_walk power_w|higher_ft [FIRST_KEY LAST_KEY]\n");
    return 2;
  }
  const std::string_view name = argv[1];
  Answer which;
  if (name == "power_w")
    which = Answer::Power;
  else if (name == "higher_ft")
    which = Answer::HigherAntenna;
  else {
    std::fprintf(stderr, "solve_walk: power_w or higher_ft\n");
    return 2;
  }
  std::uint32_t from = 1, to = 0x7F7FFFFF;
  if (argc == 4) {
    from = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
    to = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0));
  }
  RowAnswers answers = readme_link();
  std::array<LevelWalk, 6> levels{};
  for (std::uint64_t key = from; key <= to; ++key) {
    const auto bits = static_cast<std::uint32_t>(key);
    answers.values[static_cast<std::size_t>(which)] = widen(single_of(bits));
    const RowOutcome out = compute_row(answers);
    for (std::size_t k = 0; k < 6; ++k) {
      LevelWalk& w = levels[k];
      const bool computes = out.levels_done > static_cast<int>(k);
      const Single range = out.results.range_miles[k + 1];
      if (!computes) {
        if (w.state == 1) w.state = 2;
        continue;
      }
      if (w.state == 2 && w.breaks_interval++ < 5)
        std::printf("%.*s %zu: computes again at %08" PRIx32 " (%.9g)\n", static_cast<int>(name.size()), name.data(),
                    k + 1, bits, static_cast<double>(single_of(bits)));
      if (w.state == 0) {
        w.state = 1;
        w.first = bits;
        w.first_range = range;
      } else if (range < w.previous && w.breaks_order++ < 5) {
        std::printf("%.*s %zu: range falls at %08" PRIx32 " (%.9g): %.9g after %.9g\n",
                    static_cast<int>(name.size()), name.data(), k + 1, bits, static_cast<double>(single_of(bits)),
                    static_cast<double>(range), static_cast<double>(w.previous));
      }
      w.previous = range;
      w.last = bits;
      w.last_range = range;
    }
    if ((key & 0x0FFFFFFF) == 0) {
      std::fprintf(stderr, "%.*s: %08" PRIx32 "\n", static_cast<int>(name.size()), name.data(), bits);
    }
  }
  bool held = true;
  for (std::size_t k = 0; k < 6; ++k) {
    const LevelWalk& w = levels[k];
    if (w.state == 0) {
      std::printf("%.*s level %zu: no value computes\n", static_cast<int>(name.size()), name.data(), k + 1);
      continue;
    }
    // The keys too, so that walks of adjacent pieces can be joined.
    std::printf("%.*s level %zu: computes from %08" PRIx32 " %.9g (%.9g mi) to %08" PRIx32
                " %.9g (%.9g mi); %ld interval breaks, %ld order breaks\n",
                static_cast<int>(name.size()), name.data(), k + 1, w.first, static_cast<double>(single_of(w.first)),
                static_cast<double>(w.first_range), w.last, static_cast<double>(single_of(w.last)),
                static_cast<double>(w.last_range), w.breaks_interval, w.breaks_order);
    held = held && w.breaks_interval == 0 && w.breaks_order == 0;
  }
  std::printf("%s\n", held ? "held" : "broken");
  return held ? 0 : 1;
}
