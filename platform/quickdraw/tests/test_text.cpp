#include "platform/quickdraw/PngOutput.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TextTest = ::testing::Test;

const unsigned char kW[] = {1, 'W'};

}  // namespace

// Every face of the table measures as written there; italic and underline
// change no figure.
TEST_F(TextTest, FiguresMatchTheTable) {
  TestWorld w;
  for (const FontFigures& f : kFontFigures) {
    for (uint8_t extra : {uint8_t(0), uint8_t(italic), uint8_t(underline), uint8_t(italic | underline)}) {
      SCOPED_TRACE(testing::Message() << "font " << f.font << " size " << f.size << " face " << int(f.face | extra));
      TextFont(f.font);
      TextSize(f.size);
      TextFace(uint8_t(f.face | extra));
      FontInfo fi;
      GetFontInfo(&fi);
      EXPECT_EQ(fi.ascent, f.ascent);
      EXPECT_EQ(fi.descent, f.descent);
      EXPECT_EQ(fi.leading, f.leading);
      EXPECT_EQ(fi.widMax, f.widMax);
      EXPECT_EQ(StringWidth(kW), f.widthW);
      EXPECT_EQ(CharWidth('W'), f.widthW);
    }
  }
}

TEST_F(TextTest, FontNamesAndNumbers) {
  int16_t n = -1;
  Str255 name;
  PStrFromBytes(name, "monaco");
  GetFNum(name, &n);
  EXPECT_EQ(n, monaco);
  PStrFromBytes(name, "Geneva");
  GetFNum(name, &n);
  EXPECT_EQ(n, geneva);
  PStrFromBytes(name, "no such font");
  GetFNum(name, &n);
  EXPECT_EQ(n, 0);
  GetFontName(monaco, name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "monaco");
  GetFontName(applFont, name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "geneva");
}

// Widths add up, the pen moves by the width, and monaco is monospaced.
TEST_F(TextTest, WidthsAndPen) {
  TestWorld w(32, Rect{0, 0, 20, 200});
  TextFont(monaco);
  TextSize(9);
  const unsigned char text[] = {5, 'i', 'W', 0xA1, '.', 0xC9};
  EXPECT_EQ(StringWidth(text), 30);
  EXPECT_EQ(TextWidth(text + 1, 1, 3), 18);
  TextFace(bold);
  EXPECT_EQ(StringWidth(text), 35);
  TextFace(normal);
  MoveTo(10, 12);
  DrawString(text);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen, (Point{12, 40}));
  // Ink lies on the line: between ascent above and descent below the
  // baseline, within the advance.
  for (int32_t v = 0; v < 20; ++v)
    for (int32_t h = 0; h < 200; ++h)
      if (w.At(h, v) != 0xFFFFFF) {
        EXPECT_GE(v, 12 - 8);
        EXPECT_LT(v, 12 + 2);
        EXPECT_GE(h, 10);
        EXPECT_LT(h, 40);
      }
}

// The degree sign (0xA1), the registered sign (0xA8) and the ellipsis
// (0xC9) of the program's texts draw their glyphs. The golden file
// tests/data/text_marks.png was written once by this test (monaco 9 and
// geneva 12, black on white, into a 32-bit world of 120 x 34) and looked
// at: it shows "37.5°C Ampli® ..." in both faces with a real degree ring,
// circled R and three-dot ellipsis.
TEST_F(TextTest, MarksDrawTheirGlyphs) {
  TestWorld w(32, Rect{0, 0, 34, 120});
  const unsigned char text[] = {15, '3', '7', '.', '5', 0xA1, 'C', ' ', 'A', 'm', 'p', 'l', 'i', 0xA8, ' ', 0xC9};
  TextFont(monaco);
  TextSize(9);
  MoveTo(2, 10);
  DrawString(text);
  TextFont(geneva);
  TextSize(12);
  MoveTo(2, 28);
  DrawString(text);
  const std::string out = ScratchPath("text_marks.png");
  ASSERT_EQ(WritePixMapPNG(w.world()->portBits, out), noErr);
  int32_t gw = 0, gh = 0;
  std::vector<uint32_t> golden;
  ASSERT_TRUE(ReadPNG(GoldenPath("text_marks.png"), &gw, &gh, &golden)) << "drawn: " << out;
  ASSERT_EQ(gw, 120);
  ASSERT_EQ(gh, 34);
  EXPECT_EQ(w.Pixels(), golden) << "drawn: " << out;
  // Each mark draws something other than the missing-glyph box of an
  // unmapped byte.
  TextFont(monaco);
  TextSize(9);
  for (unsigned char mark : {0xA1, 0xA8, 0xC9}) {
    TestWorld a(32, Rect{0, 0, 12, 12}), b(32, Rect{0, 0, 12, 12});
    SetGWorld(a.world(), nullptr);
    TextFont(monaco);
    TextSize(9);
    MoveTo(2, 9);
    DrawChar(mark);
    SetGWorld(b.world(), nullptr);
    TextFont(monaco);
    TextSize(9);
    MoveTo(2, 9);
    DrawChar(0x7F);
    EXPECT_NE(a.Pixels(), b.Pixels()) << int(mark);
  }
}

