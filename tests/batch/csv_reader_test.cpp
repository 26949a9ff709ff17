// Records as RFC 4180 has them, whatever the read sizes, and the rows a
// spreadsheet or a script writes around them.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "batch/csv_reader.h"
#include "batch_fixture.h"

using namespace vhf;

namespace {

// Feeds CSV text to read_record through real descriptors and compares the records that come back
// with those expected. records_of copies each CsvRecord into a ReadRecord, which owns its strings,
// so whole lists can be compared and printed. The table of cases runs at four buffer sizes; the
// other tests cover the length limit, a very long line through a pipe and a read that fails.
struct ReadRecord {
  std::vector<std::string> fields;
  std::string problem;
  bool operator==(const ReadRecord&) const = default;
};

// gtest prints a mismatch through this; the brackets make empty fields and blanks visible.
std::ostream& operator<<(std::ostream& os, const ReadRecord& r) {
  os << "{";
  for (const std::string& f : r.fields) os << "[" << f << "]";
  return os << (r.problem.empty() ? "" : " problem: " + r.problem) << "}";
}

// Every record of `input`, read with a buffer of `buffer_size` bytes, so
// that a field, a quote pair, a CR LF or the byte-order mark can be cut
// between two reads.
std::vector<ReadRecord> records_of(std::string_view input, char delimiter = ',',
                                   std::size_t buffer_size = std::size_t{1} << 16) {
  CsvReader reader;
  reader.fd = memory_file(input);
  reader.delimiter = delimiter;
  reader.buffer.resize(buffer_size);
  std::vector<ReadRecord> all;
  CsvRecord record;
  while (read_record(reader, record)) {
    ReadRecord r;
    // The one record is refilled on every turn, so its fields are copied out before the next read.
    for (std::size_t i = 0; i < field_count(record); ++i) r.fields.emplace_back(field(record, i));
    r.problem = record.problem;
    all.push_back(r);
  }
  close(reader.fd);
  return all;
}

using Fields = std::vector<std::string>;
ReadRecord ok(Fields f) { return {std::move(f), {}}; }
ReadRecord bad(Fields f, std::string problem) { return {std::move(f), std::move(problem)}; }

struct ReaderCase {
  const char* what;
  std::string input;
  char delimiter;
  std::vector<ReadRecord> expected;
};

// A faulty record still lists its fields: \"1\"x,2 drops the x and gives 1 and 2, and the next
// line reads normally. The mark's literal is split before a or 1 because a hex escape would take
// those in as further digits.
const ReaderCase reader_cases[] = {
    {"plain", "a,b\n1,2\n", ',', {ok({"a", "b"}), ok({"1", "2"})}},
    {"quoted comma and doubled quote", "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n", ',',
     {ok({"a", "b"}), ok({"x,y", "say \"hi\""})}},
    {"quoted line ends are data", "a\n\"1\r\n2\n3\"\n", ',', {ok({"a"}), ok({"1\r\n2\n3"})}},
    {"CRLF", "a,b\r\n1,2\r\n", ',', {ok({"a", "b"}), ok({"1", "2"})}},
    {"lone CR", "a,b\r1,2\r", ',', {ok({"a", "b"}), ok({"1", "2"})}},
    {"no final newline", "a,b\n1,2", ',', {ok({"a", "b"}), ok({"1", "2"})}},
    {"no final newline after a quote", "a\n\"1\"", ',', {ok({"a"}), ok({"1"})}},
    {"empty input", "", ',', {}},
    {"only line ends", "\n\r\n\n", ',', {}},
    {"blank lines between", "a\n\n  \n\t\n1\n\r\n", ',', {ok({"a"}), ok({"1"})}},
    {"a quoted empty field is not blank", "a\n\"\"\n", ',', {ok({"a"}), ok({""})}},
    {"empty fields", ",\n,,\n", ',', {ok({"", ""}), ok({"", "", ""})}},
    {"byte-order mark", "\xEF\xBB\xBF" "a,b\n1,2\n", ',', {ok({"a", "b"}), ok({"1", "2"})}},
    {"byte-order mark alone", "\xEF\xBB\xBF", ',', {}},
    {"the mark only at the start", "a\n\xEF\xBB\xBF" "1\n", ',', {ok({"a"}), ok({"\xEF\xBB\xBF" "1"})}},
    {"a start like the mark is data", "\xEF\xBBx,y\n", ',', {ok({"\xEF\xBBx", "y"})}},
    {"semicolons", "a;b\n\"1;5\";2,5\n", ';', {ok({"a", "b"}), ok({"1;5", "2,5"})}},
    {"blanks kept", " a , b \n", ',', {ok({" a ", " b "})}},
    {"unclosed quote", "a\n\"1,2\n", ',', {ok({"a"}), bad({"1,2\n"}, "a quoted field without its closing quote")}},
    {"text after the closing quote", "\"1\"x,2\n3\n", ',',
     {bad({"1", "2"}, "text after the closing quote of a field"), ok({"3"})}},
    {"a quote inside a field", "1\"2,3\n", ',', {bad({"1\"2", "3"}, "a quote inside a field that does not start with one")}},
};

}  // namespace

