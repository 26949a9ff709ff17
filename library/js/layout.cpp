// What the JavaScript module needs to know of vhfrange.h's records in this
// build: their sizes, where each field lies, and the flags, read once when
// the module is made, so that the JavaScript side spells out no offset of
// its own and follows the header if a record grows.
#include <cstddef>
#include <cstdint>
#include <emscripten.h>

#include "library/vhfrange.h"

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* vhf_js_layout() {
  static const std::uint32_t layout[] = {
      sizeof(vhf_text_answers),
      offsetof(vhf_text_answers, antennas),
      offsetof(vhf_text_answers, units),
      offsetof(vhf_text_answers, cell),
      sizeof(vhf_result),
      offsetof(vhf_result, status),
      offsetof(vhf_result, fault),
      offsetof(vhf_result, fault_site),
      offsetof(vhf_result, antennas),
      offsetof(vhf_result, levels_done),
      offsetof(vhf_result, known),
      offsetof(vhf_result, sigma_db),
      offsetof(vhf_result, allowable_loss_db),
      offsetof(vhf_result, range_mi),
      offsetof(vhf_result, level_loss_db),
      offsetof(vhf_result, limit),
      offsetof(vhf_result, message),
      VHF_ANSWER_COUNT,
      VHF_LEVEL_COUNT,
      VHF_HIGHER_IN_METRES,
      VHF_LOWER_IN_METRES,
      VHF_KNOWN_SIGMA,
      VHF_KNOWN_ALLOWABLE_LOSS,
      VHF_KNOWN_LEVEL_LOSSES,
  };
  return layout;
}
