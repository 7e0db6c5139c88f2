// The Map page's drawings: the feature map's scale, ruler, curves and band,
// the site labels' rows, the features drawn on the map (the QuickDraw call
// recorder), and the primer-pair map of ordinary pairs and of multiplex
// sets. Expected numbers are worked out by hand from the layout rules in
// FeatureMap.h and PairMap.h.
#include "converter/drawing/FeatureLines.h"
#include "converter/drawing/FeatureMap.h"
#include "converter/drawing/PairMap.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/tests/KindResultsKit.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kind_kit::Make;
using kind_kit::Oligo;
using kind_kit::PStr;

using Segment = std::array<int32_t, 4>;

std::vector<Segment> Lines(const std::vector<RecordedCall>& calls) {
  std::vector<Segment> lines;
  for (const RecordedCall& c : calls)
    if (c.name == "LineTo") lines.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
  return lines;
}

// Texts drawn: pen h, pen v.
std::vector<std::array<int32_t, 2>> Texts(const std::vector<RecordedCall>& calls) {
  std::vector<std::array<int32_t, 2>> texts;
  for (const RecordedCall& c : calls)
    if (c.name == "DrawText") texts.push_back({c.args[0], c.args[1]});
  return texts;
}

std::vector<RecordedCall> Record(const std::function<void()>& draw) {
  StartCallRecorder();
  draw();
  return StopCallRecorder();
}

TEST(FeatureMapScale, TickStepsAndRulerNumbers) {
  const struct {
    double p;
    int32_t step;
  } steps[] = {{1.0, 50}, {4.0, 50}, {0.5, 100}, {0.4999, 250}, {0.25, 250}, {0.1, 500},
               {0.05, 1000}, {0.0499, 5000}, {0.0, 5000}};
  for (const auto& c : steps) EXPECT_EQ(feature_map::TickStep(c.p), c.step) << c.p;

  // 1000 bases over a 1004-pixel view: p = 1, a number every 50 bases from
  // 50 to 950, none at 0 or at the end; labels 6 pixels a digit.
  const auto digits = [](int32_t n) { return int32_t(std::to_string(n).size()) * 6; };
  const double p = feature_map::PixelsPerBase(1004 - 4, 1000);
  const auto all = feature_map::RulerMarks(1000, p, feature_map::TickStep(p), 0, 1004, digits);
  ASSERT_EQ(all.size(), 19u);
  EXPECT_EQ(all.front().position, 50);
  EXPECT_EQ(all.front().x, 52);
  EXPECT_EQ(all.front().labelLeft, 46);
  EXPECT_EQ(all.back().position, 950);
  // An area that only the label of 100 (x 102, 94 .. 110) reaches: 500's
  // tick lies outside and its label too, so both are skipped.
  const auto some = feature_map::RulerMarks(1000, p, 50, 108, 109, digits);
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].position, 100);
  EXPECT_TRUE(feature_map::RulerMarks(0, 0.0, 5000, 0, 1000, digits).empty());
}

TEST(FeatureMapScale, ProfilesScalesBandAndClicks) {
  // A 135-high map: value 100 at 10, 0 at 130; the scale's ticks stand
  // where the values 100, 75, 50, 25 and 0 are drawn.
  EXPECT_EQ(feature_map::ScaleTicks(135), (std::array<int32_t, 5>{10, 40, 70, 100, 130}));
  for (int32_t k = 0; k < 5; ++k)
    EXPECT_EQ(feature_map::ProfileV(135, 100 - 25 * k), feature_map::ScaleTicks(135)[size_t(k)]) << k;
  // The band at 64 x: past 16 bits, where it is drawn.
  const double p = 64.0;
  EXPECT_EQ(feature_map::SelectionBand(p, 600, 700), (VRect{20, 38402, 92, 44802}));
  EXPECT_EQ(feature_map::BaseAtH(p, 38402), 600);
  EXPECT_EQ(feature_map::BaseAtH(0.0, 500), 0);
}

