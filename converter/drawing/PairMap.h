// The primer-pair maps: one row per entry of the results' active list, in
// the primer table's sorted order, at the feature map's horizontal scale.
// A row shows the amplicon as a thin line, the primers as thick bars and
// short labels (positions, Tm values, the amplicon's length); the label of
// the column the table is sorted by is underlined, and a click on a label
// names its column. One class for ordinary pairs and one for each assay
// kind that draws more or less.
//
// Horizontally base b lies at X(b) = rnd(b x pixels per base) + margin (1),
// in 32 bits; the pixels per base are (view width - 2) / sequence length.
#pragma once

#include "converter/drawing/DrawObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CPCRResults;
class TPPDataSortedList;

namespace pair_map {

constexpr int32_t kMargin = 1;
// A multiplex set's sub-row, one for each of its amplicons.
constexpr int32_t kAmpliconRow = 40;
// A multiplex table's columns of one amplicon.
constexpr int32_t kColumnsPerAmplicon = 14;

// The horizontal scale of a map `viewWidth` wide over `length` bases.
struct Scale {
  double pixelsPerBase = 0.0;
  int32_t width = 0;       // drawing width: view width less both margins
  int32_t rightLimit = 0;  // labels end here: the view's width
  int32_t X(int32_t base) const;
};
Scale ScaleFor(int32_t viewWidth, int32_t length);

// A label as drawn: its text (Mac Roman), left and baseline, width; a Tm
// label is hit one line height above its baseline, the others 10 pixels.
struct Label {
  int16_t column = 0;
  int32_t left = 0;
  int32_t baseline = 0;
  int32_t width = 0;
  bool tm = false;
  std::string text;
  RGBColor color{0, 0, 0};
};
// The column of the first label (in order) under the point, 0 for none;
// a label's box holds its left and top, not its right and bottom.
int16_t ColumnAt(const std::vector<Label>& labels, int32_t lineHeight, const VPoint& point);

// The baselines of a row's pair (with the row's offset), a TaqMan probe, a
// nested set's inner pair and a multiplex set's amplicon j.
int32_t PairY(int32_t rowHeight, int32_t row, int32_t yOffset);
int32_t ProbeY(int32_t rowHeight, int32_t row);
int32_t InnerPairY(int32_t rowHeight, int32_t row);
int32_t AmpliconY(int32_t rowHeight, int32_t row, int32_t j);

// How a pair's labels are placed: the smallest left, whether a reverse
// label is pushed right of its forward label, whether the amplicon's
// length shows, and the five columns (forward start, reverse end,
// forward Tm, reverse Tm, amplicon).
struct LabelRule {
  int32_t leftLimit = 2;
  bool pushReverse = true;
  bool amplicon = true;
  std::array<int16_t, 5> columns{1, 6, 3, 8, 11};
};
// The kinds' rules: ordinary pairs; TaqMan pairs (no amplicon label); a
// nested set's outer and inner pairs; multiplex amplicon j (its columns
// 14 j + field).
constexpr LabelRule kPairRule{};
constexpr LabelRule kTaqManRule{2, true, false, {1, 11, 3, 13, 0}};
constexpr LabelRule kNestedOuterRule{2, true, true, {1, 16, 3, 18, 21}};
constexpr LabelRule kNestedInnerRule{0, false, true, {6, 11, 8, 13, 25}};
LabelRule MultiplexRule(int16_t j);
// The labels of a pair drawn at baseline y with its primers from fs to re
// (pixels), in hit order; `labels` holds the five labels' texts and widths
// and receives their places.
void PlacePairLabels(int32_t fs, int32_t re, int32_t y, int32_t lineHeight, int32_t rightLimit, const LabelRule& rule,
                     std::vector<Label>& labels);
// A probe's Tm and position labels over its bar p .. q.
void PlaceProbeLabels(int32_t p, int32_t q, int32_t yp, int32_t lineHeight, Label& tm, Label& position);

// A sequencing primer's start and Tm labels, its 5' end at fs.
void PlaceSequencingLabels(int32_t fs, int32_t y, int32_t lineHeight, Label& start, Label& tm);

// One multiplex amplicon as the hit test and the selection see it.
struct Amplicon {
  int16_t index = 0;     // j
  int32_t sequence = 0;  // the sequence it lies on
  int32_t forwardStart = 0;
  int32_t reverseStop = 0;
};
// The amplicons j (in order) of a row's set that a click at (v, h) selects:
// those on the shown sequence whose sub-row holds v and whose span holds
// h, both ends included.
std::vector<int16_t> AmpliconsAt(const std::vector<Amplicon>& amplicons, const Scale& scale, int32_t rowHeight,
                                 int32_t current, int32_t v, int32_t h);

}  // namespace pair_map

class CPPMapDrawObj : public CDrawObject {
 public:
  CPPMapDrawObj(TView* view, CPCRResults* results);

