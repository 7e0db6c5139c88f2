// The sequence editor's layout and drawing: lines of the parameters' bases
// per line (with and without blocks, the one-line layout of alignments),
// their heights and the content size, positions under a point, the caret,
// base-range rectangles and selection regions, feature rows, and the
// allele-specific consensus line's marks and marked column, checked through
// the QuickDraw call recorder. Monaco 12 gives a character width of 7 and a
// line height of 14 (ascent 11 + descent 2 + leading 0 + 1).
#include "converter/documents/DNAEditorParameters.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/ASPResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "platform/quickdraw/Regions.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t w = 7;
constexpr int32_t r = 14;

std::string Bases(int32_t n) {
  std::string s;
  for (int32_t i = 0; i < n; ++i) s += "ACGT"[i % 4];
  return s;
}

struct EditorLayout : ::testing::Test {
  EditorLayout() {
    view.IView(nullptr, nullptr, kNoIdentifier, Rect{0, 0, 400, 800});
    sequence.IDNAObj();
  }
  void SetBases(const std::string& bases) { sequence.SetSequenceText(bases.data(), int32_t(bases.size())); }
  // 100000 bases a line is the one-line layout.
  void Use(int32_t perLine, int32_t perBlock) {
    if (perLine == CDNAEditorParameters::kSingleLineResidues) {
      params.SetSingleLineLayout();
      return;
    }
    params.SetResiduesPerLine(perLine);
    params.SetResiduesPerBlock(perBlock);
  }
  // A random round's sequence of n bases and measures: the bases per line
  // (answered), the blocks, the complement row.
  int32_t RandomRound(CDNAObj& marked, int32_t n, const std::function<int32_t(int32_t, int32_t)>& pick) {
    marked.IDNAObj();
    const std::string bases = Bases(n);
    marked.SetSequenceText(bases.data(), n);
    const int32_t perLine = std::vector<int32_t>{10, 37, 50, 120}[size_t(pick(0, 3))];
    Use(perLine, pick(0, perLine));
    params.SetShowComplement(pick(0, 1) == 1);
    return perLine;
  }
  std::vector<std::pair<int32_t, int32_t>> Lines() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (CDNALine* l = drawObject.GetFirstLine(); l; l = l->GetNext()) out.push_back({l->GetFirstBase(), l->GetLastBase()});
    return out;
  }

  TestWorld world{32, Rect{0, 0, 400, 800}};
  TView view;
  CDNAObj sequence;
  CDNAEditorParameters params;
  CDNAEditorDrawObj drawObject{&view};
};

using Ranges = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(EditorLayout, FontMeasuresAndSettings) {
  params.ApplyFont();
  EXPECT_EQ(params.GetCharWidth(), w);
  EXPECT_EQ(params.GetLineHeight(), r);
  // The one-line layout of alignments.
  params.SetSingleLineLayout();
  Str255 font;
  params.GetFontName(font);
  EXPECT_EQ(PStrToString(font), "monaco");
  EXPECT_EQ(params.GetFontSize(), 12);
  EXPECT_EQ(params.GetResiduesPerLine(), 100000);
  EXPECT_EQ(params.GetResiduesPerBlock(), 0);
}

TEST_F(EditorLayout, LineAndBlockLengthsAreClampedIntoTheirRange) {
  // Bases per line in [10, 120], bases per block in [0, L]: a length of 0
  // would lay out for ever, a block of -1 divide by zero, a long line
  // overrun the line's text. Blocks are clamped after the line length, and
  // again when the line length falls below them.
  const struct {
    int32_t perLine, perBlock, wantLine, wantBlock;
  } cases[] = {
      {0, 10, 10, 10},   {9, 5, 10, 5},      {10, 0, 10, 0},      {120, 120, 120, 120}, {121, 10, 120, 10},
      {100000, 0, 120, 0}, {50, -1, 50, 0},  {50, 50, 50, 50},    {50, 51, 50, 50},     {200, 130, 120, 120},
      {50, -3, 50, 0},
  };
  for (const auto& c : cases) {
    CDNAEditorParameters p;
    p.SetResiduesPerLine(c.perLine);
    p.SetResiduesPerBlock(c.perBlock);
    EXPECT_EQ(p.GetResiduesPerLine(), c.wantLine) << c.perLine << " / " << c.perBlock;
    EXPECT_EQ(p.GetResiduesPerBlock(), c.wantBlock) << c.perLine << " / " << c.perBlock;
  }
  // The line length lowered below the blocks takes them down with it.
  CDNAEditorParameters p;
  p.SetResiduesPerLine(100);
  p.SetResiduesPerBlock(60);
  p.SetResiduesPerLine(30);
  EXPECT_EQ(p.GetResiduesPerBlock(), 30);
  // Only the one-line layout goes past 120, without blocks.
  p.SetSingleLineLayout();
  EXPECT_EQ(p.GetResiduesPerLine(), 100000);
  EXPECT_EQ(p.GetResiduesPerBlock(), 0);
}

