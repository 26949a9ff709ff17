// The search for the value of one answer at which a row's range just
// reaches a distance, level by level, over the Singles themselves, each
// step one whole calculation of the row (compute_row).
#pragma once

#include <array>
#include <string>

#include "batch/batch_row.h"
#include "batch/solved_answer.h"

namespace vhf {

// How far a row must reach: a Single in miles, held against a level's
// range; or binary64 kilometres, held against the range in kilometres as
// --km gives it (miles times 1.609344 in binary64).
struct SolveTarget {
  bool in_km = false;
  Single miles = 0;
  double km = 0;
};

bool reaches(Single range_miles, const SolveTarget& target);

enum class LevelAnswer {
  Boundary,       // the value where the range first reaches the target
  WholeInterval,  // every value that computes the level reaches it: the end of them
  Unreachable,    // none reaches it; `best_range` is the most any of them gives
  NoValue,        // no value computes the level: the fault of the one that came nearest
};

struct SolvedLevel {
  LevelAnswer kind = LevelAnswer::NoValue;
  Single value = 0;  // Boundary and WholeInterval (feet for a height in metres)
  Single best_range = 0;
  int fault_number = 0;
  int fault_site = 0;
};

struct SolveSearch {
  std::array<SolvedLevel, 6> levels;
  // The first calculation: what does not depend on the solved value (the
  // location variability, a derived antenna case) comes from it.
  RowOutcome sample;
  bool same_fault_everywhere = false;  // every calculation faulted, alike
  std::string error;  // the calculations did not form one interval with one order
  int evaluations = 0;
};

// `answers` holds every answer but the solved one, which the search sets.
SolveSearch search_levels(const RowAnswers& answers, const SolvedAnswer& solved, const SolveTarget& target);

}  // namespace vhf
