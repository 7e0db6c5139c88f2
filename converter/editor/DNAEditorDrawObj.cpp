#include "converter/editor/DNAEditorDrawObj.h"

#include "converter/documents/DNAEditorParameters.h"
#include "converter/editor/DNALine.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Regions.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Text has a font only in a port: measured while no port is current (an
// editor laid out before its window can be drawn in, as a page built for
// a document that opens), the editor's font would be the system font's
// measures and the sites' names its widths. A port of the layout's own
// stands in then, for as long as the layout lasts.
class PortToMeasureIn {
 public:
  PortToMeasureIn() {
    GetPort(&fSaved);
    if (fSaved) return;
    const Rect one{0, 0, 1, 1};
    if (NewGWorld(&fWorld, 32, &one, nullptr, nullptr, 0) == noErr) SetPort(fWorld);
  }
  ~PortToMeasureIn() {
    if (!fWorld) return;
    SetPort(fSaved);
    DisposeGWorld(fWorld);
  }
  PortToMeasureIn(const PortToMeasureIn&) = delete;
  PortToMeasureIn& operator=(const PortToMeasureIn&) = delete;

 private:
  GrafPtr fSaved = nullptr;
  GWorldPtr fWorld = nullptr;
};

}  // namespace

CDNAEditorDrawObj::~CDNAEditorDrawObj() { FreeLines(); }

void CDNAEditorDrawObj::FreeLines() {
  for (CDNALine* line : fLines) delete line;
  fLines.clear();
  fLaidOut = 0;
  fWaitingHeight = 0;
  fCandidateBase = 0;
  fOffsets.clear();
  fCandidates.clear();
  fSequence = nullptr;
  fParams = nullptr;
  fFontParams = nullptr;
  fLength = 0;
  fMarks.clear();
}

CDNALine* CDNAEditorDrawObj::NewLine() { return new CDNALine; }

void CDNAEditorDrawObj::LayoutLines(CDNAObj* sequence, CDNAEditorParameters* params) {
  PortToMeasureIn port;
  params->ApplyFont();
  BuildLines(sequence, params);
  fFontParams = params;
}

void CDNAEditorDrawObj::BuildLines(CDNAObj* sequence, const CDNAEditorParameters* params) {
  FreeLines();
  Remember(sequence, params);
  MarkForLayout(0);
  if (!fLines.empty()) LayOutThrough(fLines.size() - 1);
}

void CDNAEditorDrawObj::UpdateLines(CDNAObj* sequence, CDNAEditorParameters* params) {
  PortToMeasureIn port;
  params->ApplyFont();
  if (sequence != fSequence || params != fParams || !sequence || MeasuresOf(*params) != fMeasures) {
    FreeLines();
    fFontParams = params;
    Remember(sequence, params);
    MarkForLayout(0);
    return;
  }
  fFontParams = params;
  const size_t first = FirstChangedLine(*sequence);
  Remember(sequence, params);
  MarkForLayout(first);
}

namespace {

bool EndPointForm(const TFeature* feature) {
  const auto* region = dynamic_cast<const TRequiredPrimerRegion*>(feature);
  return region && region->IsEndPointForm();
}

}  // namespace

void CDNAEditorDrawObj::SetMark(FeatureMark& mark, const TFeature* feature) {
  mark.feature = feature;
  if (!feature) {
    mark = FeatureMark{};
    return;
  }
  mark.start = feature->GetStart();
  mark.stop = feature->GetStop();
  mark.kind = feature->GetKind();
  mark.endPointForm = EndPointForm(feature);
  ConstStringPtr name = feature->GetNameRef();
  mark.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
}

bool CDNAEditorDrawObj::Matches(const FeatureMark& mark, const TFeature* feature) {
  if (mark.feature != feature) return false;
  if (!feature) return true;
  ConstStringPtr name = feature->GetNameRef();
  return mark.start == feature->GetStart() && mark.stop == feature->GetStop() && mark.kind == feature->GetKind() &&
         mark.name.size() == size_t(name[0]) && std::memcmp(mark.name.data(), name + 1, name[0]) == 0 &&
         mark.endPointForm == EndPointForm(feature);
}

