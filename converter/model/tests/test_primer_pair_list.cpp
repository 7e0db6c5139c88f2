/*
 * Tests a growing list of primer pairs that deletes its pairs on removal: growth, lookup by
 * penalty or position, filtering by junction and scoring. Pairs that count their own destruction
 * show which were freed and when. A helper fills a list from penalties and keeps the raw pointers,
 * so that order and identity can be compared.
 */
#include "converter/model/search/PrimerPairList.h"

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/params/SearchRegions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pair that counts its destruction.
struct CountedPair : CPrimerPair {
  // The counter must outlive the pair, since the destructor writes to it. Each primer has 20
  // bases.
  CountedPair(int32_t forwardStart, int32_t reverseStart, double penalty, int* deaths)
      : CPrimerPair(new CPrimerCandidate(forwardStart, forwardStart + 19, 60, 50),
                    new CPrimerCandidate(reverseStart, reverseStart + 19, 60, 50), nullptr),
        fDeaths(deaths) {
    SetPenalty(penalty);
  }
  ~CountedPair() override { ++*fDeaths; }
  int* fDeaths;
};

struct ListOf {
  // Forward primers start at 1, 101, 201 and so on, with the reverse 50 further, so each amplicon
  // has 70 bases.
  explicit ListOf(std::vector<double> penalties, int32_t capacity = 50) : list(capacity) {
    int32_t start = 1;
    for (double p : penalties) {
      pairs.push_back(new CountedPair(start, start + 50, p, &deaths));
      list.Append(pairs.back());
      start += 100;
    }
  }
  // Runs before the members are destroyed, so the counter is still there when the pairs die. A
  // list that a test has already emptied goes through DeleteAll again with a count of 0.
  ~ListOf() { list.DeleteAll(); }
  int deaths = 0;
  CPrimerPairList list;
  std::vector<CPrimerPair*> pairs;
};

TEST(PrimerPairList, GrowsByFiftyKeepingOrder) {
  ListOf l(std::vector<double>(51, 1.0));
  EXPECT_EQ(l.list.GetCapacity(), 100);
  EXPECT_EQ(l.list.GetCount(), 51);
  for (int32_t i = 0; i < 51; ++i) EXPECT_EQ(l.list.GetAt(i), l.pairs[size_t(i)]);
  ListOf empty({}, 0);
  EXPECT_EQ(empty.list.GetCapacity(), 0);
  empty.list.Append(new CountedPair(1, 100, 0, &empty.deaths));
  EXPECT_EQ(empty.list.GetCapacity(), 50);

  // Many appends: the capacity counts in steps of 50, the slots past the
  // count stay empty, and the pairs keep their order.
  ListOf many(std::vector<double>(5001, 1.0));
  // 5001 pairs need 101 steps of 50, which is 5050, so slot 5049 is the last one.
  EXPECT_EQ(many.list.GetCapacity(), 5050);
  EXPECT_EQ(many.list.GetSlotValue(5049), 0u);
  for (int32_t i = 0; i < 5001; i += 97) EXPECT_EQ(many.list.GetAt(i), many.pairs[size_t(i)]);
  many.list.DeleteAll();
  EXPECT_EQ(many.list.GetCapacity(), 5050);
}

TEST(PrimerPairList, BestWorstAndIndexes) {
  ListOf l({5.0, 3.0, 3.0, 7.0});
  // Best indexes are 0-based, and the first of two equal penalties wins.
  EXPECT_EQ(l.list.GetBestIndex(), 1);
  EXPECT_EQ(l.list.GetWorstPair(), l.pairs[3]);
  ListOf ties({7.0, 7.0});
  EXPECT_EQ(ties.list.GetWorstPair(), ties.pairs[0]);
  ListOf huge({1e8, 2e7});
  // The search starts from a bound that neither penalty beats, so it falls back to 0 although 2e7
  // is the smaller. An empty list gives 0 too.
  EXPECT_EQ(huge.list.GetBestIndex(), 0);
  ListOf negative({-1.0, -3.0});
  EXPECT_EQ(negative.list.GetWorstPair(), nullptr);
  ListOf none({});
  EXPECT_EQ(none.list.GetBestIndex(), 0);
  EXPECT_EQ(none.list.GetWorstPair(), nullptr);

  // IndexOf is 1-based, and 0 means that the pair is not in the list.
  EXPECT_EQ(l.list.IndexOf(l.pairs[2]), 3);
  EXPECT_EQ(l.list.IndexOf(ties.pairs[0]), 0);
  EXPECT_EQ(none.list.IndexOf(l.pairs[0]), 0);
}

