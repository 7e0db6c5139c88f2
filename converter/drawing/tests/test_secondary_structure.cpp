// The secondary-structure drawings: where an oligo folds onto itself and
// how two oligos face each other (worked out by hand from the rules in
// SecondaryStructure.h), what each block draws where (the QuickDraw call
// recorder), which blocks each kind of results gives, and a few pixels.
#include "converter/drawing/SecondaryStructure.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/tests/KindResultsKit.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kind_kit::Make;
using kind_kit::Oligo;
using kind_kit::PStr;

// A line segment as the recorder gives it: from (h, v) to (h, v).
using Segment = std::array<int32_t, 4>;

std::vector<Segment> Lines(const std::vector<RecordedCall>& calls) {
  std::vector<Segment> lines;
  for (const RecordedCall& c : calls)
    if (c.name == "LineTo") lines.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
  return lines;
}

// Texts drawn: pen position and width.
using Placed = std::array<int32_t, 3>;

std::vector<Placed> Texts(const std::vector<RecordedCall>& calls) {
  std::vector<Placed> texts;
  for (const RecordedCall& c : calls)
    if (c.name == "DrawText") texts.push_back({c.args[0], c.args[1], c.args[2]});
  return texts;
}

// A bracket over the columns centred at x1 and x2: up from the feet to the
// crossbar, across, and down again.
std::vector<Segment> Bracket(int32_t x1, int32_t x2, int32_t feet, int32_t crossbar) {
  return {{x1, feet, x1, crossbar}, {x1, crossbar, x2, crossbar}, {x2, crossbar, x2, feet}};
}

