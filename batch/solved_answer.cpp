/*
 * Keeps one fixed table of solvable answers and reads it two ways: a lookup by name that hands out
 * a pointer into the table, and a list of the names in table order. The table lasts for the whole
 * run, so a returned pointer stays valid and its holder frees nothing.
 */
#include "batch/solved_answer.h"

#include <array>

namespace vhf {
namespace {

// Power, heights and gains put more signal at the far end; losses and a
// higher required level less.
constexpr std::array<SolvedAnswer, 12> solvable = {{
    {"power_w", Answer::Power, false, true, false, "power"},
    {"higher_ft", Answer::HigherAntenna, false, true, false, "higher antenna height"},
    {"higher_m", Answer::HigherAntenna, true, true, false, "higher antenna height"},
    {"lower_ft", Answer::LowerAntenna, false, true, false, "lower antenna height"},
    {"lower_m", Answer::LowerAntenna, true, true, false, "lower antenna height"},
    {"tx_gain_dbi", Answer::TxGain, false, true, true, "transmitting antenna gain"},
    {"rx_gain_dbi", Answer::RxGain, false, true, true, "receiving antenna gain"},
    {"tx_line_loss_db", Answer::TxLineLoss, false, false, true, "transmit line loss"},
    {"tx_extra_loss_db", Answer::TxExtraLoss, false, false, true, "transmit additional loss"},
    {"rx_line_loss_db", Answer::RxLineLoss, false, false, true, "receive line loss"},
    {"rx_extra_loss_db", Answer::RxExtraLoss, false, false, true, "receive additional loss"},
    {"required_uv", Answer::RequiredLevel, false, false, false, "required level"},
}};

}  // namespace

const SolvedAnswer* solved_answer_named(std::string_view name) {
  // The loop must bind by reference: a copy would die with the loop and leave the returned address
  // dangling. Names match whole and case included, so "power" does not find "power_w".
  for (const SolvedAnswer& s : solvable)
    if (s.name == name) return &s;
  return nullptr;
}

std::string solvable_names() {
  std::string names;
  for (const SolvedAnswer& s : solvable) {
    // The separator goes in ahead of each name but the first, so no comma trails.
    if (!names.empty()) names += ", ";
    names += s.name;
  }
  return names;
}

}  // namespace vhf
