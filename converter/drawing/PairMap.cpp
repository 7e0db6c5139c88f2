/*
 * Turns base positions into pixels, then places, draws and hit-tests the marks and labels of each
 * row. The pair_map functions do the geometry without drawing; the map classes feed them positions
 * and measured texts. SetWidth fixes the scale, and for multiplex also the row height, so it has
 * to run before drawing, selecting or hit testing. Drawing and hit testing both take their labels
 * from RowLabels, after MeasureLineHeight has selected the font. The TaqMan and nested maps append
 * their labels to the base list, and their DrawRow draws just that tail once the base row is done.
 */
#include "converter/drawing/PairMap.h"

#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cmath>

const RGBColor kOptimalPairColor{0xFFFF, 0, 0};
const RGBColor kPairColor{0, 0, 0xFFFF};
const RGBColor kProbeColor{0x8300, 0xBF00, 0x5900};
const RGBColor kSeparatorColor{0x9088, 0x9088, 0x9088};

namespace {

constexpr RGBColor kBlack{0, 0, 0};
// Positions read from a stored file may be anything: a place is kept
// where sums of a few of them stay inside 32 bits.
constexpr double kFarthest = 1 << 29;

std::string Text(ConstStr255Param s) { return PStrToString(s); }

void ToStr255(const std::string& text, Str255 out) { PStrFromBytes(out, text.substr(0, 255)); }

}  // namespace