TEST_F(EditorLayout, AFontWithoutUsableMeasuresFallsBackToMonaco12) {
  Str255 name;
  for (const auto& c : std::vector<std::pair<std::string, int16_t>>{{"nosuchfont", 12}, {"monaco", 0}, {"geneva", -4}}) {
    CDNAEditorParameters p;
    PStrFromBytes(name, c.first);
    p.SetFontName(name);
    p.SetFontSize(c.second);
    p.ApplyFont();
    p.GetFontName(name);
    EXPECT_EQ(PStrToString(name), "monaco") << c.first;
    EXPECT_EQ(p.GetFontSize(), 12) << c.first;
    EXPECT_EQ(p.GetCharWidth(), w) << c.first;
    EXPECT_EQ(p.GetLineHeight(), r) << c.first;
  }
  // A known font keeps its name.
  CDNAEditorParameters p;
  PStrFromBytes(name, "Geneva");
  p.SetFontName(name);
  p.ApplyFont();
  p.GetFontName(name);
  EXPECT_EQ(PStrToString(name), "Geneva");
  // The metric rule: r = ascent + descent + leading + 1, w = the width of W.
  const CDNAEditorParameters::Metrics m = CDNAEditorParameters::MetricsOf(9, 3, 2, 7);
  EXPECT_EQ(m.lineHeight, 15);
  EXPECT_EQ(m.charWidth, 7);
  EXPECT_FALSE(CDNAEditorParameters::MetricsOf(9, 3, 2, 0).Usable());
}

TEST_F(EditorLayout, BlocksCountFromEachLinesFirstBase) {
  // 50 bases a line in blocks of 15 (50 is no multiple of 15): on the line
  // 51-100 the blanks follow bases 65, 80 and 95, as the caret, hit and
  // range rules count; in blocks of 10 nothing changes.
  SetBases(Bases(100));
  TFeature* bar = sequence.CreateFeature(kUnderlineFeatureKind, 90, 100);
  ASSERT_NE(bar, nullptr);
  const struct {
    int32_t block;
    const char* pattern;  // b a base, _ a blank
    int32_t lastBaseGap;  // PositionAtH inside the cell of base 100
    VRect range52to60;
    int32_t barRight;  // the bar of 90..100 ends at base 100's cell
  } cases[] = {
      {15, "bbbbbbbbbbbbbbb_bbbbbbbbbbbbbbb_bbbbbbbbbbbbbbb_bbbbb", 99, VRect{r, w + 1, 2 * r, 10 * w + 1},
       53 * w + 2},
      {10, "bbbbbbbbbb_bbbbbbbbbb_bbbbbbbbbb_bbbbbbbbbb_bbbbbbbbbb_", 99, VRect{r, w + 1, 2 * r, 10 * w + 1},
       54 * w + 2},
  };
  for (const auto& c : cases) {
    Use(50, c.block);
    drawObject.LayoutLines(&sequence, &params);
    const CDNALine* line = drawObject.GetFirstLine()->GetNext();
    ASSERT_NE(line, nullptr);
    std::string pattern = line->LineText(false, false);
    for (char& ch : pattern) ch = ch == ' ' ? '_' : 'b';
    EXPECT_EQ(pattern, c.pattern) << c.block;
    // The last base's cell: its last column of pixels.
    const int32_t lastColumn = 49 + 49 / c.block;
    EXPECT_EQ(line->PositionAtH(lastColumn * w + w - 1), c.lastBaseGap) << c.block;
    EXPECT_EQ(line->PositionAtH(lastColumn * w + 1), c.lastBaseGap) << c.block;
    EXPECT_EQ(line->GetBaseRangeRect(52, 60), c.range52to60) << c.block;
    // A range ending at the end of a block covers that block's last base
    // but not the blank after it.
    const int32_t blockEnd = 50 + c.block;
    EXPECT_EQ(line->GetBaseRangeRect(51, blockEnd).right, c.block * w + 1) << c.block;
    ASSERT_EQ(line->CountLineFeatures(), 1);
    EXPECT_EQ(line->LineFeatureAtIndex(0)->GetRects().body.right, c.barRight) << c.block;
  }
}

