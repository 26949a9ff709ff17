/*
 * Writes until all bytes are out, the time is up or an error ends it, sleeping in wait_for
 * whenever the descriptor has no room.
 */
#include "ports/bounded_write.h"

#include <cerrno>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "ports/descriptor_wait.h"

namespace vhf {
namespace {

long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1'000'000L;
}

}  // namespace

std::size_t write_for_at_most(int fd, const char* bytes, std::size_t size, int limit_ms) {
  const int flags = fcntl(fd, F_GETFL);
  // True only if this call set the flag, so that a descriptor found non-blocking is left so.
  const bool made_nonblocking = flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const long deadline = now_ms() + limit_ms;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) break;
    const long left = deadline - now_ms();
    if (left <= 0) break;
    pollfd p{fd, POLLOUT, 0};
    // The result is not needed: the next write shows whether there is room.
    wait_for(&p, 1, static_cast<int>(left));
  }
  if (made_nonblocking) fcntl(fd, F_SETFL, flags);
  return done;
}

}  // namespace vhf
