// The one way the program ends early.  A break, a fault, end of input or a
// terminating signal throws ProgramEnd; only the entry point catches it,
// reports a fault, hands the console back and chooses the exit.
#pragma once

namespace vhf {

enum class EndReason {
  Break,       // the break key (Ctrl+C)
  Fault,       // a run-time error; its report is still to be printed
  EndOfInput,  // the keyboard closed: ends as the break key does
  Signal,      // SIGTERM, SIGHUP or SIGQUIT from outside
};

struct ProgramEnd {
  EndReason reason;
  int fault_number = 0;
  int fault_location = 0;
  int signal_number = 0;
};

}  // namespace vhf
