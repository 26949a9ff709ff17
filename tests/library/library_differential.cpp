// The C library against the program's --batch on the same seeded rows:
// the text entry on rows of the shared generator (every form a cell may
// take, faults, cells that are not numbers, derived antenna cases), and the
// numeric entry on rows of exact binary fractions, where a cell's text and
// its double are one number (heights in metres there).  Every field bit for
// bit: the batch's shortest texts read back with strtof, faults by number
// and place, the error text as the batch words it.
//
// VHF_PROGRAM names the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

#include "batch/csv_reader.h"
#include "batch_fixture.h"
#include "library/vhfrange.h"
#include "link_generator.h"

extern char** environ;

namespace {

using namespace vhf;
using namespace vhf::testgen;

constexpr std::uint64_t seed = 20261225;
// 10^4 rows; the build may ask for fewer where each calculation is slow
// (the emulated cross build).
#ifndef VHF_LIBRARY_ROWS
#define VHF_LIBRARY_ROWS 10000
#endif
constexpr std::uint64_t rows = VHF_LIBRARY_ROWS;

std::uint32_t bits_of(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The case as the batch's antennas cell names it; empty to leave it to the
// heights.
const char* case_cell(int antennas) { return antennas == 0 ? "" : antennas_name(antennas); }

// Every seventh row leaves its case to the heights.
int antennas_given(std::uint64_t i, const GeneratedLink& link) { return i % 7 == 3 ? 0 : link.antennas; }

std::string batch_input(const std::vector<GeneratedLink>& links, bool metres) {
  std::string input = metres ? "_index,antennas,frequency_mhz,higher_m,lower_m"
                             : "_index,antennas,frequency_mhz,higher_ft,lower_ft";
  input += ",power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,"
           "required_uv\n";
  for (std::size_t i = 0; i < links.size(); ++i) {
    input.append(std::to_string(i)).append(",").append(case_cell(antennas_given(i, links[i])));
    for (const std::string* answer : answers_of(links[i])) input.append(",").append(csv_cell(*answer));
    input.append("\n");
  }
  return input;
}

// The batch's output, each row's cells by column name.
struct BatchTable {
  std::map<std::string, std::size_t> columns;
  std::vector<std::vector<std::string>> rows;
  const std::string& cell(std::size_t row, const std::string& name) const {
    static const std::string absent = "(no such column)";
    const auto c = columns.find(name);
    return c == columns.end() || c->second >= rows[row].size() ? absent : rows[row][c->second];
  }
};

BatchTable run_batch(const std::string& input) {
  const int in = memory_file(input);
  const int out = memory_file("");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  std::string program = std::getenv("VHF_PROGRAM");
  std::string option = "--batch";
  char* argv[] = {program.data(), option.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  BatchTable table;
  CsvReader reader;
  reader.fd = memory_file(file_contents(out));
  CsvRecord record;
  if (read_record(reader, record))
    for (std::size_t i = 0; i < field_count(record); ++i) table.columns[std::string(field(record, i))] = i;
  while (read_record(reader, record)) {
    auto& cells = table.rows.emplace_back();
    for (std::size_t i = 0; i < field_count(record); ++i) cells.emplace_back(field(record, i));
  }
  close(reader.fd);
  close(in);
  close(out);
  return table;
}

const char* level_suffix[] = {"50", "75", "90", "95", "99", "99_9"};

struct Seen {
  int computed = 0, faulted = 0, bad_cells = 0;
};

// Whether a row's error is a fault's sentence, "illegal function call (5)
// at 321: ...", lower-case words and then the number and the place; the
// cells' complaints name a column, whose name has an underscore.  Read by
// hand: std::regex doubled this file's compile time (10 s against 5 s).
bool fault_sentence(const std::string& error, int& number, int& site) {
  std::size_t at = error.find_first_not_of("abcdefghijklmnopqrstuvwxyz ");
  if (at == 0 || at == std::string::npos || error[at - 1] != ' ') return false;
  const auto expect = [&](std::string_view text) {
    if (error.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  const auto digits = [&](int& value) {
    const std::size_t from = at;
    value = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9') value = value * 10 + (error[at++] - '0');
    return at > from;
  };
  return expect("(") && digits(number) && expect(") at ") && digits(site) && expect(": ");
}

// One result against its batch row.
void expect_row(const vhf_result& r, const BatchTable& table, std::size_t i, Seen& seen) {
  const auto cell = [&](const std::string& name) -> const std::string& { return table.cell(i, name); };
  const std::string& error = cell("error");
  SCOPED_TRACE("row " + std::to_string(i) + ": " + error);
  EXPECT_EQ(r.message, error.substr(0, sizeof r.message - 1));
  int fault = 0, site = 0;
  if (error.empty()) {
    ++seen.computed;
    EXPECT_EQ(r.status, VHF_OK);
  } else if (fault_sentence(error, fault, site)) {
    ++seen.faulted;
    EXPECT_EQ(r.status, VHF_FAULT);
    EXPECT_EQ(r.fault, fault);
    EXPECT_EQ(r.fault_site, site);
  } else {
    ++seen.bad_cells;
    EXPECT_EQ(r.status, VHF_BAD_CELL);
    EXPECT_NE(r.bad_cells, 0U);
  }
  if (r.status != VHF_BAD_CELL) {
    EXPECT_EQ(case_cell(r.antennas), cell("antennas"));
  }
  const auto expect_value = [&](const std::string& name, bool known, float value) {
    const std::string& text = cell(name);
    EXPECT_EQ(text.empty(), !known) << name;
    if (known) {
      EXPECT_EQ(bits_of(value), bits_of(std::strtof(text.c_str(), nullptr))) << name << " = " << text;
    } else {
      EXPECT_TRUE(std::isnan(value)) << name;
    }
  };
  expect_value("sigma_db", (r.known & VHF_KNOWN_SIGMA) != 0, r.sigma_db);
  expect_value("allowable_loss_db", (r.known & VHF_KNOWN_ALLOWABLE_LOSS) != 0, r.allowable_loss_db);
  if ((r.known & VHF_KNOWN_LEVEL_LOSSES) != 0) {
    EXPECT_EQ(bits_of(r.level_loss_db[0]), bits_of(r.allowable_loss_db));
  }
  for (int k = 0; k < VHF_LEVEL_COUNT; ++k) {
    const bool reached = k < r.levels_done;
    expect_value(std::string("range_mi_") + level_suffix[k], reached, r.range_mi[k]);
    const char* limit = r.limit[k] == VHF_LIMIT_FREE_SPACE     ? "free-space"
                        : r.limit[k] == VHF_LIMIT_FOURTH_POWER ? "fourth-power"
                                                               : "";
    EXPECT_EQ(limit, cell(std::string("limit_") + level_suffix[k])) << "level " << k + 1;
    EXPECT_EQ(r.limit[k] != VHF_LIMIT_NOT_REACHED, reached);
  }
}

bool too_many_failures() {
  return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > 50;
}

vhf_text_answers text_answers(const GeneratedLink& link, int antennas, std::uint32_t units) {
  vhf_text_answers a{};
  a.size = sizeof a;
  a.antennas = antennas;
  a.units = units;
  const auto answers = answers_of(link);
  for (int k = 0; k < VHF_ANSWER_COUNT; ++k) a.cell[k] = answers[static_cast<std::size_t>(k)]->c_str();
  return a;
}

vhf_result empty_result() {
  vhf_result r{};
  r.size = sizeof r;
  return r;
}

}  // namespace

TEST(LibraryDifferential, TextEntryGivesTheBatchBits) {
  ASSERT_NE(std::getenv("VHF_PROGRAM"), nullptr);
  std::vector<GeneratedLink> links;
  for (std::uint64_t i = 0; i < rows; ++i) links.push_back(generate_link(seed, i));
  const BatchTable table = run_batch(batch_input(links, false));
  ASSERT_EQ(table.rows.size(), rows);
  Seen seen;
  for (std::size_t i = 0; i < rows && !too_many_failures(); ++i) {
    const vhf_text_answers a = text_answers(links[i], antennas_given(i, links[i]), 0);
    vhf_result r = empty_result();
    EXPECT_EQ(vhf_compute(&a, &r), r.status);
    expect_row(r, table, i, seen);
  }
  // The generator's mix, so that every way a row can end was compared.
  EXPECT_GT(seen.computed, static_cast<int>(rows / 3));
  EXPECT_GT(seen.faulted, static_cast<int>(rows / 50));
  EXPECT_GT(seen.bad_cells, static_cast<int>(rows / 100));
}

TEST(LibraryDifferential, NumericEntryOnBinaryFractionsGivesTheBatchBits) {
  std::vector<GeneratedLink> links;
  for (std::uint64_t i = 0; i < rows; ++i) links.push_back(binary_fraction_link(seed, i));
  const BatchTable table = run_batch(batch_input(links, true));
  ASSERT_EQ(table.rows.size(), rows);
  Seen seen;
  std::vector<vhf_answers> numeric(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    vhf_answers& a = numeric[i];
    a.size = sizeof a;
    a.antennas = antennas_given(i, links[i]);
    a.units = VHF_HIGHER_IN_METRES | VHF_LOWER_IN_METRES;
    const auto answers = answers_of(links[i]);
    for (int k = 0; k < VHF_ANSWER_COUNT; ++k) {
      a.value[k] = std::strtod(answers[static_cast<std::size_t>(k)]->c_str(), nullptr);
      ASSERT_EQ(a.value[k] * 1024, std::floor(a.value[k] * 1024)) << *answers[static_cast<std::size_t>(k)];
    }
  }
  std::vector<vhf_result> many(rows, empty_result());
  ASSERT_EQ(vhf_compute_values_array(numeric.data(), many.data(), rows), VHF_OK);
  for (std::size_t i = 0; i < rows && !too_many_failures(); ++i) {
    vhf_result r = empty_result();
    EXPECT_EQ(vhf_compute_values(&numeric[i], &r), r.status);
    expect_row(r, table, i, seen);
    // The array call and the single one fill the same bytes, the text
    // entry the same values.
    EXPECT_EQ(std::memcmp(&r, &many[i], sizeof r), 0);
    const vhf_text_answers t = text_answers(links[i], numeric[i].antennas, numeric[i].units);
    vhf_result from_text = empty_result();
    vhf_compute(&t, &from_text);
    EXPECT_EQ(std::memcmp(&r, &from_text, sizeof r), 0);
  }
  EXPECT_GT(seen.computed, static_cast<int>(rows / 2));
  EXPECT_GT(seen.faulted, static_cast<int>(rows / 50));
}
