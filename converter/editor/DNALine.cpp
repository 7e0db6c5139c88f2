/*
 * Lays out, draws and hit-tests one line of the sequence editor. Init stores the settings, then
 * Layout builds a TLineFeature for each overlapping feature and stacks their rectangles relative
 * to the line's own origin, and Place turns those rectangles into view coordinates below the
 * previous line. Drawing and mouse queries read the placed rectangles, so they need Init to have
 * run. Column arithmetic for caret, hits, ranges and the target depends on the blanks LineText
 * inserts, so a change to the block rule must reach all of them. CASPConsensusLine overrides
 * layout, text and range rules for its single unblocked line.
 */
#include "converter/editor/DNALine.h"

#include "converter/documents/DNAEditorParameters.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/model/results/ASPResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kTargetGreen{0, 0xBB00, 0};
// A line shows at most this many bases (its text is one string).
constexpr int32_t kMaxLineBases = 199;

// Rounds toward minus infinity where plain division rounds toward zero: FloorDiv(-1, 12) is -1,
// not 0. b must be positive.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Row 0 is the top row of r; left and right stay as they are. Results are narrowed to 16 bits
// because QuickDraw rectangles hold no more.
Rect RowOf(const Rect& r, int32_t row, int32_t rowHeight) {
  Rect out = r;
  out.top = int16_t(r.top + row * rowHeight);
  out.bottom = int16_t(out.top + rowHeight);
  return out;
}

}  // namespace

// ---- TLineFeature ---------------------------------------------------------------------

void TLineFeature::Init(TFeature* feature, CDNALine* line, CDrawObject* drawObject,
                        const CDNAEditorParameters* params) {
  fFeature = feature;
  fLine = line;
  fDrawObject = drawObject;
  fParams = params;
}

// Overwrites all rectangles with fresh line-relative ones, so any stacking or placing done before
// is lost.
void TLineFeature::ComputeRects() {
  fRects = GetFeatureLineRects(*fFeature, *fDrawObject, *fParams, fLine->GetFirstBase(), fLine->GetLastBase());
}

// Clips a .. b to the line's own bases, so the feature is not asked to draw bases of neighbouring
// lines.
void TLineFeature::Draw(int32_t a, int32_t b) const {
  DrawFeatureOnLine(*fFeature, *fDrawObject, *fParams, fRects.body, fRects.second,
                    std::max(a, fLine->GetFirstBase()), std::min(b, fLine->GetLastBase()));
}

void TLineFeature::MoveBody(int32_t dv) { fRects.body = fRects.body.Offset(dv, 0); }

// Separate from MoveBody because stacking above the text moves a body without its handles.
void TLineFeature::MoveHandles(int32_t dv) {
  fRects.begin = fRects.begin.Offset(dv, 0);
  fRects.end = fRects.end.Offset(dv, 0);
}

void TLineFeature::OffsetAll(int32_t dv) {
  MoveBody(dv);
  fRects.second = fRects.second.Offset(dv, 0);
  MoveHandles(dv);
}

// Widening both sides makes side-by-side bodies less than 10 pixels apart count as overlapping:
// one ending at 100 and one starting at 108 reach 105 and 103, so they collide. Vertical extents
// are compared unwidened, which is what lets a moved row resolve the collision.
bool TLineFeature::BodiesOverlap(const VRect& a, const VRect& b) {
  const VRect wa{a.top, a.left - 5, a.bottom, a.right + 5};
  const VRect wb{b.top, b.left - 5, b.bottom, b.right + 5};
  return !wa.Sect(wb).IsEmpty();
}

bool TLineFeature::HitBody(const VPoint& p) const {
  return fFeature->GetKind() == kSiteFeatureKind && fRects.body.Contains(p);
}

// Looser than HitBody: the body of any annotation counts here, not just a site's, and so does the
// second rectangle.
TFeature* TLineFeature::FeatureAtPoint(const VPoint& p) const {
  if (!fFeature->IsAnnotation()) return nullptr;
  return fRects.body.Contains(p) || fRects.second.Contains(p) ? fFeature : nullptr;
}

