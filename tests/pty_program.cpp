// Waits look at the terminal with a deadline; nothing sleeps for a fixed time.
#include "pty_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#ifdef __APPLE__
#include <util.h>  // openpty and login_tty, which Linux declares in pty.h and utmp.h
#else
#include <pty.h>
#include <utmp.h>
#endif
#include <cstring>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "ports/descriptor_wait.h"

extern char** environ;

namespace vhf_test {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environment_with(const Settings& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& s : settings) {
    const std::string name = s.substr(0, s.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (s.find('=') != std::string::npos) env.push_back(s);
  }
  return env;
}

[[noreturn]] void exec_program(const Settings& settings) {
  std::vector<std::string> env = environment_with(settings);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(built_program()), nullptr};
  execve(argv[0], argv, envp.data());
  _exit(127);
}

// One read of what the terminal has, waiting until `deadline`; false once
// nothing more can come (the program has closed its side) or on time-out.
bool read_some(PtyProgram& p, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  pollfd fd{p.master, POLLIN, 0};
  if (vhf::wait_for(&fd, 1, static_cast<int>(left)) <= 0) return false;
  char bytes[4096];
  const ssize_t n = read(p.master, bytes, sizeof bytes);
  if (n <= 0) return false;  // EIO: the last holder of the terminal's side is gone
  p.output.append(bytes, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

const char* built_program() { return VHF_PROGRAM; }

PtyProgram::~PtyProgram() {
  if (pid > 0 && status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (master >= 0) close(master);
}

// The settings are read before the fork, so that the program cannot have
// changed them yet; the slave side is the child's alone afterwards, so
// that the master reads the end once the program has gone.
void start_on_pty(PtyProgram& p, const Settings& settings, const std::function<void()>& in_child) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int slave = -1;
  if (openpty(&p.master, &slave, nullptr, nullptr, &size) != 0) return;
  tcgetattr(slave, &p.found);
  p.pid = fork();
  if (p.pid == 0) {
    close(p.master);
    if (login_tty(slave) != 0) _exit(126);
    if (in_child) in_child();
    exec_program(settings);
  }
  close(slave);
}

// The master side answers for the terminal's settings as the slave does,
// also after the program closed its side.
termios settings_now(const PtyProgram& p) {
  termios t{};
  tcgetattr(p.master, &t);
  return t;
}

bool settings_given_back(const PtyProgram& p) {
  const termios t = settings_now(p);
  return t.c_iflag == p.found.c_iflag && t.c_oflag == p.found.c_oflag && t.c_lflag == p.found.c_lflag &&
         std::memcmp(t.c_cc, p.found.c_cc, sizeof t.c_cc) == 0;
}

int occurrences(std::string_view s, std::string_view text) {
  int n = 0;
  for (std::size_t at = s.find(text); at != std::string_view::npos; at = s.find(text, at + text.size())) ++n;
  return n;
}

bool read_until(PtyProgram& p, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done())
    if (!read_some(p, deadline)) return done();
  return true;
}

bool read_until_count(PtyProgram& p, std::string_view text, int count, std::chrono::milliseconds limit) {
  return read_until(p, [&] { return occurrences(p.output, text) >= count; }, limit);
}

void type_keys(PtyProgram& p, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(p.master, keys.data(), keys.size());
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool read_to_end(PtyProgram& p, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (read_some(p, deadline)) {}
  while (Clock::now() < deadline) {
    if (waitpid(p.pid, &p.status, WNOHANG) == p.pid) return true;
    pollfd none{-1, 0, 0};
    vhf::wait_for(&none, 1, 10);  // the end has been read; the exit follows at once
  }
  return false;
}

std::string run_on_streams(const Settings& settings, std::string_view input) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    exec_program(settings);
  }
  close(in[0]);
  close(out[1]);
  // The answers fit in the pipe: the program reads them as it asks.
  if (write(in[1], input.data(), input.size()) < 0) {}
  close(in[1]);
  std::string output;
  char bytes[4096];
  for (ssize_t n; (n = read(out[0], bytes, sizeof bytes)) > 0;) output.append(bytes, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  return output;
}

}  // namespace vhf_test