namespace pair_map {

// Adds a half and truncates to reach a whole pixel, then adds the margin. At 0.6 pixels per base,
// base 500 gives 300.5, cut to 300, and so 301. The clamp precedes the cast because converting a
// double outside the 32-bit range is undefined.
int32_t Scale::X(int32_t base) const {
  const double x = std::trunc(double(base) * pixelsPerBase + 0.5);
  return int32_t(std::clamp(x, -kFarthest, kFarthest)) + kMargin;
}

// A view 602 wide over 1000 bases gives a width of 600 and a scale of 0.6. Without a length the
// scale is 0, which puts every base at the margin.
Scale ScaleFor(int32_t viewWidth, int32_t length) {
  Scale s;
  s.width = viewWidth - 2 * kMargin;
  s.pixelsPerBase = length > 0 ? double(s.width) / double(length) : 0.0;
  s.rightLimit = s.width + 2 * kMargin;
  return s;
}

int16_t ColumnAt(const std::vector<Label>& labels, int32_t lineHeight, const VPoint& point) {
  for (const Label& l : labels) {
    const int32_t top = l.baseline - (l.tm ? lineHeight : 10);
    if (point.h >= l.left && point.h < l.left + l.width && point.v >= top && point.v < l.baseline) return l.column;
  }
  return 0;
}

// Rows count from 1. With R = 40 and no offset, rows 1 and 2 lie at 24 and 64; R = 80 with the
// nested offset of 20 puts row 1 at 64.
int32_t PairY(int32_t R, int32_t row, int32_t yOffset) { return yOffset + R / 2 + (row - 1) * R + 4; }
int32_t ProbeY(int32_t R, int32_t row) { return R / 2 + (row - 1) * R + 3; }
int32_t InnerPairY(int32_t R, int32_t row) { return R / 2 + (row - 1) * R - 14; }
int32_t AmpliconY(int32_t R, int32_t row, int32_t j) { return (row - 1) * R + 24 + kAmpliconRow * j; }

// k = 0 places the two positions above the line, k = 2 the two Tm labels below it. The labels must
// already be measured, since each left edge depends on a width, and must follow the order of the
// rule's columns.
void PlacePairLabels(int32_t fs, int32_t re, int32_t y, int32_t lh, int32_t L, const LabelRule& rule,
                     std::vector<Label>& labels) {
  // Forward, then reverse, on the primers' line and one line below.
  for (size_t k = 0; k + 1 < labels.size() && k < 4; k += 2) {
    Label& forward = labels[k];
    Label& reverse = labels[k + 1];
    const int32_t baseline = k == 0 ? y - 5 : y + lh;
    // A forward label ends at the primer's start unless that takes it past the left limit: fs =
    // 10, a width of 60 and a limit of 2 make it run from 2 to 62.
    forward.left = std::max(rule.leftLimit, fs - forward.width);
    forward.baseline = baseline;
    forward.column = rule.columns[k];
    forward.tm = k == 2;
    const int32_t next = forward.left + forward.width + 4;
    // In that case a pushed reverse label starts at 66 even if re is 30. The right limit is
    // applied last and wins, so near that edge the two labels can still overlap.
    reverse.left = std::min(rule.pushReverse ? std::max(next, re + 1) : re + 1, L - reverse.width);
    reverse.baseline = baseline;
    reverse.column = rule.columns[k + 1];
    reverse.tm = k == 2;
  }
  // The number of labels decides: the four built for a TaqMan pair end here. Otherwise fs = 101,
  // re = 301 and a width of 40 give a left of 181.
  if (labels.size() >= 5) {
    Label& amplicon = labels[4];
    amplicon.left = std::max((fs + re) / 2 - amplicon.width / 2, rule.leftLimit);
    amplicon.baseline = y - 15;
    amplicon.column = rule.columns[4];
  }
}

LabelRule MultiplexRule(int16_t j) {
  LabelRule rule{0, false, true, {}};
  const int16_t fields[5] = {eForwardStartField, eReverseStopField, eForwardTmField, eReverseTmField,
                             eAmpliconLengthField};
  // Columns repeat for each amplicon with a stride of 14, so field f of amplicon 2 is column 28 +
  // f, distinct from the same field of amplicon 1.
  for (size_t k = 0; k < 5; ++k) rule.columns[k] = int16_t(kColumnsPerAmplicon * j + fields[k]);
  return rule;
}

void PlaceSequencingLabels(int32_t fs, int32_t y, int32_t lh, Label& start, Label& tm) {
  start.left = std::max(0, fs - start.width);
  start.baseline = y - 5;
  start.column = 1;
  tm.left = std::max(0, fs - tm.width);
  tm.baseline = y + lh;
  tm.column = 3;
  tm.tm = true;
}

// Columns 6 and 8 fall between the forward (1, 3) and reverse (11, 13) columns of kTaqManRule. The
// extra 11 pixels put this Tm label 10 pixels below those of the primers, whose line lies one
// pixel under yp.
void PlaceProbeLabels(int32_t p, int32_t q, int32_t yp, int32_t lh, Label& tm, Label& position) {
  tm.left = (p + q) / 2 - tm.width / 2;
  tm.baseline = yp + lh + 11;
  tm.column = 8;
  tm.tm = true;
  position.left = (p + q) / 2 - position.width / 2;
  position.baseline = yp - 13;
  position.column = 6;
}

std::vector<int16_t> AmpliconsAt(const std::vector<Amplicon>& amplicons, const Scale& scale, int32_t R,
                                 int32_t current, int32_t v, int32_t h) {
  std::vector<int16_t> chosen;
  // Division truncates toward zero, so a small negative v would otherwise count as the first row.
  // The test on R keeps the division defined.
  if (R <= 0 || v < 0) return chosen;
  const int32_t rowTop = v / R * R;
  for (const Amplicon& a : amplicons) {
    if (a.sequence != current) continue;
    // Neighbouring sub-rows share their edge: with R = 80, v = 40 matches index 0 (0 to 40) and
    // index 1 (40 to 80), so one click can return two amplicons.
    const int32_t top = rowTop + kAmpliconRow * a.index;
    if (top <= v && v <= top + kAmpliconRow && scale.X(a.forwardStart) <= h && h <= scale.X(a.reverseStop))
      chosen.push_back(a.index);
  }
  return chosen;
}

}  // namespace pair_map

using namespace pair_map;

CPPMapDrawObj::CPPMapDrawObj(TView* view, CPCRResults* results)
    : CDrawObject(view), fResults(results), fSortedRows(results ? results->GetSortedRowList() : nullptr) {}