TEST(PrimerPairList, FindPairContaining) {
  int deaths = 0;
  CPrimerPairList list(50);
  list.Append(new CountedPair(121, 300, 0, &deaths));
  list.Append(new CountedPair(101, 200, 0, &deaths));
  // The span tested runs from forward start to reverse start: 121..300 for the first pair, so 120
  // falls to the second. 301 is refused although it lies inside the reverse primer 300..319.
  EXPECT_EQ(list.FindPairContaining(120), 1);
  EXPECT_EQ(list.FindPairContaining(200), 0);  // the reverse start is inside
  EXPECT_EQ(list.FindPairContaining(301), -1);
  list.DeleteAll();
  EXPECT_EQ(deaths, 2);
}

TEST(PrimerPairList, RemoveDeleteAndRelease) {
  ListOf l({1, 2, 3, 4});
  l.list.RemovePair(l.pairs[1]);
  EXPECT_EQ(l.deaths, 1);
  ASSERT_EQ(l.list.GetCount(), 3);
  EXPECT_EQ(l.list.GetAt(0), l.pairs[0]);
  EXPECT_EQ(l.list.GetAt(1), l.pairs[2]);
  EXPECT_EQ(l.list.GetAt(2), l.pairs[3]);
  int other = 0;
  CountedPair stranger(1, 100, 0, &other);
  // A pair that is not in the list must be left alone; this one is on the stack and could not be
  // deleted.
  l.list.RemovePair(&stranger);
  EXPECT_EQ(l.list.GetCount(), 3);

  l.list.DeleteAll();
  EXPECT_EQ(l.deaths, 4);
  EXPECT_EQ(l.list.GetCount(), 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(l.list.GetSlotValue(i), CPrimerPairList::kDeletedMarker);

  // Release: the candidates belong to someone else and survive.
  CPrimerCandidate forward(1, 20, 60, 50), reverse(101, 120, 60, 50);
  CPrimerPairList borrowed(2);
  borrowed.Append(new CPrimerPair(&forward, &reverse, nullptr));
  // One candidate serves as both reverse primer and probe, which works because the pointers are
  // dropped before the pairs are deleted.
  borrowed.Append(new CTaqManSet(&forward, &reverse, &reverse, nullptr));
  borrowed.ReleaseAndDeleteAll();
  EXPECT_EQ(borrowed.GetCount(), 0);
  EXPECT_EQ(forward.GetStart(), 1);
}

TEST(PrimerPairList, KeepJunctionPairsDeletesTheOthers) {
  ListOf l({1, 2, 3, 4});  // forward starts 1, 101, 201, 301; reverse 50 further
  CSearchRegions none;
  // CoversJunction is false when there are no junctions, so without this exception the call would
  // empty the list.
  l.list.KeepJunctionPairs(none);
  EXPECT_EQ(l.list.GetCount(), 4);
  EXPECT_EQ(l.list.GetCapacity(), 50);

  CSearchRegions regions;
  regions.AddJunction(110);  // inside the second pair's forward primer
  regions.AddJunction(305);  // inside the fourth pair's forward primer
  l.list.KeepJunctionPairs(regions);
  EXPECT_EQ(l.list.GetCapacity(), 100);
  ASSERT_EQ(l.list.GetCount(), 2);
  EXPECT_EQ(l.list.GetAt(0), l.pairs[1]);
  EXPECT_EQ(l.list.GetAt(1), l.pairs[3]);
  EXPECT_EQ(l.deaths, 2);
}

TEST(PrimerPairList, ComputePenaltiesScoresEveryPair) {
  ListOf l({0, 0});
  CPCRParamRecord p;
  p.SetDefaults();
  p.fOptimalPrimerTm = 60.0;
  p.fOptimalPrimerLength = 20;
  p.fMinAmpliconLength = 100;
  p.fMaxAmpliconLength = 2000;
  l.list.ComputePenalties(CPenaltyParams(0, 0, 0, 0, 1, 0, 0), p);
  // The term is not clamped at zero: 70 - 100 = -30, so an amplicon below the minimum lowers the
  // penalty.
  EXPECT_EQ(l.list.GetAt(0)->GetPenalty(), -30.0);  // amplicon 70
  EXPECT_EQ(l.list.GetAt(1)->GetPenalty(), -30.0);
}

}  // namespace
