// Numbers as text: the number text of a value, and pictures such as
// "###.#" that lay a value out in a field between literal words.
#pragma once

#include <string>
#include <string_view>

#include "number_model.h"

namespace vhf {

// Sign position, up to 16 significant digits, one trailing blank:
// " 5 ", "-3.200000047683716 ", " 5.000000074505806E-002 ".
std::string number_text(Extended value);

// The picture with its one numeric field filled from `value`.  Raises fault
// 5 for a picture over 255 characters and 13 for "!", "\" or "&" before the
// field (the caller's statement check then ends the program).
std::string format_picture(std::string_view picture, Extended value);

}  // namespace vhf
