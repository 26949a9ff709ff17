// The six ranges: for each level the distance at which the fourth-power
// model with height gain, or free space if that is shorter, uses up the
// level's allowable loss, cut down to whole hundredths of a mile.
#include "calc/range_solver.h"

#include "calc/link_budget.h"
#include "numbers/faults.h"

namespace vhf {
namespace {

struct EarthModel {
  Extended base_db;              // a binary64 literal
  Extended lower_height_factor;  // a whole number
};

// The yes/no answers alone choose the row, never the typed heights.
EarthModel earth_model_for(Single antenna_case) {
  if (widen(antenna_case) == whole_literal(BothHigh)) return {decimal_literal(100.0), whole_literal(10)};
  return {decimal_literal(114.8), whole_literal(20)};
}

// The fourth-power model's log range, before the shorter of the two is
// taken.
Single earth_log_range_of(Single earth_term_db) { return store_single(widen(earth_term_db) / whole_literal(40)); }

// One level's pass.  The three logarithms are taken in the order frequency,
// higher antenna, lower antenna (each a stored Single, so holding it in a
// local changes nothing) and the sum around them is rounded only in
// Extended and stored once.
void solve_level(const LinkInputs& in, const EarthModel& earth, int i, LevelResults& out) {
  const Extended loss_db = widen(out.loss_at_level[i]);

  const Extended frequency_log = widen(log10_of(in.frequency_mhz));
  const Extended higher_log = widen(log10_of(in.higher_antenna_ft));
  const Extended lower_log = widen(log10_of(in.lower_antenna_ft));
  out.earth_term_db[i] = store_single((((loss_db - earth.base_db) - (frequency_log * whole_literal(20))) +
                                       (higher_log * whole_literal(20))) +
                                      (lower_log * earth.lower_height_factor));
  statement_end_check(FaultSite::EarthTerm);

  out.free_space_term_db[i] = store_single((loss_db - decimal_literal(36.6)) -
                                           (widen(log10_of(in.frequency_mhz)) * whole_literal(20)));
  statement_end_check(FaultSite::FreeSpaceTerm);

  out.earth_log_range[i] = earth_log_range_of(out.earth_term_db[i]);
  statement_end_check(FaultSite::EarthLogRange);

  out.free_space_log_range[i] = store_single(widen(out.free_space_term_db[i]) / whole_literal(20));
  statement_end_check(FaultSite::FreeSpaceLogRange);

  if (widen(out.earth_log_range[i]) > widen(out.free_space_log_range[i]))
    out.earth_log_range[i] = out.free_space_log_range[i];
  statement_end_check(FaultSite::ShorterRange);

  out.range_miles[i] = store_single(power(whole_literal(10), widen(out.earth_log_range[i])));
  statement_end_check(FaultSite::PowerOfTen);

  // 100 times a Single is exact in Extended; the floor cuts, never rounds.
  out.range_miles[i] =
      store_single(integer_part(whole_literal(100) * widen(out.range_miles[i])) / whole_literal(100));
  statement_end_check(FaultSite::CutToHundredths);
}

}  // namespace

// The loop counter is a Single like every variable; it is tested before
// each pass and ends at 7.
void solve_ranges(const LinkInputs& in, LevelResults& out) {
  const EarthModel earth = earth_model_for(in.antenna_case);
  out.level_index = store_single(whole_literal(1));
  statement_end_check(FaultSite::LevelIndexStart);
  while (!(widen(out.level_index) > whole_literal(6))) {
    solve_level(in, earth, array_index(out.level_index), out);
    out.level_index = store_single(whole_literal(1) + widen(out.level_index));
    statement_end_check(FaultSite::LevelIndex);
  }
}

// Formed again from the stored term: a finite term over 40 cannot fault.
// Equal logs keep the fourth-power model, as the solver does.
bool free_space_limits(const LevelResults& out, int level) {
  const auto i = static_cast<std::size_t>(level);
  return widen(earth_log_range_of(out.earth_term_db[i])) > widen(out.free_space_log_range[i]);
}

}  // namespace vhf
