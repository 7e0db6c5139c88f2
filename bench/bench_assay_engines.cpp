// TaqMan set search and nested search on seeded random templates (50 % GC)
// under the documents' default parameters. Part of bench_primer_search
// (its main comes from bench_primer_search.cpp).
#include "converter/model/search/NestedEngine.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/search/TaqManEngine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> SeededCodes(int32_t length, uint32_t seed) {
  std::mt19937 rng(seed);
  const uint8_t bases[4] = {1, 2, 4, 8};  // IUPAC codes of A, C, G, T
  std::vector<uint8_t> codes(size_t(length) + 1, 0);
  for (int32_t i = 0; i < length; ++i) codes[size_t(i)] = bases[rng() & 3];
  return codes;
}

template <typename MakeEngine>
void RunAssay(benchmark::State& state, const CPCRParamRecord& params, const CPenaltyParams& weights,
              MakeEngine makeEngine) {
  const std::vector<uint8_t> codes = SeededCodes(int32_t(state.range(0)), 2024);
  const int32_t length = int32_t(codes.size()) - 1;
  const CSearchRegions regions;
  int64_t pairsTested = 0;
  int32_t kept = 0;
  for (auto _ : state) {
    auto engine = makeEngine(codes.data(), length);
    CPrimerPairList pairs(250);
    CSearchStatistics statistics;
    engine->Run(&weights, &params, &regions, &pairs, &statistics);
    pairsTested = statistics.fPairsTested;
    kept = pairs.GetCount();
    benchmark::DoNotOptimize(kept);
    pairs.DeleteAll();
  }
  state.counters["pairs_tested"] = double(pairsTested);
  state.counters["kept"] = kept;
}

void BM_TaqManSearch(benchmark::State& state) {
  CPCRParamRecord params;
  params.SetTaqManDefaults();
  CPenaltyParams weights;
  weights.SetTaqManDefaults();
  RunAssay(state, params, weights, [](const uint8_t* codes, int32_t length) {
    return std::make_unique<CTaqManPrimerEngine>(codes, length, 10.0, true);
  });
}

void BM_NestedSearch(benchmark::State& state) {
  CPCRParamRecord params;
  params.SetNestedDefaults();
  CPenaltyParams weights;
  weights.SetDNAPCRDefaults();
  RunAssay(state, params, weights, [](const uint8_t* codes, int32_t length) {
    return std::make_unique<CNestedPrimerEngine>(codes, length);
  });
}

}  // namespace

BENCHMARK(BM_TaqManSearch)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedSearch)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
