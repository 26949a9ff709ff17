// The built program's --batch against two references on the same seeded
// links: the calculator run in this process in the order of work the
// questions take, and the dialogue itself reading the links as answer
// files.  Ranges are compared as Singles, bit for bit; faults by number and
// place.
//
// VHF_PROGRAM names the program; VHF_DIFFERENTIAL_ROWS the number of links
// (a tenth of them, at most 10^4, also go through the dialogue).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "batch/csv_reader.h"
#include "batch_fixture.h"
#include "calc/link_budget.h"
#include "calc/range_solver.h"
#include "console/reply_items.h"
#include "dialogue/results_screen.h"
#include "link_generator.h"
#include "numbers/faults.h"
#include "numbers/picture.h"
#include "numbers/program_end.h"

using namespace vhf;
using namespace vhf::testgen;

// Writes seeded links into one CSV input, runs the program's --batch on it and checks each output
// row against a Reference computed in this process; then it gives a share of the same links to the
// program's dialogue and checks the printed lines against the batch's rows. run_program starts the
// program for both halves, batch_table and BatchRow make its CSV addressable by column name, and
// expect_row_matches sets a row beside its Reference. The dialogue half takes its expected values
// from the batch's cells, so it relies on the first half having compared them. The calculator
// keeps fault state outside the Reference, so reference_of clears it around each link.
extern char** environ;

