/*
 * Holds the sequence editor's font and line layout, and turns the font into a row height and
 * column width. The setters and layout presets here change only the record, so the two measures
 * stay stale until ApplyFont runs with the right port current. ApplyFont may also rewrite the
 * stored font name and size.
 */
#include "converter/documents/DNAEditorParameters.h"

#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace {
const unsigned char kMonaco[] = "\x06monaco";
}

CDNAEditorParameters::CDNAEditorParameters() { PStrCopy(fFontName, kMonaco); }

void CDNAEditorParameters::SetFontName(ConstStr255Param name) { PStrCopy(fFontName, name); }

void CDNAEditorParameters::GetFontName(StringPtr name) const { PStrCopy(name, fFontName); }

void CDNAEditorParameters::SetResiduesPerLine(int32_t n) {
  fResiduesPerLine = std::clamp(n, kMinResiduesPerLine, kMaxResiduesPerLine);
  // A block never outlasts its line: with blocks of 40, asking for 5 a line gives 10, and the
  // blocks drop to 10 too.
  fResiduesPerBlock = std::clamp(fResiduesPerBlock, 0, fResiduesPerLine);
}

void CDNAEditorParameters::SetResiduesPerBlock(int32_t n) { fResiduesPerBlock = std::clamp(n, 0, fResiduesPerLine); }

void CDNAEditorParameters::SetEditorDefaults() {
  SetFontName(kMonaco);
  fFontSize = 12;
  fTextColor = RGBColor{};
  fResiduesPerLine = 50;
  fResiduesPerBlock = 10;
  fDisplayOption = 1;
}

void CDNAEditorParameters::SetSingleLineLayout() {
  SetFontName(kMonaco);
  fFontSize = 12;
  // Assigned directly, since SetResiduesPerLine would cut it to 120.
  fResiduesPerLine = kSingleLineResidues;
  fResiduesPerBlock = 0;
}

CDNAEditorParameters::Metrics CDNAEditorParameters::MetricsOf(int32_t ascent, int32_t descent, int32_t leading,
                                                             int32_t widthOfW) {
  Metrics m;
  // Clamped before narrowing, so an oversized sum cannot wrap negative; 12 + 3 + 0 + 1 gives 16.
  m.lineHeight = int16_t(std::clamp(ascent + descent + leading + 1, 0, 32767));
  m.charWidth = int16_t(std::clamp(widthOfW, 0, 32767));
  return m;
}

namespace {

// Sets the port's font as the record names it; answers the measures and
// whether the name is one the font manager knows.
CDNAEditorParameters::Metrics SetPortFont(ConstStr255Param name, int16_t size, bool& known) {
  int16_t font = 0;
  GetFNum(name, &font);
  Str255 found;
  GetFontName(font, found);
  // GetFNum answers 0 for an unknown name, which is also the system font's number, so the name is
  // read back and compared, ignoring case.
  known = EqualString(found, name, false, true);
  TextFont(font);
  TextSize(size);
  TextFace(normal);
  FontInfo info;
  GetFontInfo(&info);
  return CDNAEditorParameters::MetricsOf(info.ascent, info.descent, info.leading, CharWidth('W'));
}

}  // namespace

void CDNAEditorParameters::ApplyFont() {
  PenNormal();
  RGBForeColor(&fTextColor);
  bool known = false;
  Metrics m = SetPortFont(fFontName, fFontSize, known);
  if (!known || fFontSize <= 0 || !m.Usable()) {
    SetFontName(kMonaco);
    fFontSize = 12;
    m = SetPortFont(fFontName, fFontSize, known);
  }
  fLineHeight = m.lineHeight;
  fCharWidth = m.charWidth;
}
