// --solve on the seeded random links, every answer it can find, held to
// the ordinary forward batch and never to the solver's own code:
// - each printed answer reads back, through the batch's cell reader, as a
//   Single that reaches the target in a forward row, while its neighbour
//   on the other side falls short or faults (and, for an answer that is
//   the interval's end, faults or leaves the domain);
// - no text of fewer digits reads back as that Single;
// - no row reports calculations out of shape (not one interval, a range
//   that turns back).
// And the shape itself on adjacent Singles of random rows: at no level
// does the range move against the answer from one Single to the next.
// VHF_SOLVE_ROWS rows and VHF_SOLVE_PAIRS pairs per answer (ctest sets
// them; docs/TESTING.md has the full-size command).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_columns.h"
#include "batch/batch_row.h"
#include "batch/batch_run.h"
#include "batch/csv_reader.h"
#include "batch_fixture.h"
#include "calc/link_budget.h"
#include "numbers/program_end.h"
#include "tests/link_generator.h"

using namespace vhf;
using namespace vhf::testgen;

namespace {

constexpr std::uint64_t seed = 23;

std::uint64_t count_from(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtoull(text, nullptr, 10) : otherwise;
}

struct Name {
  const char* column;
  int generated;  // its index in answer_columns
  bool metres;
  bool grows;      // more of it reaches farther
  bool any_sign;   // may be negative
};
const Name solvable[] = {
    {"power_w", 3, false, true, false},           {"higher_ft", 1, false, true, false},
    {"higher_m", 1, true, true, false},           {"lower_ft", 2, false, true, false},
    {"lower_m", 2, true, true, false},            {"tx_gain_dbi", 4, false, true, true},
    {"rx_gain_dbi", 7, false, true, true},        {"tx_line_loss_db", 5, false, false, true},
    {"tx_extra_loss_db", 6, false, false, true},  {"rx_line_loss_db", 8, false, false, true},
    {"rx_extra_loss_db", 9, false, false, true},  {"required_uv", 10, false, false, false},
};

// A table as CSV.
using Row = std::vector<std::string>;
std::string csv(const Row& header, const std::vector<Row>& rows) {
  std::string text;
  const auto line = [&text](const Row& r) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (i > 0) text += ',';
      text += csv_cell(r[i]);
    }
    text += "\n";
  };
  line(header);
  for (const Row& r : rows) line(r);
  return text;
}

// A batch run in memory, its output read back as a table.
struct Table {
  int status = -1;
  std::string err;
  Row header;
  std::vector<Row> rows;
  std::size_t column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};
Table run(const std::string& input, const std::string& solve = "") {
  BatchOptions options;
  options.solve = solve;
  const int in = memory_file(input);
  const int out = memory_file("");
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  Table t;
  t.status = run_batch(options, in, out, err);
  std::fclose(err);
  t.err.assign(err_text, err_size);
  std::free(err_text);
  CsvReader reader;
  reader.fd = out;
  lseek(out, 0, SEEK_SET);
  CsvRecord record;
  bool first = true;
  while (read_record(reader, record)) {
    Row fields;
    for (std::size_t i = 0; i < field_count(record); ++i) fields.emplace_back(field(record, i));
    if (first)
      t.header = fields;
    else
      t.rows.push_back(fields);
    first = false;
  }
  close(in);
  close(out);
  return t;
}

// The batch's cell reader and the answer's store, as a forward row reads a
// cell; false where it does not read or does not store.
bool read_cell(const std::string& text, bool in_metres, Single& value) {
  Extended number = 0;
  std::string problem;
  if (!read_number_cell(text, "", number, problem)) return false;
  reset_faults();
  value = store_single(answer_as_asked(number, in_metres));
  const bool fault = pending_fault() != 0;
  reset_faults();
  return !fault;
}

bool reads_as(const std::string& text, bool in_metres, Single value) {
  Single stored = 0;
  return read_cell(text, in_metres, stored) && stored == value;
}

// A text that reads as exactly `value` (feet, written in metres when
// `in_metres`): nine digits, well inside the Single's rounding interval,
// and fewer characters than the reader's limit of eighteen digits.
std::string exact_text(Single value, bool in_metres) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value) * (in_metres ? 0.3048 : 1.0));
  EXPECT_TRUE(reads_as(text, in_metres, value)) << text;
  return text;
}

// The significant digits of a printed number: its digits without the
// zeros before the first other one and after the last.
int significant_digits(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits += c;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return static_cast<int>(digits.size());
}

