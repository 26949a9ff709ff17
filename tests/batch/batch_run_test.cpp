// A whole batch run: its exit status, its one-line complaints before any
// output, and output that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "batch/batch_run.h"
#include "batch_fixture.h"

using namespace vhf;

namespace {

struct BatchResult {
  int status = -1;
  std::string out;
  std::string err;
  BatchCounts counts;
};

// The status and what went to stderr; the output is the caller's.
BatchResult run_with(const BatchOptions& options, int in, int out) {
  BatchResult r;
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  r.status = run_batch(options, in, out, err, r.counts);
  std::fclose(err);
  r.err.assign(err_text, err_size);
  std::free(err_text);
  return r;
}

BatchResult run_on(const std::string& input, const BatchOptions& options = {}) {
  const int in = memory_file(input);
  const int out = memory_file("");
  BatchResult r = run_with(options, in, out);
  r.out = file_contents(out);
  close(in);
  close(out);
  return r;
}

const std::string header =
    "frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv";
const std::string good_row = "150,100,50,100,6,2,1,6,2,1,0.5";

std::size_t lines_in(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

TEST(BatchRun, StatusZeroWhenEveryRowComputedOneWhenAnyDidNot) {
  const BatchResult good = run_on(header + "\n" + good_row + "\n" + good_row + "\n");
  EXPECT_EQ(good.status, batch_all_rows_computed);
  EXPECT_EQ(lines_in(good.out), 3U);
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.counts.rows, 2U);
  EXPECT_EQ(good.counts.row_errors, 0U);

  // Every row keeps its place, the bad one included, and the run goes on.
  const BatchResult one_bad = run_on(header + "\n" + good_row + "\n150,100,50,0,6,2,1,6,2,1,0.5\n" + good_row + "\n");
  EXPECT_EQ(one_bad.status, batch_row_errors);
  EXPECT_EQ(lines_in(one_bad.out), 4U);
  EXPECT_EQ(one_bad.err, "");
  // The counts a caller shows in place of the status.
  EXPECT_EQ(one_bad.counts.rows, 3U);
  EXPECT_EQ(one_bad.counts.row_errors, 1U);
}

TEST(BatchRun, AHeaderAloneIsAHeaderOut) {
  const BatchResult r = run_on(header + "\n");
  EXPECT_EQ(r.status, batch_all_rows_computed);
  EXPECT_EQ(lines_in(r.out), 1U);
  BatchOptions json;
  json.format = BatchFormat::Json;
  EXPECT_EQ(run_on(header, json).out, "");
}

// One line on stderr, nothing on stdout, status 2.
TEST(BatchRun, ABadHeaderIsAUsageErrorBeforeAnyOutput) {
  const std::string power_less = header.substr(0, header.find(",power_w")) + header.substr(header.find(",tx_gain"));
  const struct {
    std::string input;
    std::vector<std::string> keep;
    const char* message;
  } cases[] = {
      {"", {}, "vhfrange: standard input: no header row (the input is empty)\n"},
      {"\n\n", {}, "vhfrange: standard input: no header row (the input is empty)\n"},
      {header + ",site\n", {},
       "vhfrange: standard input: unknown column 'site' (carry a column of your own as _name or with --keep)\n"},
      {power_less + "\n", {}, "vhfrange: standard input: missing column 'power_w'\n"},
      {"frequency_mhz\n", {}, "vhfrange: standard input: missing column 'higher_ft' (or 'higher_m')\n"},
      {header + ",higher_m\n", {}, "vhfrange: standard input: both 'higher_ft' and 'higher_m' give the same answer\n"},
      {header + ",power_w\n", {}, "vhfrange: standard input: column 'power_w' appears twice\n"},
      {header + ",\n", {},
       "vhfrange: standard input: unknown column '' (carry a column of your own as _name or with --keep)\n"},
      {header + "\n", {"site"}, "vhfrange: standard input: --keep site: no such column\n"},
      {header + ",error\n", {"error"}, "vhfrange: --keep error: the output has a column of that name\n"},
      {header + ",range_km_99_9\n", {"range_km_99_9"},
       "vhfrange: --keep range_km_99_9: the output has a column of that name\n"},
      {"\"frequency_mhz\n", {}, "vhfrange: standard input: header row: a quoted field without its closing quote\n"},
  };
  for (const auto& c : cases) {
    BatchOptions options;
    options.keep = c.keep;
    const BatchResult r = run_on(c.input, options);
    EXPECT_EQ(r.status, batch_usage_error) << c.input;
    EXPECT_EQ(r.err, c.message) << c.input;
    EXPECT_EQ(r.out, "") << c.input;
  }
}

// Blanks around names are dropped; the byte-order mark a spreadsheet
// writes is passed over; --keep carries a column without a leading "_".
TEST(BatchRun, HeadersAsSpreadsheetsWriteThem) {
  BatchOptions options;
  options.keep = {"site"};
  const BatchResult r = run_on("\xEF\xBB\xBFsite, " + header + " \r\nhill," + good_row + "\r\n", options);
  EXPECT_EQ(r.status, batch_all_rows_computed) << r.err;
  EXPECT_EQ(r.out.substr(0, 20), "site,frequency_mhz,h");
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 9), "hill,150,");
}