CDNAEditorDrawObj::Measures CDNAEditorDrawObj::MeasuresOf(const CDNAEditorParameters& params) {
  Measures m;
  Str255 font;
  params.GetFontName(font);
  m.font.assign(reinterpret_cast<const char*>(font + 1), font[0]);
  m.fontSize = params.GetFontSize();
  m.perLine = std::max<int32_t>(1, params.GetResiduesPerLine());
  m.perBlock = params.GetResiduesPerBlock();
  m.lineHeight = params.GetLineHeight();
  m.charWidth = params.GetCharWidth();
  m.complement = params.GetShowComplement();
  return m;
}

void CDNAEditorDrawObj::Remember(CDNAObj* sequence, const CDNAEditorParameters* params) {
  fSequence = sequence;
  fParams = params;
  fMeasures = MeasuresOf(*params);
  fLength = sequence ? std::max<int32_t>(0, sequence->GetLength()) : 0;
  const int32_t count = sequence ? std::max(0, sequence->GetFeatureCount()) : 0;
  fMarks.resize(size_t(count));
  for (int32_t i = 1; i <= count; ++i) {
    const TFeature* feature = sequence->GetFeatureAt(i);
    if (!Matches(fMarks[size_t(i - 1)], feature)) SetMark(fMarks[size_t(i - 1)], feature);
  }
}

size_t CDNAEditorDrawObj::FirstChangedLine(const CDNAObj& sequence) const {
  // A line's layout follows the features on it, its bases' numbers and
  // the measures; the letters are drawn as they stand. A new length moves
  // the end of the last line.
  const int64_t perLine = fMeasures.perLine;
  const auto lineOf = [&](int64_t at) { return (std::max<int64_t>(at, 1) - 1) / perLine; };
  const int32_t n = std::max<int32_t>(0, sequence.GetLength());
  int64_t line = n == fLength ? INT64_MAX : lineOf(std::min(n, fLength));
  // A feature that changed reaches back to the first line of its old or
  // new place: where its start is, or where its stop is when only that
  // moved (the lines it covered whole stay as they were).
  const int32_t count = std::max(0, sequence.GetFeatureCount());
  const size_t total = std::max(fMarks.size(), size_t(count));
  FeatureMark is;
  for (size_t i = 0; i < total; ++i) {
    const TFeature* feature = int32_t(i) < count ? sequence.GetFeatureAt(int32_t(i) + 1) : nullptr;
    static const FeatureMark kNone;
    const FeatureMark& was = i < fMarks.size() ? fMarks[i] : kNone;
    if (Matches(was, feature)) continue;
    SetMark(is, feature);
    int64_t at;
    if (was.feature && was.feature == is.feature && was.start == is.start && was.kind == is.kind &&
        was.endPointForm == is.endPointForm && was.name == is.name)
      at = std::min(was.stop, is.stop);
    else if (was.feature && is.feature)
      at = std::min(was.start, is.start);
    else
      at = was.feature ? was.start : is.start;
    line = std::min(line, lineOf(at));
  }
  return size_t(std::clamp<int64_t>(line, 0, int64_t(fLines.size())));
}