TEST(MapLabels, RowsConflictsAndThirtyTwoBitSlots) {
  CDNAObj sequence;
  sequence.IDNAObj();
  sequence.ResetFeatureRows();
  const struct {
    int32_t centre, width, baseline;
  } placed[] = {
      {100, 40, 64}, {110, 40, 54}, {120, 40, 44}, {300, 40, 64},
      // 80 .. 121 ends where 121 .. 162 begins: touching is no conflict.
      {142, 40, 64},
      // A wrapped 16-bit slot would put this past every other label.
      {40000, 40, 64}, {40010, 40, 54},
  };
  for (const auto& c : placed) EXPECT_EQ(sequence.PlaceMapLabel(c.centre, c.width), c.baseline) << c.centre;
  EXPECT_EQ(sequence.MapLabel(0, 3).left, 39980);
  EXPECT_EQ(sequence.MapLabel(0, 3).right, 40021);
  // Six rows taken by labels a pixel apart: the seventh overlaps on row 0
  // and is not remembered.
  sequence.ResetFeatureRows();
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(sequence.PlaceMapLabel(500 + row, 20), 64 - 10 * row);
  EXPECT_EQ(sequence.PlaceMapLabel(506, 20), 64);
  EXPECT_EQ(sequence.MapLabel(0, 1).left, -1);
}

struct MapFixture : ::testing::Test {
  MapFixture() {
    parent.IView(nullptr, nullptr, kNoIdentifier, VRect{0, 0, 300, 1100});
    view.IView(nullptr, &parent, kNoIdentifier, VRect{0, 0, 135, 1004});
    params.IPCRParams();
    params.SetDefaults();
  }
  TestWorld world{32, Rect{0, 0, 300, 1100}};
  TView parent;
  TView view;
  CPCRParams params;
  std::unique_ptr<CPCRResults> results = Make(&CPCRResults::IPCRResults, std::string(1000, 'A'));

  // A feature of a kind the sequence lists as it makes it.
  TFeature* Add(uint32_t kind, int32_t start, int32_t stop) { return results->CreateFeature(kind, start, stop); }
};

TEST_F(MapFixture, OrfArrowsAndTrianglesInBothFrames) {
  CFeatureMapDrawObj map(&view, results.get(), &params);
  const struct {
    bool forward;
    int32_t stop;  // from 100 at 1 pixel a base
    std::vector<Segment> outline;
  } cases[] = {
      // 15 bases: 14 pixels, a triangle.
      {true, 114, {{100, 80, 100, 75}, {100, 75, 114, 80}, {114, 80, 100, 85}, {100, 85, 100, 80}}},
      {false, 114, {{114, 80, 114, 75}, {114, 75, 100, 80}, {100, 80, 114, 85}, {114, 85, 114, 80}}},
      // 30 bases: 29 pixels, an arrow with a 20-pixel head.
      {true,
       129,
       {{100, 80, 100, 75}, {100, 75, 109, 75}, {109, 75, 109, 70}, {109, 70, 129, 80}, {129, 80, 109, 90},
        {109, 90, 109, 85}, {109, 85, 100, 85}, {100, 85, 100, 80}}},
      {false,
       129,
       {{129, 80, 129, 75}, {129, 75, 120, 75}, {120, 75, 120, 70}, {120, 70, 100, 80}, {100, 80, 120, 90},
        {120, 90, 120, 85}, {120, 85, 129, 85}, {129, 85, 129, 80}}},
  };
  for (const auto& c : cases) {
    auto* orf = static_cast<TOrfFeature*>(results->CreateFeature(kOrfFeatureKind, 100, c.stop));
    orf->SetForward(c.forward);
    const auto lines = Lines(Record([&] { DrawFeatureOnMap(*orf, map, 0, 1.0); }));
    EXPECT_EQ(lines, c.outline) << c.forward << ' ' << c.stop;
    results->RemoveFeature(orf);
    delete orf;
  }
}

