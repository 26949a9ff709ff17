// Number text: how a value is written when it is shown as a number.
#pragma once

#include <string>

#include "numbers/number_model.h"

namespace vhf {

// Sign position, up to 16 significant digits, one trailing blank:
// " 5 ", "-3.200000047683716 ", " 5.000000074505806E-002 ".
std::string number_text(Extended value);

}  // namespace vhf
