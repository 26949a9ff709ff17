// The links the benchmarks time, one set for all of them so that the
// timers with and without Google Benchmark, native and WebAssembly, time
// the same work.
#pragma once

#include "calc/link_records.h"

namespace vhf {

// The first worked example as the dialogue holds it before converting:
// the power still in watts, the required level still in microvolts.
LinkInputs typed_example();

// A batch header and the worked examples as rows under it.
extern const char* const batch_header;
inline constexpr int worked_example_count = 5;
extern const char* const worked_examples[worked_example_count];

}  // namespace vhf
