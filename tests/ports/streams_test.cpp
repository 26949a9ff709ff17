// The console over plain streams: the transcript a screen becomes, and the
// keys an answer file or pipe gives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/fault_report.h"
#include "console/line_editor.h"
#include "console/reply_items.h"
#include "console/screen.h"
#include "numbers/faults.h"
#include "numbers/program_end.h"
#include "terminal/key_decoder.h"
#include "ports/memory_port.h"
#include "ports/signals.h"
#include "ports/stream_keyboard.h"
#include "ports/system_port.h"
#include "ports/transcript.h"
#include "datagrams.h"

using namespace vhf;

namespace {

// A file with no name, for a transcript to write into (memfd_create would
// do on Linux alone).
int scratch_file() {
  const char* directory = std::getenv("TMPDIR");
  std::string name = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/vhf-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

std::string file_contents(int fd) {
  struct stat st {};
  fstat(fd, &st);
  std::string s(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = pread(fd, s.data() + done, s.size() - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return s;
}

// A console whose screen is a transcript in a memory file and whose keys
// come from a script; at each key wait it notes what the transcript held.
struct TranscriptConsole final : Keyboard {
  int fd = scratch_file();
  Transcript transcript;
  Console console{*this, transcript};
  std::deque<Key> keys;
  std::vector<std::string> at_key_wait;
  bool break_on_interrupted = false;  // an Interrupted key stands for the break key

  explicit TranscriptConsole(std::string_view typed = "", TranscriptForm form = {}) : transcript(fd, form) {
    for (const Key& k : decode_keys(typed, KeySource::Stream)) keys.push_back(k);
    break_pending = false;
    reset_faults();
  }
  // Before each wait what is ready goes out, as the system port does.
  Key next_key() override {
    transcript.flush();
    at_key_wait.push_back(text());
    if (keys.empty()) return Key{KeyKind::EndOfInput, 0};
    const Key k = keys.front();
    keys.pop_front();
    if (break_on_interrupted && k.kind == KeyKind::Interrupted) break_pending = true;
    return k;
  }
  void drop_typeahead() override { keys.clear(); }
  ~TranscriptConsole() {
    close(fd);
    break_pending = false;
  }
  std::string text() const { return file_contents(fd); }
  // The program's end: what the session does after its dialogue stops.
  std::string closed() {
    close_screen(console);
    return text();
  }
};

std::string repeat(char ch, int n) { return std::string(static_cast<std::size_t>(n), ch); }

TEST(Transcript, ScreenOperations) {
  struct Case {
    const char* name;
    void (*run)(Console&);
    const char* expected;
  };
  const Case cases[] = {
      {"the first screen has no separator",
       [](Console& c) {
         clear_screen(c);
         print_text(c, "AB");
         end_line(c);
       },
       "AB\n"},
      {"a later clear is a form feed line, ending an open line first",
       [](Console& c) {
         clear_screen(c);
         print_text(c, "AB");
         end_line(c);
         print_text(c, "CD");
         clear_screen(c);
         print_text(c, "EF");
         end_line(c);
       },
       "AB\nCD\n\f\nEF\n"},
      {"a screen cleared twice is one separator",
       [](Console& c) {
         print_text(c, "A");
         end_line(c);
         clear_screen(c);
         clear_screen(c);
         end_line(c);
         clear_screen(c);
       },
       "A\n\f\n\n\f\n"},
      {"blank lines and printed trailing blanks stay",
       [](Console& c) {
         end_line(c);
         print_text(c, "RANGE  ");
         end_line(c);
         end_line(c);
       },
       "\nRANGE  \n\n"},
      {"code page 437 becomes UTF-8",
       [](Console& c) {
         print_text(c, "\xC9\xCD\xBB \xBA \xC8\xBC \xF0");
         end_line(c);
       },
       "\u2554\u2550\u2557 \u2551 \u255A\u255D \u2261\n"},
      {"the move after column 80 writes nothing",
       [](Console& c) {
         put_chars(c, repeat('x', 85));
         end_line(c);
         print_text(c, repeat('y', 80));
         end_line(c);
       },
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
       "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n"},
      {"an 81-byte text keeps the line its fit test started",
       [](Console& c) {
         print_text(c, "A");
         print_text(c, repeat('z', 80));
         end_line(c);
       },
       "A\nzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n"},
      {"cursor moves print nothing: the closing screen",
       [](Console& c) {
         print_text(c, "? 2");
         end_line(c);
         clear_screen(c);
         end_line(c);
         locate(c, 10, 25);
         print_text(c, "\xF0\xF0\xF0 PROGRAM COMPLETED \xF0\xF0\xF0");
         end_line(c);
       },
       "? 2\n\f\n\n\u2261\u2261\u2261 PROGRAM COMPLETED \u2261\u2261\u2261\n"},
      {"tab, bell and control moves",
       [](Console& c) {
         put_chars(c, "a\tb\x07\x1d\x1c\x1e\x1f\x0b""c");
         end_line(c);
       },
       "a       bc\n"},
      {"scrolling past line 24 loses nothing",
       [](Console& c) {
         for (int i = 0; i < 30; ++i) {
           put_chars(c, std::string(1, static_cast<char>('0' + i % 10)));
           end_line(c);
         }
       },
       "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    TranscriptConsole m;
    t.run(m.console);
    EXPECT_EQ(m.closed(), t.expected);
  }
}

TEST(Transcript, HandBackEndsAnOpenLineOnce) {
  TranscriptConsole open;
  print_text(open.console, "ABC");
  EXPECT_EQ(open.text(), "");  // gathered until a wait for input
  open.transcript.flush();
  EXPECT_EQ(open.text(), "ABC");  // then out, not held for the line end
  EXPECT_EQ(open.closed(), "ABC\n");
  close_screen(open.console);
  EXPECT_EQ(open.text(), "ABC\n");

  TranscriptConsole ended;
  print_text(ended.console, "ABC");
  end_line(ended.console);
  EXPECT_EQ(ended.closed(), "ABC\n");

  TranscriptConsole empty;
  EXPECT_EQ(empty.closed(), "");
}

TEST(Transcript, FaultReportStandsOnItsOwnLine) {
  TranscriptConsole m("0\n");
  input_line(m.console, "ENTER FREQUENCY IN MHZ. ");
  report_fault(m.console, 5, 201);
  EXPECT_EQ(m.closed(), "ENTER FREQUENCY IN MHZ. ? 0\n\nError 5  at pgm-ctr: 201 \n");
}

TEST(Transcript, ReplyAppearsAsEntered) {
  const std::string prompt76 = repeat('Q', 76);  // with "? " the reply starts in column 79
  struct Case {
    const char* name;
    std::string prompt;
    std::string typed;
    std::string expected;
  };
  const Case cases[] = {
      {"plain reply", "ENTER FREQUENCY IN MHZ. ", "150\n", "ENTER FREQUENCY IN MHZ. ? 150\n"},
      {"CR LF is one Enter", "", "150\r\n", "? 150\n"},
      {"backspace (0x7F) takes back a character", "", "15x\x7f" "0\n", "? 150\n"},
      {"Ctrl+H takes back a character", "", "15x\b0\n", "? 150\n"},
      {"Left arrow takes back a character", "", "15x\x1b[D0\n", "? 150\n"},
      {"backspace on an empty reply does nothing", "", "\x7f\x7f" "7\n", "? 7\n"},
      {"a lone Escape at the end clears the reply", "", "123\x1b", "? \n"},
      {"ignored keys echo nothing", "", "1\t2\x01\x1b[A3\n", "? 123\n"},
      {"an empty reply", "", "\n", "? \n"},
      {"a reply past column 80 stays on its line", "", repeat('9', 100) + "\n",
       "? " + repeat('9', 100) + "\n"},
      {"erasing back across the wrap", prompt76, "ABCDE\x7f\x7f\x7f\x7f\n", prompt76 + "? A\n"},
      {"a reply that ends exactly in column 80", prompt76, "AB\n", prompt76 + "? AB\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    TranscriptConsole m(t.typed);
    try {
      input_line(m.console, t.prompt);
    } catch (const ProgramEnd&) {
      // the script ran out before Enter
    }
    EXPECT_EQ(m.closed(), t.expected);
  }
}

// On a terminal without cursor addressing the terminal's line mode echoes
// the reply and the line end: the transcript writes neither.
TEST(Transcript, LineModeLeavesTheReplyToTheTerminal) {
  constexpr TranscriptForm line_mode{true, false};
  struct Case {
    const char* name;
    void (*run)(Console&);
    const char* expected;
  };
  const Case cases[] = {
      {"the reply and its line end are the terminal's",
       [](Console& c) {
         input_line(c, "ENTER FREQUENCY IN MHZ. ");
         print_text(c, "NEXT");
         end_line(c);
       },
       "ENTER FREQUENCY IN MHZ. ? NEXT\n"},
      {"two questions one after the other",
       [](Console& c) {
         input_line(c, "A ");
         end_line(c);
         input_line(c, "B ");
       },
       "A ? \nB ? "},
      {"a fault report after the reply",
       [](Console& c) {
         input_line(c, "ENTER FREQUENCY IN MHZ. ");
         report_fault(c, 5, 201);
       },
       "ENTER FREQUENCY IN MHZ. ? \nError 5  at pgm-ctr: 201 \n"},
      {"a clear after the reply",
       [](Console& c) {
         input_line(c, "Q ");
         clear_screen(c);
         print_text(c, "R");
       },
       "Q ? \f\nR\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    TranscriptConsole m("15x\x7f" "0\n2\n", line_mode);
    t.run(m.console);
    EXPECT_EQ(m.closed(), t.expected);
  }
}

TEST(Transcript, LineModeShowsTheQuestionBeforeTheFirstKey) {
  TranscriptConsole m("12\n", TranscriptForm{true, false});
  input_line(m.console, "ENTER FREQUENCY IN MHZ. ");
  ASSERT_EQ(m.at_key_wait.size(), 3u);
  for (const std::string& seen : m.at_key_wait) EXPECT_EQ(seen, "ENTER FREQUENCY IN MHZ. ? ");
}

TEST(Transcript, WithoutUtf8OnlyAsciiIsWritten) {
  TranscriptConsole m("", TranscriptForm{false, false});
  print_text(m.console, "\xC9\xCD\xBB \xBA \xC8\xBC \xF0\xF0 \x82");
  end_line(m.console);
  EXPECT_EQ(m.closed(), "+=+ | ++ == e\n");
}

TEST(Transcript, PromptIsOutBeforeTheReplyAndEchoWaitsForEnter) {
  TranscriptConsole m("1X\x7f" "2\n");
  input_line(m.console, "ENTER FREQUENCY IN MHZ. ");
  // Every key wait saw the prompt and marker, and never a half-edited reply.
  ASSERT_EQ(m.at_key_wait.size(), 5u);
  for (const std::string& seen : m.at_key_wait) EXPECT_EQ(seen, "ENTER FREQUENCY IN MHZ. ? ");
  EXPECT_EQ(m.closed(), "ENTER FREQUENCY IN MHZ. ? 12\n");
}

TEST(Transcript, BreakWhileEditingShowsWhatWasTyped) {
  TranscriptConsole m("12");
  m.keys.push_back(Key{KeyKind::Interrupted, 0});
  m.break_on_interrupted = true;
  EXPECT_THROW(input_line(m.console, ""), ProgramEnd);
  EXPECT_EQ(m.closed(), "? 12\n");
}

// A reader that went away is the end of input, reported by the port at
// the next key wait; it is not the break key.
TEST(Transcript, LostReaderEndsTheProgramAsTheEndOfInput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  break_pending = false;
  {
    Transcript transcript(fds[1]);
    MemoryWorld world;
    MemoryPort keys(world);
    Console c(keys, transcript);
    print_text(c, "nobody reads this");
    transcript.flush();  // EPIPE, with SIGPIPE ignored: no death
    EXPECT_TRUE(transcript.reader_gone());
    EXPECT_FALSE(break_pending.load());
    print_text(c, "nor this");  // no error, nothing written
    close_screen(c);
  }
  {
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(write(keys[1], "150\n", 4), 4);
    SystemPort port(keys[0], fds[1]);
    Console c(port, port);
    print_text(c, "ENTER FREQUENCY IN MHZ. ");
    EXPECT_EQ(port.next_key().kind, KeyKind::EndOfInput);  // the waiting answer is not taken
    EXPECT_FALSE(break_pending.load());
    close_screen(c);
    close(keys[0]);
    close(keys[1]);
  }
  close(fds[1]);
}

TEST(Transcript, GathersUntilAWaitForInputOrSixtyFourKilobytes) {
  Datagrams socket;
  ASSERT_GE(socket.writer(), 0);
  Transcript transcript(socket.writer());
  MemoryWorld world;
  MemoryPort keys(world);
  Console c(keys, transcript);
  const std::string line(79, 'x');  // 80 bytes with its line end
  const std::size_t lines = Transcript::buffer_bytes / 80;
  for (std::size_t i = 0; i < lines; ++i) {
    print_text(c, line);
    end_line(c);
  }
  EXPECT_EQ(socket.received().size(), 0u);  // one byte short of full: nothing yet
  const std::string rest(Transcript::buffer_bytes - lines * 80 - 1, 'y');
  print_text(c, rest);
  EXPECT_EQ(socket.received().size(), 0u);
  print_text(c, "z");  // the buffer is full: out in one write
  std::vector<std::string> got = socket.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), Transcript::buffer_bytes);
  end_line(c);
  print_text(c, "ENTER FREQUENCY IN MHZ. ");
  transcript.flush();
  transcript.flush();  // nothing more ready: no write at all
  EXPECT_EQ(socket.received(), std::vector<std::string>{"\nENTER FREQUENCY IN MHZ. "});
  close_screen(c);
  EXPECT_EQ(socket.received(), std::vector<std::string>{"\n"});
}

// One operation may hold more than the buffer's room beyond 64 KB (a
// display is free to report any number of changes): the buffer grows and
// everything comes out whole, in order.
TEST(Transcript, AnOperationLongerThanTheBufferComesOutWhole) {
  const int fd = scratch_file();
  ASSERT_GE(fd, 0);
  Transcript transcript(fd);
  Screen screen;
  const std::string doubles(80, '\xCD');  // three bytes each in UTF-8
  std::vector<Change> changes;
  std::string want;
  for (int row = 0; row < 1000; ++row) {
    changes.push_back({ChangeKind::Text, 0, false, doubles});
    changes.push_back({ChangeKind::NewLine});
    for (int k = 0; k < 80; ++k) want += "\u2550";
    want += '\n';
  }
  transcript.show(screen, changes);
  EXPECT_EQ(file_contents(fd), want);
  transcript.hand_back(screen);
  EXPECT_EQ(file_contents(fd), want);
  close(fd);
}

// The system port writes what is ready before it waits for a key, and
// only then: keys already read take no wait.
TEST(SystemPort, TranscriptOutBeforeEachWaitForInput) {
  int keys[2];
  int out[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(write(keys[1], "15\n", 3), 3);
  close(keys[1]);
  break_pending = false;
  auto transcript_so_far = [&] {
    std::string s;
    pollfd p{out[0], POLLIN, 0};
    char buffer[4096];
    while (poll(&p, 1, 0) == 1) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      s.append(buffer, static_cast<std::size_t>(n));
    }
    return s;
  };
  {
    SystemPort port(keys[0], out[1]);
    Console c(port, port);
    print_text(c, "FIRST? ");
    EXPECT_EQ(transcript_so_far(), "");
    EXPECT_EQ(port.next_key(), (Key{KeyKind::Char, '1'}));  // a wait: the question went out first
    EXPECT_EQ(transcript_so_far(), "FIRST? ");
    print_text(c, "SECOND? ");
    EXPECT_EQ(port.next_key(), (Key{KeyKind::Char, '5'}));  // read already: no write
    EXPECT_EQ(port.next_key(), (Key{KeyKind::Char, 0x0D}));
    EXPECT_EQ(transcript_so_far(), "");
    EXPECT_EQ(port.next_key().kind, KeyKind::EndOfInput);  // a wait again
    EXPECT_EQ(transcript_so_far(), "SECOND? ");
    close_screen(c);
    EXPECT_EQ(transcript_so_far(), "\n");
  }
  close(keys[0]);
  close(out[0]);
  close(out[1]);
}

// A transcript that cannot be written is lost output, not a reader that
// left: the port ends the run at the next key wait as for a reader gone,
// and keeps the error for the program's exit.  Before, a full disk or a
// closed standard output looked like a reader gone: status 0, no word.
TEST(Transcript, WriteFailureEndsTheRunAndIsKept) {
  int no_reader[2];
  ASSERT_EQ(pipe(no_reader), 0);
  close(no_reader[0]);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const int closed = 987;  // far above what the test opens meanwhile
  ASSERT_EQ(fcntl(closed, F_GETFD), -1);
  struct Case {
    const char* name;
    int fd;
    int error;
  } cases[] = {
      {"the reader went away (EPIPE): no failure", no_reader[1], 0},
      {"a full disk", full, ENOSPC},
      {"a closed descriptor", closed, EBADF},
  };
  break_pending = false;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(write(keys[1], "150\n", 4), 4);
    SystemPort port(keys[0], t.fd);
    Console c(port, port);
    print_text(c, "ENTER FREQUENCY IN MHZ. ");
    EXPECT_EQ(port.next_key().kind, KeyKind::EndOfInput);  // the waiting answer is not taken
    close_screen(c);
    EXPECT_EQ(port.transcript_error(), t.error);
    close(keys[0]);
    close(keys[1]);
  }
  close(no_reader[1]);
  close(full);
}

// A keyboard over a pipe that already holds `bytes` and whose writer is
// closed, unless `keep_open`.
struct PipeKeyboard {
  int fds[2]{-1, -1};
  std::optional<StreamKeyboard> port;
  explicit PipeKeyboard(std::string_view bytes, bool keep_open = false) {
    EXPECT_EQ(pipe(fds), 0);
    if (!bytes.empty()) {
      EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    if (!keep_open) close_writer();
    port.emplace(fds[0]);
  }
  ~PipeKeyboard() {
    close(fds[0]);
    close_writer();
  }
  void close_writer() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  // Keys up to and including the first EndOfInput.
  std::vector<Key> keys_to_end() {
    std::vector<Key> keys;
    for (int n = 0; n < 100000; ++n) {
      keys.push_back(port->next_key());
      if (keys.back().kind == KeyKind::EndOfInput) break;
    }
    return keys;
  }
};

Key ch(int code) { return Key{KeyKind::Char, static_cast<std::uint8_t>(code)}; }
const Key enter = ch(0x0D);
const Key end_of_input{KeyKind::EndOfInput, 0};

TEST(StreamKeyboard, BytesToKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"empty input", "", {end_of_input}},
      {"LF is Enter", "12\n", {ch('1'), ch('2'), enter, end_of_input}},
      {"CR LF is one Enter", "1\r\n2\r\n", {ch('1'), enter, ch('2'), enter, end_of_input}},
      {"CR alone is Enter", "1\r2\r", {ch('1'), enter, ch('2'), enter, end_of_input}},
      {"blank lines stay Enters", "\n\r\n\n", {enter, enter, enter, end_of_input}},
      {"0x7F is Backspace", "a\x7f\n", {ch('a'), ch(0x08), enter, end_of_input}},
      {"ESC [ D is the Left arrow", "\x1b[Dx\n", {Key{KeyKind::Left, 0}, ch('x'), enter, end_of_input}},
      {"other sequences are one ignored key", "\x1b[1;5Ax\n", {Key{KeyKind::Other, 0}, ch('x'), enter, end_of_input}},
      {"ESC at the very end is Escape", "1\n\x1b", {ch('1'), enter, ch(0x1B), enter, end_of_input}},
      // A stream has no Alt key (it used to drop ESC and the digit both).
      {"ESC and a digit are Escape and the digit", "9\x1b" "1\n", {ch('9'), ch(0x1B), ch('1'), enter, end_of_input}},
      {"a last line without its line end", "1\n42", {ch('1'), enter, ch('4'), ch('2'), enter, end_of_input}},
      {"8-bit bytes make no character", "\xc3\xa9\n", {Key{KeyKind::Other, 0}, Key{KeyKind::Other, 0}, enter, end_of_input}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    PipeKeyboard kb(t.bytes);
    EXPECT_EQ(kb.keys_to_end(), t.keys);
  }
}

TEST(StreamKeyboard, EndOfInputStaysEnded) {
  PipeKeyboard kb("");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kb.port->next_key(), end_of_input);
}

TEST(StreamKeyboard, InputLongerThanOneRead) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += "7\r\n";  // 15000 bytes, CR LF split across reads too
  PipeKeyboard kb(bytes);
  const std::vector<Key> keys = kb.keys_to_end();
  ASSERT_EQ(keys.size(), 10001u);
  for (std::size_t i = 0; i < 10000; ++i) EXPECT_EQ(keys[i], i % 2 == 0 ? ch('7') : enter) << i;
}

TEST(StreamKeyboard, DiscardDropsWhatWasReadAhead) {
  PipeKeyboard kb("abc\n", true);
  EXPECT_EQ(kb.port->next_key(), ch('a'));
  kb.port->drop_typeahead();
  ASSERT_EQ(write(kb.fds[1], "z\n", 2), 2);
  kb.close_writer();
  EXPECT_EQ(kb.keys_to_end(), (std::vector<Key>{ch('z'), enter, end_of_input}));
}

void on_usr1(int) {}

TEST(StreamKeyboard, SignalDuringTheWaitIsInterrupted) {
  struct sigaction sa {};
  sa.sa_handler = on_usr1;  // no SA_RESTART: the read returns EINTR
  struct sigaction old {};
  sigaction(SIGUSR1, &sa, &old);
  PipeKeyboard kb("", true);
  const pthread_t reader = pthread_self();
  std::atomic<bool> done{false};
  // Signals until the reader has noticed one, so no start-up race matters.
  std::thread poker([&] {
    while (!done) {
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const Key k = kb.port->next_key();
  done = true;
  poker.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(k.kind, KeyKind::Interrupted);
  ASSERT_EQ(write(kb.fds[1], "5", 1), 1);
  kb.close_writer();
  EXPECT_EQ(kb.keys_to_end(), (std::vector<Key>{ch('5'), enter, end_of_input}));
}

TEST(StreamKeyboard, BreakJustBeforeTheWaitIsNotMissed) {
  // The signal comes before the read starts, so no EINTR can report it;
  // only the wake pipe does.  Without it this read would wait for ever.
  take_over_signals(false);
  PipeKeyboard kb("", true);
  raise(SIGINT);
  const Key k = kb.port->next_key();
  const bool broke = break_pending.exchange(false);
  give_back_signals();
  EXPECT_EQ(k.kind, KeyKind::Interrupted);
  EXPECT_TRUE(broke);
}

TEST(StreamConsole, AnswerFileThroughTheEditorToTheTranscript) {
  int out = scratch_file();
  PipeKeyboard kb("15x\x7f" "0\r\n  yes\r\n");
  Transcript transcript(out);
  Console c(*kb.port, transcript);
  break_pending = false;
  input_line(c, "ENTER FREQUENCY IN MHZ. ");
  EXPECT_EQ(next_number_item(c.reply), 150);
  print_text(c, "30 FEET? ENTER YES OR NO: ");
  input_line(c, "");
  EXPECT_EQ(next_string_item(c.reply), "yes");
  EXPECT_THROW(input_line(c, ""), ProgramEnd);
  close_screen(c);
  EXPECT_EQ(file_contents(out), "ENTER FREQUENCY IN MHZ. ? 150\n30 FEET? ENTER YES OR NO: ?   yes\n? \n");
  close(out);
}

}  // namespace
