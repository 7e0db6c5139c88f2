// A results object over a fixed template with pairs made by hand, for the
// results and primer-table tests.
#pragma once

#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "platform/toolbox/TextUtils.h"

#include <string>

// The four positions have no defaults, so {10, 29, 81, 100} alone describes a non-optimal pair of
// penalty 1.0 with both Tm at 60.
struct PairSpec {
  int32_t forwardStart, forwardStop, reverseStart, reverseStop;
  double penalty = 1.0;
  bool optimal = false;
  double forwardTm = 60.0, reverseTm = 60.0;
};

struct TestResults : CPCRResults {
  // 400 bases: "ACGTTGCAAG" repeated.
  explicit TestResults(int32_t length = 400) {
    IPCRResults();
    std::string bases;
    while (int32_t(bases.size()) < length) bases += "ACGTTGCAAG";
    // Whole units of 10 are appended, so a length of 25 builds 30 bases and is cut back to 25
    // here.
    bases.resize(size_t(length));
    SetSequenceText(bases.data(), length);
    SetStatus(eDoneCalculating);
    SetSaltConcentration(50.0);
    SetOligoConcentration(250.0);
  }

  CPrimerPair* Add(const PairSpec& s) {
    auto* pair = new CPrimerPair(new CPrimerCandidate(s.forwardStart, s.forwardStop, s.forwardTm, 50.0),
                                 new CPrimerCandidate(s.reverseStart, s.reverseStop, s.reverseTm, 45.0), nullptr);
    pair->SetPenalty(s.penalty);
    pair->SetOptimal(s.optimal);
    pair->SetAmpliconTm(80.0);
    pair->SetAmpliconGC(51.0);
    pair->SetAnnealingTemp(58.5);
    AddPair(pair);
    // An optimal pair needs both the flag and this second entry; both lists get the same object,
    // which the caller also receives.
    if (s.optimal) AddOptimalPair(pair);
    return pair;
  }
};

inline std::string Text(ConstStr255Param s) { return PStrToString(s); }
