// The places a calculation can fault, each with the value it was forming.
// Fault 6 is that value beyond the Single range; fault 5 is a logarithm of
// zero or less, found where the statement that took it ends, or a power of
// ten too far out for the number model.
#include "batch/fault_sentence.h"

#include "batch/joined.h"
#include "numbers/fault_site.h"
#include "numbers/faults.h"

namespace vhf {
namespace {

struct SiteText {
  FaultSite site;
  const char* value;       // what the statement forms
  const char* logarithm;   // the argument whose logarithm it takes, if any
};

constexpr SiteText site_texts[] = {
    {FaultSite::StoreFrequency, "frequency", nullptr},
    {FaultSite::StoreHigherAntenna, "higher antenna height", nullptr},
    {FaultSite::StoreLowerAntenna, "lower antenna height", nullptr},
    {FaultSite::StorePower, "transmitter power", nullptr},
    {FaultSite::StoreTxGain, "transmitting antenna gain", nullptr},
    {FaultSite::StoreTxLoss, "transmit line loss", nullptr},
    {FaultSite::StoreTxExtraLoss, "transmit additional loss", nullptr},
    {FaultSite::AddTxExtraLoss, "transmit line and additional loss", nullptr},
    {FaultSite::StoreRxGain, "receiving antenna gain", nullptr},
    {FaultSite::StoreRxLoss, "receive line loss", nullptr},
    {FaultSite::StoreRxExtraLoss, "receive additional loss", nullptr},
    {FaultSite::AddRxExtraLoss, "receive line and additional loss", nullptr},
    {FaultSite::StoreRequiredLevel, "required level", nullptr},
    // Only the fourth-power term takes a second logarithm after a first
    // could fault: that of the higher antenna.
    {FaultSite::Log10Argument, "fourth-power term", "higher antenna height"},
    {FaultSite::Sigma, "location variability", "frequency"},
    {FaultSite::WattsArgument, "transmitter power in milliwatts", nullptr},
    {FaultSite::WattsResult, "transmitter power in dBm", "transmitter power"},
    {FaultSite::Volts, "required level in volts", nullptr},
    {FaultSite::VoltsArgument, "required level in milliwatts", nullptr},
    {FaultSite::MicrovoltsResult, "required level in dBm", "required level in milliwatts"},
    {FaultSite::AllowableLoss, "allowable loss", nullptr},
    {FaultSite::LevelMargin, "allowable loss at a reliability level", nullptr},
    {FaultSite::LossAtLevelOne, "allowable loss at 50 %", nullptr},
    {FaultSite::EarthTerm, "fourth-power term", "lower antenna height"},
    {FaultSite::FreeSpaceTerm, "free-space term", nullptr},
    {FaultSite::EarthLogRange, "fourth-power log range", nullptr},
    {FaultSite::FreeSpaceLogRange, "free-space log range", nullptr},
    {FaultSite::PowerOfTen, "range", nullptr},
    {FaultSite::CutToHundredths, "range in hundredths", nullptr},
    {FaultSite::LevelIndex, "level counter", nullptr},
    {FaultSite::ShorterRange, "shorter log range", nullptr},
    {FaultSite::LevelIndexStart, "level counter", nullptr},
};

const char* fault_name(int fault_number) {
  switch (fault_number) {
    case IllegalFunctionCall: return "illegal function call";
    case Overflow: return "overflow";
    case DivisionByZero: return "division by zero";
    case TypeMismatch: return "type mismatch";
    case OutOfStringSpace: return "out of string space";
    default: return "fault";
  }
}

const SiteText* site_text(int fault_location) {
  for (const SiteText& t : site_texts)
    if (static_cast<int>(t.site) == fault_location) return &t;
  return nullptr;
}

std::string what_failed(int fault_number, const SiteText& t) {
  if (fault_number == IllegalFunctionCall && t.logarithm != nullptr)
    return joined({"logarithm of a ", t.logarithm, " of zero or less"});
  if (fault_number == IllegalFunctionCall && t.site == FaultSite::PowerOfTen)
    return "power of ten too far out for the number model";
  if (fault_number == Overflow) return joined({t.value, " beyond single precision"});
  return t.value;
}

}  // namespace

std::string fault_sentence(int fault_number, int fault_location) {
  std::string sentence = joined({fault_name(fault_number), " (", std::to_string(fault_number), ") at ",
                                 std::to_string(fault_location)});
  if (const SiteText* t = site_text(fault_location)) sentence += joined({": ", what_failed(fault_number, *t)});
  return sentence;
}

}  // namespace vhf
