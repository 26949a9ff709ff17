// --solve against the forward batch: each expected answer below is found
// here by walking the Singles one by one through ordinary forward rows,
// never through the solver, and the solver's printed answer must read
// back, through the batch's cell reader, as exactly that Single.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "batch/answer_text.h"
#include "batch/batch_columns.h"
#include "batch/batch_row.h"
#include "batch/batch_run.h"
#include "batch/csv_reader.h"
#include "batch_fixture.h"

using namespace vhf;

namespace {

Single single(const char* text) { return std::strtof(text, nullptr); }

// The README's link, a column per answer.
const std::vector<std::string> names = {"frequency_mhz", "antennas",         "higher_ft",       "lower_ft",
                                        "power_w",       "tx_gain_dbi",      "tx_line_loss_db", "tx_extra_loss_db",
                                        "rx_gain_dbi",   "rx_line_loss_db",  "rx_extra_loss_db", "required_uv"};
const std::vector<std::string> readme_link = {"150", "both-higher", "100", "50", "100", "6", "2", "1", "6", "2", "1", "0.5"};

std::string joined_cells(const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& c : cells) line += (line.empty() ? "" : ",") + c;
  return line;
}

std::size_t column_of(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// The batch's cell reader and the answer's store, as a forward row reads
// a cell: in metres for a height in metres.
Single read_back(const std::string& text, bool in_metres = false) {
  Extended value = 0;
  std::string problem;
  EXPECT_TRUE(read_number_cell(text, "answer", value, problem)) << text << ": " << problem;
  reset_faults();
  const Single stored = store_single(answer_as_asked(value, in_metres));
  EXPECT_EQ(pending_fault(), 0) << text;
  reset_faults();
  return stored;
}

// A text that the cell reader stores as exactly `value`: nine digits,
// well inside the Single's rounding interval.
std::string exact_text(Single value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  EXPECT_EQ(read_back(text), value) << text;
  return text;
}

// The ordinary forward batch on one row: its ranges, or none where it
// faulted.
struct Forward {
  int levels_done = 0;
  std::array<Single, 6> miles{};
};
Forward forward(const std::vector<std::string>& header, const std::vector<std::string>& cells) {
  CsvReader reader;
  reader.fd = memory_file(joined_cells(header) + "\n" + joined_cells(cells) + "\n");
  CsvRecord header_record, record;
  BatchLayout layout;
  std::string complaint;
  EXPECT_TRUE(read_record(reader, header_record));
  EXPECT_TRUE(read_layout(header_record, {}, layout, complaint)) << complaint;
  EXPECT_TRUE(read_record(reader, record));
  close(reader.fd);
  const RowOutcome row = run_row(layout, record);
  Forward f;
  f.levels_done = row.levels_done;
  for (int k = 0; k < 6; ++k) f.miles[static_cast<std::size_t>(k)] = row.results.range_miles[static_cast<std::size_t>(k) + 1];
  return f;
}

// The whole output of a solve, each line's fields, and the status.
struct Solve {
  int status = -1;
  std::string err;
  std::vector<std::vector<std::string>> lines;  // the header first
  std::string text;
  std::string field(std::size_t line, const std::string& name) const {
    return lines.at(line).at(column_of(lines.at(0), name));
  }
};
Solve solve(const std::string& input, const std::string& name, BatchFormat format = BatchFormat::Csv) {
  BatchOptions options;
  options.solve = name;
  options.format = format;
  const int in = memory_file(input);
  const int out = memory_file("");
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  Solve s;
  s.status = run_batch(options, in, out, err);
  std::fclose(err);
  s.err.assign(err_text, err_size);
  std::free(err_text);
  s.text = file_contents(out);
  CsvReader reader;
  reader.fd = out;
  lseek(out, 0, SEEK_SET);
  CsvRecord record;
  while (read_record(reader, record)) {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < field_count(record); ++i) fields.emplace_back(vhf::field(record, i));
    s.lines.push_back(fields);
  }
  close(in);
  close(out);
  return s;
}

// The README's link with the solved answer blank and a target column.
std::string solve_input(const std::string& solved, const std::string& target_name, const std::string& target,
                        std::vector<std::string> cells = readme_link) {
  std::vector<std::string> header = names;
  cells.at(column_of(header, solved)) = "";
  header.push_back(target_name);
  cells.push_back(target);
  return joined_cells(header) + "\n" + joined_cells(cells) + "\n";
}

using Reach = std::function<bool(Single miles)>;
using Step = std::function<Single(Single)>;

