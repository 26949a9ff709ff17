#include "calc.h"
namespace vhf {
void solve_ranges(const LinkInputs&, LevelResults&) {}
}
