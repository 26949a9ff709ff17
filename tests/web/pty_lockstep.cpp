// The native program on an 80 x 25 pseudo-terminal, typed at in lockstep:
// each key only once the program has written everything for the one
// before and waits for the next, so that no two keys' updates merge.  For
// the web build's node test, which holds the web build's bytes to these.
//
//   pty_lockstep PROGRAM < sessions > chunks
//
// A session is one line of tokens KEY:LENGTH, KEY the key's bytes in hex
// ("-" for the start, before any key), LENGTH how many bytes the other
// build wrote for it, so that the wait for them has an end.  Out comes one
// line for the session: each key's bytes as the terminal received them, in
// hex ("-" for none), and at the end "end" once the program has ended
// (keys after its end are not typed).
//
// The program waits for a key when it sits in poll (or ppoll) without a
// time limit, and has read since the last key was typed: it is then done
// with that key, an Escape's 50 ms included.  Linux only (/proc).
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto key_limit = std::chrono::seconds(5);
constexpr auto settle_limit = std::chrono::milliseconds(200);

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string to_hex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// A small file of /proc, read whole with one call: this runs between any
// two keys, so it stays cheap.
std::string proc_file(pid_t pid, const char* name) {
  char where[64];
  std::snprintf(where, sizeof where, "/proc/%d/%s", static_cast<int>(pid), name);
  const int fd = open(where, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// How many read calls the process has made.
long reads_made(pid_t pid) {
  const std::string io = proc_file(pid, "io");
  const std::size_t at = io.find("syscr:");
  return at == std::string::npos ? -1 : std::strtol(io.c_str() + at + 6, nullptr, 10);
}

// In poll with a negative time limit, or ppoll with none: a wait without
// an end.  The limit is an int, which the kernel shows as it is passed,
// with or without its sign extended.
bool waits_for_ever(pid_t pid) {
  const std::string call = proc_file(pid, "syscall");
  char* at = nullptr;
  [[maybe_unused]] const long number = std::strtol(call.c_str(), &at, 10);
  unsigned long long argument[3] = {};
  for (unsigned long long& a : argument) a = std::strtoull(at, &at, 16);
#if defined(__x86_64__)
  if (number == 7) return static_cast<std::int32_t>(argument[2] & 0xffffffffu) < 0;
  if (number == 271) return argument[2] == 0;
#elif defined(__aarch64__)
  if (number == 73) return argument[2] == 0;
#endif
  return false;
}

struct Run {
  pid_t pid = -1;
  int master = -1;
  bool ended = false;
};

// Reads what the program has written, waiting at most `timeout_us` for
// the first of it.
void read_available(Run& r, std::string& into, long timeout_us) {
  pollfd p{r.master, POLLIN, 0};
  timespec wait{timeout_us / 1000000, (timeout_us % 1000000) * 1000};
  while (ppoll(&p, 1, &wait, nullptr) > 0) {
    char bytes[4096];
    const ssize_t n = read(r.master, bytes, sizeof bytes);
    if (n <= 0) return;
    into.append(bytes, static_cast<std::size_t>(n));
    wait = timespec{0, 0};
  }
}

bool has_ended(Run& r) {
  int status = 0;
  if (!r.ended && waitpid(r.pid, &status, WNOHANG) == r.pid) r.ended = true;
  return r.ended;
}

// What the program writes for one key, until it waits again (or ends) and
// `expected` bytes have come.  The pty passes on what the program wrote a
// little after the write (the driver's own work queue), so once the
// program waits its bytes get a short while more to come.
std::string chunk_for_key(Run& r, long reads_before, std::size_t expected) {
  std::string out;
  const auto limit = Clock::now() + key_limit;
  // The bytes the key brings come before the program waits again: until
  // they are all here there is nothing to look for.
  while (out.size() < expected && Clock::now() < limit && !has_ended(r)) read_available(r, out, 5000);
  std::optional<Clock::time_point> idle_since;
  while (Clock::now() < limit) {
    read_available(r, out, 0);
    if (!idle_since && (has_ended(r) || (reads_made(r.pid) > reads_before && waits_for_ever(r.pid))))
      idle_since = Clock::now();
    if (idle_since) {
      if (out.size() >= expected || Clock::now() - *idle_since > settle_limit) break;
      read_available(r, out, 1000);
    } else {
      // The program takes some microseconds for a key: look again soon.
      read_available(r, out, 20);
    }
  }
  read_available(r, out, 0);
  return out;
}

Run start(const char* program) {
  Run r;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  r.pid = forkpty(&r.master, nullptr, nullptr, &size);
  if (r.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return r;
}

void finish(Run& r) {
  if (!has_ended(r)) {
    kill(r.pid, SIGKILL);
    waitpid(r.pid, nullptr, 0);
  }
  close(r.master);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_lockstep PROGRAM < sessions\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream tokens(line);
    std::string token;
    Run r = start(argv[1]);
    if (r.pid < 0) {
      std::perror("forkpty");
      return 1;
    }
    std::string reply;
    long reads_before = 0;
    while (tokens >> token) {
      const std::size_t colon = token.find(':');
      const std::string key = token.substr(0, colon);
      const std::size_t expected = std::stoul(token.substr(colon + 1));
      if (key != "-") {
        if (has_ended(r)) break;
        reads_before = reads_made(r.pid);
        const std::string bytes = from_hex(key);
        if (write(r.master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) break;
      }
      if (!reply.empty()) reply += ' ';
      reply += to_hex(chunk_for_key(r, reads_before, expected));
    }
    // The program may still be ending: its last bytes, and its end.
    std::string rest;
    const auto limit = Clock::now() + key_limit;
    while (!has_ended(r) && Clock::now() < limit) read_available(r, rest, 10000);
    read_available(r, rest, 0);
    if (!rest.empty()) reply.append(" ").append(to_hex(rest));
    if (has_ended(r)) reply += " end";
    finish(r);
    std::cout << reply << '\n' << std::flush;
  }
  return 0;
}