void CPPMapDrawObj::ChangeHighlight(uint8_t fromState, uint8_t toState) {
  if (fSelection.IsEmpty()) return;
  ChangeHighlightRect(ViewToQDRect(fSelection), fromState, toState);
}

int32_t CPPMapDrawObj::SequenceLength() const { return fResults ? fResults->GetLength() : 0; }

// Gate for drawing, selecting and hit testing: a result above 0 means there are results, a
// positive row height to divide by and a length to scale to.
int32_t CPPMapDrawObj::EntryCount() const {
  if (!fResults || fRowHeight <= 0 || SequenceLength() <= 0) return 0;
  return fResults->GetPairCount();
}

// Until this has run the scale is 0 and every base lands on the margin.
int32_t CPPMapDrawObj::SetWidth(int32_t viewWidth) {
  fScale = ScaleFor(viewWidth, SequenceLength());
  const int32_t n = EntryCount();
  return n > 0 ? fRowHeight * n : 100;
}

// Leaves Monaco 9 selected, which Measure relies on because StringWidth answers for the current
// font. Call it before RowLabels, whose placement also uses fLineHeight.
int32_t CPPMapDrawObj::MeasureLineHeight() {
  UseMonaco9();
  fLineHeight = GetLineHeight();
  return fLineHeight;
}

bool CPPMapDrawObj::IsSortedBy(int16_t column) const {
  return fSortedRows && column > 0 && fSortedRows->GetSortColumn() == column;
}

void CPPMapDrawObj::Draw(const VRect& area) {
  fRowsDrawn = 0;
  PenNormal();
  const int32_t n = EntryCount();
  if (n == 0) {
    UseGeneva9();
    Str255 text;
    ToStr255("No Acceptable Primer Pairs Found.", text);
    DrawStringAt(2, 11, text);
    return;
  }
  MeasureLineHeight();
  const int32_t R = fRowHeight;
  // Visits the rows that meet the area: with R = 40, an area from 45 to 100 gives rows 2 and 3.
  const int32_t first = std::max(1, area.top / R + 1), last = std::min(n, area.bottom / R + 1);
  for (int32_t i = first; i <= last; ++i) {
    const int32_t pair = fSortedRows ? fSortedRows->GetRowAt(i) : i;
    // A list entry outside 1 to n draws no pair, yet its row is still counted and closed with a
    // separator.
    if (pair >= 1 && pair <= n) DrawRow(pair, i, 0);
    ++fRowsDrawn;
    PenNormal();
    SetForeColor(kSeparatorColor);
    UseGrayPattern();
    MoveTo(0, i * R - 1);
    LineTo(fScale.width, i * R - 1);
    UseBlackPattern();
    SetForeColor(kBlack);
  }
  PenNormal();
  SetForeColor(kBlack);
}

RGBColor CPPMapDrawObj::PairColor(int32_t i) const { return fResults->IsPairOptimal(i) ? kOptimalPairColor : kPairColor; }

// QuickDraw's pen hangs right and down from its point, so a bar stops 3 short: fs = 100 and fe =
// 120 draw to 117 and fill up to 119. The forward bar covers y - 2 to y and the reverse bar y to y
// + 2, touching the thin line from opposite sides. The max keeps a very short primer visible.
void CPPMapDrawObj::DrawPairShape(int32_t fs, int32_t fe, int32_t rs, int32_t re, int32_t y, const RGBColor& color) {
  SetForeColor(color);
  SetPenSize(1);
  MoveTo(fs, y);
  LineTo(re - 1, y);
  SetPenSize(3);
  MoveTo(fs, y - 2);
  LineTo(std::max(fs + 1, fe - 3), y - 2);
  MoveTo(rs, y);
  LineTo(std::max(rs + 1, re - 3), y);
  SetPenSize(1);
}

