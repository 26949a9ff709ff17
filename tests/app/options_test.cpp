// The command line: what each set of arguments asks for, and what reaches
// the two output streams with which exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

using namespace vhf;

namespace {

// Feeds argument lists to the command-line parser and checks what it decides, then carries that
// decision on to two in-memory streams to check the text and the exit status. parse builds the
// argument vector as main would receive it, answer takes its result through answer_command_line,
// and expect_parses walks tables of cases that need the decision alone. The help tests also read
// the help text itself and hold it against a list of options kept by hand, so the text, that list
// and the parser have to change together.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "vhfrange");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not grow or move from here until
  // the parser has returned; the program name goes in first for that reason.
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null is what C promises at argv[argc] and is not counted: for {"-h"} the count is
  // 2 and argv holds three pointers.
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(args.size()), argv.data());
}

// Runs answer_command_line with both streams caught in memory.
struct Answer {
  int status;
  std::string out, err;
};
Answer answer(const CommandLine& line) {
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  Answer a{answer_command_line(line, out, err), {}, {}};
  // A memory stream sets its buffer pointer and size only when it is flushed or closed, so both
  // streams are closed before their text is read. The buffers then belong to the caller, who frees
  // them once they are copied.
  std::fclose(out);
  std::fclose(err);
  a.out.assign(out_text, out_size);
  a.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return a;
}

// One row of a parse table. The complaint is the bare text, without the program name in front and
// the hint line behind that answer_command_line adds.
struct ParseCase {
  std::vector<std::string> args;
  Command command;
  std::string complaint;
};

void expect_parses(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    // The brackets keep an empty argument visible in a failure report: {"--", ""} shows as [--][].
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.complaint, c.complaint);
  }
}

}  // namespace

TEST(CommandLine, EachArgumentListAsksForOneThing) {
  // In a cluster of short options the first letter that decides wins, so -hV is help and -Vh the
  // version. A "--" ends the options: --help after it is an operand and refused, while "--" alone
  // leaves no operand and the dialogue starts.
  expect_parses({
      {{}, Command::Dialogue, ""},
      {{"--help"}, Command::Help, ""},
      {{"-h"}, Command::Help, ""},
      {{"--he"}, Command::Help, ""},  // a unique prefix of a long option, as getopt_long allows
      {{"--version"}, Command::Version, ""},
      {{"-V"}, Command::Version, ""},
      {{"-hV"}, Command::Help, ""},
      {{"-Vh"}, Command::Version, ""},
      {{"--help", "--foo"}, Command::Help, ""},  // the first that decides wins
      {{"--help", "foo"}, Command::Help, ""},
      {{"foo", "--help"}, Command::Help, ""},  // operands come after the options
      {{"--foo"}, Command::UsageError, "unknown option '--foo'"},
      {{"--foo=bar"}, Command::UsageError, "unknown option '--foo=bar'"},
      {{"--foo", "--help"}, Command::UsageError, "unknown option '--foo'"},
      {{"-x"}, Command::UsageError, "unknown option '-x'"},
      {{"-xh"}, Command::UsageError, "unknown option '-x'"},
      {{"-v"}, Command::UsageError, "unknown option '-v'"},  // -V is the version; case counts
      {{"--help=yes"}, Command::UsageError, "option '--help' takes no value"},
      {{"foo"}, Command::UsageError, "unexpected argument 'foo'"},
      {{"foo", "bar"}, Command::UsageError, "unexpected argument 'foo'"},
      {{"-"}, Command::UsageError, "unexpected argument '-'"},
      {{"--", "--help"}, Command::UsageError, "unexpected argument '--help'"},
      {{""}, Command::UsageError, "unexpected argument ''"},
      {{"--"}, Command::Dialogue, ""},
  });
}

// Both kinds of usage error, a wrong option and an operand too many, end with the same two lines:
// the complaint after the program's name, then the hint.
TEST(CommandLine, UsageErrorGoesToStandardErrorWithStatusTwo) {
  const Answer a = answer(parse({"--foo"}));
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "vhfrange: unknown option '--foo'\nTry 'vhfrange --help'.\n");

  const Answer b = answer(parse({"foo"}));
  EXPECT_EQ(b.status, 2);
  EXPECT_EQ(b.err, "vhfrange: unexpected argument 'foo'\nTry 'vhfrange --help'.\n");
}

