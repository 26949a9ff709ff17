#include "console/fault_report.h"

#include <string>

#include "numbers/number_model.h"
#include "numbers/number_text.h"

namespace vhf {

void report_fault(Console& c, int fault_number, int fault_location) {
  // 0x0D starts the report on a line of its own, as end_line would; the
  // whole report reaches the screen as one operation.
  std::string report = "\rError";
  report += number_text(whole_literal(fault_number));
  report += " at pgm-ctr:";
  report += number_text(whole_literal(fault_location));
  put_chars(c, report);
}

}  // namespace vhf
