#include "app/options.h"

#include <cerrno>
#include <cstring>
#include <getopt.h>

#ifndef VHF_VERSION
#error "VHF_VERSION names the release; the build defines it from the project version"
#endif

namespace vhf {

namespace {

// Every option the program knows.  One that belongs to a single mode is
// listed here too and checked against the mode after the loop, so that it
// is told apart from an option that does not exist at all.
const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
const char short_options[] = "hV";

CommandLine usage_error(std::string complaint) {
  return {Command::UsageError, std::move(complaint)};
}

// getopt_long has just returned '?' for argv[optind - 1] or for the short
// option character optopt inside it.
CommandLine unknown_option(char* argv[]) {
  const std::string argument = argv[optind - 1];
  if (optopt != 0 && argument.starts_with("--")) {
    // A known long option given a value it does not take: --help=x.
    return usage_error("option '" + argument.substr(0, argument.find('=')) + "' takes no value");
  }
  if (optopt != 0) return usage_error(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
  return usage_error("unknown option '" + argument + "'");
}

// One write that reports its own failure: a help text sent to a full disk
// or a closed descriptor must not end with status 0.
int write_all(const std::string& text, std::FILE* out, std::FILE* err) {
  errno = 0;
  if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0) return 0;
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(err, "vhfrange: cannot write to standard output: %s\n", std::strerror(error));
  return exit_write_error;
}

}  // namespace

CommandLine parse_command_line(int argc, char* argv[]) {
  if (argc <= 1) return {};
  optind = 0;  // glibc: start afresh, so that the parser can run more than once
  opterr = 0;  // the complaints are ours, in our words
  int code;
  while ((code = getopt_long(argc, argv, short_options, long_options, nullptr)) != -1) {
    switch (code) {
      case 'h': return {Command::Help, {}};
      case 'V': return {Command::Version, {}};
      default: return unknown_option(argv);
    }
  }
  if (optind < argc) return usage_error("unexpected argument '" + std::string(argv[optind]) + "'");
  return {};
}

std::string help_text() {
  return "Usage: vhfrange [OPTION]\n"
         "How far a VHF terrestrial radio link reaches.  On an 80 x 25 text screen it\n"
         "asks for the frequency, the antenna heights, the transmitter power, the\n"
         "antenna gains, the line and additional losses and the required received\n"
         "signal level, then shows the range in miles at 50, 75, 90, 95, 99 and\n"
         "99.9 % reliability.\n"
         "\n"
         "Keys: Enter ends an answer; Backspace or Left arrow erases a character;\n"
         "Escape erases the whole answer; Ctrl+C ends the program; Ctrl+Z suspends it.\n"
         "\n"
         "When standard input is not a terminal, each line of it is one answer; when\n"
         "standard output is not a terminal, it gets a plain transcript:\n"
         "  printf '%s\\n' 150 YES 100 50 100 6 2 1 6 2 1 0.5 2 | vhfrange | grep MILES\n"
         "\n"
         "Options:\n"
         "  -h, --help     print this help and exit\n"
         "  -V, --version  print the version and exit\n"
         "\n"
         "Exit status: 0 when the dialogue ends, 2 for a wrong command line.\n"
         "Full documentation: man vhfrange\n";
}

std::string version_text() {
  return "vhfrange " VHF_VERSION "\n"
         "Fourth-power law with antenna-height gain, capped by free space; no terrain.\n";
}

int answer_command_line(const CommandLine& line, std::FILE* out, std::FILE* err) {
  switch (line.command) {
    case Command::Help: return write_all(help_text(), out, err);
    case Command::Version: return write_all(version_text(), out, err);
    case Command::UsageError:
      std::fprintf(err, "vhfrange: %s\nTry 'vhfrange --help'.\n", line.complaint.c_str());
      return exit_usage;
    case Command::Dialogue: break;
  }
  return 0;
}

}  // namespace vhf
