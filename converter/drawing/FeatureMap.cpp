#include "converter/drawing/FeatureMap.h"

#include "converter/drawing/FeatureLines.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/sequence/Feature.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/Printing.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>

const RGBColor kTmCurveColor{0xF200, 0x0800, 0x8400};
const RGBColor kGCCurveColor{0x0000, 0xBFFF, 0x22B4};

namespace {

constexpr RGBColor kBlack{0, 0, 0};
// How far a feature's drawing reaches beyond its span: its icons, a
// junction's mark, a site's name (255 characters of monaco 9).
constexpr int32_t kFeatureReach = 1024;

// The %GC curve is grey on paper, where it crosses the Tm curve.
bool IsPrinting() { return PrintingBusy(); }

void Str(Str255 out, const std::string& text) { PStrFromBytes(out, text); }

// The first index of the sequence's features from which their starts never
// fall to the list's end (1 for a list wholly in order).
int32_t OrderedFrom(const CDNAObj& sequence) {
  int32_t i = sequence.GetFeatureCount();
  const TFeature* later = i >= 1 ? sequence.GetFeatureAt(i) : nullptr;
  for (; i > 1; --i) {
    const TFeature* feature = sequence.GetFeatureAt(i - 1);
    if (!feature) continue;
    if (later && feature->GetStart() > later->GetStart()) break;
    later = feature;
  }
  return std::max(i, 1);
}

}  // namespace

namespace feature_map {

int32_t TickStep(double p) {
  if (p >= 1) return 50;
  if (p >= 0.5) return 100;
  if (p >= 0.25) return 250;
  if (p >= 0.1) return 500;
  if (p >= 0.05) return 1000;
  return 5000;
}

double PixelsPerBase(int32_t width, int32_t length) { return length > 0 ? double(width) / double(length) : 0.0; }

std::vector<RulerMark> RulerMarks(int32_t length, double p, int32_t step, int32_t left, int32_t right,
                                  const std::function<int32_t(int32_t)>& labelWidth) {
  std::vector<RulerMark> marks;
  if (length <= 0 || step <= 0 || p <= 0) return marks;
  // Start a few labels before the area: a label reaches at most its own
  // width to the left of its tick, and no label is wider than the longest
  // number's.
  const int64_t slack = int64_t(labelWidth(length)) + 1;
  const int64_t firstBase = int64_t(double(int64_t(left) - kMargin - slack) / p);
  int64_t n = std::max<int64_t>(step, firstBase / step * step);
  for (; n < length; n += step) {
    const int32_t x = RoundToLong(double(n) * p) + kMargin;
    const int32_t w = labelWidth(int32_t(n)) / 2;
    if (x - w > right) break;
    if (x + w >= left && right >= x - w) marks.push_back(RulerMark{int32_t(n), x, x - w});
  }
  return marks;
}

int32_t ProfileV(int32_t height, int32_t value) {
  const int32_t span = height - 15, base = height - 5;
  return base - int32_t(int64_t(span) * value / 100);
}

std::array<int32_t, 5> ScaleTicks(int32_t height) {
  const int32_t bottom = height - 5, span = bottom - 10;
  return {10, span / 4 + 10, span / 2 + 10, span * 3 / 4 + 10, bottom};
}

VRect SelectionBand(double p, int32_t s, int32_t e) {
  return VRect{kBandTop, RoundToLong(double(s) * p) + kMargin, kBandBottom, RoundToLong(double(e) * p) + kMargin};
}

int32_t BaseAtH(double p, int32_t h) { return p > 0 ? RoundToLong(double(h - kMargin) / p) : 0; }

}  // namespace feature_map

using namespace feature_map;

CFeatureMapDrawObj::CFeatureMapDrawObj(TView* view, CPCRResults* results, const CPCRParams* params)
    : CDrawObject(view), fResults(results), fParams(params) {}

CDNAObj* CFeatureMapDrawObj::Shown() const { return fResults ? fResults->GetSequenceObject() : nullptr; }

