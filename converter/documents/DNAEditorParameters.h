// CDNAEditorParameters: the sequence editor's display settings, a plain
// record that every sequence document keeps as part of itself and hands
// out through GetEditorParams. The editor's drawing reads it; the document
// sets its defaults when it is initialised.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class CDNAEditorParameters {
 public:
  CDNAEditorParameters();

  void SetFontName(ConstStr255Param name);
  void GetFontName(StringPtr name) const;
  void SetFontSize(int16_t size) { fFontSize = size; }
  int16_t GetFontSize() const { return fFontSize; }
  void SetTextColor(const RGBColor& color) { fTextColor = color; }
  const RGBColor& GetTextColor() const { return fTextColor; }
  // Bases per line lie in [10, 120] (a line's text is one string of at
  // most 255 characters); the bases per block are clamped again to the
  // new line length. Only SetSingleLineLayout goes beyond 120.
  void SetResiduesPerLine(int32_t n);
  int32_t GetResiduesPerLine() const { return fResiduesPerLine; }
  // Bases per block lie in [0, bases per line]; 0: no blocks.
  void SetResiduesPerBlock(int32_t n);
  int32_t GetResiduesPerBlock() const { return fResiduesPerBlock; }
  static constexpr int32_t kMinResiduesPerLine = 10;
  static constexpr int32_t kMaxResiduesPerLine = 120;
  static constexpr int32_t kSingleLineResidues = 100000;
  int16_t GetLineHeight() const { return fLineHeight; }
  int16_t GetCharWidth() const { return fCharWidth; }
  void SetMetrics(int16_t lineHeight, int16_t charWidth) {
    fLineHeight = lineHeight;
    fCharWidth = charWidth;
  }
  // A flag the constructor sets to 1; the editor does not read it.
  void SetDisplayOption(int16_t option) { fDisplayOption = option; }
  int16_t GetDisplayOption() const { return fDisplayOption; }
  bool GetShowComplement() const { return fShowComplement != 0; }
  void SetShowComplement(bool flag) { fShowComplement = flag ? 1 : 0; }
  bool GetPPTSwitch() const { return fPPTSwitch != 0; }
  void SetPPTSwitch(bool flag) { fPPTSwitch = flag ? 1 : 0; }
  bool GetPPGSwitch() const { return fPPGSwitch != 0; }
  void SetPPGSwitch(bool flag) { fPPGSwitch = flag ? 1 : 0; }
  bool Get3PrimeGCSwitch() const { return f3PrimeGC != 0; }
  void Set3PrimeGCSwitch(bool flag) { f3PrimeGC = flag ? 1 : 0; }
  bool GetUpperCase() const { return fUpperCase != 0; }
  void SetUpperCase(bool flag) { fUpperCase = flag ? 1 : 0; }
  bool GetRNALetters() const { return fRNALetters != 0; }
  void SetRNALetters(bool flag) { fRNALetters = flag ? 1 : 0; }

  // Font "monaco" 12, black, 50 bases a line in blocks of 10, option 1:
  // what a new design document shows.
  void SetEditorDefaults();
  // Font "monaco" 12, 100000 bases a line and no blocks (alignments).
  void SetSingleLineLayout();

  // Sets the current port's pen and font for the editor's drawing (the
  // drawing object focuses its view first): a normal pen, the font by name
  // at the size, plain, in the text colour. The line height becomes the
  // font's ascent + descent + leading + 1 and the character width the width
  // of 'W'; every editor measure is a multiple of the two.
  // A font that gives no usable measures (an unknown name, a size of 0
  // or less, a width or height of 0) makes the record fall back to
  // "monaco" 12, so that no geometry divides by zero.
  void ApplyFont();

  // The editor's measures from a font's: the row height ascent + descent +
  // leading + 1 and the column width the width of 'W'. ApplyFont and the
  // layout inspection tool both use this rule.
  struct Metrics {
    int16_t lineHeight = 0;
    int16_t charWidth = 0;
    bool Usable() const { return lineHeight > 0 && charWidth > 0; }
  };
  static Metrics MetricsOf(int32_t ascent, int32_t descent, int32_t leading, int32_t widthOfW);

 private:
  Str255 fFontName = {0};
  int16_t fFontSize = 12;
  RGBColor fTextColor;
  int32_t fResiduesPerLine = 50;
  int32_t fResiduesPerBlock = 10;
  int16_t fLineHeight = 0;
  int16_t fCharWidth = 0;
  int16_t fDisplayOption = 1;
  uint8_t fShowComplement = 0;
  uint8_t fPPTSwitch = 0;
  uint8_t fPPGSwitch = 0;
  uint8_t f3PrimeGC = 0;
  uint8_t fUpperCase = 1;
  uint8_t fRNALetters = 0;
};