// One byte at a time cuts everywhere; two bytes cut the three-byte mark after its second byte; the
// largest buffer holds each input whole.
TEST(CsvReader, RecordsWhateverTheReadSize) {
  for (const ReaderCase& c : reader_cases)
    for (const std::size_t buffer_size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 16})
      EXPECT_EQ(records_of(c.input, c.delimiter, buffer_size), c.expected)
          << c.what << ", buffer of " << buffer_size;
}

TEST(CsvReader, ARecordAtTheLimitIsKeptOneByteMoreIsNot) {
  const std::string at_limit(csv_record_limit, 'x');
  EXPECT_EQ(records_of(at_limit + "\n1\n"), (std::vector<ReadRecord>{ok({at_limit}), ok({"1"})}));
  const std::string problem = "a line longer than 1048576 bytes";
  // A record over the limit comes back with no fields at all, not with a shortened one.
  EXPECT_EQ(records_of(at_limit + "x\n1\n"), (std::vector<ReadRecord>{bad({}, problem), ok({"1"})}));
  // Quotes and delimiters count; the record's end is found even inside
  // quotes past the limit.
  EXPECT_EQ(records_of("\"" + at_limit + "\n\",2\n1\n"), (std::vector<ReadRecord>{bad({}, problem), ok({"1"})}));
}

// A line of a gigabyte from a pipe: read through in the memory of one
// record, reported, and the rows after it read as usual.
TEST(CsvReader, AGigabyteLineIsReadInBoundedMemory) {
#ifndef VHF_LONG_INPUT_TEST
  // The skip returns from the test, so the code below still compiles in every build.
  GTEST_SKIP() << "a gigabyte through the reader: the default preset only";
#endif
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe holds far less than one chunk, so writing on the reading thread would block before the
  // first read.
  std::thread writer([fd = fds[1]] {
    // 1048576 bytes written 1024 times make a first field of 1073741824 bytes.
    const std::string chunk(std::size_t{1} << 20, '7');
    for (int k = 0; k < 1024; ++k)
      if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
    const std::string rest = ",8\n1,2\n";
    (void)!write(fd, rest.data(), rest.size());
    // Without this close the last read_record would wait for ever instead of finding the end of
    // the input.
    close(fd);
  });
  CsvReader reader;
  reader.fd = fds[0];
  CsvRecord record;
  std::size_t largest = 0;
  ASSERT_TRUE(read_record(reader, record));
  // Capacity counts the memory held, even if the text was cleared; sizeof does not evaluate
  // ends[0], so ends may be empty.
  largest = std::max(largest, record.text.capacity() + record.ends.capacity() * sizeof record.ends[0]);
  EXPECT_EQ(record.problem, "a line longer than 1048576 bytes");
  ASSERT_TRUE(read_record(reader, record));
  EXPECT_EQ(field(record, 0), "1");
  EXPECT_FALSE(read_record(reader, record));
  writer.join();
  close(fds[0]);
  // Twice the limit leaves room for containers that grow by doubling.
  EXPECT_LE(largest, 2 * csv_record_limit);
}

TEST(CsvReader, AFailedReadEndsTheInputAndSaysWhy) {
  CsvReader reader;
  reader.fd = memory_file("");
  close(reader.fd);  // a descriptor that is no longer open
  CsvRecord record;
  // Nothing may open a descriptor between the close and this read, or the number could be in use
  // again.
  EXPECT_FALSE(read_record(reader, record));
  // A false return also marks an ordinary end of input; read_error tells the two apart.
  EXPECT_EQ(reader.read_error, EBADF);
}