// A brute-force walk through forward rows: from `start`, which reaches at
// `level`, by each step in turn for as long as the next value still
// reaches, then Single by Single toward `toward`; the last value that
// reaches.  With steps that make the value smaller this is the least that
// reaches, with steps that make it larger the greatest.
Single walk_to_edge(const std::string& column, std::vector<std::string> cells, int level, Single start,
                    const std::vector<Step>& steps, float toward, const Reach& reach) {
  const std::size_t c = column_of(names, column);
  const auto reached = [&](Single value) {
    if (!std::isfinite(value)) return false;
    cells[c] = exact_text(value);
    const Forward f = forward(names, cells);
    return f.levels_done >= level && reach(f.miles[static_cast<std::size_t>(level) - 1]);
  };
  EXPECT_TRUE(reached(start)) << column << " " << start;
  Single value = start;
  for (const Step& step : steps)
    while (step(value) != value && reached(step(value))) value = step(value);
  while (reached(std::nextafter(value, toward))) value = std::nextafter(value, toward);
  return value;
}

std::vector<Step> factors(std::initializer_list<float> list) {
  std::vector<Step> steps;
  for (const float f : list) steps.emplace_back([f](Single v) { return v * f; });
  return steps;
}

// The least positive value that reaches, and the greatest.
Single least_reaching(const std::string& column, const std::vector<std::string>& cells, int level, Single start,
                      const Reach& reach) {
  return walk_to_edge(column, cells, level, start, factors({0.5F, 0.99F, 0.9999F, 0.999999F}), -INFINITY, reach);
}
Single greatest_reaching(const std::string& column, const std::vector<std::string>& cells, int level, Single start,
                         const Reach& reach) {
  return walk_to_edge(column, cells, level, start, factors({2.0F, 1.01F, 1.0001F, 1.000001F}), INFINITY, reach);
}

Reach miles_at_least(const char* target) {
  const Single t = single(target);
  return [t](Single miles) { return miles >= t; };
}

}  // namespace

// The power that reaches the README's 50 % range of 115.33 miles is just
// under its 100 W: 99.989 W still gives 115.33.
TEST(Solve, PowerForTheReadmeLinksOwnRange) {
  std::vector<std::string> cells = readme_link;
  cells[4] = "99.989";
  EXPECT_EQ(forward(names, cells).miles[0], single("115.330002"));
  const Single walked = least_reaching("power_w", readme_link, 1, 100.0F, miles_at_least("115.33"));
  const Solve s = solve(solve_input("power_w", "target_mi", "115.33"), "power_w");
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err << s.text;
  EXPECT_EQ(read_back(s.field(1, "needed_power_w_50")), walked);
  EXPECT_EQ(s.field(1, "needed_power_w_50"), "99.988815");
  EXPECT_EQ(s.field(1, "solve_note"), "");
  EXPECT_EQ(s.field(1, "error"), "");
  EXPECT_EQ(s.field(1, "antennas"), "both-higher");
  EXPECT_EQ(s.field(1, "sigma_db"), "8.68322");
}

// Every level, and the README's worked answer: 40 miles at 95 %.
TEST(Solve, PowerAtEveryLevel) {
  const Solve s = solve(solve_input("power_w", "target_mi", "40"), "power_w");
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err;
  const char* columns[] = {"needed_power_w_50", "needed_power_w_75", "needed_power_w_90",
                           "needed_power_w_95", "needed_power_w_99", "needed_power_w_99_9"};
  for (int level = 1; level <= 6; ++level) {
    const Single walked = least_reaching("power_w", readme_link, level, 1E5F, miles_at_least("40"));
    EXPECT_EQ(read_back(s.field(1, columns[level - 1])), walked) << "level " << level;
  }
  EXPECT_EQ(s.field(1, "needed_power_w_95"), "39.188084");
}

// A target in kilometres is held against the range in km as --km gives
// it, in binary64.
TEST(Solve, TargetInKilometres) {
  const Solve s = solve(solve_input("power_w", "target_km", "100"), "power_w");
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err;
  const Single walked = least_reaching("power_w", readme_link, 3, 1000.0F, [](Single miles) { return static_cast<double>(miles) * 1.609344 >= 100.0; });
  EXPECT_EQ(read_back(s.field(1, "needed_power_w_90")), walked);
  // --km prints 115.33 miles as 185.606 km, but in binary64 they are
  // 185.60565...: a target of 185.606 km takes the next step, 115.34
  // miles, and more power than 115.33 miles do.
  const Solve km = solve(solve_input("power_w", "target_km", "185.606"), "power_w");
  const Single walked_km = least_reaching("power_w", readme_link, 1, 101.0F, [](Single miles) { return static_cast<double>(miles) * 1.609344 >= 185.606; });
  std::vector<std::string> cells = readme_link;
  cells[4] = km.field(1, "needed_power_w_50");
  EXPECT_EQ(forward(names, cells).miles[0], single("115.339996"));
  EXPECT_EQ(read_back(km.field(1, "needed_power_w_50")), walked_km);
  EXPECT_GT(walked_km, single("99.988815"));
}

