// Templates and parameter sets of the engine benchmarks, shared with the
// tests that check the same workloads against the literal reference.
//
// Templates are IUPAC codes (A 1, C 2, G 4, T 8) followed by the byte after
// the last base that an engine copies along.
//
// Workloads:
// - defaults: the document's own parameters for the assay kind;
// - full work: the same with the whole-template compares unable to reject
//   (at most 100 consecutive matches, a match fraction of 1.01 and at most
//   100 consecutive 3' matches, all beyond what a primer of at most 36
//   bases can reach), and primers of at most 36 bases. The compares still
//   run in full; every candidate that reaches them passes;
//   (The engine sees that no alignment can fail and passes the compares
//   without walking them; the benchmarks count them as skipped.)
// - full compare: as full work, but with a match fraction of 1.0: only a
//   second copy of the whole primer (at a shift that shares one of its
//   4-mers) rejects it, so every compare walks every shift of every
//   candidate that reaches it;
// - planted repeats: the defaults on a template into which copies of its
//   own stretches, their reverse complements and tandem repeats are
//   planted, so that the compares reject candidates that overlap them.
#pragma once

#include "converter/model/params/PCRParamRecord.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace search_workloads {

constexpr uint8_t kBases[4] = {1, 2, 4, 8};  // A, C, G, T

// Uniform random bases (50 % GC).
inline std::vector<uint8_t> RandomCodes(int32_t length, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> codes(size_t(length) + 1, 0);
  for (int32_t i = 0; i < length; ++i) codes[size_t(i)] = kBases[rng() & 3];
  return codes;
}

inline uint8_t ComplementCode(uint8_t code) {
  switch (code) {
    case 1: return 8;
    case 2: return 4;
    case 4: return 2;
    case 8: return 1;
    default: return code;
  }
}

// Random bases; every 300 bases on, one of: a copy of an earlier stretch of
// 20 to 60 bases with about one base in 12 changed, the reverse complement
// of such a stretch, or a tandem repeat of a 2- to 8-base unit over 30 to
// 80 bases.
inline std::vector<uint8_t> PlantedRepeatCodes(int32_t length, uint32_t seed) {
  std::vector<uint8_t> codes = RandomCodes(length, seed);
  std::mt19937 rng(seed ^ 0x5EEDu);
  for (int32_t at = 400; at + 80 < length; at += 300) {
    const int32_t span = 20 + int32_t(rng() % 41);
    switch (rng() % 3) {
      case 0:
      case 1: {
        const bool complement = rng() % 2;
        const int32_t from = int32_t(rng() % uint32_t(at - span));
        for (int32_t k = 0; k < span; ++k) {
          uint8_t b = complement ? ComplementCode(codes[size_t(from + span - 1 - k)]) : codes[size_t(from + k)];
          if (rng() % 12 == 0) b = kBases[rng() & 3];
          codes[size_t(at + k)] = b;
        }
        break;
      }
      default: {
        const int32_t unit = 2 + int32_t(rng() % 7);
        uint8_t motif[8];
        for (auto& b : motif) b = kBases[rng() & 3];
        const int32_t repeat = 30 + int32_t(rng() % 51);
        for (int32_t k = 0; k < repeat; ++k) codes[size_t(at + k)] = motif[k % unit];
      }
    }
  }
  return codes;
}

// The full-work changes to a parameter set.
inline void MakeComparesUnableToReject(CPCRParamRecord& p) {
  p.fMaxConsecutiveMatch = 100;
  p.fMaxPercentMatch = 1.01;
  p.fMax3PrimeConsecutiveMatch = 100;
  p.fMaxPrimerLength = std::min(p.fMaxPrimerLength, int32_t(36));
  p.fOptimalPrimerLength = std::min(p.fOptimalPrimerLength, p.fMaxPrimerLength);
}

// The full-compare changes: the compares run in full and reject only whole
// copies of a primer.
inline void MakeComparesRejectOnlyWholeCopies(CPCRParamRecord& p) {
  MakeComparesUnableToReject(p);
  p.fMaxPercentMatch = 1.0;
}

}  // namespace search_workloads
