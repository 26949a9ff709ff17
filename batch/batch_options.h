// What a batch run is asked for on the command line.
#pragma once

#include <string>
#include <vector>

namespace vhf {

enum class BatchFormat { Csv, Json };

struct BatchOptions {
  std::string input;  // a file; empty or "-" for standard input
  BatchFormat format = BatchFormat::Csv;
  bool km = false;
  std::vector<std::string> keep;  // columns carried through without a leading "_"
  char delimiter = ',';           // of the input, and of CSV output
  std::string solve;              // --solve NAME: the answer's column name, found instead of read
};

}  // namespace vhf
