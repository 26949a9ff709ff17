// vhfrange in a web page: the dialogue on the page's terminal widget, and
// --batch on a file the page reads, both through the program's own code.
// The page calls the two exports; each returns when its run has ended.
//
// The dialogue's key wait is a plain call in C++ and an awaited promise in
// the page: the build rewrites the program so that the call can give the
// page's event loop back and take up again where it was (Asyncify).
#include <cstdio>
#include <cstdlib>
#include <emscripten.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "batch/batch_run.h"
#include "console/screen.h"
#include "console/utf8_text.h"
#include "web/web_display.h"
#include "web/web_keyboard.h"

// The page's functions (Module.vhfPage, given when the module is made):
// awaitKeyBytes(capacity, timeout) resolves to the widget's bytes (none
// when the time passed, null when the page ended the session), write(bytes)
// takes the renderer's bytes.
EM_ASYNC_JS(int, page_await_key_bytes, (unsigned char* buffer, int capacity, int timeout_ms), {
  const bytes = await Module.vhfPage.awaitKeyBytes(capacity, timeout_ms);
  if (bytes === null) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(double, page_now_ms, (), { return performance.now(); });

EM_JS(void, page_write, (const char* bytes, int size), {
  Module.vhfPage.write(HEAPU8.slice(bytes, bytes + size));
});

namespace {

// What the last batch run said on its error stream and came to, for the
// page to show.
std::string batch_messages;
vhf::BatchCounts batch_counts;

}  // namespace

extern "C" {

// One dialogue, to its end: the menu's quit, a fault report, or the break
// key.  Returns 0 (a page sends no terminating signal).
EMSCRIPTEN_KEEPALIVE int vhf_dialogue() {
  vhf::WebKeyboard keyboard{vhf::WidgetKeys{page_await_key_bytes, page_now_ms}};
  vhf::WebDisplay display{page_write};
  vhf::Console console(keyboard, display);
  return vhf::run_session(console);
}

// `arguments`: the command line after the program's name, one argument a
// line, as for `vhfrange --batch ...`; the input is the file at `input`
// and the output goes to `output` (the page's own files for the File it
// reads and the download it writes).  Returns the exit status; the
// messages and the counts are asked for after.
EMSCRIPTEN_KEEPALIVE int vhf_batch(const char* arguments, const char* input, const char* output) {
  std::vector<std::string> words{"vhfrange"};
  for (const char* p = arguments; *p != '\0';) {
    const char* end = p;
    while (*end != '\0' && *end != '\n') ++end;
    words.emplace_back(p, end);
    p = *end == '\n' ? end + 1 : end;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  batch_counts = {};
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  int status = vhf::batch_usage_error;
  const vhf::CommandLine line = vhf::parse_command_line(static_cast<int>(words.size()), argv.data());
  if (line.command != vhf::Command::Batch) {
    if (line.command == vhf::Command::UsageError) std::fprintf(err, "vhfrange: %s\n", vhf::message_text(line.complaint).c_str());
  } else {
    const int in = open(input, O_RDONLY);
    const int out = open(output, O_WRONLY);
    status = vhf::run_batch(line.batch, in, out, err, batch_counts);
    close(out);
    close(in);
  }
  std::fclose(err);
  batch_messages.assign(text, size);
  std::free(text);
  return status;
}

EMSCRIPTEN_KEEPALIVE const char* vhf_batch_messages() { return batch_messages.c_str(); }
EMSCRIPTEN_KEEPALIVE double vhf_batch_rows() { return static_cast<double>(batch_counts.rows); }
EMSCRIPTEN_KEEPALIVE double vhf_batch_row_errors() { return static_cast<double>(batch_counts.row_errors); }

}  // extern "C"
