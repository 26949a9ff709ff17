// Run-time errors: numbered faults, recorded when they happen and reported
// at the end of the statement that found them.
#pragma once

#include "numbers/fault_site.h"

namespace vhf {

// Run-time error numbers.  5, 6 and 11 come from arithmetic; the console
// raises 5, 13 and 14 as well.
enum FaultNumber : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
};

// Records a fault; the first one since the start of the run wins.  The
// record is the calling thread's own.
void raise_fault(int fault_number);
int pending_fault();
// Forgets any recorded fault: only for a new run of the whole program
// (tests and fuzzers run many in one process).
void reset_faults();

// If a fault has been recorded, ends the program (throws ProgramEnd) with
// its report, naming `site` as the place that found it.  Called at the end
// of every statement that computes, stores, reads or shows a number.
void statement_end_check(FaultSite site);

}  // namespace vhf