TEST_F(EditorLayout, LinesAndContentSize) {
  const struct {
    int32_t n, perLine, perBlock;
    Ranges lines;
    VPoint size;  // (height, width)
  } cases[] = {
      {0, 50, 10, {}, {0, 0}},
      {120, 50, 10, {{1, 50}, {51, 100}, {101, 120}}, {3 * r, w * 120 + 4}},
      {50, 50, 10, {{1, 50}}, {r, w * 50 + 4}},
      {51, 50, 10, {{1, 50}, {51, 51}}, {2 * r, w * 51 + 4}},
      {25, 10, 0, {{1, 10}, {11, 20}, {21, 25}}, {3 * r, w * 25 + 4}},
      {5000, 100000, 0, {{1, 5000}}, {r, w * 5000 + 4}},
  };
  for (const auto& c : cases) {
    SetBases(Bases(c.n));
    Use(c.perLine, c.perBlock);
    drawObject.LayoutLines(&sequence, &params);
    EXPECT_EQ(Lines(), c.lines) << c.n << " / " << c.perLine;
    EXPECT_EQ(drawObject.GetContentSize(params), c.size) << c.n << " / " << c.perLine;
    // Each line starts where the one before ends.
    int32_t top = 0;
    for (CDNALine* l = drawObject.GetFirstLine(); l; l = l->GetNext()) {
      EXPECT_EQ(l->GetTop(), top);
      EXPECT_EQ(l->GetHeight(), r);
      top = l->GetBottom();
    }
  }
}

TEST_F(EditorLayout, LineNumbersShowWholeUpToEightDigits) {
  // The last line of a sequence of 10,000,000 or 99,999,999 bases (lines of
  // 50 in blocks of 10) draws its number right of its text as the number
  // drawn alone: every pixel of it, none cut off, and standing apart from
  // the bases by at least a digit's width more than the blank after them.
  Use(50, 10);
  params.ApplyFont();
  const int32_t digit = ::CharWidth('0');
  auto inkRightOf = [&](int32_t left) {
    int32_t ink = 0;
    for (int32_t v = 0; v < r; ++v)
      for (int32_t h = left; h < 800; ++h) ink += world.At(h, v) == 0;
    return ink;
  };
  for (const int32_t n : {10'000'000, 99'999'999}) {
    // n bases: n - 1 put before a first one (in one copy).
    SetBases("A");
    sequence.SetInsertionPoint(0);
    sequence.InsertCodes(std::vector<uint8_t>(size_t(n - 1), GetIUPACIndex('A')).data(), n - 1);
    ASSERT_EQ(sequence.GetLength(), n);
    CDNALine line;
    line.Init(&sequence, &params, &drawObject, n - 49, n, nullptr);
    Str255 number;
    NumToString(n, number);
    EraseRect(&world.world()->portRect);
    MoveTo(0, 11);
    DrawString(number);
    const int32_t alone = inkRightOf(0);
    ASSERT_GT(alone, 0);
    EraseRect(&world.world()->portRect);
    line.DrawLine(n - 49, n);
    EXPECT_EQ(inkRightOf(line.TextRect().right), alone) << n;
    EXPECT_EQ(inkRightOf(line.TextRect().right + digit), alone) << n;
  }
}

TEST_F(EditorLayout, SingleLineLayoutOfTheConsensus) {
  // 100000 bases a line: the whole sequence is one line, one row below the
  // top (the ruler and marks stand in the row above).
  CASPConsensusDrawObj consensus(&view);
  SetBases(Bases(100000));
  params.SetSingleLineLayout();
  consensus.LayoutLines(&sequence, &params);
  ASSERT_NE(consensus.GetFirstLine(), nullptr);
  EXPECT_EQ(consensus.GetFirstLine(), consensus.GetLastLine());
  EXPECT_EQ(consensus.GetFirstLine()->GetTop(), r);
  EXPECT_EQ(consensus.GetContentSize(params), (VPoint{2 * r, w * 100000 + 4}));
  // Every point lies on the one line.
  EXPECT_NE(consensus.LineAt(VPoint{500, 10}), nullptr);
  // h = 3w + 3 lies in the cell of base 4 (cells start 2 pixels in).
  EXPECT_EQ(consensus.PositionAt(VPoint{500, 3 * w + 3}), 3);
}

TEST_F(EditorLayout, ComplementRowsMakeTheLineTaller) {
  SetBases(Bases(60));
  Use(50, 10);
  params.SetShowComplement(true);
  drawObject.LayoutLines(&sequence, &params);
  const CDNALine* first = drawObject.GetFirstLine();
  EXPECT_EQ(first->GetRowCount(), 3);
  EXPECT_EQ(first->GetHeight(), 3 * r);
  EXPECT_EQ(first->GetNext()->GetTop(), 3 * r);
  EXPECT_EQ(drawObject.GetContentSize(params).v, 6 * r);
}

