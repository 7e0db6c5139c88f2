#include "converter/documents/DNAEditorParameters.h"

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
