#include "converter/documents/DNAEditorParameters.h"

#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/TextUtils.h"

namespace {
const unsigned char kMonaco[] = "\x06monaco";
}

CDNAEditorParameters::CDNAEditorParameters() { PStrCopy(fFontName, kMonaco); }

void CDNAEditorParameters::SetFontName(ConstStr255Param name) { PStrCopy(fFontName, name); }

void CDNAEditorParameters::GetFontName(StringPtr name) const { PStrCopy(name, fFontName); }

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
  fResiduesPerLine = 100000;
  fResiduesPerBlock = 0;
}

void CDNAEditorParameters::ApplyFont() {
  PenNormal();
  int16_t font = 0;
  GetFNum(fFontName, &font);
  TextFont(font);
  TextSize(fFontSize);
  TextFace(normal);
  RGBForeColor(&fTextColor);
  FontInfo info;
  GetFontInfo(&info);
  fLineHeight = int16_t(info.ascent + info.descent + info.leading + 1);
  fCharWidth = CharWidth('W');
}
