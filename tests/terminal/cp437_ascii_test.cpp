// The ASCII rendering of code page 437, checked byte by byte against what
// each byte shows by the published table, so that a stand-in in the wrong
// place of the table is caught.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cp437_table.h"
#include "terminal/cp437_ascii.h"

using namespace vhf;

namespace {

// The arms of a box-drawing character: up, down, left, right, and whether
// its horizontal stroke is double.
struct Arms {
  bool up, down, left, right, double_across;
  bool operator==(const Arms&) const = default;
};

// By their looks, every box-drawing character of code page 437.
const std::map<std::string, Arms>& box_arms() {
  static const std::map<std::string, Arms> arms = {
      {"│", {1, 1, 0, 0, 0}}, {"║", {1, 1, 0, 0, 0}}, {"─", {0, 0, 1, 1, 0}}, {"═", {0, 0, 1, 1, 1}},
      {"┌", {0, 1, 0, 1, 0}}, {"╒", {0, 1, 0, 1, 1}}, {"╓", {0, 1, 0, 1, 0}}, {"╔", {0, 1, 0, 1, 1}},
      {"┐", {0, 1, 1, 0, 0}}, {"╕", {0, 1, 1, 0, 1}}, {"╖", {0, 1, 1, 0, 0}}, {"╗", {0, 1, 1, 0, 1}},
      {"└", {1, 0, 0, 1, 0}}, {"╘", {1, 0, 0, 1, 1}}, {"╙", {1, 0, 0, 1, 0}}, {"╚", {1, 0, 0, 1, 1}},
      {"┘", {1, 0, 1, 0, 0}}, {"╛", {1, 0, 1, 0, 1}}, {"╜", {1, 0, 1, 0, 0}}, {"╝", {1, 0, 1, 0, 1}},
      {"├", {1, 1, 0, 1, 0}}, {"╞", {1, 1, 0, 1, 1}}, {"╟", {1, 1, 0, 1, 0}}, {"╠", {1, 1, 0, 1, 1}},
      {"┤", {1, 1, 1, 0, 0}}, {"╡", {1, 1, 1, 0, 1}}, {"╢", {1, 1, 1, 0, 0}}, {"╣", {1, 1, 1, 0, 1}},
      {"┬", {0, 1, 1, 1, 0}}, {"╤", {0, 1, 1, 1, 1}}, {"╥", {0, 1, 1, 1, 0}}, {"╦", {0, 1, 1, 1, 1}},
      {"┴", {1, 0, 1, 1, 0}}, {"╧", {1, 0, 1, 1, 1}}, {"╨", {1, 0, 1, 1, 0}}, {"╩", {1, 0, 1, 1, 1}},
      {"┼", {1, 1, 1, 1, 0}}, {"╪", {1, 1, 1, 1, 1}}, {"╫", {1, 1, 1, 1, 0}}, {"╬", {1, 1, 1, 1, 1}},
  };
  return arms;
}

// The VT100 line-drawing letters, by what the terminal shows for them.
Arms line_drawing_arms(char letter) {
  switch (letter) {
    case 'j': return {1, 0, 1, 0, 0};
    case 'k': return {0, 1, 1, 0, 0};
    case 'l': return {0, 1, 0, 1, 0};
    case 'm': return {1, 0, 0, 1, 0};
    case 'n': return {1, 1, 1, 1, 0};
    case 'q': return {0, 0, 1, 1, 0};
    case 't': return {1, 1, 0, 1, 0};
    case 'u': return {1, 1, 1, 0, 0};
    case 'v': return {1, 0, 1, 1, 0};
    case 'w': return {0, 1, 1, 1, 0};
    case 'x': return {1, 1, 0, 0, 0};
    default: ADD_FAILURE() << "not a line-drawing letter: " << letter; return {};
  }
}

// Every other character above 0x7F and every graphic form of a control
// byte, with the look-alike a reader is to see.
const std::map<std::string, char>& look_alikes() {
  static const std::map<std::string, char> table = {
      // accented letters lose the accent, keeping their case
      {"Ç", 'C'}, {"ü", 'u'}, {"é", 'e'}, {"â", 'a'}, {"ä", 'a'}, {"à", 'a'}, {"å", 'a'}, {"ç", 'c'},
      {"ê", 'e'}, {"ë", 'e'}, {"è", 'e'}, {"ï", 'i'}, {"î", 'i'}, {"ì", 'i'}, {"Ä", 'A'}, {"Å", 'A'},
      {"É", 'E'}, {"ô", 'o'}, {"ö", 'o'}, {"ò", 'o'}, {"û", 'u'}, {"ù", 'u'}, {"ÿ", 'y'}, {"Ö", 'O'},
      {"Ü", 'U'}, {"á", 'a'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ñ", 'n'}, {"Ñ", 'N'},
      // other letters and signs by their shape
      {"æ", 'a'}, {"Æ", 'A'}, {"¢", 'c'}, {"£", 'L'}, {"¥", 'Y'}, {"₧", 'P'}, {"ƒ", 'f'}, {"ª", 'a'},
      {"º", 'o'}, {"¿", '?'}, {"⌐", '-'}, {"¬", '-'}, {"½", '?'}, {"¼", '?'}, {"¡", '!'}, {"«", '<'},
      {"»", '>'}, {"α", 'a'}, {"ß", 'B'}, {"Γ", '?'}, {"π", '?'}, {"Σ", '?'}, {"σ", 'o'}, {"µ", 'u'},
      {"τ", 't'}, {"Φ", '?'}, {"Θ", '?'}, {"Ω", '?'}, {"δ", 'd'}, {"∞", '?'}, {"φ", '?'}, {"ε", 'e'},
      {"∩", '?'}, {"≡", '='}, {"±", '+'}, {"≥", '>'}, {"≤", '<'}, {"⌠", '?'}, {"⌡", '?'}, {"÷", '/'},
      {"≈", '~'}, {"°", 'o'}, {"∙", '.'}, {"·", '.'}, {"√", '?'}, {"ⁿ", 'n'}, {"²", '2'},
      {"\u00a0", ' '},
      // shades and blocks
      {"░", '#'}, {"▒", '#'}, {"▓", '#'}, {"█", '#'}, {"▄", '#'}, {"▌", '#'}, {"▐", '#'}, {"▀", '#'},
      {"■", '#'},
      // the graphic forms of the control bytes and of 0x7F
      {"☺", '?'}, {"☻", '?'}, {"♥", '?'}, {"♦", '?'}, {"♣", '?'}, {"♠", '?'}, {"•", '*'}, {"◘", '#'},
      {"○", 'o'}, {"◙", '#'}, {"♂", '?'}, {"♀", '?'}, {"♪", '?'}, {"♫", '?'}, {"☼", '*'}, {"►", '>'},
      {"◄", '<'}, {"↕", '|'}, {"‼", '!'}, {"¶", '?'}, {"§", 'S'}, {"▬", '-'}, {"↨", '|'}, {"↑", '^'},
      {"↓", 'v'}, {"→", '>'}, {"←", '<'}, {"∟", 'L'}, {"↔", '-'}, {"▲", '^'}, {"▼", 'v'}, {"⌂", '?'},
  };
  return table;
}

TEST(Cp437Ascii, EveryByteHasAPrintableAsciiStandIn) {
  for (int b = 0; b < 256; ++b) {
    const AsciiGlyph g = cp437_ascii(static_cast<std::uint8_t>(b));
    EXPECT_GE(g.ascii, 0x20) << "byte " << b;
    EXPECT_LE(g.ascii, 0x7E) << "byte " << b;
  }
}

// Byte by byte: ASCII as itself, box characters in the line-drawing set
// with the same arms and as - = | + in ASCII, the rest as the table above.
TEST(Cp437Ascii, EachByteAsTheCharacterItShows) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::string shows = utf8_of(published_cp437[byte]);
    const AsciiGlyph g = cp437_ascii(byte);
    SCOPED_TRACE("byte " + std::to_string(b) + " " + shows);
    if (b == 0x00) {
      EXPECT_EQ(g.ascii, ' ');  // shows as a blank
      EXPECT_EQ(g.line_drawing, 0);
    } else if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(g.ascii, static_cast<char>(b));
      EXPECT_EQ(g.line_drawing, 0);
    } else if (const auto box = box_arms().find(shows); box != box_arms().end()) {
      Arms single = box->second;
      single.double_across = false;
      ASSERT_NE(g.line_drawing, 0);
      EXPECT_EQ(line_drawing_arms(g.line_drawing), single);
      const Arms& a = box->second;
      const char ascii = a.up || a.down ? (a.left || a.right ? '+' : '|') : (a.double_across ? '=' : '-');
      EXPECT_EQ(g.ascii, ascii);
    } else {
      const auto alike = look_alikes().find(shows);
      ASSERT_NE(alike, look_alikes().end()) << "no look-alike expected for it";
      EXPECT_EQ(g.ascii, alike->second);
      EXPECT_EQ(g.line_drawing, 0);
    }
  }
}

TEST(Cp437Ascii, ThePlainStreamFormIsTheLookAlike) {
  std::string out;
  for (std::uint8_t b : {0xC9, 0xCD, 0xBB, 0xBA, 0xF0, 0x41}) append_cp437_ascii(out, b);
  EXPECT_EQ(out, "+=+|=A");
}

}  // namespace
