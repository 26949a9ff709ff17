// The one way the program ends early.  A break, a fault, end of input or a
// terminating signal throws ProgramEnd; only the entry point catches it,
// reports a fault, hands the console back and chooses the exit.
#pragma once

namespace vhf {

// Every place in the program that can find a fault has its own number, which
// the fault report prints as "at pgm-ctr:".  The numbers are stable: new
// places get new numbers at the end of their group.
enum class FaultSite : int {
  // Console runtime.
  Locate = 100,
  PictureFormat = 110,
  // Questionnaire: storing an answer, and adding an additional loss.  The
  // conversions after an answer report from the link budget's places.
  StoreFrequency = 200,
  StoreHigherAntenna = 210,
  StoreLowerAntenna = 211,
  StorePower = 220,
  StoreTxGain = 230,
  StoreTxLoss = 231,
  StoreTxExtraLoss = 232,
  AddTxExtraLoss = 233,
  StoreRxGain = 240,
  StoreRxLoss = 241,
  StoreRxExtraLoss = 242,
  AddRxExtraLoss = 243,
  StoreRequiredLevel = 250,
  StoreChoice = 260,
  // Link budget.  log10_of checks once, right after its argument has been
  // stored; a fault inside it is found at the end of the caller's statement.
  Log10Argument = 300,
  Sigma = 310,
  WattsArgument = 320,
  WattsResult = 321,
  Volts = 330,
  VoltsArgument = 331,
  MicrovoltsResult = 332,
  AllowableLoss = 340,
  LevelMargin = 350,      // levels 2 to 6
  LossAtLevelOne = 351,   // the copy of the allowable loss
  // Range solver, one place per statement of a level's pass.
  EarthTerm = 400,
  FreeSpaceTerm = 401,
  EarthLogRange = 402,
  FreeSpaceLogRange = 403,
  PowerOfTen = 404,
  CutToHundredths = 405,
  LevelIndex = 406,       // the step of the level loop
  ShorterRange = 407,     // the smaller of the two logs
  LevelIndexStart = 408,  // the level loop's first value
};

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

// If a fault has been recorded, ends the program with its report, naming
// `site` as the place that found it.  Called at the end of every statement
// that computes, stores, reads or shows a number.
void statement_end_check(FaultSite site);

}  // namespace vhf

namespace vhf {

struct Console;

// The one-line fault report: a line end, "Error", the fault number and
// " at pgm-ctr:" with the place, each number as number text; no line end.
void report_fault(Console& c, int fault_number, int fault_location);

}  // namespace vhf
