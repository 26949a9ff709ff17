// Inputs go out as they came, results as numbers, and what a row did not
// reach stays empty (CSV) or null (JSON).
#include "batch/batch_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unordered_map>
#include <unistd.h>
#include <vector>

#include "batch/joined.h"
#include "batch/answer_text.h"
#include "calc/link_budget.h"
#include "calc/range_solver.h"
#include "console/utf8_text.h"
#include "numbers/decimal_chars.h"

namespace vhf {
namespace {

constexpr std::size_t flush_at = std::size_t{1} << 16;

void put(BatchOutput& out, std::string_view text) {
  if (out.write_error == 0) out.pending += text;
}

// "range_mi_99_9" for the level labelled "99.9".
std::string level_column(std::string_view prefix, const ReliabilityLevel& level) {
  std::string name(prefix);
  for (const char* p = level.percent_label; *p != '\0'; ++p) name += *p == '.' ? '_' : *p;
  return name;
}

struct LevelColumns {
  std::array<std::string, 6> range_mi, range_km, limit;
};

const LevelColumns& level_columns() {
  static const LevelColumns columns = [] {
    LevelColumns c;
    for (std::size_t k = 0; k < reliability_levels.size(); ++k) {
      c.range_mi[k] = level_column("range_mi_", reliability_levels[k]);
      c.range_km[k] = level_column("range_km_", reliability_levels[k]);
      c.limit[k] = level_column("limit_", reliability_levels[k]);
    }
    return c;
  }();
  return columns;
}

// ------------------------------------------------------------ CSV

bool needs_quotes(std::string_view text, char delimiter) {
  for (const char ch : text)
    if (ch == delimiter || ch == '"' || ch == '\r' || ch == '\n') return true;
  return false;
}

void put_csv_field(BatchOutput& out, std::string_view text) {
  if (!needs_quotes(text, out.delimiter)) {
    put(out, text);
    return;
  }
  std::string quoted = "\"";
  for (const char ch : text) quoted += ch == '"' ? std::string_view("\"\"") : std::string_view(&ch, 1);
  quoted += '"';
  put(out, quoted);
}

// ------------------------------------------------------------ JSON

// A JSON string of the bytes as given; a byte that is not UTF-8 becomes
// U+FFFD, since JSON text is Unicode.
void put_json_string(BatchOutput& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto ch = static_cast<unsigned char>(s[i]);
    if (ch >= 0x80) {
      const std::size_t length = utf8_sequence(s, i);
      text += length == 0 ? std::string_view("\\ufffd") : s.substr(i, length);
      i += length == 0 ? 1 : length;
      continue;
    }
    switch (ch) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default:
        if (ch < 0x20) {
          text += "\\u00";
          text += hex[ch >> 4];
          text += hex[ch & 15];
        } else {
          text += static_cast<char>(ch);
        }
    }
    ++i;
  }
  text += '"';
  put(out, text);
}

// ------------------------------------------------------------ both

// One line of the output: the header (CSV only) or a row, through the same
// list of columns, so that the two cannot disagree.
struct Line {
  BatchOutput& out;
  bool header = false;
  bool first = true;

  void separate() {
    if (!first) put(out, out.format == BatchFormat::Csv ? std::string_view(&out.delimiter, 1) : ",");
    first = false;
  }
  // Starts a column; true when its value is wanted after it.
  bool key(std::string_view name) {
    separate();
    if (header) {
      put_csv_field(out, name);
      return false;
    }
    if (out.format == BatchFormat::Json) {
      put_json_string(out, name);
      put(out, ":");
    }
    return true;
  }
  // A text value; `known` false for one the row did not reach.
  void text(std::string_view name, bool known, std::string_view value) {
    if (!key(name)) return;
    if (out.format == BatchFormat::Csv)
      put_csv_field(out, known ? value : "");
    else if (known)
      put_json_string(out, value);
    else
      put(out, "null");
  }
  // A number; the text is formed only when it is shown.  The command line
  // refuses a delimiter that a number holds, but a field goes out quoted
  // where it needs to, whatever its column.
  template <typename Text>
  void number(std::string_view name, bool known, Text value_text) {
    if (!key(name)) return;
    if (known && out.format == BatchFormat::Csv)
      put_csv_field(out, value_text());
    else if (known)
      put(out, value_text());
    else if (out.format == BatchFormat::Json)
      put(out, "null");
  }
};

// The input columns as given, the antennas column moved to the results:
// the case the row used, or an antennas cell as given when it was not one.
void put_inputs(Line& line, const BatchLayout& layout, const CsvRecord& record, const RowOutcome& row) {
  const auto given = [&record](std::size_t i) { return i < field_count(record); };
  for (std::size_t i = 0; i < layout.names.size(); ++i)
    if (static_cast<int>(i) != layout.antennas_column)
      line.text(layout.names[i], given(i), given(i) ? field(record, i) : "");
  const auto antennas = static_cast<std::size_t>(layout.antennas_column);
  if (row.antennas_known)
    line.text("antennas", true, antenna_case_name(row.antenna_case));
  else if (layout.antennas_column != no_column && given(antennas))
    line.text("antennas", true, field(record, antennas));
  else
    line.text("antennas", false, "");
}

