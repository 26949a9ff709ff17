// Reply items: the numbers and texts a reply line holds, taken one at a
// time from its read position.
#pragma once

#include <string>
#include <string_view>

#include "numbers/number_model.h"

namespace vhf {

// The one current reply line: up to 255 printable characters.
constexpr int reply_limit = 255;
struct ReplyLine {
  std::string text;
  int read_pos = 0;
  int remaining = 0;
};

// The next number item of the reply (0 for text that is not a number).
Extended next_number_item(ReplyLine& reply);
// The next text item of the reply, quoted or up to the next comma.
std::string next_string_item(ReplyLine& reply);
// True when `text` is not empty and begins with `ch`.
bool first_char_is(std::string_view text, char ch);
void skip_blanks(ReplyLine& reply);

// How much of the text a number item took.
struct NumberExtent {
  int consumed = 0;
  // False when the text holds no number of either form, or one that reads
  // as 0 by rule (19 digits, 12E, a scale past 306, &H10000): the dialogue
  // never looks, a table of answers must not take such a cell for 0.
  bool valid = false;
};
// Reads a number in the decimal or the & radix form from the start of
// `text`: its value (0 where `extent` is not valid).  The value comes back
// as the function's own, on the x87 unit in a register: in a record it
// would go through memory, whose ten bytes the unit reads back slowly.
Extended parse_number(std::string_view text, NumberExtent& extent);

}  // namespace vhf