void CPPMapDrawObj::DrawLabels(const std::vector<Label>& labels) {
  for (const Label& l : labels) {
    SetForeColor(l.color);
    ::TextFace(IsSortedBy(l.column) ? underline : normal);
    Str255 text;
    ToStr255(l.text, text);
    DrawStringAt(l.left, l.baseline, text);
  }
  ::TextFace(normal);
  SetForeColor(kBlack);
}

// PlacePairLabels finds the labels by index, so their order must stay as it is. One buffer serves
// all fields, hence each text is copied before the next call.
std::vector<Label> CPPMapDrawObj::PairLabelTexts(int32_t i, const RGBColor& color) const {
  Str255 s;
  std::vector<Label> labels(fAmpliconLabel ? 5 : 4);
  fResults->GetForwardStartText(i, s);
  labels[0].text = Text(s);
  fResults->GetReverseStopText(i, s);
  labels[1].text = Text(s);
  fResults->GetForwardTmText(i, s);
  labels[2].text = "Tm=" + Text(s);
  fResults->GetReverseTmText(i, s);
  labels[3].text = "Tm=" + Text(s);
  if (fAmpliconLabel) {
    fResults->GetAmpliconLengthText(i, s);
    labels[4].text = Text(s) + " bp";
  }
  Measure(labels, color);
  return labels;
}

void CPPMapDrawObj::Measure(std::vector<Label>& labels, const RGBColor& color) const {
  for (Label& l : labels) {
    Str255 t;
    ToStr255(l.text, t);
    l.width = StringWidth(t);
    l.color = color;
  }
}

std::vector<Label> CPPMapDrawObj::RowLabels(int32_t i, int32_t row, int32_t yOffset) {
  std::vector<Label> labels = PairLabelTexts(i, PairColor(i));
  PlacePairLabels(fScale.X(fResults->GetForwardStartOf(i)), fScale.X(fResults->GetReverseStop(i)),
                  PairY(fRowHeight, row, yOffset), fLineHeight, fScale.rightLimit, fRule, labels);
  return labels;
}

void CPPMapDrawObj::DrawRow(int32_t i, int32_t row, int32_t yOffset) {
  DrawPairShape(fScale.X(fResults->GetForwardStartOf(i)), fScale.X(fResults->GetForwardStopOf(i)),
                fScale.X(fResults->GetReverseStart(i)), fScale.X(fResults->GetReverseStop(i)),
                PairY(fRowHeight, row, yOffset), PairColor(i));
  // The qualified call avoids virtual dispatch. The TaqMan and nested maps draw their extra labels
  // themselves; their own RowLabels here would draw those twice, and the nested one would add its
  // 20 pixels a second time.
  DrawLabels(CPPMapDrawObj::RowLabels(i, row, yOffset));
}

// With rows of 40, v = 85 falls in row 3, which the sorted list turns into a pair number.
void CPPMapDrawObj::SelectPairAt(int32_t v, int32_t) {
  if (EntryCount() == 0 || v < 0) return;
  const int32_t row = v / fRowHeight + 1;
  fResults->SelectPair(fSortedRows ? fSortedRows->GetRowAt(row) : 0);
}

// The old rectangle is switched off while fSelection still holds it; computing first would leave
// the old highlight on the screen.
void CPPMapDrawObj::UpdateSelectionHighlight(const VPoint& origin) {
  const uint8_t state = GetHighlightState();
  ChangeHighlight(state, kHighlightOff);
  ComputeSelection(origin);
  ChangeHighlight(kHighlightOff, state);
}

// Starts from an empty rectangle, which ChangeHighlight ignores, so a list without entries
// highlights nothing. Row 3 at height 40 spans 80 to 120 before the origin is added; the sides
// come from the sequence's selection.
void CPPMapDrawObj::ComputeSelection(const VPoint& origin) {
  fSelection = VRect{};
  if (EntryCount() > 0 && fSortedRows) {
    const int32_t d = int32_t(fSortedRows->FindRow(fResults->GetSelectedPairIndex()));
    const CDNAObj* sequence = fResults->GetSequenceObject();
    fSelection = VRect{fRowHeight * (d - 1), fScale.X(sequence->GetSelectionStart()), fRowHeight * d,
                       fScale.X(sequence->GetSelectionEnd())}
                     .Offset(origin.v, origin.h);
  }
}

