/*
 * Adds up the lengths of the pieces, then copies them into one string.
 */
#include "batch/joined.h"

namespace vhf {

std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  // Room for the total keeps the appends from reallocating.
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace vhf
