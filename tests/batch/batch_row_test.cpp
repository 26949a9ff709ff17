// A batch row reads its cells as the dialogue reads an answer, refuses what
// the dialogue would silently take for 0, and computes the dialogue's own
// Singles, faults and fault places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch/batch_columns.h"
#include "batch/batch_row.h"
#include "batch/csv_reader.h"
#include "batch_fixture.h"
#include "calc/range_solver.h"
#include "console/reply_items.h"

using namespace vhf;

namespace {

Single single(const char* text) { return std::strtof(text, nullptr); }

const std::string answer_header =
    "frequency_mhz,antennas,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv";

struct Row {
  BatchLayout layout;
  CsvRecord record;
  RowOutcome outcome;
};

// The header and one row read as the batch reads them, and the row run.
Row run(const std::string& header, const std::string& line) {
  Row r;
  CsvReader reader;
  reader.fd = memory_file(header + "\n" + line + "\n");
  CsvRecord header_record;
  EXPECT_TRUE(read_record(reader, header_record));
  std::string complaint;
  EXPECT_TRUE(read_layout(header_record, {}, r.layout, complaint)) << complaint;
  EXPECT_TRUE(read_record(reader, r.record));
  close(reader.fd);
  r.outcome = run_row(r.layout, r.record);
  return r;
}
RowOutcome outcome_of(const std::string& line) { return run(answer_header, line).outcome; }

using Cells = std::vector<std::pair<std::size_t, std::string>>;

// The first worked example with cells replaced (columns as in
// answer_header).
std::string example_one_with(const Cells& replaced) {
  std::vector<std::string> cells = {"150", "both-higher", "100", "50", "100", "6", "2", "1", "6", "2", "1", "0.5"};
  for (const auto& [column, cell] : replaced) cells.at(column) = cell;
  std::string line;
  for (const std::string& c : cells) line += (line.empty() ? "" : ",") + c;
  return line;
}

void expect_ranges(const RowOutcome& row, const std::array<const char*, 6>& miles, const std::string& what) {
  EXPECT_EQ(row.error, "") << what;
  ASSERT_EQ(row.levels_done, 6) << what;
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(row.results.range_miles[i], single(miles[i - 1])) << what << " level " << i;
}

}  // namespace

// Every form of number item the dialogue takes gives the dialogue's value;
// everything the dialogue would read as 0 without its being a number is an
// error.
TEST(BatchCells, NumbersAsTheDialogueReadsThem) {
  const char* numbers[] = {"150", " 12.5 ", "\t7\t", "1E3", "1e-2", "1.5D2", "1.5d2", ".5", "5.", "-3", "+7",
                           "0", "-0", "&H10", "&h10", "&HFFFF", "&H8000", "&O17", "&Q17", "&17", "&B101",
                           "123456789012345678", "1E39", "1E-45", "1E306", "0.35"};
  for (const char* text : numbers) {
    Extended value = -99;
    std::string problem;
    EXPECT_TRUE(read_number_cell(text, "power_w", value, problem)) << text << ": " << problem;
    ReplyLine reply{text, 0, static_cast<int>(std::string_view(text).size())};
    EXPECT_EQ(value, next_number_item(reply)) << text;
  }
}