TEST_F(MapFixture, FeaturesLabelsAndBandPastSixteenBitsAtTheirPlaces) {
  // A 64 x map of 1000 bases: 64,000 pixels, of which the view shows the
  // part from 40,000 (the parent shifts it left).
  view.SetFrame(VRect{0, -40000, 135, 24004});
  CFeatureMapDrawObj map(&view, results.get(), &params);
  map.SetSize(VPoint{135, 64004});
  ASSERT_EQ(map.GetPixelsPerBase(), 64.0);
  Add(kUnderlineFeatureKind, 630, 640);  // x 40322 .. 40962
  TFeature* site = Add(kSiteFeatureKind, 640, 640);
  site->SetName(PStr("EcoRI").s);
  results->SetShowTmPlot(false);
  const auto calls = Record([&] { map.Draw(VRect{0, 40000, 135, 41700}); });
  bool framed = false;
  for (const RecordedCall& c : calls)
    if (c.name == "FrameRect" && c.args == std::vector<int32_t>{72, 322, 90, 962}) framed = true;
  EXPECT_TRUE(framed);
  map.UseMonaco9();
  const int32_t w = map.StringWidth(site->GetNameRef());
  const auto texts = Texts(calls);
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::array<int32_t, 2>{962 - w / 2, 64}), texts.end());
  EXPECT_EQ(results->MapLabel(0, 0).left, 40962 - w / 2);
  // The ruler inside the area only: 650 at 41602; 600 at 38402 and 700 at
  // 44802 lie outside.
  EXPECT_EQ(map.GetRulerNumbersDrawn(), 1);
}

// Selecting a pair moves the primer features (listed first, made before
// any pair) to the pair without sorting the list again: at 16 x, the map's
// part far left of the pair still shows its features.
TEST_F(MapFixture, FeaturesLeftOfAMovedPrimerFeatureAreDrawn) {
  view.SetFrame(VRect{0, 0, 135, 16004});
  CFeatureMapDrawObj map(&view, results.get(), &params);
  map.SetSize(VPoint{135, 16004});
  ASSERT_EQ(map.GetPixelsPerBase(), 16.0);
  Add(kIgnoreFeatureKind, 10, 40)->SetColor(RGBColor{0, 0, 0});  // x 162 .. 642
  results->AddPair(kind_kit::WithFigures(new CPrimerPair(Oligo(700, 719), Oligo(900, 919), nullptr), 1.0));
  results->SelectPair(1);
  ASSERT_EQ(results->GetFeatureAt(1)->GetStart(), 700);
  results->SetShowTmPlot(false);
  map.Draw(VRect{0, 0, 135, 1000});
  // The ignore region paints v 72 to 90 from its start.
  EXPECT_EQ(world.At(166, 80), 0x000000u);
  EXPECT_EQ(world.At(158, 80), 0xFFFFFFu);
}

TEST_F(MapFixture, EmptySequenceDrawsItsLineAndEndMarksOnly) {
  results = Make(&CPCRResults::IPCRResults, "");
  CFeatureMapDrawObj map(&view, results.get(), &params);
  map.SetSize(VPoint{135, 1004});
  EXPECT_EQ(map.GetPixelsPerBase(), 0.0);
  const auto lines = Lines(Record([&] { map.Draw(VRect{0, 0, 135, 1004}); }));
  EXPECT_EQ(lines, (std::vector<Segment>{{2, 120, 1001, 120}, {2, 116, 2, 124}, {1002, 116, 1002, 124}}));
  map.SelectPairAtPoint(VPoint{50, 500});
  EXPECT_EQ(results->GetSelectedPairIndex(), 0);
}

