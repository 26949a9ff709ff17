// Records of comma-separated values (RFC 4180) read one at a time from a
// descriptor, in memory that does not grow with the input: a record longer
// than the limit is read through to its end and reported, not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vhf {

// A whole record (one line, or more when a quoted field holds line ends),
// delimiters and quotes counted, line ends not.
inline constexpr std::size_t csv_record_limit = std::size_t{1} << 20;

struct CsvRecord {
  std::string text;                 // the fields' contents, one after another
  std::vector<std::uint32_t> ends;  // where each field ends in `text`
  std::string problem;              // empty, or why the record cannot be used
};

std::size_t field_count(const CsvRecord& record);
std::string_view field(const CsvRecord& record, std::size_t index);

enum class CsvState { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterBadQuote };

struct CsvReader {
  int fd = -1;
  char delimiter = ',';
  std::vector<char> buffer = std::vector<char>(std::size_t{1} << 16);
  std::size_t pos = 0;
  std::size_t end = 0;
  bool at_end = false;
  int read_error = 0;         // errno of a failed read; the input ends there
  bool short_read = false;    // the last read returned less than it could
  int mark_bytes_seen = 0;    // of the byte-order mark at the very start
  bool started = false;
  // The record being read.
  CsvState state = CsvState::FieldStart;
  bool carriage_return = false;  // a CR outside quotes, waiting for its LF
  bool field_was_quoted = false;
  std::size_t record_bytes = 0;
};

// Reads the next record into `record`; false when the input has ended
// (or a read failed: see read_error).  Lines that are empty or hold only
// blanks are passed over; LF and CR LF both end a line; a UTF-8 byte-order
// mark at the start is skipped.
bool read_record(CsvReader& reader, CsvRecord& record);

}  // namespace vhf
