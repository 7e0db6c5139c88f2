// The primer tables of the assay kinds whose entries carry more than a
// forward and a reverse primer, or less. Each keeps the base model's rows,
// row height, selection and centred headings, and changes the columns:
//
// CTaqManData, CTaqManMGBData (20 columns, 4 groups):
//   1-5 forward primer, 6-10 probe (Start Length Tm %GC Probe),
//   11-15 reverse primer, 16-19 amplicon, 20 penalty.
// CNestedPCRData (29 columns, 6 groups):
//   1-5 external forward, 6-10 internal forward, 11-15 internal reverse,
//   16-20 external reverse, 21-24 external amplicon, 25-28 internal
//   amplicon, 29 penalty.
// CASPCRData (17 columns, 3 groups):
//   1-5 forward, 6 forward discrimination, 7-11 reverse, 12 reverse
//   discrimination, 13-17 amplicon and penalty.
// CSequencingPrimerData (7 columns, 1 group): one primer per row,
//   Start Length Tm %GC Direction Primer Penalty.
// CMultiplexData (14 n + 1 columns, 3 n groups): a block of the base
//   columns 1-14 for every pair of a set of n amplicons, then the penalty.
//
// Headings are Mac Roman: "\xA8" is the registered sign.
#pragma once

#include "converter/model/results/PrimerPairsData.h"

#include <cstdint>

class CTaqManResults;
class CNestedPCRResults;
class CASPCRResults;
class CSequencingPrimerResults;
class CMultiplexPCRResults;

class CTaqManData : public CPrimerPairsData {
 public:
  explicit CTaqManData(CTaqManResults* results);

  int16_t GetNumColumns() const override { return 20; }
  int16_t GetDefaultColumnWidth(int16_t c) const override;
  void GetColumnHeading(int16_t c, StringPtr text) const override;
  void GetLongColumnHeading(int16_t c, StringPtr text) const override;
  void GetCellText(int32_t pair, int16_t c, StringPtr text) const override;
  int32_t GetCellValue(int32_t pair, int16_t c) const override;
  int16_t GetNumColumnGroups() const override { return 4; }
  int16_t GetColumnGroupWidth(int16_t g) const override;
  void GetColumnGroupHeading(int16_t g, StringPtr text) const override;
  int16_t GetColumnJustification(int16_t c) const override;
  bool IsGroupEndColumn(int16_t c) const override;
  // The two primer columns, not the probe column.
  void UpdateSequenceColumnWidths() override;
  // The longest probe of the active entries; 0 without entries.
  virtual int16_t GetMaxProbeLength() const;

 protected:
  // The MGB model names its probe "TaqMan(R) MGB Probe" and has a narrower
  // penalty column.
  virtual bool IsMGB() const { return false; }

 private:
  const CTaqManResults& Results() const;
};

class CTaqManMGBData : public CTaqManData {
 public:
  using CTaqManData::CTaqManData;

 protected:
  bool IsMGB() const override { return true; }
};

class CNestedPCRData : public CPrimerPairsData {
 public:
  explicit CNestedPCRData(CNestedPCRResults* results);

  int16_t GetNumColumns() const override { return 29; }
  int16_t GetDefaultColumnWidth(int16_t c) const override;
  void GetColumnHeading(int16_t c, StringPtr text) const override;
  void GetLongColumnHeading(int16_t c, StringPtr text) const override;
  void GetCellText(int32_t pair, int16_t c, StringPtr text) const override;
  int32_t GetCellValue(int32_t pair, int16_t c) const override;
  int16_t GetNumColumnGroups() const override { return 6; }
  int16_t GetColumnGroupWidth(int16_t g) const override;
  void GetColumnGroupHeading(int16_t g, StringPtr text) const override;
  int16_t GetColumnJustification(int16_t c) const override;
  bool IsGroupEndColumn(int16_t c) const override;
  void UpdateSequenceColumnWidths() override;

 private:
  const CNestedPCRResults& Results() const;
};

class CASPCRData : public CPrimerPairsData {
 public:
  explicit CASPCRData(CASPCRResults* results);

