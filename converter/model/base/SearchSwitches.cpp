#include "converter/model/base/SearchSwitches.h"

// Plain bytes without a lock: set and read on the program's one thread.
namespace {
uint8_t gProbeTmTCorrection = 0;
uint8_t gMGBTmAltParameters = 0;
uint8_t gPrimer3PrimeGCLimit = 0;
}  // namespace

uint8_t GetProbeTmTCorrection() { return gProbeTmTCorrection; }
void SetProbeTmTCorrection(int32_t value) { gProbeTmTCorrection = uint8_t(value); }

uint8_t GetMGBTmAltParameters() { return gMGBTmAltParameters; }
void SetMGBTmAltParameters(int32_t value) { gMGBTmAltParameters = uint8_t(value); }

uint8_t GetPrimer3PrimeGCLimit() { return gPrimer3PrimeGCLimit; }
void SetPrimer3PrimeGCLimit(int32_t value) { gPrimer3PrimeGCLimit = uint8_t(value); }
