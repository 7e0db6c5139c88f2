// The three process-wide switches of probe and primer options. All are 0
// (off) at start-up; a setter keeps the low byte of its argument.
#pragma once

#include <cstdint>

// The two probe switches are the primer test windows': their check boxes
// set them and their probe Tm reads them. No design sets them and no search
// reads them: each search takes its design's flag with its request
// (CTaqManPrimerEngine::SetThymineCorrection,
// CTaqManMGBPrimerEngine::SetAlternativeParameters), so that neither
// another design's search nor a test window changes the probes it finds.

// TaqMan probe Tm is raised by 1 degree per T of the probe (nonzero = on).
uint8_t GetProbeTmTCorrection();
void SetProbeTmTCorrection(int32_t value);

// MGB probe Tm uses its second parameter set (nonzero = alternative).
uint8_t GetMGBTmAltParameters();
void SetMGBTmAltParameters(int32_t value);

// The limit on G and C bases at a primer's 3' end, as the converter's XML
// reports it. No search reads it: each search takes the limit of its own
// design (CPrimerEngine::SetThreePrimeGCLimit), so that a TaqMan design's
// search changes nothing of another design's, and no design sets it, so
// that a conversion reports it as a freshly started program does.
uint8_t GetPrimer3PrimeGCLimit();
void SetPrimer3PrimeGCLimit(int32_t value);