std::vector<Segment> Join(std::vector<std::vector<Segment>> parts) {
  std::vector<Segment> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The width of a title in geneva 9 bold.
int32_t TitleWidth(const std::string& title) {
  TextFont(geneva);
  TextSize(9);
  TextFace(bold);
  const PStr text(title);
  const int32_t width = StringWidth(text.s);
  TextFace(normal);
  return width;
}

// Monaco 12: 7 pixels a letter, 13 a line, so a 120-high block has its
// self-pairing baseline at top + 66, the dimer's lines at top + 54 and
// top + 66.
constexpr int32_t kW = 7;

struct Structures : ::testing::Test {
  Structures() { view.IView(nullptr, nullptr, kNoIdentifier, Rect{0, 0, 360, 460}); }
  std::vector<RecordedCall> Record(const std::function<void()>& draw) {
    StartCallRecorder();
    draw();
    return StopCallRecorder();
  }
  TestWorld world{32, Rect{0, 0, 360, 460}};
  TView view;
};

TEST(SecondaryStructure, ComplementaryPairsAreUpperCaseWatsonCrick) {
  const struct {
    char x, y;
    bool pairs, gc;
  } cases[] = {
      {'A', 'T', true, false}, {'T', 'A', true, false}, {'C', 'G', true, true}, {'G', 'C', true, true},
      {'A', 'A', false, false}, {'G', 'T', false, false}, {'a', 't', false, false}, {'c', 'G', false, false},
      {'N', 'N', false, false}, {'U', 'A', false, false}, {'A', 'U', false, false}, {'S', 'S', false, false},
  };
  for (const auto& c : cases) {
    bool gc = !c.gc;
    EXPECT_EQ(CStructureDrawBase::IsComplementaryPair(c.x, c.y, gc), c.pairs) << c.x << c.y;
    EXPECT_EQ(gc, c.gc) << c.x << c.y;
  }
  PStr text("ACGTT");
  CStructureDrawBase::ReversePString(text.s);
  EXPECT_EQ(PStrToString(text.s), "TTGCA");
}

TEST(SecondaryStructure, SelfPairingFindsTheLongestStemAndTheBestPairedFold) {
  const struct {
    const char* oligo;
    CSelfPairing expected;
  } cases[] = {
      // No centre at all: the first centre 5 exceeds n - 4.
      {"ACGTACGT", {0, 0, 0}},
      {"ACGTACGTA", {0, 0, 0}},  // centre 5 exists but pairs nothing
      // Folds completely at centre 5.
      {"AAAAGCTTTT", {5, 0, 5}},
      // l = 1 and 2 pair at centre 5; centre 6 has no pair.
      {"GGGGCCCCAA", {5, 1, 5}},
      // Centre 5 pairs only at l = 2; centre 6 pairs at l = 0 and 2: the
      // longer run stays the first one found, the more pairs win below.
      {"GCGTAGCCAA", {5, 2, 6}},
      // Centres 6 and 7 both pair twice in a run of two: the lower wins.
      {"GGGTAATTTTGA", {6, 0, 6}},
      // Lower case pairs with nothing.
      {"aaaagctttt", {0, 0, 0}},
      {"", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const CSelfPairing got = CStructureDrawBase::FindSelfPairing(PStr(c.oligo).s);
    EXPECT_EQ(got.stemCentre, c.expected.stemCentre) << c.oligo;
    EXPECT_EQ(got.stemStart, c.expected.stemStart) << c.oligo;
    EXPECT_EQ(got.pairingCentre, c.expected.pairingCentre) << c.oligo;
  }
}

TEST(SecondaryStructure, DimerOffsetTakesTheLastBestWindow) {
  const struct {
    const char *a, *b;
    int32_t offset, score;
  } cases[] = {
      // TACG against CGTA, GTAA, TAAC, AACT, AACT: one pair from the second
      // window on, the last of them wins.
      {"TCAATACG", "CGTAACTT", 0, 1},
      {"CGTAACTT", "TCAATACG", 4, 3},
      {"TACCAC", "TAGGATGGG", -1, 3},
      // No pair anywhere: the last window still sets the offset.
      {"AAAAAAAA", "GGGGGGGGG", -1, 0},
      // Too short for a window: nothing.
      {"ACG", "TTTT", 0, 0},
      {"TTTT", "ACG", 0, 0},
      {"", "", 0, 0},
  };
  for (const auto& c : cases) {
    const CDimerOffset got = CStructureDrawBase::FindBestDimerOffset(PStr(c.a).s, PStr(c.b).s);
    EXPECT_EQ(got.offset, c.offset) << c.a << " " << c.b;
    EXPECT_EQ(got.score, c.score) << c.a << " " << c.b;
  }
}

TEST_F(Structures, SelfPairingBlockDrawsTitleOligoAndBrackets) {
  CSecondaryStructureDrawObj draw(&view, nullptr, 120);
  const int32_t title = TitleWidth("Forward Primer");
  const struct {
    const char* oligo;
    int32_t top;
    std::vector<Segment> lines;
  } cases[] = {
      // Centre 5 (between columns 5 and 6, centres 51 and 58): five
      // nested brackets above, feet on the line's top (monaco 12's ascent
      // 11 above the baseline: 66 - 11 = 55), crossbars from 47 up; the
      // same five below, feet at 68, crossbars from 76 down.
      {"AAAAGCTTTT", 0,
       Join({Bracket(51, 58, 55, 47), Bracket(44, 65, 55, 43), Bracket(37, 72, 55, 39), Bracket(30, 79, 55, 35),
             Bracket(23, 86, 55, 31), Bracket(51, 58, 68, 76), Bracket(44, 65, 68, 80), Bracket(37, 72, 68, 84),
             Bracket(30, 79, 68, 88), Bracket(23, 86, 68, 92)})},
      // Stem from l = 1; below, the unpaired l = 0 is passed over.
      {"GGGGCCCCAA", 120,
       Join({Bracket(44, 65, 175, 167), Bracket(37, 72, 175, 163), Bracket(44, 65, 188, 196),
             Bracket(37, 72, 188, 200)})},
      // The stem at centre 5, the pairs of centre 6 below.
      {"GCGTAGCCAA", 0, Join({Bracket(37, 72, 55, 47), Bracket(58, 65, 68, 76), Bracket(44, 79, 68, 80)})},
      // No fold: the text alone.
      {"ACGTACGT", 0, {}},
      {"A", 0, {}},
  };
  for (const auto& c : cases) {
    const auto calls = Record([&] { draw.DrawOligoStructure(PStr("Forward Primer").s, PStr(c.oligo).s, c.top); });
    EXPECT_EQ(Lines(calls), c.lines) << c.oligo;
    const int32_t n = int32_t(std::string(c.oligo).size());
    EXPECT_EQ(Texts(calls), (std::vector<Placed>{{4, c.top + 10, title}, {20, c.top + 66, n * kW}})) << c.oligo;
  }
  EXPECT_EQ(draw.GetLineHeightUsed(), 13);
}

TEST_F(Structures, DimerBlockAlignsByTheBetterSearchAndMarksEveryPair) {
  CSecondaryStructureDrawObj draw(&view, nullptr, 120);
  const int32_t title = TitleWidth("Primer Dimer");
  // A thin A-T mark reaches 5 below the upper baseline, a G-C mark 4.
  const auto bond = [](int32_t x, bool gc) { return Segment{x, 55, x, gc ? 58 : 59}; };
  const struct {
    const char *forward, *reverse;
    int32_t x1, x2;
    std::vector<Segment> bonds;
  } cases[] = {
      // The second search scores 3 against 1: line 1 moves right by 4.
      {"TCAATACG", "TTCAATGC", 48, 20, {bond(51, false), bond(65, false), bond(72, false)}},
      // Equal scores keep the first search's alignment (line 1 right by 1).
      {"TACCAC", "GGGTAGGAT", 27, 20, {bond(30, false), bond(44, true), bond(58, false), bond(65, true)}},
      // A forward oligo too short for a window: no shift.
      {"ACG", "TTTT", 20, 20, {bond(23, false)}},
      // Nothing pairs.
      {"AAAAAAAA", "CCCCCCCC", 20, 20, {}},
  };
  for (const auto& c : cases) {
    PStr copy(c.reverse);
    const auto calls = Record([&] { draw.DrawDimer(PStr("Primer Dimer").s, PStr(c.forward).s, copy.s, 0); });
    // The caller's copy is reversed in place.
    std::string reversed(c.reverse);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(PStrToString(copy.s), reversed);
    EXPECT_EQ(Lines(calls), c.bonds) << c.forward << " " << c.reverse;
    const int32_t n1 = int32_t(std::string(c.forward).size()), n2 = int32_t(reversed.size());
    EXPECT_EQ(Texts(calls), (std::vector<Placed>{{4, 10, title}, {c.x1, 54, n1 * kW}, {c.x2, 66, n2 * kW}}))
        << c.forward << " " << c.reverse;
  }
}

TEST_F(Structures, PrimerAndProbeTestsDrawOnlyTheOligosTyped) {
  CSecondaryStructureDrawObj primers(&view, nullptr, 120);
  CSecondaryStructMGBDrawObj probes(&view, nullptr, 120);
  EXPECT_EQ(primers.GetHeight(), 360);
  EXPECT_EQ(probes.GetHeight(), 360);
  const std::string forward = "GATTACAGATTACAG", reverse = "CTGTAATCTG";
  const int32_t fw = int32_t(forward.size()) * kW, rw = int32_t(reverse.size()) * kW;
  // Title tops, with the forward oligo, the reverse one or both.
  const struct {
    bool probe;
    const char *first, *second;
    std::vector<int32_t> titleTops;
    std::vector<int32_t> oligoWidths;
  } cases[] = {
      {false, forward.c_str(), "", {10}, {fw}},
      {false, "", reverse.c_str(), {130}, {rw}},
      {false, forward.c_str(), reverse.c_str(), {10, 130, 250}, {fw, rw, fw, rw}},
      {false, "", "", {}, {}},
      // The probes have no dimer block.
      {true, forward.c_str(), reverse.c_str(), {10, 130}, {fw, rw}},
      {true, "", reverse.c_str(), {130}, {rw}},
  };
  const VRect area{0, 0, 360, 460};
  for (const auto& c : cases) {
    const auto calls = Record([&] {
      if (c.probe) probes.DrawProbeTestStructures(area, PStr(c.first).s, PStr(c.second).s);
      else primers.DrawPrimerTestStructures(area, PStr(c.first).s, PStr(c.second).s);
    });
    std::vector<int32_t> titleTops, oligoWidths;
    for (const Placed& t : Texts(calls)) {
      if (t[0] == 4) titleTops.push_back(t[1]);
      else oligoWidths.push_back(t[2]);
    }
    EXPECT_EQ(titleTops, c.titleTops) << c.probe << " '" << c.first << "' '" << c.second << "'";
    EXPECT_EQ(oligoWidths, c.oligoWidths) << c.probe << " '" << c.first << "' '" << c.second << "'";
  }
}

TEST_F(Structures, PixelsShowBracketsAndBolderGCBonds) {
  CSecondaryStructureDrawObj draw(&view, nullptr, 120);
  Rect all{0, 0, 360, 460};
  EraseRect(&all);
  // AAAAGCTTTT folds at centre 5; TACCAC against GGGTAGGAT gives an A-T
  // bond at column 30 and a G-C bond at 44 in the dimer block at 240.
  draw.DrawPrimerTestStructures(VRect{0, 0, 360, 460}, PStr("AAAAGCTTTT").s, PStr("GGGTAGGAT").s);
  EXPECT_EQ(world.At(51, 47), 0u);   // innermost crossbar above
  EXPECT_EQ(world.At(40, 31), 0u);   // outermost crossbar above
  EXPECT_EQ(world.At(40, 92), 0u);   // outermost crossbar below
  EXPECT_EQ(world.At(40, 29), 0xFFFFFFu);  // nothing beyond it
  // The feet stop short of the letters: a clear row above the capitals
  // (57 to 65) and below them, at each foot.
  for (int32_t x : {23, 30, 37, 44, 51, 58, 65, 72, 79, 86}) {
    EXPECT_EQ(world.At(x, 55), 0u) << x;
    EXPECT_EQ(world.At(x, 56), 0xFFFFFFu) << x;
    EXPECT_EQ(world.At(x, 67), 0xFFFFFFu) << x;
  }
  // GGGTAGGAT does not fold: nothing between the reverse block's title and
  // its oligo.
  EXPECT_EQ(world.At(40, 152), 0xFFFFFFu);
  Rect clear{240, 0, 360, 460};
  EraseRect(&clear);
  PStr copy("GGGTAGGAT");
  draw.DrawDimer(PStr("Primer Dimer").s, PStr("TACCAC").s, copy.s, 240);
  // Just below the upper line (baseline 294, capitals only): the A-T mark
  // one pixel wide, the G-C mark two.
  EXPECT_EQ(world.At(30, 295), 0u);
  EXPECT_EQ(world.At(31, 295), 0xFFFFFFu);
  EXPECT_EQ(world.At(44, 295), 0u);
  EXPECT_EQ(world.At(45, 295), 0u);
}

// ---- the kinds ----------------------------------------------------------------------------

// Records the self-pairing blocks a kind draws.
template <class Kind>
struct Capture : Kind {
  using Kind::Kind;
  void DrawOligoStructure(ConstStr255Param title, ConstStr255Param oligo, int32_t top) override {
    blocks.emplace_back(PStrToString(title), PStrToString(oligo), top);
    Kind::DrawOligoStructure(title, oligo, top);
  }
  std::vector<std::tuple<std::string, std::string, int32_t>> blocks;
};

using Blocks = std::vector<std::tuple<std::string, std::string, int32_t>>;

// The template's oligos (KindResultsKit): forward 101..120, probe 131..150,
// reverse 161..180 read as its reverse complement.
const std::string kForward = "GATTACAGATTACAGATTAC";
const std::string kProbe = "CAGTCAGTCAGTCAGTCAGT";
const std::string kReverse = "TTTTTAAAAACCCCCGGGGG";

// The tops of the dimer titles drawn (a dimer block is no self-pairing
// block), found by the width of the title at h 4.
std::vector<int32_t> TitleTops(const std::vector<RecordedCall>& calls, const std::string& title) {
  const int32_t width = TitleWidth(title);
  std::vector<int32_t> tops;
  for (const Placed& t : Texts(calls))
    if (t[0] == 4 && t[2] == width) tops.push_back(t[1] - 10);
  return tops;
}

TEST_F(Structures, PCRKindDrawsTheSelectedPairWithItsTails) {
  auto results = Make(&CPCRResults::IPCRResults);
  results->AddPair(new CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr));
  Capture<CSecondaryStructureDrawObj> draw(&view, results.get());
  EXPECT_EQ(draw.GetHeight(), 255);
  // No entry selected: nothing at all.
  auto calls = Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
  EXPECT_TRUE(Texts(calls).empty());
  EXPECT_TRUE(draw.blocks.empty());
  results->SelectPair(1);
  results->SetPrimerTails(PStr("GC").s, PStr("AT").s);
  calls = Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
  EXPECT_EQ(draw.blocks, (Blocks{{"Forward Primer", "GC" + kForward, 0}, {"Reverse Primer", "AT" + kReverse, 85}}));
  EXPECT_EQ(TitleTops(calls, "Primer Dimer"), std::vector<int32_t>{170});
}

TEST_F(Structures, EveryKindDrawsItsBlocksInOrder) {
  const std::string taqMan = "TaqMan\xA8 Probe", taqManMGB = "TaqMan\xA8 MGB Probe";
  {
    auto results = Make(&CTaqManResults::ITaqManResults);
    results->AddPair(new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr));
    results->SelectPair(1);
    Capture<CTaqManSecondaryStructureDrawObj> draw(&view, results.get());
    EXPECT_EQ(draw.GetHeight(), 340);
    const auto calls = Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
    EXPECT_EQ(draw.blocks,
              (Blocks{{"Forward Primer", kForward, 0}, {taqMan, kProbe, 85}, {"Reverse Primer", kReverse, 170}}));
    EXPECT_EQ(TitleTops(calls, "Primer Dimer"), std::vector<int32_t>{255});
  }
  {
    auto results = Make(&CTaqManMGBResults::ITaqManMGBResults);
    results->AddPair(new CTaqManMGBSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr));
    results->SelectPair(1);
    Capture<CTaqManMGBSecondaryStructureDrawObj> draw(&view, results.get());
    EXPECT_EQ(draw.GetHeight(), 340);
    const auto calls = Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
    EXPECT_EQ(draw.blocks,
              (Blocks{{"Forward Primer", kForward, 0}, {taqManMGB, kProbe, 85}, {"Reverse Primer", kReverse, 170}}));
    EXPECT_EQ(TitleTops(calls, "Primer Dimer"), std::vector<int32_t>{255});
  }
  {
    // Outer 101..180, inner 131..150 and 151..160 (AAAAAAAAAA).
    auto results = Make(&CNestedPCRResults::INestedPCRResults);
    const CPrimerPair outer(Oligo(101, 120), Oligo(161, 180), nullptr);
    const CPrimerPair inner(Oligo(131, 150), Oligo(151, 160), nullptr);
    results->AddPair(new CNestedPCRSet(outer, inner));
    results->SelectPair(1);
    Capture<CNestedSecondaryStructureDrawObj> draw(&view, results.get());
    EXPECT_EQ(draw.GetHeight(), 510);
    const auto calls = Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
    EXPECT_EQ(draw.blocks, (Blocks{{"External Forward Primer", kForward, 0},
                                   {"Internal Forward Primer", kProbe, 85},
                                   {"Internal Reverse Primer", "TTTTTTTTTT", 170},
                                   {"External Reverse Primer", kReverse, 255}}));
    EXPECT_EQ(TitleTops(calls, "External Primer Dimer"), std::vector<int32_t>{340});
    EXPECT_EQ(TitleTops(calls, "Internal Primer Dimer"), std::vector<int32_t>{425});
  }
  {
    // A forward and a reverse sequencing primer: each drawn by its own
    // direction in the one block.
    auto results = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
    results->AddPair(new CSequencingPrimer(Oligo(101, 120), nullptr, nullptr));
    results->AddPair(new CSequencingPrimer(nullptr, Oligo(161, 180), nullptr));
    Capture<CSequencingPrimerSecondaryStructureDrawObj> draw(&view, results.get());
    EXPECT_EQ(draw.GetHeight(), 170);
    results->SelectPair(1);
    Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
    results->SelectPair(2);
    Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
    EXPECT_EQ(draw.blocks, (Blocks{{"Sequencing Primer", kForward, 0}, {"Sequencing Primer", kReverse, 0}}));
  }
  {
    // The MGB probes of a plain pair.
    auto results = Make(&CPCRResults::IPCRResults);
    results->AddPair(new CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr));
    results->SelectPair(1);
    Capture<CSecondaryStructMGBDrawObj> draw(&view, results.get());
    EXPECT_EQ(draw.GetHeight(), 255);
    Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
    EXPECT_EQ(draw.blocks, (Blocks{{"Probe 1", kForward, 0}, {"Probe 2", kReverse, 85}}));
  }
}

