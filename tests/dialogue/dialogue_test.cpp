// Whole runs of the program on the in-memory console: answers typed as
// keys, screens compared as a person sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "app/session.h"

using namespace vhf;

namespace {

using Lines = std::vector<std::string>;

// These are rows 1 to 3 of the question and results screens. Each box character takes several
// bytes of UTF-8 but one cell, so a title line's size() is not its width on the screen.
const Lines title = {
    "╔═══════════════════════════════════════════════════════════════╗",
    "║        VHF TERRESTRIAL PROPAGATION - MODULE 3                 ║",
    "╚═══════════════════════════════════════════════════════════════╝",
};

// A run of the whole program with the given answers, each followed by
// Enter.  Keeps the screen at the moment each answer's first key was
// awaited.
struct ProgramRun {
  // The console is a member, so its world outlives the run and tests can still read the key queue,
  // the change log and the screens afterwards.
  MemoryConsole m;
  // This is shorter than the list of answers when the run ends early, so tests assert its size
  // before indexing into it.
  std::vector<Screen> at_answer;  // screen when answer i was awaited
  int status = -1;

  // All answers are queued before the program starts, and the run then goes to its end inside the
  // constructor. If the keys run out while a question waits, the session ends there, and the last
  // entry of screens_at_key shows that question unanswered.
  explicit ProgramRun(const std::vector<std::string>& answers, bool end_with_enter = true) {
    // first_key[i] is the number of keys queued ahead of answer i, which is also the index of its
    // first key in screens_at_key. For "150" and "YES" the entries are 0 and 4, since "150" takes
    // three keys and its Enter a fourth.
    std::vector<std::size_t> first_key;
    std::size_t keys = 0;
    for (const std::string& a : answers) {
      first_key.push_back(keys);
      keys += a.size() + 1;
      type_bytes(m.world, a + (end_with_enter ? "\r" : ""));
    }
    status = run_session(m.console);
    // A fault stops the run before later answers are reached. Their key indices then lie past the
    // recorded screens and are skipped.
    for (std::size_t k : first_key)
      if (k < m.world.screens_at_key.size()) at_answer.push_back(m.world.screens_at_key[k]);
  }
  Screen final_screen() const { return m.world.shown; }
};

// The 25 rows a screen shows when these logical lines (none longer than a
// row) have been written from the top and scrolled as needed.
Lines rows_after(const Lines& written) {
  Lines rows(written.size() > 24 ? written.end() - 24 : written.begin(), written.end());
  while (rows.size() < 25) rows.emplace_back();
  return rows;
}

// Trailing blanks are dropped so that a row can be compared with a plain literal. On an all-blank
// row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole row is erased.
Lines trimmed(const Screen& s) {
  Lines out;
  for (std::string line : screen_lines(s)) {
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
  }
  return out;
}

// Expected lines go through the same trimming, because many questions end in a blank after the
// question mark. A trimmed comparison can't see that blank, so tests that care about it also check
// the untrimmed row or the cursor column.
Lines trimmed(Lines lines) {
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// Row and column both count from 1, while the vectors of lines count from 0: row 5 is element 4.
std::pair<int, int> cursor(const Screen& s) { return {s.row, s.column}; }

// Answers stand in the order they are asked: frequency, the antenna questions, the two heights,
// power, transmitting gain and two losses, receiving gain and two losses, and the required level.
// A list has 12 answers when the first antenna question gets YES and 13 otherwise, because the
// second one is then asked too.
const std::vector<std::string> example_1 = {"150", "YES", "100", "50", "100", "6", "2", "1", "6", "2", "1", "0.5"};
const std::vector<std::string> example_2 = {"450", "NO", "YES", "25", "6", "25", "3", "1.5", "0", "0", "0.5", "0", "0.35"};
const std::vector<std::string> example_3 = {"150", "NO", "NO", "200", "6", "50", "6", "2", "1", "2", "1", "0", "0.5"};
const std::vector<std::string> example_4 = {"150", "YES", "1000", "1000", "1", "0", "0", "0", "0", "0", "0", "10"};
const std::vector<std::string> example_5 = {"150", "NO", "YES", "10", "10", "1", "0", "5", "5", "0", "5", "5", "100"};
// At 0.0194 W milliwatts from watts * 1000 would show 83.5 at 75%.
const std::vector<std::string> milliwatt_case = {"50", "YES", "100", "50", "0.0194", "17.2", "2", "1", "6", "2", "1", "0.1"};

// The first list is taken by value, so the shared examples stay unchanged. Calls can be nested to
// chain a menu answer and a second calculation.
std::vector<std::string> with(std::vector<std::string> answers, const std::vector<std::string>& more) {
  answers.insert(answers.end(), more.begin(), more.end());
  return answers;
}

TEST(Dialogue, FirstQuestionOnRowFive) {
  // With no answers the program still records the screen on which it waited for its first key,
  // which is all this test needs.
  ProgramRun run({});
  ASSERT_FALSE(run.m.world.screens_at_key.empty());
  const Screen& s = run.m.world.screens_at_key[0];
  Lines expected = title;
  expected.insert(expected.end(), {"", "ENTER FREQUENCY IN MHZ. ? "});
  EXPECT_EQ(screen_lines(s)[4].substr(0, 26), "ENTER FREQUENCY IN MHZ. ? ");
  EXPECT_EQ(trimmed(s), trimmed(rows_after(expected)));
  // The question with its trailing blank is 26 characters, so the cursor waits in column 27.
  EXPECT_EQ(cursor(s), std::make_pair(5, 27));
  EXPECT_TRUE(s.cursor_visible);
}

TEST(Dialogue, YesToTheFirstAntennaQuestionSkipsTheSecond) {
  // Case, leading blanks and letters after the first make no difference to a yes. The screen still
  // shows the answer exactly as typed.
  for (const char* yes : {"YES", "Yes", "y", "yup", "  yes"}) {
    SCOPED_TRACE(yes);
    ProgramRun run({"150", yes});
    ASSERT_EQ(run.at_answer.size(), 2u);
    Lines expected = title;
    expected.insert(expected.end(), {"", "ENTER FREQUENCY IN MHZ. ? 150", "",
                                     "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS HIGHER THAN",
                                     std::string("30 FEET? ENTER YES OR NO: ? ") + yes, "",
                                     "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ? "});
    // Both answers have been used up, so the last recorded screen belongs to the third question.
    // at_answer can't supply it, since it holds one screen for each answer given.
    const Screen& next = run.m.world.screens_at_key.back();  // the height question waits
    EXPECT_EQ(trimmed(next), trimmed(rows_after(expected)));
    EXPECT_EQ(cursor(next), std::make_pair(10, 44));
  }
}

TEST(Dialogue, NoToBothShowsTheAssumptionBetweenBlankLines) {
  // Whatever is not a yes counts as no, including a number and a bare Enter.
  for (const char* no : {"NO", "N", "no", "1", ""}) {
    SCOPED_TRACE(no);
    ProgramRun run({"150", no, no});
    Lines expected = title;
    expected.insert(expected.end(), {"", "ENTER FREQUENCY IN MHZ. ? 150", "",
                                     "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS HIGHER THAN",
                                     std::string("30 FEET? ENTER YES OR NO: ? ") + no, "",
                                     "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS LOWER THAN",
                                     std::string("30 FEET? ENTER YES OR NO: ? ") + no, "",
                                     "COMPUTER ASSUMES ONE ANT. IS HIGHER, THE OTHER LOWER THAN 30'", "",
                                     "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ? "});
    EXPECT_EQ(trimmed(run.m.world.screens_at_key.back()), trimmed(rows_after(expected)));
  }
}

// Every line of Example 1's questions, answers included, up to the last
// question waiting for its answer.
Lines example_1_questions() {
  Lines lines = title;
  lines.insert(lines.end(), {
      "",
      "ENTER FREQUENCY IN MHZ. ? 150",
      "",
      "ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS HIGHER THAN",
      "30 FEET? ENTER YES OR NO: ? YES",
      "",
      "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ? 100",
      "",
      "ENTER HEIGHT OF LOWER ANTENNA IN FEET: ? 50",
      "",
      "ENTER TRANSMITTER POWER OUTPUT IN WATTS: ? 100",
      "",
      "ENTER TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? 6",
      "",
      "ENTER TRANSMITTER TRANSMISSION LINE LOSS",
      "IN DB FOR LENGTH ACTUALLY USED-ENTER AS POSITIVE VALUE: ? 2",
      "",
      "ENTER ANY ADDITIONAL LOSSES BETWEEN TRANSMITTER AND ANTENNA",
      "SUCH AS FILTERS, DUPLEXER OR RELAY LOSSES, IN DB. ",
      "IF NONE, ENTER 0 : ? 1",
      "",
      "ENTER RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? 6",
      "",
      "ENTER RECEIVING TRANSMISSION LINE LOSS IN DB.",
      "FOR LENGTH ACTUALLY USED: ? 2",
      "",
      "ENTER ANY ADDITIONAL LOSSES SUCH AS FILTERS, DUPLEXERS OR",
      "RELAY LOSSES IN DB. IF NONE , ENTER 0 :? 1",
      "",
      "ENTER REQUIRED RECEIVED SIGNAL LEVEL IN MICROVOLTS.",
      "AT RECEIVER INPUT. USE VALUE REPRESENTATIVE OF LEVEL",
      "NEEDED FOR GOOD OPERATIONAL S/N, NOT THE TYPICAL ",
      "10 OR 20DB S/N AS IN THE SENSITIVITY SPECI" "FICATION.",  // one word, split as in the program
      "IF NOT KNOWN, TRY 3 TIMES THE SENSITIVITY FIGURE :? ",
  });
  return lines;
}

TEST(Dialogue, QuestionsScrollPastRowTwentyFour) {
  ProgramRun run(example_1);
  ASSERT_EQ(run.at_answer.size(), example_1.size());
  const Lines all = example_1_questions();
  // Each question, when it waits, shows the last 24 lines written so far.
  const Screen& last = run.at_answer.back();
  // The untrimmed row is checked here because the question's final blank would be lost in the
  // trimmed comparison.
  EXPECT_EQ(screen_lines(last)[23].substr(0, 52), "IF NOT KNOWN, TRY 3 TIMES THE SENSITIVITY FIGURE :? ");
  EXPECT_EQ(trimmed(last), trimmed(rows_after(all)));
  EXPECT_EQ(cursor(last), std::make_pair(24, 53));
  // Row 25 must stay blank even after the scrolling.
  EXPECT_EQ(trimmed(last)[24], "");
  // The receiving gain question is the first to scroll the title away.
  const Lines upto_rx_gain(all.begin(), all.begin() + 25);
  Lines rx_gain = upto_rx_gain;
  rx_gain.back() = "ENTER RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? ";
  EXPECT_EQ(trimmed(run.at_answer[8]), trimmed(rows_after(rx_gain)));
}

// The list comes to exactly 25 rows when given six range lines, which then fall on rows 14 to 19
// with the choice on row 24. Adding or removing a blank line here shifts the rows that the tests
// index.
Lines results_screen(const Lines& range_lines, const std::string& choice = "") {
  Lines rows = title;
  rows.insert(rows.end(), {"", "", "", "", "      RELIABILITY / COMMUNICATIONS RANGE",
                           "__________________________________________________", "", "", "", ""});
  rows.insert(rows.end(), range_lines.begin(), range_lines.end());
  rows.insert(rows.end(), {"", "CHOOSE:", "          1) MORE CALCULATIONS", "          2) QUIT",
                           "                   ENTER CHOICE (1 or 2): ? " + choice, ""});
  return rows;
}

const Lines example_1_ranges = {
    "RANGE WITH 50% RELIABILITY IS 115.3 MILES ",
    "RANGE WITH 75% RELIABILITY IS  88.5 MILES ",
    "RANGE WITH 90% RELIABILITY IS  61.1 MILES ",
    "RANGE WITH 95% RELIABILITY IS  50.5 MILES ",
    "RANGE WITH 99% RELIABILITY IS  36.5 MILES ",
    "RANGE WITH 99.9% RELIABILITY IS  25.1 MILES ",
};

TEST(Dialogue, ResultsScreenForExampleOne) {
  ProgramRun run(with(example_1, {"2"}));
  ASSERT_EQ(run.at_answer.size(), 13u);
  const Screen& menu = run.at_answer.back();
  // This comparison is untrimmed, so the expected rows must be padded to the full width first.
  EXPECT_EQ(screen_lines(menu), [] {
    Lines rows = results_screen(example_1_ranges);
    for (std::string& r : rows) {  // a row is 80 cells, each box character one of them
      int cells = 0;
      // Continuation bytes of UTF-8 have 10 as their top two bits and are not counted, so a
      // three-byte box character adds one cell. A plain range line of 42 characters gets 38
      // blanks.
      for (unsigned char ch : r) cells += (ch & 0xC0) != 0x80;
      r.append(static_cast<std::size_t>(80 - cells), ' ');
    }
    return rows;
  }());
  EXPECT_EQ(cursor(menu), std::make_pair(24, 45));
}

TEST(Dialogue, MenuAnswerScrollsOnceBeforeTheNextScreen) {
  ProgramRun run(with(example_1, {"2"}));
  // From the moment Enter hides the cursor: the line end on row 24 scrolls
  // the results up by one row, then the closing screen is cleared.
  std::vector<ChangeKind> tail;
  const auto& changes = run.m.world.all_changes;
  // The walk goes backwards from the end of the log to the last visibility change, and inserting
  // at the front restores the original order. Character writes are left out so that only the line
  // ends, scrolls, clears and moves are compared.
  for (auto it = changes.rbegin(); it != changes.rend() && it->kind != ChangeKind::Visibility; ++it)
    if (it->kind != ChangeKind::Char) tail.insert(tail.begin(), it->kind);
  const std::vector<ChangeKind> expected = {ChangeKind::NewLine, ChangeKind::Scroll, ChangeKind::Clear,
                                            ChangeKind::NewLine, ChangeKind::Move, ChangeKind::NewLine};
  EXPECT_EQ(tail, expected);
}

TEST(Dialogue, ClosingScreen) {
  ProgramRun run(with(example_1, {"2"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.m.world.handed_back);
  Lines expected(25);
  // The message stands on row 10 from column 25. The other 24 rows must be empty, which shows that
  // nothing of the results remains.
  expected[9] = std::string(24, ' ') + "≡≡≡ PROGRAM COMPLETED ≡≡≡";
  EXPECT_EQ(trimmed(run.final_screen()), expected);
  EXPECT_EQ(cursor(run.final_screen()), std::make_pair(11, 1));
}

TEST(Dialogue, AnotherCalculationStartsExactlyAsTheFirst) {
  ProgramRun run(with(with(example_1, {"1"}), example_3));
  // The 26 screens are 12 for Example 1, one for the menu and 13 for Example 3. Index 13 is
  // therefore the second calculation's frequency question.
  ASSERT_EQ(run.at_answer.size(), 26u);
  const Screen& first = run.at_answer[0];
  const Screen& again = run.at_answer[13];
  // The rows are compared untrimmed, so text left over from the results screen would show up as a
  // difference.
  EXPECT_EQ(screen_lines(again), screen_lines(first));
  EXPECT_EQ(cursor(again), cursor(first));
}

struct ExampleCase {
  const char* name;
  std::vector<std::string> answers;
  Lines lines;
};

TEST(Dialogue, WorkedExamplesTypedAsAnswers) {
  const ExampleCase cases[] = {
      {"example 1", example_1, example_1_ranges},
      {"example 2", example_2,
       {"RANGE WITH 50% RELIABILITY IS   8.3 MILES ", "RANGE WITH 75% RELIABILITY IS   5.9 MILES ",
        "RANGE WITH 90% RELIABILITY IS   3.6 MILES ", "RANGE WITH 95% RELIABILITY IS   2.8 MILES ",
        "RANGE WITH 99% RELIABILITY IS   1.9 MILES ", "RANGE WITH 99.9% RELIABILITY IS   1.1 MILES "}},
      {"example 3", example_3,
       {"RANGE WITH 50% RELIABILITY IS  48.0 MILES ", "RANGE WITH 75% RELIABILITY IS  36.8 MILES ",
        "RANGE WITH 90% RELIABILITY IS  25.5 MILES ", "RANGE WITH 95% RELIABILITY IS  21.0 MILES ",
        "RANGE WITH 99% RELIABILITY IS  15.2 MILES ", "RANGE WITH 99.9% RELIABILITY IS  10.4 MILES "}},
      {"example 4", example_4,
       {"RANGE WITH 50% RELIABILITY IS  38.6 MILES ", "RANGE WITH 75% RELIABILITY IS  29.6 MILES ",
        "RANGE WITH 90% RELIABILITY IS  19.6 MILES ", "RANGE WITH 95% RELIABILITY IS  13.4 MILES ",
        "RANGE WITH 99% RELIABILITY IS   7.0 MILES ", "RANGE WITH 99.9% RELIABILITY IS   3.3 MILES "}},
      {"example 5", example_5,
       {"RANGE WITH 50% RELIABILITY IS   0.1 MILES ", "RANGE WITH 75% RELIABILITY IS   0.1 MILES ",
        "RANGE WITH 90% RELIABILITY IS   0.0 MILES ", "RANGE WITH 95% RELIABILITY IS   0.0 MILES ",
        "RANGE WITH 99% RELIABILITY IS   0.0 MILES ", "RANGE WITH 99.9% RELIABILITY IS   0.0 MILES "}},
      {"0.0194 W", milliwatt_case,
       {"RANGE WITH 50% RELIABILITY IS 100.4 MILES ", "RANGE WITH 75% RELIABILITY IS  83.4 MILES ",
        "RANGE WITH 90% RELIABILITY IS  64.4 MILES ", "RANGE WITH 95% RELIABILITY IS  56.4 MILES ",
        "RANGE WITH 99% RELIABILITY IS  45.0 MILES ", "RANGE WITH 99.9% RELIABILITY IS  34.6 MILES "}},
  };
  for (const ExampleCase& t : cases) {
    SCOPED_TRACE(t.name);
    ProgramRun run(with(t.answers, {"2"}));
    // The extra screen is the menu, where the results are still on display. Checking the count
    // first makes sure that back() is that screen and not some earlier question.
    ASSERT_EQ(run.at_answer.size(), t.answers.size() + 1);
    const Lines rows = screen_lines(run.at_answer.back());
    for (std::size_t i = 0; i < 6; ++i) {
      const std::string& want = t.lines[i];
      // Range lines are plain ASCII, so their byte count equals their cell count and size() can be
      // used for the padding. Element 13 is row 14, the first range.
      EXPECT_EQ(rows[13 + i], want + std::string(80 - want.size(), ' '));
    }
  }
}

// Whether the menu answer leads to another calculation.
TEST(Dialogue, MenuAnswers) {
  // The near misses depend on rounding to a 32-bit float. 1.00000001 and 0.99999999 both round to
  // exactly 1, while 1.0000001 rounds to the next float above 1, about 1.00000012, and so ends the
  // program.
  const std::pair<std::string, bool> cases[] = {
      {"1", true},     {"1.0", true},        {"01", true},         {" 1", true},
      {"1.00000001", true}, {"0.99999999", true}, {"2", false},    {"0", false},
      {"3", false},    {"-1", false},        {"1.5", false},       {"1.0000001", false},
      {"", false},     {"YES", false},       {"QUIT", false},
  };
  for (const auto& [answer, again] : cases) {
    SCOPED_TRACE("answer: '" + answer + "'");
    ProgramRun run(with(example_1, {answer}));
    EXPECT_EQ(run.status, 0);
    const Lines last = trimmed(run.final_screen());
    if (again) {
      // The keys ran out at the next frequency question.
      EXPECT_EQ(last[0], title[0]);
      // The question is followed by nothing but blanks, so trimming leaves it ending at the
      // question mark.
      EXPECT_EQ(last[4], "ENTER FREQUENCY IN MHZ. ?");
    } else {
      EXPECT_EQ(last[9], std::string(24, ' ') + "≡≡≡ PROGRAM COMPLETED ≡≡≡");
    }
  }
}

struct FaultCase {
  const char* name;
  std::vector<std::string> answers;  // the last one faults
  std::string report;                // the place is the check that found it
};

TEST(Dialogue, FaultReportRightAfterTheAnswer) {
  // An empty frequency gives the same report as 0. 1E39 is beyond the largest 32-bit float, about
  // 3.4E38, and gives error 6. A zero height is reported only after the last answer, because its
  // logarithm is first taken when the solver runs.
  const FaultCase cases[] = {
      {"frequency 0", {"0"}, "Error 5  at pgm-ctr: 310 "},
      {"frequency empty", {""}, "Error 5  at pgm-ctr: 310 "},
      {"frequency 1E39", {"1E39"}, "Error 6  at pgm-ctr: 200 "},
      {"power 0", {"150", "YES", "100", "50", "0"}, "Error 5  at pgm-ctr: 321 "},
      {"gain 1E39", {"150", "YES", "100", "50", "100", "1E39"}, "Error 6  at pgm-ctr: 230 "},
      {"level 0", with(std::vector<std::string>(example_1.begin(), example_1.end() - 1), {"0"}),
       "Error 5  at pgm-ctr: 332 "},
      // The solver's first pass: the logarithm of the higher antenna faults,
      // the next logarithm's argument check finds it.
      {"higher antenna 0", {"150", "YES", "0", "50", "100", "6", "2", "1", "6", "2", "1", "0.5"},
       "Error 5  at pgm-ctr: 300 "},
      // The lower antenna's logarithm is the statement's last: its end finds it.
      {"lower antenna 0", {"150", "YES", "100", "0", "100", "6", "2", "1", "6", "2", "1", "0.5"},
       "Error 5  at pgm-ctr: 400 "},
  };
  for (const FaultCase& t : cases) {
    SCOPED_TRACE(t.name);
    // Keys typed after the fault are never read.
    ProgramRun run(with(t.answers, {"9", "9"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.m.world.handed_back);
    // The two extra answers are four keys, a 9 and an Enter each. All four must still be queued,
    // which shows that the program stopped reading at the fault.
    EXPECT_EQ(run.m.world.keys.size(), 4u);
    const Lines rows = trimmed(run.final_screen());
    const Screen& s = run.final_screen();
    // The answer's line, a blank line, then the report with no line end.
    const int report_row = s.row;
    // The checks below look at the two rows above the report, so a smaller row number would index
    // before the start of the list.
    ASSERT_GE(report_row, 3);
    const std::string row = screen_lines(s)[static_cast<std::size_t>(report_row - 1)];
    EXPECT_EQ(row.substr(0, t.report.size()), t.report);
    // The report ends in a blank that trimming would hide. A report of 25 characters must leave
    // the cursor in column 26 of the same row.
    EXPECT_EQ(s.column, static_cast<int>(t.report.size()) + 1);  // no line end after the report
    EXPECT_EQ(rows[static_cast<std::size_t>(report_row - 2)], "");
    EXPECT_NE(screen_lines(s)[static_cast<std::size_t>(report_row - 3)].find("? " + t.answers.back()), std::string::npos);
    for (const std::string& r : rows) EXPECT_EQ(r.find("PROGRAM COMPLETED"), std::string::npos);
  }
}

TEST(Dialogue, BreakKeyEndsQuietly) {
  // The break key is pushed straight into the queue between typed bytes, so this test builds its
  // own console instead of using ProgramRun. The fixture clears the global break flag before and
  // after, so the key can't affect another test.
  MemoryConsole m;
  type_bytes(m.world, "150\r");
  m.world.keys.push_back(break_key);
  type_bytes(m.world, "YES\r");
  EXPECT_EQ(run_session(m.console), 0);
  EXPECT_TRUE(m.world.handed_back);
  const Lines rows = trimmed(m.world.shown);
  // The question stands without YES, so the keys after the break were not echoed. The empty rows
  // below it rule out both a fault report and the closing message.
  EXPECT_EQ(rows[7], "30 FEET? ENTER YES OR NO: ?");
  for (std::size_t r = 8; r < rows.size(); ++r) EXPECT_EQ(rows[r], "");
}

}  // namespace
