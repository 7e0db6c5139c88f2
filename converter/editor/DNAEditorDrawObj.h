// The sequence editor's drawing object: it lays the sequence out into a
// chain of lines (DNALine.h) of the parameters' bases per line, draws the
// lines that meet an update area, turns a point into a base position and a
// base range into a region, and blinks the caret. How the lines look comes
// from the document's CDNAEditorParameters.
//
// Positions are gap indices: 0 before the first base, n (the length) after
// the last; the selection s .. e holds the bases s + 1 .. e.
//
// After an edit the lines are laid out again only from the first line the
// edit reaches (UpdateLines): the object keeps what its lines were laid out
// from (the length, each feature's place, kind and name, the measures) and
// compares; the letters themselves are drawn as they stand. The lines from that one on are laid out when something asks
// for them, in order: drawing an area, a point, a base range, the caret;
// the rest later (LayOutSomeLines, from the editor's idle time). Until
// then the height of a line not laid out again is the one it had.
// GetFirstLine, GetLastLine, GetLastLineBottom and GetContentSize lay out
// every line first, so that what they answer is the whole layout's.
//
// CASPConsensusDrawObj shows the allele-specific consensus on one line of
// coloured letters with difference marks and a ruler; it has no caret.
#pragma once

#include "converter/drawing/DrawObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDNAEditorParameters;
class CDNALine;
class CDNAObj;
class TFeature;

class CDNAEditorDrawObj : public CDrawObject {
 public:
  explicit CDNAEditorDrawObj(TView* view) : CDrawObject(view) {}
  // Frees every line.
  ~CDNAEditorDrawObj() override;

  // Applies the font, frees the old lines and builds new ones: bases 1 ..
  // L, L + 1 .. 2L, ..., each placed below the one before.
  void LayoutLines(CDNAObj* sequence, CDNAEditorParameters* params);
  // The same with the parameters' measures as they stand (no font).
  void BuildLines(CDNAObj* sequence, const CDNAEditorParameters* params);
  // Applies the font and brings the lines up to the sequence as it stands:
  // the lines before the first one that the change since the last layout
  // reaches stay as they are, the others are laid out again when asked for.
  // A new sequence or other measures lay everything out again.
  void UpdateLines(CDNAObj* sequence, CDNAEditorParameters* params);
  // Lays out at most `count` of the lines still waiting; answers whether
  // any still waits.
  bool LayOutSomeLines(int32_t count);
  bool HasLinesToLayOut() const { return fLaidOut < fLines.size(); }
  // The bottom of the last line, with the lines still waiting counted at
  // the height they had (at one row for new ones); exact once none waits.
  int32_t GetEstimatedBottom() const;
  void FreeLines();
  // Draws the lines that meet `area` (view coordinates); an empty sequence
  // shows the empty text instead. Wipes the caret.
  void DrawLines(const VRect& area, CDNAObj* sequence, CDNAEditorParameters* params);
  // The first line whose rows hold v (null when none does).
  CDNALine* LineAt(const VPoint& p) const;
  // The gap index under the point; 0 when no line holds it.
  int32_t PositionAt(const VPoint& p) const;
  int32_t GetLastLineBottom() const;
  // (height, width) of the laid-out text: the last line's bottom and
  // w x its last base + 4; (0, 0) without lines.
  VPoint GetContentSize(const CDNAEditorParameters& params) const;

  // A new line of this object's kind.
  virtual CDNALine* NewLine();
  // The region becomes the union of the lines' rectangles of the bases
  // a .. b (1-based, inclusive); empty when b < a.
  virtual void GetSelectionRegion(CDNAObj* sequence, int32_t a, int32_t b, RgnHandle region);
  // The lines' non-empty rectangles of the bases a .. b, in line order.
  std::vector<VRect> SelectionRects(CDNAObj* sequence, int32_t a, int32_t b) const;
  // Draws the caret at the selection start when hidden, erases it when
  // shown.
  virtual void ToggleCaret(CDNAObj* sequence);
  virtual void HideCaret(CDNAObj* sequence);
  // The line that draws the caret at the selection start, whole (feature
  // rows included), one pixel wide where the caret stands; only the lines
  // up to it are laid out. Empty without lines.
  virtual VRect CaretLineRect(CDNAObj* sequence) const;
  // What an empty sequence shows.
  virtual void GetEmptyText(StringPtr text) const;