  void ChangeHighlight(uint8_t fromState, uint8_t toState) override;
  // Takes the view's width; returns the height the rows need (100 for an
  // empty list).
  virtual int32_t SetWidth(int32_t viewWidth);
  // The rows meeting the area.
  void Draw(const VRect& area);
  virtual void DrawRow(int32_t pair, int32_t row, int32_t yOffset);
  // Selects the pair of the row under v.
  virtual void SelectPairAt(int32_t v, int32_t h);
  virtual void UpdateSelectionHighlight(const VPoint& origin);
  // The selection rectangle afresh, drawing nothing.
  void ComputeSelection(const VPoint& origin);
  // The sort column of the label under the point, 0 for none.
  virtual int16_t FindSortColumnAt(const VPoint& point, int32_t yOffset);
  bool IsSortedBy(int16_t column) const;

  // The labels of a row's entry, placed, in hit order.
  virtual std::vector<pair_map::Label> RowLabels(int32_t pair, int32_t row, int32_t yOffset);

  const VRect& GetSelectionRect() const { return fSelection; }
  int32_t GetRowHeight() const { return fRowHeight; }
  // A scroll step rounded down to whole rows.
  int32_t SnapToRow(int32_t step) const { return fRowHeight > 0 ? step / fRowHeight * fRowHeight : step; }
  const pair_map::Scale& GetScale() const { return fScale; }
  // Rows drawn by the last Draw.
  int32_t GetRowsDrawn() const { return fRowsDrawn; }

 protected:
  // The results' entries (32-bit).
  int32_t EntryCount() const;
  // The length of the sequence the pairs lie on.
  virtual int32_t SequenceLength() const;
  // The line and bars of a pair at baseline y, in its colour.
  void DrawPairShape(int32_t fs, int32_t fe, int32_t rs, int32_t re, int32_t y, const RGBColor& color);
  void DrawLabels(const std::vector<pair_map::Label>& labels);
  // The ordinary pair's five labels of entry i with their texts.
  std::vector<pair_map::Label> PairLabelTexts(int32_t i, const RGBColor& color) const;
  RGBColor PairColor(int32_t i) const;
  // Each label's width in the current font, and its colour.
  void Measure(std::vector<pair_map::Label>& labels, const RGBColor& color) const;
  int32_t MeasureLineHeight();

  int32_t fRowHeight = 40;
  int32_t fLineHeight = 0;
  int32_t fMargin = pair_map::kMargin;
  pair_map::Scale fScale;
  VRect fSelection;
  CPCRResults* fResults;
  TPPDataSortedList* fSortedRows;
  bool fAmpliconLabel = true;
  pair_map::LabelRule fRule;
  int32_t fRowsDrawn = 0;
};

class CRTPCRPPMapDrawObj : public CPPMapDrawObj {
 public:
  using CPPMapDrawObj::CPPMapDrawObj;
};

class CTaqManPPMapDrawObj : public CPPMapDrawObj {
 public:
  CTaqManPPMapDrawObj(TView* view, CPCRResults* results);
  void DrawRow(int32_t pair, int32_t row, int32_t yOffset) override;
  std::vector<pair_map::Label> RowLabels(int32_t pair, int32_t row, int32_t yOffset) override;
};

class CTaqManMGBPPMapDrawObj : public CTaqManPPMapDrawObj {
 public:
  using CTaqManPPMapDrawObj::CTaqManPPMapDrawObj;
};

class CNestedPCRPPMapDrawObj : public CPPMapDrawObj {
 public:
  CNestedPCRPPMapDrawObj(TView* view, CPCRResults* results);
  void DrawRow(int32_t pair, int32_t row, int32_t yOffset) override;
  std::vector<pair_map::Label> RowLabels(int32_t pair, int32_t row, int32_t yOffset) override;
};

class CSequencingPrimerPPMapDrawObj : public CPPMapDrawObj {
 public:
  CSequencingPrimerPPMapDrawObj(TView* view, CPCRResults* results);
  void DrawRow(int32_t pair, int32_t row, int32_t yOffset) override;
  std::vector<pair_map::Label> RowLabels(int32_t pair, int32_t row, int32_t yOffset) override;
};

class CMultiplexPCRPPMapDrawObj : public CPPMapDrawObj {
 public:
  using CPPMapDrawObj::CPPMapDrawObj;
  int32_t SetWidth(int32_t viewWidth) override;
  void DrawRow(int32_t pair, int32_t row, int32_t yOffset) override;
  void SelectPairAt(int32_t v, int32_t h) override;
  std::vector<pair_map::Label> RowLabels(int32_t pair, int32_t row, int32_t yOffset) override;

 protected:
  int32_t SequenceLength() const override;

 private:
  // The set's amplicons, each with its sequence and span.
  std::vector<pair_map::Amplicon> AmpliconsOf(int32_t set) const;
};

// The colours: optimal pairs red, others blue, probes green, separators
// grey.
extern const RGBColor kOptimalPairColor;
extern const RGBColor kPairColor;
extern const RGBColor kProbeColor;
extern const RGBColor kSeparatorColor;