TEST_F(MapFixture, CurvesSkipTheLastPrimerLengthAndScalesLabelTheirValues) {
  std::vector<int16_t> tm(1000, 75);
  results->SetTmProfile(tm.data());
  results->SetShowTmPlot(true);
  CFeatureMapDrawObj map(&view, results.get(), &params);
  map.SetSize(VPoint{135, 1004});
  const auto lines = Lines(Record([&] { map.Draw(VRect{0, 0, 135, 1004}); }));
  // Columns 2 .. 999 give bases 2 .. 999 (p = 1); those from the length
  // less the optimal primer length on are not drawn.
  const int32_t cut = 1000 - params.GetOptimalPrimerLength();
  EXPECT_EQ(map.GetCurveColumnsDrawn(), cut - 2);
  int32_t atValue = 0;
  for (const Segment& s : lines)
    if (s[3] == feature_map::ProfileV(135, 75) && s[2] > 2) ++atValue;
  EXPECT_EQ(atValue, cut - 2);
  // Before the search is done no curve.
  results->SetStatus(CStatus::eWaiting);
  Record([&] { map.Draw(VRect{0, 0, 135, 1004}); });
  EXPECT_EQ(map.GetCurveColumnsDrawn(), 0);
  // The Tm scale shows anyway; its 75 label's baseline is 3 below 75's v.
  CTmAxisDrawObj axis(&view, results.get(), &params);
  axis.SetSize(VPoint{135, 30});
  const auto texts = Texts(Record([&] { axis.Draw(VRect{0, 0, 135, 30}); }));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[1], (std::array<int32_t, 2>{2, feature_map::ProfileV(135, 75) + 3}));
}

// ---- pair maps

TEST(PairMapLayout, LabelsTheirLimitsAndHits) {
  using pair_map::Label;
  const auto labels = [](std::vector<int32_t> widths) {
    std::vector<Label> out;
    for (int32_t w : widths) out.push_back(Label{0, 0, 0, w, false, "", {}});
    return out;
  };
  // Forward start at 5: its 30-wide label would start left of 2.
  std::vector<Label> base = labels({30, 30, 40, 40, 36});
  pair_map::PlacePairLabels(5, 900, 24, 11, 1000, pair_map::LabelRule{}, base);
  EXPECT_EQ(base[0].left, 2);
  EXPECT_EQ(base[1].left, 901);
  EXPECT_EQ(base[2].left, 2);
  EXPECT_EQ(base[3].left, 901);
  EXPECT_EQ(base[4].left, 452 - 18);
  EXPECT_EQ(base[4].baseline, 9);
  // A reverse label past the right edge ends there even over the forward
  // label; pushed right of its forward label where there is room.
  std::vector<Label> tight = labels({30, 30, 40, 40, 36});
  pair_map::PlacePairLabels(990, 995, 24, 11, 1000, pair_map::LabelRule{}, tight);
  EXPECT_EQ(tight[0].left, 960);
  EXPECT_EQ(tight[1].left, 970);
  std::vector<Label> pushed = labels({30, 30, 40, 40, 36});
  pair_map::PlacePairLabels(100, 101, 24, 11, 1000, pair_map::LabelRule{}, pushed);
  EXPECT_EQ(pushed[1].left, 104);  // 70 + 30 + 4
  // Inner labels: left limit 0, the reverse label not pushed.
  std::vector<Label> inner = labels({30, 30, 40, 40, 36});
  pair_map::PlacePairLabels(5, 110, 6, 11, 1000, pair_map::LabelRule{0, false, true, {6, 11, 8, 13, 25}}, inner);
  EXPECT_EQ(inner[0].left, 0);
  EXPECT_EQ(inner[1].left, 111);
  // Hits: left and top inside, right and bottom outside; a Tm label one
  // line height high.
  const struct {
    int32_t v, h;
    int16_t column;
  } hits[] = {{9, 70, 1},  {18, 99, 1},  {19, 70, 0}, {8, 70, 0},  {18, 104, 6}, {18, 100, 0},
              {24, 60, 3}, {34, 99, 3},  {35, 60, 0}, {23, 60, 0}, {5, 100, 11}};
  for (const auto& c : hits) EXPECT_EQ(pair_map::ColumnAt(pushed, 11, VPoint{c.v, c.h}), c.column) << c.v << ',' << c.h;
}

