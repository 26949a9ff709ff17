// First cut: whole numbers only; its owner writes the full formatter.
#include "picture.h"

#include <cstdio>

namespace vhf {

std::string number_text(Extended value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%lld ", value < 0 ? "-" : " ", static_cast<long long>(value < 0 ? -value : value));
  return buf;
}

std::string format_picture(std::string_view picture, Extended) { return std::string(picture); }

}  // namespace vhf