// Blanks around a name are not part of it, a tab as much as a space.
TEST(BatchRun, BlanksAroundHeaderNamesAreDropped) {
  const struct {
    const char* name;
    const char* written;
  } cases[] = {
      {"frequency_mhz ", "space after"}, {" frequency_mhz", "space before"}, {"frequency_mhz\t", "tab after"},
      {"\tfrequency_mhz", "tab before"}, {" \t frequency_mhz\t \t", "both, mixed"},
  };
  for (const auto& c : cases) {
    const std::string named = c.name + header.substr(header.find(','));
    const BatchResult r = run_on(named + "\n" + good_row + "\n");
    EXPECT_EQ(r.status, batch_all_rows_computed) << c.written;
    EXPECT_EQ(r.err, "") << c.written;
    EXPECT_EQ(lines_in(r.out), 2U) << c.written;
  }
}

// A message quotes the input as a terminal may be sent it; the data on
// standard output stays the bytes as given (quoted as CSV or JSON needs).
TEST(BatchRun, MessagesShowTheInputsControlBytesEscaped) {
  const std::string carry = "(carry a column of your own as _name or with --keep)";
  const struct {
    std::string input;
    std::vector<std::string> keep;
    std::string file;
    std::string message;
  } cases[] = {
      {"x\033]2;pwned\a," + header + "\n", {}, "",
       "vhfrange: standard input: unknown column 'x\\e]2;pwned\\a' " + carry + "\n"},
      {header + ",\xc2\x9b" "2J\\\x7f\n", {}, "",
       "vhfrange: standard input: unknown column '\\xc2\\x9b2J\\\\\\x7f' " + carry + "\n"},
      {header + ",_H\xf6he,_H\xf6he\n", {}, "", "vhfrange: standard input: column '_H\\xf6he' appears twice\n"},
      {header + "\n", {"s\x1b[2J"}, "", "vhfrange: standard input: --keep s\\e[2J: no such column\n"},
      {"", {}, "/nonexistent/\x1b]2;pwned\a.csv",
       "vhfrange: cannot read /nonexistent/\\e]2;pwned\\a.csv: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    BatchOptions options;
    options.keep = c.keep;
    options.input = c.file;
    const BatchResult r = run_on(c.input, options);
    EXPECT_EQ(r.status, batch_usage_error) << c.message;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  }

  // A cell carried through and a row's error, each holding ESC: data.
  const std::string input = header + ",_x\n150,100,50,1\x1b,6,2,1,6,2,1,0.5,a\x1b[31mb\n";
  const BatchResult csv = run_on(input);
  EXPECT_EQ(csv.err, "");
  EXPECT_NE(csv.out.find(",a\x1b[31mb,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("not a number in power_w: \"\"1\x1b\"\"\"\n"), std::string::npos) << csv.out;
  BatchOptions json;
  json.format = BatchFormat::Json;
  const BatchResult lines = run_on(input, json);
  EXPECT_NE(lines.out.find("\"_x\":\"a\\u001b[31mb\""), std::string::npos) << lines.out;
}

// JSON text is Unicode: a byte that is not UTF-8 becomes U+FFFD, so two
// names that differ only there (Latin-1 exports: _H\xf6he, _H\xe4he) would
// be one key, and a reader would keep one value.  JSON Lines refuses them,
// naming both columns by place; CSV keeps the bytes and takes them.
TEST(BatchRun, JsonKeysMadeEqualByTheMendingAreAUsageError) {
  const std::string same = " are the same JSON key '_H\xef\xbf\xbdhe' (a byte that is not UTF-8 becomes U+FFFD)\n";
  const struct {
    std::string input;
    std::string message;  // empty: the names stay apart
  } cases[] = {
      {header + ",_H\xf6he,_H\xe4he\n" + good_row + ",1,2\n",
       "vhfrange: standard input: columns 12 '_H\\xf6he' and 13 '_H\\xe4he'" + same},
      {"_H\xf6he," + header + ",_x,_H\xe4he\n1," + good_row + ",2,3\n",
       "vhfrange: standard input: columns 1 '_H\\xf6he' and 14 '_H\\xe4he'" + same},
      {header + ",_H\xef\xbf\xbdhe,_H\xf6he\n" + good_row + ",1,2\n",
       "vhfrange: standard input: columns 12 '_H\xef\xbf\xbdhe' and 13 '_H\\xf6he'" + same},
      {header + ",_H\xf6he,_H\xf6\xf6he\n" + good_row + ",1,2\n", ""},
      {header + ",_H\xf6he,_H\xc3\xb6he\n" + good_row + ",1,2\n", ""},
  };
  for (const auto& c : cases) {
    BatchOptions json;
    json.format = BatchFormat::Json;
    const BatchResult r = run_on(c.input, json);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.status, c.message.empty() ? batch_all_rows_computed : batch_usage_error) << c.message;
    EXPECT_EQ(lines_in(r.out), c.message.empty() ? 1U : 0U) << c.message;
    const BatchResult csv = run_on(c.input);
    EXPECT_EQ(csv.status, batch_all_rows_computed) << csv.err;
  }
}

