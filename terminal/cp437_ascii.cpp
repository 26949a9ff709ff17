// The look-alikes: accented letters without their accent, box lines as
// - | = and corners and joints as +, shades and blocks as #, arrows and
// comparisons as the ASCII sign they resemble, and ? where nothing in
// ASCII looks like the character.
#include "terminal/cp437_ascii.h"

#include <string_view>

namespace vhf {
namespace {

// Bytes 0x00 to 0x1F as their graphic forms, a row of 16 each:
//  ' ' ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
//   ►  ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
constexpr std::string_view low =
    " ??????*#o#????*"
    "><|!?S-|^v><L-^v";

// Bytes 0x80 to 0xFF, a row of 16 each:
//  Ç ü é â ä à å ç ê ë è ï î ì Ä Å
//  É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
//  á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
//  ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
//  └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
//  ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
//  α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
//  ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ no-break space
constexpr std::string_view high =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?\?!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aB???out???d??e?"
    "=+><?\?/~o..?n2# ";

// The box-drawing bytes 0xB3 to 0xDA in the VT100 line-drawing set, which
// has single lines only: j ┘  k ┐  l ┌  m └  n ┼  q ─  t ├  u ┤  v ┴
// w ┬  x │.  A double or mixed line is drawn as the single one.
constexpr std::uint8_t first_box = 0xB3;
constexpr std::string_view box =
    "xuuukkuxkjjjk"     // │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "mvwtqnttmlvwtqnv"  // └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "vwwmmllnnjl";      // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌

static_assert(low.size() == 32 && high.size() == 128 && box.size() == 0xDA - first_box + 1);

}  // namespace

AsciiGlyph cp437_ascii(std::uint8_t byte) {
  if (byte < 0x20) return AsciiGlyph{low[byte], 0};
  if (byte == 0x7F) return AsciiGlyph{'?', 0};  // ⌂
  if (byte < 0x80) return AsciiGlyph{static_cast<char>(byte), 0};
  const char line = byte >= first_box && byte < first_box + box.size() ? box[byte - first_box] : 0;
  return AsciiGlyph{high[byte - 0x80], line};
}

void append_cp437_ascii(std::string& out, std::uint8_t byte) { out += cp437_ascii(byte).ascii; }

void append_cp437_ascii(std::string& out, std::string_view bytes) {
  for (char b : bytes) append_cp437_ascii(out, static_cast<std::uint8_t>(b));
}

}  // namespace vhf