// No decimal of fewer digits reads as `value`: the ones nearest it, and
// their neighbours, at one digit fewer than `text` has.
void expect_shortest(const std::string& text, bool in_metres, Single value) {
  const int digits = significant_digits(text);
  if (digits <= 1) return;
  const double wanted = static_cast<double>(value) * (in_metres ? 0.3048 : 1.0);
  char nearest[64];
  std::snprintf(nearest, sizeof nearest, "%.*e", digits - 2, wanted);
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(std::strtod(nearest, nullptr)))) - (digits - 2));
  for (const int step : {-1, 0, 1}) {
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*e", digits - 2, std::strtod(nearest, nullptr) + step * unit);
    EXPECT_FALSE(reads_as(shorter, in_metres, value)) << text << " is not the shortest: " << shorter;
  }
}

// Strings here are built by appends: GCC's -O3 takes some string sums for
// overlapping copies.
std::string level_column(const std::string& prefix, int k) {
  std::string name = prefix;
  for (const char* c = reliability_levels[static_cast<std::size_t>(k)].percent_label; *c != '\0'; ++c)
    name += *c == '.' ? '_' : *c;
  return name;
}

// The part of a note about one level ("95 %: ..."), or empty.
std::string level_note(const std::string& note, int k) {
  std::string start = reliability_levels[static_cast<std::size_t>(k)].percent_label;
  start += " %: ";
  for (std::size_t at = 0; at < note.size();) {
    const std::size_t end = std::min(note.find("; ", at), note.size());
    if (note.compare(at, start.size(), start) == 0) return note.substr(at, end - at);
    at = end + 2;
  }
  return {};
}

struct Counts {
  int answers = 0, ends = 0, unreachable = 0, errors = 0;
};

