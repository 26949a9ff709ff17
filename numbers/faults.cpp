#include "numbers/faults.h"

#include "numbers/program_end.h"

namespace vhf {
namespace {

// One per thread: the library's callers run calculations on several threads
// at once, and a fault on one must not end a calculation on another.  Every
// statement looks at it, so in the shared library it is reached as the
// program's own would be (initial-exec: an offset from the thread pointer)
// rather than through a call of __tls_get_addr; four bytes fit the room the
// C library keeps for a library loaded later (Python's ctypes).
#if defined(__GNUC__) && defined(__ELF__)
#define VHF_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define VHF_FAST_TLS
#endif
VHF_FAST_TLS thread_local int first_fault = 0;

}  // namespace

void raise_fault(int n) {
  if (first_fault == 0) first_fault = n;
}
int pending_fault() { return first_fault; }
void reset_faults() { first_fault = 0; }

void statement_end_check(FaultSite site) {
  if (first_fault != 0) throw ProgramEnd{EndReason::Fault, first_fault, static_cast<int>(site)};
}

}  // namespace vhf
