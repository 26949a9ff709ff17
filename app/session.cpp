#include "session.h"

#include "dialogue.h"
#include "number_model.h"
#include "program_end.h"

namespace vhf {

int run_session(Console& c) {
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
