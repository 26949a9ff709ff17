// The C interface over the batch's row: the answers become a RowAnswers,
// compute_row does what a batch row does, and its outcome is copied into
// the caller's record.  Nothing may leave a call as an exception.
#include "library/vhfrange.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "batch/batch_row.h"
#include "calc/range_solver.h"

#ifndef VHF_VERSION
#error "VHF_VERSION must name the project's version"
#endif

namespace {

using namespace vhf;

// Views, so that a call does not measure a name it only shows in a
// complaint.
constexpr std::string_view answer_names[VHF_ANSWER_COUNT] = {
    "frequency_mhz", "higher_ft",   "lower_ft",        "power_w",          "tx_gain_dbi", "tx_line_loss_db",
    "tx_extra_loss_db", "rx_gain_dbi", "rx_line_loss_db", "rx_extra_loss_db", "required_uv"};
// The loops below use one index k for both a public answer number and a place in row.values, so
// the two orders must agree; these two checks stop the build if the count or the last answer
// moves.
static_assert(answer_count == VHF_ANSWER_COUNT);
static_assert(static_cast<int>(Answer::RequiredLevel) == VHF_REQUIRED_UV);
// settle_case casts the caller's number straight to AntennaCase and outcome_into copies the case
// back as a number, which works only while the values match.
static_assert(int{BothHigh} == int{VHF_BOTH_HIGHER} && int{BothLow} == int{VHF_BOTH_LOWER} &&
              int{OneHighOneLow} == int{VHF_MIXED});

// The metres columns' names, for a cell's complaint.
std::string_view answer_name(int a, std::uint32_t units) {
  if (a == VHF_HIGHER_FT && (units & VHF_HIGHER_IN_METRES) != 0) return "higher_m";
  if (a == VHF_LOWER_FT && (units & VHF_LOWER_IN_METRES) != 0) return "lower_m";
  return answer_names[a];
}

// Cuts to size - 1 bytes and always ends with a NUL when it writes: a 240-byte message holds at
// most 239 bytes of text. A null target or a zero size writes nothing.
void copy_text(const std::string& text, char* to, std::size_t size) {
  if (to == nullptr || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

constexpr float unknown = std::numeric_limits<float>::quiet_NaN();

// The caller's record, ready for the outcome: nothing known yet.
void clear_result(vhf_result& r) {
  // The caller's size must outlive the memset. The zeros also mean case not known, no levels done
  // and VHF_LIMIT_NOT_REACHED; only the floats need a NaN instead. Bytes past sizeof r in a larger
  // record are left alone.
  const std::uint32_t size = r.size;
  std::memset(&r, 0, sizeof r);
  r.size = size;
  r.sigma_db = unknown;
  r.allowable_loss_db = unknown;
  std::fill(std::begin(r.range_mi), std::end(r.range_mi), unknown);
  std::fill(std::begin(r.level_loss_db), std::end(r.level_loss_db), unknown);
}

int finish(vhf_result& r, int status) {
  r.status = status;
  return status;
}

// A larger size is accepted, so a record with fields added at its end still works.
bool usable(const vhf_result* r) { return r != nullptr && r->size >= sizeof(vhf_result); }

// The header's common part: the case and the units.
template <typename Answers>
bool settle_case(const Answers& a, RowAnswers& row) {
  // Refused before the cast below; the range test relies on the cases being numbered 0 to 3
  // without a gap.
  if (a.antennas < VHF_ANTENNAS_DERIVED || a.antennas > VHF_MIXED) return false;
  row.antennas_given = a.antennas != VHF_ANTENNAS_DERIVED;
  if (row.antennas_given) row.given_case = static_cast<AntennaCase>(a.antennas);
  row.higher_in_metres = (a.units & VHF_HIGHER_IN_METRES) != 0;
  row.lower_in_metres = (a.units & VHF_LOWER_IN_METRES) != 0;
  return true;
}

int outcome_into(const RowOutcome& o, vhf_result& r) {
  if (o.antennas_known) r.antennas = o.antenna_case;
  if (o.sigma_known) {
    r.known |= VHF_KNOWN_SIGMA;
    r.sigma_db = o.inputs.location_sigma_db;
  }
  if (o.allowable_known) {
    r.known |= VHF_KNOWN_ALLOWABLE_LOSS;
    r.allowable_loss_db = o.allowable_loss_db;
  }
  if (o.margins_known) {
    r.known |= VHF_KNOWN_LEVEL_LOSSES;
    // The solver's levels count from 1 and the record's from 0: loss_at_level[1] goes to
    // level_loss_db[0].
    for (int k = 0; k < VHF_LEVEL_COUNT; ++k) r.level_loss_db[k] = o.results.loss_at_level[k + 1];
  }
  r.levels_done = o.levels_done;
  // With levels_done 2, places 0 and 1 are filled and places 2 to 5 keep the NaN and the limit
  // from clear_result.
  for (int k = 0; k < o.levels_done; ++k) {
    r.range_mi[k] = o.results.range_miles[k + 1];
    r.limit[k] = free_space_limits(o.results, k + 1) ? VHF_LIMIT_FREE_SPACE : VHF_LIMIT_FOURTH_POWER;
  }
  // Tested only after the copying above, so a fault keeps the values reached before it.
  if (o.fault_number == 0) return finish(r, VHF_OK);
  r.fault = o.fault_number;
  r.fault_site = o.fault_site;
  copy_text(o.error, r.message, sizeof r.message);
  return finish(r, VHF_FAULT);
}

// Runs body and turns an exception into a status. The record is cleared again first, so no
// half-filled result is left beside the error.
template <typename Body>
int guarded(vhf_result& r, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    clear_result(r);
    return finish(r, VHF_NO_MEMORY);
  } catch (...) {
    clear_result(r);
    return finish(r, VHF_BAD_ARGUMENT);
  }
}

int compute_values(const vhf_answers& a, vhf_result& r) {
  clear_result(r);
  RowAnswers row;
  if (a.size < sizeof(vhf_answers) || !settle_case(a, row)) return finish(r, VHF_BAD_ARGUMENT);
  // Every double is exactly an Extended.
  for (int k = 0; k < VHF_ANSWER_COUNT; ++k) row.values[static_cast<std::size_t>(k)] = static_cast<Extended>(a.value[k]);
  return outcome_into(compute_row(row), r);
}

// The text entry; with `values`, an answer whose cell is null is taken from
// there, as the numeric entry takes it.
int compute_text(const vhf_text_answers* answers, const double* values, vhf_result* result) {
  // Tested outside guarded, because without a usable record there is nowhere to write a status.
  if (!usable(result)) return VHF_BAD_ARGUMENT;
  vhf_result& r = *result;
  return guarded(r, [&] {
    clear_result(r);
    RowAnswers row;
    // The order matters: the pointer, then the size, and only then the fields that settle_case
    // reads.
    if (answers == nullptr || answers->size < sizeof(vhf_text_answers) || !settle_case(*answers, row))
      return finish(r, VHF_BAD_ARGUMENT);
    std::string problems, problem;
    for (int k = 0; k < VHF_ANSWER_COUNT; ++k) {
      const char* cell = answers->cell[k];
      Extended& value = row.values[static_cast<std::size_t>(k)];
      if (cell == nullptr && values != nullptr) {
        value = static_cast<Extended>(values[k]);
      } else if (!read_number_cell(cell == nullptr ? "" : cell, answer_name(k, answers->units), value, problem)) {
        // The loop goes on after a bad cell, so one call reports them all: bad answers 0 and 2
        // give bits 1 and 4, bad_cells 5.
        r.bad_cells |= 1U << k;
        if (!problems.empty()) problems.append("; ");
        problems.append(problem);
      }
    }
    if (r.bad_cells != 0) {
      copy_text(problems, r.message, sizeof r.message);
      return finish(r, VHF_BAD_CELL);
    }
    return outcome_into(compute_row(row), r);
  });
}

}  // namespace

extern "C" {

const char* vhf_version(void) { return VHF_VERSION; }

int vhf_compute(const vhf_text_answers* answers, vhf_result* result) {
  return compute_text(answers, nullptr, result);
}

int vhf_compute_mixed(const vhf_text_answers* answers, const double* values, vhf_result* result) {
  // Null values would otherwise mean a text-only call; passing null answers instead yields
  // VHF_BAD_ARGUMENT with the record cleared.
  if (values == nullptr) return compute_text(nullptr, nullptr, result);
  return compute_text(answers, values, result);
}

int vhf_compute_values(const vhf_answers* answers, vhf_result* result) {
  if (!usable(result)) return VHF_BAD_ARGUMENT;
  return guarded(*result, [&] {
    if (answers == nullptr) {
      clear_result(*result);
      return finish(*result, VHF_BAD_ARGUMENT);
    }
    return compute_values(*answers, *result);
  });
}

int vhf_compute_values_array(const vhf_answers* answers, vhf_result* results, std::size_t count) {
  if (count == 0) return VHF_OK;
  // Only the first record of each array is checked here; compute_values tests the size in every
  // answer record, so each must have it set.
  if (answers == nullptr || !usable(results) || answers->size < sizeof(vhf_answers)) return VHF_BAD_ARGUMENT;
  // Steps are in bytes and come from the caller's sizes, not from sizeof, so arrays of larger
  // records are walked correctly.
  const std::size_t in_step = answers->size;
  const std::size_t out_step = results->size;
  const auto* in = reinterpret_cast<const unsigned char*>(answers);
  auto* out = reinterpret_cast<unsigned char*>(results);
  for (std::size_t i = 0; i < count; ++i) {
    auto& r = *reinterpret_cast<vhf_result*>(out + i * out_step);
    const auto& a = *reinterpret_cast<const vhf_answers*>(in + i * in_step);
    // Later results need no size from the caller; it is set here, and clear_result preserves it.
    r.size = static_cast<std::uint32_t>(out_step);
    // The status of a single link is not returned: the call gives VHF_OK even if some links fail,
    // so callers must look at each record's status.
    guarded(r, [&] { return compute_values(a, r); });
  }
  return VHF_OK;
}

int vhf_read_cell(const char* cell, double* value, char* why, std::size_t why_size) {
  try {
    if (cell == nullptr || value == nullptr) return VHF_BAD_ARGUMENT;
    Extended number{};
    std::string problem;
    // On a bad cell *value is left as it was.
    if (!read_number_cell(cell, "the cell", number, problem)) {
      copy_text(problem, why, why_size);
      return VHF_BAD_CELL;
    }
    *value = static_cast<double>(number);
    // Success empties why, so a reason from an earlier call does not linger.
    copy_text("", why, why_size);
    return VHF_OK;
  } catch (const std::bad_alloc&) {
    return VHF_NO_MEMORY;
  } catch (...) {
    return VHF_BAD_ARGUMENT;
  }
}

}  // extern "C"