void check_name(const Name& name, std::uint64_t rows) {
  Row header = {"antennas"};
  for (const char* c : answer_columns) header.emplace_back(c);
  if (name.metres) header[static_cast<std::size_t>(name.generated) + 1] = name.column;
  const std::size_t solved = static_cast<std::size_t>(name.generated) + 1;

  // The links as generated, forward, for targets near their own ranges.
  std::vector<Row> links;
  for (std::uint64_t i = 0; i < rows; ++i) {
    const GeneratedLink link = generate_link(seed, i);
    Row r = {antennas_name(link.antennas)};
    for (const std::string* a : answers_of(link)) r.push_back(*a);
    links.push_back(r);
  }
  Row forward_header = header;
  forward_header[solved] = answer_columns[static_cast<std::size_t>(name.generated)];
  const Table own = run(csv(forward_header, links));
  ASSERT_EQ(own.rows.size(), rows) << own.err;

  // Half the rows in miles, half in kilometres: one file each.
  std::mt19937_64 random(seed ^ static_cast<std::uint64_t>(name.generated) * 7919U);
  for (const bool km : {false, true}) {
    Row solve_header = header;
    solve_header.emplace_back(km ? "target_km" : "target_mi");
    std::vector<Row> inputs;
    std::vector<std::size_t> link_of;
    for (std::size_t i = km ? 1 : 0; i < links.size(); i += 2) {
      Row r = links[i];
      r[solved] = "";
      const int k = static_cast<int>(random() % 6);
      const std::string own_range = own.rows[i][own.column(level_column("range_mi_", k))];
      double miles = own_range.empty() ? static_cast<double>(1 + random() % 300) : std::strtod(own_range.c_str(), nullptr);
      miles *= 0.5 + static_cast<double>(random() % 1501) / 1000.0;
      if (miles <= 0.01) miles = 0.01 + static_cast<double>(random() % 100);
      char target[64];
      std::snprintf(target, sizeof target, km ? "%.3f" : "%.2f", km ? miles * 1.609344 : miles);
      r.emplace_back(target);
      inputs.push_back(r);
      link_of.push_back(i);
    }
    const Table solve = run(csv(solve_header, inputs), name.column);
    ASSERT_EQ(solve.rows.size(), inputs.size()) << solve.err;

    // Each answer and its neighbour, as forward rows.
    struct Check {
      std::size_t input;
      int level;
      bool neighbour;
      bool end;  // the neighbour must not compute the level
    };
    std::vector<Check> checks;
    std::vector<Row> forward_rows;
    Counts counts;
    const std::size_t note_column = solve.column("solve_note");
    const std::size_t error_column = solve.column("error");
    for (std::size_t r = 0; r < solve.rows.size(); ++r) {
      const std::string& error = solve.rows[r][error_column];
      EXPECT_EQ(error.find("one interval"), std::string::npos) << name.column << ": " << error << "\n" << csv(solve_header, {inputs[r]});
      EXPECT_EQ(error.find("one way"), std::string::npos) << name.column << ": " << error << "\n" << csv(solve_header, {inputs[r]});
      if (!error.empty()) ++counts.errors;
      for (int k = 0; k < 6; ++k) {
        std::string prefix = "needed_";
        prefix += name.column;
        prefix += '_';
        const std::string text = solve.rows[r][solve.column(level_column(prefix, k))];
        const std::string note = level_note(solve.rows[r][note_column], k);
        if (text.empty()) {
          if (note.find("below the target") != std::string::npos)
            ++counts.unreachable;
          else
            EXPECT_FALSE(error.empty()) << name.column << " row " << r << " level " << k << ": no answer, no note";
          continue;
        }
        Single value = 0;
        ASSERT_TRUE(read_cell(text, name.metres, value)) << name.column << ": " << text;
        expect_shortest(text, name.metres, value);
        ++counts.answers;
        const bool end = note.find("every") != std::string::npos;
        counts.ends += end ? 1 : 0;
        Row row = links[link_of[r]];
        row[solved] = text;
        forward_rows.push_back(row);
        checks.push_back({r, k, false, false});
        const Single beyond = std::nextafter(value, name.grows ? -INFINITY : INFINITY);
        const bool outside = !std::isfinite(beyond) || (!name.any_sign && beyond <= 0);
        if (outside) continue;
        row[solved] = exact_text(beyond, name.metres);
        forward_rows.push_back(row);
        checks.push_back({r, k, true, end});
      }
    }
    const Table forward = run(csv(header, forward_rows));
    ASSERT_EQ(forward.rows.size(), forward_rows.size()) << forward.err;
    for (std::size_t c = 0; c < checks.size(); ++c) {
      const Check& check = checks[c];
      const Row& out = forward.rows[c];
      const std::string range = out[forward.column(level_column("range_mi_", check.level))];
      const std::string& target = inputs[check.input].back();
      bool reached = false;
      if (!range.empty()) {
        const Single miles = std::strtof(range.c_str(), nullptr);
        Extended t = 0;
        std::string problem;
        EXPECT_TRUE(read_number_cell(target, "target", t, problem));
        reached = km ? static_cast<double>(miles) * 1.609344 >= static_cast<double>(t) : miles >= store_single(t);
      }
      std::ostringstream where;
      where << name.column << " row " << check.input << " level " << check.level << " target " << target << ": "
            << forward_rows[c][solved] << " gives " << range << " " << out.back();
      if (!check.neighbour)
        EXPECT_TRUE(reached) << where.str();
      else if (check.end)
        EXPECT_TRUE(range.empty()) << where.str() << " (the interval's end)";
      else
        EXPECT_FALSE(reached) << where.str() << " (the neighbour)";
    }
    std::printf("%s, %s: %zu rows, %d answers (%d at the interval's end), %d levels unreachable, %d row errors\n",
                name.column, km ? "km" : "miles", inputs.size(), counts.answers, counts.ends, counts.unreachable,
                counts.errors);
  }
}

// A key per Single: its bit pattern, negated for a negative one.
Single single_of_key(std::int64_t key) {
  const std::uint32_t bits =
      key >= 0 ? static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(-key) | 0x80000000U;
  Single s;
  std::memcpy(&s, &bits, sizeof s);
  return s;
}
std::int64_t key_of(Single s) {
  std::uint32_t bits;
  std::memcpy(&bits, &s, sizeof bits);
  const auto magnitude = static_cast<std::int64_t>(bits & 0x7FFFFFFFU);
  return (bits & 0x80000000U) != 0 ? -magnitude : magnitude;
}

}  // namespace

TEST(SolveProperties, EveryAnswerReachesAndItsNeighbourDoesNot) {
  const std::uint64_t rows = count_from("VHF_SOLVE_ROWS", 200);
  for (const Name& name : solvable) check_name(name, rows);
}

