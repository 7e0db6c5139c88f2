#include "converter/model/results/KindColumnModels.h"

#include "converter/model/results/ASPResults.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

constexpr int16_t kNarrowWidth = 40;

// Width of a primer-sequence column of width rule k.
int16_t RuleWidth(int32_t longest, int32_t k) {
  return int16_t(std::clamp<int32_t>(6 * longest + k, 150, INT16_MAX));
}

void SetText(StringPtr text, const std::string& s) { PStrFromBytes(text, s); }

int32_t PenaltyValue(double penalty) { return TruncateToLong(penalty * 100.0); }

bool IsOneOf(int16_t c, std::initializer_list<int16_t> columns) {
  return std::find(columns.begin(), columns.end(), c) != columns.end();
}

// Shown columns back to their default width; hidden ones stay hidden.
void RefreshShown(CPrimerPairsData& data, std::initializer_list<int16_t> columns) {
  for (int16_t c : columns) {
    if (data.GetColumnWidth(c) != 0) data.SetColumnWidth(c, data.GetDefaultColumnWidth(c));
  }
}

std::string DecimalText(int32_t value) {
  Str255 text;
  NumberToText(value, text);
  return PStrToString(text);
}

const char* const kPrimerFields[5] = {"Start", "Length", "Tm", "%GC", "Primer"};
const char* const kAmpliconFields[5] = {"Length", "Tm", "%GC", "Ta", "Penalty"};

}  // namespace

// ---------------------------------------------------------------------------
// TaqMan and TaqMan MGB

namespace {

const char* const kProbeFields[5] = {"Start", "Length", "Tm", "%GC", "Probe"};
const char* const kProbeSuffixes[5] = {" Start", " Length", " Tm", " %GC", ""};

bool IsProbeColumn(int16_t c) { return c >= 6 && c <= 10; }

// The base column a TaqMan column shows (the probe columns show none).
int16_t TaqManBaseColumn(int16_t c) { return c <= 5 ? c : int16_t(c - 5); }

}  // namespace

CTaqManData::CTaqManData(CTaqManResults* results) : CPrimerPairsData(results) {}

const CTaqManResults& CTaqManData::Results() const { return *static_cast<const CTaqManResults*>(fResults); }

int16_t CTaqManData::GetDefaultColumnWidth(int16_t c) const {
  if (c == 5 || c == 15) return RuleWidth(GetMaxPrimerLength(), 18);
  if (c == 10) return RuleWidth(GetMaxProbeLength(), 18);
  if (c == 20) return IsMGB() ? 40 : 50;
  return kNarrowWidth;
}

void CTaqManData::GetColumnHeading(int16_t c, StringPtr text) const {
  if (!IsProbeColumn(c)) return CPrimerPairsData::GetColumnHeading(TaqManBaseColumn(c), text);
  SetText(text, c == 10 && IsMGB() ? "TaqMan\xA8 MGB Probe" : kProbeFields[c - 6]);
}

void CTaqManData::GetLongColumnHeading(int16_t c, StringPtr text) const {
  if (!IsProbeColumn(c)) return CPrimerPairsData::GetLongColumnHeading(TaqManBaseColumn(c), text);
  SetText(text, std::string(IsMGB() ? "TaqMan\xA8 MGB Probe" : "TaqMan\xA8 Probe") + kProbeSuffixes[c - 6]);
}

void CTaqManData::GetCellText(int32_t pair, int16_t c, StringPtr text) const {
  if (!IsProbeColumn(c)) return CPrimerPairsData::GetCellText(pair, TaqManBaseColumn(c), text);
  if (!HasCell(pair)) {
    text[0] = 0;
    return;
  }
  const CTaqManResults& r = Results();
  switch (c) {
    case 6: r.GetProbeStartText(pair, text); break;
    case 7: r.GetProbeLengthText(pair, text); break;
    case 8: r.GetProbeTmText(pair, text); break;
    case 9: r.GetProbeGCText(pair, text); break;
    default: r.GetProbeSequence(pair, text); break;
  }
}

