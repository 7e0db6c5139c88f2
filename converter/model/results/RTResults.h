// RT-PCR results: plain primer pairs found on a transcript. They behave as
// the base results in every respect (table, default sort by the penalty
// column 15, order text); the kind has its own class so that its documents
// and records can tell it apart.
#pragma once

#include "converter/model/results/PCRResults.h"

class CRTPCRResults : public CPCRResults {
 public:
  void IRTPCRResults() { IPCRResults(); }
};