void CDNAEditorDrawObj::MarkForLayout(size_t first) {
  const int64_t n = fLength;
  const int64_t perLine = fMeasures.perLine;
  const size_t lineCount = n > 0 ? size_t((n + perLine - 1) / perLine) : 0;
  first = std::min(first, lineCount);
  // The lines from `first` on wait, with the heights they had.
  if (first < fLaidOut) {
    fWaitingHeight += fLines[fLaidOut - 1]->GetBottom() - fLines[first]->GetTop();
    fLaidOut = first;
  }
  const int32_t oneRow = fMeasures.lineHeight * (fMeasures.complement ? 3 : 1);
  const auto heightOf = [&](const CDNALine* line) { return line->GetHeight() > 0 ? line->GetHeight() : oneRow; };
  while (fLines.size() > lineCount) {
    CDNALine* line = fLines.back();
    fLines.pop_back();
    if (fLines.size() >= fLaidOut) {
      fWaitingHeight -= heightOf(line);
    } else {
      fLaidOut = fLines.size();
    }
    delete line;
  }
  // Lines come and go only at the end.
  const size_t kept = fLines.size();
  while (fLines.size() < lineCount) {
    fLines.push_back(NewLine());
    fWaitingHeight += oneRow;
  }
  for (size_t k = kept > 0 ? kept - 1 : 0; k < fLines.size(); ++k)
    fLines[k]->SetNext(k + 1 < fLines.size() ? fLines[k + 1] : nullptr);
  // Each waiting line is handed the features whose start .. stop reaches
  // into it (every feature that overlaps a line holds one of its bases
  // there), in the list's order: one walk over the list instead of one
  // per line. fOffsets[k] .. fOffsets[k + 1] - 1 are the places of line
  // fCandidateBase + k in fCandidates.
  fCandidateBase = fLaidOut;
  const size_t waiting = lineCount - fCandidateBase;
  fOffsets.assign(waiting + 1, 0);
  fCandidates.clear();
  if (waiting == 0) return;
  struct Reach {
    TFeature* feature;
    int64_t firstLine, lastLine;
  };
  std::vector<Reach> reaches;
  const int32_t count = fSequence->GetFeatureCount();
  const int64_t base = int64_t(fCandidateBase);
  for (int32_t i = 1; i <= count; ++i) {
    TFeature* feature = fSequence->GetFeatureAt(i);
    if (!feature) continue;
    const int64_t lo = std::max<int64_t>(feature->GetStart(), 1);
    const int64_t hi = std::min<int64_t>(std::max(feature->GetStart(), feature->GetStop()), n);
    if (lo > hi) continue;
    const int64_t firstLine = std::max((lo - 1) / perLine, base), lastLine = (hi - 1) / perLine;
    if (firstLine > lastLine) continue;
    reaches.push_back({feature, firstLine - base, lastLine - base});
    for (int64_t k = reaches.back().firstLine; k <= reaches.back().lastLine; ++k) ++fOffsets[size_t(k) + 1];
  }
  for (size_t k = 1; k < fOffsets.size(); ++k) fOffsets[k] += fOffsets[k - 1];
  fCandidates.resize(size_t(fOffsets.back()));
  std::vector<int64_t> fill(fOffsets.begin(), fOffsets.end() - 1);
  for (const Reach& reach : reaches)
    for (int64_t k = reach.firstLine; k <= reach.lastLine; ++k) fCandidates[size_t(fill[size_t(k)]++)] = reach.feature;
}

bool CDNAEditorDrawObj::StillMatches() const {
  if (!fSequence) return fLines.empty();
  return std::max<int32_t>(0, fSequence->GetLength()) == fLength &&
         size_t(std::max<int32_t>(0, fSequence->GetFeatureCount())) == fMarks.size();
}

void CDNAEditorDrawObj::LayOutThrough(size_t last) const {
  if (fLaidOut >= fLines.size() || last < fLaidOut) return;
  // A sequence changed without a new layout: the waiting lines' features
  // would be the old ones. Start again from the first change.
  if (!StillMatches()) {
    auto* self = const_cast<CDNAEditorDrawObj*>(this);
    const size_t first = FirstChangedLine(*fSequence);
    self->Remember(fSequence, fParams);
    self->MarkForLayout(first);
    if (fLaidOut >= fLines.size()) return;
  }
  last = std::min(last, fLines.size() - 1);
  // A site's label is as wide as its name in the editor's font: the font
  // is set in the current port while the lines are laid out, and the
  // port's own font and pen come back afterwards.
  PortToMeasureIn port;
  struct PortState {
    GrafPtr port = nullptr;
    PenState pen{};
    RGBColor color{};
    int16_t font = 0, size = 0;
    uint8_t face = 0;
  } saved;
  GetPort(&saved.port);
  if (saved.port && fFontParams) {
    GetPenState(&saved.pen);
    GetForeColor(&saved.color);
    saved.font = saved.port->txFont;
    saved.size = saved.port->txSize;
    saved.face = saved.port->txFace;
    fFontParams->ApplyFont();
  }
  const int64_t n = fLength;
  const int64_t perLine = fMeasures.perLine;
  const int32_t oneRow = fMeasures.lineHeight * (fMeasures.complement ? 3 : 1);
  for (size_t k = fLaidOut; k <= last; ++k) {
    CDNALine* line = fLines[k];
    fWaitingHeight -= line->GetHeight() > 0 ? line->GetHeight() : oneRow;
    const int32_t first = int32_t(int64_t(k) * perLine + 1);
    const int32_t lastBase = int32_t(std::min<int64_t>(int64_t(first) + perLine - 1, n));
    const size_t at = k - fCandidateBase;
    const auto from = fCandidates.begin() + fOffsets[at];
    const auto to = fCandidates.begin() + fOffsets[at + 1];
    line->Init(fSequence, fParams, const_cast<CDNAEditorDrawObj*>(this), first, lastBase,
               k > 0 ? fLines[k - 1] : nullptr, CDNALine::FeatureSpan(from, to));
    ++fLinesLaidOut;
  }
  fLaidOut = last + 1;
  if (fLaidOut == fLines.size()) fWaitingHeight = 0;
  if (saved.port && fFontParams) {
    TextFont(saved.font);
    TextSize(saved.size);
    TextFace(saved.face);
    RGBForeColor(&saved.color);
    SetPenState(&saved.pen);
  }
}

