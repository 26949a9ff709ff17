// Any bytes as a batch file, with options of the command line chosen by the
// first bytes: the format, --km, the delimiter (those that numbers contain
// among them) and up to three --keep names.  The command line is read as
// the program reads it; a usage error must leave standard output empty and
// say why in one line.  Otherwise the output must read back, as another
// program reads it, with this target's own readers: CSV strictly as RFC
// 4180 has it (every record ended by LF), JSON Lines as JSON text (RFC
// 8259, UTF-8, no key twice in an object).  One output record for each
// input record, every one as wide as the header, the input's cells
// carried through as they were, and the status 1 exactly when a row has
// an error.  Memory and time are libFuzzer's to watch (-rss_limit_mb,
// -timeout, and the leak check at the end of each input).
//
// Input: byte 0 the format (bit 0: JSON), --km (bit 1) and the delimiter
// (bits 3 to 7, from the table below); byte 1 the number of --keep names
// (low two bits), then one byte for each (below 0x80: that field of the
// first line, else a name from the table); the rest is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "batch/batch_run.h"
#include "fuzz/fuzz_check.h"

namespace {

// ------------------------------------------------------------ the input

// The input's records as the documentation describes them: LF, CR LF or a
// lone CR end a line outside quotes; a field that starts with a quote runs
// to the quote that is not doubled; a byte-order mark at the very start
// and lines that hold only blanks (no delimiter, no quote) are passed over.
// `clean` is false for a record the program must refuse as a whole (a
// stray or unclosed quote, text after a closing quote, a line past 1 MiB).
struct InputRecord {
  std::vector<std::string> fields;
  bool clean = true;
  std::size_t bytes = 0;
};

std::vector<InputRecord> input_records(std::string_view in, char delimiter) {
  if (in.starts_with("\xEF\xBB\xBF")) in.remove_prefix(3);
  std::vector<InputRecord> records;
  InputRecord r;
  std::string field;
  bool quoted = false;       // inside a quoted field
  bool was_quoted = false;   // the field began with a quote
  bool closed = false;       // its closing quote has come
  bool any_delimiter = false;
  bool at_field_start = true;
  const auto end_field = [&] {
    r.fields.push_back(field);
    field.clear();
    was_quoted = closed = false;
    at_field_start = true;
  };
  const auto end_record = [&] {
    const bool blank_line = !any_delimiter && !was_quoted && r.clean &&
                            field.find_first_not_of(" \t") == std::string::npos;
    if (!blank_line) {
      end_field();
      if (r.bytes > (std::size_t{1} << 20)) r.clean = false;
      records.push_back(std::move(r));
    }
    r = InputRecord{};
    field.clear();
    was_quoted = closed = quoted = any_delimiter = false;
    at_field_start = true;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char ch = in[i];
    if (quoted) {
      ++r.bytes;
      if (ch != '"') {
        field += ch;
      } else if (i + 1 < in.size() && in[i + 1] == '"') {
        field += '"';
        ++i;
        ++r.bytes;
      } else {
        quoted = false;
        closed = true;
      }
      continue;
    }
    if (ch == '\n' || ch == '\r') {
      end_record();
      if (ch == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
      continue;
    }
    ++r.bytes;
    if (ch == delimiter) {
      any_delimiter = true;
      end_field();
    } else if (at_field_start && ch == '"') {
      quoted = was_quoted = true;
      at_field_start = false;
    } else if (closed) {
      r.clean = false;  // text after the closing quote
    } else {
      if (ch == '"') r.clean = false;
      field += ch;
      at_field_start = false;
    }
  }
  if (quoted) r.clean = false;
  if (r.bytes > 0 || !r.fields.empty() || quoted) end_record();
  return records;
}

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// ------------------------------------------------------------ CSV out

// A strict reader: records end with LF (the program writes no CR); a field
// is either plain (no quote, CR, LF or delimiter) or quoted whole, with
// doubled quotes inside and the delimiter or the line end right after.
// Empty when the text is not such CSV.
std::optional<std::vector<std::vector<std::string>>> strict_csv(std::string_view out, char delimiter) {
  std::vector<std::vector<std::string>> records;
  std::size_t i = 0;
  while (i < out.size()) {
    std::vector<std::string> record;
    for (;;) {
      std::string field;
      if (i < out.size() && out[i] == '"') {
        for (++i;; ++i) {
          if (i >= out.size()) return std::nullopt;
          if (out[i] != '"') {
            field += out[i];
          } else if (i + 1 < out.size() && out[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        }
      } else {
        while (i < out.size() && out[i] != delimiter && out[i] != '\n') {
          if (out[i] == '"' || out[i] == '\r') return std::nullopt;
          field += out[i++];
        }
      }
      record.push_back(std::move(field));
      if (i >= out.size()) return std::nullopt;  // no line end after the last record
      if (out[i] == '\n') {
        ++i;
        break;
      }
      if (out[i] != delimiter) return std::nullopt;
      ++i;
    }
    records.push_back(std::move(record));
  }
  return records;
}

// ------------------------------------------------------------ JSON out

struct JsonValue {
  enum Kind { Null, String, Number, Other } kind = Other;
  std::string text;  // a string's decoded value
};
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// RFC 8259, strictly, for one line that must hold one object of strings,
// numbers and nulls (anything else is refused too: the program writes
// nothing else).
struct JsonReader {
  std::string_view s;
  std::size_t i = 0;
  bool failed = false;

  bool fail() { return !(failed = true); }
  bool eat(char ch) {
    if (i < s.size() && s[i] == ch) return ++i, true;
    return false;
  }
  void utf8_append(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // One well-formed UTF-8 character at i (RFC 3629), appended.
  bool utf8_character(std::string& out) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return fail();
    if (i + n > s.size() || b(i + 1) < low || b(i + 1) > high) return fail();
    for (std::size_t k = 2; k < n; ++k)
      if (b(i + k) < 0x80 || b(i + k) > 0xBF) return fail();
    out.append(s.substr(i, n));
    i += n;
    return true;
  }
  bool hex4(unsigned long& v) {
    v = 0;
    for (int k = 0; k < 4; ++k, ++i) {
      if (i >= s.size()) return fail();
      const char h = s[i];
      const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (d < 0) return fail();
      v = v * 16 + static_cast<unsigned long>(d);
    }
    return true;
  }
  bool string(std::string& out) {
    if (!eat('"')) return fail();
    for (;;) {
      if (i >= s.size()) return fail();
      const auto ch = static_cast<unsigned char>(s[i]);
      if (ch == '"') return ++i, true;
      if (ch < 0x20) return fail();
      if (ch >= 0x80) {
        if (!utf8_character(out)) return false;
        continue;
      }
      if (ch != '\\') {
        out += static_cast<char>(ch);
        ++i;
        continue;
      }
      if (++i >= s.size()) return fail();
      const char e = s[i++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned long cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned long low = 0;
            if (!eat('\\') || !eat('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          utf8_append(out, cp);
          break;
        }
        default: return fail();
      }
    }
  }
  bool digits() {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from || fail();
  }
  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool number(std::string& text) {
    const std::size_t from = i;
    eat('-');
    if (eat('0')) {
      if (i < s.size() && s[i] >= '0' && s[i] <= '9') return fail();
    } else if (!digits()) {
      return false;
    }
    if (eat('.') && !digits()) return false;
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    text = s.substr(from, i - from);
    return true;
  }
  bool value(JsonValue& v) {
    if (i < s.size() && s[i] == '"') return v.kind = JsonValue::String, string(v.text);
    if (s.substr(i, 4) == "null") return v.kind = JsonValue::Null, i += 4, true;
    if (i < s.size() && (s[i] == '-' || (s[i] >= '0' && s[i] <= '9'))) return v.kind = JsonValue::Number, number(v.text);
    return fail();
  }
  // The whole line as one object, keys distinct (sorted to compare: a
  // header may have 100 000 columns).
  bool object(JsonObject& o) {
    if (!eat('{')) return fail();
    if (eat('}')) return i == s.size() || fail();
    do {
      std::string key;
      JsonValue v;
      if (!string(key) || !eat(':') || !value(v)) return false;
      o.emplace_back(std::move(key), std::move(v));
    } while (eat(','));
    if (!eat('}') || i != s.size()) return fail();
    std::vector<std::string_view> keys;
    for (const auto& [k, unused] : o) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end() || fail();
  }
};

bool valid_utf8(std::string_view s) {
  JsonReader text{s};
  std::string ignored;
  while (text.i < s.size()) {
    if (static_cast<unsigned char>(s[text.i]) < 0x80)
      ++text.i;
    else if (!text.utf8_character(ignored))
      return false;
  }
  return true;
}

// ------------------------------------------------------------ one run

constexpr std::array<char, 31> delimiters = {
    ',', ';', '\t', '|', ':', ' ', '3', '.', '-', '+', 'e', 'E', '&', 'H', 'd', 'D',
    '0', '9', 'a', '_', '"', '\x01', '\x1b', '\x7f', '\xe9', '#', '\'', '=', '/', '\\', 'x'};
constexpr std::array<const char*, 6> other_keep_names = {"site", "error", "range_km_50", "", "_x", "antennas"};

int memory_file(std::string_view content) {
  const int fd = memfd_create("fuzz_batch", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    FUZZ_CHECK(n > 0);
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string contents(int fd) {
  std::string all;
  char chunk[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, at);
    if (n <= 0) return all;
    all.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
}

struct Stream {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&text, &size);
  std::string close() {
    std::fclose(file);
    std::string s(text, size);
    std::free(text);
    return s;
  }
};

void report(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_batch: %s: %s\n", what, detail.substr(0, 300).c_str());
  std::abort();
}

// antennas, allowable_loss_db, sigma_db, six ranges in miles (and six in
// km), six limits, error.
std::size_t result_columns(bool km) { return 16 + (km ? 6 : 0); }

void check_csv(const std::string& out, char delimiter, const std::vector<InputRecord>& in, std::size_t width,
               std::size_t antennas, int status) {
  const auto records = strict_csv(out, delimiter);
  if (!records) report("CSV that a strict reader refuses", out);
  if (records->size() != in.size()) report("not one CSV record for each input record", out);
  bool any_error = false;
  for (std::size_t k = 0; k < records->size(); ++k) {
    const std::vector<std::string>& got = (*records)[k];
    if (got.size() != width) report("a CSV record not as wide as the header", out);
    if (k == 0) continue;
    any_error = any_error || !got.back().empty();
    // The cells of a whole, clean row come out as they came in.
    const InputRecord& row = in[k];
    if (!row.clean || row.fields.size() != in[0].fields.size()) {
      if (got.back().empty()) report("a row the reader must refuse without an error", out);
      continue;
    }
    for (std::size_t f = 0, at = 0; f < row.fields.size(); ++f) {
      if (f == antennas) continue;
      if (got[at++] != row.fields[f]) report("a cell not carried through as it came", row.fields[f]);
    }
  }
  if ((status == 1) != any_error) report("the status does not say whether a row had an error", out);
}

// A text as JSON Lines carries it: each byte that starts no well-formed
// UTF-8 character becomes U+FFFD.
std::string mended(std::string_view s) {
  JsonReader text{s};
  std::string out;
  while (text.i < s.size()) {
    if (static_cast<unsigned char>(s[text.i]) < 0x80) {
      out += s[text.i++];
    } else if (!text.utf8_character(out)) {
      out += "\xEF\xBF\xBD";
      ++text.i;
    }
  }
  return out;
}

void check_json(const std::string& out, const std::vector<InputRecord>& in, std::size_t width, std::size_t antennas,
                int status) {
  std::vector<std::string> keys;
  std::size_t lines = 0;
  bool any_error = false;
  for (std::size_t at = 0; at < out.size(); ++lines) {
    const std::size_t end = out.find('\n', at);
    if (end == std::string::npos) report("a JSON line without its line end", out.substr(at));
    const std::string_view line = std::string_view(out).substr(at, end - at);
    JsonReader reader{line};
    JsonObject object;
    if (!reader.object(object)) report("a line that is not one JSON object with distinct keys", std::string(line));
    if (object.size() != width) report("a JSON object not as wide as the header", std::string(line));
    std::vector<std::string> these;
    for (const auto& [k, v] : object) these.push_back(k);
    if (lines == 0) {
      keys = these;
      // The header's names as the first keys (trimmed of blanks or not).
      for (std::size_t f = 0, k = 0; f < in[0].fields.size(); ++f) {
        if (f == antennas) continue;
        const std::string& key = keys[k++];
        if (key != mended(trimmed(in[0].fields[f])) && key != mended(in[0].fields[f]))
          report("a key that is not the header's name", std::string(line));
      }
    }
    if (these != keys) report("JSON objects with different keys", std::string(line));
    const JsonValue& error = object.back().second;
    if (object.back().first != "error" || (error.kind != JsonValue::Null && error.kind != JsonValue::String))
      report("no error last", std::string(line));
    any_error = any_error || error.kind == JsonValue::String;
    // The cells of a whole, clean row come out as strings, as they came in.
    const InputRecord& row = lines + 1 < in.size() ? in[lines + 1] : in[0];
    if (lines + 1 < in.size() && row.clean && row.fields.size() == in[0].fields.size()) {
      for (std::size_t f = 0, k = 0; f < row.fields.size(); ++f) {
        if (f == antennas) continue;
        const JsonValue& v = object[k++].second;
        if (v.kind != JsonValue::String || v.text != mended(row.fields[f]))
          report("a cell not carried through as it came", row.fields[f]);
      }
    } else if (lines + 1 < in.size() && error.kind != JsonValue::String) {
      report("a row the reader must refuse without an error", std::string(line));
    }
    at = end + 1;
  }
  if (lines + 1 != in.size()) report("not one JSON line for each input row", out);
  if ((status == 1) != any_error) report("the status does not say whether a row had an error", out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const bool json = (flags & 1) != 0;
  const bool km = (flags & 2) != 0;
  const std::size_t delimiter_choice = flags >> 3;
  std::size_t at = 1;
  const int keeps = data[at++] & 3;
  std::vector<std::uint8_t> keep_bytes;
  for (int k = 0; k < keeps && at < size; ++k) keep_bytes.push_back(data[at++]);
  const std::string_view input(reinterpret_cast<const char*>(data + at), size - at);

  std::vector<std::string> args = {"vhfrange", "--batch"};
  if (json) args.push_back("--format=json");
  if (km) args.push_back("--km");
  const char delimiter = delimiter_choice < delimiters.size() ? delimiters[delimiter_choice] : ',';
  if (delimiter_choice < delimiters.size()) args.insert(args.end(), {"--delimiter", std::string(1, delimiter)});
  const std::vector<InputRecord> first_line = input_records(input.substr(0, input.find_first_of("\r\n")), delimiter);
  for (std::uint8_t b : keep_bytes) {
    std::string name = other_keep_names[b % other_keep_names.size()];
    if (b < 0x80 && !first_line.empty()) name = trimmed(first_line[0].fields[b % first_line[0].fields.size()]);
    args.push_back("--keep=" + name);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  Stream out_text, err_text;
  const vhf::CommandLine line = vhf::parse_command_line(static_cast<int>(args.size()), argv.data());
  int status = 0;
  std::string out;
  if (line.command != vhf::Command::Batch) {
    FUZZ_CHECK(line.command == vhf::Command::UsageError);
    status = vhf::answer_command_line(line, out_text.file, err_text.file);
  } else {
    const int in_fd = memory_file(input);
    const int out_fd = memory_file("");
    status = vhf::run_batch(line.batch, in_fd, out_fd, err_text.file);
    out = contents(out_fd);
    close(in_fd);
    close(out_fd);
  }
  out += out_text.close();
  const std::string err = err_text.close();

  if (status == 2) {
    if (!out.empty()) report("a usage error with output", out);
    if (!err.starts_with("vhfrange: ") || !err.ends_with("\n")) report("a usage error without its message", err);
    // One line of the program's own words and one of advice at most; what
    // the message quotes of the input is escaped.
    for (std::size_t k = 0; k + 1 < err.size(); ++k) {
      const auto b = static_cast<unsigned char>(err[k]);
      if ((b < 0x20 && !(b == '\n' && err.compare(k + 1, 4, "Try ") == 0)) || b == 0x7F)
        report("a control byte of the input in a message", err);
    }
    if (!valid_utf8(err)) report("a message that is not UTF-8", err);
    return 0;
  }
  if (status != 0 && status != 1) report("a status other than 0, 1 or 2", std::to_string(status));
  if (!err.empty()) report("a message on a run that went through", err);

  const std::vector<InputRecord> records = input_records(input, line.batch.delimiter);
  FUZZ_CHECK(!records.empty());  // else the run had no header: a usage error
  std::size_t antennas = records[0].fields.size();
  for (std::size_t f = 0; f < records[0].fields.size(); ++f)
    if (trimmed(records[0].fields[f]) == "antennas") antennas = f;
  const std::size_t width =
      records[0].fields.size() - (antennas < records[0].fields.size() ? 1 : 0) + result_columns(km);
  if (json)
    check_json(out, records, width, antennas, status);
  else
    check_csv(out, line.batch.delimiter, records, width, antennas, status);
  return 0;
}