// Text modes: srcOr leaves the paper, srcCopy paints the line's box in the
// background colour, srcBic clears ink.
TEST_F(TextTest, Modes) {
  TestWorld w(32, Rect{0, 0, 16, 40});
  const RGBColor grey{0x8888, 0x8888, 0x8888};
  RGBBackColor(&grey);
  TextFont(monaco);
  TextSize(9);
  TextMode(srcOr);
  MoveTo(2, 10);
  DrawChar('-');
  EXPECT_EQ(w.At(2, 2), 0xFFFFFFu);
  TextMode(srcCopy);
  MoveTo(2, 10);
  DrawChar('-');
  EXPECT_EQ(w.At(2, 2), 0x888888u);
  EXPECT_EQ(w.At(1, 2), 0xFFFFFFu);
  EXPECT_EQ(w.At(8, 2), 0xFFFFFFu);
}

// TruncString keeps what fits with an ellipsis, at the end or in the
// middle; a string that fits is left alone; a width under the ellipsis's
// is an error.
TEST_F(TextTest, Truncation) {
  TestWorld w;
  TextFont(monaco);
  TextSize(9);  // 6 pixels a character
  struct Case {
    const char* text;
    int16_t width;
    int16_t where;
    int16_t result;
    const char* after;
  };
  const Case cases[] = {
      {"primer pair", 66, truncEnd, notTruncated, "primer pair"},
      {"primer pair", 65, truncEnd, truncated, "primer pa\xC9"},
      {"primer pair", 36, truncMiddle, truncated, "pri\xC9ir"},
      {"primer pair", 5, truncEnd, truncErr, "primer pair"},
      {"", 0, truncEnd, notTruncated, ""},
  };
  for (const Case& c : cases) {
    Str255 s;
    PStrFromBytes(s, c.text);
    EXPECT_EQ(TruncString(c.width, s, c.where), c.result) << c.text << " in " << c.width;
    EXPECT_EQ(PStrToString(s), c.after) << c.text << " in " << c.width;
    EXPECT_LE(StringWidth(s), c.result == truncErr ? 66 : c.width);
  }
}

// Lines broken at returns and, past the width, at the last blank (the
// blank and the return left out), a word wider than the line at the edge.
TEST_F(TextTest, WrappingAtWords) {
  TestWorld w;
  TextFont(monaco);
  TextSize(9);  // 6 pixels a character
  const struct {
    const char* text;
    int16_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Delete the document", 120, {"Delete the document"}},
      {"Delete the document", 113, {"Delete the", "document"}},
      {"Delete the document", 59, {"Delete", "the", "document"}},
      {"one\rtwo three", 60, {"one", "two three"}},
      {"one\r\rtwo", 60, {"one", "", "two"}},
      {"abcdefghij klm", 36, {"abcdef", "ghij", "klm"}},
      {"a b", 3, {"a", "b"}},
      {"", 60, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const TextLine& line : WrapText(c.text, c.width)) {
      lines.push_back(std::string(c.text).substr(line.start, line.length));
      EXPECT_LE(TextWidth(c.text, int16_t(line.start), int16_t(line.length)), std::max<int16_t>(c.width, 6));
    }
    EXPECT_EQ(lines, c.lines) << c.text << " in " << c.width;
  }
}
