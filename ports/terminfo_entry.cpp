// Only whether the file is there counts, not what it holds: an entry that
// setupterm found it could not use is no terminal that can be drawn on,
// whatever its fault.
#include "ports/terminfo_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vhf {
namespace {

// Where ncurses is built to look on Debian (infocmp -D), then the folders
// of other systems' builds; an entry found in a folder that this build of
// ncurses does not search only costs the full screen on a terminal that
// the database does not describe anyway.
constexpr const char* system_folders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                          "/usr/lib/terminfo", "/usr/local/share/terminfo"};

std::vector<std::string> folders_searched() {
  std::vector<std::string> folders;
  const char* terminfo = std::getenv("TERMINFO");
  if (terminfo != nullptr && *terminfo != '\0') folders.emplace_back(terminfo);
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.terminfo");
  // An empty member of the list stands for the system's folders, which
  // are searched in any case.
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    const std::string_view dirs = list;
    for (std::size_t start = 0; start <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      if (end > start) folders.emplace_back(dirs.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* folder : system_folders) folders.emplace_back(folder);
  return folders;
}

bool readable_file(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

bool compiled_entry_exists(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return false;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name.front()));
  const std::string leaf(name);
  for (const std::string& folder : folders_searched()) {
    if (readable_file(folder + "/" + leaf.front() + "/" + leaf)) return true;
    if (readable_file(folder + "/" + hex + "/" + leaf)) return true;
  }
  return false;
}

}  // namespace vhf
