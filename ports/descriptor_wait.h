// Waiting for descriptors.  poll() everywhere but on Apple systems, whose
// poll does not support devices (a terminal there can come back as
// POLLNVAL, as several terminal libraries report): select() there, with
// the same meaning.
#pragma once

#include <cstddef>
#include <poll.h>

namespace vhf {

// As poll(fds, count, timeout_ms): a descriptor asking for POLLIN waits to
// be readable, one asking for POLLOUT to be writable, one asking for
// nothing reports errors and hang-ups only; negative descriptors are
// skipped; -1 waits without end.  Returns the number of descriptors with
// something to report, 0 at the time-out, -1 with errno (EINTR: a signal).
// Both ways make async-signal-safe calls only (poll, select,
// clock_gettime), so that a crash handler's bounded write may wait too.
int wait_for(pollfd* fds, std::size_t count, int timeout_ms);

// The select() way, built on every system so that the tests run it here
// as well.  A descriptor that asks for nothing cannot be given to select:
// the wait goes in slices of 100 ms with a zero-time poll of those
// descriptors between them (they are pipes, sockets or files, which poll
// serves everywhere; a device there is never reported as hung up).
int wait_by_select(pollfd* fds, std::size_t count, int timeout_ms);

}  // namespace vhf
