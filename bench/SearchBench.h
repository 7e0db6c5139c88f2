// The registry of the engine benchmarks: one benchmark per engine, workload
// and template size, each reporting what its search did.
#pragma once

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/search/CandidateChecks.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/tests/SearchWorkloads.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class Workload { kDefaults, kFullWork, kFullCompare, kPlantedRepeats };

inline const char* WorkloadName(Workload w) {
  switch (w) {
    case Workload::kDefaults: return "Defaults";
    case Workload::kFullWork: return "FullWork";
    case Workload::kFullCompare: return "FullCompare";
    case Workload::kPlantedRepeats: return "PlantedRepeats";
  }
  return "";
}

// The parameter changes of a workload.
inline void AdjustForWorkload(Workload w, CPCRParamRecord& p) {
  if (w == Workload::kFullWork) search_workloads::MakeComparesUnableToReject(p);
  if (w == Workload::kFullCompare) search_workloads::MakeComparesRejectOnlyWholeCopies(p);
}

// How one benchmark makes and runs its engine.
struct EngineSetup {
  CPCRParamRecord params;
  CPenaltyParams weights;
  CSearchRegions regions;
  std::function<std::unique_ptr<CPrimerEngine>(const uint8_t* codes, int32_t length)> make;
  // The search itself; Run with the setup's figures when empty.
  std::function<void(CPrimerEngine&, const EngineSetup&, CPrimerPairList&, CSearchStatistics&)> run;
};

// Comparison threads given to every engine (0: the machine's cores).
inline int32_t& BenchCompareThreads() {
  static int32_t threads = 1;
  return threads;
}
inline void SetBenchCompareThreads(int32_t threads) { BenchCompareThreads() = threads; }

// Registers "<base>_<workload>[_under100kept]/<size>". few tells whether the
// workload keeps fewer than 100 pairs at that size; the benchmark fails
// when the search disagrees.
inline void RegisterSearch(const std::string& base, Workload workload, int32_t size, bool few,
                           std::function<EngineSetup(Workload)> makeSetup) {
  const std::string name =
      base + "_" + WorkloadName(workload) + (few ? "_under100kept" : "") + "/" + std::to_string(size);
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    const std::vector<uint8_t> codes = workload == Workload::kPlantedRepeats
                                           ? search_workloads::PlantedRepeatCodes(size, 97)
                                           : search_workloads::RandomCodes(size, 2024);
    const EngineSetup setup = makeSetup(workload);
    CSearchStatistics statistics;
    CPrimerTests::CompareWork work;
    int32_t kept = 0, threads = 0;
    for (auto _ : state) {
      std::unique_ptr<CPrimerEngine> engine = setup.make(codes.data(), size);
      engine->SetCompareThreads(BenchCompareThreads());
      CPrimerPairList pairs(250);
      statistics = CSearchStatistics();
      if (setup.run)
        setup.run(*engine, setup, pairs, statistics);
      else
        engine->Run(&setup.weights, &setup.params, &setup.regions, &pairs, &statistics);
      kept = pairs.GetCount();
      work = engine->GetTests().GetCompareWork();
      threads = engine->GetCompareThreadsUsed();
      benchmark::DoNotOptimize(kept);
      pairs.DeleteAll();
    }
    state.counters["kept"] = kept;
    state.counters["pairs_tested"] = double(statistics.fPairsTested);
    state.counters["compares"] = double(work.compares);
    state.counters["shift_checks"] = double(work.shiftChecks);
    state.counters["compares_skipped"] = double(work.skipped);
    state.counters["threads"] = threads;
    if ((kept < 100) != few)
      state.SkipWithError(("kept " + std::to_string(kept) + " pairs, which the name does not say").c_str());
  })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// Registers the TaqMan, nested, multiplex and allele-specific benchmarks.
void RegisterAssayEngines();
// The TaqMan search of a workload.
EngineSetup TaqManSetup(Workload w);