int32_t CTaqManData::GetCellValue(int32_t pair, int16_t c) const {
  if (!IsProbeColumn(c)) return CPrimerPairsData::GetCellValue(pair, TaqManBaseColumn(c));
  if (!HasCell(pair)) return -1;
  const CTaqManResults& r = Results();
  switch (c) {
    case 6: return r.GetProbeStartOf(pair);
    case 7: return r.GetProbeLengthOf(pair);
    case 8: return r.GetProbeTmOf(pair);
    case 9: return r.GetProbeGCOf(pair);
    default: return r.GetSequenceObject()->GetOctamerCode(r.GetProbeStartOf(pair));
  }
}

int16_t CTaqManData::GetColumnGroupWidth(int16_t g) const {
  if (g < 1 || g > 4) return 0;
  return SumOfWidths(int16_t(5 * g - 4), int16_t(5 * g));
}

void CTaqManData::GetColumnGroupHeading(int16_t g, StringPtr text) const {
  switch (g) {
    case 1: CPrimerPairsData::GetColumnGroupHeading(1, text); break;
    case 2: SetText(text, IsMGB() ? "TaqMan\xA8 MGB Probe" : "TaqMan\xA8 Probe"); break;
    case 3: CPrimerPairsData::GetColumnGroupHeading(2, text); break;
    case 4: CPrimerPairsData::GetColumnGroupHeading(3, text); break;
    default: break;
  }
}

int16_t CTaqManData::GetColumnJustification(int16_t c) const { return IsOneOf(c, {5, 10, 15}) ? kJustLeft : kJustRight; }

bool CTaqManData::IsGroupEndColumn(int16_t c) const { return IsOneOf(c, {5, 10, 15}); }

void CTaqManData::UpdateSequenceColumnWidths() { RefreshShown(*this, {5, 15}); }

int16_t CTaqManData::GetMaxProbeLength() const {
  int32_t longest = 0;
  for (int32_t i = 1; i <= fResults->GetPairCount(); ++i) longest = std::max(longest, Results().GetProbeLengthOf(i));
  return int16_t(std::min<int32_t>(longest, INT16_MAX));
}

// ---------------------------------------------------------------------------
// Nested

namespace {

struct CNestedGroup {
  int16_t first, last;
  const char* heading;
};

constexpr CNestedGroup kNestedGroups[6] = {
    {1, 5, "External Forward Primer"},  {6, 10, "Internal Forward Primer"}, {11, 15, "Internal Reverse Primer"},
    {16, 20, "External Reverse Primer"}, {21, 24, "External Amplicon"},      {25, 29, "Internal Amplicon"},
};

const CNestedGroup* NestedGroupOf(int16_t c) {
  for (const CNestedGroup& group : kNestedGroups) {
    if (c >= group.first && c <= group.last) return &group;
  }
  return nullptr;
}

const char* NestedFieldName(const CNestedGroup& group, int16_t c) {
  const int16_t at = int16_t(c - group.first);
  return group.first <= 16 ? kPrimerFields[at] : kAmpliconFields[at];
}

// The base column an outer column shows; 0 for the inner columns.
int16_t NestedBaseColumn(int16_t c) {
  if (c <= 5) return c;
  if (c >= 16 && c <= 24) return int16_t(c - 10);
  if (c == 29) return 15;
  return 0;
}

}  // namespace

CNestedPCRData::CNestedPCRData(CNestedPCRResults* results) : CPrimerPairsData(results) {}

const CNestedPCRResults& CNestedPCRData::Results() const { return *static_cast<const CNestedPCRResults*>(fResults); }

int16_t CNestedPCRData::GetDefaultColumnWidth(int16_t c) const {
  if (IsOneOf(c, {5, 10, 15, 20})) return RuleWidth(GetMaxPrimerLength(), 18);
  return kNarrowWidth;
}

void CNestedPCRData::GetColumnHeading(int16_t c, StringPtr text) const {
  if (const CNestedGroup* group = NestedGroupOf(c)) SetText(text, NestedFieldName(*group, c));
}