// The row's own calculation on a Single and the next one up: at every
// level both compute, the range moves with the answer.  Half the pairs lie
// anywhere in the domain, half near the value the link had.
namespace {

// The links the adjacent Singles are tried on, read as the forward batch
// reads them, and each answer as stored.
constexpr std::uint64_t pool = 1000;
void read_pool(std::vector<RowAnswers>& links, std::vector<Single> (&generated)[11]) {
  Row header = {"antennas"};
  for (const char* c : answer_columns) header.emplace_back(c);
  std::vector<Row> cells;
  for (std::uint64_t i = 0; i < pool; ++i) {
    const GeneratedLink link = generate_link(seed + 1, i);
    Row r = {antennas_name(link.antennas)};
    for (const std::string* a : answers_of(link)) r.push_back(*a);
    cells.push_back(r);
  }
  // Read as the forward batch reads them.
  CsvReader reader;
  reader.fd = memory_file(csv(header, cells));
  CsvRecord record;
  BatchLayout layout;
  std::string complaint;
  ASSERT_TRUE(read_record(reader, record));
  ASSERT_TRUE(read_layout(record, {}, layout, complaint)) << complaint;
  while (read_record(reader, record)) {
    RowAnswers answers;
    std::string error;
    read_row_answers(layout, record, answers, error);
    links.push_back(answers);
    for (std::size_t a = 0; a < 11; ++a) {
      reset_faults();
      generated[a].push_back(store_single(answers.values[a]));
      reset_faults();
    }
  }
  close(reader.fd);
}

// A random key of the answer's domain: half anywhere in it, half near the
// value the link had; `room` keys above it stay in the domain.
std::int64_t random_key(std::mt19937_64& random, std::uint64_t p, const Name& name, Single generated,
                        std::int64_t room) {
  const std::int64_t low = name.any_sign ? -0x7F7FFFFF : 1;
  std::int64_t key;
  if (p % 2 == 0 || !std::isfinite(generated)) {
    key = low + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(0x7F7FFFFF - low));
  } else {
    key = key_of(generated) + static_cast<std::int64_t>(random() % 2000001) - 1000000;
  }
  return std::clamp<std::int64_t>(key, low, 0x7F7FFFFF - room);
}

// What a row's ranges are computed from once its margins are known: the
// frequency, the antenna case, each height through its logarithm and
// every level's margin; or the fault that ended the row before them.  The
// logarithm is taken only of the height that `solved` names: the other one
// is the same in every calculation of a run, as its own Single.
struct RangeInputs {
  std::array<std::uint32_t, 10> bits{};
  int logarithm_fault = 0;
  int fault_number = 0, fault_site = 0;
  bool operator==(const RangeInputs&) const = default;
};

std::uint32_t bits_of(Single s) {
  std::uint32_t bits;
  std::memcpy(&bits, &s, sizeof bits);
  return bits;
}

RangeInputs range_inputs(const RowOutcome& out, std::size_t solved) {
  RangeInputs r;
  if (!out.margins_known) {
    r.fault_number = out.fault_number;
    r.fault_site = out.fault_site;
    return r;
  }
  r.bits = {bits_of(out.inputs.frequency_mhz), bits_of(out.inputs.antenna_case)};
  reset_faults();
  try {
    const auto height = [solved](Single feet, Answer which) {
      return bits_of(solved == static_cast<std::size_t>(which) ? log10_of(feet) : feet);
    };
    r.bits[2] = height(out.inputs.higher_antenna_ft, Answer::HigherAntenna);
    r.bits[3] = height(out.inputs.lower_antenna_ft, Answer::LowerAntenna);
    r.logarithm_fault = pending_fault();
  } catch (const ProgramEnd& end) {
    r.logarithm_fault = end.fault_number;
  }
  reset_faults();
  for (std::size_t k = 1; k <= 6; ++k) r.bits[3 + k] = bits_of(out.results.loss_at_level[k]);
  return r;
}

}  // namespace