// The least gain may be negative: 20 miles at 50 % on the README's link.
TEST(Solve, NegativeGain) {
  const Solve s = solve(solve_input("tx_gain_dbi", "target_mi", "20"), "tx_gain_dbi");
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err;
  std::vector<Step> down;
  for (const float step : {10.0F, 1.0F, 0.01F, 0.0001F}) down.emplace_back([step](Single g) { return g - step; });
  const Single walked = walk_to_edge("tx_gain_dbi", readme_link, 1, 0.0F, down, -INFINITY, miles_at_least("20"));
  EXPECT_LT(walked, 0.0F);
  EXPECT_EQ(read_back(s.field(1, "needed_tx_gain_dbi_50")), walked);
}

// The greatest loss and the greatest required level that still reach.
TEST(Solve, GreatestLossAndLevel) {
  const Solve loss = solve(solve_input("rx_line_loss_db", "target_mi", "30"), "rx_line_loss_db");
  ASSERT_EQ(loss.status, batch_all_rows_computed) << loss.err;
  EXPECT_EQ(read_back(loss.field(1, "needed_rx_line_loss_db_99")),
            greatest_reaching("rx_line_loss_db", readme_link, 5, 2.0F, miles_at_least("30")));
  const Solve level = solve(solve_input("required_uv", "target_mi", "30"), "required_uv");
  ASSERT_EQ(level.status, batch_all_rows_computed) << level.err;
  EXPECT_EQ(read_back(level.field(1, "needed_required_uv_99")),
            greatest_reaching("required_uv", readme_link, 5, 0.5F, miles_at_least("30")));
}

// Free space caps the range however high the antenna: beyond that cap a
// level has no answer and the note says what the most is (the range at the
// greatest Single height).
TEST(Solve, UnreachableLevelsAreNotesNotErrors) {
  const Solve s = solve(solve_input("higher_ft", "target_mi", "20000"), "higher_ft");
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err;
  std::vector<std::string> highest = readme_link;
  highest[2] = exact_text(3.40282347e38F);
  const Forward top = forward(names, highest);
  ASSERT_EQ(top.levels_done, 6);
  char most[64];
  std::snprintf(most, sizeof most, "%.2f", static_cast<double>(top.miles[5]));
  EXPECT_EQ(s.field(1, "needed_higher_ft_99_9"), "");
  EXPECT_NE(s.field(1, "needed_higher_ft_50"), "");
  const std::string note = s.field(1, "solve_note");
  EXPECT_NE(note.find(std::string("99.9 %: below the target for every higher antenna height that computes; the most is ") +
                      most + " mi"),
            std::string::npos)
      << note;
  EXPECT_EQ(note.find("50 %"), std::string::npos) << note;
  EXPECT_EQ(s.field(1, "error"), "");
}

// So strong a link that the least positive Single of power reaches 40
// miles: the answer is that end of the interval, and the note says so.
TEST(Solve, EveryValueReachesTheAnswerIsTheIntervalsEnd) {
  std::vector<std::string> strong = readme_link;
  strong[5] = "1400";
  const Solve s = solve(solve_input("power_w", "target_mi", "40", strong), "power_w");
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err;
  const Single least = std::nextafter(0.0F, 1.0F);
  strong[4] = exact_text(least);
  EXPECT_GE(forward(names, strong).miles[0], 40.0F);
  EXPECT_EQ(read_back(s.field(1, "needed_power_w_50")), least);
  EXPECT_EQ(s.field(1, "needed_power_w_50"), "1e-45");
  EXPECT_NE(s.field(1, "solve_note").find("50 %: every power that computes reaches the target; this is the least of them"),
            std::string::npos)
      << s.field(1, "solve_note");
}