void CNestedPCRData::GetLongColumnHeading(int16_t c, StringPtr text) const {
  const CNestedGroup* group = NestedGroupOf(c);
  if (!group) return;
  SetText(text, c == 29 ? std::string("Penalty Score") : std::string(group->heading) + " " + NestedFieldName(*group, c));
}

void CNestedPCRData::GetCellText(int32_t pair, int16_t c, StringPtr text) const {
  if (c < 1 || c > 29) return CPrimerPairsData::GetCellText(pair, c, text);
  if (NestedBaseColumn(c) != 0) return CPrimerPairsData::GetCellText(pair, NestedBaseColumn(c), text);
  if (!HasCell(pair)) {
    text[0] = 0;
    return;
  }
  const CNestedPCRResults& r = Results();
  switch (c) {
    case 6: r.GetInnerForwardStartText(pair, text); break;
    case 7: r.GetInnerForwardLengthText(pair, text); break;
    case 8: r.GetInnerForwardTmText(pair, text); break;
    case 9: r.GetInnerForwardGCText(pair, text); break;
    case 10: r.GetInnerForwardSequence(pair, text); break;
    case 11: r.GetInnerReverseStartText(pair, text); break;
    case 12: r.GetInnerReverseLengthText(pair, text); break;
    case 13: r.GetInnerReverseTmText(pair, text); break;
    case 14: r.GetInnerReverseGCText(pair, text); break;
    case 15: r.GetInnerReverseSequence(pair, text); break;
    case 25: r.GetInnerAmpliconLengthText(pair, text); break;
    case 26: r.GetInnerAmpliconTmText(pair, text); break;
    case 27: r.GetInnerAmpliconGCText(pair, text); break;
    default: r.GetInnerAmpliconTaText(pair, text); break;
  }
}

int32_t CNestedPCRData::GetCellValue(int32_t pair, int16_t c) const {
  if (c < 1 || c > 29) return -1;
  if (NestedBaseColumn(c) != 0) return CPrimerPairsData::GetCellValue(pair, NestedBaseColumn(c));
  if (!HasCell(pair)) return -1;
  const CNestedPCRResults& r = Results();
  switch (c) {
    case 6: return r.GetInnerForwardStart(pair);
    case 7: return r.GetInnerForwardLength(pair);
    case 8: return r.GetInnerForwardTm(pair);
    case 9: return r.GetInnerForwardGC(pair);
    case 10: return r.GetInnerForwardSortKey(pair);
    // The inner reverse start column shows the 3' end but sorts by the 5'.
    case 11: return r.GetInnerReverseStop(pair);
    case 12: return r.GetInnerReverseLength(pair);
    case 13: return r.GetInnerReverseTm(pair);
    case 14: return r.GetInnerReverseGC(pair);
    case 15: return r.GetInnerReverseSortKey(pair);
    case 25: return r.GetInnerAmpliconLength(pair);
    case 26: return r.GetInnerAmpliconTm(pair);
    case 27: return r.GetInnerAmpliconGC(pair);
    default: return r.GetInnerAmpliconTa(pair);
  }
}

int16_t CNestedPCRData::GetColumnGroupWidth(int16_t g) const {
  if (g < 1 || g > 6) return 0;
  return SumOfWidths(kNestedGroups[g - 1].first, kNestedGroups[g - 1].last);
}

void CNestedPCRData::GetColumnGroupHeading(int16_t g, StringPtr text) const {
  if (g >= 1 && g <= 6) SetText(text, kNestedGroups[g - 1].heading);
}

int16_t CNestedPCRData::GetColumnJustification(int16_t c) const {
  return IsOneOf(c, {5, 10, 15, 20}) ? kJustLeft : kJustRight;
}

bool CNestedPCRData::IsGroupEndColumn(int16_t c) const { return IsOneOf(c, {5, 10, 15, 20, 24}); }

void CNestedPCRData::UpdateSequenceColumnWidths() { RefreshShown(*this, {5, 10, 15, 20}); }