struct PairMapFixture : ::testing::Test {
  PairMapFixture() {
    parent.IView(nullptr, nullptr, kNoIdentifier, VRect{0, 0, 400, 1100});
    view.IView(nullptr, &parent, kNoIdentifier, VRect{0, 0, 400, 1002});
  }
  TestWorld world{32, Rect{0, 0, 400, 1100}};
  TView parent;
  TView view;
};

TEST_F(PairMapFixture, RowsBarsLabelsAndClicksOfOrdinaryPairs) {
  auto r = Make(&CPCRResults::IPCRResults, std::string(1000, 'A'));
  r->AddPair(kind_kit::WithFigures(new CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr), 3.0, true));
  r->AddPair(kind_kit::WithFigures(new CPrimerPair(Oligo(500, 501), Oligo(700, 720), nullptr), 1.0));
  r->AddPair(kind_kit::WithFigures(new CPrimerPair(Oligo(3, 22), Oligo(980, 999), nullptr), 2.0));
  r->RebuildRows();
  r->GetSortedRowList()->SortByColumn(1);
  CPPMapDrawObj map(&view, r.get());
  EXPECT_EQ(map.SetWidth(1002), 120);
  const auto calls = Record([&] { map.Draw(VRect{0, 0, 120, 1002}); });
  const auto lines = Lines(calls);
  // Row 1 is pair 3 (forward start 3): its amplicon line at y 24 from 4.
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{4, 24, 999, 24}), lines.end());
  // Row 2, pair 1; row 3, pair 2 whose 2-base forward primer still gets a
  // bar from 501 to 502.
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{501, 102, 502, 102}), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{0, 39, 1000, 39}), lines.end());
  // Every label drawn is found again by the hit test, under its column.
  map.SelectPairAt(50, 0);
  EXPECT_EQ(r->GetSelectedPairIndex(), 1);
  const auto texts = Texts(calls);
  ASSERT_EQ(texts.size(), 15u);
  EXPECT_EQ(texts[0], (std::array<int32_t, 2>{2, 19}));  // "3" pushed to 2
  const int16_t columns[5] = {1, 6, 3, 8, 11};
  for (size_t k = 0; k < texts.size(); ++k)
    EXPECT_EQ(map.FindSortColumnAt(VPoint{texts[k][1] - 1, texts[k][0]}, 0), columns[k % 5]) << k;
  // The band of the selected pair (row 2) over its amplicon.
  map.UpdateSelectionHighlight(VPoint{});
  EXPECT_EQ(map.GetSelectionRect(), (VRect{40, 101, 80, 181}));
  EXPECT_EQ(map.SnapToRow(95), 80);
}

