/*
 * Draws a ruler of character ticks with two markers and turns a marker drag into a new line or
 * block length for the document. A press goes through StartDrag, which records the marker taken;
 * the tracker then moves an inverted icon with the mouse and hands the final h to ReleaseAt.
 * ReleaseAt reads and clears that record, so StartDrag has to come first. The static functions
 * hold the arithmetic between pixels, columns and bases, apart from the view.
 */
#include "converter/editor/MarginRuler.h"

#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/drawing/DrawObject.h"
#include "platform/classlib/RegionHolder.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/Regions.h"

#include <algorithm>

namespace {

constexpr int16_t kBlockMarkerIcon = 1006;
constexpr int16_t kLineMarkerIcon = 1001;
constexpr int16_t kMarkerCursor = 1001;
constexpr int32_t kTicks = 120;

// A drawing object over the ruler, for its small icons.
class CRulerPlotter : public CDrawObject {
 public:
  using CDrawObject::CDrawObject;
};

}  // namespace

// ---- the rules ----------------------------------------------------------------

int32_t TSeqMarginControl::LineMarkerColumn(int32_t basesPerLine, int32_t basesPerBlock) {
  // With 60 bases in blocks of 10 this gives 60 + 6 - 1 = 65: six blocks have five blanks between
  // them.
  return basesPerBlock > 0 ? basesPerLine + basesPerLine / basesPerBlock - 1 : basesPerLine;
}

int32_t TSeqMarginControl::LineLengthAt(int32_t h, int32_t charWidth, int32_t basesPerLine, int32_t basesPerBlock) {
  if (charWidth <= 0) return basesPerLine;
  int32_t q = h / charWidth;
  // Takes the blank columns off again: column 65 with blocks of 10 gives 65 + 1 - 6 = 60 bases.
  if (basesPerBlock > 0) q = q + 1 - q / basesPerBlock;
  const int32_t rest = q % 5;
  q -= rest;
  // 62 has a remainder of 2 and becomes 60; 63 has a remainder of 3 and becomes 65.
  if (rest >= 3) q += 5;
  const int32_t shortest = std::max<int32_t>(CDNAEditorParameters::kMinResiduesPerLine, basesPerBlock);
  // The lower limit is applied last, so a block longer than the maximum line still wins. It also
  // lifts a release left of the ruler to the shortest length.
  return std::max(shortest, std::min<int32_t>(q, CDNAEditorParameters::kMaxResiduesPerLine));
}

int32_t TSeqMarginControl::BlockLengthAt(int32_t h, int32_t charWidth, int32_t basesPerLine, int32_t basesPerBlock) {
  if (charWidth <= 0) return basesPerBlock;
  // Left of the ruler: no blocks.
  return std::clamp<int32_t>(h / charWidth, 0, basesPerLine);
}

// ---- the view -----------------------------------------------------------------

TDNAPCRDocument* TSeqMarginControl::Document() const { return dynamic_cast<TDNAPCRDocument*>(GetDocument()); }

CDNAEditorParameters* TSeqMarginControl::Params() const {
  TDNAPCRDocument* document = Document();
  return document ? document->GetEditorParams() : nullptr;
}

int32_t TSeqMarginControl::CharWidth() const {
  CDNAEditorParameters* params = Params();
  if (!params) return 0;
  // Measuring needs this view's port, hence Focus, which is not const. If it fails the width can
  // stay 0, and the length functions then keep the current values.
  if (params->GetCharWidth() <= 0 && const_cast<TSeqMarginControl*>(this)->Focus()) params->ApplyFont();
  return params->GetCharWidth();
}

VRect TSeqMarginControl::BlockMarkerArea() const {
  CDNAEditorParameters* params = Params();
  if (!params) return {};
  // Without blocks h is 0, so the marker waits at the left edge and can be dragged out again.
  const int32_t h = params->GetResiduesPerBlock() * CharWidth();
  return {1, h, 6, h + 9};
}

VRect TSeqMarginControl::LineMarkerArea() const {
  CDNAEditorParameters* params = Params();
  if (!params) return {};
  const int32_t h = LineMarkerColumn(params->GetResiduesPerLine(), params->GetResiduesPerBlock()) * CharWidth();
  return {1, h, 6, h + 9};
}