// ---------------------------------------------------------------------------
// Allele-specific

namespace {

bool IsDiscriminationColumn(int16_t c) { return c == 6 || c == 12; }

// The base column an allele-specific column shows (outside the table: a
// column outside the base table too).
int16_t ASPBaseColumn(int16_t c) {
  if (c < 1 || c > 17) return -1;
  if (c <= 5) return c;
  return c < 12 ? int16_t(c - 1) : int16_t(c - 2);
}

}  // namespace

CASPCRData::CASPCRData(CASPCRResults* results) : CPrimerPairsData(results) {}

const CASPCRResults& CASPCRData::Results() const { return *static_cast<const CASPCRResults*>(fResults); }

int16_t CASPCRData::GetDefaultColumnWidth(int16_t c) const {
  if (c == 5 || c == 11) return RuleWidth(GetMaxPrimerLength(), 18);
  if (c == 6 || c == 12) return 60;
  return kNarrowWidth;
}

void CASPCRData::GetColumnHeading(int16_t c, StringPtr text) const {
  if (!IsDiscriminationColumn(c)) return CPrimerPairsData::GetColumnHeading(ASPBaseColumn(c), text);
  SetText(text, "Discrim");
}

void CASPCRData::GetLongColumnHeading(int16_t c, StringPtr text) const {
  if (!IsDiscriminationColumn(c)) return CPrimerPairsData::GetLongColumnHeading(ASPBaseColumn(c), text);
  SetText(text, c == 6 ? "Forward Primer Discrim" : "Reverse Primer Discrim");
}

void CASPCRData::GetCellText(int32_t pair, int16_t c, StringPtr text) const {
  if (!IsDiscriminationColumn(c)) return CPrimerPairsData::GetCellText(pair, ASPBaseColumn(c), text);
  if (!HasCell(pair)) {
    text[0] = 0;
  } else if (!Results().HasAlleles()) {
    SetText(text, "-");
  } else {
    const bool discriminates = c == 6 ? Results().ForwardDiscriminatesOf(pair) : Results().ReverseDiscriminatesOf(pair);
    SetText(text, discriminates ? "True" : "False");
  }
}

int32_t CASPCRData::GetCellValue(int32_t pair, int16_t c) const {
  if (!IsDiscriminationColumn(c)) return CPrimerPairsData::GetCellValue(pair, ASPBaseColumn(c));
  if (!HasCell(pair)) return -1;
  if (!Results().HasAlleles()) return 0;
  return (c == 6 ? Results().ForwardDiscriminatesOf(pair) : Results().ReverseDiscriminatesOf(pair)) ? 1 : 0;
}

int16_t CASPCRData::GetColumnGroupWidth(int16_t g) const {
  switch (g) {
    case 1: return SumOfWidths(1, 6);
    case 2: return SumOfWidths(7, 12);
    case 3: return SumOfWidths(13, 17);
    default: return 0;
  }
}

int16_t CASPCRData::GetColumnJustification(int16_t c) const { return IsOneOf(c, {5, 11}) ? kJustLeft : kJustRight; }

bool CASPCRData::IsGroupEndColumn(int16_t c) const { return IsOneOf(c, {6, 12}); }

void CASPCRData::UpdateSequenceColumnWidths() { RefreshShown(*this, {5, 11}); }

// ---------------------------------------------------------------------------
// Sequencing

CSequencingPrimerData::CSequencingPrimerData(CSequencingPrimerResults* results) : CPrimerPairsData(results) {}

const CSequencingPrimerResults& CSequencingPrimerData::Results() const {
  return *static_cast<const CSequencingPrimerResults*>(fResults);
}

int16_t CSequencingPrimerData::GetDefaultColumnWidth(int16_t c) const {
  return c == 6 ? RuleWidth(GetMaxForwardLength(), 18) : int16_t(50);
}

void CSequencingPrimerData::GetColumnHeading(int16_t c, StringPtr text) const {
  static const char* const kHeadings[7] = {"Start", "Length", "Tm", "%GC", "Direction", "Primer", "Penalty"};
  if (c >= 1 && c <= 7) SetText(text, kHeadings[c - 1]);
}