// Rebuilds the row's labels and tests the point against them, so the font must be measured again
// first. An offset of 0 gives the places that Draw uses.
int16_t CPPMapDrawObj::FindSortColumnAt(const VPoint& point, int32_t yOffset) {
  if (EntryCount() == 0 || point.v < 0) return 0;
  const int32_t row = point.v / fRowHeight + 1;
  const int32_t pair = fSortedRows ? fSortedRows->GetRowAt(row) : 0;
  if (pair < 1 || pair > EntryCount()) return 0;
  MeasureLineHeight();
  return ColumnAt(RowLabels(pair, row, yOffset), fLineHeight, point);
}

// ---- TaqMan and TaqMan MGB

CTaqManPPMapDrawObj::CTaqManPPMapDrawObj(TView* view, CPCRResults* results) : CPPMapDrawObj(view, results) {
  fRowHeight = 60;
  fAmpliconLabel = false;
  fRule = kTaqManRule;
}

std::vector<Label> CTaqManPPMapDrawObj::RowLabels(int32_t i, int32_t row, int32_t yOffset) {
  std::vector<Label> labels = CPPMapDrawObj::RowLabels(i, row, yOffset);
  // The cast is unchecked: this map must be built with TaqMan results.
  const auto& probes = static_cast<const CTaqManResults&>(*fResults);
  const int32_t p = fScale.X(probes.GetProbeStartOf(i)), q = fScale.X(probes.GetProbeStopOf(i));
  std::vector<Label> probe(2);
  probe[0].text = "Tm=" + std::to_string(probes.GetProbeTmOf(i));
  probe[1].text = std::to_string(probes.GetProbeStartOf(i)) + "-" + std::to_string(probes.GetProbeStopOf(i));
  Measure(probe, kProbeColor);
  PlaceProbeLabels(p, q, ProbeY(fRowHeight, row), fLineHeight, probe[0], probe[1]);
  // The probe's two labels go last because DrawRow keeps just the final two, the base row having
  // drawn the four before them.
  labels.insert(labels.end(), probe.begin(), probe.end());
  return labels;
}

void CTaqManPPMapDrawObj::DrawRow(int32_t i, int32_t row, int32_t) {
  CPPMapDrawObj::DrawRow(i, row, 0);
  const auto& probes = static_cast<const CTaqManResults&>(*fResults);
  const int32_t yp = ProbeY(fRowHeight, row);
  SetForeColor(kProbeColor);
  SetPenSize(3);
  MoveTo(fScale.X(probes.GetProbeStartOf(i)), yp);
  LineTo(fScale.X(probes.GetProbeStopOf(i)), yp);
  SetPenSize(1);
  std::vector<Label> labels = RowLabels(i, row, 0);
  labels.erase(labels.begin(), labels.end() - 2);
  DrawLabels(labels);
}

// ---- nested

CNestedPCRPPMapDrawObj::CNestedPCRPPMapDrawObj(TView* view, CPCRResults* results) : CPPMapDrawObj(view, results) {
  fRowHeight = 80;
  fRule = kNestedOuterRule;
}