TEST(BatchRun, AFileThatCannotBeReadIsAUsageError) {
  BatchOptions options;
  options.input = "/nonexistent/links.csv";
  BatchResult r = run_on("", options);
  EXPECT_EQ(r.status, batch_usage_error);
  EXPECT_EQ(r.err, "vhfrange: cannot read /nonexistent/links.csv: No such file or directory\n");
  options.input = "/";
  r = run_on("", options);
  EXPECT_EQ(r.status, batch_usage_error);
  EXPECT_EQ(r.err, "vhfrange: cannot read /: Is a directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(BatchRun, OutputThatCannotBeWrittenIsStatusOneWithAMessage) {
  const int in = memory_file(header + "\n" + good_row + "\n");
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const BatchResult r = run_with({}, in, full);
  EXPECT_EQ(r.status, batch_row_errors);
  EXPECT_EQ(r.err, "vhfrange: cannot write the output: No space left on device\n");
  close(full);
  close(in);
}

// A reader that has gone asked for no more: the run stops without a word,
// and its status says not every row was delivered.
TEST(BatchRun, AReaderThatHasGoneEndsTheRunQuietly) {
  std::string input = header + "\n";
  for (int i = 0; i < 5000; ++i) input += good_row + "\n";
  const int in = memory_file(input);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const BatchResult r = run_with({}, in, fds[1]);
  EXPECT_EQ(r.status, batch_row_errors);
  EXPECT_EQ(r.err, "");
  close(fds[1]);
  close(in);
}

namespace {

// Waits up to `limit` for `fd` to have bytes to read.
bool readable_within(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

// Reads from `fd` until `text` has come, or `limit` passes.
std::string read_until_contains(int fd, const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string got;
  while (got.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readable_within(fd, left)) break;
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

}  // namespace

// A row that has come out before the next is typed or sent: a reader at
// the other end of a pipe sees each row as soon as it is done, not when
// the input ends.  (The limit only bounds a failure; a row takes
// microseconds.)
TEST(BatchRun, EachRowGoesOutBeforeTheInputGoesOn) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  int status = -1;
  std::thread run([&] {
    status = run_with({}, in[0], out[1]).status;
    close(out[1]);
  });
  const std::string first = header + "\n" + good_row + "\n";
  ASSERT_EQ(write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const std::string row_out = good_row + ",both-higher,169.0103,";
  std::string got = read_until_contains(out[0], row_out, std::chrono::seconds(10));
  EXPECT_NE(got.find(row_out), std::string::npos) << "the first row held back while the input is open";
  const std::string second = good_row + "\n";
  ASSERT_EQ(write(in[1], second.data(), second.size()), static_cast<ssize_t>(second.size()));
  close(in[1]);
  got += read_until_contains(out[0], "\n" + row_out, std::chrono::seconds(10));
  run.join();
  close(in[0]);
  close(out[0]);
  EXPECT_EQ(status, batch_all_rows_computed);
  EXPECT_EQ(lines_in(got), 3U);
}

namespace {

// Whether the thread `tid` of this process sleeps (in a read, for a
// thread that does nothing else that waits).
bool thread_sleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && text.compare(name_end, 3, ") S") == 0;
}

}  // namespace

// A read that fails after a good header loses rows: status 1, as for
// rows that did not compute, with the reason; the rows before it stand.
// A pseudo-terminal whose master closes fails the read its reader waits
// in with EIO.  (A read begun after the close finds the terminal hung up
// and returns 0, the end of the input: the master closes only once the
// reader waits.)
TEST(BatchRun, AReadThatFailsAfterTheHeaderIsStatusOneWithAMessage) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  BatchResult r;
  std::atomic<pid_t> reader{0};
  std::thread run([&] {
    reader = gettid();
    r = run_with({}, slave, out[1]);
    close(out[1]);
  });
  const std::string first = header + "\n" + good_row + "\n";
  ASSERT_EQ(write(master, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The row out says the reader has taken all there was: its next read
  // fails once the master has gone.
  std::string got = read_until_contains(out[0], good_row + ",both-higher,", std::chrono::seconds(10));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!thread_sleeps(reader) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  close(master);
  run.join();
  got += read_until_contains(out[0], "\n\n", std::chrono::seconds(1));  // to the end of the pipe
  close(out[0]);
  close(slave);
  EXPECT_EQ(r.status, batch_row_errors);
  EXPECT_EQ(r.err, "vhfrange: cannot read standard input: Input/output error\n");
  EXPECT_EQ(lines_in(got), 2U) << got;
}