// Tests body, then begin, then end, so where parts overlap the body wins. On a miss, parts is left
// untouched.
bool TLineFeature::HitParts(const VPoint& p, Parts& parts) const {
  if (!fFeature->IsAnnotation()) return false;
  if (HitBody(p)) {
    parts.onName = true;
    parts.rect = fRects.body;
  } else if (HitBegin(p)) {
    parts.onBegin = true;
    parts.rect = fRects.begin;
  } else if (HitEnd(p)) {
    parts.onEnd = true;
    parts.rect = fRects.end;
  } else {
    return false;
  }
  parts.feature = fFeature;
  return true;
}

bool TLineFeature::SetCursorAt(const VPoint& p, VRect& rect) const {
  if (!fFeature->IsAnnotation()) return false;
  if (HitBody(p)) {
    fDrawObject->SetIBeamCursor();
    rect = fRects.body;
  } else if (HitBegin(p) || HitEnd(p)) {
    fDrawObject->SetResourceCursor();
    rect = HitBegin(p) ? fRects.begin : fRects.end;
  } else {
    return false;
  }
  return true;
}

bool TLineFeature::IsOutsideParts(const VPoint& p) const { return !fFeature->IsAnnotation() || !Hit(p); }

// ---- CDNALine -------------------------------------------------------------------------

CDNALine::~CDNALine() = default;

int32_t CDNALine::CharWidth() const { return fParams->GetCharWidth(); }
int32_t CDNALine::RowHeight() const { return fParams->GetLineHeight(); }
int32_t CDNALine::PerLine() const { return fParams->GetResiduesPerLine(); }
int32_t CDNALine::PerBlock() const { return fParams->GetResiduesPerBlock(); }

// The previous line must already be placed, since Place starts this one at its bottom. Layout has
// to come before Place, which needs the row count and the fresh rectangles.
void CDNALine::Init(CDNAObj* sequence, const CDNAEditorParameters* params, CDrawObject* drawObject, int32_t first,
                    int32_t last, CDNALine* previous, std::optional<FeatureSpan> candidates) {
  fSequence = sequence;
  fParams = params;
  fDrawObject = drawObject;
  fFirstBase = first;
  fLastBase = last;
  fPrevious = previous;
  if (previous) previous->SetNext(this);
  fCandidates = candidates;
  Layout();
  // The span only borrows the caller's features, so it must not outlive this call. A later Layout
  // walks the sequence's whole list instead.
  fCandidates.reset();
  Place();
}

// Resets the counts and drops the old line features first, so it can run again after features
// change. The new rectangles are line-relative until Place runs.
void CDNALine::Layout() {
  fRowsAbove = fRowsBelow = 0;
  fHasFeatures = fHasTarget = 0;
  fLineFeatures.clear();
  const auto take = [this](TFeature* feature) {
    if (!feature || !feature->Overlaps(fFirstBase, fLastBase)) return;
    auto lineFeature = std::make_unique<TLineFeature>();
    lineFeature->Init(feature, this, fDrawObject, fParams);
    lineFeature->ComputeRects();
    if (feature->GetKind() == kTargetFeatureKind) fHasTarget = 1;
    fLineFeatures.push_back(std::move(lineFeature));
    fHasFeatures = 1;
  };
  if (fCandidates) {
    for (TFeature* feature : *fCandidates) take(feature);
  } else {
    const int32_t count = fSequence->GetFeatureCount();
    // Feature indices start at 1, hence the inclusive upper bound.
    for (int32_t i = 1; i <= count; ++i) take(fSequence->GetFeatureAt(i));
  }
  if (fHasFeatures) {
    StackAbove();
    StackBelow();
  }
  // One row is the text itself. Two rows above, one below and a shown complement give 2 + 1 + 1 +
  // 2 = 6 rows.
  fRowCount = int16_t(fRowsAbove + fRowsBelow + 1 + (fParams->GetShowComplement() ? 2 : 0));
}