void CSequencingPrimerData::GetLongColumnHeading(int16_t c, StringPtr text) const {
  static const char* const kHeadings[7] = {
      "Sequencing Primer Start", "Sequencing Primer Length",    "Sequencing Primer Tm", "Sequencing Primer %GC",
      "Sequencing Primer Direction", "Sequencing Primer", "Penalty Score"};
  if (c >= 1 && c <= 7) SetText(text, kHeadings[c - 1]);
}

void CSequencingPrimerData::GetCellText(int32_t pair, int16_t c, StringPtr text) const {
  if (!HasCell(pair)) {
    text[0] = 0;
    return;
  }
  const CSequencingPrimerResults& r = Results();
  switch (c) {
    case 1: r.GetForwardStartText(pair, text); break;
    case 2: r.GetForwardLengthText(pair, text); break;
    case 3: r.GetForwardTmText(pair, text); break;
    case 4: r.GetForwardGCText(pair, text); break;
    case 5: SetText(text, r.IsForwardPrimer(pair) ? "Forward" : "Reverse"); break;
    case 6: r.GetForwardSequence(pair, text); break;
    case 7: r.GetPenaltyText(pair, text); break;
    default: break;
  }
}

int32_t CSequencingPrimerData::GetCellValue(int32_t pair, int16_t c) const {
  if (!HasCell(pair)) return -1;
  const CSequencingPrimerResults& r = Results();
  switch (c) {
    case 1: return r.GetForwardStartOf(pair);
    case 2: return r.GetForwardLengthOf(pair);
    case 3: return r.GetForwardTmOf(pair);
    case 4: return r.GetForwardGCOf(pair);
    case 5: return r.IsForwardPrimer(pair) ? 1 : 0;
    case 6: return r.GetForwardSortKey(pair);
    case 7: return PenaltyValue(r.GetPenaltyOf(pair));
    default: return -1;
  }
}

int32_t CSequencingPrimerData::GetFirstTieBreak(int32_t pair, int16_t sortColumn) const {
  return sortColumn == 1 ? -1 : Results().GetForwardStartOf(pair);
}

int32_t CSequencingPrimerData::GetSecondTieBreak(int32_t pair, int16_t sortColumn) const {
  return sortColumn == 1 ? Results().GetForwardLengthOf(pair) : -1;
}

int16_t CSequencingPrimerData::GetColumnGroupWidth(int16_t g) const { return g == 1 ? SumOfWidths(1, 7) : int16_t(0); }

void CSequencingPrimerData::GetColumnGroupHeading(int16_t g, StringPtr text) const {
  if (g == 1) SetText(text, "Sequencing Primers");
}

int16_t CSequencingPrimerData::GetColumnJustification(int16_t c) const { return c == 6 ? kJustLeft : kJustRight; }

bool CSequencingPrimerData::IsGroupEndColumn(int16_t c) const { return c == 7; }

void CSequencingPrimerData::UpdateSequenceColumnWidths() { RefreshShown(*this, {6}); }

// ---------------------------------------------------------------------------
// Multiplex

CMultiplexData::CMultiplexData(CMultiplexPCRResults* results) : CPrimerPairsData(results) {}

const CMultiplexPCRResults& CMultiplexData::Results() const {
  return *static_cast<const CMultiplexPCRResults*>(fResults);
}

int16_t CMultiplexData::NumAmplicons() const {
  return std::clamp<int16_t>(Results().GetNumAmplicons(), 0, kMaxAmplicons);
}

int16_t CMultiplexData::GetNumColumns() const { return int16_t(kColumnsPerAmplicon * NumAmplicons() + 1); }

int16_t CMultiplexData::GetDefaultColumnWidth(int16_t c) const {
  if (IsPenaltyColumn(c)) return kNarrowWidth;
  return CPrimerPairsData::GetDefaultColumnWidth(SplitColumn(c));
}

