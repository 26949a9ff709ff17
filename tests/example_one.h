// Example 1 as an operator answers it on a real terminal: the answers in
// order (the last quits at the menu) and how each question ends, which is
// what to wait for before typing its answer.
#pragma once

#include <string>
#include <vector>

namespace vhf_test {

inline const std::vector<std::string> example_one_answers = {"150", "YES", "100", "50", "100", "6", "2",
                                                             "1",   "6",   "2",   "1",  "0.5", "2"};

inline const std::vector<std::string> example_one_question_ends = {
    "ENTER FREQUENCY IN MHZ. ? ",
    "30 FEET? ENTER YES OR NO: ? ",
    "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ? ",
    "ENTER HEIGHT OF LOWER ANTENNA IN FEET: ? ",
    "ENTER TRANSMITTER POWER OUTPUT IN WATTS: ? ",
    "TRANSMITTING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? ",
    "ENTER AS POSITIVE VALUE: ? ",
    "IF NONE, ENTER 0 : ? ",
    "RECEIVING ANTENNA GAIN IN DB ABOVE ISOTROPIC: ? ",
    "FOR LENGTH ACTUALLY USED: ? ",
    "IF NONE , ENTER 0 :? ",
    "SENSITIVITY FIGURE :? ",
    "ENTER CHOICE (1 or 2): ? ",
};

// Rows 14 to 19 of the results screen.
inline const std::vector<std::string> example_one_ranges = {
    "RANGE WITH 50% RELIABILITY IS 115.3 MILES", "RANGE WITH 75% RELIABILITY IS  88.5 MILES",
    "RANGE WITH 90% RELIABILITY IS  61.1 MILES", "RANGE WITH 95% RELIABILITY IS  50.5 MILES",
    "RANGE WITH 99% RELIABILITY IS  36.5 MILES", "RANGE WITH 99.9% RELIABILITY IS  25.1 MILES",
};

}  // namespace vhf_test