void CFeatureMapDrawObj::SetSize(const VPoint& size) {
  fMargin = kMargin;
  fWidth = size.h - 2 * fMargin;
  fHeight = size.v;
  const CDNAObj* shown = Shown();
  fPixelsPerBase = PixelsPerBase(fWidth, shown ? shown->GetLength() : 0);
  fTickStep = TickStep(fPixelsPerBase);
}

void CFeatureMapDrawObj::Draw(const VRect& area) {
  fRulerNumbersDrawn = 0;
  fCurveColumnsDrawn = 0;
  const int32_t H = fHeight;
  UseMonaco9();
  SetPenSize(2);
  MoveTo(fMargin, H - 15);
  LineTo(fMargin + fWidth - 1, H - 15);
  CDNAObj* shown = Shown();
  const bool empty = !shown || shown->GetLength() <= 0;
  if (!empty) shown->ResetFeatureRows();
  SetPenSize(1);
  MoveTo(fMargin, H - 19);
  LineTo(fMargin, H - 11);
  MoveTo(fMargin + fWidth, H - 19);
  LineTo(fMargin + fWidth, H - 11);
  if (empty) return;
  // Features that cannot reach the area only place their labels (the rows
  // of later labels depend on them). The list is sorted by start as
  // features are added, but a feature moved in place (the primer features
  // when a pair is selected) stays where it was listed: only from the
  // point where the starts run in order to the list's end does the first
  // feature right of the area end the walk.
  const int32_t count = shown->GetFeatureCount();
  const int32_t ordered = OrderedFrom(*shown);
  for (int32_t i = 1; i <= count; ++i) {
    const TFeature* feature = shown->GetFeatureAt(i);
    if (!feature) continue;
    const int32_t x1 = MapX(fMargin, fPixelsPerBase, feature->GetStart());
    const bool right = x1 - kFeatureReach > area.right;
    if (right && i >= ordered) break;
    if (right || MapX(fMargin, fPixelsPerBase, feature->GetStop()) + kFeatureReach < area.left) {
      if (dynamic_cast<const TSiteFeature*>(feature)) shown->PlaceMapLabel(x1, StringWidth(feature->GetNameRef()));
      continue;
    }
    DrawFeatureOnMap(*feature, *this, fMargin, fPixelsPerBase);
  }
  SetPenSize(1);
  DrawRuler(area);
  DrawCurve(area, true);
  DrawCurve(area, false);
  PenNormal();
  SetForeColor(kBlack);
}

void CFeatureMapDrawObj::DrawRuler(const VRect& area) {
  SetPenSize(1);
  SetForeColor(kBlack);
  UseGeneva9();
  const auto width = [this](int32_t n) {
    Str255 label;
    Str(label, std::to_string(n));
    return int32_t(StringWidth(label));
  };
  for (const RulerMark& mark :
       RulerMarks(Shown()->GetLength(), fPixelsPerBase, fTickStep, area.left, area.right, width)) {
    MoveTo(mark.x, 0);
    LineTo(mark.x, 5);
    Str255 label;
    Str(label, std::to_string(mark.position));
    DrawStringAt(mark.labelLeft, 15, label);
    ++fRulerNumbersDrawn;
  }
}

void CFeatureMapDrawObj::DrawCurve(const VRect& area, bool tm) {
  // The switches and the search's status are the results'; the curves the
  // sequence's shown.
  const bool on = tm ? fResults->GetShowTmProfile() : fResults->GetShowGCProfile();
  if (!on || !fResults->IsDoneCalculating() || !fParams) return;
  const CDNAObj& shown = *Shown();
  const auto value = [&](int32_t base) { return tm ? shown.GetTmProfileValue(base) : shown.GetGCProfileValue(base); };
  SetForeColor(tm ? kTmCurveColor : kGCCurveColor);
  UseGrayPattern();
  for (int32_t limit : tm ? std::array<int32_t, 2>{fParams->GetMinPrimerTm(), fParams->GetMaxPrimerTm()}
                          : std::array<int32_t, 2>{fParams->GetMinPrimerGC(), fParams->GetMaxPrimerGC()}) {
    const int32_t v = ProfileV(fHeight, limit);
    MoveTo(fMargin, v);
    LineTo(fMargin + fWidth, v);
  }
  if (tm || !IsPrinting()) UseBlackPattern();
  const int32_t first = std::max(2, area.left - fMargin), last = std::min(fWidth, area.right - fMargin);
  const int32_t length = shown.GetLength(), cut = length - fParams->GetOptimalPrimerLength();
  const auto baseAt = [&](int32_t i) { return std::max(1, RoundToLong(double(i) / fPixelsPerBase)); };
  MoveTo(fMargin, ProfileV(fHeight, value(baseAt(std::max(1, first - 1)))));
  for (int32_t i = first; i < last; ++i) {
    const int32_t b = baseAt(i);
    if (b >= cut) continue;
    LineTo(i + fMargin, ProfileV(fHeight, value(b)));
    ++fCurveColumnsDrawn;
  }
  UseBlackPattern();
  SetForeColor(kBlack);
}