TEST_F(EditorLayout, BlockGeometry) {
  // 50 bases a line in blocks of 10.
  SetBases(Bases(120));
  Use(50, 10);
  drawObject.LayoutLines(&sequence, &params);
  const CDNALine* line = drawObject.GetFirstLine();
  // 50 bases, 5 blanks: 55 columns.
  EXPECT_EQ(line->TextRect(), (VRect{0, 2, r, 55 * w + 2}));
  // Without features the text cursor holds over the whole text.
  EXPECT_EQ(line->SetCursorAt(VPoint{3, 30}), line->TextRect());
  // The caret before base 11 passes the blank after base 10.
  EXPECT_EQ(line->CaretPoint(11), (VPoint{0, 11 * w}));
  EXPECT_EQ(line->CaretPoint(1), (VPoint{0, 0}));
  // The gap before the base under h; the blank after base 10 is the gap
  // after it.
  const struct {
    int32_t h, gap;
  } positions[] = {{2, 0}, {w + 2, 1}, {9 * w + 2, 9}, {10 * w + 2, 10}, {11 * w + 2, 10}, {12 * w + 2, 11},
                   {53 * w + 2, 49}, {54 * w, 50}, {54 * w + 1, 50}, {2000, 50}};
  for (const auto& c : positions) EXPECT_EQ(line->PositionAtH(c.h), c.gap) << c.h;
  // Base ranges: the blank after a block's last base is not covered.
  EXPECT_EQ(line->GetBaseRangeRect(3, 12), (VRect{0, 2 * w + 1, r, 13 * w + 1}));
  EXPECT_EQ(line->GetBaseRangeRect(3, 10), (VRect{0, 2 * w + 1, r, 10 * w + 1}));
  EXPECT_EQ(line->GetBaseRangeRect(1, 60), (VRect{0, 1, r, 54 * w + 1}));
  EXPECT_EQ(line->GetBaseRangeRect(40, 70), (VRect{0, 42 * w + 1, r, 54 * w + 1}));
  EXPECT_TRUE(line->GetBaseRangeRect(51, 60).IsEmpty());
  // Below the last line no position.
  EXPECT_EQ(drawObject.PositionAt(VPoint{3 * r + 5, 20}), 0);
  EXPECT_EQ(drawObject.PositionAt(VPoint{r + 1, 2}), 50);
}

TEST_F(EditorLayout, SelectionRegions) {
  SetBases(Bases(120));
  Use(50, 10);
  drawObject.LayoutLines(&sequence, &params);
  RgnHandle region = NewRgn();
  // Bases 41 .. 60 cover the end of line 1 and the start of line 2.
  drawObject.GetSelectionRegion(&sequence, 41, 60, region);
  EXPECT_EQ(region->bounds, (Rect{0, 1, int16_t(2 * r), int16_t(54 * w + 1)}));
  const Rect endOfFirst{2, int16_t(44 * w + 3), 4, int16_t(44 * w + 5)};
  const Rect startOfFirst{2, 3, 4, 5};
  const Rect startOfSecond{int16_t(r + 2), 3, int16_t(r + 4), 5};
  EXPECT_TRUE(RectInRgn(&endOfFirst, region));
  EXPECT_FALSE(RectInRgn(&startOfFirst, region));
  EXPECT_TRUE(RectInRgn(&startOfSecond, region));
  // An insertion point (b < a) and an empty sequence give nothing.
  drawObject.GetSelectionRegion(&sequence, 11, 10, region);
  EXPECT_TRUE(EmptyRgn(region));
  SetBases("");
  drawObject.LayoutLines(&sequence, &params);
  drawObject.GetSelectionRegion(&sequence, 1, 5, region);
  EXPECT_TRUE(EmptyRgn(region));
  EXPECT_EQ(drawObject.PositionAt(VPoint{1, 1}), 0);
  DisposeRgn(region);
}