void put_columns(Line& line, const BatchLayout& layout, const CsvRecord& record, const RowOutcome& row) {
  put_inputs(line, layout, record, row);
  line.number("allowable_loss_db", row.allowable_known, [&row] { return single_text(row.allowable_loss_db); });
  line.number("sigma_db", row.sigma_known, [&row] { return single_text(row.inputs.location_sigma_db); });

  const LevelColumns& columns = level_columns();
  const auto range = [&row](std::size_t k) { return row.results.range_miles[k + 1]; };
  const auto reached = [&row](std::size_t k) { return static_cast<int>(k) < row.levels_done; };
  for (std::size_t k = 0; k < 6; ++k)
    line.number(columns.range_mi[k], reached(k), [&] { return single_text(range(k)); });
  if (line.out.km)
    for (std::size_t k = 0; k < 6; ++k)
      line.number(columns.range_km[k], reached(k), [&] { return km_text(range(k)); });
  for (std::size_t k = 0; k < 6; ++k) {
    const bool free_space = reached(k) && free_space_limits(row.results, static_cast<int>(k) + 1);
    line.text(columns.limit[k], reached(k), free_space ? "free-space" : "fourth-power");
  }
  line.text("error", !row.error.empty(), row.error);
}

// "needed_power_w_50" ... "needed_power_w_99_9".
std::array<std::string, 6> needed_columns(const SolvedAnswer& solved) {
  std::array<std::string, 6> names;
  const std::string prefix = "needed_" + std::string(solved.name) + "_";
  for (std::size_t k = 0; k < reliability_levels.size(); ++k) names[k] = level_column(prefix, reliability_levels[k]);
  return names;
}

void put_solved_columns(Line& line, const BatchLayout& layout, const CsvRecord& record, const SolvedRow& row) {
  put_inputs(line, layout, record, row.outcome);
  line.number("sigma_db", row.outcome.sigma_known, [&row] { return single_text(row.outcome.inputs.location_sigma_db); });
  const std::array<std::string, 6> columns = needed_columns(*layout.solved);
  for (std::size_t k = 0; k < 6; ++k)
    line.number(columns[k], row.answered[k], [&] { return answer_text(row.needed[k], layout.solved->metres); });
  line.text("solve_note", !row.note.empty(), row.note);
  line.text("error", !row.outcome.error.empty(), row.outcome.error);
}

}  // namespace

std::string single_text(Single value) {
  char text[shortest_chars_room];
  return std::string(text, shortest_chars(text, value));
}

std::string km_text(Single miles) {
  char text[fixed3_chars_room];
  const double km = static_cast<double>(miles) * 1.609344;
  return std::string(text, fixed3_chars(text, km));
}

void write_header(BatchOutput& out, const BatchLayout& layout) {
  if (out.format == BatchFormat::Json) return;  // every line names its own keys
  Line line{out, true};
  if (layout.solved != nullptr)
    put_solved_columns(line, layout, CsvRecord{}, SolvedRow{});
  else
    put_columns(line, layout, CsvRecord{}, RowOutcome{});
  put(out, "\n");
}

bool distinct_json_keys(const BatchLayout& layout, std::string& complaint) {
  // Only a key that holds U+FFFD can be two names: the names themselves are
  // all different.  Few names are, so few are mended and kept.
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::unordered_map<std::string, std::size_t> first_with;
  for (std::size_t i = 0; i < layout.names.size(); ++i) {
    const std::string_view name = layout.names[i];
    const bool ascii = std::all_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (ascii) continue;
    std::string key = mended_utf8(name);
    if (key.find(replacement) == std::string::npos) continue;
    const auto [at, first] = first_with.try_emplace(key, i);
    if (first) continue;
    const std::size_t j = at->second;
    complaint = joined({"columns ", std::to_string(j + 1), " '", layout.names[j], "' and ", std::to_string(i + 1), " '",
                        name, "' are the same JSON key '", key, "' (a byte that is not UTF-8 becomes U+FFFD)"});
    return false;
  }
  return true;
}

bool is_result_column(std::string_view name) {
  // The header of a table without input columns, read back.
  static const std::vector<std::string> names = [] {
    BatchOutput out;
    out.km = true;
    Line line{out, true};
    put_columns(line, BatchLayout{}, CsvRecord{}, RowOutcome{});
    std::vector<std::string> all;
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = out.pending.find(',', start);
      all.push_back(out.pending.substr(start, end - start));
    }
    return all;
  }();
  return std::find(names.begin(), names.end(), name) != names.end() || name.starts_with("needed_") ||
         name == "solve_note";
}

void write_row(BatchOutput& out, const BatchLayout& layout, const CsvRecord& record, const RowOutcome& row) {
  if (out.format == BatchFormat::Json) put(out, "{");
  Line line{out};
  put_columns(line, layout, record, row);
  put(out, out.format == BatchFormat::Json ? "}\n" : "\n");
  if (out.pending.size() >= flush_at) flush_output(out);
}

void write_solved_row(BatchOutput& out, const BatchLayout& layout, const CsvRecord& record, const SolvedRow& row) {
  if (out.format == BatchFormat::Json) put(out, "{");
  Line line{out};
  put_solved_columns(line, layout, record, row);
  put(out, out.format == BatchFormat::Json ? "}\n" : "\n");
  if (out.pending.size() >= flush_at) flush_output(out);
}

bool flush_output(BatchOutput& out) {
  std::size_t done = 0;
  while (out.write_error == 0 && done < out.pending.size()) {
    const ssize_t n = ::write(out.fd, out.pending.data() + done, out.pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) out.write_error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  out.pending.clear();
  return out.write_error == 0;
}

}  // namespace vhf