void CFeatureMapDrawObj::SelectPairAtPoint(const VPoint& point) {
  const CDNAObj* shown = Shown();
  if (!shown || shown->GetLength() <= 0 || fPixelsPerBase <= 0) return;
  fResults->SelectPairAtPosition(BaseAtH(fPixelsPerBase, point.h));
}

void CFeatureMapDrawObj::UpdateSelectionHighlight() {
  const uint8_t state = GetHighlightState();
  ChangeHighlight(state, kHighlightOff);
  ComputeSelection();
  ChangeHighlight(kHighlightOff, state);
}

void CFeatureMapDrawObj::ComputeSelection() {
  fSelection = VRect{};
  if (fResults && fResults->GetSelectedPairIndex() >= 1 && fPixelsPerBase > 0)
    fSelection = SelectionBand(fPixelsPerBase, Shown()->GetSelectionStart(), Shown()->GetSelectionEnd());
}

void CFeatureMapDrawObj::ChangeHighlight(uint8_t fromState, uint8_t toState) {
  if (fSelection.IsEmpty()) return;
  ChangeHighlightRect(ViewToQDRect(fSelection), fromState, toState);
}

namespace {

// The scales' axis, ticks (2 pixels, or `bottomLength` at the bottom, on
// the side `side`), labels and title.
void DrawAxis(const CDrawObject& d, int32_t height, int32_t x, int32_t side, const char* title, int32_t titleH,
              const char* suffix, int32_t labelH, int32_t bottomLength) {
  const std::array<int32_t, 5> ticks = ScaleTicks(height);
  const int32_t bottom = ticks[4];
  d.MoveTo(x + 3 * side, bottom);
  d.LineTo(x + 3 * side, 10);
  Str255 text;
  Str(text, title);
  d.DrawStringAt(titleH, 10, text);
  for (size_t k = 0; k < ticks.size(); ++k) {
    const int32_t length = k == 4 ? bottomLength : 2;
    d.MoveTo(x + (3 + length) * side, ticks[k]);
    d.LineTo(x + 3 * side, ticks[k]);
  }
  static constexpr const char* kLabels[] = {"75", "50", "25"};
  for (size_t k = 1; k <= 3; ++k) {
    Str(text, std::string(kLabels[k - 1]) + suffix);
    d.DrawStringAt(labelH, ticks[k] + 3, text);
  }
}

}  // namespace

void CTmAxisDrawObj::Draw(const VRect&) {
  if (!fSequence || !fSequence->GetShowTmProfile()) return;
  UseMonaco9();
  SetForeColor(kTmCurveColor);
  // The degree sign is byte 0xA1 of the Macintosh character set.
  DrawAxis(*this, fHeight, fAxis, -1, "Tm", fAxis - 24, "\xA1", fAxis - 23, 2);
  SetForeColor(kBlack);
}

void CGCAxisDrawObj::Draw(const VRect&) {
  if (!fSequence || !fSequence->GetShowGCProfile()) return;
  UseMonaco9();
  SetForeColor(kGCCurveColor);
  DrawAxis(*this, fHeight, fAxis, 1, "%GC", fAxis + 15, "%", fAxis + 10, 7);
  SetForeColor(kBlack);
}
