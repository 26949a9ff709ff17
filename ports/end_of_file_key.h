// The key that ends input typed at a terminal, named for a person.
#pragma once

#include <optional>
#include <string>

namespace vhf {

// Nothing when `fd` is not a terminal.  For a terminal in its line mode the
// end-of-file character as it is typed ("Ctrl+D", "'q'"; a byte that is
// not plain text escaped as in any message, "'\xe9'"); otherwise a
// description of it, since the key cannot be named.
std::optional<std::string> end_of_file_key(int fd);

}  // namespace vhf