std::vector<Label> CNestedPCRPPMapDrawObj::RowLabels(int32_t i, int32_t row, int32_t yOffset) {
  // The shift of 20 is added here, while DrawRow hands 20 to the base DrawRow, which bypasses this
  // override. A caller passing 0 to either gets the same places.
  std::vector<Label> labels = CPPMapDrawObj::RowLabels(i, row, yOffset + 20);
  const auto& nested = static_cast<const CNestedPCRResults&>(*fResults);
  const RGBColor color = nested.IsInnerPairOptimal(i) ? kOptimalPairColor : kPairColor;
  std::vector<Label> inner(5);
  Str255 s;
  nested.GetInnerForwardStartText(i, s);
  inner[0].text = Text(s);
  nested.GetInnerReverseStartText(i, s);
  inner[1].text = Text(s);
  nested.GetInnerForwardTmText(i, s);
  inner[2].text = "Tm=" + Text(s);
  nested.GetInnerReverseTmText(i, s);
  inner[3].text = "Tm=" + Text(s);
  nested.GetInnerAmpliconLengthText(i, s);
  inner[4].text = Text(s) + " bp";
  Measure(inner, color);
  PlacePairLabels(fScale.X(nested.GetInnerForwardStart(i)), fScale.X(nested.GetInnerReverseStop(i)),
                  InnerPairY(fRowHeight, row), fLineHeight, fScale.rightLimit, kNestedInnerRule, inner);
  labels.insert(labels.end(), inner.begin(), inner.end());
  return labels;
}

void CNestedPCRPPMapDrawObj::DrawRow(int32_t i, int32_t row, int32_t) {
  CPPMapDrawObj::DrawRow(i, row, 20);
  const auto& nested = static_cast<const CNestedPCRResults&>(*fResults);
  DrawPairShape(fScale.X(nested.GetInnerForwardStart(i)), fScale.X(nested.GetInnerForwardStop(i)),
                fScale.X(nested.GetInnerReverseStart(i)), fScale.X(nested.GetInnerReverseStop(i)),
                InnerPairY(fRowHeight, row), nested.IsInnerPairOptimal(i) ? kOptimalPairColor : kPairColor);
  std::vector<Label> labels = RowLabels(i, row, 0);
  labels.erase(labels.begin(), labels.end() - 5);
  DrawLabels(labels);
}

// ---- sequencing

CSequencingPrimerPPMapDrawObj::CSequencingPrimerPPMapDrawObj(TView* view, CPCRResults* results)
    : CPPMapDrawObj(view, results) {}

std::vector<Label> CSequencingPrimerPPMapDrawObj::RowLabels(int32_t i, int32_t row, int32_t yOffset) {
  const auto& sequencing = static_cast<const CSequencingPrimerResults&>(*fResults);
  Str255 s;
  std::vector<Label> labels(2);
  sequencing.GetForwardStartText(i, s);
  labels[0].text = Text(s);
  sequencing.GetForwardTmText(i, s);
  labels[1].text = "Tm=" + Text(s);
  Measure(labels, PairColor(i));
  PlaceSequencingLabels(fScale.X(sequencing.GetForwardStartOf(i)), PairY(fRowHeight, row, yOffset), fLineHeight,
                        labels[0], labels[1]);
  return labels;
}

void CSequencingPrimerPPMapDrawObj::DrawRow(int32_t i, int32_t row, int32_t yOffset) {
  const int32_t y = PairY(fRowHeight, row, yOffset);
  const int32_t fs = fScale.X(fResults->GetForwardStartOf(i)), fe = fScale.X(fResults->GetForwardStopOf(i));
  SetForeColor(PairColor(i));
  SetPenSize(3);
  // The start may lie right of the stop. With fs = 100 and fe = 80 the bar is drawn from 80 to
  // 101; with the two swapped, from 80 to 97, the pen's width filling the rest.
  MoveTo(std::min(fs, fe), y - 2);
  LineTo(std::max(fs + 1, fe - 3), y - 2);
  SetPenSize(1);
  DrawLabels(RowLabels(i, row, yOffset));
}

// ---- multiplex

int32_t CMultiplexPCRPPMapDrawObj::SequenceLength() const {
  // The shown sequence sets the scale, so SetWidth has to run again when another sequence is
  // shown.
  const CDNAObj* shown = fResults ? fResults->GetSequenceObject() : nullptr;
  return shown ? shown->GetLength() : 0;
}