// Row errors: the solved cell holds a value, a height without its case, a
// target that is not a positive number; the run goes on and its status is 1.
TEST(Solve, RowErrors) {
  const struct {
    std::string solved;
    std::vector<std::pair<std::size_t, std::string>> cells;  // after the solved cell is blanked
    std::string target;
    std::string error;
  } cases[] = {
      {"power_w", {{4, "100"}}, "40", "power_w is the solved answer: leave it blank"},
      {"higher_ft", {{1, ""}}, "40",
       "solving higher_ft needs the antenna case in antennas (both-higher, both-lower or mixed)"},
      {"lower_ft", {{1, " "}}, "40",
       "solving lower_ft needs the antenna case in antennas (both-higher, both-lower or mixed)"},
      {"power_w", {}, "0", "target_mi is not a positive number: \"0\""},
      {"power_w", {}, "-40", "target_mi is not a positive number: \"-40\""},
      {"power_w", {}, "1E-50", "target_mi is not a positive number: \"1E-50\""},
      {"power_w", {}, "1E39", "target_mi beyond single precision: \"1E39\""},
      {"power_w", {}, "forty", "not a number in target_mi: \"forty\""},
      {"power_w", {}, "", "no number in target_mi: the cell is empty"},
      {"power_w", {{6, "x"}}, "40", "not a number in tx_line_loss_db: \"x\""},
      {"power_w", {{0, "0"}}, "40", "illegal function call (5) at 310: logarithm of a frequency of zero or less"},
      {"tx_gain_dbi", {{4, "1E36"}}, "40", "overflow (6) at 320: transmitter power in milliwatts beyond single precision"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> header = names;
    std::vector<std::string> cells = readme_link;
    cells.at(column_of(header, c.solved)) = "";
    for (const auto& [i, cell] : c.cells) cells.at(i) = cell;
    header.push_back("target_mi");
    cells.push_back(c.target);
    const std::string good = joined_cells(readme_link) + ",40";
    std::vector<std::string> good_cells = readme_link;
    good_cells.at(column_of(header, c.solved)) = "";
    good_cells.push_back("40");
    const Solve s =
        solve(joined_cells(header) + "\n" + joined_cells(cells) + "\n" + joined_cells(good_cells) + "\n", c.solved);
    EXPECT_EQ(s.status, batch_row_errors) << c.error;
    ASSERT_EQ(s.lines.size(), 3U) << s.text;
    EXPECT_EQ(s.field(1, "error"), c.error);
    EXPECT_EQ(s.field(1, "needed_" + c.solved + "_50"), "") << c.error;
    EXPECT_EQ(s.field(2, "error"), "") << c.error;
  }
}

// The header: one target column, and the solved answer in one unit.
TEST(Solve, UsageErrors) {
  const std::string header = joined_cells(names);
  const struct {
    std::string input;
    std::string solved;
    std::string message;
  } cases[] = {
      {header + ",target_mi,target_km\n", "power_w",
       "vhfrange: standard input: both 'target_mi' and 'target_km': give the target in one of them\n"},
      {header + "\n", "power_w",
       "vhfrange: standard input: missing column 'target_mi' (or 'target_km'): the distance to reach\n"},
      {header + ",target_mi\n", "higher_m",
       "vhfrange: standard input: column 'higher_ft' gives the answer that --solve higher_m finds\n"},
      {header + ",target_mi\n", "frequency_mhz",
       "vhfrange: --solve frequency_mhz: not an answer to solve for (power_w, higher_ft, higher_m, lower_ft, "
       "lower_m, tx_gain_dbi, rx_gain_dbi, tx_line_loss_db, tx_extra_loss_db, rx_line_loss_db, "
       "rx_extra_loss_db, required_uv)\n"},
      {header + ",target_mi\n", "",
       "vhfrange: standard input: column 'target_mi' is the target of --solve\n"},
  };
  for (const auto& c : cases) {
    const Solve s = solve(c.input, c.solved);
    EXPECT_EQ(s.status, batch_usage_error) << c.message;
    EXPECT_EQ(s.err, c.message);
    EXPECT_EQ(s.text, "");
  }
}

// A height in metres is answered in metres and reads back, as a higher_m
// cell, as the height in feet the walk finds.
TEST(Solve, HeightInMetres) {
  std::vector<std::string> header = names;
  header[2] = "higher_m";
  std::vector<std::string> cells = readme_link;
  cells[2] = "";
  header.push_back("target_mi");
  cells.push_back("100");
  const Solve s = solve(joined_cells(header) + "\n" + joined_cells(cells) + "\n", "higher_m");
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err;
  const Single walked = least_reaching("higher_ft", readme_link, 1, 100.0F, miles_at_least("100"));
  const std::string text = s.field(1, "needed_higher_m_50");
  EXPECT_EQ(read_back(text, true), walked) << text << " for " << walked << " ft";
  // Feet from metres: about 0.3 of the feet.
  EXPECT_LT(std::abs(std::strtod(text.c_str(), nullptr) - static_cast<double>(walked) * 0.3048), 1e-3);
}

// JSON Lines: the answers as numbers, what a row lacks as null.
TEST(Solve, JsonLines) {
  const Solve s = solve(solve_input("higher_ft", "target_mi", "20000"), "higher_ft", BatchFormat::Json);
  ASSERT_EQ(s.status, batch_all_rows_computed) << s.err;
  EXPECT_NE(s.text.find("\"antennas\":\"both-higher\",\"sigma_db\":8.68322,\"needed_higher_ft_50\":"), std::string::npos)
      << s.text;
  EXPECT_NE(s.text.find("\"needed_higher_ft_99_9\":null,\"solve_note\":\"75 %: below"), std::string::npos) << s.text;
  EXPECT_NE(s.text.find(",\"error\":null}\n"), std::string::npos) << s.text;
}

// The shortest text the cell reader stores as the value, with digits
// enough and no more.
TEST(Solve, AnswerTexts) {
  const struct {
    Single value;
    bool metres;
    const char* text;
  } cases[] = {
      {100.0F, false, "100"},        {0.5F, false, "0.5"},     {-24.5F, false, "-24.5"},
      {single("99.988815"), false, "99.988815"}, {1E20F, false, "1e+20"}, {std::nextafter(0.0F, 1.0F), false, "1e-45"},
      {3.40282347e38F, false, "3.4028235e+38"},  {0.0F, false, "0"},     {-0.0F, false, "0"},
      {100.0F, true, "30.48"},       {50.0F, true, "15.24"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer_text(c.value, c.metres), c.text) << c.value;
    EXPECT_EQ(read_back(answer_text(c.value, c.metres), c.metres), c.value) << c.value;
  }
}

// Every answer solved on the README's link, in CSV and in JSON Lines: the
// same values, each JSON member as its CSV cell (what the file gave and the
// words as strings, the numbers as numbers, an empty cell as null), and
// each answer read back as the Single a brute-force walk finds.
TEST(Solve, EveryAnswerInCsvAndJsonLines) {
  const struct {
    const char* name;
    std::size_t column;     // in `names`
    bool metres;            // a height in metres
    bool least;
    float start;  // a value that reaches, for the walk
  } cases[] = {
      {"power_w", 4, false, true, 1000},          {"higher_ft", 2, false, true, 1000},
      {"higher_m", 2, true, true, 1000},         {"lower_ft", 3, false, true, 500},
      {"lower_m", 3, true, true, 500},           {"tx_gain_dbi", 5, false, true, 50},
      {"rx_gain_dbi", 8, false, true, 50},        {"tx_line_loss_db", 6, false, false, 1},
      {"tx_extra_loss_db", 7, false, false, 0.5}, {"rx_line_loss_db", 9, false, false, 1},
      {"rx_extra_loss_db", 10, false, false, 0.5}, {"required_uv", 11, false, false, 0.25},
  };
  for (const auto& c : cases) {
    std::vector<std::string> header = names;
    if (c.metres) header[c.column] = c.name;
    std::vector<std::string> cells = readme_link;
    cells[c.column] = "";
    header.push_back("target_mi");
    cells.push_back("40");
    const std::string input = joined_cells(header) + "\n" + joined_cells(cells) + "\n";
    const Solve csv = solve(input, c.name);
    const Solve json = solve(input, c.name, BatchFormat::Json);
    ASSERT_EQ(csv.status, batch_all_rows_computed) << c.name << ": " << csv.err << csv.text;
    ASSERT_EQ(json.status, batch_all_rows_computed) << c.name << ": " << json.err;
    ASSERT_EQ(csv.lines.size(), 2U) << c.name;
    std::string expected = "{";
    for (std::size_t i = 0; i < csv.lines[0].size(); ++i) {
      const std::string& column = csv.lines[0][i];
      const std::string& cell = csv.lines[1][i];
      const bool given = i < header.size() || column == "antennas" || column == "solve_note" || column == "error";
      expected += (i == 0 ? "\"" : ",\"") + column + "\":";
      if (cell.empty() && !(i < header.size()))
        expected += "null";
      else
        expected += given ? "\"" + cell + "\"" : cell;
    }
    expected += "}\n";
    EXPECT_EQ(json.text, expected) << c.name;

    // The 95 % answer is the Single the walk finds from the link's own
    // value, in feet for a height in metres.
    const std::string walked_name = c.metres ? names[c.column] : c.name;
    const Single walked = c.least ? least_reaching(walked_name, readme_link, 4, c.start, miles_at_least("40"))
                                  : greatest_reaching(walked_name, readme_link, 4, c.start, miles_at_least("40"));
    EXPECT_EQ(read_back(csv.field(1, std::string("needed_") + c.name + "_95"), c.metres), walked)
        << c.name;
  }
}
