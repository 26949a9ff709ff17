/*
 * Pins the byte lengths of the title box lines and closing text.
 */
#include <gtest/gtest.h>

#include "dialogue.h"

TEST(TitleBox, LinesAreSixtyFiveBytes) {
  for (auto line : vhf::title_box) EXPECT_EQ(line.size(), 65u);
  EXPECT_EQ(vhf::closing_text.size(), 25u);
}
