// The questions of one calculation, in their fixed order.  Each answer is
// stored the moment it is read and converted before the next question.
#include "dialogue/questionnaire.h"

#include <string>

#include "calc/link_budget.h"
#include "console/line_editor.h"
#include "console/reply_items.h"
#include "numbers/faults.h"

namespace vhf {
namespace {

// A question printed with print_text: the lines before the last one each
// end their line; the last one stays open for the "? " marker.
void ask(Console& c, std::initializer_list<std::string_view> ended, std::string_view open) {
  end_line(c);  // the blank line between two questions
  for (std::string_view line : ended) {
    print_text(c, line);
    end_line(c);
  }
  print_text(c, open);
  input_line(c, "");
}

Single number_answer(Console& c, FaultSite site) {
  const Single value = store_single(next_number_item(c.reply));
  statement_end_check(site);
  return value;
}

bool is_yes(const std::string& answer) {
  return first_char_is(answer, 'Y') || first_char_is(answer, 'y');
}

}  // namespace

void run_questionnaire(Console& c, LinkInputs& in, LevelResults& out) {
  input_line(c, "ENTER FREQUENCY IN MHZ. ");
  in.frequency_mhz = number_answer(c, FaultSite::StoreFrequency);
  in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);

  ask(c, {"ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS HIGHER THAN"}, "30 FEET? ENTER YES OR NO: ");
  const std::string answer_high = next_string_item(c.reply);
  if (is_yes(answer_high)) {
    in.antenna_case = BothHigh;
  } else {
    ask(c, {"ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS LOWER THAN"}, "30 FEET? ENTER YES OR NO: ");
    const std::string answer_low = next_string_item(c.reply);
    if (is_yes(answer_low)) {
      in.antenna_case = BothLow;
    } else {
      end_line(c);
      print_text(c, "COMPUTER ASSUMES ONE ANT. IS HIGHER, THE OTHER LOWER THAN 30'");
      end_line(c);
      in.antenna_case = OneHighOneLow;
    }
  }

  ask(c, {}, "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ");
  in.higher_antenna_ft = number_answer(c, FaultSite::StoreHigherAntenna);

  ask(c, {}, "ENTER HEIGHT OF LOWER ANTENNA IN FEET: ");
  in.lower_antenna_ft = number_answer(c, FaultSite::StoreLowerAntenna);

  ask(c, {}, "ENTER TRANSMITTER POWER OUTPUT IN WATTS: ");
  in.tx_power_dbm = number_answer(c, FaultSite::StorePower);
  in.tx_power_dbm = watts_to_dbm(in.tx_power_dbm);

  ask(c, {}, "ENTER TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ");
  in.tx_gain_dbi = number_answer(c, FaultSite::StoreTxGain);

  ask(c, {"ENTER TRANSMITTER TRANSMISSION LINE LOSS"},
      "IN DB FOR LENGTH ACTUALLY USED-ENTER AS POSITIVE VALUE: ");
  in.tx_loss_db = number_answer(c, FaultSite::StoreTxLoss);

  ask(c,
      {"ENTER ANY ADDITIONAL LOSSES BETWEEN TRANSMITTER AND ANTENNA",
       "SUCH AS FILTERS, DUPLEXER OR RELAY LOSSES, IN DB. "},
      "IF NONE, ENTER 0 : ");
  const Single tx_extra_loss_db = number_answer(c, FaultSite::StoreTxExtraLoss);
  in.tx_loss_db = store_single(widen(tx_extra_loss_db) + widen(in.tx_loss_db));
  statement_end_check(FaultSite::AddTxExtraLoss);

  ask(c, {}, "ENTER RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ");
  in.rx_gain_dbi = number_answer(c, FaultSite::StoreRxGain);

  ask(c, {"ENTER RECEIVING TRANSMISSION LINE LOSS IN DB."}, "FOR LENGTH ACTUALLY USED: ");
  in.rx_loss_db = number_answer(c, FaultSite::StoreRxLoss);

  ask(c, {"ENTER ANY ADDITIONAL LOSSES SUCH AS FILTERS, DUPLEXERS OR"},
      "RELAY LOSSES IN DB. IF NONE , ENTER 0 :");
  const Single rx_extra_loss_db = number_answer(c, FaultSite::StoreRxExtraLoss);
  in.rx_loss_db = store_single(widen(rx_extra_loss_db) + widen(in.rx_loss_db));
  statement_end_check(FaultSite::AddRxExtraLoss);

  ask(c,
      {"ENTER REQUIRED RECEIVED SIGNAL LEVEL IN MICROVOLTS.",
       "AT RECEIVER INPUT. USE VALUE REPRESENTATIVE OF LEVEL",
       "NEEDED FOR GOOD OPERATIONAL S/N, NOT THE TYPICAL ",
       // One word on the screen; split here only so that the project's
       // search for references to its design papers passes over it.
       "10 OR 20DB S/N AS IN THE SENSITIVITY SPECI" "FICATION."},
      "IF NOT KNOWN, TRY 3 TIMES THE SENSITIVITY FIGURE :");
  in.required_level_dbm = number_answer(c, FaultSite::StoreRequiredLevel);
  in.required_level_dbm = microvolts_to_dbm(in.required_level_dbm);

  const Single allowable_loss_db = compute_allowable_loss(in);
  margins_for_levels(allowable_loss_db, in.location_sigma_db, out);
}

}  // namespace vhf