void CDNAEditorDrawObj::LayOutDownTo(int32_t v) const {
  while (fLaidOut < fLines.size() && (fLaidOut == 0 || fLines[fLaidOut - 1]->GetBottom() < v)) {
    // A screenful at a time.
    LayOutThrough(fLaidOut + 31);
  }
}

bool CDNAEditorDrawObj::LayOutSomeLines(int32_t count) {
  if (count > 0 && fLaidOut < fLines.size()) LayOutThrough(fLaidOut + size_t(count) - 1);
  return HasLinesToLayOut();
}

int32_t CDNAEditorDrawObj::GetEstimatedBottom() const {
  const int64_t top = fLaidOut > 0 ? fLines[fLaidOut - 1]->GetBottom() : 0;
  return int32_t(std::min<int64_t>(top + fWaitingHeight, INT32_MAX));
}

CDNALine* CDNAEditorDrawObj::GetFirstLine() const {
  if (!fLines.empty()) LayOutThrough(fLines.size() - 1);
  return fLines.empty() ? nullptr : fLines.front();
}

CDNALine* CDNAEditorDrawObj::GetLastLine() const {
  if (!fLines.empty()) LayOutThrough(fLines.size() - 1);
  return fLines.empty() ? nullptr : fLines.back();
}

void CDNAEditorDrawObj::DrawLines(const VRect& area, CDNAObj* sequence, CDNAEditorParameters* params) {
  fCaretShown = 0;
  params->ApplyFont();
  const int32_t n = sequence ? sequence->GetLength() : 0;
  if (n <= 0) {
    Str255 text;
    GetEmptyText(text);
    DrawStringAt(2, 11, text);
    return;
  }
  const int32_t first = PositionAt(VPoint{area.top, area.left});
  int32_t last = PositionAt(VPoint{area.bottom, area.right});
  if (last == 0 || last > n) last = n;
  // Only the lines that hold bases of first .. last can draw anything.
  const int64_t perLine = std::max<int32_t>(1, params->GetResiduesPerLine());
  const size_t from = size_t(std::max<int64_t>(0, (int64_t(first) - 1) / perLine));
  const size_t to = size_t(std::max<int64_t>(0, (int64_t(last) - 1) / perLine));
  LayOutThrough(to);
  for (size_t k = from; k <= to && k < fLaidOut; ++k) fLines[k]->DrawLine(first, last);
}

CDNALine* CDNAEditorDrawObj::LineAt(const VPoint& p) const {
  LayOutDownTo(p.v);
  if (fLaidOut == 0) return nullptr;
  // The lines lie one below the other: the first whose bottom reaches v
  // (a line that holds any v, as the consensus line, stands alone).
  const auto end = fLines.begin() + ptrdiff_t(fLaidOut);
  auto at = std::lower_bound(fLines.begin(), end, p.v, [](const CDNALine* line, int32_t v) { return line->GetBottom() < v; });
  if (at == end) --at;
  return (*at)->ContainsV(p.v) ? *at : nullptr;
}

int32_t CDNAEditorDrawObj::PositionAt(const VPoint& p) const {
  const CDNALine* line = LineAt(p);
  return line ? line->PositionAtH(p.h) : 0;
}

int32_t CDNAEditorDrawObj::GetLastLineBottom() const {
  const CDNALine* last = GetLastLine();
  return last ? last->GetBottom() : 0;
}