// The pointers lead into the line features themselves, so StackRows moves the real rectangles.
// They are valid until fLineFeatures is next cleared.
std::vector<FeatureLineRects*> CDNALine::StackingRects(bool above) const {
  std::vector<FeatureLineRects*> rects;
  for (const auto& feature : fLineFeatures)
    if (above ? feature->GetFeature()->StacksAbove() : feature->GetFeature()->StacksBelow())
      rects.push_back(&feature->MutableRects());
  return rects;
}

// Each body is tested against the earlier ones in order, using the position it has reached so far.
// With three identical bodies shorter than a row, the first stays, the second moves one row, and
// the third moves one row off the first, then meets the second and moves again. List order
// therefore decides who sits nearest the text.
int16_t CDNALine::StackRows(const std::vector<FeatureLineRects*>& rects, int32_t r, bool above) {
  if (r <= 0) return 0;
  // Starting one row out keeps the result at its minimum when bodies reach less far; below the
  // text that minimum is r / r - 1 = 0 rows.
  int32_t extreme = above ? -r : r;
  for (size_t i = 0; i < rects.size(); ++i) {
    FeatureLineRects& f = *rects[i];
    for (size_t k = 0; k < i; ++k) {
      if (!TLineFeature::BodiesOverlap(rects[k]->body, f.body)) continue;
      f.body = f.body.Offset(above ? -r : r, 0);
      // Below the text the handles travel with the body; above it they stay where the feature put
      // them.
      if (!above) {
        f.begin = f.begin.Offset(r, 0);
        f.end = f.end.Offset(r, 0);
      }
    }
    extreme = above ? std::min(extreme, f.body.top) : std::max(extreme, f.body.bottom);
  }
  // The empty case needs its own answer because the starting extreme alone would give 2 rows. With
  // r = 12, a highest top of -24 gives 24 / 12 + 1 = 3.
  if (above) return rects.empty() ? 0 : int16_t(FloorDiv(-extreme, r) + 1);
  // With r = 12, a lowest bottom of 36 gives 36 / 12 - 1 = 2 rows.
  return int16_t(std::max(0, FloorDiv(extreme, r) - 1));
}

void CDNALine::StackAbove() { fRowsAbove = StackRows(StackingRects(true), RowHeight(), true); }

void CDNALine::StackBelow() { fRowsBelow = StackRows(StackingRects(false), RowHeight(), false); }

// Run it once per Layout: OffsetAll adds to the rectangles, so a second call would shift the
// features again.
void CDNALine::Place() {
  const int32_t r = RowHeight();
  fHeight = fRowCount * r;
  fTop = fPrevious ? fPrevious->GetBottom() : GetTopOffset();
  fBottom = fTop + fHeight;
  if (!fHasFeatures) return;
  // The feature origin is the top of the text row, or one row lower when the complement is shown.
  const int32_t t = fTop + r * fRowsAbove + (fParams->GetShowComplement() ? r : 0);
  for (const auto& feature : fLineFeatures) feature->OffsetAll(t);
}

// With 50 bases in blocks of 10 this gives 50 + 5 = 55 columns, the last one spare. With 55 bases
// the last block is partial, so the spare is added: 55 + 5 + 1 = 61.
VRect CDNALine::TextRect() const {
  const int32_t L = PerLine(), B = PerBlock();
  const int32_t columns = B > 0 ? L + L / B + (L % B != 0 ? 1 : 0) : L + 1;
  return VRect{fTop, 2, fBottom, CharWidth() * columns + 2};
}

// The width is raised to at least 1 so that the division below cannot fail.
int32_t CDNALine::PositionAtH(int32_t h) const {
  const int32_t L = PerLine(), B = PerBlock(), w = std::max(1, CharWidth());
  // The columns of a full line's bases and the blanks between its blocks
  // (none after its last base).
  const int32_t columns = B > 0 ? L + (L - 1) / B : L;
  if (w * columns < h) return fLastBase;
  int32_t column = h / w;
  // Takes out the blank columns passed. With blocks of 10, columns 10 and 11 both become 10, so a
  // click on the blank or on the base after it gives the same gap.
  if (B > 0) column -= column / (B + 1);
  return fFirstBase + column - 1;
}

