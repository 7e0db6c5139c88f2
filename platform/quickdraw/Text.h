// Text in bitmap faces: Mac Roman bytes drawn with the current port's font,
// size, face and mode, the baseline at the pen, the pen moved on by the
// text's width.
//
// The faces are drawn from fonts of Debian packages, rasterised by FreeType
// without anti-aliasing:
//   "monaco" (4), monospaced: misc-fixed 6x10 for sizes up to 10, 7x13 above
//   "geneva" (3) and the application font (1): DejaVu Sans at the size in
//     pixels
//   the system font "chicago" (0): DejaVu Sans Bold at the size in pixels
// Size 0 means 12; sizes above 127 draw as 127. Bold is the plain glyph drawn twice, one pixel apart,
// and one pixel wider; italic slants rows above the baseline to the right
// by one pixel every two rows; underline draws the row below the baseline.
// Neither italic nor underline changes a width.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <array>
#include <string_view>
#include <vector>

struct FontInfo {
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t widMax = 0;
  int16_t leading = 0;
};

// The figures of every face at the sizes the program uses: what GetFontInfo
// answers and StringWidth("W") measures.
struct FontFigures {
  int16_t font;
  int16_t size;
  uint8_t face;
  int16_t ascent, descent, leading, widMax, widthW;
};
inline constexpr std::array<FontFigures, 10> kFontFigures = {{
    // font      size  face  ascent descent leading widMax "W"
    {monaco, 9, normal, 8, 2, 0, 6, 6},
    {monaco, 9, bold, 8, 2, 0, 7, 7},
    {monaco, 12, normal, 11, 2, 0, 7, 7},
    {monaco, 12, bold, 11, 2, 0, 8, 8},
    {geneva, 9, normal, 9, 3, 0, 17, 7},
    {geneva, 9, bold, 9, 3, 0, 18, 8},
    {geneva, 12, normal, 12, 3, 0, 22, 11},
    {geneva, 12, bold, 12, 3, 0, 23, 12},
    {systemFont, 12, normal, 12, 3, 0, 24, 14},
    {systemFont, 12, bold, 12, 3, 0, 25, 15},
}};

void TextFont(int16_t font);
void TextSize(int16_t size);
void TextFace(uint8_t face);
void TextMode(int16_t mode);

// The number of a font by name (any case); 0 (the system font) when there is
// no such font.
void GetFNum(ConstStr255Param name, int16_t* fontNum);
// The name of a font number; empty when none.
void GetFontName(int16_t fontNum, Str255 name);
void GetFontInfo(FontInfo* info);

int16_t CharWidth(int16_t ch);
int16_t StringWidth(ConstStr255Param text);
int16_t TextWidth(const void* text, int16_t firstByte, int16_t byteCount);
// Shortens `text` in place to fit `width` pixels in the current font,
// putting an ellipsis (0xC9) where characters were taken out: at the end
// (truncEnd) or in the middle (truncMiddle). Answers notTruncated or
// truncated; truncErr (text unchanged) when not even the ellipsis fits.
enum : int16_t { truncEnd = 0, truncMiddle = 0x4000 };
enum : int16_t { notTruncated = 0, truncated = 1, truncErr = -1 };
int16_t TruncString(int16_t width, Str255 text, int16_t truncWhere);
// The lines of `text` (Mac Roman) within `width` pixels in the current
// font: a return ends a line, and a line that would pass the width is broken
// at its last blank (left out, with the return or blank that ends a line),
// or, when it has none, before the character that passes the width; a line
// holds one character at least. Each line is its first byte and byte count.
struct TextLine {
  size_t start = 0;
  size_t length = 0;
};
std::vector<TextLine> WrapText(std::string_view text, int16_t width);
void DrawChar(int16_t ch);
void DrawString(ConstStr255Param text);
void DrawText(const void* text, int16_t firstByte, int16_t byteCount);
