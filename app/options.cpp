#include "app/options.h"

#include <cerrno>
#include <cstring>
#include <getopt.h>

#include "console/utf8_text.h"

#ifndef VHF_VERSION
#error "VHF_VERSION names the release; the build defines it from the project version"
#endif

namespace vhf {

namespace {

// Every option the program knows.  One that belongs to a single mode is
// listed here too and checked against the mode after the loop, so that it
// is told apart from an option that does not exist at all.  The batch
// options have no short form; their codes lie above every character.
enum BatchOption : int { BatchFlag = 256, FormatOption, KmOption, KeepOption, DelimiterOption, SolveOption };

const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"batch", no_argument, nullptr, BatchFlag},
    {"format", required_argument, nullptr, FormatOption},
    {"km", no_argument, nullptr, KmOption},
    {"keep", required_argument, nullptr, KeepOption},
    {"delimiter", required_argument, nullptr, DelimiterOption},
    {"solve", required_argument, nullptr, SolveOption},
    {nullptr, 0, nullptr, 0},
};
const char short_options[] = "hV";

CommandLine usage_error(std::string complaint) {
  return {Command::UsageError, std::move(complaint), {}};
}

// getopt_long has just returned '?' for argv[optind - 1] or for the short
// option character optopt inside it.
CommandLine unknown_option(char* argv[]) {
  const std::string argument = argv[optind - 1];
  if (optopt != 0 && argument.starts_with("--")) {
    const std::string name = argument.substr(0, argument.find('='));
    // A known long option without the value it needs (--format at the end),
    // or given one it does not take (--help=x).
    const bool takes_value =
        optopt == FormatOption || optopt == KeepOption || optopt == DelimiterOption || optopt == SolveOption;
    if (takes_value && name.size() == argument.size()) return usage_error("option '" + name + "' needs a value");
    return usage_error("option '" + name + "' takes no value");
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
  return exit_io_error;
}

// One byte that cannot start or end a quoted field: not a quote and not a
// line end.  (A multibyte character would make the reader match sequences
// where it now compares bytes.)
bool one_byte_delimiter(const char* text) {
  return text[0] != '\0' && text[1] == '\0' && text[0] != '"' && text[0] != '\n' && text[0] != '\r';
}

// A byte that a number item (1E3, -1.5D2, &H1F) or a result (1e+20) can
// hold, or the blank allowed around a cell: numbers go out unquoted, and
// the input's cells would split at it.
bool number_byte(char ch) {
  const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  const bool digit = ch >= '0' && ch <= '9';
  return letter || digit || ch == '+' || ch == '-' || ch == '.' || ch == '&' || ch == ' ';
}

}  // namespace

CommandLine parse_command_line(int argc, char* argv[]) {
  if (argc <= 1) return {};
  optind = 0;  // glibc: start afresh, so that the parser can run more than once
  opterr = 0;  // the complaints are ours, in our words
  bool batch = false;
  std::string batch_only;  // the first batch option seen, for its complaint
  BatchOptions options;
  int code;
  int index = 0;
  while ((code = getopt_long(argc, argv, short_options, long_options, &index)) != -1) {
    if (code >= FormatOption && batch_only.empty()) batch_only = std::string("--") + long_options[index].name;
    switch (code) {
      case 'h': return {Command::Help, {}, {}};
      case 'V': return {Command::Version, {}, {}};
      case BatchFlag: batch = true; break;
      case FormatOption:
        if (std::strcmp(optarg, "csv") == 0) {
          options.format = BatchFormat::Csv;
        } else if (std::strcmp(optarg, "json") == 0) {
          options.format = BatchFormat::Json;
        } else {
          return usage_error("unknown format '" + std::string(optarg) + "' (csv or json)");
        }
        break;
      case KmOption: options.km = true; break;
      case KeepOption: options.keep.emplace_back(optarg); break;
      case DelimiterOption:
        if (!one_byte_delimiter(optarg))
          return usage_error("the delimiter must be one byte, not a quote or a line end: '" + std::string(optarg) +
                             "'");
        if (number_byte(optarg[0]))
          return usage_error("the delimiter cannot be a character a number holds (a digit, a letter, + - . & or "
                             "the blank): '" +
                             std::string(optarg) + "'");
        options.delimiter = optarg[0];
        break;
      case SolveOption:
        if (*optarg == '\0') return usage_error("option '--solve' needs a value");
        options.solve = optarg;
        break;
      default: return unknown_option(argv);
    }
  }
  if (!batch) {
    if (!batch_only.empty()) return usage_error("option '" + batch_only + "' needs --batch");
    if (optind < argc) return usage_error("unexpected argument '" + std::string(argv[optind]) + "'");
    return {};
  }
  if (optind < argc) options.input = argv[optind++];
  if (optind < argc)
    return usage_error("--batch reads one file; unexpected argument '" + std::string(argv[optind]) + "'");
  return {Command::Batch, {}, std::move(options)};
}

std::string help_text() {
  return "Usage: vhfrange [OPTION]\n"
         "  or:  vhfrange --batch [BATCH OPTION]... [FILE]\n"
         "How far a VHF terrestrial radio link reaches: it asks on an 80 x 25 text\n"
         "screen for the frequency, antenna heights, power, gains, losses and required\n"
         "signal level, and shows the range in miles at 50 to 99.9 % reliability.\n"
         "Keys: Enter ends an answer, Backspace or Left arrow erases a character,\n"
         "Escape the whole answer; Ctrl+C ends the program, Ctrl+Z suspends it.\n"
         "An answer file on standard input gives a plain transcript on standard output:\n"
         "  printf '%s\\n' 150 YES 100 50 100 6 2 1 6 2 1 0.5 2 | vhfrange | grep MILES\n"
         "\n"
         "  -h, --help          print this help and exit\n"
         "  -V, --version       print the version and exit\n"
         "      --batch         one link per row of the CSV FILE (none or -: standard\n"
         "                      input), the results of each as a row of CSV\n"
         "Batch options:\n"
         "      --format=json   JSON Lines instead of CSV\n"
         "      --km            the ranges in kilometres as well\n"
         "      --keep=NAME     carry the input column NAME through to the output\n"
         "      --delimiter=C   fields separated by the one byte C, not by commas\n"
         "      --solve=NAME    the NAME (power_w, ...) that reaches target_mi or _km\n"
         "\n"
         "Exit status: 0 when the dialogue ends or every row computed, 1 when a row\n"
         "had an error or output failed, 2 for a wrong command line or header.\n"
         "Full documentation, with the columns: man vhfrange\n";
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
      // An argument quoted in the complaint may hold any byte.
      std::fprintf(err, "vhfrange: %s\nTry 'vhfrange --help'.\n", message_text(line.complaint).c_str());
      return exit_usage;
    case Command::Dialogue:
    case Command::Batch: break;
  }
  return 0;
}

}  // namespace vhf