// A base 10 places into the line, with blocks of 10, stands at column 10 + 1 = 11, past the first
// blank.
VPoint CDNALine::CaretPoint(int32_t p) const {
  const int32_t B = PerBlock();
  const int32_t d = p - fFirstBase;
  return VPoint{fTop, CharWidth() * (B > 0 ? d + d / B : d)};
}

// Gap s lies after base s. The gap after a line's last base is left to the following line, where
// it is first - 1, so the caret does not appear twice.
bool CDNALine::AcceptsCaret(int32_t s) const {
  return (fFirstBase - 1 <= s && s < fLastBase) || (s == fLastBase && s == fSequence->GetLength());
}

VPoint CDNALine::CaretTop(int32_t s) const {
  VPoint at = CaretPoint(s + 1);
  at.h += 1;
  at.v += RowHeight() * fRowsAbove;
  return at;
}

// Erasing draws the same line in the white pattern, so both calls must compute the same point. The
// pen is reset afterwards so that the pattern does not leak into later drawing.
bool CDNALine::DrawCaret(int32_t s, bool caretShown) {
  if (!AcceptsCaret(s)) return false;
  const VPoint at = CaretTop(s);
  fDrawObject->PenNormal();
  if (caretShown)
    fDrawObject->UseWhitePattern();
  else
    fDrawObject->UseBlackPattern();
  fDrawObject->MoveTo(at.h, at.v);
  fDrawObject->LineTo(at.h, at.v + CaretLength());
  fDrawObject->PenNormal();
  return true;
}

// A side the range runs past keeps the line's full edge; only a side inside the line is computed
// from columns. Disjoint ranges give an empty rectangle.
VRect CDNALine::GetBaseRangeRect(int32_t a, int32_t b) const {
  const int32_t f = fFirstBase, z = fLastBase;
  if (b < f || z < a) return VRect{};
  const int32_t w = CharWidth(), L = PerLine(), B = PerBlock();
  // Leaves out the blank after a full last block: 50 bases in tens make 50 + 5 - 1 = 54 columns.
  const int32_t M = B > 0 ? L + L / B - (L % B == 0 ? 1 : 0) : L;
  const int32_t W = w * M;
  int32_t left = 1, right = W + 1;
  if (!(a <= f && b > z)) {
    int32_t l = a - f;
    if (B > 0) l += l / B;
    int32_t m = b - f + 1;
    // Blocks count from the line's first base: the blank after a block's
    // last base is not part of the range.
    if (B > 0) m = (m % B != 0) ? m + m / B : m - 1 + m / B;
    // For a range of the 11th to 15th base with blocks of 10, l is 10 + 1 = 11 and m is 15 + 1 =
    // 16, so it spans columns 11 up to 16.
    if (f < a && b < z) {
      left = w * l + 1;
      right = w * m + 1;
    } else if (f < a) {
      left = w * l + 1;
    } else {
      right = std::min(W, w * m + 1);
    }
  }
  return VRect{fTop, left, fBottom, right};
}