TEST(BatchCells, WhatTheDialogueWouldTakeForZeroIsAnError) {
  const struct {
    const char* cell;
    const char* problem;
  } cases[] = {
      {"", "no number in power_w: the cell is empty"},
      {"   ", "no number in power_w: the cell is empty"},
      {"abc", "not a number in power_w: \"abc\""},
      {"12 MHz", "not a number in power_w: \"12 MHz\""},
      {"12abc", "not a number in power_w: \"12abc\""},
      {"3DB", "not a number in power_w: \"3DB\""},
      {"12E", "not a number in power_w: \"12E\""},
      {"1E+", "not a number in power_w: \"1E+\""},
      {"1,000", "not a number in power_w: \"1,000\""},
      {"1 000", "not a number in power_w: \"1 000\""},
      {"--5", "not a number in power_w: \"--5\""},
      {"-", "not a number in power_w: \"-\""},
      {".", "not a number in power_w: \".\""},
      {"1E307", "not a number in power_w: \"1E307\""},
      {"1E-307", "not a number in power_w: \"1E-307\""},
      {"1234567890123456789", "not a number in power_w: \"1234567890123456789\""},
      {"0.0000000000000000001", "not a number in power_w: \"0.0000000000000000001\""},
      {"&H10000", "not a number in power_w: \"&H10000\""},
      {"&H", "not a number in power_w: \"&H\""},
      {"&X5", "not a number in power_w: \"&X5\""},
      {"&8", "not a number in power_w: \"&8\""},
      {"-&H10", "not a number in power_w: \"-&H10\""},
      {"&H1G", "not a number in power_w: \"&H1G\""},
      {"1\x01", "not a number in power_w: \"1\x01\""},
      {"0123456789012345678901234567890123456789012",
       "not a number in power_w: \"0123456789012345678901234567890123456789...\""},
      // Shown whole up to 40 bytes, cut after them beyond.
      {"x123456789012345678901234567890123456789", "not a number in power_w: \"x123456789012345678901234567890123456789\""},
      {"x1234567890123456789012345678901234567890",
       "not a number in power_w: \"x123456789012345678901234567890123456789...\""},
  };
  for (const auto& c : cases) {
    Extended value = 0;
    std::string problem;
    EXPECT_FALSE(read_number_cell(c.cell, "power_w", value, problem)) << c.cell;
    EXPECT_EQ(problem, c.problem) << c.cell;
  }
  // A reply line holds 255 characters: a radix number padded with zeros
  // beyond that is not one the dialogue could be given.
  Extended value = 0;
  std::string problem;
  EXPECT_TRUE(read_number_cell("&H" + std::string(253, '0'), "power_w", value, problem));
  EXPECT_FALSE(read_number_cell("&H" + std::string(254, '0'), "power_w", value, problem));
}

TEST(BatchRows, EveryUnreadableCellIsNamedAndNothingIsComputed) {
  const RowOutcome row = outcome_of("150,sideways,100,50,abc,6,2,1,6,2,,0.5");
  EXPECT_EQ(row.error,
            "not a number in power_w: \"abc\"; no number in rx_extra_loss_db: the cell is empty; "
            "not an antenna case in antennas: \"sideways\" (both-higher, both-lower or mixed)");
  EXPECT_FALSE(row.sigma_known);
  EXPECT_FALSE(row.allowable_known);
  EXPECT_EQ(row.levels_done, 0);
}

TEST(BatchRows, TooFewOrTooManyFields) {
  EXPECT_EQ(outcome_of("150,both-higher,100").error, "3 fields where the header has 12");
  EXPECT_EQ(outcome_of(example_one_with({{11, "0.5,7"}})).error, "13 fields where the header has 12");
}

