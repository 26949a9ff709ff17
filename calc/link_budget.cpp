// The link budget in decibels.  Each formula is evaluated in the order
// written, every step in Extended, and rounded to Single only where a value
// is stored: merging two stores or reordering a sum moves last bits, and
// the cut to hundredths in the solver can make a last bit visible.
#include "calc/link_budget.h"

#include "numbers/faults.h"

namespace vhf {

const std::array<ReliabilityLevel, 6> reliability_levels = {{
    {1, "50", false, 0.0},
    {2, "75", true, 0.53},
    {3, "90", true, 1.27},
    {4, "95", true, 1.65},
    {5, "99", true, 2.3},
    {6, "99.9", true, 3.05},
}};

// The factor 0.4342945 sits a little above 1 / ln 10; its excess is part of
// every result (log10_of(1000) is one Single step above 3).  The argument
// arrives stored; a fault still pending from earlier in the caller's
// statement is found here, before the logarithm.
Single log10_of(Single x) {
  statement_end_check(FaultSite::Log10Argument);
  return store_single(natural_log(widen(x)) * decimal_literal(0.4342945));
}

Single sigma_from_frequency(Single frequency_mhz) {
  const Single sigma_db =
      store_single((widen(log10_of(frequency_mhz)) * decimal_literal(5.47)) - decimal_literal(3.22));
  statement_end_check(FaultSite::Sigma);
  return sigma_db;
}

// Watts to milliwatts by dividing by the literal 0.001: a multiplication by
// 1000 rounds differently.
Single watts_to_dbm(Single watts) {
  const Single milliwatts = store_single(widen(watts) / decimal_literal(0.001));
  statement_end_check(FaultSite::WattsArgument);
  const Single dbm = store_single(widen(log10_of(milliwatts)) * whole_literal(10));
  statement_end_check(FaultSite::WattsResult);
  return dbm;
}

// Microvolts to volts, to milliwatts in 50 ohms, to dBm: three stores.
Single microvolts_to_dbm(Single microvolts) {
  const Single volts = store_single(decimal_literal(1E-06) * widen(microvolts));
  statement_end_check(FaultSite::Volts);
  const Single milliwatts =
      store_single((power(widen(volts), whole_literal(2)) / whole_literal(50)) / decimal_literal(0.001));
  statement_end_check(FaultSite::VoltsArgument);
  const Single dbm = store_single(widen(log10_of(milliwatts)) * whole_literal(10));
  statement_end_check(FaultSite::MicrovoltsResult);
  return dbm;
}

Single compute_allowable_loss(const LinkInputs& in) {
  const Single loss_db = store_single(
      ((((widen(in.tx_gain_dbi) + widen(in.tx_power_dbm)) - widen(in.tx_loss_db)) + widen(in.rx_gain_dbi)) -
       widen(in.rx_loss_db)) -
      widen(in.required_level_dbm));
  statement_end_check(FaultSite::AllowableLoss);
  return loss_db;
}

void margins_for_levels(Single allowable_loss_db, Single location_sigma_db, LevelResults& out) {
  out.loss_at_level[1] = allowable_loss_db;
  statement_end_check(FaultSite::LossAtLevelOne);
  for (const ReliabilityLevel& level : reliability_levels) {
    if (!level.uses_multiplier) continue;
    out.loss_at_level[level.level_number] = store_single(
        widen(allowable_loss_db) - (widen(location_sigma_db) * decimal_literal(level.sigma_multiplier)));
    statement_end_check(FaultSite::LevelMargin);
  }
}

}  // namespace vhf
