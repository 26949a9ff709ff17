// A byte at a time through a small state machine.  A CR outside quotes ends
// the line as an LF does, and an LF right after it belongs to the same line
// end, so CR LF, LF and the lone CR of old spreadsheets all end a line.
#include "batch/csv_reader.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "batch/joined.h"

namespace vhf {
namespace {

constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

bool fill(CsvReader& r) {
  if (r.at_end) return false;
  for (;;) {
    const ssize_t n = ::read(r.fd, r.buffer.data(), r.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) r.read_error = errno;
      r.at_end = true;
      return false;
    }
    r.pos = 0;
    r.end = static_cast<std::size_t>(n);
    r.short_read = r.end < r.buffer.size();
    return true;
  }
}

bool too_long(const CsvReader& r) { return r.record_bytes > csv_record_limit; }

void append(CsvReader& r, CsvRecord& rec, char ch) {
  if (!too_long(r)) rec.text.push_back(ch);
}

void end_field(CsvReader& r, CsvRecord& rec) {
  if (!too_long(r)) rec.ends.push_back(static_cast<std::uint32_t>(rec.text.size()));
  r.field_was_quoted = false;
  r.state = CsvState::FieldStart;
}

void note(CsvRecord& rec, const char* problem) {
  if (rec.problem.empty()) rec.problem = problem;
}

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

// A line with no delimiter and no quotes that holds nothing but blanks.
bool blank_line(const CsvReader& r, const CsvRecord& rec) {
  if (!rec.ends.empty() || r.field_was_quoted || !rec.problem.empty() || too_long(r)) return false;
  for (const char ch : rec.text)
    if (!is_blank(ch)) return false;
  return true;
}

void start_record(CsvReader& r, CsvRecord& rec) {
  rec.text.clear();
  rec.ends.clear();
  rec.problem.clear();
  r.state = CsvState::FieldStart;
  r.field_was_quoted = false;
  r.record_bytes = 0;
}

// True when the record is one to hand out; a blank line starts afresh.
bool end_record(CsvReader& r, CsvRecord& rec) {
  if (blank_line(r, rec)) {
    start_record(r, rec);
    return false;
  }
  end_field(r, rec);
  if (too_long(r)) {
    rec.text.clear();
    rec.ends.clear();
    rec.problem = joined({"a line longer than ", std::to_string(csv_record_limit), " bytes"});
  }
  return true;
}

// One byte of the input; true when it ended a record worth handing out.
bool feed(CsvReader& r, CsvRecord& rec, char ch) {
  if (r.carriage_return) {
    r.carriage_return = false;
    if (ch == '\n') return false;
  }
  ++r.record_bytes;
  const bool line_end = ch == '\n' || ch == '\r';
  if (line_end && r.state != CsvState::Quoted) {
    r.carriage_return = ch == '\r';
    --r.record_bytes;  // the line end is not part of the record
    return end_record(r, rec);
  }
  const bool delimiter = ch == r.delimiter;
  switch (r.state) {
    case CsvState::FieldStart:
      if (delimiter) {
        end_field(r, rec);
      } else if (ch == '"') {
        r.state = CsvState::Quoted;
        r.field_was_quoted = true;
      } else {
        append(r, rec, ch);
        r.state = CsvState::Unquoted;
      }
      break;
    case CsvState::Unquoted:
      if (delimiter) {
        end_field(r, rec);
      } else {
        if (ch == '"') note(rec, "a quote inside a field that does not start with one");
        append(r, rec, ch);
      }
      break;
    case CsvState::Quoted:
      if (ch == '"')
        r.state = CsvState::QuoteInQuoted;
      else
        append(r, rec, ch);
      break;
    case CsvState::QuoteInQuoted:
      if (ch == '"') {
        append(r, rec, '"');
        r.state = CsvState::Quoted;
      } else if (delimiter) {
        end_field(r, rec);
      } else {
        note(rec, "text after the closing quote of a field");
        r.state = CsvState::AfterBadQuote;
      }
      break;
    case CsvState::AfterBadQuote:
      if (delimiter) end_field(r, rec);
      break;
  }
  return false;
}

// Bytes that began like the byte-order mark but were not one are data;
// neither can end a field or a line.
void feed_mark_prefix(CsvReader& r, CsvRecord& rec) {
  for (int k = 0; k < r.mark_bytes_seen; ++k) feed(r, rec, byte_order_mark[k]);
  r.mark_bytes_seen = 0;
  r.started = true;
}

// The run of bytes from the read position that the state keeps as they
// are: in an unquoted field up to a delimiter, a quote or a line end, in a
// quoted one up to a quote.  Taken whole, since most of a line is such
// runs.
std::size_t plain_run(const CsvReader& r) {
  const char* const begin = r.buffer.data() + r.pos;
  const char* const stop = r.buffer.data() + r.end;
  const char* p = begin;
  if (r.state == CsvState::Unquoted) {
    while (p < stop && *p != r.delimiter && *p != '"' && *p != '\n' && *p != '\r') ++p;
  } else if (r.state == CsvState::Quoted) {
    while (p < stop && *p != '"') ++p;
  }
  return static_cast<std::size_t>(p - begin);
}

void append_run(CsvReader& r, CsvRecord& rec, std::size_t n) {
  const std::size_t room = r.record_bytes < csv_record_limit ? csv_record_limit - r.record_bytes : 0;
  rec.text.append(r.buffer.data() + r.pos, std::min(n, room));
  r.record_bytes += n;
  r.pos += n;
}

}  // namespace

std::size_t field_count(const CsvRecord& record) { return record.ends.size(); }

std::string_view field(const CsvRecord& record, std::size_t index) {
  const std::size_t begin = index == 0 ? 0 : record.ends[index - 1];
  return std::string_view(record.text).substr(begin, record.ends[index] - begin);
}

bool read_record(CsvReader& r, CsvRecord& rec) {
  start_record(r, rec);
  for (;;) {
    if (r.pos == r.end && !fill(r)) {
      if (!r.started) feed_mark_prefix(r, rec);
      if (r.record_bytes == 0) return false;
      if (r.state == CsvState::Quoted) note(rec, "a quoted field without its closing quote");
      return end_record(r, rec);
    }
    if (r.started && !r.carriage_return) {
      if (const std::size_t n = plain_run(r); n > 0) {
        append_run(r, rec, n);
        continue;
      }
    }
    const char ch = r.buffer[r.pos++];
    if (!r.started) {
      if (ch == byte_order_mark[r.mark_bytes_seen]) {
        if (++r.mark_bytes_seen == 3) {
          r.mark_bytes_seen = 0;
          r.started = true;
        }
        continue;
      }
      feed_mark_prefix(r, rec);
    }
    if (feed(r, rec, ch)) return true;
  }
}

}  // namespace vhf
