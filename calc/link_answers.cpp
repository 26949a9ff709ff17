/*
 * Turns answers drawn one at a time from a source into the record the link budget reads, with a
 * fault check tied to each store.
 */
#include "calc/link_answers.h"

#include "calc/link_budget.h"
#include "numbers/faults.h"

namespace vhf {
namespace {

// The check directly follows the store, so a fault raised by reading or rounding this answer is
// reported at its own site and not at a later statement's.
Single stored_answer(AnswerSource& source, Answer which, FaultSite site) {
  const Single value = store_single(source.number(which));
  statement_end_check(site);
  return value;
}

}  // namespace

void take_answers(AnswerSource& source, LinkInputs& in) {
  in.frequency_mhz = stored_answer(source, Answer::Frequency, FaultSite::StoreFrequency);
  in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);

  in.antenna_case = source.antenna_case();

  in.higher_antenna_ft = stored_answer(source, Answer::HigherAntenna, FaultSite::StoreHigherAntenna);
  in.lower_antenna_ft = stored_answer(source, Answer::LowerAntenna, FaultSite::StoreLowerAntenna);

  in.tx_power_dbm = stored_answer(source, Answer::Power, FaultSite::StorePower);
  // The field holds watts until this line, so converting twice would corrupt it: 100 W becomes
  // 100000 mW, then about 50 dBm.
  in.tx_power_dbm = watts_to_dbm(in.tx_power_dbm);

  in.tx_gain_dbi = stored_answer(source, Answer::TxGain, FaultSite::StoreTxGain);
  in.tx_loss_db = stored_answer(source, Answer::TxLineLoss, FaultSite::StoreTxLoss);
  const Single tx_extra_loss_db = stored_answer(source, Answer::TxExtraLoss, FaultSite::StoreTxExtraLoss);
  // The sum is formed in Extended from two losses already rounded to Single, then rounded once
  // more: 2 and 1 give 3.
  in.tx_loss_db = store_single(widen(tx_extra_loss_db) + widen(in.tx_loss_db));
  statement_end_check(FaultSite::AddTxExtraLoss);

  in.rx_gain_dbi = stored_answer(source, Answer::RxGain, FaultSite::StoreRxGain);
  in.rx_loss_db = stored_answer(source, Answer::RxLineLoss, FaultSite::StoreRxLoss);
  const Single rx_extra_loss_db = stored_answer(source, Answer::RxExtraLoss, FaultSite::StoreRxExtraLoss);
  in.rx_loss_db = store_single(widen(rx_extra_loss_db) + widen(in.rx_loss_db));
  statement_end_check(FaultSite::AddRxExtraLoss);

  in.required_level_dbm = stored_answer(source, Answer::RequiredLevel, FaultSite::StoreRequiredLevel);
  // For 0.5 microvolts this gives about -113 dBm.
  in.required_level_dbm = microvolts_to_dbm(in.required_level_dbm);
}

}  // namespace vhf
