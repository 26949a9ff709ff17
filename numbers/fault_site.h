// The places that can find a fault, each with the number the fault report
// prints as "at pgm-ctr:".  They are listed here, in one table, rather than
// with the code that owns them, so that no two places can share a number.
#pragma once

namespace vhf {

// The numbers are stable: new places get new numbers at the end of their
// group.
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

}  // namespace vhf