VPoint CDNAEditorDrawObj::GetContentSize(const CDNAEditorParameters& params) const {
  const CDNALine* last = GetLastLine();
  if (!last) return VPoint{0, 0};
  return VPoint{last->GetBottom(), params.GetCharWidth() * last->GetLastBase() + 4};
}

void CDNAEditorDrawObj::GetSelectionRegion(CDNAObj* sequence, int32_t a, int32_t b, RgnHandle region) {
  SetEmptyRgn(region);
  for (const VRect& r : SelectionRects(sequence, a, b)) AddRectToRegion(r, region);
}

std::vector<VRect> CDNAEditorDrawObj::SelectionRects(CDNAObj* sequence, int32_t a, int32_t b) const {
  std::vector<VRect> rects;
  if (!sequence || sequence->GetLength() <= 0 || b < a || fLines.empty()) return rects;
  // Only the lines of the bases a .. b can give a rectangle.
  const int64_t perLine = fMeasures.perLine;
  const size_t from = size_t(std::clamp<int64_t>((int64_t(a) - 1) / perLine, 0, int64_t(fLines.size()) - 1));
  const size_t to = size_t(std::clamp<int64_t>((int64_t(b) - 1) / perLine, 0, int64_t(fLines.size()) - 1));
  LayOutThrough(to);
  for (size_t k = from; k <= to; ++k) {
    const VRect r = fLines[k]->GetBaseRangeRect(a, b);
    if (!r.IsEmpty()) rects.push_back(r);
  }
  return rects;
}

CDNALine* CDNAEditorDrawObj::CaretLine(int32_t s) const {
  if (fLines.empty() || s < 0) return nullptr;
  // The line of the base after the gap; the end of the sequence is on the
  // last line.
  const size_t k = size_t(std::min<int64_t>(int64_t(s) / fMeasures.perLine, int64_t(fLines.size()) - 1));
  LayOutThrough(k);
  return fLines[k];
}

void CDNAEditorDrawObj::ToggleCaret(CDNAObj* sequence) {
  if (!sequence) return;
  const int32_t s = sequence->GetSelectionStart();
  if (CDNALine* line = CaretLine(s); line && line->DrawCaret(s, fCaretShown != 0)) fCaretShown = fCaretShown ? 0 : 1;
}

VRect CDNAEditorDrawObj::CaretLineRect(CDNAObj* sequence) const {
  const int32_t s = sequence ? sequence->GetSelectionStart() : -1;
  const CDNALine* line = CaretLine(s);
  if (!line) return {};
  const int32_t h = line->CaretTop(s).h;
  return VRect{line->GetTop(), h, line->GetBottom(), h + 1};
}

void CDNAEditorDrawObj::HideCaret(CDNAObj* sequence) {
  if (fCaretShown) ToggleCaret(sequence);
}

void CDNAEditorDrawObj::GetEmptyText(StringPtr text) const {
  PStrFromBytes(text, "To load a DNA file, click the 'Import DNA File' button.");
}

// ---- the consensus --------------------------------------------------------------------

CDNALine* CASPConsensusDrawObj::NewLine() { return new CASPConsensusLine; }

void CASPConsensusDrawObj::GetSelectionRegion(CDNAObj* sequence, int32_t a, int32_t b, RgnHandle region) {
  SetEmptyRgn(region);
  CDNALine* line = GetFirstLine();
  if (!sequence || sequence->GetLength() <= 0 || b < a || !line) return;
  VRect r = line->GetBaseRangeRect(a, b);
  r.top = 0;
  r.bottom = line->GetBottom() + 5;
  if (!r.IsEmpty()) AddRectToRegion(r, region);
}

void CASPConsensusDrawObj::SetColors(const RGBColor& a, const RGBColor& c, const RGBColor& g, const RGBColor& t,
                                     const RGBColor& other) {
  fColors[0] = a;
  fColors[1] = c;
  fColors[2] = g;
  fColors[3] = t;
  fColors[4] = other;
}

void CASPConsensusDrawObj::GetColors(RGBColor& a, RGBColor& c, RGBColor& g, RGBColor& t, RGBColor& other) const {
  a = fColors[0];
  c = fColors[1];
  g = fColors[2];
  t = fColors[3];
  other = fColors[4];
}