namespace {

// Fixed, so that a link number in a failure report can be found again; generate_link is given only
// this and the link's index.
constexpr std::uint64_t seed = 20261222;

// Text that is not a number gives 0 links, and the test then fails on its demand for more than
// count / 3 computed ones.
std::uint64_t link_count() {
  const char* rows = std::getenv("VHF_DIFFERENTIAL_ROWS");
  return rows != nullptr ? std::strtoull(rows, nullptr, 10) : 1000;
}

// Comparing bits tells -0 from 0, which == would not, and lets equal NaNs match; memcpy is the
// permitted way to read them.
std::uint32_t bits_of(Single s) {
  std::uint32_t b;
  std::memcpy(&b, &s, sizeof b);
  return b;
}

// ------------------------------------------------------------ the links

// Whether a cell is one number item and nothing else, by the grammar of
// the reply parser written out afresh: sign, digits with one point (18 at
// most, one at least), an exponent of E or D with digits, a scale within
// 306; or &, a radix letter, digits below the radix, 65535 at most.
bool one_number_item(const std::string& cell) {
  static const std::regex blanks_around("^[ \t\n]*(.*?)[ \t\n]*$");
  static const std::regex decimal("^[+-]?([0-9]*)(\\.([0-9]*))?([EeDd]([+-]?[0-9]+))?$");
  static const std::regex radix("^&([HhOoQqBb]?)([0-9A-Za-z]+)$");
  std::smatch m;
  // The lazy middle group leaves the trailing blanks to the last one. A line end inside the item
  // makes the match fail; m[1] is then empty and the cell is refused below.
  std::regex_match(cell, m, blanks_around);
  const std::string item = m[1];
  if (item.empty() || item.size() > 255) return false;
  if (std::regex_match(item, m, decimal)) {
    // Digits on both sides of the point count together: "12.50" has 4. The pattern alone would
    // also let "." or "E5" through, which have none.
    const std::size_t digits = m[1].length() + m[3].length();
    if (digits == 0 || digits > 18) return false;
    if (!m[4].matched) return true;
    std::string exponent = m[5];
    const bool negative = exponent[0] == '-';
    // Sign and leading zeros go, so "-007" leaves 7 and "+0" leaves nothing, read as 0 below. The
    // length check that follows keeps stol from throwing on a number too long for it.
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    if (exponent.size() > 6) return false;  // far beyond 306 either way
    const long magnitude = exponent.empty() ? 0 : std::stol(exponent);
    // The scale is the exponent less the digits after the point: "1.5E-305" gives -306 and is
    // taken, "1.25E-305" gives -307 and is not.
    const long scale = (negative ? -magnitude : magnitude) - static_cast<long>(m[3].length());
    return scale >= -306 && scale <= 306;
  }
  if (std::regex_match(item, m, radix)) {
    // No letter means octal, as O and Q do, so "&17" is 15. A lone "&B" also lands here, because
    // the pattern needs a digit and gives the B back as one; its value 11 is then refused.
    const char letter = m[1].length() == 0 ? 'O' : static_cast<char>(std::toupper(m[1].str()[0]));
    const int base = letter == 'H' ? 16 : letter == 'B' ? 2 : 8;
    long value = 0;
    for (const char ch : m[2].str()) {
      const int digit = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::toupper(ch) - 'A' + 10;
      if (digit >= base) return false;
      // The limit is tested after each digit, so value never grows far enough to overflow:
      // "&HFFFF" reaches 65535 and passes, "&H10000" reaches 65536 and fails.
      value = value * base + digit;
      if (value > 65535) return false;
    }
    return true;
  }
  return false;
}

// ------------------------------------------------------------ the calculator here

struct Reference {
  // What the batch row must show, including how far the calculation came. The two known flags and
  // levels_done say which cells are filled when a fault cuts it short; when readable is false,
  // only cell_readable means anything.
  bool readable = true;
  std::array<bool, 11> cell_readable{};
  int fault = 0;
  int site = 0;
  bool sigma_known = false;
  bool allowable_known = false;
  Single allowable_loss_db = 0;
  LinkInputs in;
  LevelResults out;
  int levels_done = 0;
};

// The check follows the store and carries the site of this question. A ProgramEnd that leaves here
// ends the try block in reference_of, so the later answers are never read.
Single stored(const std::string& typed, FaultSite site) {
  ReplyLine reply{typed, 0, static_cast<int>(typed.size())};
  const Single value = store_single(next_number_item(reply));
  statement_end_check(site);
  return value;
}

// Each answer stored as the question reads it, each conversion right after
// its answer, each additional loss added right after it is read.
Reference reference_of(const GeneratedLink& link) {
  Reference r;
  const auto answers = answers_of(link);
  // The loop goes on after a bad cell, because the batch's error must name each unreadable one.
  for (std::size_t a = 0; a < answers.size(); ++a) {
    r.cell_readable[a] = one_number_item(*answers[a]);
    r.readable = r.readable && r.cell_readable[a];
  }
  if (!r.readable) return r;
  // Cleared before the link and again after it, so that a fault in one link cannot be taken for a
  // fault in the next.
  reset_faults();
  LinkInputs& in = r.in;
  // The order of these statements decides which fault comes first and so which number and site are
  // expected; moving one can change the result for a link with two faults.
  try {
    in.frequency_mhz = stored(link.frequency_mhz, FaultSite::StoreFrequency);
    in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);
    // Set only once the statement before it has succeeded; if that throws, the flag stays false
    // and the batch's cell must be empty.
    r.sigma_known = true;
    in.antenna_case = static_cast<Single>(link.antennas);
    in.higher_antenna_ft = stored(link.higher_ft, FaultSite::StoreHigherAntenna);
    in.lower_antenna_ft = stored(link.lower_ft, FaultSite::StoreLowerAntenna);
    in.tx_power_dbm = watts_to_dbm(stored(link.power_w, FaultSite::StorePower));
    in.tx_gain_dbi = stored(link.tx_gain_dbi, FaultSite::StoreTxGain);
    in.tx_loss_db = stored(link.tx_line_loss_db, FaultSite::StoreTxLoss);
    const Single tx_extra = stored(link.tx_extra_loss_db, FaultSite::StoreTxExtraLoss);
    // The sum is formed in the wider type and rounded once to a Single. It has a site of its own,
    // apart from the reading of the extra loss.
    in.tx_loss_db = store_single(widen(tx_extra) + widen(in.tx_loss_db));
    statement_end_check(FaultSite::AddTxExtraLoss);
    in.rx_gain_dbi = stored(link.rx_gain_dbi, FaultSite::StoreRxGain);
    in.rx_loss_db = stored(link.rx_line_loss_db, FaultSite::StoreRxLoss);
    const Single rx_extra = stored(link.rx_extra_loss_db, FaultSite::StoreRxExtraLoss);
    in.rx_loss_db = store_single(widen(rx_extra) + widen(in.rx_loss_db));
    statement_end_check(FaultSite::AddRxExtraLoss);
    in.required_level_dbm = microvolts_to_dbm(stored(link.required_uv, FaultSite::StoreRequiredLevel));
    r.allowable_loss_db = compute_allowable_loss(in);
    r.allowable_known = true;
    margins_for_levels(r.allowable_loss_db, in.location_sigma_db, r.out);
    solve_ranges(in, r.out);
  } catch (const ProgramEnd& end) {
    r.fault = end.fault_number;
    r.site = end.fault_location;
  }
  reset_faults();
  // level_index stands one past the last finished level: 7 gives 6 levels done, 3 gives 2, and 0
  // is held at 0 by max.
  r.levels_done = std::max(0, array_index(r.out.level_index) - 1);
  return r;
}