int32_t CMultiplexPCRPPMapDrawObj::SetWidth(int32_t viewWidth) {
  const auto& multiplex = static_cast<const CMultiplexPCRResults&>(*fResults);
  // Must precede the base call, which multiplies the row height by the number of entries. Three
  // amplicons give 120; the minimum of one keeps the height positive, as EntryCount requires.
  fRowHeight = kAmpliconRow * std::max<int32_t>(1, multiplex.GetNumAmplicons());
  return CPPMapDrawObj::SetWidth(viewWidth);
}

std::vector<Amplicon> CMultiplexPCRPPMapDrawObj::AmpliconsOf(int32_t set) const {
  const auto& multiplex = static_cast<const CMultiplexPCRResults&>(*fResults);
  std::vector<Amplicon> amplicons;
  for (int16_t j = 0; j < multiplex.GetNumAmplicons(); ++j) {
    // A set may lack a pair for an amplicon. Storing j, not the place in the list, lets the later
    // amplicons keep their own sub-rows and columns.
    if (!multiplex.GetSetPair(set, j)) continue;
    amplicons.push_back(Amplicon{j, multiplex.GetPairFieldValue(set, j, eSequenceIndexField),
                                 multiplex.GetPairFieldValue(set, j, eForwardStartField),
                                 multiplex.GetPairFieldValue(set, j, eReverseStopField)});
  }
  return amplicons;
}

std::vector<Label> CMultiplexPCRPPMapDrawObj::RowLabels(int32_t set, int32_t row, int32_t) {
  const auto& multiplex = static_cast<const CMultiplexPCRResults&>(*fResults);
  const int32_t current = multiplex.GetCurrentSequence();
  const RGBColor color = PairColor(set);
  std::vector<Label> all;
  for (const Amplicon& a : AmpliconsOf(set)) {
    if (a.sequence != current) continue;
    std::vector<Label> labels(5);
    const int16_t fields[5] = {eForwardStartField, eReverseStopField, eForwardTmField, eReverseTmField,
                               eAmpliconLengthField};
    static constexpr const char* kSuffix[5] = {"", "", "\xA1", "\xA1", " bp"};
    for (size_t k = 0; k < 5; ++k) {
      Str255 s;
      multiplex.GetPairFieldText(set, a.index, fields[k], s);
      labels[k].text = Text(s) + kSuffix[k];
    }
    Measure(labels, color);
    PlacePairLabels(fScale.X(a.forwardStart), fScale.X(a.reverseStop), AmpliconY(fRowHeight, row, a.index),
                    fLineHeight, fScale.rightLimit, MultiplexRule(a.index), labels);
    all.insert(all.end(), labels.begin(), labels.end());
  }
  return all;
}

void CMultiplexPCRPPMapDrawObj::DrawRow(int32_t set, int32_t row, int32_t) {
  const auto& multiplex = static_cast<const CMultiplexPCRResults&>(*fResults);
  const int32_t current = multiplex.GetCurrentSequence();
  for (const Amplicon& a : AmpliconsOf(set)) {
    if (a.sequence != current) continue;
    DrawPairShape(fScale.X(a.forwardStart), fScale.X(multiplex.GetPairFieldValue(set, a.index, eForwardStopField)),
                  fScale.X(multiplex.GetPairFieldValue(set, a.index, eReverseStartField)), fScale.X(a.reverseStop),
                  AmpliconY(fRowHeight, row, a.index), PairColor(set));
  }
  DrawLabels(RowLabels(set, row, 0));
}

void CMultiplexPCRPPMapDrawObj::SelectPairAt(int32_t v, int32_t h) {
  if (EntryCount() == 0 || v < 0) return;
  const int32_t set = fSortedRows ? fSortedRows->GetRowAt(v / fRowHeight + 1) : 0;
  if (set < 1) return;
  auto& multiplex = static_cast<CMultiplexPCRResults&>(*fResults);
  // The set comes from the row, the amplicons from the click's exact place, so a click beside
  // every span selects nothing.
  for (int16_t j : AmpliconsAt(AmpliconsOf(set), fScale, fRowHeight, multiplex.GetCurrentSequence(), v, h))
    multiplex.SelectSetPair(set, j);
}
