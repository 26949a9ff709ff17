// Memory files for the batch tests: an input given as text, an output read
// back whole.
#pragma once

#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

// A descriptor that reads `content` from its start.
inline int memory_file(std::string_view content) {
  const int fd = memfd_create("batch", MFD_CLOEXEC);
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Everything written to `fd` so far, from its start.
inline std::string file_contents(int fd) {
  std::string all;
  char chunk[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, at);
    if (n <= 0) return all;
    all.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
}
