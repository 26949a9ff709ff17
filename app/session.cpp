/*
 * Runs one dialogue and folds its endings, a plain return or a thrown ProgramEnd, into one return
 * value, closing the screen after either.
 */
#include "app/session.h"

#include "console/fault_report.h"
#include "console/port.h"
#include "dialogue/dialogue_loop.h"
#include "numbers/faults.h"
#include "numbers/program_end.h"

namespace vhf {

int run_session(Console& c) {
  // Fault and break state outlives a run, so both are cleared first.
  reset_faults();
  break_pending = false;
  int signal_number = 0;
  try {
    run_dialogue(c);
  } catch (const ProgramEnd& end) {
    switch (end.reason) {
      case EndReason::Fault: report_fault(c, end.fault_number, end.fault_location); break;
      case EndReason::Signal: signal_number = end.signal_number; break;
      case EndReason::Break:
      case EndReason::EndOfInput: break;  // quietly, as at the normal end
    }
  }
  close_screen(c);
  return signal_number;
}

}  // namespace vhf
