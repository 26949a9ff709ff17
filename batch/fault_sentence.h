// What a fault in a batch row says: "overflow (6) at 404: range beyond
// single precision".
#pragma once

#include <string>

namespace vhf {

// The fault's name and number, the place that found it (the number the
// dialogue's fault report gives), and what had no value there.
std::string fault_sentence(int fault_number, int fault_location);

}  // namespace vhf