TEST_F(EditorLayout, CaretAtLineEnds) {
  SetBases(Bases(100));
  Use(50, 10);
  drawObject.LayoutLines(&sequence, &params);
  const CDNALine* first = drawObject.GetFirstLine();
  const CDNALine* second = first->GetNext();
  // The end of a full line that is not the last is drawn by the next line;
  // the very end of the sequence by the last line.
  StartCallRecorder();
  sequence.SetInsertionPoint(50);
  drawObject.ToggleCaret(&sequence);
  EXPECT_TRUE(drawObject.IsCaretShown());
  drawObject.ToggleCaret(&sequence);
  EXPECT_FALSE(drawObject.IsCaretShown());
  sequence.SetInsertionPoint(100);
  drawObject.ToggleCaret(&sequence);
  drawObject.HideCaret(&sequence);
  EXPECT_FALSE(drawObject.IsCaretShown());
  std::vector<RecordedCall> calls = StopCallRecorder();
  std::vector<std::vector<int32_t>> lines;
  for (const RecordedCall& c : calls)
    if (c.name == "LineTo") lines.push_back({c.args[0], c.args[1], c.args[3]});
  // (h, top, bottom): from r - 5 below the line's top.
  const std::vector<std::vector<int32_t>> expected = {
      {1, second->GetTop(), second->GetTop() + r - 5},
      {1, second->GetTop(), second->GetTop() + r - 5},
      {w * 55 + 1, second->GetTop(), second->GetTop() + r - 5},
      {w * 55 + 1, second->GetTop(), second->GetTop() + r - 5},
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(EditorLayout, SiteLabelsShareARowOnlyWhenTenPixelsApart) {
  // Two sites named "ab" (14 pixels wide): 3 columns apart their labels
  // are 7 pixels apart and stack; 4 columns apart, 14 pixels, they share
  // the row.
  Use(50, 0);
  for (const auto& c : std::vector<std::pair<int32_t, int16_t>>{{3, 3}, {4, 2}}) {
    CDNAObj marked;
    marked.IDNAObj();
    const std::string bases = Bases(50);
    marked.SetSequenceText(bases.data(), 50);
    Str255 name;
    PStrFromBytes(name, "ab");
    marked.CreateFeature(kSiteFeatureKind, 10, 11)->Rename(name);
    marked.CreateFeature(kSiteFeatureKind, 10 + c.first, 11 + c.first)->Rename(name);
    drawObject.LayoutLines(&marked, &params);
    const CDNALine* line = drawObject.GetFirstLine();
    ASSERT_EQ(line->CountLineFeatures(), 2);
    EXPECT_EQ(line->GetRowsAbove(), c.second) << c.first;
    EXPECT_EQ(line->GetHeight(), r * (c.second + 1)) << c.first;
    // The labels sit above the text row, which starts r x rows above down.
    const VRect body = line->LineFeatureAtIndex(0)->GetRects().body;
    EXPECT_EQ(body.bottom, r * c.second - 6);
    // A site's name is its hot part: the cursor stays while the mouse is
    // on it, and no drag of bases starts there.
    const VPoint onName{body.top + 2, body.left + 2};
    EXPECT_EQ(line->SetCursorAt(onName), body);
    EXPECT_FALSE(line->CanStartDragAt(onName));
    TLineFeature::Parts parts = line->HitFeatureParts(onName, false);
    EXPECT_TRUE(parts.onName);
    EXPECT_EQ(parts.feature, line->LineFeatureAtIndex(0)->GetFeature());
    const VPoint onText{line->GetBottom() - 2, 200};
    EXPECT_EQ(line->SetCursorAt(onText), (VRect{onText.v, onText.h, onText.v + 2, onText.h + 2}));
    EXPECT_TRUE(line->CanStartDragAt(onText));
    drawObject.FreeLines();
  }
}

TEST_F(EditorLayout, TargetBasesAreGreenAcrossLines) {
  // A target from base 30 to base 120 over lines 1-50, 51-100, 101-150:
  // green from its start to the end of line 1, over line 2, and from the
  // start of line 3 to its stop; with blocks of 10 and without.
  constexpr uint32_t kGreen = 0x00BB00;
  for (int32_t block : {10, 0}) {
    SetBases(Bases(150));
    sequence.SetTarget(30, 120);
    Use(50, block);
    drawObject.LayoutLines(&sequence, &params);
    ASSERT_TRUE(drawObject.GetFirstLine()->HasTarget());
    EraseRect(&world.world()->portRect);
    drawObject.DrawLines(VRect{0, 0, 400, 800}, &sequence, &params);
    for (const CDNALine* line = drawObject.GetFirstLine(); line; line = line->GetNext()) {
      for (int32_t p = line->GetFirstBase(); p <= line->GetLastBase(); ++p) {
        const int32_t d = p - line->GetFirstBase();
        const int32_t column = block > 0 ? d + d / block : d;
        int green = 0;
        for (int32_t v = line->GetTop(); v < line->GetTop() + r; ++v)
          for (int32_t h = 2 + column * w; h < 2 + (column + 1) * w; ++h) green += world.At(h, v) == kGreen;
        EXPECT_EQ(green > 0, p >= 30 && p <= 120) << "block " << block << " base " << p;
      }
    }
  }
}

// Lines laid out one by one, each walking the whole feature list: what
// the drawing object's lines must equal.
std::vector<std::unique_ptr<CDNALine>> ReferenceLines(CDNAObj& sequence, const CDNAEditorParameters& params,
                                                      CDNAEditorDrawObj& drawObject) {
  std::vector<std::unique_ptr<CDNALine>> reference;
  const int32_t n = sequence.GetLength(), perLine = params.GetResiduesPerLine();
  for (int32_t first = 1; first <= n; first += perLine) {
    reference.push_back(std::make_unique<CDNALine>());
    reference.back()->Init(&sequence, &params, &drawObject, first, std::min(first + perLine - 1, n),
                           reference.size() > 1 ? reference[reference.size() - 2].get() : nullptr);
  }
  return reference;
}

// Every line of the drawing object against the reference: its bases,
// place, rows and features with their rectangles. Answers the line
// features compared.
int32_t ExpectLinesAsReference(const CDNAEditorDrawObj& drawObject,
                               const std::vector<std::unique_ptr<CDNALine>>& reference, const std::string& when) {
  int32_t compared = 0;
  const CDNALine* line = drawObject.GetFirstLine();
  for (const auto& expected : reference) {
    EXPECT_NE(line, nullptr) << when;
    if (!line) return compared;
    const std::string where = when + " line " + std::to_string(expected->GetFirstBase());
    EXPECT_EQ(line->GetFirstBase(), expected->GetFirstBase()) << where;
    EXPECT_EQ(line->GetLastBase(), expected->GetLastBase()) << where;
    EXPECT_EQ(line->GetTop(), expected->GetTop()) << where;
    EXPECT_EQ(line->GetBottom(), expected->GetBottom()) << where;
    EXPECT_EQ(line->GetRowsAbove(), expected->GetRowsAbove()) << where;
    EXPECT_EQ(line->GetRowsBelow(), expected->GetRowsBelow()) << where;
    EXPECT_EQ(line->HasTarget(), expected->HasTarget()) << where;
    EXPECT_EQ(line->CountLineFeatures(), expected->CountLineFeatures()) << where;
    if (line->CountLineFeatures() != expected->CountLineFeatures()) return compared;
    for (int32_t i = 0; i < line->CountLineFeatures(); ++i) {
      const TLineFeature* got = line->LineFeatureAtIndex(i);
      const TLineFeature* want = expected->LineFeatureAtIndex(i);
      EXPECT_EQ(got->GetFeature(), want->GetFeature()) << where << " feature " << i;
      EXPECT_EQ(got->GetRects().body, want->GetRects().body) << where << " feature " << i;
      EXPECT_EQ(got->GetRects().second, want->GetRects().second) << where << " feature " << i;
      EXPECT_EQ(got->GetRects().begin, want->GetRects().begin) << where << " feature " << i;
      EXPECT_EQ(got->GetRects().end, want->GetRects().end) << where << " feature " << i;
      ++compared;
    }
    line = line->GetNext();
  }
  EXPECT_EQ(line, nullptr) << when;
  return compared;
}

// Random features over a sequence of n bases: short and long (across many
// lines), overlapping, sites with names of every width, targets, some
// reaching past the sequence, and (when `disorder`) some moved after
// sorting so that the list is out of order.
void AddRandomFeatures(CDNAObj& marked, int32_t n, int32_t count, const std::function<int32_t(int32_t, int32_t)>& pick,
                       bool disorder = true) {
  const uint32_t kinds[] = {kSiteFeatureKind,  kOrfFeatureKind,      kUnderlineFeatureKind,
                            kIgnoreFeatureKind, kJunctionFeatureKind, kTargetFeatureKind};
  // Targets are listed through the sequence's target list.
  marked.SetMaxTargets(int16_t(std::max<int32_t>(count, marked.GetMaxTargets())));
  for (int32_t k = 0; k < count; ++k) {
    const int32_t start = pick(1, n + 5);
    const int32_t length = pick(0, 9) == 0 ? pick(0, n) : pick(0, 30);
    const uint32_t kind = kinds[pick(0, 5)];
    if (kind == kTargetFeatureKind) {
      marked.SetTarget(start, start + length);
      continue;
    }
    TFeature* feature = marked.CreateFeature(kind, start, start + length);
    if (!feature) continue;
    Str255 name;
    PStrFromBytes(name, std::string(size_t(pick(1, 8)), 'M').c_str());
    feature->Rename(name);
    if (disorder && pick(0, 7) == 0) feature->ChangeStart(pick(1, n));
  }
}

TEST_F(EditorLayout, EachLineLaysOutTheFeaturesTheWholeListGivesIt) {
  // The drawing object hands each line only the features that reach into
  // it; the layout must equal lines that each walk the whole feature list.
  std::mt19937 random(20261214);
  const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  int32_t featuresSeen = 0, longSeen = 0, targetsSeen = 0;
  for (int round = 0; round < 40; ++round) {
    CDNAObj marked;
    const int32_t n = pick(1, 1500);
    const int32_t perLine = RandomRound(marked, n, pick);
    AddRandomFeatures(marked, n, pick(0, 60), pick);
    drawObject.LayoutLines(&marked, &params);

    const auto reference = ReferenceLines(marked, params, drawObject);
    featuresSeen += ExpectLinesAsReference(drawObject, reference, "round " + std::to_string(round));
    for (const CDNALine* line = drawObject.GetFirstLine(); line; line = line->GetNext())
      for (int32_t i = 0; i < line->CountLineFeatures(); ++i) {
        const TFeature* f = line->LineFeatureAtIndex(i)->GetFeature();
        longSeen += f->GetStop() - f->GetStart() >= 2 * perLine && line->GetFirstBase() > f->GetStart();
        targetsSeen += f->GetKind() == kTargetFeatureKind;
      }
    drawObject.FreeLines();
  }
  // The rounds did lay out features, among them long ones on lines after
  // the one where they start, and targets.
  EXPECT_GT(featuresSeen, 1000);
  EXPECT_GT(longSeen, 100);
  EXPECT_GT(targetsSeen, 100);
}

TEST_F(EditorLayout, AfterAnEditOnlyTheLinesItReachesAreLaidOutAgainAndTheLayoutIsTheWholeOnes) {
  // Random edits (bases typed, inserted and cut, features made, renamed,
  // moved and removed, the target set), each followed by the editor's
  // update of the lines and by what a screen asks (a point, a base range,
  // the caret, some lines in idle time) in random order. After each edit
  // the lines, once all laid out, equal a whole layout made afresh; edits
  // of the bases lay out again only part of the lines.
  std::mt19937 random(20261215);
  const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  int32_t compared = 0, keptLines = 0, editedLines = 0;
  for (int round = 0; round < 12; ++round) {
    CDNAObj marked;
    int32_t n = pick(200, 3000);
    RandomRound(marked, n, pick);
    // In list order: a list out of order may sort itself again on an
    // edit, which reaches back to the first feature moved.
    AddRandomFeatures(marked, n, pick(0, 80), pick, false);
    drawObject.UpdateLines(&marked, &params);
    (void)drawObject.GetFirstLine();
    for (int edit = 0; edit < 40; ++edit) {
      n = marked.GetLength();
      // Where the edit begins: no line before that base's may change.
      int32_t from = 0;
      switch (pick(0, 5)) {
        case 0:
        case 1: {  // bases in at a gap
          const int32_t at = pick(0, n);
          const int32_t count = pick(0, 3) == 0 ? pick(1, 300) : 1;
          const std::vector<uint8_t> codes(size_t(count), 1);
          marked.SetInsertionPoint(at);
          marked.InsertCodes(codes.data(), count);
          marked.AdjustFeaturesForInsertion(at, count);
          from = at;
          break;
        }
        case 2: {  // bases out
          if (n < 2) continue;
          const int32_t a = pick(0, n - 1), b = std::min(n, a + (pick(0, 3) == 0 ? pick(1, 400) : 1));
          marked.SetSelection(a, b);
          marked.DeleteSelection();
          marked.AdjustFeaturesForDeletion(a, b);
          from = a;
          break;
        }
        case 3: {  // a new feature or target
          AddRandomFeatures(marked, std::max(1, n), 1, pick, false);
          from = -1;
          break;
        }
        case 4: {  // a feature renamed, moved or removed
          const int32_t count = marked.GetFeatureCount();
          if (count == 0) continue;
          TFeature* feature = marked.GetFeatureAt(pick(1, count));
          const int32_t what = pick(0, 2);
          if (what == 0) {
            Str255 name;
            PStrFromBytes(name, std::string(size_t(pick(0, 12)), 'W').c_str());
            feature->Rename(name);
          } else if (what == 1) {
            feature->ChangeStart(pick(1, std::max(1, n)));
          } else if (feature->GetKind() != kTargetFeatureKind) {
            marked.RemoveFeature(feature);
            feature->Free();
          }
          from = -1;
          break;
        }
        default:  // nothing changed
          from = n;
          break;
      }
      const int64_t before = drawObject.GetLinesLaidOut();
      drawObject.UpdateLines(&marked, &params);
      // What a screen asks, in random order and amounts.
      for (int ask = pick(0, 3); ask > 0; --ask) {
        switch (pick(0, 3)) {
          case 0: (void)drawObject.LineAt(VPoint{pick(-20, 3000), pick(0, 500)}); break;
          case 1: (void)drawObject.SelectionRects(&marked, pick(1, std::max(1, n)), pick(1, std::max(1, n))); break;
          case 2:
            marked.SetInsertionPoint(pick(0, marked.GetLength()));
            drawObject.ToggleCaret(&marked);
            break;
          default: (void)drawObject.LayOutSomeLines(pick(1, 40)); break;
        }
      }
      const std::string when = "round " + std::to_string(round) + " edit " + std::to_string(edit);
      const auto reference = ReferenceLines(marked, params, drawObject);
      compared += ExpectLinesAsReference(drawObject, reference, when);
      ASSERT_FALSE(drawObject.HasLinesToLayOut()) << when;
      // The lines an edit of the bases did not reach were kept: laid out
      // once for the whole run, not again after each edit.
      if (from >= 0) editedLines += int32_t(reference.size());
      if (from >= 0) keptLines += int32_t(int64_t(reference.size()) - (drawObject.GetLinesLaidOut() - before));
    }
    drawObject.FreeLines();
  }
  EXPECT_GT(compared, 1000);
  // Edits at random places kept more than a quarter of the lines (a whole
  // layout after each would keep none).
  ASSERT_GT(editedLines, 10000);
  EXPECT_GT(keptLines * 4, editedLines);
}

// ---- the consensus line ---------------------------------------------------------------

struct ConsensusLine : EditorLayout {
  ConsensusLine() {
    results.IASPCRResults();
    const std::string included = "ACGTACGTAC", excluded = "ACGAACGTTC";
    results.SetSequenceText(included.data(), int32_t(included.size()));
    other.IDNAObj();
    other.SetSequenceText(excluded.data(), int32_t(excluded.size()));
    results.ComputeAlleleDifferences(&other);
    params.SetSingleLineLayout();
  }
  CASPCRResults results;
  CDNAObj other;
  CASPConsensusDrawObj consensus{&view};
};

TEST_F(ConsensusLine, MarksUnderTheDifferencesAndTheMarkedColumnFramed) {
  ASSERT_TRUE(consensus.GetConsensusMark(&results, 4));
  ASSERT_FALSE(consensus.GetConsensusMark(&results, 3));
  EXPECT_FALSE(consensus.GetConsensusMark(nullptr, 4));
  consensus.LayoutLines(&results, &params);
  consensus.SetMarkedPosition(3);
  StartCallRecorder();
  consensus.DrawLines(VRect{0, 0, 40, 400}, &results, &params);
  std::vector<RecordedCall> calls = StopCallRecorder();
  std::vector<int32_t> letters, marks, numbers;
  std::vector<std::vector<int32_t>> frames;
  for (const RecordedCall& c : calls) {
    if (c.name == "DrawText" && c.args[1] == 2 * r) letters.push_back(c.args[0]);
    if (c.name == "DrawText" && c.args[1] == 17) marks.push_back(c.args[0]);
    if (c.name == "DrawText" && c.args[1] == 9) numbers.push_back(c.args[0] + c.args[2]);
    if (c.name == "FrameRect") frames.push_back(c.args);
  }
  // The letters start 2 pixels in, one column each.
  ASSERT_EQ(letters.size(), 10u);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(letters[size_t(i)], 2 + i * w);
  // A mark under positions 4 and 9, the ruler's 10 ending at column 10.
  EXPECT_EQ(marks, (std::vector<int32_t>{2 + 3 * w, 2 + 8 * w}));
  EXPECT_EQ(numbers, (std::vector<int32_t>{2 + 10 * w}));
  // The marked column 3: left H + 2w - 2, top V + 2, right H + 3w + 1,
  // bottom V + r + 1, with H = 2 and V = r.
  EXPECT_EQ(frames, (std::vector<std::vector<int32_t>>{{r + 2, 2 + 2 * w - 2, 2 * r + 1, 2 + 3 * w + 1}}));
  // Where the text row's top is not r, the frame still ends one pixel
  // below the row.
  const struct {
    int32_t H, V, w, r, m;
    VRect frame;
  } frameCases[] = {
      {0, 20, 7, 16, 3, VRect{22, 12, 37, 22}},
      {2, 3 * r, w, r, 1, VRect{3 * r + 2, 0, 4 * r + 1, 2 + w + 1}},
      {0, 20, 7, 16, 0, VRect{}},
  };
  for (const auto& c : frameCases)
    EXPECT_EQ(CASPConsensusLine::MarkedColumnFrame(c.H, c.V, c.w, c.r, c.m), c.frame) << c.V << " " << c.m;
  // Without a marked column nothing is framed; without differences no mark.
  consensus.SetMarkedPosition(0);
  results.ComputeAlleleDifferences(nullptr);
  StartCallRecorder();
  consensus.DrawLines(VRect{0, 0, 40, 400}, &results, &params);
  calls = StopCallRecorder();
  for (const RecordedCall& c : calls) {
    EXPECT_NE(c.name, "FrameRect");
    if (c.name == "DrawText") {
      EXPECT_NE(c.args[1], 17);
    }
  }
}

TEST_F(ConsensusLine, SelectionRegionReachesFromTheTopToBelowTheLine) {
  consensus.LayoutLines(&results, &params);
  RgnHandle region = NewRgn();
  consensus.GetSelectionRegion(&results, 3, 5, region);
  EXPECT_EQ(region->bounds, (Rect{0, int16_t(2 * w), int16_t(2 * r + 5), int16_t(5 * w)}));
  consensus.GetSelectionRegion(&results, 4, 3, region);
  EXPECT_TRUE(EmptyRgn(region));
  DisposeRgn(region);
  // No caret on the consensus.
  results.SetInsertionPoint(2);
  consensus.ToggleCaret(&results);
  EXPECT_FALSE(consensus.IsCaretShown());
}

}  // namespace
