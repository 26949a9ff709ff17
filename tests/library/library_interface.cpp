// The C interface's own promises, beyond the batch's bits: what it says of
// a call it cannot make, the cell reader, the version.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "library/vhfrange.h"

namespace {

// The first worked example: 150 MHz, both antennas high.
const char* const example[VHF_ANSWER_COUNT] = {"150", "100", "50", "100", "6", "3", "0", "6", "3", "0", "0.5"};

vhf_text_answers example_answers() {
  vhf_text_answers a{};
  a.size = sizeof a;
  a.antennas = VHF_BOTH_HIGHER;
  for (int k = 0; k < VHF_ANSWER_COUNT; ++k) a.cell[k] = example[k];
  return a;
}

vhf_result empty_result() {
  vhf_result r{};
  r.size = sizeof r;
  return r;
}

TEST(LibraryInterface, VersionIsTheHeaders) {
  EXPECT_STREQ(vhf_version(), VHFRANGE_VERSION);
  EXPECT_EQ(std::to_string(VHFRANGE_VERSION_MAJOR) + "." + std::to_string(VHFRANGE_VERSION_MINOR) + "." +
                std::to_string(VHFRANGE_VERSION_PATCH),
            VHFRANGE_VERSION);
}

TEST(LibraryInterface, CallsItCannotMakeSaySoAndWriteNoResult) {
  const vhf_text_answers good = example_answers();
  vhf_result r = empty_result();
  ASSERT_EQ(vhf_compute(&good, &r), VHF_OK);

  struct Case {
    const char* what;
    int status;
  };
  vhf_text_answers small = good;
  small.size = sizeof small - 1;
  vhf_text_answers unknown_case = good;
  unknown_case.antennas = 4;
  vhf_text_answers negative_case = good;
  negative_case.antennas = -1;
  const std::pair<const char*, const vhf_text_answers*> bad_answers[] = {
      {"null answers", nullptr}, {"answers too small", &small},
      {"antennas 4", &unknown_case}, {"antennas -1", &negative_case}};
  for (const auto& [what, answers] : bad_answers) {
    vhf_result out = empty_result();
    EXPECT_EQ(vhf_compute(answers, &out), VHF_BAD_ARGUMENT) << what;
    EXPECT_EQ(out.status, VHF_BAD_ARGUMENT) << what;
    EXPECT_EQ(out.levels_done, 0) << what;
    EXPECT_TRUE(std::isnan(out.range_mi[0])) << what;
  }
  vhf_result too_small = empty_result();
  too_small.size = sizeof too_small - 4;
  too_small.status = 99;
  EXPECT_EQ(vhf_compute(&good, &too_small), VHF_BAD_ARGUMENT);
  EXPECT_EQ(too_small.status, 99) << "a record too small is not written";
  EXPECT_EQ(vhf_compute(&good, nullptr), VHF_BAD_ARGUMENT);
  EXPECT_EQ(vhf_compute_values(nullptr, &r), VHF_BAD_ARGUMENT);
  EXPECT_EQ(vhf_compute_values_array(nullptr, &r, 1), VHF_BAD_ARGUMENT);
  EXPECT_EQ(vhf_compute_values_array(nullptr, nullptr, 0), VHF_OK);
}

TEST(LibraryInterface, BadCellsAreNamedAndNothingIsComputed) {
  vhf_text_answers a = example_answers();
  a.cell[VHF_POWER_W] = "100 W";
  a.cell[VHF_REQUIRED_UV] = nullptr;
  a.units = VHF_HIGHER_IN_METRES;
  a.cell[VHF_HIGHER_FT] = "";
  vhf_result r = empty_result();
  EXPECT_EQ(vhf_compute(&a, &r), VHF_BAD_CELL);
  EXPECT_EQ(r.bad_cells, (1U << VHF_POWER_W) | (1U << VHF_REQUIRED_UV) | (1U << VHF_HIGHER_FT));
  EXPECT_STREQ(r.message,
               "no number in higher_m: the cell is empty; not a number in power_w: \"100 W\"; "
               "no number in required_uv: the cell is empty");
  EXPECT_EQ(r.known, 0U);
  EXPECT_TRUE(std::isnan(r.sigma_db));
}

TEST(LibraryInterface, CellReaderTakesOneWholeNumberItem) {
  struct Case {
    const char* cell;
    int status;
    double value;
    const char* why;
  };
  const Case cases[] = {
      {" 150 ", VHF_OK, 150, ""},
      {"&H10", VHF_OK, 16, ""},
      {"1D2", VHF_OK, 100, ""},
      {".5", VHF_OK, 0.5, ""},
      {"-2.5E-1", VHF_OK, -0.25, ""},
      {"", VHF_BAD_CELL, 0, "no number in the cell: the cell is empty"},
      {"12 DBI", VHF_BAD_CELL, 0, "not a number in the cell: \"12 DBI\""},
      {"1234567890123456789", VHF_BAD_CELL, 0, "not a number in the cell: \"1234567890123456789\""},
  };
  for (const Case& c : cases) {
    double value = -7;
    char why[100] = "unchanged";
    EXPECT_EQ(vhf_read_cell(c.cell, &value, why, sizeof why), c.status) << c.cell;
    EXPECT_STREQ(why, c.why) << c.cell;
    EXPECT_EQ(value, c.status == VHF_OK ? c.value : -7) << c.cell;
  }
  // The reason is cut to the room given, and always ends.
  double value = 0;
  char why[8];
  std::memset(why, 'x', sizeof why);
  EXPECT_EQ(vhf_read_cell("ABC", &value, why, sizeof why), VHF_BAD_CELL);
  EXPECT_STREQ(why, "not a n");
  EXPECT_EQ(vhf_read_cell("ABC", &value, nullptr, 0), VHF_BAD_CELL);
  EXPECT_EQ(vhf_read_cell(nullptr, &value, nullptr, 0), VHF_BAD_ARGUMENT);
}

// Answers of both kinds: a null cell takes its double, the others are read
// as text, and the bits are those of either entry when both name the same
// numbers.  Here 0.5 microvolts as text and as a double are one number; a
// text answer the double entry cannot name (0.1) stays the text's.
TEST(LibraryInterface, MixedAnswersTakeEachFromItsKind) {
  const double values[VHF_ANSWER_COUNT] = {150, 100, 50, 100, 6, 3, 0, 6, 3, 0, 0.5};
  vhf_text_answers text = example_answers();
  vhf_result from_text = empty_result();
  ASSERT_EQ(vhf_compute(&text, &from_text), VHF_OK);

  vhf_text_answers mixed = example_answers();
  for (int k = 0; k < VHF_ANSWER_COUNT; k += 2) mixed.cell[k] = nullptr;
  vhf_result r = empty_result();
  ASSERT_EQ(vhf_compute_mixed(&mixed, values, &r), VHF_OK);
  EXPECT_EQ(std::memcmp(r.range_mi, from_text.range_mi, sizeof r.range_mi), 0);
  EXPECT_EQ(std::memcmp(&r.allowable_loss_db, &from_text.allowable_loss_db, sizeof(float)), 0);

  // The mixed call with no cell at all is the numeric entry.
  vhf_answers numbers{};
  numbers.size = sizeof numbers;
  numbers.antennas = VHF_BOTH_HIGHER;
  std::memcpy(numbers.value, values, sizeof values);
  vhf_result from_values = empty_result();
  ASSERT_EQ(vhf_compute_values(&numbers, &from_values), VHF_OK);
  for (auto& cell : mixed.cell) cell = nullptr;
  ASSERT_EQ(vhf_compute_mixed(&mixed, values, &r), VHF_OK);
  EXPECT_EQ(std::memcmp(r.range_mi, from_values.range_mi, sizeof r.range_mi), 0);

  // A cell that is there wins over its double, and a bad one is named.
  mixed.cell[VHF_TX_EXTRA_LOSS_DB] = "0.1";
  text.cell[VHF_TX_EXTRA_LOSS_DB] = "0.1";
  ASSERT_EQ(vhf_compute(&text, &from_text), VHF_OK);
  ASSERT_EQ(vhf_compute_mixed(&mixed, values, &r), VHF_OK);
  EXPECT_EQ(std::memcmp(&r.allowable_loss_db, &from_text.allowable_loss_db, sizeof(float)), 0);
  mixed.cell[VHF_POWER_W] = "lots";
  EXPECT_EQ(vhf_compute_mixed(&mixed, values, &r), VHF_BAD_CELL);
  EXPECT_EQ(r.bad_cells, 1U << VHF_POWER_W);
  EXPECT_EQ(vhf_compute_mixed(&mixed, nullptr, &r), VHF_BAD_ARGUMENT);
}

TEST(LibraryInterface, FaultKeepsWhatWasReached) {
  // A gain that takes every range past the Single range: sigma, the
  // allowable loss and the level losses are known, no range is.
  vhf_text_answers a = example_answers();
  a.cell[VHF_TX_GAIN_DBI] = "3000";
  vhf_result r = empty_result();
  EXPECT_EQ(vhf_compute(&a, &r), VHF_FAULT);
  EXPECT_EQ(r.fault, 6);
  EXPECT_EQ(r.fault_site, 404);
  EXPECT_EQ(r.known, VHF_KNOWN_SIGMA | VHF_KNOWN_ALLOWABLE_LOSS | VHF_KNOWN_LEVEL_LOSSES);
  EXPECT_EQ(r.levels_done, 0);
  EXPECT_EQ(r.antennas, VHF_BOTH_HIGHER);
  EXPECT_EQ(std::string(r.message).substr(0, 16), "overflow (6) at ");
  // Zero power: only the location variability was reached.
  a = example_answers();
  a.cell[VHF_POWER_W] = "0";
  EXPECT_EQ(vhf_compute(&a, &r), VHF_FAULT);
  EXPECT_EQ(r.fault, 5);
  EXPECT_EQ(r.known, VHF_KNOWN_SIGMA);
  EXPECT_TRUE(std::isnan(r.allowable_loss_db));
  // And the next call on the same thread starts afresh.
  a = example_answers();
  EXPECT_EQ(vhf_compute(&a, &r), VHF_OK);
  EXPECT_EQ(r.fault, 0);
  EXPECT_STREQ(r.message, "");
}

}  // namespace
