// The sequence editor's drawing object: it lays the sequence out into a
// chain of lines (DNALine.h) of the parameters' bases per line, draws the
// lines that meet an update area, turns a point into a base position and a
// base range into a region, and blinks the caret. How the lines look comes
// from the document's CDNAEditorParameters.
//
// Positions are gap indices: 0 before the first base, n (the length) after
// the last; the selection s .. e holds the bases s + 1 .. e.
//
// CASPConsensusDrawObj shows the allele-specific consensus on one line of
// coloured letters with difference marks and a ruler; it has no caret.
#pragma once

#include "converter/drawing/DrawObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDNAEditorParameters;
class CDNALine;
class CDNAObj;

class CDNAEditorDrawObj : public CDrawObject {
 public:
  explicit CDNAEditorDrawObj(TView* view) : CDrawObject(view) {}
  // Frees every line.
  ~CDNAEditorDrawObj() override;

  // Applies the font, frees the old lines and builds new ones: bases 1 ..
  // L, L + 1 .. 2L, ..., each placed below the one before.
  void LayoutLines(CDNAObj* sequence, CDNAEditorParameters* params);
  // The same with the parameters' measures as they stand (no font).
  void BuildLines(CDNAObj* sequence, const CDNAEditorParameters* params);
  void FreeLines();
  // Draws the lines that meet `area` (view coordinates); an empty sequence
  // shows the empty text instead. Wipes the caret.
  void DrawLines(const VRect& area, CDNAObj* sequence, CDNAEditorParameters* params);
  // The first line whose rows hold v (null when none does).
  CDNALine* LineAt(const VPoint& p) const;
  // The gap index under the point; 0 when no line holds it.
  int32_t PositionAt(const VPoint& p) const;
  int32_t GetLastLineBottom() const;
  // (height, width) of the laid-out text: the last line's bottom and
  // w x its last base + 4; (0, 0) without lines.
  VPoint GetContentSize(const CDNAEditorParameters& params) const;

  // A new line of this object's kind.
  virtual CDNALine* NewLine();
  // The region becomes the union of the lines' rectangles of the bases
  // a .. b (1-based, inclusive); empty when b < a.
  virtual void GetSelectionRegion(CDNAObj* sequence, int32_t a, int32_t b, RgnHandle region);
  // The lines' non-empty rectangles of the bases a .. b, in line order.
  std::vector<VRect> SelectionRects(CDNAObj* sequence, int32_t a, int32_t b) const;
  // Draws the caret at the selection start when hidden, erases it when
  // shown.
  virtual void ToggleCaret(CDNAObj* sequence);
  virtual void HideCaret(CDNAObj* sequence);
  // What an empty sequence shows.
  virtual void GetEmptyText(StringPtr text) const;

  CDNALine* GetFirstLine() const { return fFirstLine; }
  CDNALine* GetLastLine() const { return fLastLine; }
  bool IsCaretShown() const { return fCaretShown != 0; }

 private:
  CDNALine* fFirstLine = nullptr;
  CDNALine* fLastLine = nullptr;
  uint8_t fCaretShown = 0;
};

class CASPConsensusDrawObj : public CDNAEditorDrawObj {
 public:
  explicit CASPConsensusDrawObj(TView* view) : CDNAEditorDrawObj(view) {}

  CDNALine* NewLine() override;
  // Only the one line's rectangle, from the view's top to 5 pixels below
  // the line.
  void GetSelectionRegion(CDNAObj* sequence, int32_t a, int32_t b, RgnHandle region) override;
  void ToggleCaret(CDNAObj*) override {}
  void HideCaret(CDNAObj*) override {}
  void GetEmptyText(StringPtr text) const override { text[0] = 0; }

  // The letters' colours: A, C, G, T, then every other letter.
  void SetColors(const RGBColor& a, const RGBColor& c, const RGBColor& g, const RGBColor& t, const RGBColor& other);
  void GetColors(RGBColor& a, RGBColor& c, RGBColor& g, RGBColor& t, RGBColor& other) const;
  // The column the consensus line frames (1-based; 0 none).
  void SetMarkedPosition(int32_t position) { fMarkedPosition = position; }
  int32_t GetMarkedPosition() const { return fMarkedPosition; }

 private:
  RGBColor fColors[5] = {};
  int32_t fMarkedPosition = 0;
};
