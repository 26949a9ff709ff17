#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "calc/link_budget.h"
#include "calc/range_solver.h"
#include "numbers/faults.h"
#include "numbers/program_end.h"

using namespace vhf;

namespace {

Single single(const char* text) { return std::strtof(text, nullptr); }

// The early end that `run` throws, if any.
template <typename Run>
std::optional<ProgramEnd> ending_of(Run run) {
  try {
    run();
  } catch (const ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}

class Calc : public ::testing::Test {
 protected:
  void SetUp() override { reset_faults(); }
};

// The answers of one calculation as typed, in the questionnaire's order.
struct Answers {
  const char* frequency_mhz;
  AntennaCase antenna_case;
  const char* higher_antenna_ft;
  const char* lower_antenna_ft;
  const char* watts;
  const char* tx_gain_dbi;
  const char* tx_line_loss_db;
  const char* tx_extra_loss_db;
  const char* rx_gain_dbi;
  const char* rx_line_loss_db;
  const char* rx_extra_loss_db;
  const char* microvolts;
};

struct Calculation {
  LinkInputs in;
  Single allowable_loss_db = 0;
  LevelResults out;
};

// Stores and converts each answer at the moment the questionnaire does, then
// runs the margins and the solver.
Calculation calculate(const Answers& a) {
  Calculation c;
  LinkInputs& in = c.in;
  in.frequency_mhz = single(a.frequency_mhz);
  in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);
  in.antenna_case = static_cast<Single>(a.antenna_case);
  in.higher_antenna_ft = single(a.higher_antenna_ft);
  in.lower_antenna_ft = single(a.lower_antenna_ft);
  in.tx_power_dbm = watts_to_dbm(single(a.watts));
  in.tx_gain_dbi = single(a.tx_gain_dbi);
  in.tx_loss_db = store_single(widen(single(a.tx_extra_loss_db)) + widen(single(a.tx_line_loss_db)));
  in.rx_gain_dbi = single(a.rx_gain_dbi);
  in.rx_loss_db = store_single(widen(single(a.rx_extra_loss_db)) + widen(single(a.rx_line_loss_db)));
  in.required_level_dbm = microvolts_to_dbm(single(a.microvolts));
  c.allowable_loss_db = compute_allowable_loss(in);
  margins_for_levels(c.allowable_loss_db, in.location_sigma_db, c.out);
  solve_ranges(in, c.out);
  return c;
}

using Column = std::array<const char*, 6>;

void expect_column(const LevelArray& got, const Column& expected, const std::string& what) {
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(got[i], single(expected[i - 1])) << what << " level " << i;
}

// --- link budget ----------------------------------------------------------

// The six allowable losses of the first worked calculation.
const Column example_1_losses = {"169.0103", "164.408188", "157.982605", "154.682983", "149.038895", "142.526474"};

struct Conversion {
  const char* typed;
  const char* expected;
};

TEST_F(Calc, Log10OfCarriesTheExcessOfItsFactor) {
  const Conversion cases[] = {
      {"1", "0"},
      {"10", "1"},
      {"100", "2"},
      {"1000", "3.000000238418579"},
      {"150", "2.176091432571411"},
      {"0.5", "-0.3010300099849701"},
  };
  for (const auto& c : cases) EXPECT_EQ(log10_of(single(c.typed)), single(c.expected)) << c.typed;
}

TEST_F(Calc, Conversions) {
  const struct {
    Single (*convert)(Single);
    const char* name;
    Conversion value;
  } cases[] = {
      {sigma_from_frequency, "sigma", {"150", "8.683219909667969"}},
      {sigma_from_frequency, "sigma", {"450", "11.293072700500488"}},
      {sigma_from_frequency, "sigma", {"1", "-3.2200000286102295"}},
      {watts_to_dbm, "watts", {"100", "50"}},
      {watts_to_dbm, "watts", {"1", "30.000001907348633"}},
      {watts_to_dbm, "watts", {"25", "43.979400634765625"}},
      {watts_to_dbm, "watts", {"0.001", "0"}},
      // Here watts * 1000 would store another milliwatt figure, one or two
      // steps above: 12.8780184 and 26.9714241 dBm.
      {watts_to_dbm, "watts", {"0.0194", "12.8780174"}},
      {watts_to_dbm, "watts", {"0.4979", "26.9714203"}},
      {microvolts_to_dbm, "microvolts", {"0.5", "-113.01029968261719"}},
      {microvolts_to_dbm, "microvolts", {"-0.5", "-113.01029968261719"}},
      {microvolts_to_dbm, "microvolts", {"1", "-106.98970794677734"}},
      {microvolts_to_dbm, "microvolts", {"0.35", "-116.10833740234375"}},
      {microvolts_to_dbm, "microvolts", {"1000", "-46.98970413208008"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.convert(single(c.value.typed)), single(c.value.expected)) << c.name << " " << c.value.typed;
  EXPECT_EQ(pending_fault(), 0);
}

TEST_F(Calc, AllowableLossAndMargins) {
  LinkInputs in;
  in.location_sigma_db = sigma_from_frequency(150);
  in.tx_power_dbm = watts_to_dbm(100);
  in.tx_gain_dbi = 6;
  in.tx_loss_db = 3;
  in.rx_gain_dbi = 6;
  in.rx_loss_db = 3;
  in.required_level_dbm = microvolts_to_dbm(single("0.5"));
  const Single allowable_loss_db = compute_allowable_loss(in);
  EXPECT_EQ(allowable_loss_db, single("169.010299682617"));
  LevelResults out;
  margins_for_levels(allowable_loss_db, in.location_sigma_db, out);
  expect_column(out.loss_at_level, example_1_losses, "loss_at_level");

  LinkInputs plain;
  plain.tx_power_dbm = watts_to_dbm(1);
  plain.required_level_dbm = microvolts_to_dbm(10);
  EXPECT_EQ(compute_allowable_loss(plain), single("116.989708"));
}

// Each case: the conversion, its argument, and the fault and place that end
// the program.
TEST_F(Calc, LinkBudgetFaults) {
  const struct {
    Single (*convert)(Single);
    const char* typed;
    int fault;
    FaultSite site;
  } cases[] = {
      {sigma_from_frequency, "0", IllegalFunctionCall, FaultSite::Sigma},
      {sigma_from_frequency, "-150", IllegalFunctionCall, FaultSite::Sigma},
      {watts_to_dbm, "0", IllegalFunctionCall, FaultSite::WattsResult},
      {watts_to_dbm, "3.40282383E35", Overflow, FaultSite::WattsArgument},  // next Single above 3.4028234E35
      {microvolts_to_dbm, "0", IllegalFunctionCall, FaultSite::MicrovoltsResult},
      {microvolts_to_dbm, "5E-18", IllegalFunctionCall, FaultSite::MicrovoltsResult},
      {microvolts_to_dbm, "4.1248174E24", Overflow, FaultSite::VoltsArgument},
      {microvolts_to_dbm, "-4.1248174E24", Overflow, FaultSite::VoltsArgument},
  };
  for (const auto& c : cases) {
    reset_faults();
    const auto end = ending_of([&] { c.convert(single(c.typed)); });
    ASSERT_TRUE(end) << c.typed;
    EXPECT_EQ(end->fault_number, c.fault) << c.typed;
    EXPECT_EQ(end->fault_location, static_cast<int>(c.site)) << c.typed;
  }
  // Just inside the limits nothing faults.
  reset_faults();
  EXPECT_NO_THROW(watts_to_dbm(single("3.4028234E35")));
  EXPECT_NO_THROW(microvolts_to_dbm(single("4.12481707E24")));
  EXPECT_NO_THROW(microvolts_to_dbm(single("6E-18")));
}

// --- the worked calculations ----------------------------------------------

const Answers example_1 = {"150", BothHigh, "100", "50", "100", "6", "2", "1", "6", "2", "1", "0.5"};
const Answers example_2 = {"450", BothLow, "25", "6", "25", "3", "1.5", "0", "0", "0.5", "0", "0.35"};
const Answers example_3 = {"150", OneHighOneLow, "200", "6", "50", "6", "2", "1", "2", "1", "0", "0.5"};
const Answers example_4 = {"150", BothHigh, "1000", "1000", "1", "0", "0", "0", "0", "0", "0", "10"};
const Answers example_5 = {"150", BothLow, "10", "10", "1", "0", "5", "5", "0", "5", "5", "100"};

TEST_F(Calc, Example1EveryColumn) {
  const Calculation c = calculate(example_1);
  EXPECT_EQ(c.in.location_sigma_db, single("8.68321991"));
  EXPECT_EQ(c.allowable_loss_db, single("169.0103"));
  const LevelResults& r = c.out;
  const struct {
    LevelArray LevelResults::*array;
    const char* name;
    Column expected;
  } columns[] = {
      {&LevelResults::loss_at_level, "loss_at_level", example_1_losses},
      {&LevelResults::earth_term_db, "earth_term_db",
       {"82.4781723", "77.8760605", "71.4504776", "68.150856", "62.5067673", "55.9943466"}},
      {&LevelResults::free_space_term_db, "free_space_term_db",
       {"88.8884735", "84.2863617", "77.8607788", "74.5611572", "68.9170685", "62.404644"}},
      {&LevelResults::earth_log_range, "earth_log_range",
       {"2.06195426", "1.94690156", "1.78626192", "1.70377135", "1.56266916", "1.39985871"}},
      {&LevelResults::free_space_log_range, "free_space_log_range",
       {"4.44442368", "4.21431828", "3.89303899", "3.72805786", "3.44585347", "3.12023211"}},
      {&LevelResults::range_miles, "range_miles",
       {"115.330002", "88.4899979", "61.1300011", "50.5499992", "36.5299988", "25.1100006"}},
  };
  for (const auto& column : columns) expect_column(r.*column.array, column.expected, column.name);
  EXPECT_EQ(r.level_index, 7.0F);

  // The power of ten before the cut, from the same logs.
  const Column powers = {"115.333176", "88.4915009", "61.1310577", "50.5558434", "36.5316391", "25.110693"};
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(store_single(power(10, widen(r.earth_log_range[i]))), single(powers[i - 1])) << "level " << i;
  EXPECT_EQ(pending_fault(), 0);
}

TEST_F(Calc, WorkedRanges) {
  const struct {
    const char* name;
    Answers answers;
    const char* allowable_loss_db;
    Column range_miles;
  } cases[] = {
      {"example 2",
       example_2,
       "161.087738",
       {"8.28999996", "5.86999989", "3.63000011", "2.82999992", "1.85000002", "1.13999999"}},
      {"example 3",
       example_3,
       "164",
       {"48.0299988", "36.8499985", "25.4500008", "21.0499992", "15.21", "10.4499998"}},
      {"example 4",
       example_4,
       "116.989708",
       {"38.5999985", "29.6200008", "19.5799999", "13.3900003", "6.98999977", "3.29999995"}},
      {"example 5",
       example_5,
       "76.9897003",
       {"0.0900000036", "0.0700000003", "0.0399999991", "0.0399999991", "0.0199999996", "0.0199999996"}},
  };
  for (const auto& c : cases) {
    const Calculation got = calculate(c.answers);
    EXPECT_EQ(got.allowable_loss_db, single(c.allowable_loss_db)) << c.name;
    expect_column(got.out.range_miles, c.range_miles, c.name);
  }
  EXPECT_EQ(calculate(example_2).in.location_sigma_db, single("11.2930727"));
  EXPECT_EQ(pending_fault(), 0);
}

// A gain and a loss of the same large size cancel in the budget's sum, but
// the small terms added while the sum is that large keep only what a
// 64-bit significand holds there: from about 10^13 dB on some of their
// bits are rounded away.  An evaluation format with more bits keeps them
// and stores another allowable loss (binary128, the long double of aarch64
// and s390x, gives 159.9897, 159.619873, 158.087738, 168, 116.989708,
// 155.479416, 152.436981, 166.0103 and 162.719711 here), so every backend
// of Extended must give these.
TEST_F(Calc, CancellingGainsAndLossesRoundAs64BitSums) {
  const struct {
    Answers answers;
    const char* allowable_loss_db;
    Column range_miles;
  } cases[] = {
      {{"150", BothHigh, "100", "50", "25", "1E17", "1E17", "1", "6", "2", "1", "0.5"},
       "159.986862",
       {"68.5999985", "52.6300011", "36.3600006", "30.0699997", "21.7299995", "14.9300003"}},
      {{"146", BothHigh, "120", "40", "45", "1E17", "2", "1", "6", "1E17", "1", "0.7"},
       "159.618988",
       {"70.5299988", "54.2200012", "37.5600014", "31.1000004", "22.5300007", "15.5299997"}},
      {{"450", BothLow, "25", "6", "25", "2E19", "1.5", "0", "-2E19", "0.5", "0", "0.35"},
       "157.608337",
       {"6.78000021", "4.80000019", "2.97000003", "2.31999993", "1.51999998", "0.930000007"}},
      {{"150", OneHighOneLow, "200", "6", "50", "6", "-5E16", "1", "2", "5E16", "0", "0.5"},
       "167.998581",
       {"60.4599991", "46.3899994", "32.0400009", "26.5", "19.1499996", "13.1599998"}},
      {{"150", BothHigh, "1000", "1000", "1", "1.5E20", "0", "0", "0", "1.5E20", "0", "10"},
       "118.989708",
       {"43.3199997", "33.2299995", "22.9599991", "16.8600006", "8.80000019", "4.15999985"}},
      // Two replies that store the same Single.
      {{"146", BothHigh, "100", "50", "50", "123456789E9", "123456789000000001", "0", "3", "1", "0.5", "1"},
       "155.481903",
       {"53.6500015", "41.2400017", "28.5699997", "23.6599998", "17.1399994", "11.8100004"}},
      {{"50", OneHighOneLow, "60", "10", "5", "4E18", "0", "2", "0", "4E18", "0", "0.3"},
       "152.447281",
       {"30.25", "25.1299992", "19.3999996", "16.9899998", "13.5299997", "10.4099998"}},
      {{"150", BothHigh, "100", "50", "100", "1E21", "1E21", "1", "6", "2", "1", "0.5"},
       "180.0103",
       {"217.240005", "166.679993", "115.139999", "95.2200012", "68.8099976", "47.2900009"}},
      {{"162", BothHigh, "80", "45", "30", "6", "2", "1", "3.5E16", "3.5E16", "1", "0.4"},
       "162.719986",
       {"67.3099976", "51.3499985", "35.2000008", "28.9899998", "20.8099995", "14.1899996"}},
  };
  for (const auto& c : cases) {
    const Calculation got = calculate(c.answers);
    const std::string name = "case " + std::to_string(&c - cases);
    EXPECT_EQ(got.allowable_loss_db, single(c.allowable_loss_db)) << name;
    expect_column(got.out.range_miles, c.range_miles, name);
  }
  EXPECT_EQ(pending_fault(), 0);
}

// Levels 1 and 2 keep the fourth-power log; from level 3 on free space is
// shorter and its log replaces it.
TEST_F(Calc, Example4FreeSpaceTakesOver) {
  const Calculation c = calculate(example_4);
  expect_column(c.out.earth_log_range,
                {"1.58669722", "1.47164464", "1.29200959", "1.12702823", "0.844823718", "0.519203067"},
                "earth_log_range");
  for (int i = 3; i <= 6; ++i) EXPECT_EQ(c.out.earth_log_range[i], c.out.free_space_log_range[i]) << i;
  for (int i = 1; i <= 2; ++i) EXPECT_LT(c.out.earth_log_range[i], c.out.free_space_log_range[i]) << i;
}

// Every log is negative and the fourth-power one is smaller; the cut, not a
// rounding, makes levels 3 and 4, and 5 and 6, equal.
TEST_F(Calc, Example5RangesBelowOneMile) {
  const Calculation c = calculate(example_5);
  EXPECT_EQ(c.out.earth_term_db[1], single("-41.3321266"));
  const Column powers = {"0.092618309", "0.0710631236", "0.049091313", "0.0405988805", "0.0293367337", "0.0201651435"};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_LT(c.out.earth_term_db[i], 0.0F) << i;
    EXPECT_LT(c.out.earth_log_range[i], c.out.free_space_log_range[i]) << i;
    EXPECT_EQ(store_single(power(10, widen(c.out.earth_log_range[i]))), single(powers[i - 1])) << i;
  }
}

// --- the solver's edges ---------------------------------------------------

// At 1 MHz the frequency's log is exactly 0, which leaves the heights and
// the level losses to shape the terms.
LinkInputs one_mhz_both_high(Single higher_antenna_ft, Single lower_antenna_ft) {
  LinkInputs in;
  in.frequency_mhz = 1;
  in.antenna_case = BothHigh;
  in.higher_antenna_ft = higher_antenna_ft;
  in.lower_antenna_ft = lower_antenna_ft;
  return in;
}

// The yes/no answers choose the constants: with heights of 10 and 5 feet
// the BothHigh row (100.0 and 10) still applies.  At 1 MHz and a level loss
// of 130 dB: (130 - 100) - 0 + 20 * 1 + 10 * log10_of(5).
TEST_F(Calc, BothHighIgnoresTheTypedHeights) {
  LinkInputs in = one_mhz_both_high(10, 5);
  LevelResults out;
  out.loss_at_level.fill(130);
  solve_ranges(in, out);
  const Single expected = store_single(whole_literal(50) + widen(log10_of(5)) * whole_literal(10));
  EXPECT_EQ(out.earth_term_db[1], expected);
  in.antenna_case = BothLow;
  solve_ranges(in, out);
  EXPECT_NE(out.earth_term_db[1], expected);
}

TEST_F(Calc, SwappingHeightsMattersOnlyForBothHigh) {
  Answers swapped_3 = example_3;
  std::swap(swapped_3.higher_antenna_ft, swapped_3.lower_antenna_ft);
  EXPECT_EQ(calculate(swapped_3).out.range_miles, calculate(example_3).out.range_miles);

  Answers low_3 = example_3;
  low_3.antenna_case = BothLow;
  EXPECT_EQ(calculate(low_3).out.range_miles, calculate(example_3).out.range_miles);

  Answers swapped_1 = example_1;
  std::swap(swapped_1.higher_antenna_ft, swapped_1.lower_antenna_ft);
  EXPECT_NE(calculate(swapped_1).out.earth_term_db, calculate(example_1).out.earth_term_db);
}

// At 1 MHz with both heights 1 ft every log is 0, so earth_log_range is
// (L - 100) / 40 exactly and free space, (L - 36.6) / 20, is always longer.
TEST_F(Calc, CutToHundredths) {
  const LinkInputs in = one_mhz_both_high(1, 1);
  LevelResults out;
  out.loss_at_level = {0, 20, 19, 60, 100, 180, 220};
  solve_ranges(in, out);
  const std::array<Single, 6> logs = {-2, single("-2.025"), -1, 0, 2, 3};
  // 10^-2 stores as 0.00999999978, and 100 times that is cut down to 0.
  const Column ranges = {"0", "0", "0.100000001", "1", "100", "1000"};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(out.earth_log_range[i], logs[i - 1]) << i;
  expect_column(out.range_miles, ranges, "range_miles");
  EXPECT_EQ(pending_fault(), 0);
}

TEST_F(Calc, SolverFaults) {
  const struct {
    const char* what;
    Single higher_antenna_ft, lower_antenna_ft, loss_db;
    int fault;
    FaultSite site;
  } cases[] = {
      // The next log's argument check finds the fault of the one before.
      {"higher antenna 0", 0, 1, 100, IllegalFunctionCall, FaultSite::Log10Argument},
      {"lower antenna -3", 1, -3, 100, IllegalFunctionCall, FaultSite::EarthTerm},
      // earth_log_range 38.6: a range beyond the Single range.
      {"range too large", 1, 1, 1644, Overflow, FaultSite::PowerOfTen},
  };
  for (const auto& c : cases) {
    reset_faults();
    LevelResults out;
    out.loss_at_level.fill(c.loss_db);
    const auto end = ending_of([&] { solve_ranges(one_mhz_both_high(c.higher_antenna_ft, c.lower_antenna_ft), out); });
    ASSERT_TRUE(end) << c.what;
    EXPECT_EQ(end->fault_number, c.fault) << c.what;
    EXPECT_EQ(end->fault_location, static_cast<int>(c.site)) << c.what;
    EXPECT_EQ(out.level_index, 1.0F) << c.what << ": the first pass";
  }
  // Just below the limit of 38.531841 the range is still stored.
  reset_faults();
  LevelResults out;
  out.loss_at_level.fill(single("1641.27"));  // earth_log_range 38.53175
  EXPECT_FALSE(ending_of([&] { solve_ranges(one_mhz_both_high(1, 1), out); }));
  EXPECT_GT(out.range_miles[1], 3.4E38F);
}

}  // namespace
