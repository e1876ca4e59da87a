#pragma once
#include "platform/image.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace sparkwell {

// A small font of our own, 5 x 7 pixels a glyph, so that labels come out the same on every
// machine without font files or a windowing system: the digits, the letters A-Z and a-z, and
// = - + . , : _ ( ) / ? and the space. Any other character is drawn as '?'.
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one column between characters

// The glyph's rows, top first; in each, bit 4 is the leftmost pixel.
const std::array<std::uint8_t, kGlyphHeight>& glyphRows(char c);
// True when c has a glyph of its own (not the '?' of an unknown character).
bool hasGlyph(char c);

// Width in pixels of text drawn at scale (no trailing gap).
int textWidth(std::string_view text, int scale = 1);
// Draws text with its top-left corner at (x, y), each font pixel scale x scale image pixels
// of colour; what falls outside the image is left out.
void drawText(Image& image, int x, int y, std::string_view text, Pixel colour, int scale = 1);

}  // namespace sparkwell