std::string CDNALine::LineText(bool complement, bool oppositeCase) const {
  const int32_t count = std::min(PerLine(), kMaxLineBases);
  const int32_t B = PerBlock();
  std::string text(size_t(count + 2), '\0');
  // The opposite case simply inverts the parameter, so target letters stand out whichever case the
  // user chose.
  const bool upper = fParams->GetUpperCase() != oppositeCase;
  const bool rna = fParams->GetRNALetters();
  char* out = text.data();
  if (!complement) {
    if (rna)
      upper ? fSequence->GetRNAText(count, fFirstBase, 0, out) : fSequence->GetLowerRNAText(count, fFirstBase, 0, out);
    else
      upper ? fSequence->GetBasesText(count, fFirstBase, 0, out)
            : fSequence->GetLowerBasesText(count, fFirstBase, 0, out);
  } else {
    if (rna)
      upper ? fSequence->GetRNAComplementText(count, fFirstBase, 0, out)
            : fSequence->GetLowerRNAComplementText(count, fFirstBase, 0, out);
    else
      upper ? fSequence->GetComplementText(count, fFirstBase, 0, out)
            : fSequence->GetLowerComplementText(count, fFirstBase, 0, out);
  }
  // Cuts at the first NUL, so unused zeroed bytes of the buffer are not counted as letters when
  // the blanks go in.
  text.resize(std::char_traits<char>::length(text.c_str()));
  // A blank after every B-th base counted from the line's first base, as
  // the caret, hit, range and target rules count.
  std::string blocked;
  blocked.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    blocked += text[i];
    if (B > 0 && (i + 1) % size_t(B) == 0) blocked += ' ';
  }
  // A Str255 holds no more. Small blocks can exceed it: 199 bases in blocks of 3 make 199 + 66 =
  // 265 characters.
  if (blocked.size() > 255) blocked.resize(255);
  return blocked;
}

// Ignores the visible range and draws the whole line's text.
void CDNALine::DrawText(int32_t, int32_t, const Rect& textRect) {
  const int32_t r = RowHeight();
  Str255 text;
  PStrFromBytes(text, LineText(false, false));
  fDrawObject->DrawStringInRect(text, RowOf(textRect, 0, r), 0);
  if (fParams->GetShowComplement()) {
    PStrFromBytes(text, LineText(true, false));
    fDrawObject->DrawStringInRect(text, RowOf(textRect, 1, r), 0);
  }
}

CDNALine::TargetSpan CDNALine::TargetSpanOn(int32_t start, int32_t stop, int32_t left, int32_t right) const {
  const int32_t w = CharWidth(), L = PerLine(), B = PerBlock();
  TargetSpan span{0, -1, left, right};
  if (stop < fLastBase) {
    // The characters up to the target's stop, with the blanks before it.
    int32_t k = stop % L;
    // A stop that is a multiple of L is the last column of its line, not column 0.
    if (k == 0) k = L;
    if (B > 0) k += (stop - fFirstBase + 1) / B;
    span.keep = std::max(0, k);
    span.right = left + span.keep * w;
  }
  if (start > fFirstBase) {
    int32_t d = start - fFirstBase;
    if (B > 0) d += d / B;
    span.drop = d;
    span.left = left + d * w;
  }
  return span;
}

// Runs after DrawText and paints over it: the target's stretch is erased, then written again in
// green and opposite case.
void CDNALine::DrawFeatureBases(const Rect& textRect) {
  const int32_t r = RowHeight();
  for (const auto& lineFeature : fLineFeatures) {
    const TFeature* target = lineFeature->GetFeature();
    if (target->GetKind() != kTargetFeatureKind) continue;
    fDrawObject->SetForeColor(kTargetGreen);
    std::string text = LineText(false, true);
    std::string complement = fParams->GetShowComplement() ? LineText(true, true) : std::string();
    const TargetSpan span = TargetSpanOn(target->GetStart(), target->GetStop(), textRect.left, textRect.right);
    for (std::string* row : {&text, &complement}) {
      // Cut the tail before the front: keep counts from the row's start, so erasing first would
      // leave too many characters.
      if (span.keep >= 0 && size_t(span.keep) < row->size()) row->resize(size_t(span.keep));
      row->erase(0, std::min(size_t(span.drop), row->size()));
    }
    Rect rect = textRect;
    rect.left = int16_t(span.left);
    rect.right = int16_t(span.right);
    Str255 letters;
    Rect row = RowOf(rect, 0, r);
    EraseRect(&row);
    PStrFromBytes(letters, text);
    fDrawObject->DrawStringInRect(letters, row, 0);
    if (fParams->GetShowComplement()) {
      row = RowOf(rect, 1, r);
      EraseRect(&row);
      PStrFromBytes(letters, complement);
      fDrawObject->DrawStringInRect(letters, row, 0);
    }
    fDrawObject->SetForeColor(kBlack);
  }
}

