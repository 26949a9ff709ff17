// A datagram socket pair keeps a display's writes apart: each write()
// arrives as one message, so a test can count them.
#pragma once

#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

struct Datagrams {
  int fds[2]{-1, -1};

  Datagrams() { socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds); }
  ~Datagrams() {
    close(fds[0]);
    close(fds[1]);
  }
  Datagrams(const Datagrams&) = delete;
  Datagrams& operator=(const Datagrams&) = delete;

  int writer() const { return fds[0]; }
  // Every write received since the last call, one string each.
  std::vector<std::string> received() const {
    std::vector<std::string> got;
    std::vector<char> buffer(1 << 20);
    for (ssize_t n; (n = recv(fds[1], buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0;)
      got.emplace_back(buffer.data(), static_cast<std::size_t>(n));
    return got;
  }
};
