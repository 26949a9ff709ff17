// Writing to a terminal that may have stopped reading, for a bounded time:
// what must go out at an end, when waiting for ever is no option.
#pragma once

#include <cstddef>

namespace vhf {

// Writes what goes out of `bytes` within `limit_ms` milliseconds and
// returns how much did.  The descriptor is made non-blocking for the while
// and its flags are put back afterwards (a terminal's are shared with the
// shell).  Uses async-signal-safe calls only, so that a crash handler can
// use it too.
std::size_t write_for_at_most(int fd, const char* bytes, std::size_t size, int limit_ms);

}  // namespace vhf
