// A complete DNA PCR primer search (scans, pairing, scoring) on seeded
// templates: random sequence of 50 % GC at several lengths, and a
// repetitive template of tandem repeats and poly-A runs.
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// IUPAC codes of A, C, G and T.
constexpr uint8_t kA = 1, kC = 2, kG = 4, kT = 8;

std::vector<uint8_t> RandomCodes(int32_t length, uint32_t seed) {
  std::mt19937 rng(seed);
  const uint8_t bases[4] = {kA, kC, kG, kT};
  std::vector<uint8_t> codes(size_t(length) + 1, 0);
  for (int32_t i = 0; i < length; ++i) codes[size_t(i)] = bases[rng() & 3];
  return codes;
}

// Random sequence interrupted every 500 bases by a tandem repeat of a short
// unit (2 to 12 bases, 60 to 200 bases long) or a poly-A run of 20 to 60.
std::vector<uint8_t> RepetitiveCodes(int32_t length, uint32_t seed) {
  std::vector<uint8_t> codes = RandomCodes(length, seed);
  std::mt19937 rng(seed + 1);
  const uint8_t bases[4] = {kA, kC, kG, kT};
  for (int32_t at = 200; at < length; at += 500) {
    if (rng() % 3 == 0) {
      const int32_t run = 20 + int32_t(rng() % 41);
      for (int32_t i = at; i < at + run && i < length; ++i) codes[size_t(i)] = kA;
    } else {
      const int32_t unit = 2 + int32_t(rng() % 11);
      const int32_t span = 60 + int32_t(rng() % 141);
      std::vector<uint8_t> motif(static_cast<size_t>(unit));
      for (auto& b : motif) b = bases[rng() & 3];
      for (int32_t i = 0; i < span && at + i < length; ++i) codes[size_t(at + i)] = motif[size_t(i % unit)];
    }
  }
  return codes;
}

void RunSearch(benchmark::State& state, const std::vector<uint8_t>& codes) {
  const int32_t length = int32_t(codes.size()) - 1;
  CPCRParamRecord params;
  params.SetDNAPCRDefaults();
  CPenaltyParams weights;
  weights.SetDNAPCRDefaults();
  const CSearchRegions regions;
  int64_t pairsTested = 0;
  int32_t kept = 0;
  for (auto _ : state) {
    CPrimerEngine engine(codes.data(), length);
    CPrimerPairList pairs(250);
    CSearchStatistics statistics;
    engine.Run(&weights, &params, &regions, &pairs, &statistics);
    pairsTested = statistics.fPairsTested;
    kept = pairs.GetCount();
    benchmark::DoNotOptimize(pairs.GetCount());
    pairs.DeleteAll();
  }
  state.counters["pairs_tested"] = double(pairsTested);
  state.counters["pairs_kept"] = kept;
}

void BM_DNAPCRSearch(benchmark::State& state) {
  RunSearch(state, RandomCodes(int32_t(state.range(0)), 2024));
}

void BM_DNAPCRSearchRepeats(benchmark::State& state) {
  RunSearch(state, RepetitiveCodes(int32_t(state.range(0)), 7));
}

}  // namespace

BENCHMARK(BM_DNAPCRSearch)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DNAPCRSearchRepeats)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
