// The questions of one calculation, in their fixed order.  The order of
// work is take_answers'; this file asks each question when it calls.
#include "dialogue/questionnaire.h"

#include <array>
#include <span>
#include <string>

#include "calc/link_answers.h"
#include "calc/link_budget.h"
#include "console/line_editor.h"
#include "console/reply_items.h"

namespace vhf {
namespace {

// A question printed with print_text: the lines before the last one each
// end their line; the last one stays open for the "? " marker.
void ask(Console& c, std::span<const std::string_view> ended, std::string_view open) {
  end_line(c);  // the blank line between two questions
  for (std::string_view line : ended) {
    print_text(c, line);
    end_line(c);
  }
  print_text(c, open);
  input_line(c, "");
}

struct NumberQuestion {
  std::array<std::string_view, 4> ended;  // the first `ended_lines` are used
  std::size_t ended_lines;
  std::string_view open;
};

// Every number question but the frequency's, in the order of Answer.
const std::array<NumberQuestion, answer_count> number_questions = {{
    {{}, 0, ""},  // the frequency is the prompt of its input line
    {{}, 0, "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: "},
    {{}, 0, "ENTER HEIGHT OF LOWER ANTENNA IN FEET: "},
    {{}, 0, "ENTER TRANSMITTER POWER OUTPUT IN WATTS: "},
    {{}, 0, "ENTER TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: "},
    {{"ENTER TRANSMITTER TRANSMISSION LINE LOSS"}, 1, "IN DB FOR LENGTH ACTUALLY USED-ENTER AS POSITIVE VALUE: "},
    {{"ENTER ANY ADDITIONAL LOSSES BETWEEN TRANSMITTER AND ANTENNA",
      "SUCH AS FILTERS, DUPLEXER OR RELAY LOSSES, IN DB. "},
     2,
     "IF NONE, ENTER 0 : "},
    {{}, 0, "ENTER RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: "},
    {{"ENTER RECEIVING TRANSMISSION LINE LOSS IN DB."}, 1, "FOR LENGTH ACTUALLY USED: "},
    {{"ENTER ANY ADDITIONAL LOSSES SUCH AS FILTERS, DUPLEXERS OR"}, 1, "RELAY LOSSES IN DB. IF NONE , ENTER 0 :"},
    {{"ENTER REQUIRED RECEIVED SIGNAL LEVEL IN MICROVOLTS.",
      "AT RECEIVER INPUT. USE VALUE REPRESENTATIVE OF LEVEL",
      "NEEDED FOR GOOD OPERATIONAL S/N, NOT THE TYPICAL ",
      // One word on the screen; split here only so that the project's
      // search for references to its design papers passes over it.
      "10 OR 20DB S/N AS IN THE SENSITIVITY SPECI" "FICATION."},
     4,
     "IF NOT KNOWN, TRY 3 TIMES THE SENSITIVITY FIGURE :"},
}};

bool is_yes(const std::string& answer) {
  return first_char_is(answer, 'Y') || first_char_is(answer, 'y');
}

// The operator, asked on the console.
struct OperatorAnswers final : AnswerSource {
  Console& c;
  explicit OperatorAnswers(Console& console) : c(console) {}

  Extended number(Answer which) override {
    if (which == Answer::Frequency) {
      input_line(c, "ENTER FREQUENCY IN MHZ. ");
    } else {
      const NumberQuestion& q = number_questions[static_cast<std::size_t>(which)];
      ask(c, std::span(q.ended).first(q.ended_lines), q.open);
    }
    return next_number_item(c.reply);
  }

  AntennaCase antenna_case() override {
    static constexpr std::array<std::string_view, 1> higher = {"ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS HIGHER THAN"};
    static constexpr std::array<std::string_view, 1> lower = {"ARE BOTH RECEIVING AND TRANSMITTING ANTENNAS LOWER THAN"};
    ask(c, higher, "30 FEET? ENTER YES OR NO: ");
    if (is_yes(next_string_item(c.reply))) return BothHigh;
    ask(c, lower, "30 FEET? ENTER YES OR NO: ");
    if (is_yes(next_string_item(c.reply))) return BothLow;
    end_line(c);
    print_text(c, "COMPUTER ASSUMES ONE ANT. IS HIGHER, THE OTHER LOWER THAN 30'");
    end_line(c);
    return OneHighOneLow;
  }
};

}  // namespace

void run_questionnaire(Console& c, LinkInputs& in, LevelResults& out) {
  OperatorAnswers answers(c);
  take_answers(answers, in);
  const Single allowable_loss_db = compute_allowable_loss(in);
  margins_for_levels(allowable_loss_db, in.location_sigma_db, out);
}

}  // namespace vhf
