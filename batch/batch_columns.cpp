/*
 * Turns a header row into a BatchLayout by matching each trimmed name against a fixed table and
 * recording the index of its field. read_layout drives it: it resets the layout, indexes the
 * header and the --keep names, gives each answer or target column to a placing helper, then checks
 * what is still absent. The helpers share the layout and the complaint, and the first refusal ends
 * the read, so the layout is complete only when the result is true.
 */
#include "batch/batch_columns.h"

#include "batch/joined.h"
#include "batch/name_index.h"

namespace vhf {
namespace {

struct KnownColumn {
  std::string_view name;
  Answer answer;
  bool metres;
};

// The answers' columns in the order of Answer, then the two heights in
// metres.
constexpr std::array<KnownColumn, answer_count + 2> known_columns = {{
    {"frequency_mhz", Answer::Frequency, false},
    {"higher_ft", Answer::HigherAntenna, false},
    {"lower_ft", Answer::LowerAntenna, false},
    {"power_w", Answer::Power, false},
    {"tx_gain_dbi", Answer::TxGain, false},
    {"tx_line_loss_db", Answer::TxLineLoss, false},
    {"tx_extra_loss_db", Answer::TxExtraLoss, false},
    {"rx_gain_dbi", Answer::RxGain, false},
    {"rx_line_loss_db", Answer::RxLineLoss, false},
    {"rx_extra_loss_db", Answer::RxExtraLoss, false},
    {"required_uv", Answer::RequiredLevel, false},
    {"higher_m", Answer::HigherAntenna, true},
    {"lower_m", Answer::LowerAntenna, true},
}};

// These three are not answers, so they stay out of the table and read_layout tests for them by
// name.
constexpr std::string_view antennas_name = "antennas";
constexpr std::string_view target_mi_name = "target_mi";
constexpr std::string_view target_km_name = "target_km";

const KnownColumn* known_column(std::string_view name) {
  for (const KnownColumn& k : known_columns)
    if (k.name == name) return &k;
  return nullptr;
}

// The result is a view into `s`, not a copy; a name of nothing but blanks comes back empty.
std::string_view without_blanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string quoted(std::string_view name) { return joined({"'", name, "'"}); }

// The one column an answer came from, or the complaint about it.
bool place_column(BatchLayout& layout, const KnownColumn& k, int index, std::string& complaint) {
  // A reference, so that the assignment below fills the layout; anything but no_column here means
  // that the other unit's column came first, as with higher_ft and then higher_m.
  int& column = layout.answer_column[static_cast<std::size_t>(k.answer)];
  if (column != no_column) {
    complaint = joined({"both ", quoted(layout.names[static_cast<std::size_t>(column)]), " and ", quoted(k.name),
                        " give the same answer"});
    return false;
  }
  column = index;
  if (k.answer == Answer::HigherAntenna) layout.higher_in_metres = k.metres;
  if (k.answer == Answer::LowerAntenna) layout.lower_in_metres = k.metres;
  return true;
}

// A column of the solved answer: the one that may name it (blank), or one
// in the other unit, which would give what the solve finds.
bool place_solved_column(BatchLayout& layout, const KnownColumn& k, int index, std::string& complaint) {
  // With --solve higher_ft, a higher_m column is refused here, while higher_ft itself is accepted
  // and remembered as solved_column.
  if (k.metres != layout.solved->metres) {
    complaint = joined({"column ", quoted(k.name), " gives the answer that --solve ", layout.solved->name, " finds"});
    return false;
  }
  layout.solved_column = index;
  return true;
}

bool place_target_column(BatchLayout& layout, std::string_view name, int index, std::string& complaint) {
  if (layout.solved == nullptr) {
    complaint = joined({"column ", quoted(name), " is the target of --solve"});
    return false;
  }
  if (layout.target_column != no_column) {
    complaint = joined({"both ", quoted(target_mi_name), " and ", quoted(target_km_name), ": give the target in one of them"});
    return false;
  }
  layout.target_column = index;
  layout.target_in_km = name == target_km_name;
  return true;
}

}  // namespace

// Indexes the table by the enum's value, so its first answer_count rows must keep the order of
// Answer; a height gives its name in feet.
std::string_view answer_column_name(Answer which) { return known_columns[static_cast<std::size_t>(which)].name; }

bool read_layout(const CsvRecord& header, const std::vector<std::string>& keep, BatchLayout& layout,
                 std::string& complaint, const SolvedAnswer* solved) {
  layout = BatchLayout{};
  // A fresh layout holds zeros here, and 0 is a real field index, so each entry must be set to
  // no_column before columns are placed.
  layout.answer_column.fill(no_column);
  layout.solved = solved;
  if (!header.problem.empty()) {
    complaint = joined({"header row: ", header.problem});
    return false;
  }
  // The names as views into the header's own text, indexed at once: a
  // header may have a hundred thousand of them, too many to search the
  // list for each.
  std::vector<std::string_view> names(field_count(header));
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = without_blanks(field(header, i));
  const NameIndex seen = index_names(std::move(names));
  const NameIndex kept = index_names(std::vector<std::string_view>(keep.begin(), keep.end()));
  layout.names.reserve(seen.names.size());
  for (std::size_t i = 0; i < seen.names.size(); ++i) {
    const std::string_view name = seen.names[i];
    if (i == seen.first_repeat) {
      complaint = joined({"column ", quoted(name), " appears twice"});
      return false;
    }
    // Added before the column is placed, so names[i] is field i and a complaint can look up the
    // earlier column by its index.
    layout.names.emplace_back(name);
    const int index = static_cast<int>(i);
    // The order of these tests matters: an answer's name is taken as an answer even when --keep
    // lists it. A target name listed in --keep is merely carried through without --solve, but is
    // the target with it.
    if (const KnownColumn* k = known_column(name)) {
      const bool is_solved = solved != nullptr && k->answer == solved->answer;
      if (!(is_solved ? place_solved_column(layout, *k, index, complaint) : place_column(layout, *k, index, complaint)))
        return false;
    } else if ((name == target_mi_name || name == target_km_name) && (solved != nullptr || find_name(kept, name) == name_not_found)) {
      if (!place_target_column(layout, name, index, complaint)) return false;
    } else if (name == antennas_name) {
      layout.antennas_column = index;
    } else if (!name.starts_with('_') && find_name(kept, name) == name_not_found) {
      complaint = joined({"unknown column ", quoted(name), " (carry a column of your own as _name or with --keep)"});
      return false;
    }
  }
  for (const std::string& name : keep) {
    if (find_name(seen, name) == name_not_found) {
      complaint = joined({"--keep ", name, ": no such column"});
      return false;
    }
  }
  // Stops at the first gap in the order of Answer: a header without power_w and required_uv is
  // told of power_w alone.
  for (int a = 0; a < answer_count; ++a) {
    const auto which = static_cast<Answer>(a);
    if (layout.answer_column[static_cast<std::size_t>(a)] != no_column) continue;
    if (solved != nullptr && solved->answer == which) continue;
    complaint = joined({"missing column ", quoted(answer_column_name(which))});
    if (which == Answer::HigherAntenna) complaint += " (or 'higher_m')";
    if (which == Answer::LowerAntenna) complaint += " (or 'lower_m')";
    return false;
  }
  if (solved != nullptr && layout.target_column == no_column) {
    complaint = joined({"missing column ", quoted(target_mi_name), " (or ", quoted(target_km_name), "): the distance to reach"});
    return false;
  }
  return true;
}

}  // namespace vhf
