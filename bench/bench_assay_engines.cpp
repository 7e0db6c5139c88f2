// TaqMan set search, nested search, multiplex search (one amplicon request,
// 3' composition limits of 3 per base) and allele-specific search (an
// alignment without gaps, alleles differing every 41 bases, 3' window of 3)
// on seeded random templates of 5 to 20 kb, each in the Defaults and the
// FullWork workload (see bench_primer_search.cpp, which holds main).
#include "bench/SearchBench.h"

#include "converter/model/search/ASPEngine.h"
#include "converter/model/search/MultiplexEngine.h"
#include "converter/model/search/NestedEngine.h"
#include "converter/model/search/TaqManEngine.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kSizes[] = {5000, 10000, 20000};

}  // namespace

EngineSetup TaqManSetup(Workload w) {
  EngineSetup s;
  s.params.SetTaqManDefaults();
  s.weights.SetTaqManDefaults();
  AdjustForWorkload(w, s.params);
  s.make = [](const uint8_t* codes, int32_t length) {
    return std::make_unique<CTaqManPrimerEngine>(codes, length, 10.0, true);
  };
  return s;
}

namespace {

EngineSetup Nested(Workload w) {
  EngineSetup s;
  s.params.SetNestedDefaults();
  s.weights.SetNestedPCRDefaults();
  AdjustForWorkload(w, s.params);
  s.make = [](const uint8_t* codes, int32_t length) { return std::make_unique<CNestedPrimerEngine>(codes, length); };
  return s;
}

EngineSetup Multiplex(Workload w) {
  EngineSetup s;
  s.params.SetMultiplexDefaults();
  AdjustForWorkload(w, s.params);
  s.make = [](const uint8_t* codes, int32_t length) { return std::make_unique<CMultiPrimerEngine>(codes, length); };
  s.run = [](CPrimerEngine& engine, const EngineSetup& setup, CPrimerPairList& pairs, CSearchStatistics& stats) {
    static_cast<CMultiPrimerEngine&>(engine).RunMultiplex(&setup.params, &setup.regions, &pairs, &stats, 0, 0, 3, 3,
                                                          3, 3);
  };
  return s;
}

// An alignment of the template with itself: no gaps, a difference every 41
// aligned positions.
struct Alignment {
  std::vector<uint8_t> mask;
  std::vector<int16_t> offsets;
};

EngineSetup AlleleSpecific(Workload w) {
  EngineSetup s;
  s.params.SetAlleleSpecificDefaults();
  s.weights.SetAlleleSpecificDefaults();
  AdjustForWorkload(w, s.params);
  s.make = [](const uint8_t* codes, int32_t length) {
    auto a = std::make_shared<Alignment>();
    a->mask.assign(size_t(length) + 1, 0);
    for (int32_t g = 41; g <= length; g += 41) a->mask[size_t(g)] = 1;
    a->offsets.assign(size_t(length) + 1, 0);
    // The engine borrows the alignment; it lives as long as the engine.
    struct Owning : CASPPrimerEngine {
      Owning(const uint8_t* c, int32_t n, std::shared_ptr<Alignment> al)
          : CASPPrimerEngine(c, n, al->mask, al->offsets, 3), alignment(std::move(al)) {}
      std::shared_ptr<Alignment> alignment;
    };
    return std::make_unique<Owning>(codes, length, a);
  };
  return s;
}

}  // namespace

void RegisterAssayEngines() {
  struct Engine {
    const char* name;
    EngineSetup (*setup)(Workload);
    // Whether the workload keeps fewer than 100 pairs (sets) at a size, as
    // the searches do: under the defaults the compares reject nearly every
    // candidate from 10 kb on (the multiplex limits from 5 kb on); the
    // nested search's 200 best outer pairs are all of about the shortest
    // amplicon length, so none lies inside another.
    bool (*keepsFew)(Workload, int32_t);
  };
  const auto defaultsFrom10kb = [](Workload w, int32_t size) { return w == Workload::kDefaults && size >= 10000; };
  const Engine engines[] = {
      {"BM_TaqManSearch", TaqManSetup, defaultsFrom10kb},
      {"BM_NestedSearch", Nested,
       [](Workload w, int32_t size) { return w != Workload::kDefaults || size >= 10000; }},
      {"BM_MultiplexSearch", Multiplex, [](Workload w, int32_t) { return w == Workload::kDefaults; }},
      {"BM_AlleleSpecificSearch", AlleleSpecific, defaultsFrom10kb},
  };
  for (const Engine& e : engines) {
    const bool taqman = e.setup == TaqManSetup;
    for (const Workload workload : {Workload::kDefaults, Workload::kFullWork, Workload::kFullCompare}) {
      if (workload == Workload::kFullCompare && !taqman) continue;
      for (const int32_t size : kSizes) {
        RegisterSearch(e.name, workload, size, e.keepsFew(workload, size), e.setup);
      }
    }
  }
}
