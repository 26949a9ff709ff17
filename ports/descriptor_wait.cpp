/*
 * Waits for descriptors as poll does, through poll itself or, on Apple systems, through select.
 * Each round of wait_by_select fills the sets, sleeps, and turns what select left in them into
 * revents. Entries that ask for no events are in neither set, so hang_up_of looks at them after
 * each sleep.
 */
#include "ports/descriptor_wait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/select.h>

namespace vhf {
namespace {

using Clock = std::chrono::steady_clock;

// The longest sleep while hang-ups are watched for, as select would not wake for one.
constexpr int slice_ms = 100;

// What a zero-time poll says of a descriptor that only waits for its
// reader to go.
short hang_up_of(int fd) {
  pollfd p{fd, 0, 0};
  if (poll(&p, 1, 0) <= 0) return 0;
  return static_cast<short>(p.revents & (POLLERR | POLLHUP));
}

}  // namespace

int wait_for(pollfd* fds, std::size_t count, int timeout_ms) {
#ifdef __APPLE__
  return wait_by_select(fds, count, timeout_ms);
#else
  return poll(fds, static_cast<nfds_t>(count), timeout_ms);
#endif
}

int wait_by_select(pollfd* fds, std::size_t count, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  bool watches_hang_ups = false;
  for (std::size_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    if (fds[i].fd < 0) continue;
    // An fd_set has no room for such a descriptor, and FD_SET would write outside it.
    if (fds[i].fd >= FD_SETSIZE) {
      errno = EINVAL;
      return -1;
    }
    watches_hang_ups = watches_hang_ups || fds[i].events == 0;
  }
  for (;;) {
    // Filled afresh each round, because select overwrites them with its answer.
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    int top = -1;
    for (std::size_t i = 0; i < count; ++i) {
      const int fd = fds[i].fd;
      if (fd < 0) continue;
      if ((fds[i].events & POLLIN) != 0) FD_SET(fd, &readable);
      if ((fds[i].events & POLLOUT) != 0) FD_SET(fd, &writable);
      top = std::max(top, fd);
    }
    long wait_ms = -1;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait_ms = std::max<long>(left, 0);
    }
    // With a timeout of 250 ms the sleeps are about 100, 100 and 50 ms.
    if (watches_hang_ups && (wait_ms < 0 || wait_ms > slice_ms)) wait_ms = slice_ms;
    timeval slice{wait_ms / 1000, static_cast<suseconds_t>((wait_ms % 1000) * 1000)};
    // An interrupted sleep also returns -1, with errno from select and revents still zero or from
    // the round before.
    if (select(top + 1, &readable, &writable, nullptr, wait_ms < 0 ? nullptr : &slice) < 0) return -1;
    int ready = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const int fd = fds[i].fd;
      if (fd < 0) continue;
      short found = 0;
      if (FD_ISSET(fd, &readable)) found |= POLLIN;
      if (FD_ISSET(fd, &writable)) found |= POLLOUT;
      if (fds[i].events == 0) found |= hang_up_of(fd);
      fds[i].revents = found;
      if (found != 0) ++ready;
    }
    if (ready > 0) return ready;
    // A zero timeout gets one full look before this ends it; a negative one never ends here.
    if (timeout_ms >= 0 && Clock::now() >= deadline) return 0;
  }
}

}  // namespace vhf
