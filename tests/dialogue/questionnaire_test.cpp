// The questionnaire's route from each typed answer into the link budget:
// the record it fills and the six level losses, held against the
// calculator's own conversions of the same typed values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "calc/link_budget.h"
#include "console_fixture.h"
#include "dialogue/questionnaire.h"

namespace vhf {
namespace {

Single single(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// One calculation's answers as typed.  The second antenna question comes
// only when the first is not answered YES.
struct Typed {
  std::string frequency_mhz, both_high, both_low, higher_antenna_ft, lower_antenna_ft, watts, tx_gain_dbi,
      tx_line_loss_db, tx_extra_loss_db, rx_gain_dbi, rx_line_loss_db, rx_extra_loss_db, microvolts;
};

std::vector<std::string> keys_for(const Typed& t) {
  std::vector<std::string> answers = {t.frequency_mhz, t.both_high};
  if (t.both_high != "YES") answers.push_back(t.both_low);
  answers.insert(answers.end(), {t.higher_antenna_ft, t.lower_antenna_ft, t.watts, t.tx_gain_dbi, t.tx_line_loss_db,
                                 t.tx_extra_loss_db, t.rx_gain_dbi, t.rx_line_loss_db, t.rx_extra_loss_db,
                                 t.microvolts});
  return answers;
}

// What the calculator makes of the typed values, each answer stored as
// the Single its text names.
LinkInputs predicted(const Typed& t) {
  LinkInputs in;
  in.frequency_mhz = single(t.frequency_mhz);
  in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);
  in.antenna_case = t.both_high == "YES" ? BothHigh : t.both_low == "YES" ? BothLow : OneHighOneLow;
  in.higher_antenna_ft = single(t.higher_antenna_ft);
  in.lower_antenna_ft = single(t.lower_antenna_ft);
  in.tx_power_dbm = watts_to_dbm(single(t.watts));
  in.tx_gain_dbi = single(t.tx_gain_dbi);
  in.tx_loss_db = store_single(widen(single(t.tx_line_loss_db)) + widen(single(t.tx_extra_loss_db)));
  in.rx_gain_dbi = single(t.rx_gain_dbi);
  in.rx_loss_db = store_single(widen(single(t.rx_line_loss_db)) + widen(single(t.rx_extra_loss_db)));
  in.required_level_dbm = microvolts_to_dbm(single(t.microvolts));
  return in;
}

const struct {
  Single LinkInputs::*field;
  const char* name;
} link_fields[] = {
    {&LinkInputs::frequency_mhz, "frequency_mhz"},
    {&LinkInputs::antenna_case, "antenna_case"},
    {&LinkInputs::higher_antenna_ft, "higher_antenna_ft"},
    {&LinkInputs::lower_antenna_ft, "lower_antenna_ft"},
    {&LinkInputs::tx_power_dbm, "tx_power_dbm"},
    {&LinkInputs::tx_gain_dbi, "tx_gain_dbi"},
    {&LinkInputs::tx_loss_db, "tx_loss_db"},
    {&LinkInputs::rx_gain_dbi, "rx_gain_dbi"},
    {&LinkInputs::rx_loss_db, "rx_loss_db"},
    {&LinkInputs::required_level_dbm, "required_level_dbm"},
    {&LinkInputs::location_sigma_db, "location_sigma_db"},
};

bool same_inputs(const LinkInputs& a, const LinkInputs& b) {
  for (const auto& f : link_fields)
    if (a.*f.field != b.*f.field) return false;
  return true;
}

// Every value distinct, no loss zero: a term taken from the wrong answer,
// or one left out, shows in the record.
const Typed base = {"150", "NO", "NO", "200", "6", "50", "6.5", "2.25", "1.5", "2.5", "1.75", "0.75", "0.5"};

TEST(Questionnaire, EveryAnswerReachesTheLinkBudgetByItsOwnRoute) {
  const struct {
    std::string Typed::*answer;
    const char* typed;
  } changes[] = {
      {nullptr, ""},  // the base answers as they stand
      {&Typed::frequency_mhz, "220"},
      {&Typed::both_high, "YES"},
      {&Typed::both_low, "YES"},
      {&Typed::higher_antenna_ft, "150"},
      {&Typed::lower_antenna_ft, "8"},
      {&Typed::watts, "25"},
      {&Typed::tx_gain_dbi, "9"},
      {&Typed::tx_line_loss_db, "3.5"},
      {&Typed::tx_extra_loss_db, "0.25"},
      {&Typed::rx_gain_dbi, "4"},
      {&Typed::rx_line_loss_db, "1"},
      {&Typed::rx_extra_loss_db, "2"},
      {&Typed::microvolts, "0.35"},
  };
  for (const auto& change : changes) {
    Typed t = base;
    if (change.answer) t.*change.answer = change.typed;
    SCOPED_TRACE(change.answer ? std::string("changed to ") + change.typed : "base");
    const LinkInputs want = predicted(t);
    if (change.answer) {
      EXPECT_FALSE(same_inputs(want, predicted(base))) << "the change must reach the record";
    }
    LevelResults want_out;
    margins_for_levels(compute_allowable_loss(want), want.location_sigma_db, want_out);

    MemoryConsole m;
    for (const std::string& a : keys_for(t)) type_bytes(m.world, a + "\r");
    LinkInputs got;
    LevelResults got_out;
    run_questionnaire(m.console, got, got_out);
    EXPECT_TRUE(m.world.keys.empty()) << "every answer asked for";
    for (const auto& f : link_fields) EXPECT_EQ(got.*f.field, want.*f.field) << f.name;
    EXPECT_EQ(got_out.loss_at_level, want_out.loss_at_level);
  }
}

}  // namespace
}  // namespace vhf
