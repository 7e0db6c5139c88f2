// The three process-wide switches that change how primer and probe searches
// calculate. Documents set them before a search; the engines read them. All
// are 0 (off) at start-up; a setter keeps the low byte of its argument.
#pragma once

#include <cstdint>

// TaqMan probe Tm is raised by 1 degree per T of the probe (nonzero = on).
uint8_t GetProbeTmTCorrection();
void SetProbeTmTCorrection(int32_t value);

// MGB probe Tm uses its second parameter set (nonzero = alternative).
uint8_t GetMGBTmAltParameters();
void SetMGBTmAltParameters(int32_t value);

// The limit on G and C bases at a primer's 3' end; engines apply it only
// when the switch reads exactly 1.
uint8_t GetPrimer3PrimeGCLimit();
void SetPrimer3PrimeGCLimit(int32_t value);
