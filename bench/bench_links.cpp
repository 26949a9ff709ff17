/*
 * Supplies the benchmarks' fixed inputs, once as a filled record and once as CSV text whose first
 * row describes the same link.
 */
#include "bench/bench_links.h"

namespace vhf {

LinkInputs typed_example() {
  LinkInputs in;
  in.frequency_mhz = 150;
  in.antenna_case = BothHigh;
  in.higher_antenna_ft = 100;
  in.lower_antenna_ft = 50;
  in.tx_power_dbm = 100;  // watts until converted
  in.tx_gain_dbi = 6;
  // Line and additional loss already summed: the 2 and 1 of the first row below.
  in.tx_loss_db = 3;
  in.rx_gain_dbi = 6;
  in.rx_loss_db = 3;
  in.required_level_dbm = 0.5F;  // microvolts until converted
  return in;
}

const char* const batch_header =
    "frequency_mhz,antennas,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv\n";
// Cells follow the header's column order, and each row ends its own line so that callers can
// append rows directly.
const char* const worked_examples[worked_example_count] = {
    "150,both-higher,100,50,100,6,2,1,6,2,1,0.5\n",
    "450,both-lower,25,6,25,3,1.5,0,0,0.5,0,0.35\n",
    "150,mixed,200,6,50,6,2,1,2,1,0,0.5\n",
    "150,both-higher,1000,1000,1,0,0,0,0,0,0,10\n",
    "150,both-lower,10,10,1,0,5,5,0,5,5,100\n",
};

}  // namespace vhf
