// First cut of the number model; its owner refines and tests it.
#include "number_model.h"

#include <cmath>

#include "program_end.h"

namespace vhf {
namespace {
int first_fault = 0;
}

void raise_fault(int n) {
  if (first_fault == 0) first_fault = n;
}
int pending_fault() { return first_fault; }
void reset_faults() { first_fault = 0; }

// A fault does not stop the arithmetic: the expression runs on, with 0 as the failed result, until
// this throws the first one recorded.
void statement_end_check(FaultSite site) {
  if (first_fault != 0) throw ProgramEnd{EndReason::Fault, first_fault, static_cast<int>(site)};
}

Single store_single(Extended x) {
  // Halfway from the largest Single to 2^128, where rounding to nearest would give infinity. An
  // infinity or NaN already in x passes without a fault.
  if (std::isfinite(x) && std::fabs(x) >= 3.4028235677973366E38L) {
    raise_fault(Overflow);
    return 0;
  }
  return static_cast<Single>(x);
}

Extended natural_log(Extended x) {
  // Negated so that a NaN faults too.
  if (!(x > 0)) {
    raise_fault(IllegalFunctionCall);
    return 0;
  }
  return std::log(x);
}

Extended power(Extended base, Extended exponent) { return std::pow(base, exponent); }

Extended integer_part(Extended x) { return std::floor(x); }

Extended ten_to_the(int n) {
  Extended r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

}  // namespace vhf
