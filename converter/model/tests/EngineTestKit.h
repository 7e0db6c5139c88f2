// Seeded templates and pair descriptions for the engine tests.
#pragma once

#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"

#include <cstdio>
#include <random>
#include <string>

// A template of the given length whose bases are G or C with probability gc.
inline std::string RandomTemplate(uint32_t seed, int32_t length, double gc = 0.5) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution strong(gc), second(0.5);
  std::string t;
  t.reserve(size_t(length));
  for (int32_t i = 0; i < length; ++i) t += strong(rng) ? (second(rng) ? 'G' : 'C') : (second(rng) ? 'T' : 'A');
  return t;
}

inline std::string DescribeCandidate(const CPrimerCandidate& c) {
  char buffer[100];
  std::snprintf(buffer, sizeof buffer, "%d..%d %.17g %.17g", c.GetStart(), c.GetStop(), c.GetTm(), c.GetGC());
  return buffer;
}

// Every figure of a pair; a missing candidate reads "-".
inline std::string DescribePair(const CPrimerPair& p) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, " | %.17g %.17g %.17g %d %.17g", p.GetAmpliconTm(), p.GetAnnealingTemp(),
                p.GetAmpliconGC(), int(p.IsOptimal()), p.GetPenalty());
  const auto side = [](const CPrimerCandidate* c) { return c ? DescribeCandidate(*c) : std::string("-"); };
  return side(p.GetForwardPrimer()) + " | " + side(p.GetReversePrimer()) + buffer;
}
