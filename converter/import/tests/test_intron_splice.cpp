// An entry's introns cut out of its bases: each at its place in the entry,
// introns that overlap or touch joined into one cut, the kept bases, the
// junctions where exons meet and the places of stretches in the
// transcript; introns off the entry refused.
#include "converter/import/IntronSplice.h"

#include "platform/classlib/base/Failure.h"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

namespace {

using Stretch = std::pair<int32_t, int32_t>;

// The positions of the entry (1..length) that lie in no intron.
std::vector<uint8_t> KeptPositions(const std::vector<CImportIntron>& introns, int32_t length) {
  std::vector<uint8_t> kept;
  for (int32_t p = 1; p <= length; ++p) {
    bool cut = false;
    for (const CImportIntron& intron : introns) cut = cut || (intron.first <= p && p <= intron.last);
    if (!cut) kept.push_back(uint8_t(p));
  }
  return kept;
}

TEST(IntronSplice, EachIntronIsCutAtItsPlaceInTheEntry) {
  constexpr int32_t kLength = 40;
  struct Case {
    const char* what;
    std::vector<CImportIntron> introns;  // as the source gives them: by ascending stop
    std::vector<CImportIntron> cuts;
    std::vector<int32_t> junctions;
  } cases[] = {
      {"none", {}, {}, {}},
      {"one", {{11, 20}}, {{11, 20}}, {10}},
      {"two", {{6, 10}, {21, 25}}, {{6, 10}, {21, 25}}, {5, 15}},
      {"three", {{3, 4}, {10, 12}, {30, 31}}, {{3, 4}, {10, 12}, {30, 31}}, {2, 7, 24}},
      {"one reaching the last base", {{6, 10}, {31, 40}}, {{6, 10}, {31, 40}}, {5}},
      {"one from the first base", {{1, 5}, {21, 25}}, {{1, 5}, {21, 25}}, {15}},
      {"two that touch", {{11, 15}, {16, 20}}, {{11, 20}}, {10}},
      {"two that overlap", {{11, 18}, {15, 20}}, {{11, 20}}, {10}},
      {"one inside another", {{13, 15}, {11, 20}}, {{11, 20}}, {10}},
      {"a later stop beginning earlier", {{21, 25}, {11, 30}}, {{11, 30}}, {10}},
      {"one base between two", {{11, 15}, {17, 20}}, {{11, 15}, {17, 20}}, {10, 11}},
  };
  std::vector<uint8_t> bases(kLength);
  std::iota(bases.begin(), bases.end(), uint8_t(1));  // base p holds p
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CIntronSplice splice(c.introns, kLength);
    ASSERT_EQ(splice.GetCuts().size(), c.cuts.size());
    for (size_t i = 0; i < c.cuts.size(); ++i) {
      EXPECT_EQ(splice.GetCuts()[i].first, c.cuts[i].first);
      EXPECT_EQ(splice.GetCuts()[i].last, c.cuts[i].last);
    }
    EXPECT_EQ(splice.HasCuts(), !c.introns.empty());
    const std::vector<uint8_t> kept = KeptPositions(c.introns, kLength);
    ASSERT_EQ(splice.GetTranscriptLength(), int32_t(kept.size()));
    std::vector<uint8_t> transcript(kept.size());
    splice.CopyTranscript(bases.data(), transcript.data());
    EXPECT_EQ(transcript, kept);
    EXPECT_EQ(splice.Junctions(), c.junctions);
    // A junction lies between two bases that were apart in the entry.
    for (const int32_t j : c.junctions) EXPECT_LT(transcript[size_t(j - 1)] + 1, transcript[size_t(j)]) << j;
  }
}

TEST(IntronSplice, StretchesKeepTheirFirstAndLastKeptBases) {
  // 40 bases, introns 6..10 and 21..25: the transcript holds 1..5, 11..20
  // and 26..40 of the entry as its bases 1..5, 6..15 and 16..30.
  const std::vector<CImportIntron> introns = {{6, 10}, {21, 25}};
  const CIntronSplice splice(introns, 40);
  struct Case {
    Stretch given;
    bool kept;
    Stretch placed;
  } cases[] = {
      {{1, 5}, true, {1, 5}},       {{11, 20}, true, {6, 15}},  {{26, 40}, true, {16, 30}},
      {{1, 40}, true, {1, 30}},     {{8, 22}, true, {6, 15}},   {{3, 8}, true, {3, 5}},
      {{22, 30}, true, {16, 20}},   {{6, 10}, false, {}},       {{21, 21}, false, {}},
      {{0, 0}, true, {0, 0}},       {{30, 22}, true, {20, 15}}, {{5, 11}, true, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.given.first << ".." << c.given.second);
    Stretch s = c.given;
    EXPECT_EQ(splice.MapStretch(s.first, s.second), c.kept);
    EXPECT_EQ(s, c.kept ? c.placed : c.given) << "a stretch cut whole is left as it was";
  }
}

TEST(IntronSplice, IntronsOffTheEntryAreRefused) {
  const std::vector<std::vector<CImportIntron>> refused = {
      {{0, 5}}, {{10, 9}}, {{35, 41}}, {{11, 20}, {30, 41}}, {{-3, -1}}};
  for (const std::vector<CImportIntron>& introns : refused) {
    SCOPED_TRACE(testing::Message() << introns.back().first << ".." << introns.back().last);
    try {
      CIntronSplice splice(introns, 40);
      ADD_FAILURE();
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), paramErr);
    }
  }
  // The whole entry is one intron: nothing is kept, and no junction marks it.
  const std::vector<CImportIntron> whole = {{1, 40}};
  const CIntronSplice all(whole, 40);
  EXPECT_EQ(all.GetTranscriptLength(), 0);
  EXPECT_TRUE(all.Junctions().empty());
}

}  // namespace