// Three entries of each kind over the 600-base template (1 pixel a base on
// a 602-pixel view): every label drawn is found again by the hit test under
// one of the kind's columns, and the rows are the kind's height apart.
TEST_F(PairMapFixture, EveryKindDrawsItsLabelsWhereItsHitTestFindsThem) {
  using kind_kit::WithFigures;
  auto taqman = Make(&CTaqManResults::ITaqManResults);
  auto nested = Make(&CNestedPCRResults::INestedPCRResults);
  auto sequencing = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t f = 101 + 10 * k;
    taqman->AddPair(WithFigures(new CTaqManSet(Oligo(f, f + 19), Oligo(f + 300, f + 319), Oligo(f + 100, f + 119),
                                               nullptr),
                                double(k)));
    nested->AddPair(new CNestedPCRSet(CPrimerPair(Oligo(f, f + 19), Oligo(f + 400, f + 419), nullptr),
                                      CPrimerPair(Oligo(f + 100, f + 119), Oligo(f + 250, f + 269), nullptr)));
    sequencing->AddPair(WithFigures(k == 1 ? new CSequencingPrimer(nullptr, Oligo(f + 300, f + 321), nullptr)
                                           : new CSequencingPrimer(Oligo(f, f + 19), nullptr, nullptr),
                                    double(k)));
  }
  const struct {
    CPCRResults* results;
    std::function<std::unique_ptr<CPPMapDrawObj>(CPCRResults*)> make;
    int32_t rowHeight;
    size_t labelsPerRow;
    std::vector<int16_t> columns;
  } kinds[] = {
      {taqman.get(), [&](CPCRResults* r) { return std::make_unique<CTaqManPPMapDrawObj>(&view, r); }, 60, 6,
       {1, 11, 3, 13, 8, 6}},
      {nested.get(), [&](CPCRResults* r) { return std::make_unique<CNestedPCRPPMapDrawObj>(&view, r); }, 80, 10,
       {1, 16, 3, 18, 21, 6, 11, 8, 13, 25}},
      {sequencing.get(), [&](CPCRResults* r) { return std::make_unique<CSequencingPrimerPPMapDrawObj>(&view, r); },
       40, 2, {1, 3}},
  };
  for (const auto& kind : kinds) {
    kind.results->RebuildRows();
    std::unique_ptr<CPPMapDrawObj> map = kind.make(kind.results);
    EXPECT_EQ(map->SetWidth(602), 3 * kind.rowHeight);
    const auto texts = Texts(Record([&] { map->Draw(VRect{0, 0, 3 * kind.rowHeight, 602}); }));
    ASSERT_EQ(texts.size(), 3 * kind.labelsPerRow) << kind.rowHeight;
    std::vector<int16_t> found;
    for (const auto& t : texts) {
      const int16_t column = map->FindSortColumnAt(VPoint{t[1] - 1, t[0]}, 0);
      EXPECT_NE(std::find(kind.columns.begin(), kind.columns.end(), column), kind.columns.end())
          << kind.rowHeight << " at " << t[0] << ',' << t[1];
      found.push_back(column);
    }
    // Each row's labels name all of the kind's columns.
    for (int16_t column : kind.columns) EXPECT_EQ(std::count(found.begin(), found.end(), column), 3) << column;
  }
}

TEST_F(PairMapFixture, EmptyListAndEmptySequence) {
  for (const std::string& bases : {std::string(1000, 'A'), std::string()}) {
    auto r = Make(&CPCRResults::IPCRResults, bases);
    if (!bases.empty()) r->RebuildRows();
    CPPMapDrawObj map(&view, r.get());
    EXPECT_EQ(map.SetWidth(1002), 100);
    const auto calls = Record([&] { map.Draw(VRect{0, 0, 100, 1002}); });
    EXPECT_EQ(Texts(calls), (std::vector<std::array<int32_t, 2>>{{2, 11}}));
    EXPECT_TRUE(Lines(calls).empty());
    map.SelectPairAt(10, 10);
    EXPECT_EQ(r->GetSelectedPairIndex(), 0);
    EXPECT_EQ(map.FindSortColumnAt(VPoint{10, 10}, 0), 0);
  }
}