TEST(SolveProperties, AdjacentSinglesNeverReverse) {
  const std::uint64_t pairs = count_from("VHF_SOLVE_PAIRS", 10000);
  std::vector<RowAnswers> links;
  std::vector<Single> generated[11];
  read_pool(links, generated);
  ASSERT_EQ(links.size(), pool);

  std::mt19937_64 random(seed);
  for (const Name& name : solvable) {
    if (name.metres) continue;  // the same Singles as in feet
    const auto a = static_cast<std::size_t>(name.generated);
    std::uint64_t compared = 0;
    for (std::uint64_t p = 0; p < pairs; ++p) {
      const std::size_t l = random() % pool;
      const std::int64_t key = random_key(random, p, name, generated[a][l], 1);
      RowAnswers answers = links[l];
      answers.values[a] = widen(single_of_key(key));
      const RowOutcome below = compute_row(answers);
      answers.values[a] = widen(single_of_key(key + 1));
      const RowOutcome above = compute_row(answers);
      for (std::size_t k = 1; k <= 6; ++k) {
        if (below.levels_done < static_cast<int>(k) || above.levels_done < static_cast<int>(k)) break;
        ++compared;
        const Single lo = below.results.range_miles[k], hi = above.results.range_miles[k];
        ASSERT_TRUE(name.grows ? lo <= hi : lo >= hi)
            << name.column << " link " << l << " level " << k << ": " << static_cast<double>(single_of_key(key))
            << " gives " << lo << ", the next Single " << hi;
      }
    }
    std::printf("%s: %llu pairs, %llu level ranges compared\n", name.column, static_cast<unsigned long long>(pairs),
                static_cast<unsigned long long>(compared));
  }
}

// The same on runs of adjacent Singles, each Single against the one before
// it, VHF_SOLVE_RUN_PAIRS pairs per answer.  A range is a function of what
// the margins leave (RangeInputs), so a Single that leaves the same as the
// one before it has the same ranges and only the budget is worked out for
// it; one in 64 of those is calculated whole all the same, and must give
// the very ranges it was taken to give.
TEST(SolveProperties, RunsOfAdjacentSinglesNeverReverse) {
  const std::uint64_t pairs = count_from("VHF_SOLVE_RUN_PAIRS", 100000);
  constexpr std::int64_t run = 100;
  std::vector<RowAnswers> links;
  std::vector<Single> generated[11];
  read_pool(links, generated);
  ASSERT_EQ(links.size(), pool);

  std::mt19937_64 random(seed + 2);
  for (const Name& name : solvable) {
    if (name.metres) continue;  // the same Singles as in feet
    const auto a = static_cast<std::size_t>(name.generated);
    std::uint64_t done = 0, whole = 0, rechecked = 0, compared = 0;
    for (std::uint64_t r = 0; done < pairs; ++r) {
      const std::size_t l = random() % pool;
      const std::int64_t first = random_key(random, r, name, generated[a][l], run);
      RowAnswers answers = links[l];
      RowOutcome last;
      RangeInputs last_inputs;
      for (std::int64_t key = first; key <= first + run && done < pairs; ++key) {
        answers.values[a] = widen(single_of_key(key));
        const RangeInputs inputs = range_inputs(compute_budget(answers), a);
        const bool same = key > first && inputs == last_inputs;
        if (key > first) ++done;
        if (same) compared += static_cast<std::uint64_t>(last.levels_done);
        if (same && (done % 64) != 0) continue;
        const RowOutcome out = compute_row(answers);
        ++whole;
        ASSERT_TRUE(range_inputs(out, a) == inputs) << name.column << " link " << l << ": the budget alone and the whole "
                                                 << "calculation differ at " << single_of_key(key);
        const auto at = [&](std::int64_t k) { return static_cast<double>(single_of_key(k)); };
        if (same) {
          ++rechecked;
          ASSERT_EQ(out.levels_done, last.levels_done) << name.column << " link " << l << " at " << at(key);
          for (std::size_t k = 1; k <= static_cast<std::size_t>(out.levels_done); ++k)
            ASSERT_EQ(bits_of(out.results.range_miles[k]), bits_of(last.results.range_miles[k]))
                << name.column << " link " << l << " level " << k << ": " << at(key) << " leaves what " << at(key - 1)
                << " does, but not its range";
        } else if (key > first) {
          for (std::size_t k = 1; k <= 6; ++k) {
            if (last.levels_done < static_cast<int>(k) || out.levels_done < static_cast<int>(k)) break;
            ++compared;
            const Single lo = last.results.range_miles[k], hi = out.results.range_miles[k];
            ASSERT_TRUE(name.grows ? lo <= hi : lo >= hi)
                << name.column << " link " << l << " level " << k << ": " << at(key - 1) << " gives " << lo
                << ", the next Single " << hi;
          }
        }
        last = out;
        last_inputs = inputs;
      }
    }
    std::printf("%s: %llu pairs in runs, %llu calculated whole (%llu of them to hold a range taken as the same), "
                "%llu level ranges compared\n",
                name.column, static_cast<unsigned long long>(done), static_cast<unsigned long long>(whole),
                static_cast<unsigned long long>(rechecked), static_cast<unsigned long long>(compared));
  }
}