// The worked examples, with the antenna case given and derived from the
// heights.
TEST(BatchRows, WorkedExamples) {
  const struct {
    const char* line;
    std::array<const char*, 6> miles;
  } examples[] = {
      {"150,both-higher,100,50,100,6,2,1,6,2,1,0.5",
       {"115.330002", "88.4899979", "61.1300011", "50.5499992", "36.5299988", "25.1100006"}},
      {"450,both-lower,25,6,25,3,1.5,0,0,0.5,0,0.35",
       {"8.28999996", "5.86999989", "3.63000011", "2.82999992", "1.85000002", "1.13999999"}},
      {"150,mixed,200,6,50,6,2,1,2,1,0,0.5",
       {"48.0299988", "36.8499985", "25.4500008", "21.0499992", "15.21", "10.4499998"}},
      {"150,both-higher,1000,1000,1,0,0,0,0,0,0,10",
       {"38.5999985", "29.6200008", "19.5799999", "13.3900003", "6.98999977", "3.29999995"}},
      {"150,both-lower,10,10,1,0,5,5,0,5,5,100",
       {"0.0900000036", "0.0700000003", "0.0399999991", "0.0399999991", "0.0199999996", "0.0199999996"}},
  };
  for (const auto& e : examples) {
    expect_ranges(outcome_of(e.line), e.miles, e.line);
    // The same with the antennas cell left empty.
    const std::string line = e.line;
    const std::size_t case_start = line.find(',') + 1;
    std::string derived;
    derived.append(line, 0, case_start).append(line, line.find(',', case_start));
    expect_ranges(outcome_of(derived), e.miles, derived);
  }
  const RowOutcome first = outcome_of(examples[0].line);
  EXPECT_EQ(first.allowable_loss_db, single("169.0103"));
  EXPECT_EQ(first.inputs.location_sigma_db, single("8.68321991"));
}

// Levels 1 and 2 keep the fourth-power log; from level 3 on free space is
// shorter (the fourth worked example).
TEST(BatchRows, WhichModelGaveEachRange) {
  const RowOutcome row = outcome_of("150,both-higher,1000,1000,1,0,0,0,0,0,0,10");
  const bool free_space[] = {false, false, true, true, true, true};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(free_space_limits(row.results, i), free_space[i - 1]) << "level " << i;
}

