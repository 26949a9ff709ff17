// Messages built from pieces.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vhf {

// The pieces one after another.  (Chains of operator+ on a literal and a
// temporary string make GCC 12 at -O3 warn of an overlapping copy.)
std::string joined(std::initializer_list<std::string_view> pieces);

}  // namespace vhf
