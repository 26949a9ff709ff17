// The answers a batch can find instead of read (--solve NAME): which way
// each one moves the range, and which values it may take.
#pragma once

#include <string>
#include <string_view>

#include "calc/link_answers.h"

namespace vhf {

struct SolvedAnswer {
  std::string_view name;  // the column it would have: "power_w", "higher_m"
  Answer answer;
  bool metres;       // a height given, and answered, in metres
  bool range_grows;  // more of it reaches farther: the answer is the least that reaches
  bool any_sign;     // gains and losses: any finite Single; the others are positive
  std::string_view noun;  // for the notes: "power"
};

// Null for a name that is not one of them.
const SolvedAnswer* solved_answer_named(std::string_view name);

// "power_w, higher_ft, ...": for the complaint about any other name.
std::string solvable_names();

}  // namespace vhf