// ------------------------------------------------------------ the program

struct Ran {
  int status = -1;
  std::string out, err;
};

Ran run_program(const std::vector<std::string>& args, const std::string& input) {
  // With files instead of pipes the child can write any amount while this process only waits; a
  // full pipe would block both.
  const int in = memory_file(input);
  const int out = memory_file("");
  const int err = memory_file("");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  // VHF_PROGRAM must be set, since a string cannot be made from a null pointer; the test asserts
  // it before the first call.
  std::vector<std::string> all = {std::getenv("VHF_PROGRAM")};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Ran ran;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A death by signal is told as shells tell it, 128 plus the signal's number, so signal 11
    // gives 139. If the program cannot be started, status stays -1.
    ran.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.out = file_contents(out);
  ran.err = file_contents(err);
  close(in);
  close(out);
  close(err);
  return ran;
}

// The batch output: the cells of each row, found by their column's name.
struct BatchTable {
  std::map<std::string, std::size_t> columns;
  std::vector<std::vector<std::string>> rows;
};

// A view of one row; the table must outlive it.
struct BatchRow {
  const BatchTable& table;
  std::size_t index;
  const std::string& operator[](const std::string& name) const {
    // Static because a reference to it is returned. A missing column or a short row thus gives
    // text that is not empty and fails the comparisons, instead of reading out of bounds.
    static const std::string absent = "(no such column)";
    const auto column = table.columns.find(name);
    const auto& cells = table.rows[index];
    return column == table.columns.end() || column->second >= cells.size() ? absent : cells[column->second];
  }
};

BatchTable batch_table(const std::string& csv) {
  BatchTable table;
  CsvReader reader;
  reader.fd = memory_file(csv);
  CsvRecord record;
  // The first record gives the column names and their positions. With no output at all the table
  // stays empty, and the test fails on the number of rows.
  if (read_record(reader, record))
    for (std::size_t i = 0; i < field_count(record); ++i) table.columns[std::string(field(record, i))] = i;
  while (read_record(reader, record)) {
    auto& cells = table.rows.emplace_back();
    for (std::size_t i = 0; i < field_count(record); ++i) cells.emplace_back(field(record, i));
  }
  close(reader.fd);
  return table;
}

