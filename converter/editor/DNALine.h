// The lines of the sequence editor. The editor's drawing object cuts the
// sequence into lines of L bases (the parameters' bases per line); each
// line knows its base range, lays out the pieces of the features that fall
// on it (TLineFeature), stacks them in rows above and below its text so
// that neighbours do not collide, places itself below the previous line,
// and answers the editor's geometric questions: the base under a point,
// where the caret goes, the rectangle a base range covers, the feature
// under the mouse.
//
// Geometry is in view coordinates, whole pixels: w is the character width
// and r the line height of the parameters (set by ApplyFont), B the bases
// per block (0: no blocks; a blank column follows each block). A line is
//
//   rows above (feature rows) | the text row | [two complement rows] |
//   rows below (feature rows)
//
// and r x (rows above + 1 + rows below [+ 2]) high; its text starts 2
// pixels from the left, and the number of its last base stands in a box
// 50 pixels wide right of the text.
//
// CASPConsensusLine is the one line of the allele-specific consensus: its
// letters in the consensus colours one row below its top, with a ruler of
// position numbers and a mark under every allele difference above them.
#pragma once

#include "converter/drawing/FeatureLines.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/TObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CDNAEditorParameters;
class CDNAObj;
class CDNALine;
class CDrawObject;
class TFeature;

// The piece of one feature on one line.
class TLineFeature : public TObject {
  CL_DECLARE_CLASS(TLineFeature, TObject)

 public:
  TLineFeature() = default;
  void Init(TFeature* feature, CDNALine* line, CDrawObject* drawObject, const CDNAEditorParameters* params);
  // Asks the feature for its rectangles on the line (relative to the
  // line's feature origin).
  void ComputeRects();
  // The feature draws its part of the bases a .. b of the line.
  void Draw(int32_t a, int32_t b) const;
  void MoveBody(int32_t dv);
  void MoveHandles(int32_t dv);
  void OffsetAll(int32_t dv);
  // The two bodies, each widened by 5 pixels left and right, intersect.
  bool Overlaps(const TLineFeature& other) const { return BodiesOverlap(fRects.body, other.fRects.body); }
  static bool BodiesOverlap(const VRect& a, const VRect& b);
  // Only a site's body reacts to the mouse.
  bool HitBody(const VPoint& p) const;
  bool HitBegin(const VPoint& p) const { return fRects.begin.Contains(p); }
  bool HitEnd(const VPoint& p) const { return fRects.end.Contains(p); }
  bool Hit(const VPoint& p) const { return HitBody(p) || HitBegin(p) || HitEnd(p); }
  // The feature when p lies on its body or label and it is an annotation.
  TFeature* FeatureAtPoint(const VPoint& p) const;
  // Annotations only: which part of the feature is under p.
  struct Parts {
    bool onName = false;
    bool onBegin = false;
    bool onEnd = false;
    TFeature* feature = nullptr;
    VRect rect;
  };
  bool HitParts(const VPoint& p, Parts& parts) const;
  // True when the feature is no annotation or p lies on none of its parts.
  bool IsOutsideParts(const VPoint& p) const;
  // Annotations only: on a site's name the text cursor, on a handle the
  // handle cursor (resource 1000); `rect` becomes the part under p.
  // Answers whether it set a cursor.
  bool SetCursorAt(const VPoint& p, VRect& rect) const;

  TFeature* GetFeature() const { return fFeature; }
  const FeatureLineRects& GetRects() const { return fRects; }
  FeatureLineRects& MutableRects() { return fRects; }

 private:
  FeatureLineRects fRects;
  TFeature* fFeature = nullptr;
  CDNALine* fLine = nullptr;
  CDrawObject* fDrawObject = nullptr;
  const CDNAEditorParameters* fParams = nullptr;
};

class CDNALine {
 public:
  CDNALine() = default;
  virtual ~CDNALine();
  CDNALine(const CDNALine&) = delete;
  CDNALine& operator=(const CDNALine&) = delete;

  // The features a line may show, in the order of the sequence's list: a
  // drawing object that lays out many lines hands each line the features
  // whose start .. stop reaches into it, so that no line walks the whole
  // list.
  using FeatureSpan = std::span<TFeature* const>;

  // Stores the line's settings, links it after `previous`, lays it out and
  // places it. With `candidates` the layout looks only at those features
  // (they must hold every feature of the list that overlaps the line, in
  // list order); without, at the whole list.
  void Init(CDNAObj* sequence, const CDNAEditorParameters* params, CDrawObject* drawObject, int32_t first,
            int32_t last, CDNALine* previous, std::optional<FeatureSpan> candidates = std::nullopt);

  // Builds the line features and the row counts: the features of the list
  // (or of the candidates Init was given) that overlap the line, in list
  // order.
  virtual void Layout();
  // Height, top and bottom; moves the line features to their place.
  void Place();
  // The text and the complement row in `textRect` (QuickDraw coordinates)
  // for the visible bases a .. b.
  virtual void DrawText(int32_t a, int32_t b, const Rect& textRect);
  // Redraws the target's bases in green.
  virtual void DrawFeatureBases(const Rect& textRect);
  // The top of a first line.
  virtual int32_t GetTopOffset() const { return 0; }
  virtual bool ContainsV(int32_t v) const { return fTop <= v && v <= fBottom; }
  // The rectangle of the bases a .. b on this line (empty when none is).
  virtual VRect GetBaseRangeRect(int32_t a, int32_t b) const;