TEST_F(Structures, MultiplexReadsEachPairFromItsOwnSequence) {
  auto results = Make(&CMultiplexPCRResults::IMultiplexPCRResults);
  // The second sequence is the template's bases 101..300: its 1..20 is the
  // template's forward site, its 61..80 the reverse one.
  CDNAObj* second = results->AddSequence();
  const std::string bases = kind_kit::Template().substr(100, 200);
  second->SetSequenceText(bases.data(), int32_t(bases.size()));
  results->SetCurrentSequence(0);
  results->SetNumAmplicons(3);
  CMultiplexPrimerPair first(Oligo(101, 120), Oligo(161, 180), nullptr, 0, 0);
  CMultiplexPrimerPair other(Oligo(1, 20), Oligo(61, 80), nullptr, 1, 1);
  CMultiplexPrimerPair third(Oligo(131, 150), Oligo(161, 180), nullptr, 0, 2);
  CMultiplexPrimerSet working(3);
  working.InsertByAmpliconIndex(&first);
  working.InsertByAmpliconIndex(&other);
  working.InsertByAmpliconIndex(&third);
  results->AddPair(new CMultiplexPrimerSet(working));
  results->SelectPair(1);
  Capture<CMultiplexSecondaryStructureDrawObj> draw(&view, results.get());
  // Three amplicons: six blocks.
  EXPECT_EQ(draw.GetHeight(), 6 * 85);
  const auto calls = Record([&] { draw.Draw(VRect{0, 0, 360, 460}); });
  EXPECT_EQ(draw.blocks, (Blocks{{"Forward Primer #1", kForward, 0},
                                 {"Reverse Primer #1", kReverse, 85},
                                 {"Forward Primer #2", kForward, 170},
                                 {"Reverse Primer #2", kReverse, 255},
                                 {"Forward Primer #3", kProbe, 340},
                                 {"Reverse Primer #3", kReverse, 425}}));
  // No dimers.
  EXPECT_TRUE(TitleTops(calls, "Primer Dimer").empty());
}

}  // namespace