  CDNALine* GetFirstLine() const;
  CDNALine* GetLastLine() const;
  bool IsCaretShown() const { return fCaretShown != 0; }
  // How many lines this object has laid out since it was made.
  int64_t GetLinesLaidOut() const { return fLinesLaidOut; }

 private:
  // What a feature was when the lines were laid out: what its pieces'
  // places and rows follow.
  struct FeatureMark {
    const TFeature* feature = nullptr;
    int32_t start = 0;
    int32_t stop = 0;
    uint32_t kind = 0;
    bool endPointForm = false;
    std::string name;
    bool operator==(const FeatureMark&) const = default;
  };
  // The measures the lines were laid out with.
  struct Measures {
    std::string font;
    int32_t fontSize = 0, perLine = 0, perBlock = 0, lineHeight = 0, charWidth = 0;
    bool complement = false;
    bool operator==(const Measures&) const = default;
  };
  static void SetMark(FeatureMark& mark, const TFeature* feature);
  static bool Matches(const FeatureMark& mark, const TFeature* feature);
  static Measures MeasuresOf(const CDNAEditorParameters& params);
  // Notes what the lines are laid out from now.
  void Remember(CDNAObj* sequence, const CDNAEditorParameters* params);
  // The index of the first line that a change since then reaches (the
  // line count when nothing changed).
  size_t FirstChangedLine(const CDNAObj& sequence) const;
  // Makes or frees lines at the end for the sequence's length; marks the
  // lines from `first` on for layout and gathers their features.
  void MarkForLayout(size_t first);
  // Lays out the waiting lines up to index `last` (inclusive).
  void LayOutThrough(size_t last) const;
  // Lays out waiting lines until one reaches down to v (or none waits).
  void LayOutDownTo(int32_t v) const;
  // The line that draws the caret at gap s, laid out (null without lines).
  CDNALine* CaretLine(int32_t s) const;
  // Whether the sequence still has the length and feature count the lines
  // were laid out from (else it changed without being told).
  bool StillMatches() const;

  // Every line in order (owned; also linked through previous/next).
  std::vector<CDNALine*> fLines;
  // The lines before this index are laid out for the sequence as it
  // stands; the others wait.
  mutable size_t fLaidOut = 0;
  // The heights the waiting lines had (the height of one row for new ones).
  mutable int64_t fWaitingHeight = 0;
  // The features of the waiting lines: for line k (k >= fCandidateBase),
  // fCandidates[fOffsets[k - base] .. fOffsets[k - base + 1]).
  size_t fCandidateBase = 0;
  std::vector<int64_t> fOffsets;
  std::vector<TFeature*> fCandidates;
  // What the lines were laid out from.
  CDNAObj* fSequence = nullptr;
  const CDNAEditorParameters* fParams = nullptr;
  // The same, to set the font for a layout (null after BuildLines).
  CDNAEditorParameters* fFontParams = nullptr;
  int32_t fLength = 0;
  std::vector<FeatureMark> fMarks;
  Measures fMeasures;
  uint8_t fCaretShown = 0;
  mutable int64_t fLinesLaidOut = 0;
};

class CASPConsensusDrawObj : public CDNAEditorDrawObj {
 public:
  explicit CASPConsensusDrawObj(TView* view) : CDNAEditorDrawObj(view) {}

  CDNALine* NewLine() override;
  // Only the one line's rectangle, from the view's top to 5 pixels below
  // the line.
  void GetSelectionRegion(CDNAObj* sequence, int32_t a, int32_t b, RgnHandle region) override;
  void ToggleCaret(CDNAObj*) override {}
  void HideCaret(CDNAObj*) override {}
  VRect CaretLineRect(CDNAObj*) const override { return {}; }
  void GetEmptyText(StringPtr text) const override { text[0] = 0; }

  // The letters' colours: A, C, G, T, then every other letter.
  void SetColors(const RGBColor& a, const RGBColor& c, const RGBColor& g, const RGBColor& t, const RGBColor& other);
  void GetColors(RGBColor& a, RGBColor& c, RGBColor& g, RGBColor& t, RGBColor& other) const;
  // The column the consensus line frames (1-based; 0 none).
  void SetMarkedPosition(int32_t position) { fMarkedPosition = position; }
  int32_t GetMarkedPosition() const { return fMarkedPosition; }

 private:
  RGBColor fColors[5] = {};
  int32_t fMarkedPosition = 0;
};
