#include "tests/link_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace vhf::testgen;

namespace {

std::string joined(const std::vector<std::string>& answers) {
  std::string all;
  for (const std::string& a : answers) all += a + '\n';
  return all;
}

// FNV-1a over the answer files of the first `count` links of a seed.
std::uint64_t fingerprint(std::uint64_t seed, std::uint64_t count) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::uint64_t i = 0; i < count; ++i) {
    const GeneratedLink link = generate_link(seed, i);
    for (const char c : std::to_string(static_cast<int>(link.kind)) + joined(dialogue_answers(link))) {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001b3ULL;
    }
  }
  return h;
}

}  // namespace

// Two builds compare transcripts only if they typed the same answers: the
// links depend on (seed, index) alone, not on the order of the calls, the
// compiler, the standard library or the byte order.
TEST(LinkGenerator, ALinkDependsOnlyOnSeedAndIndex) {
  const std::string later = joined(dialogue_answers(generate_link(7, 500)));
  for (std::uint64_t i = 0; i < 500; ++i) generate_link(7, i);
  EXPECT_EQ(joined(dialogue_answers(generate_link(7, 500))), later);
  EXPECT_NE(joined(dialogue_answers(generate_link(8, 500))), later);
  EXPECT_NE(joined(dialogue_answers(generate_link(7, 501))), later);
  // Pinned on x86_64; any machine must draw the same texts.
  EXPECT_EQ(fingerprint(1, 2000), 7894353417478529018ULL);
}

TEST(LinkGenerator, EveryKindIsDrawnOften) {
  std::array<int, 4> counts{};
  constexpr int n = 10000;
  for (std::uint64_t i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(generate_link(3, i).kind)];
  for (const int count : counts) EXPECT_GT(count, n / 20);
}

// The second yes/no question is asked only after a NO to the first.
TEST(LinkGenerator, AnswersFollowTheQuestionsAsked) {
  const struct {
    int antennas;
    std::vector<std::string> yes_no;
  } cases[] = {{1, {"YES"}}, {2, {"NO", "YES"}}, {3, {"NO", "NO"}}};
  for (const auto& c : cases) {
    GeneratedLink link = generate_link(1, 0);
    link.antennas = c.antennas;
    const std::vector<std::string> answers = dialogue_answers(link);
    ASSERT_EQ(answers.size(), 11 + c.yes_no.size());
    EXPECT_EQ(answers.front(), link.frequency_mhz);
    EXPECT_EQ(std::vector<std::string>(answers.begin() + 1, answers.begin() + 1 + static_cast<long>(c.yes_no.size())),
              c.yes_no);
    EXPECT_EQ(answers[1 + c.yes_no.size()], link.higher_ft);
    EXPECT_EQ(answers.back(), link.required_uv);
  }
}
