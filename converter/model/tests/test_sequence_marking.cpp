/*
 * Checks that search results end up as marks on a sequence: pattern matches as search hits, a
 * repeat as the target, similar regions as ignore features. Each test builds a Sequence from plain
 * letters, runs one marking function and reads back the features, target or selection. Feature and
 * target positions count bases from 1 and include both ends, while a selection counts the gaps
 * between bases from 0, so bases 1..4 are the selection 0..4.
 */
#include "converter/model/sequence/SequenceMarking.h"

#include "converter/model/sequence/DNAObj.h"
#include "converter/model/tests/SequenceCodes.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lets a literal be passed as a Pascal string. A temporary PStr lives until the end of the full
// expression, long enough for the call that uses it.
struct PStr {
  Str255 s;
  explicit PStr(std::string_view text) { PStrFromBytes(s, text); }
};

struct Sequence : CDNAObj {
  explicit Sequence(const std::string& bases) {
    IDNAObj();
    SetSequenceText(bases.data(), int32_t(bases.size()));
    SetInsertionPoint(0);
  }
  // "class start..stop [site name] [hit]" of every listed feature but the primer displays, in list order.
  std::vector<std::string> Marks() const {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= GetFeatureCount(); ++i) {
      const TFeature* f = GetFeatureAt(i);
      if (f->GetKind() == kPrimerDisplayFeatureKind) continue;
      out.push_back(std::string(f->GetClassName()) + " " + std::to_string(f->GetStart()) + ".." +
                    std::to_string(f->GetStop()) + (f->GetKind() == kSiteFeatureKind ? " " + PStrToString(f->GetNameRef()) : "") +
                    (f->IsSearchHit() ? " hit" : ""));
    }
    return out;
  }
};

using Marks = std::vector<std::string>;

TEST(SequenceMarking, PatternMatchesBecomeSearchHitsInStartOrder) {
  const struct {
    const char* pattern;
    const char* name;
    bool all;
    bool made;
    Marks marks;
    int32_t selStart, selEnd;
  } cases[] = {
      {"ACGT", "", false, true, {"TUnderlineFeature 1..4 hit", "TJunctionFeature 5..6"}, 0, 4},
      {"ACGT", "", true, true, {"TUnderlineFeature 1..4 hit", "TJunctionFeature 5..6", "TUnderlineFeature 7..10 hit"}, 0, 4},
      {"acgt", "EcoRI", true, true, {"TSiteFeature 1..2 EcoRI hit", "TJunctionFeature 5..6", "TSiteFeature 7..8 EcoRI hit"}, 0, 4},
      {"GTTT", "", true, true, {"TUnderlineFeature 3..6 hit", "TJunctionFeature 5..6", "TUnderlineFeature 9..12 hit"}, 2, 6},  // 9..12 ends on the last base
      {"ACG", "", true, false, {"TJunctionFeature 5..6"}, 11, 11},
      {"CCCC", "", true, false, {"TJunctionFeature 5..6"}, 11, 11},
  };
  for (const auto& c : cases) {
    Sequence seq("ACGTTTACGTTT");
    // The junction made at 5, 5 is listed as 5..6. It stands for a feature the search did not
    // make, which must keep its place in start order and outlive RemoveSearchHits.
    seq.CreateFeature(kJunctionFeatureKind, 5, 5);
    seq.SetInsertionPoint(11);
    EXPECT_EQ(MarkPatternMatches(seq, PStr(c.pattern).s, 0, PStr(c.name).s, c.all), c.made) << c.pattern;
    EXPECT_EQ(seq.Marks(), c.marks) << c.pattern;
    // The first match is selected even when all are marked. A named match becomes a two-base site,
    // 1..2, yet the selection still spans the whole match, 0..4. With no match the insertion point
    // stays at 11.
    EXPECT_EQ(seq.GetSelectionStart(), c.selStart) << c.pattern;
    EXPECT_EQ(seq.GetSelectionEnd(), c.selEnd) << c.pattern;
    seq.RemoveSearchHits();
    EXPECT_EQ(seq.Marks(), Marks{"TJunctionFeature 5..6"});
  }
}

TEST(SequenceMarking, RepeatBecomesTheTarget) {
  Sequence seq("GGCACACACAGG");
  // Three copies are the minimum asked for, but the target takes in the whole run of four, bases 3
  // to 10.
  EXPECT_TRUE(TargetRepeatRegion(seq, PStr("CA").s, 0, 3));
  int32_t start, stop;
  seq.GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(stop, 10);
  EXPECT_EQ(seq.GetSelectionStart(), 2);
  EXPECT_EQ(seq.GetSelectionEnd(), 10);

  Sequence none("GGCACACACAGG");
  EXPECT_FALSE(TargetRepeatRegion(none, PStr("CA").s, 0, 5));
  EXPECT_EQ(none.CountTargets(), 0);

  // A repeat that ends the sequence.
  Sequence last("GGCACACACA");
  EXPECT_TRUE(TargetRepeatRegion(last, PStr("CA").s, 0, 4));
  last.GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(stop, 10);
}

TEST(SequenceMarking, SimilarRegionsBecomeIgnoreFeatures) {
  Sequence seq("AAAACCCCGGGGAAAACCCCGG");
  const auto other = CodesOf("TTCCCCTT");
  int32_t steps = 0;
  // Returning false lets the scan go on. At fraction 1.0 all four bases of a window must agree, so
  // only the two CCCC stretches are marked.
  EXPECT_TRUE(MarkSimilarRegions(seq, other, 4, 1.0, [&](int32_t total, int32_t) {
    EXPECT_EQ(total, 22);
    ++steps;
    return false;
  }));
  EXPECT_EQ(steps, 19);  // the windows at 1 .. 19
  EXPECT_EQ(seq.Marks(), (Marks{"TIgnoreFeature 5..8", "TIgnoreFeature 17..20"}));
  EXPECT_FALSE(MarkSimilarRegions(seq, CodesOf("TTTTTTTT"), 4, 1.0, nullptr));

  // A sequence the same as the other, each one window long, is marked whole.
  Sequence same("ACGTTGCAAC");
  EXPECT_TRUE(MarkSimilarRegions(same, CodesOf("ACGTTGCAAC"), 10, 1.0, nullptr));
  EXPECT_EQ(same.Marks(), (Marks{"TIgnoreFeature 1..10"}));
}

}  // namespace