// An argument quoted in a complaint reaches the terminal escaped: a
// control byte, the backslash and bytes that are not UTF-8.
TEST(CommandLine, UsageErrorsShowTheArgumentsControlBytesEscaped) {
  // The backslash is doubled so that a typed backslash cannot be read as the start of an escape.
  // The three bytes of the euro sign are valid UTF-8 and stay as they are, though they are refused
  // as a delimiter, while a lone 0xF6 is not and becomes \xf6. In "--help\x1b=x" the name runs up
  // to the "=", so it is an unknown option and not --help with a value.
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--\x1b]2;pwned\a"}, "unknown option '--\\e]2;pwned\\a'"},
      {{"-\x7f"}, "unknown option '-\\x7f'"},
      {{"--help\x1b=x"}, "unknown option '--help\\e=x'"},
      {{"a\\b\xf6"}, "unexpected argument 'a\\\\b\\xf6'"},
      {{"--batch", "a", "\x1b[2J"}, "--batch reads one file; unexpected argument '\\e[2J'"},
      {{"--batch", "--format=\x1b[2J"}, "unknown format '\\e[2J' (csv or json)"},
      {{"--batch", "--delimiter", "\x1b\x1b"},
       "the delimiter must be one byte, not a quote or a line end: '\\e\\e'"},
      {{"--batch", "--delimiter", "\xe2\x82\xac"},
       "the delimiter must be one byte, not a quote or a line end: '\xe2\x82\xac'"},
  };
  for (const auto& c : cases) {
    const Answer a = answer(parse(c.args));
    EXPECT_EQ(a.status, 2) << c.line;
    EXPECT_EQ(a.err, std::string("vhfrange: ") + c.line + "\nTry 'vhfrange --help'.\n");
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const Answer help = answer(parse({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out, help_text());
  EXPECT_TRUE(help.out.starts_with("Usage: vhfrange [OPTION]\n"));
  EXPECT_NE(help.out.find("man vhfrange"), std::string::npos);

  const Answer version = answer(parse({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // VHF_VERSION is joined to its neighbours at compile time, so it must be a string literal. The
  // newline in the expected text keeps a longer version that merely begins the same from passing.
  EXPECT_TRUE(version.out.starts_with("vhfrange " VHF_VERSION "\n"));
}

TEST(CommandLine, TextsFitAnEightyColumnTerminal) {
  for (const std::string& text : {help_text(), version_text()}) {
    ASSERT_TRUE(text.ends_with('\n'));
    std::size_t start = 0, lines = 0;
    // Each pass measures the characters from start up to, not including, the next newline. Text
    // after the last newline would never be measured, which is why the text must end with one.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
      EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    }
    EXPECT_LE(lines, 24u);  // one screen, with the shell's prompt below it
  }
  const std::string version = version_text();
  EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2);  // the version and the model
}

// The options as GNU programs list them: one per line, its description in
// one column shared by all, continued lines in that column too; every
// option the parser knows listed once, and every one listed known to it.
TEST(CommandLine, HelpListsOneOptionPerLineInOneColumn) {
  const std::string help = help_text();
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(help.substr(start, end - start));

  std::vector<std::string> listed;
  // Zero means not yet known; the first option line sets it. A real description cannot start at 0,
  // because the search for it begins behind offset 8.
  std::size_t column = 0;
  bool in_option = false;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // A line of two blanks and a long option is neither form, so its name is never collected and
    // the comparison with the known names fails.
    const bool short_form = line.starts_with("  -") && !line.starts_with("  --");
    const bool long_only = line.starts_with("      --");
    if (short_form || long_only) {
      // "  -h, --help", or "      --batch": the short form and a comma, or six blanks.
      if (short_form) {
        // The length is checked first because substr throws when its start lies past the end of
        // the line.
        ASSERT_GE(line.size(), 8u);
        EXPECT_EQ(line.substr(4, 4), ", --");
      }
      // Both forms have the two dashes at offsets 6 and 7, so the long name starts at 8 in either.
      const std::size_t name_start = 8;
      const std::size_t name_end = line.find_first_of(" =", name_start);
      ASSERT_NE(name_end, std::string::npos);
      listed.push_back(line.substr(name_start, name_end - name_start));
      // The first pair of blanks separates the option from its description, so a value's name in
      // the help text may hold single blanks only.
      const std::size_t gap = line.find("  ", name_start);
      ASSERT_NE(gap, std::string::npos) << "no description";
      const std::size_t description = line.find_first_not_of(' ', gap);
      ASSERT_NE(description, std::string::npos) << "no description";
      if (column == 0) column = description;
      EXPECT_EQ(description, column) << "description out of the column";
      // One option per line: no second option further along.
      for (std::size_t at = line.find(" -", description); at != std::string::npos; at = line.find(" -", at + 1))
        EXPECT_FALSE(at + 2 < line.size() && (std::isalpha(static_cast<unsigned char>(line[at + 2])) || line[at + 2] == '-'))
            << "a second option on the line";
      in_option = true;
    } else if (in_option && line.starts_with("  ") && line.find_first_not_of(' ') >= column) {
      // Only lines indented to the column or further come here, so what fails is a line indented
      // too far; one indented less ends the option in the branch below.
      EXPECT_EQ(line.find_first_not_of(' '), column) << "continued description out of the column";
    } else {
      in_option = false;
    }
  }
  // Kept by hand: a new option has to be added here as well as to the help text, and to
  // takes_value below if it needs a value.
  std::vector<std::string> known = {"help", "version", "batch", "format", "km", "keep", "delimiter", "solve"};
  // Sorting leaves the help text free to choose its order, while comparing vectors still notices a
  // name that is listed twice.
  std::sort(known.begin(), known.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, known);
  // Each listed name is one the parser takes, with --batch for the batch ones.
  for (const std::string& name : listed) {
    SCOPED_TRACE(name);
    const bool takes_value = name == "format" || name == "keep" || name == "delimiter" || name == "solve";
    // A format, a delimiter and a solve target are checked by the parser, so each gets a value it
    // accepts; keep takes any text, here x.
    const std::string value = name == "format"      ? "=json"
                              : name == "delimiter" ? "=;"
                              : name == "solve"     ? "=power_w"
                              : takes_value         ? "=x"
                                                    : "";
    // The test is for no usage error rather than for Batch, because --help and --version decide
    // for themselves even after --batch.
    EXPECT_NE(parse({"--batch", "--" + name + value}).command, Command::UsageError);
  }
}

TEST(CommandLine, HelpThatCannotBeWrittenIsStatusOne) {
  // On Linux this device opens normally and refuses every write with "no space left". The short
  // help text may sit in the stream's buffer until a flush, so status 1 also shows that the
  // failure is noticed before answer_command_line returns.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  EXPECT_EQ(answer_command_line(parse({"--help"}), full, err), 1);
  std::fclose(err);
  EXPECT_EQ(std::string(err_text, err_size),
            "vhfrange: cannot write to standard output: No space left on device\n");
  std::free(err_text);
  std::fclose(full);
}

// --batch allows one operand, the input; the batch options need --batch.
TEST(CommandLine, BatchOptions) {
  // Some cases fix which complaint comes first. With --format and --km both lacking --batch, the
  // one given first is named; with --keep and a file name, the missing --batch is reported and not
  // the operand.
  expect_parses({
      {{"--batch"}, Command::Batch, ""},
      {{"--batch", "links.csv"}, Command::Batch, ""},
      {{"links.csv", "--batch"}, Command::Batch, ""},
      {{"--batch", "-"}, Command::Batch, ""},
      {{"--batch", "--", "-odd.csv"}, Command::Batch, ""},
      {{"--bat", "--form=json", "--km", "--keep", "site", "--keep=id", "--delim=;"}, Command::Batch, ""},
      {{"--batch", "a.csv", "b.csv"}, Command::UsageError, "--batch reads one file; unexpected argument 'b.csv'"},
      {{"--km"}, Command::UsageError, "option '--km' needs --batch"},
      {{"--format=json", "--km"}, Command::UsageError, "option '--format' needs --batch"},
      {{"--keep", "site", "x.csv"}, Command::UsageError, "option '--keep' needs --batch"},
      {{"--delimiter=;"}, Command::UsageError, "option '--delimiter' needs --batch"},
      {{"--batch", "--format=xml"}, Command::UsageError, "unknown format 'xml' (csv or json)"},
      {{"--batch", "--format"}, Command::UsageError, "option '--format' needs a value"},
      {{"--batch", "--keep"}, Command::UsageError, "option '--keep' needs a value"},
      {{"--batch", "--km=yes"}, Command::UsageError, "option '--km' takes no value"},
      {{"--batch=x"}, Command::UsageError, "option '--batch' takes no value"},
      {{"--batch", "--delimiter=;;"}, Command::UsageError,
       "the delimiter must be one byte, not a quote or a line end: ';;'"},
      {{"--batch", "--delimiter="}, Command::UsageError, "the delimiter must be one byte, not a quote or a line end: ''"},
      {{"--batch", "--delimiter=\""}, Command::UsageError,
       "the delimiter must be one byte, not a quote or a line end: '\"'"},
      {{"--batch", "--delimiter=\xE2\x82\xAC"}, Command::UsageError,
       "the delimiter must be one byte, not a quote or a line end: '\xE2\x82\xAC'"},
      {{"--batch", "--help"}, Command::Help, ""},
      {{"--batch", "--foo"}, Command::UsageError, "unknown option '--foo'"},
  });

  // The table above sees only the decision, so the stored values are checked here. Repeated --keep
  // options add up in the order given, and a value may follow "=" or be the next argument.
  const CommandLine line = parse({"--batch", "--format=json", "--km", "--keep", "site", "--keep=id",
                                  "--delimiter", ";", "links.csv"});
  EXPECT_EQ(line.batch.input, "links.csv");
  EXPECT_EQ(line.batch.format, BatchFormat::Json);
  EXPECT_TRUE(line.batch.km);
  EXPECT_EQ(line.batch.keep, (std::vector<std::string>{"site", "id"}));
  EXPECT_EQ(line.batch.delimiter, ';');
  // Without further options the defaults hold: CSV output, no km, and a comma.
  const CommandLine plain = parse({"--batch"});
  EXPECT_EQ(plain.batch.input, "");
  EXPECT_EQ(plain.batch.format, BatchFormat::Csv);
  EXPECT_FALSE(plain.batch.km);
  EXPECT_EQ(plain.batch.delimiter, ',');
}

// A delimiter that a number item or a result can hold would split a cell
// or a result at a number: the digits, the letters (1E3, 1D2, &H1F,
// 1e+20), the signs, the point, the radix prefix and the blank.  The input
// is split by it too, so it is refused for JSON output as well.
TEST(CommandLine, ADelimiterThatANumberCanHoldIsAUsageError) {
  const std::string complaint = "the delimiter cannot be a character a number holds (a digit, a letter, "
                                "+ - . & or the blank): ";
  // Samples of each refused class, with the ends of the digits and letters of both cases: 15
  // delimiters in two formats make 30 parses.
  for (const char* refused : {"0", "3", "9", "a", "e", "E", "D", "H", "z", "Z", "+", "-", ".", "&", " "}) {
    for (const char* format : {"--format=csv", "--format=json"}) {
      SCOPED_TRACE(std::string(refused) + " " + format);
      const CommandLine line = parse({"--batch", format, std::string("--delimiter=") + refused});
      EXPECT_EQ(line.command, Command::UsageError);
      EXPECT_EQ(line.complaint, complaint + "'" + refused + "'");
    }
  }
  // One byte is enough to be taken, even a tab, a control byte or 0xA7, which alone is not UTF-8.
  for (const char* taken : {",", ";", "\t", "|", ":", "_", "/", "#", "~", "\x1f", "\xA7"}) {
    SCOPED_TRACE(taken);
    const CommandLine line = parse({"--batch", std::string("--delimiter=") + taken});
    EXPECT_EQ(line.command, Command::Batch) << line.complaint;
    EXPECT_EQ(line.batch.delimiter, taken[0]);
  }
}
