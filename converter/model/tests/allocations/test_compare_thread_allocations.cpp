// An allocation refused on a compare thread ends that thread's share of the
// search and is raised on the search's own thread, once every share has
// ended; the engine then searches again as a new one. The allocations are
// refused by this program's own operator new (ReplacedAllocator.h), on
// compute threads only, as a memory that ran out refuses them.
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/tests/SearchWorkloads.h"
#include "converter/model/tests/allocations/ReplacedAllocator.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// An engine that starts refusing compare threads' allocations as its
// pairing begins, when the scans are done.
class RefusingEngine : public CPrimerEngine {
 public:
  using CPrimerEngine::CPrimerEngine;
  bool refuseAtPairing = false;
  int64_t allowed = 0;
  void Run(const CPenaltyParams* weights, const CPCRParamRecord* params, const CSearchRegions* regions,
           CPrimerPairList* pairs, CSearchStatistics* statistics) override {
    PrepareRun(params, regions, statistics);
    fPenaltyParams = weights;
    fPairs = pairs;
    const CandidateListsScope lists(*this);
    FindForwardCandidates();
    FindReverseCandidates();
    if (refuseAtPairing) replaced_allocator::RefuseOnComputeThreads(allowed);
    MatchPrimers();
  }
};

struct Found {
  std::vector<int32_t> starts;  // forward and reverse start of every pair
  CSearchStatistics statistics;
};

Found Search(RefusingEngine& engine, const CPCRParamRecord& p) {
  const CPenaltyParams w = [] {
    CPenaltyParams weights;
    weights.SetDNAPCRDefaults();
    return weights;
  }();
  const CSearchRegions r;
  CPrimerPairList pairs(250);
  Found found;
  engine.Run(&w, &p, &r, &pairs, &found.statistics);
  for (int32_t i = 0; i < pairs.GetCount(); ++i) {
    found.starts.push_back(pairs.GetAt(i)->GetForwardStart());
    found.starts.push_back(pairs.GetAt(i)->GetReverseStart());
  }
  pairs.DeleteAll();
  return found;
}

TEST(CompareThreadAllocations, ARefusedAllocationEndsTheSearchOnItsOwnThread) {
  const int32_t length = 3000;
  const std::vector<uint8_t> codes = search_workloads::RandomCodes(length, 61);
  CPCRParamRecord p;
  p.SetDNAPCRDefaults();
  search_workloads::MakeComparesUnableToReject(p);  // every candidate reaches the pairing
  RefusingEngine one(codes.data(), length);
  one.SetCompareThreads(1);
  const Found expected = Search(one, p);
  ASSERT_GT(expected.starts.size(), 100u);

  const struct Case {
    const char* what;
    bool atPairing;
    int64_t allowed;
  } cases[] = {
      {"the first allocation of the scans' compare threads", false, 0},
      {"one in the middle of the scans", false, 40},
      {"the first of the pairing's compare threads", true, 0},
      {"one in the middle of the pairing", true, 20},
  };
  for (const Case& c : cases) {
    RefusingEngine engine(codes.data(), length);
    engine.SetCompareThreads(4);
    engine.refuseAtPairing = c.atPairing;
    if (!c.atPairing) replaced_allocator::RefuseOnComputeThreads(c.allowed);
    EXPECT_THROW(Search(engine, p), std::bad_alloc) << c.what;
    EXPECT_GT(replaced_allocator::StopRefusing(), 0) << c.what;
    // Nothing is left in flight: the same engine searches again.
    engine.refuseAtPairing = false;
    const Found again = Search(engine, p);
    EXPECT_EQ(again.starts, expected.starts) << c.what;
    EXPECT_EQ(again.statistics, expected.statistics) << c.what;
  }
}

}  // namespace
