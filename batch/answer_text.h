// The text of a solved answer: the shortest that the batch's own cell
// reader and the answer's store turn back into the very Single found, so
// that it can be pasted into the next file.
#pragma once

#include <string>
#include <string_view>

#include "numbers/number_model.h"

namespace vhf {

// Whether `text`, read as an answer's cell (in metres for a height in
// metres), is stored as `value`; +0 and -0 are one value.
bool reads_back_as(std::string_view text, bool in_metres, Single value);

// The fewest significant digits, written as the other numbers of the
// output are ("115.33", "0.5", "1e-45"), that read back as `value`; in
// metres when `in_metres` (`value` is then the height in feet).
std::string answer_text(Single value, bool in_metres);

}  // namespace vhf
