// A row's run ends where the dialogue's would: a fault throws ProgramEnd at
// the statement that found it.  Here that is the end of the row, not of the
// program; the values the row reached stay in its outcome.
#include "batch/batch_row.h"

#include <algorithm>
#include <array>

#include "batch/fault_sentence.h"
#include "batch/joined.h"
#include "calc/link_answers.h"
#include "calc/link_budget.h"
#include "calc/range_solver.h"
#include "console/reply_items.h"
#include "numbers/faults.h"
#include "numbers/program_end.h"

namespace vhf {
namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }

// The item takers' blanks.  Looked at a character at a time: a cell has few
// blanks or none, and find_first_not_of asks memchr about each character.
std::string_view without_blanks(std::string_view s) {
  std::size_t first = 0;
  std::size_t end = s.size();
  while (first < end && is_blank(s[first])) ++first;
  while (end > first && is_blank(s[end - 1])) --end;
  return s.substr(first, end - first);
}

}  // namespace

std::string shown_cell(std::string_view cell) {
  constexpr std::size_t longest = 40;
  if (cell.size() <= longest) return joined({"\"", cell, "\""});
  return joined({"\"", cell.substr(0, longest), "...\""});
}

namespace {

struct NamedCase {
  std::string_view name;
  AntennaCase antenna_case;
};
constexpr std::array<NamedCase, 3> antenna_case_names = {{
    {"both-higher", BothHigh},
    {"both-lower", BothLow},
    {"mixed", OneHighOneLow},
}};

bool read_antennas_cell(std::string_view cell, AntennaCase& antenna_case, std::string& problem) {
  const std::string_view name = without_blanks(cell);
  for (const NamedCase& n : antenna_case_names) {
    if (n.name == name) {
      antenna_case = n.antenna_case;
      return true;
    }
  }
  problem = joined({"not an antenna case in antennas: ", shown_cell(cell), " (both-higher, both-lower or mixed)"});
  return false;
}

// The row's answers, handed to the calculation at each answer's moment.  A
// height in metres becomes feet there, in Extended, so that it is rounded
// to a Single once, by the answer's own store.
struct CellAnswers final : AnswerSource {
  const RowAnswers& given;
  bool reached_antennas = false;

  explicit CellAnswers(const RowAnswers& answers) : given(answers) {}

  Extended number(Answer which) override {
    const bool metres = (which == Answer::HigherAntenna && given.higher_in_metres) ||
                        (which == Answer::LowerAntenna && given.lower_in_metres);
    return answer_as_asked(given.values[static_cast<std::size_t>(which)], metres);
  }

  // The frequency has been converted: the location variability is known.
  // A derived case needs the stored heights; it is settled after the
  // answers, which is early enough, since only the solver reads the case.
  AntennaCase antenna_case() override {
    reached_antennas = true;
    return given.given_case;
  }
};

void calculate(CellAnswers& answers, RowOutcome& out, bool with_ranges) {
  take_answers(answers, out.inputs);
  if (!answers.given.antennas_given)
    out.inputs.antenna_case = derived_antenna_case(out.inputs.higher_antenna_ft, out.inputs.lower_antenna_ft);
  out.antennas_known = true;
  out.antenna_case = static_cast<AntennaCase>(array_index(out.inputs.antenna_case));
  out.allowable_loss_db = compute_allowable_loss(out.inputs);
  out.allowable_known = true;
  margins_for_levels(out.allowable_loss_db, out.inputs.location_sigma_db, out.results);
  out.margins_known = true;
  if (with_ranges) solve_ranges(out.inputs, out.results);
}

}  // namespace

bool read_number_cell(std::string_view cell, std::string_view column, Extended& value, std::string& problem) {
  const std::string_view item = without_blanks(cell);
  if (item.empty()) {
    problem = joined({"no number in ", column, ": the cell is empty"});
    return false;
  }
  NumberExtent extent;
  const Extended number = parse_number(item, extent);
  if (!extent.valid || static_cast<std::size_t>(extent.consumed) != item.size() || item.size() > reply_limit) {
    problem = joined({"not a number in ", column, ": ", shown_cell(cell)});
    return false;
  }
  value = number;
  return true;
}

std::string_view antenna_case_name(AntennaCase antenna_case) {
  for (const NamedCase& n : antenna_case_names)
    if (n.antenna_case == antenna_case) return n.name;
  return {};
}

AntennaCase derived_antenna_case(Single higher_antenna_ft, Single lower_antenna_ft) {
  const Extended thirty_ft = whole_literal(30);
  const Extended higher = widen(higher_antenna_ft);
  const Extended lower = widen(lower_antenna_ft);
  if (higher > thirty_ft && lower > thirty_ft) return BothHigh;
  if (higher < thirty_ft && lower < thirty_ft) return BothLow;
  return OneHighOneLow;
}

bool read_row_answers(const BatchLayout& layout, const CsvRecord& record, RowAnswers& answers, std::string& error) {
  std::string problem;
  const auto add = [&error, &problem] { error += (error.empty() ? "" : "; ") + problem; };
  for (int a = 0; a < answer_count; ++a) {
    const int column = layout.answer_column[static_cast<std::size_t>(a)];
    if (column == no_column) continue;
    const std::string& name = layout.names[static_cast<std::size_t>(column)];
    if (!read_number_cell(field(record, static_cast<std::size_t>(column)), name,
                          answers.values[static_cast<std::size_t>(a)], problem))
      add();
  }
  answers.higher_in_metres = layout.higher_in_metres;
  answers.lower_in_metres = layout.lower_in_metres;
  if (layout.antennas_column != no_column) {
    const std::string_view cell = field(record, static_cast<std::size_t>(layout.antennas_column));
    // An empty cell is a row without the column: its case is derived.
    answers.antennas_given = !without_blanks(cell).empty();
    if (answers.antennas_given && !read_antennas_cell(cell, answers.given_case, problem)) add();
  }
  return error.empty();
}

namespace {

RowOutcome calculation(const RowAnswers& given, bool with_ranges) {
  RowOutcome out;
  if (given.antennas_given) {
    out.antennas_known = true;
    out.antenna_case = given.given_case;
  }
  CellAnswers answers(given);
  reset_faults();
  try {
    calculate(answers, out, with_ranges);
  } catch (const ProgramEnd& end) {
    out.fault_number = end.fault_number;
    out.fault_site = end.fault_location;
    out.error = fault_sentence(end.fault_number, end.fault_location);
  }
  reset_faults();
  out.sigma_known = answers.reached_antennas;
  // The solver's counter stops at the level whose pass faulted.
  out.levels_done = std::clamp(array_index(out.results.level_index) - 1, 0, 6);
  return out;
}

}  // namespace

RowOutcome compute_row(const RowAnswers& answers) { return calculation(answers, true); }

RowOutcome compute_budget(const RowAnswers& answers) { return calculation(answers, false); }

std::string record_error(const BatchLayout& layout, const CsvRecord& record) {
  if (!record.problem.empty()) return record.problem;
  if (field_count(record) != layout.names.size())
    return joined({std::to_string(field_count(record)), " fields where the header has ",
                   std::to_string(layout.names.size())});
  return {};
}

RowOutcome run_row(const BatchLayout& layout, const CsvRecord& record) {
  RowOutcome out;
  out.error = record_error(layout, record);
  if (!out.error.empty()) return out;
  RowAnswers answers;
  if (!read_row_answers(layout, record, answers, out.error)) return out;
  return compute_row(answers);
}

}  // namespace vhf
