// Line input: the reply editor and the item takers that read numbers and
// texts from the reply line.
#pragma once

#include <string>
#include <string_view>

#include "console.h"
#include "number_model.h"

namespace vhf {

// Waits for the next key; a break ends the program at once.
Key read_key(Console& c);

// Writes the prompt and "? ", edits one reply line, ends the line.
void input_line(Console& c, std::string_view prompt);
// The editor itself: printable keys, Backspace and Left arrow, Escape, Enter.
void edit_line(Console& c);

// The next number item of the reply (0 for text that is not a number).
Extended next_number_item(Console& c);
// The next text item of the reply, quoted or up to the next comma.
std::string next_string_item(Console& c);
// True when `text` is not empty and begins with `ch`.
bool first_char_is(std::string_view text, char ch);
void skip_blanks(ReplyLine& reply);

struct ParsedNumber {
  Extended value = 0;
  int consumed = 0;
};
// Reads a number in the decimal or the & radix form from the start of `text`.
ParsedNumber parse_number(std::string_view text);

}  // namespace vhf