TEST_F(PairMapFixture, ListsPastSixteenBitsOfEntriesDrawTheirRows) {
  auto r = Make(&CPCRResults::IPCRResults, std::string(1000, 'A'));
  for (int32_t i = 0; i < 33'000; ++i) r->AddPair(new CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr));
  r->RebuildRows();
  CPPMapDrawObj map(&view, r.get());
  EXPECT_EQ(map.SetWidth(1002), 40 * 33'000);
  Record([&] { map.Draw(VRect{1'000'000, 0, 1'000'080, 1002}); });
  EXPECT_EQ(map.GetRowsDrawn(), 3);  // rows 25001 .. 25003
}

// Two sets of two amplicons, amplicon 1 of each on the second sequence:
// rows of 80 pixels, only the shown sequence's sub-rows drawn; a click in
// a sub-row selects that amplicon of the row's set.
TEST_F(PairMapFixture, MultiplexRowsShowTheShownSequencesAmplicons) {
  auto r = Make(&CMultiplexPCRResults::IMultiplexPCRResults);
  CDNAObj* second = r->AddSequence();
  const std::string bases = kind_kit::Template();
  second->SetSequenceText(bases.data(), int32_t(bases.size()));
  r->SetCurrentSequence(0);
  r->SetNumAmplicons(2);
  std::vector<std::unique_ptr<CMultiplexPrimerPair>> members;
  for (int32_t k = 0; k < 2; ++k) {
    CMultiplexPrimerSet working(2);
    for (int16_t j = 0; j < 2; ++j) {
      const int32_t f = 101 + 200 * j + 10 * k;
      members.push_back(std::make_unique<CMultiplexPrimerPair>(Oligo(f, f + 19), Oligo(f + 100, f + 119), nullptr,
                                                               j, j));
      working.InsertByAmpliconIndex(members.back().get());
    }
    r->AddPair(new CMultiplexPrimerSet(working));
  }
  r->RebuildRows();
  CMultiplexPCRPPMapDrawObj map(&view, r.get());
  EXPECT_EQ(map.SetWidth(602), 160);
  const auto texts = Texts(Record([&] { map.Draw(VRect{0, 0, 160, 602}); }));
  // Five labels of amplicon 0 a row; amplicon 1 lies on the other sequence.
  ASSERT_EQ(texts.size(), 10u);
  for (const auto& t : texts) {
    EXPECT_LT((t[1] - 1) % 80, 40) << t[1];  // in sub-row 0
    const int16_t column = map.FindSortColumnAt(VPoint{t[1] - 1, t[0]}, 0);
    EXPECT_TRUE(column == 1 || column == 6 || column == 3 || column == 8 || column == 11) << column;
  }
  map.SelectPairAt(90, 150);  // row 2, sub-row 0, over 111 .. 230
  EXPECT_EQ(r->GetSelectedPairIndex(), r->GetSortedRowList()->GetRowAt(2));
  r->SetCurrentSequence(1);
  map.SetWidth(602);
  const auto other = Texts(Record([&] { map.Draw(VRect{0, 0, 160, 602}); }));
  ASSERT_EQ(other.size(), 10u);
  for (const auto& t : other) EXPECT_GE((t[1] - 1) % 80, 40) << t[1];  // in sub-row 1
}

TEST(PairMapLayout, MultiplexSubRowsOfTheShownSequenceOnly) {
  const pair_map::Scale scale = pair_map::ScaleFor(1002, 1000);
  const std::vector<pair_map::Amplicon> amplicons = {{0, 0, 100, 300}, {1, 1, 100, 300}, {2, 0, 500, 800}};
  const struct {
    int32_t current, v, h;
    std::vector<int16_t> chosen;
  } cases[] = {
      {0, 130, 200, {0}},     // row 2 (120 .. 239), sub-row 0: 120 .. 160
      {0, 160, 200, {0}},     // both ends belong to a sub-row
      {0, 200, 200, {}},      // sub-row 1 lies on the other sequence
      {1, 200, 200, {1}},
      {0, 220, 801, {2}},     // X(800) = 801, included
      {0, 220, 802, {}},
      {0, 240, 101, {0}},     // row 3's first sub-row
  };
  for (const auto& c : cases)
    EXPECT_EQ(pair_map::AmpliconsAt(amplicons, scale, 120, c.current, c.v, c.h), c.chosen) << c.v << ',' << c.h;
  EXPECT_EQ(pair_map::AmpliconY(120, 2, 1), 184);
  EXPECT_EQ(pair_map::PairY(80, 2, 20), 144);
  EXPECT_EQ(pair_map::InnerPairY(80, 2), 106);
  EXPECT_EQ(pair_map::ProbeY(60, 1), 33);
}

}  // namespace