// Both above 30 ft, both below, or one of each; 30 ft itself is neither.
TEST(BatchRows, AntennaCaseFromTheHeights) {
  const struct {
    const char* higher;
    const char* lower;
    AntennaCase expected;
  } cases[] = {
      {"100", "50", BothHigh},  {"50", "100", BothHigh},  {"25", "6", BothLow},    {"6", "25", BothLow},
      {"200", "6", OneHighOneLow}, {"6", "200", OneHighOneLow}, {"30", "31", OneHighOneLow},
      {"29.9", "30", OneHighOneLow}, {"30.0001", "31", BothHigh}, {"29.9999", "0.5", BothLow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(derived_antenna_case(single(c.higher), single(c.lower)), c.expected) << c.higher << " " << c.lower;
  // A blank cell in an antennas column is a row without one.
  const RowOutcome row = outcome_of(example_one_with({{1, "  "}}));
  EXPECT_TRUE(row.antennas_known);
  EXPECT_EQ(row.antenna_case, BothHigh);
}

// Feet from metres are rounded to a Single once: 30.48 m is 100 ft, 15.24 m
// is 50 ft, and 9.144 m is 30 ft, neither above nor below.
TEST(BatchRows, HeightsInMetres) {
  const std::string metres_header =
      "frequency_mhz,higher_m,lower_m,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
      "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv";
  const RowOutcome row = run(metres_header, "150,30.48,15.24,100,6,2,1,6,2,1,0.5").outcome;
  EXPECT_EQ(row.inputs.higher_antenna_ft, 100.0F);
  EXPECT_EQ(row.inputs.lower_antenna_ft, 50.0F);
  EXPECT_EQ(row.antenna_case, BothHigh);
  expect_ranges(row, {"115.330002", "88.4899979", "61.1300011", "50.5499992", "36.5299988", "25.1100006"},
                "metres");
  const RowOutcome thirty = run(metres_header, "150,9.144,3.048,100,6,2,1,6,2,1,0.5").outcome;
  EXPECT_EQ(thirty.inputs.higher_antenna_ft, 30.0F);
  EXPECT_EQ(thirty.inputs.lower_antenna_ft, 10.0F);
  EXPECT_EQ(thirty.antenna_case, OneHighOneLow);
  // One height in each unit.
  const RowOutcome mixed_units = run("frequency_mhz,higher_ft,lower_m,power_w,tx_gain_dbi,tx_line_loss_db,"
                                     "tx_extra_loss_db,rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv",
                                     "150,100,15.24,100,6,2,1,6,2,1,0.5")
                                     .outcome;
  EXPECT_EQ(mixed_units.inputs.lower_antenna_ft, 50.0F);
}

// A fault ends the row where the dialogue's run would end, with the place
// the dialogue's fault report names; what was computed before it stays.
TEST(BatchRows, FaultsEndTheRowAtTheDialoguesPlace) {
  const struct {
    Cells cells;
    const char* error;
    bool sigma_known;
    bool allowable_known;
  } cases[] = {
      {{{0, "0"}}, "illegal function call (5) at 310: logarithm of a frequency of zero or less", false, false},
      {{{0, "-150"}}, "illegal function call (5) at 310: logarithm of a frequency of zero or less", false, false},
      {{{0, "1E39"}}, "overflow (6) at 200: frequency beyond single precision", false, false},
      {{{2, "0"}}, "illegal function call (5) at 300: logarithm of a higher antenna height of zero or less", true, true},
      {{{3, "-50"}}, "illegal function call (5) at 400: logarithm of a lower antenna height of zero or less", true, true},
      {{{2, "-1E39"}}, "overflow (6) at 210: higher antenna height beyond single precision", true, false},
      {{{4, "0"}}, "illegal function call (5) at 321: logarithm of a transmitter power of zero or less", true, false},
      {{{4, "1E36"}}, "overflow (6) at 320: transmitter power in milliwatts beyond single precision", true, false},
      {{{5, "3.4028236E38"}}, "overflow (6) at 230: transmitting antenna gain beyond single precision", true, false},
      {{{6, "3E38"}, {7, "3E38"}}, "overflow (6) at 233: transmit line and additional loss beyond single precision", true, false},
      {{{10, "1D100"}}, "overflow (6) at 242: receive additional loss beyond single precision", true, false},
      {{{11, "0"}}, "illegal function call (5) at 332: logarithm of a required level in milliwatts of zero or less",
       true, false},
      {{{11, "1E-30"}}, "illegal function call (5) at 332: logarithm of a required level in milliwatts of zero or less",
       true, false},
      {{{11, "1E25"}}, "overflow (6) at 331: required level in milliwatts beyond single precision", true, false},
      {{{5, "1E37"}}, "overflow (6) at 404: range beyond single precision", true, true},
      {{{5, "-30000"}}, "illegal function call (5) at 404: power of ten too far out for the number model", true, true},
  };
  for (const auto& c : cases) {
    const std::string line = example_one_with(c.cells);
    const RowOutcome row = outcome_of(line);
    const std::string& what = line;
    EXPECT_EQ(row.error, c.error) << what;
    EXPECT_EQ(row.sigma_known, c.sigma_known) << what;
    EXPECT_EQ(row.allowable_known, c.allowable_known) << what;
    EXPECT_EQ(row.levels_done, 0) << what;
    if (c.sigma_known) {
      EXPECT_EQ(row.inputs.location_sigma_db, single("8.68321991")) << what;
    }
  }
  // The next row starts with no fault pending.
  expect_ranges(outcome_of(example_one_with({})),
                {"115.330002", "88.4899979", "61.1300011", "50.5499992", "36.5299988", "25.1100006"}, "after");
}

// At 1 MHz the location variability is negative and the margins grow with
// reliability: the first four ranges fit a Single, the fifth does not.
TEST(BatchRows, RangesBeforeTheFaultingLevelStay) {
  const RowOutcome row = outcome_of("1,both-higher,1000,1000,1,1428,0,0,0,0,0,10");
  EXPECT_EQ(row.error, "overflow (6) at 404: range beyond single precision");
  EXPECT_EQ(row.levels_done, 4);
  EXPECT_EQ(row.allowable_loss_db, single("1544.9897"));
  EXPECT_EQ(row.results.range_miles[1], single("2.3699785e+38"));
  EXPECT_EQ(row.results.range_miles[4], single("3.217869e+38"));
}