struct Fault {
  int number = 0;
  int site = 0;
};
// Takes number and site from a message of the form "words (6) at 120: more", here 6 and 120. Any
// other text gives 0 and 0, which is also what a Reference without a fault holds.
Fault fault_in(const std::string& error) {
  static const std::regex fault("^[a-z ]+ \\(([0-9]+)\\) at ([0-9]+): ");
  std::smatch m;
  if (!std::regex_search(error, m, fault)) return {};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

// strtof rounds the decimal text to a Single in one step; going through a double could round twice
// and change the last bit.
Single read_back(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

const char* level_suffix[] = {"50", "75", "90", "95", "99", "99_9"};

// One link's batch row against its reference.
void expect_row_matches(std::uint64_t index, const GeneratedLink& link, const Reference& ref, const BatchRow& row) {
  SCOPED_TRACE("link " + std::to_string(index) + ": " + row["error"]);
  const std::string& error = row["error"];
  if (!ref.readable) {
    for (std::size_t a = 0; a < answer_columns.size(); ++a) {
      // The " in " before and the colon after keep a column name from being found inside a longer
      // one.
      const bool named = error.find(std::string(" in ") + answer_columns[a] + ":") != std::string::npos;
      EXPECT_EQ(named, !ref.cell_readable[a]) << answer_columns[a] << " = \"" << *answers_of(link)[a] << "\"";
    }
    EXPECT_EQ(row["sigma_db"], "");
    return;
  }
  const Fault f = fault_in(error);
  EXPECT_EQ(f.number, ref.fault);
  EXPECT_EQ(f.site, ref.site);
  // An error of another form also reads as fault 0, so a link without a fault needs this check
  // that the text is empty.
  if (ref.fault == 0) {
    EXPECT_EQ(error, "");
  }
  EXPECT_EQ(row["antennas"], antennas_name(link.antennas));
  EXPECT_EQ(row["sigma_db"].empty(), !ref.sigma_known);
  if (ref.sigma_known) {
    EXPECT_EQ(bits_of(read_back(row["sigma_db"])), bits_of(ref.in.location_sigma_db));
  }
  EXPECT_EQ(row["allowable_loss_db"].empty(), !ref.allowable_known);
  if (ref.allowable_known) {
    EXPECT_EQ(bits_of(read_back(row["allowable_loss_db"])), bits_of(ref.allowable_loss_db));
  }
  for (int level = 1; level <= 6; ++level) {
    const std::string& miles = row[std::string("range_mi_") + level_suffix[level - 1]];
    const std::string& limit = row[std::string("limit_") + level_suffix[level - 1]];
    // Levels finished before a fault must still be shown and the later ones left empty. A failure
    // here leaves this row only; the test goes on with the next.
    ASSERT_EQ(miles.empty(), level > ref.levels_done) << "level " << level;
    if (level > ref.levels_done) continue;
    // The text must carry enough digits to give back the same Single; nine significant digits
    // always do.
    EXPECT_EQ(bits_of(read_back(miles)), bits_of(ref.out.range_miles[level])) << "level " << level << ": " << miles;
    EXPECT_EQ(limit, free_space_limits(ref.out, level) ? "free-space" : "fourth-power");
  }
}

}  // namespace

TEST(BatchDifferential, ProgramAgainstTheCalculatorAndTheDialogue) {
  ASSERT_NE(std::getenv("VHF_PROGRAM"), nullptr) << "VHF_PROGRAM names the program to test";
  const std::uint64_t count = link_count();

  std::string input = batch_header();
  std::vector<GeneratedLink> links;
  links.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    links.push_back(generate_link(seed, i));
    input += batch_record(i, links.back());
  }
  const Ran batch = run_program({"--batch"}, input);
  EXPECT_EQ(batch.err, "");
  const BatchTable table = batch_table(batch.out);
  ASSERT_EQ(table.rows.size(), count);
  const auto rows = [&table](std::uint64_t i) { return BatchRow{table, static_cast<std::size_t>(i)}; };

  std::array<int, 3> seen{};  // computed, faulted, unreadable
  bool any_error = false;
  std::vector<Reference> refs;
  refs.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    refs.push_back(reference_of(links[i]));
    const Reference& ref = refs.back();
    ++seen[!ref.readable ? 2 : ref.fault != 0 ? 1 : 0];
    any_error = any_error || !ref.readable || ref.fault != 0;
    // Rows must come out in input order, because the row is fetched by position and this index is
    // the proof that it belongs to the link.
    ASSERT_EQ(rows(i)["_index"], std::to_string(i));
    expect_row_matches(i, links[i], ref, rows(i));
    if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > 50)
      FAIL() << "more than 50 mismatches; the rest are not compared";
  }
  // One link with an error makes the exit status 1, although a row is still written for each link.
  EXPECT_EQ(batch.status, any_error ? 1 : 0);
  std::printf("%llu links: %d computed, %d faulted, %d with a cell that is not a number\n",
              static_cast<unsigned long long>(count), seen[0], seen[1], seen[2]);
  // These two keep the comparison from becoming hollow if the generator changes: of 1000 links,
  // more than 333 must compute and more than 20 must fault.
  EXPECT_GT(seen[0], static_cast<int>(count / 3));
  EXPECT_GT(seen[1], static_cast<int>(count / 50));

  // The dialogue: answer files of successive readable links, each followed
  // by 1 (more calculations); a link that faults ends its file, as it ends
  // the program.  Each calculation's six result lines must be the batch's
  // ranges through the results pictures, and each fault report the batch's
  // fault.
  const std::uint64_t through_dialogue = std::min<std::uint64_t>(count / 10, 10000);
  std::uint64_t next = 0, done = 0, files = 0;
  while (done < through_dialogue && next < count) {
    std::string answers;
    std::vector<std::uint64_t> in_file;
    bool faulted = false;
    // A file ends at 200 links, at a fault, at the quota or when the links run out. Unreadable
    // links are passed over and do not count towards the quota.
    while (next < count && done < through_dialogue && in_file.size() < 200 && !faulted) {
      const std::uint64_t i = next++;
      if (!refs[i].readable) continue;
      for (const std::string& a : dialogue_answers(links[i])) answers += a + "\n";
      in_file.push_back(i);
      ++done;
      faulted = refs[i].fault != 0;
      if (!faulted) answers += "1\n";
    }
    if (!faulted) answers += "2\n";  // a last link that computed: quit at its menu
    ++files;
    const Ran dialogue = run_program({}, answers);
    // The dialogue exits with 0 even when a fault ends it, unlike the batch.
    EXPECT_EQ(dialogue.status, 0);
    std::vector<std::string> result_lines;
    std::string fault_line;
    for (std::size_t start = 0, end; (end = dialogue.out.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = dialogue.out.substr(start, end - start);
      if (line.starts_with("RANGE WITH ")) result_lines.push_back(line);
      if (line.starts_with("Error")) fault_line = line;
    }
    // Runs through the whole file's result lines, six for each computed link, so the third
    // computed link starts at 12.
    std::size_t at = 0;
    for (const std::uint64_t i : in_file) {
      SCOPED_TRACE("link " + std::to_string(i) + " through the dialogue");
      const BatchRow row = rows(i);
      if (refs[i].fault != 0) {
        const Fault f = fault_in(row["error"]);
        std::string report = "Error ";
        // The two blanks after the number and the one at the end belong to the report and are
        // compared too.
        report.append(std::to_string(f.number)).append("  at pgm-ctr: ").append(std::to_string(f.site)).append(" ");
        EXPECT_EQ(fault_line, report);
        continue;
      }
      for (int level = 1; level <= 6; ++level, ++at) {
        ASSERT_LT(at, result_lines.size());
        const Single miles = read_back(row[std::string("range_mi_") + level_suffix[level - 1]]);
        // The dialogue prints only as many digits as its picture has, so bits cannot be compared;
        // the batch's range goes through the same picture instead.
        EXPECT_EQ(result_lines[at], format_picture(range_pictures[static_cast<std::size_t>(level - 1)], widen(miles)));
      }
    }
    // No line may be left over: a link that faults must print no results, even where the batch
    // shows ranges for the levels before the fault.
    EXPECT_EQ(at, result_lines.size());
  }
  std::printf("%llu links through the dialogue in %llu answer files\n", static_cast<unsigned long long>(done),
              static_cast<unsigned long long>(files));
}