  // The whole line, for the visible bases a .. b.
  void DrawLine(int32_t a, int32_t b);
  // The text row: h from 2 to w x N + 2 (N columns with the blanks and one
  // to spare), v over the whole line.
  VRect TextRect() const;
  // The gap index before the base under h.
  int32_t PositionAtH(int32_t h) const;
  // Where the caret before base p stands (v = the line's top).
  VPoint CaretPoint(int32_t p) const;
  // Draws (caret not shown) or erases the caret at the selection start s
  // when it falls on this line; answers whether it did.
  bool DrawCaret(int32_t s, bool caretShown);
  // Whether the caret at the selection start s falls on this line: the
  // gaps first - 1 .. last - 1, and the very end of the sequence on the
  // last line.
  bool AcceptsCaret(int32_t s) const;
  // The caret's 1-pixel line: from this point, CaretLength() pixels down.
  VPoint CaretTop(int32_t s) const;
  int32_t CaretLength() const { return RowHeight() - 5; }
  TLineFeature* LineFeatureAt(const VPoint& p) const;
  // Which part of an annotation lies under the point (nothing without
  // features).
  TLineFeature::Parts HitFeatureParts(const VPoint& p, bool extend) const;
  TFeature* FeatureAt(const VPoint& p) const;
  // Sets the cursor for the point and answers the rectangle in which it
  // stays valid: the feature part's, else a 2 x 2 square at p on a line
  // with features, else the text rectangle (the text cursor).
  VRect SetCursorAt(const VPoint& p) const;
  // False only when the point lies on a feature part that reacts to
  // clicks.
  bool CanStartDragAt(const VPoint& p) const;
  // The width of the box of the line's number.
  static constexpr int32_t GetExtraWidth() { return 50; }
  // The box as the numbers need it in the current font: GetExtraWidth, or
  // wider where the sequence's largest number (as many digits as its
  // length, each as wide as the widest digit) and a digit's room before it
  // would not fit, so that every number shows whole, apart from the bases,
  // and all stand flush right at one edge.
  int32_t NumberBoxWidth() const;

  // The stacking walk over the bodies in list order: each is moved a row
  // (r) up (above) or down (below, with its handles) for every body placed
  // before it that it overlaps; answers the rows above or below the text.
  static int16_t StackRows(const std::vector<FeatureLineRects*>& rects, int32_t r, bool above);

  // The green part of the text row for a target start .. stop, whose row
  // runs from `left` to `right`: the characters dropped at the front and
  // kept after that (-1: the rest), and the edges that remain.
  struct TargetSpan {
    int32_t drop = 0;
    int32_t keep = -1;
    int32_t left = 0;
    int32_t right = 0;
  };
  TargetSpan TargetSpanOn(int32_t start, int32_t stop, int32_t left, int32_t right) const;

  // The letters of the line's bases (at most 199) as the parameters write
  // them (case, RNA), with a blank after every block counted from the
  // line's first base; at most 255 characters.
  std::string LineText(bool complement, bool oppositeCase) const;

  int32_t GetFirstBase() const { return fFirstBase; }
  int32_t GetLastBase() const { return fLastBase; }
  int16_t GetRowCount() const { return fRowCount; }
  int16_t GetRowsAbove() const { return fRowsAbove; }
  int16_t GetRowsBelow() const { return fRowsBelow; }
  int32_t GetHeight() const { return fHeight; }
  int32_t GetTop() const { return fTop; }
  int32_t GetBottom() const { return fBottom; }
  CDNALine* GetPrevious() const { return fPrevious; }
  CDNALine* GetNext() const { return fNext; }
  void SetNext(CDNALine* next) { fNext = next; }
  bool HasFeatures() const { return fHasFeatures != 0; }
  bool HasTarget() const { return fHasTarget != 0; }
  int32_t CountLineFeatures() const { return int32_t(fLineFeatures.size()); }
  TLineFeature* LineFeatureAtIndex(int32_t i) const { return fLineFeatures.at(size_t(i)).get(); }

 protected:
  int32_t CharWidth() const;
  int32_t RowHeight() const;
  // The line features' rectangles that stack above (or below), in order.
  std::vector<FeatureLineRects*> StackingRects(bool above) const;
  int32_t PerLine() const;
  int32_t PerBlock() const;
  void StackAbove();
  void StackBelow();

  CDNAObj* fSequence = nullptr;
  const CDNAEditorParameters* fParams = nullptr;
  CDrawObject* fDrawObject = nullptr;
  int32_t fFirstBase = 0;
  int32_t fLastBase = 0;
  int16_t fRowCount = 0;
  int16_t fRowsAbove = 0;
  int16_t fRowsBelow = 0;
  int32_t fHeight = 0;
  int32_t fTop = 0;
  int32_t fBottom = 0;
  CDNALine* fPrevious = nullptr;
  CDNALine* fNext = nullptr;
  uint8_t fHasFeatures = 0;
  uint8_t fHasTarget = 0;
  std::vector<std::unique_ptr<TLineFeature>> fLineFeatures;
  // Set only while Init lays the line out.
  std::optional<FeatureSpan> fCandidates;
};

class CASPConsensusLine : public CDNALine {
 public:
  CASPConsensusLine() = default;
  // The base layout, every line feature 4 pixels lower.
  void Layout() override;
  // Letters in the consensus colours (lower case inside the first target),
  // then in white a mark under each allele difference and every tenth
  // position's number, then the frame of the marked column.
  void DrawText(int32_t a, int32_t b, const Rect& textRect) override;
  void DrawFeatureBases(const Rect&) override {}
  int32_t GetTopOffset() const override;
  bool ContainsV(int32_t) const override { return true; }
  // h from w x (a - 1) to w x b over the whole line.
  VRect GetBaseRangeRect(int32_t a, int32_t b) const override;
  // The frame around the marked column m (1-based; empty for 0) of a text
  // row whose top-left is (V, H).
  static VRect MarkedColumnFrame(int32_t H, int32_t V, int32_t w, int32_t r, int32_t m);
};
