// Pictures such as "###.#" that lay a value out in a field between literal
// words.
#pragma once

#include <string>
#include <string_view>

#include "numbers/number_model.h"

namespace vhf {

// The picture with its one numeric field filled from `value`.  Raises fault
// 5 for a picture over 255 characters and 13 for "!", "\" or "&" before the
// field (the caller's statement check then ends the program).
std::string format_picture(std::string_view picture, Extended value);

}  // namespace vhf