void TSeqMarginControl::Draw(const VRect&) {
  CDNAEditorParameters* params = Params();
  if (!params) return;
  // The editor's font measured in the ruler's own port: measures taken
  // while no port was current (the page laid out before its window
  // showed) are those of another font.
  params->ApplyFont();
  const int32_t w = params->GetCharWidth();
  PenNormal();
  ForeColor(blackColor);
  auto point = [this](int32_t h, int32_t v) { return ViewToQDPt(VPoint{v, h}); };
  for (int32_t i = 0; i < kTicks; ++i) {
    // The offset of 4 puts a tick at the middle of the 9 pixel press area of a marker in the same
    // column.
    const int32_t h = i * w + 4;
    const Point top = point(h, i % 10 == 0 ? 4 : 6), bottom = point(h, 9);
    MoveTo(top.h, top.v);
    LineTo(bottom.h, bottom.v);
  }
  const Point left = point(4, 9), right = point(kTicks * w + 4, 9);
  MoveTo(left.h, left.v);
  LineTo(right.h, right.v);
  CRulerPlotter plotter(this);
  const int32_t block = params->GetResiduesPerBlock() * w;
  plotter.PlotSmallIcon(kBlockMarkerIcon, ViewToQDRect(VRect{1, block, 17, block + 16}), srcOr);
  const int32_t line = LineMarkerColumn(params->GetResiduesPerLine(), params->GetResiduesPerBlock()) * w;
  plotter.PlotSmallIcon(kLineMarkerIcon, ViewToQDRect(VRect{1, line, 17, line + 16}), srcOr);
}

bool TSeqMarginControl::DoSetCursor(const VPoint& where, RgnHandle cursorRegion) {
  // The block marker comes first, as in StartDrag, so that cursor and drag agree where the areas
  // overlap.
  const VRect areas[] = {BlockMarkerArea(), LineMarkerArea()};
  CRegionHolder area;
  for (const VRect& a : areas) {
    if (!a.Contains(where)) continue;
    const Rect r = ViewToQDRect(a);
    RectRgn(area.GetRegion(), &r);
    SectRgn(cursorRegion, area.GetRegion(), cursorRegion);
    if (CursHandle cursor = GetCursor(kMarkerCursor)) SetCursor(*cursor);
    return true;
  }
  for (const VRect& a : areas) {
    const Rect r = ViewToQDRect(a);
    RectRgn(area.GetRegion(), &r);
    DiffRgn(cursorRegion, area.GetRegion(), cursorRegion);
  }
  InitCursor();
  return true;
}

bool TSeqMarginControl::StartDrag(const VPoint& where) {
  fDraggingLine = fDraggingBlock = false;
  // The markers can coincide: 10 bases per line in blocks of 10 put both at column 10, and the
  // block marker then takes the press.
  if (BlockMarkerArea().Contains(where)) {
    fDraggingBlock = true;
  } else if (LineMarkerArea().Contains(where)) {
    fDraggingLine = true;
  }
  return fDraggingLine || fDraggingBlock;
}

void TSeqMarginControl::DoMouseCommand(const VPoint& where, const EventRecord&) {
  if (!StartDrag(where)) return;
  auto* tracker = new TSeqMarginTracker;
  tracker->ISeqMarginTracker(this, where);
  TrackFrom(tracker);
}

void TSeqMarginControl::DrawFeedback(int32_t h) {
  if (!Focus()) return;
  CRulerPlotter plotter(this);
  // Exclusive-or drawing: a second call with the same h removes the icon, so calls must come in
  // pairs.
  plotter.PlotSmallIcon(kLineMarkerIcon, ViewToQDRect(VRect{1, h - 5, 17, h + 11}), srcXor);
}

void TSeqMarginControl::ReleaseAt(int32_t h) {
  TDNAPCRDocument* document = Document();
  CDNAEditorParameters* params = Params();
  const bool line = fDraggingLine, block = fDraggingBlock;
  // Cleared before the early return, so that no drag stays recorded when there is no document.
  fDraggingLine = fDraggingBlock = false;
  if (!document || !params) return;
  const int32_t w = CharWidth();
  const int32_t length = params->GetResiduesPerLine(), blocks = params->GetResiduesPerBlock();
  if (line) {
    document->SetResiduesPerLine(LineLengthAt(h, w, length, blocks));
  } else if (block) {
    // The block is held to the line length here, and LineLengthAt holds the line to at least the
    // block, so neither drag makes a block longer than its line.
    document->SetResiduesPerBlock(BlockLengthAt(h, w, length, blocks));
    document->Changed(kEditorLayoutChange, document);
  }
}

// ---- the tracker --------------------------------------------------------------

void TSeqMarginTracker::ISeqMarginTracker(TSeqMarginControl* ruler, const VPoint& anchor) {
  ITracker(cNoCommand, ruler, false, false, nullptr, ruler, nullptr, anchor);
  fRuler = ruler;
}

TTracker* TSeqMarginTracker::TrackMouse(TrackPhase phase, VPoint&, VPoint&, VPoint& next, bool mouseDidMove) {
  if (!fRuler) return nullptr;
  // The old icon is removed at the h it was drawn at, and before ReleaseAt, whose changes could
  // redraw the ruler beneath it. While the mouse rests the icon is left alone.
  if (fFeedbackShown && (phase == trackEnd || mouseDidMove)) {
    fRuler->DrawFeedback(fFeedbackH);
    fFeedbackShown = false;
  }
  if (phase == trackEnd) {
    fRuler->ReleaseAt(next.h);
    return this;
  }
  if (!fFeedbackShown) {
    fFeedbackH = next.h;
    fRuler->DrawFeedback(fFeedbackH);
    fFeedbackShown = true;
  }
  return this;
}
