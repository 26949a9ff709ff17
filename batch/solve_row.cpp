// Where no value reaches the target, or every value does, the row has its
// answer all the same: a note, not an error.  An error is a row the search
// could not start (a bad cell, a bad target), one where no value computes
// a level at all, or one whose calculations broke the order the search
// relies on.
#include "batch/solve_row.h"

#include "batch/batch_output.h"
#include "batch/fault_sentence.h"
#include "batch/joined.h"
#include "calc/link_budget.h"

namespace vhf {
namespace {

bool blank(std::string_view cell) { return cell.find_first_not_of(" \t\n") == std::string_view::npos; }

void add_error(std::string& error, const std::string& problem) {
  error += (error.empty() ? "" : "; ") + problem;
}

bool read_target(const BatchLayout& layout, const CsvRecord& record, SolveTarget& target, std::string& problem) {
  const std::string& name = layout.names[static_cast<std::size_t>(layout.target_column)];
  const std::string_view cell = field(record, static_cast<std::size_t>(layout.target_column));
  Extended value = 0;
  if (!read_number_cell(cell, name, value, problem)) return false;
  target.in_km = layout.target_in_km;
  bool positive = false;
  if (target.in_km) {
    target.km = static_cast<double>(value);
    positive = target.km > 0;
  } else {
    reset_faults();
    target.miles = store_single(value);
    const bool beyond = pending_fault() != 0;
    reset_faults();
    if (beyond) {
      problem = joined({name, " beyond single precision: ", shown_cell(cell)});
      return false;
    }
    positive = target.miles > 0;
  }
  if (!positive) problem = joined({name, " is not a positive number: ", shown_cell(cell)});
  return positive;
}

std::string_view label_of(std::size_t k) { return reliability_levels[k].percent_label; }

std::string range_text(Single miles, const SolveTarget& target) {
  return target.in_km ? km_text(miles) + " km" : single_text(miles) + " mi";
}

void word_levels(const SolvedAnswer& solved, const SolveTarget& target, const SolveSearch& search, SolvedRow& row) {
  std::string& note = row.note;
  const auto add_note = [&note](const std::string& text) { note += (note.empty() ? "" : "; ") + text; };
  for (std::size_t k = 0; k < 6; ++k) {
    const SolvedLevel& level = search.levels[k];
    switch (level.kind) {
      case LevelAnswer::Boundary:
        row.answered[k] = true;
        row.needed[k] = level.value;
        break;
      case LevelAnswer::WholeInterval:
        row.answered[k] = true;
        row.needed[k] = level.value;
        add_note(joined({label_of(k), " %: every ", solved.noun, " that computes reaches the target; this is the ",
                         solved.range_grows ? "least" : "greatest", " of them"}));
        break;
      case LevelAnswer::Unreachable:
        add_note(joined({label_of(k), " %: below the target for every ", solved.noun, " that computes; the most is ",
                         range_text(level.best_range, target)}));
        break;
      case LevelAnswer::NoValue:
        break;
    }
  }
  // A level no value computes ends the later ones, as a fault does.
  for (std::size_t k = 0; k < 6; ++k) {
    const SolvedLevel& level = search.levels[k];
    if (level.kind != LevelAnswer::NoValue) continue;
    const std::string sentence = fault_sentence(level.fault_number, level.fault_site);
    if (k == 0 && search.same_fault_everywhere)
      add_error(row.outcome.error, sentence);
    else if (k == 0)
      add_error(row.outcome.error, joined({"no ", solved.noun, " computes a range: ", sentence}));
    else
      add_error(row.outcome.error,
                joined({"no ", solved.noun, " computes the ", label_of(k), " % range or beyond: ", sentence}));
    break;
  }
  if (!search.error.empty()) add_error(row.outcome.error, search.error);
}

}  // namespace

SolvedRow solve_row(const BatchLayout& layout, const CsvRecord& record) {
  SolvedRow row;
  const SolvedAnswer& solved = *layout.solved;
  std::string& error = row.outcome.error;
  error = record_error(layout, record);
  if (!error.empty()) return row;
  RowAnswers answers;
  read_row_answers(layout, record, answers, error);
  if (layout.solved_column != no_column && !blank(field(record, static_cast<std::size_t>(layout.solved_column))))
    add_error(error, joined({layout.names[static_cast<std::size_t>(layout.solved_column)],
                             " is the solved answer: leave it blank"}));
  SolveTarget target;
  std::string problem;
  if (!read_target(layout, record, target, problem)) add_error(error, problem);
  const bool height = solved.answer == Answer::HigherAntenna || solved.answer == Answer::LowerAntenna;
  // The case derived from the heights changes at 30 ft, and the range
  // jumps there: a solved height needs the case to hold.
  if (height && !answers.antennas_given)
    add_error(error, joined({"solving ", solved.name,
                             " needs the antenna case in antennas (both-higher, both-lower or mixed)"}));
  if (!error.empty()) return row;

  const SolveSearch search = search_levels(answers, solved, target);
  row.evaluations = search.evaluations;
  row.outcome.antennas_known = search.sample.antennas_known;
  row.outcome.antenna_case = search.sample.antenna_case;
  row.outcome.sigma_known = search.sample.sigma_known;
  row.outcome.inputs.location_sigma_db = search.sample.inputs.location_sigma_db;
  word_levels(solved, target, search, row);
  return row;
}

}  // namespace vhf