  int16_t GetNumColumns() const override { return 17; }
  int16_t GetDefaultColumnWidth(int16_t c) const override;
  void GetColumnHeading(int16_t c, StringPtr text) const override;
  void GetLongColumnHeading(int16_t c, StringPtr text) const override;
  // The discrimination columns show "True" or "False", or "-" while the
  // results hold no alleles.
  void GetCellText(int32_t pair, int16_t c, StringPtr text) const override;
  int32_t GetCellValue(int32_t pair, int16_t c) const override;
  int16_t GetColumnGroupWidth(int16_t g) const override;
  int16_t GetColumnJustification(int16_t c) const override;
  bool IsGroupEndColumn(int16_t c) const override;
  void UpdateSequenceColumnWidths() override;

 private:
  const CASPCRResults& Results() const;
};

class CSequencingPrimerData : public CPrimerPairsData {
 public:
  explicit CSequencingPrimerData(CSequencingPrimerResults* results);

  int16_t GetNumColumns() const override { return 7; }
  int16_t GetDefaultColumnWidth(int16_t c) const override;
  void GetColumnHeading(int16_t c, StringPtr text) const override;
  void GetLongColumnHeading(int16_t c, StringPtr text) const override;
  void GetCellText(int32_t pair, int16_t c, StringPtr text) const override;
  int32_t GetCellValue(int32_t pair, int16_t c) const override;
  // Sorting by the start: no first tie-break, then the length; by any
  // other column: the start, then none.
  int32_t GetFirstTieBreak(int32_t pair, int16_t sortColumn) const override;
  int32_t GetSecondTieBreak(int32_t pair, int16_t sortColumn) const override;
  int16_t GetNumColumnGroups() const override { return 1; }
  int16_t GetColumnGroupWidth(int16_t g) const override;
  void GetColumnGroupHeading(int16_t g, StringPtr text) const override;
  int16_t GetColumnJustification(int16_t c) const override;
  bool IsGroupEndColumn(int16_t c) const override;
  void UpdateSequenceColumnWidths() override;

 private:
  const CSequencingPrimerResults& Results() const;
};

class CMultiplexData : public CPrimerPairsData {
 public:
  static constexpr int16_t kColumnsPerAmplicon = 14;
  // The most amplicons whose columns a 16-bit column number can count.
  static constexpr int16_t kMaxAmplicons = (INT16_MAX - 1) / kColumnsPerAmplicon;

  explicit CMultiplexData(CMultiplexPCRResults* results);

  int16_t GetColumnsPerAmplicon() const { return kColumnsPerAmplicon; }
  // The column within its block (1 .. 14), and the block's member (0-based).
  static int16_t SplitColumn(int16_t c) { return int16_t((c - 1) % kColumnsPerAmplicon + 1); }
  static int16_t MemberOf(int16_t c) { return int16_t((c - 1) / kColumnsPerAmplicon); }

  int16_t GetNumColumns() const override;
  int16_t GetDefaultColumnWidth(int16_t c) const override;
  void GetColumnHeading(int16_t c, StringPtr text) const override;
  // The base heading of the field, " Amplicon " and the member number.
  void GetLongColumnHeading(int16_t c, StringPtr text) const override;
  // Answered whatever the calculation status; a row without a set has
  // empty cells and values 0.
  void GetCellText(int32_t pair, int16_t c, StringPtr text) const override;
  int32_t GetCellValue(int32_t pair, int16_t c) const override;
  int16_t GetNumColumnGroups() const override;
  // The columns of the group's own block: fields 1-5, 6-10 or 11-14.
  int16_t GetColumnGroupWidth(int16_t g) const override;
  // The base group heading, " #" and the member number.
  void GetColumnGroupHeading(int16_t g, StringPtr text) const override;
  int16_t GetColumnJustification(int16_t c) const override;
  bool IsGroupEndColumn(int16_t c) const override;
  // The longest forward or reverse primer of every set's pairs with its
  // tail; 0 without rows.
  int16_t GetMaxPrimerLength() const override;
  void UpdateSequenceColumnWidths() override;

 private:
  const CMultiplexPCRResults& Results() const;
  int16_t NumAmplicons() const;
  bool IsPenaltyColumn(int16_t c) const { return c == GetNumColumns(); }
};
