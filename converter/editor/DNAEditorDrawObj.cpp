#include "converter/editor/DNAEditorDrawObj.h"

#include "converter/documents/DNAEditorParameters.h"
#include "converter/editor/DNALine.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <vector>

CDNAEditorDrawObj::~CDNAEditorDrawObj() { FreeLines(); }

void CDNAEditorDrawObj::FreeLines() {
  CDNALine* line = fFirstLine;
  while (line) {
    CDNALine* next = line->GetNext();
    delete line;
    line = next;
  }
  fFirstLine = fLastLine = nullptr;
}

CDNALine* CDNAEditorDrawObj::NewLine() { return new CDNALine; }

void CDNAEditorDrawObj::LayoutLines(CDNAObj* sequence, CDNAEditorParameters* params) {
  params->ApplyFont();
  BuildLines(sequence, params);
}

void CDNAEditorDrawObj::BuildLines(CDNAObj* sequence, const CDNAEditorParameters* params) {
  FreeLines();
  const int32_t n = sequence ? sequence->GetLength() : 0;
  const int32_t perLine = std::max<int32_t>(1, params->GetResiduesPerLine());
  const int64_t lineCount = n > 0 ? (int64_t(n) + perLine - 1) / perLine : 0;
  // Each line is handed the features whose start .. stop reaches into it
  // (every feature that overlaps a line holds one of its bases there), in
  // the list's order: one walk over the list instead of one per line.
  // offsets[k] .. offsets[k + 1] - 1 are line k's places in `candidates`.
  std::vector<int64_t> offsets(size_t(lineCount) + 1, 0);
  struct Reach {
    TFeature* feature;
    int64_t firstLine, lastLine;
  };
  std::vector<Reach> reaches;
  const int32_t count = lineCount > 0 ? sequence->GetFeatureCount() : 0;
  reaches.reserve(size_t(count));
  for (int32_t i = 1; i <= count; ++i) {
    TFeature* feature = sequence->GetFeatureAt(i);
    if (!feature) continue;
    const int64_t lo = std::max<int64_t>(feature->GetStart(), 1);
    const int64_t hi = std::min<int64_t>(std::max(feature->GetStart(), feature->GetStop()), n);
    if (lo > hi) continue;
    reaches.push_back({feature, (lo - 1) / perLine, (hi - 1) / perLine});
    for (int64_t k = reaches.back().firstLine; k <= reaches.back().lastLine; ++k) ++offsets[size_t(k) + 1];
  }
  for (size_t k = 1; k < offsets.size(); ++k) offsets[k] += offsets[k - 1];
  std::vector<TFeature*> candidates(size_t(offsets.back()));
  std::vector<int64_t> fill(offsets.begin(), offsets.end() - 1);
  for (const Reach& reach : reaches)
    for (int64_t k = reach.firstLine; k <= reach.lastLine; ++k) candidates[size_t(fill[size_t(k)]++)] = reach.feature;
  for (int64_t k = 0; k < lineCount; ++k) {
    const int32_t first = int32_t(k * perLine + 1);
    const int32_t last = int32_t(std::min<int64_t>(int64_t(first) + perLine - 1, n));
    CDNALine* line = NewLine();
    // Linked before it lays itself out, so that every line made is freed
    // with the chain.
    if (!fFirstLine) fFirstLine = line;
    CDNALine* previous = fLastLine;
    fLastLine = line;
    const auto from = candidates.begin() + offsets[size_t(k)];
    const auto to = candidates.begin() + offsets[size_t(k) + 1];
    line->Init(sequence, params, this, first, last, previous, CDNALine::FeatureSpan(from, to));
  }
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
  for (CDNALine* line = fFirstLine; line; line = line->GetNext()) line->DrawLine(first, last);
}

CDNALine* CDNAEditorDrawObj::LineAt(const VPoint& p) const {
  for (CDNALine* line = fFirstLine; line; line = line->GetNext())
    if (line->ContainsV(p.v)) return line;
  return nullptr;
}

int32_t CDNAEditorDrawObj::PositionAt(const VPoint& p) const {
  const CDNALine* line = LineAt(p);
  return line ? line->PositionAtH(p.h) : 0;
}

int32_t CDNAEditorDrawObj::GetLastLineBottom() const { return fLastLine ? fLastLine->GetBottom() : 0; }

VPoint CDNAEditorDrawObj::GetContentSize(const CDNAEditorParameters& params) const {
  if (!fLastLine) return VPoint{0, 0};
  return VPoint{fLastLine->GetBottom(), params.GetCharWidth() * fLastLine->GetLastBase() + 4};
}

void CDNAEditorDrawObj::GetSelectionRegion(CDNAObj* sequence, int32_t a, int32_t b, RgnHandle region) {
  SetEmptyRgn(region);
  for (const VRect& r : SelectionRects(sequence, a, b)) AddRectToRegion(r, region);
}

std::vector<VRect> CDNAEditorDrawObj::SelectionRects(CDNAObj* sequence, int32_t a, int32_t b) const {
  std::vector<VRect> rects;
  if (!sequence || sequence->GetLength() <= 0 || b < a) return rects;
  for (CDNALine* line = fFirstLine; line; line = line->GetNext()) {
    const VRect r = line->GetBaseRangeRect(a, b);
    if (!r.IsEmpty()) rects.push_back(r);
  }
  return rects;
}

void CDNAEditorDrawObj::ToggleCaret(CDNAObj* sequence) {
  if (!sequence) return;
  const int32_t s = sequence->GetSelectionStart();
  for (CDNALine* line = fFirstLine; line; line = line->GetNext())
    if (line->DrawCaret(s, fCaretShown != 0)) {
      fCaretShown = fCaretShown ? 0 : 1;
      return;
    }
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
