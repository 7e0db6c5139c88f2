// RT-PCR engine: searches exactly as the primer engine; its exon-junction
// rule is applied to the pairs afterwards by the pair list and the results.
#pragma once

#include "converter/model/search/PrimerEngine.h"

class CRTPrimerEngine : public CPrimerEngine {
 public:
  CRTPrimerEngine(const uint8_t* codes, int32_t length) : CPrimerEngine(codes, length) {}
};