// The order matters: plain text, then the target over it, then the features, so that erasing the
// target's stretch cannot wipe out feature drawing.
void CDNALine::DrawLine(int32_t a, int32_t b) {
  if (fLastBase < a || b < fFirstBase) return;
  const int32_t r = RowHeight();
  VRect text = TextRect();
  if (fRowsAbove > 0) text = text.Offset(r * fRowsAbove, 0);
  const Rect port = fDrawObject->ViewToQDRect(text);
  DrawText(a, b, port);
  if (fHasTarget) DrawFeatureBases(port);
  for (const auto& feature : fLineFeatures) feature->Draw(a, b);
  Str255 number;
  NumToString(fLastBase, number);
  // The number box is one row high, level with the text row rather than with the line's top.
  const VRect box{text.top, text.right, text.top + r, text.right + NumberBoxWidth()};
  fDrawObject->DrawStringInRect(number, fDrawObject->ViewToQDRect(box), -1);
}

// A length of 1234 has 4 digits, so with digits 12 pixels wide the box needs 5 x 12 = 60 pixels;
// at 7 pixels, 35 is less than the fixed 50, which then holds.
int32_t CDNALine::NumberBoxWidth() const {
  int32_t digits = 1;
  for (int32_t n = fSequence ? fSequence->GetLength() : 0; n >= 10; n /= 10) ++digits;
  int32_t widest = 0;
  // Measures in the current port's font, so the editor's font must be set before the call. The ::
  // reaches QuickDraw's function, which the member CharWidth hides.
  for (char digit = '0'; digit <= '9'; ++digit) widest = std::max<int32_t>(widest, ::CharWidth(digit));
  return std::max(GetExtraWidth(), (digits + 1) * widest);
}

// The first feature in list order wins where parts of several overlap.
TLineFeature* CDNALine::LineFeatureAt(const VPoint& p) const {
  for (const auto& feature : fLineFeatures)
    if (feature->Hit(p)) return feature.get();
  return nullptr;
}

TLineFeature::Parts CDNALine::HitFeatureParts(const VPoint& p, bool) const {
  TLineFeature::Parts parts;
  if (!fHasFeatures) return parts;
  if (TLineFeature* feature = LineFeatureAt(p)) feature->HitParts(p, parts);
  return parts;
}

TFeature* CDNALine::FeatureAt(const VPoint& p) const {
  for (const auto& feature : fLineFeatures)
    if (TFeature* found = feature->FeatureAtPoint(p)) return found;
  return nullptr;
}

VRect CDNALine::SetCursorAt(const VPoint& p) const {
  if (!fHasFeatures) {
    fDrawObject->SetIBeamCursor();
    return TextRect();
  }
  VRect rect;
  for (const auto& feature : fLineFeatures)
    if (feature->SetCursorAt(p, rect)) return rect;
  fDrawObject->SetIBeamCursor();
  // The small square makes the cursor be looked up again soon, since a feature part may begin just
  // beside p.
  return VRect{p.v, p.h, p.v + 2, p.h + 2};
}

bool CDNALine::CanStartDragAt(const VPoint& p) const {
  return std::all_of(fLineFeatures.begin(), fLineFeatures.end(),
                     [&](const auto& feature) { return feature->IsOutsideParts(p); });
}

// ---- CASPConsensusLine ----------------------------------------------------------------

void CASPConsensusLine::Layout() {
  CDNALine::Layout();
  // Comes after the row counts are taken and before Place, so the extra 4 pixels shift the
  // features without making the line taller.
  for (const auto& feature : fLineFeatures) feature->OffsetAll(4);
}