void CMultiplexData::GetColumnHeading(int16_t c, StringPtr text) const {
  if (c < 1 || c > GetNumColumns()) return;
  if (IsPenaltyColumn(c)) return SetText(text, "Penalty");
  CPrimerPairsData::GetColumnHeading(SplitColumn(c), text);
}

void CMultiplexData::GetLongColumnHeading(int16_t c, StringPtr text) const {
  if (c < 1 || c > GetNumColumns()) return;
  if (IsPenaltyColumn(c)) return SetText(text, "Penalty Score");
  Str255 field;
  CPrimerPairsData::GetLongColumnHeading(SplitColumn(c), field);
  SetText(text, PStrToString(field) + " Amplicon " + DecimalText(MemberOf(c) + 1));
}

void CMultiplexData::GetCellText(int32_t pair, int16_t c, StringPtr text) const {
  if (c < 1 || c > GetNumColumns()) return;
  if (IsPenaltyColumn(c)) {
    text[0] = 0;
    if (Results().GetSet(pair)) Results().GetPenaltyText(pair, text);
    return;
  }
  Results().GetPairFieldText(pair, MemberOf(c), SplitColumn(c), text);
}

int32_t CMultiplexData::GetCellValue(int32_t pair, int16_t c) const {
  if (c < 1 || c > GetNumColumns()) return -1;
  if (IsPenaltyColumn(c)) return Results().GetSet(pair) ? PenaltyValue(Results().GetPenaltyOf(pair)) : 0;
  return Results().GetPairFieldValue(pair, MemberOf(c), SplitColumn(c));
}

int16_t CMultiplexData::GetNumColumnGroups() const { return int16_t(3 * NumAmplicons()); }

int16_t CMultiplexData::GetColumnGroupWidth(int16_t g) const {
  if (g < 1 || g > GetNumColumnGroups()) return 0;
  static constexpr int16_t kFirstField[3] = {1, 6, 11}, kLastField[3] = {5, 10, 14};
  const int16_t block = int16_t((g - 1) / 3 * kColumnsPerAmplicon), kind = int16_t((g - 1) % 3);
  return SumOfWidths(int16_t(block + kFirstField[kind]), int16_t(block + kLastField[kind]));
}

void CMultiplexData::GetColumnGroupHeading(int16_t g, StringPtr text) const {
  if (g < 1 || g > GetNumColumnGroups()) return;
  Str255 heading;
  CPrimerPairsData::GetColumnGroupHeading(int16_t((g - 1) % 3 + 1), heading);
  SetText(text, PStrToString(heading) + " #" + DecimalText((g - 1) / 3 + 1));
}

int16_t CMultiplexData::GetColumnJustification(int16_t c) const {
  if (IsPenaltyColumn(c)) return kJustRight;
  return CPrimerPairsData::GetColumnJustification(SplitColumn(c));
}

bool CMultiplexData::IsGroupEndColumn(int16_t c) const {
  return c >= 1 && !IsPenaltyColumn(c) && c < GetNumColumns() && IsOneOf(SplitColumn(c), {5, 10, 14});
}

int16_t CMultiplexData::GetMaxPrimerLength() const {
  const CMultiplexPCRResults& r = Results();
  const int32_t rows = GetNumRows();
  int32_t longest = 0;
  for (int32_t row = 1; row <= rows; ++row) {
    for (int16_t m = 0; m < NumAmplicons(); ++m) {
      longest = std::max(longest, r.GetPairFieldValue(row, m, eForwardLengthField) + r.GetForwardTailLength());
      longest = std::max(longest, r.GetPairFieldValue(row, m, eReverseLengthField) + r.GetReverseTailLength());
    }
  }
  return int16_t(std::min<int32_t>(longest, INT16_MAX));
}

void CMultiplexData::UpdateSequenceColumnWidths() {
  for (int16_t c = 1; c < GetNumColumns(); ++c) {
    const int16_t field = SplitColumn(c);
    if ((field == 5 || field == 10) && GetColumnWidth(c) != 0) SetColumnWidth(c, GetDefaultColumnWidth(c));
  }
}
