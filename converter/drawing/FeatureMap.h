// The feature map: the whole template drawn to the width of its view (the
// page's width times the map scale) with a numbered ruler, every feature,
// the Tm and %GC profile curves of the last search and the selected pair's
// band; and the two narrow scales that label the curves, the Tm scale on
// the left and the %GC scale on the right.
//
// Vertical layout (view coordinates, height H): ruler ticks v 0 to 5 with
// numbers on baseline 15; the selection band v 20 to 92; the curves from
// value 100 at v 10 to value 0 at v H - 5; the sequence line at v H - 15
// with end marks from H - 19 to H - 11. Horizontally base b lies at
// rnd(b x pixels per base) + margin, in 32 bits.
#pragma once

#include "converter/drawing/DrawObject.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CDNAObj;
class CPCRParams;
class CPCRResults;

namespace feature_map {

constexpr int32_t kMargin = 2;
constexpr int32_t kBandTop = 20;
constexpr int32_t kBandBottom = 92;

// Bases between ruler numbers for a scale of p pixels a base.
int32_t TickStep(double pixelsPerBase);
// The drawing's pixels a base: width / length, 0 for an empty sequence.
double PixelsPerBase(int32_t width, int32_t length);

struct RulerMark {
  int32_t position;   // the base numbered
  int32_t x;          // its tick
  int32_t labelLeft;  // its number's left (baseline 15)
};
// The ruler numbers drawn for the update area left .. right: every step-th
// base below the length whose label (labelWidth(n) wide, centred on the
// tick) reaches into the area. None at 0 or at the sequence's end.
std::vector<RulerMark> RulerMarks(int32_t length, double pixelsPerBase, int32_t step, int32_t left, int32_t right,
                                  const std::function<int32_t(int32_t)>& labelWidth);

// The v of a profile value in a map (or scale) `height` high.
int32_t ProfileV(int32_t height, int32_t value);
// The five tick heights of the scales: value 100, 75, 50, 25 and 0.
std::array<int32_t, 5> ScaleTicks(int32_t height);
// The band over the selected bases s .. e (gap positions).
VRect SelectionBand(double pixelsPerBase, int32_t selectionStart, int32_t selectionEnd);
// The base a click at h selects.
int32_t BaseAtH(double pixelsPerBase, int32_t h);

}  // namespace feature_map

// It draws the sequence the results show (GetSequenceObject: a multiplex
// design's current one), read afresh at every step, with the results' own
// curve switches and search status.
class CFeatureMapDrawObj : public CDrawObject {
 public:
  CFeatureMapDrawObj(TView* view, CPCRResults* results, const CPCRParams* params);

  // The view's new size (vertical, horizontal).
  void SetSize(const VPoint& size);
  void Draw(const VRect& area);
  // Selects the pair covering the base under the click.
  void SelectPairAtPoint(const VPoint& point);
  void UpdateSelectionHighlight();
  // The selection rectangle afresh, drawing nothing (a view that cannot be
  // focused).
  void ComputeSelection();
  void ChangeHighlight(uint8_t fromState, uint8_t toState) override;

  int32_t GetHeight() const { return fHeight; }
  int32_t GetWidth() const { return fWidth; }
  int32_t GetMargin() const { return fMargin; }
  double GetPixelsPerBase() const { return fPixelsPerBase; }
  int32_t GetTickStep() const { return fTickStep; }
  const VRect& GetSelectionRect() const { return fSelection; }

  // What the last Draw drew: ruler numbers and curve columns.
  int32_t GetRulerNumbersDrawn() const { return fRulerNumbersDrawn; }
  int32_t GetCurveColumnsDrawn() const { return fCurveColumnsDrawn; }

 private:
  void DrawRuler(const VRect& area);
  // One profile curve with its two dotted limits.
  void DrawCurve(const VRect& area, bool tm);
  void InvertSelection();
  // The sequence drawn (null without results).
  CDNAObj* Shown() const;

  int32_t fHeight = 0;
  int32_t fWidth = 0;
  int32_t fMargin = feature_map::kMargin;
  double fPixelsPerBase = 0.0;
  CPCRResults* fResults;
  const CPCRParams* fParams;
  VRect fSelection;
  int32_t fTickStep = 1000;
  int32_t fRulerNumbersDrawn = 0;
  int32_t fCurveColumnsDrawn = 0;
};

// The Tm scale (axis at 25) and the %GC scale (axis at 2); each draws
// whenever its curve's switch is on.
class CProfileAxisDrawObj : public CDrawObject {
 public:
  CProfileAxisDrawObj(TView* view, CPCRResults* sequence, const CPCRParams* params, int32_t axis)
      : CDrawObject(view), fAxis(axis), fSequence(sequence), fParams(params) {}
  void SetSize(const VPoint& size) { fHeight = size.v; }
  virtual void Draw(const VRect& area) = 0;
  int32_t GetHeight() const { return fHeight; }
  int32_t GetAxis() const { return fAxis; }

 protected:
  int32_t fHeight = 0;
  int32_t fAxis;
  CPCRResults* fSequence;
  const CPCRParams* fParams;
};

class CTmAxisDrawObj : public CProfileAxisDrawObj {
 public:
  CTmAxisDrawObj(TView* view, CPCRResults* sequence, const CPCRParams* params)
      : CProfileAxisDrawObj(view, sequence, params, 25) {}
  void Draw(const VRect& area) override;
};

class CGCAxisDrawObj : public CProfileAxisDrawObj {
 public:
  CGCAxisDrawObj(TView* view, CPCRResults* sequence, const CPCRParams* params)
      : CProfileAxisDrawObj(view, sequence, params, 2) {}
  void Draw(const VRect& area) override;
};

// The curves' and scales' colours.
extern const RGBColor kTmCurveColor;
extern const RGBColor kGCCurveColor;
