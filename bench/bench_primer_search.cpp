// The DNA PCR primer search (scans, pairing, scoring) on seeded templates of
// 2.5 to 40 kb, in three workloads (see SearchWorkloads.h):
//   Defaults        the document's parameters; on random templates the
//                   whole-template compares reject most candidates from
//                   10 kb on, so little is paired;
//   FullWork        the compares cannot reject (run 100, fraction 1.01,
//                   3' run 100; primers of at most 36 bases): every
//                   candidate reaches the pairing; the engine sees that no
//                   alignment can fail and skips the walks (counted);
//   FullCompare     as FullWork with a match fraction of 1.0: the compares
//                   walk every shift and reject only whole copies;
//   PlantedRepeats  the defaults on templates with planted copies, reverse
//                   complements and tandem repeats (the tests check the
//                   same workload against the literal reference).
// The assay engines' benchmarks (bench_assay_engines.cpp) use the same
// registry. --template=SIZE prints the random template of that size (the
// benchmarks' seed) as letters and exits; --search=KIND:SIZE (KIND dnapcr
// or taqman) runs one FullWork search on it and prints the pairs kept, for
// bench/compare_primer3.sh. --phases=SIZE runs the FullCompare search on
// the template of that size once and prints the wall-clock time of each
// step (forward scan, reverse scan, pairing) and the process's CPU time, so
// that the steps of a threaded search can be told apart (also under
// callgrind, where the engine's own thread is thread 1).
//
// Counters of every benchmark: pairs (or sets) kept, pairs tested, the
// whole-template compares judged and the shifts (alignments) judged in
// them, and the comparison threads used. A benchmark whose workload keeps
// fewer than 100 pairs at its size says so in its name ("_under100kept");
// when the name and the count disagree, the benchmark fails.
//
// Options after Google Benchmark's own: --threads=N sets the comparison
// threads of every engine (1, the default = comparisons on the engine's own
// thread; 0 = the machine's cores).
#include "bench/SearchBench.h"

#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace search_workloads;

EngineSetup DNAPCRSetup(Workload w) {
  EngineSetup setup;
  setup.params.SetDNAPCRDefaults();
  setup.weights.SetDNAPCRDefaults();
  AdjustForWorkload(w, setup.params);
  setup.make = [](const uint8_t* codes, int32_t length) { return std::make_unique<CPrimerEngine>(codes, length); };
  return setup;
}

void RegisterDNAPCR() {
  for (const Workload workload :
       {Workload::kDefaults, Workload::kFullWork, Workload::kFullCompare, Workload::kPlantedRepeats}) {
    // Sizes at which the workload keeps fewer than 100 pairs.
    const auto few = [workload](int32_t size) {
      return (workload == Workload::kDefaults || workload == Workload::kPlantedRepeats) && size >= 10000;
    };
    for (const int32_t size : {2500, 5000, 10000, 20000, 40000}) {
      RegisterSearch("BM_DNAPCRSearch", workload, size, few(size), DNAPCRSetup);
    }
  }
}

}  // namespace

namespace {

// Letters of the codes (A, C, G, T).
std::string Letters(const std::vector<uint8_t>& codes) {
  std::string letters;
  for (size_t i = 0; i + 1 < codes.size(); ++i) letters += "?AC?G???T"[codes[i] & 15];
  return letters;
}

// One FullWork search of the given kind over the random template of size
// bases; prints the pairs (or sets) kept.
int RunOneSearch(const std::string& kind, int32_t size) {
  const std::vector<uint8_t> codes = RandomCodes(size, 2024);
  EngineSetup setup = kind == "taqman" ? TaqManSetup(Workload::kFullWork) : DNAPCRSetup(Workload::kFullWork);
  std::unique_ptr<CPrimerEngine> engine = setup.make(codes.data(), size);
  engine->SetCompareThreads(BenchCompareThreads());
  CPrimerPairList pairs(250);
  CSearchStatistics statistics;
  engine->Run(&setup.weights, &setup.params, &setup.regions, &pairs, &statistics);
  std::printf("%s %d: %d kept, %d pairs tested\n", kind.c_str(), size, pairs.GetCount(), statistics.fPairsTested);
  pairs.DeleteAll();
  return 0;
}

// The DNA PCR engine with its steps timed.
class PhaseTimedEngine : public CPrimerEngine {
 public:
  using CPrimerEngine::CPrimerEngine;
  double forwardMs = 0, reverseMs = 0, pairingMs = 0;
  void Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params, const CSearchRegions* regions,
           CPrimerPairList* pairs, CSearchStatistics* statistics) override {
    PrepareRun(params, regions, statistics);
    fPenaltyParams = penaltyParams;
    fPairs = pairs;
    const CandidateListsScope lists(*this);
    forwardMs = TimedMs([this] { FindForwardCandidates(); });
    reverseMs = TimedMs([this] { FindReverseCandidates(); });
    pairingMs = TimedMs([this] { MatchPrimers(); });
  }

 private:
  template <typename Step>
  static double TimedMs(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

int RunPhases(int32_t size) {
  const std::vector<uint8_t> codes = RandomCodes(size, 2024);
  const EngineSetup setup = DNAPCRSetup(Workload::kFullCompare);
  PhaseTimedEngine engine(codes.data(), size);
  engine.SetCompareThreads(BenchCompareThreads());
  CPrimerPairList pairs(250);
  CSearchStatistics statistics;
  const std::clock_t cpuStart = std::clock();
  engine.Run(&setup.weights, &setup.params, &setup.regions, &pairs, &statistics);
  const double cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
  std::printf("FullCompare %d, %d threads: forward %.1f ms, reverse %.1f ms, pairing %.1f ms, total %.1f ms, "
              "CPU %.1f ms; %d kept, %d primers tested\n",
              size, engine.GetCompareThreadsUsed(), engine.forwardMs, engine.reverseMs, engine.pairingMs,
              engine.forwardMs + engine.reverseMs + engine.pairingMs, cpuMs, pairs.GetCount(),
              statistics.fPrimersTested);
  pairs.DeleteAll();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--threads=", 0) == 0) {
      SetBenchCompareThreads(std::stoi(arg.substr(10)));
    } else if (arg.rfind("--template=", 0) == 0) {
      std::printf("%s\n", Letters(RandomCodes(std::stoi(arg.substr(11)), 2024)).c_str());
      return 0;
    } else if (arg.rfind("--phases=", 0) == 0) {
      return RunPhases(std::stoi(arg.substr(9)));
    } else if (arg.rfind("--search=", 0) == 0) {
      const size_t colon = arg.find(':');
      return RunOneSearch(arg.substr(9, colon - 9), std::stoi(arg.substr(colon + 1)));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  RegisterDNAPCR();
  RegisterAssayEngines();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