// For m = 3, w = 7 and H = 2 the frame runs from 2 + 14 - 2 = 14 to 2 + 21 + 1 = 24, a little
// wider than the column on both sides.
VRect CASPConsensusLine::MarkedColumnFrame(int32_t H, int32_t V, int32_t w, int32_t r, int32_t m) {
  if (m == 0) return VRect{};
  // From 2 pixels below the text row's top to one pixel below the row.
  return VRect{V + 2, H + (m - 1) * w - 2, V + r + 1, H + m * w + 1};
}

// The free row above the text holds the ruler numbers and marks, which DrawText puts at fixed
// heights.
int32_t CASPConsensusLine::GetTopOffset() const { return RowHeight(); }

// Assumes the line starts at base 1 and has no blocks; the range is not clipped to the line.
VRect CASPConsensusLine::GetBaseRangeRect(int32_t a, int32_t b) const {
  const int32_t w = CharWidth();
  return VRect{fTop, w * (a - 1), fBottom, w * b};
}

// Needs the consensus drawing object for its colours and marked position; with any other kind it
// draws nothing.
void CASPConsensusLine::DrawText(int32_t a, int32_t b, const Rect& textRect) {
  auto* drawObject = dynamic_cast<CASPConsensusDrawObj*>(fDrawObject);
  if (!drawObject) return;
  const int32_t w = CharWidth(), r = RowHeight(), n = fSequence->GetLength();
  const int32_t V = textRect.top, H = textRect.left;
  RGBColor colors[5];
  drawObject->GetColors(colors[0], colors[1], colors[2], colors[3], colors[4]);
  int32_t targetStart = -1, targetStop = -1;
  fSequence->GetTargetRange(targetStart, targetStop, 1);
  // One letter more on each side of the visible range, kept within 1 .. n, so letters cut by the
  // edge are drawn too.
  const int32_t first = std::max(1, a - 1);
  const int32_t last = std::min(b + 1, n);
  for (int32_t i = first; i <= last; ++i) {
    char letter = fSequence->GetBaseChar(i);
    if (targetStart >= 1 && targetStart <= i && i <= targetStop)
      letter = char(std::tolower(static_cast<unsigned char>(letter)));
    // The fifth colour serves everything but capital A, C, G and T. Target letters were lowered
    // just before, so they take it as well.
    int index = 4;
    switch (letter) {
      case 'A': index = 0; break;
      case 'C': index = 1; break;
      case 'G': index = 2; break;
      case 'T': index = 3; break;
      default: break;
    }
    ::RGBForeColor(&colors[index]);
    ::MoveTo(int16_t(H + (i - 1) * w), int16_t(V + r));
    ::DrawChar(uint8_t(letter));
  }
  // The ruler and the marks, in white.
  ::RGBForeColor(&kWhite);
  const auto* results = dynamic_cast<const CASPCRResults*>(fSequence);
  // These heights are view coordinates and must be converted, because the drawing calls below take
  // port coordinates.
  const int32_t markTop = fDrawObject->ViewToQDPt(VPoint{17, 0}).v;
  const int32_t numberBase = fDrawObject->ViewToQDPt(VPoint{9, 0}).v;
  // Reaches 10 positions further because a number ends at its own column and extends left: with b
  // = 95, the number 100 may already show in the visible part.
  for (int32_t j = std::max(1, first - 10); j <= std::min(b + 10, n); ++j) {
    if (fDrawObject->GetConsensusMark(results, j)) {
      ::MoveTo(int16_t(H + (j - 1) * w), int16_t(markTop));
      ::DrawChar('*');
    }
    if (j % 10 == 0) {
      Str255 number;
      NumToString(j, number);
      ::MoveTo(int16_t(H + j * w - ::StringWidth(number)), int16_t(numberBase));
      ::DrawString(number);
    }
  }
  // Position 0 means no column is marked. The frame comes out white because the foreground colour
  // set for the ruler is still in force.
  const int32_t m = drawObject->GetMarkedPosition();
  if (m != 0) {
    fDrawObject->FrameRect(ToRect(MarkedColumnFrame(H, V, w, r, m)));
  }
}
