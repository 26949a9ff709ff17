// The answers of one calculation in the order they are taken, and the work
// each one sets off the moment it arrives.  The dialogue asks them on the
// screen and a batch row reads them from its cells; both go through
// take_answers, so both store and convert every answer in the same order
// and give the same Singles.
#pragma once

#include "calc/link_records.h"
#include "numbers/number_model.h"

namespace vhf {

// In the order the answers are taken.
enum class Answer : int {
  Frequency,
  HigherAntenna,
  LowerAntenna,
  Power,
  TxGain,
  TxLineLoss,
  TxExtraLoss,
  RxGain,
  RxLineLoss,
  RxExtraLoss,
  RequiredLevel,
};
inline constexpr int answer_count = 11;

// Where the answers come from.  Each call comes at its answer's moment in
// the order of work, after everything the earlier answers set off.
struct AnswerSource {
  // The number item of the answer (in feet, watts, microvolts ... as the
  // question asks), not yet stored.
  virtual Extended number(Answer which) = 0;
  // Asked right after the frequency has been converted.
  virtual AntennaCase antenna_case() = 0;

 protected:
  ~AnswerSource() = default;
};

// Takes every answer into `in`, storing each as it arrives and converting
// the frequency, the power and the level right after their own store; each
// additional loss joins its line loss right after it is read.  A fault ends
// it (ProgramEnd) at the statement that found it.  The allowable loss and
// the margins come next, with no answer in between.
void take_answers(AnswerSource& source, LinkInputs& in);

}  // namespace vhf
