/*
 * Holds the seven search weights as named doubles and converts them to and from two 70-byte forms.
 * Slot ties each index to a field, and the indexed access, the stream conversions and the transfer
 * conversions go through it, so its order is also the stored order. WriteTo and ReadFrom only add
 * a local buffer around the conversions that work on plain memory. The preset methods replace the
 * whole object, so weights set earlier do not survive them.
 */
#include "converter/model/params/PenaltyParams.h"

#include "converter/model/thermo/ExtendedDouble.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Streams.h"

// Spells out the same numbers as SetRTPCRDefaults; nothing links the two, so a change to one
// leaves the other as it was.
CPenaltyParams::CPenaltyParams() : CPenaltyParams(10, 2, 0, 20, 1, 0, 0) {}

CPenaltyParams::CPenaltyParams(double tm, double length, double ambiguity, double tmDifference,
                               double minAmplicon, double maxAmplicon, double assay)
    : fTmWeight(tm),
      fLengthWeight(length),
      fAmbiguityWeight(ambiguity),
      fTmDifferenceWeight(tmDifference),
      fMinAmpliconWeight(minAmplicon),
      fMaxAmpliconWeight(maxAmplicon),
      fAssayWeight(assay) {}

CPenaltyParams& CPenaltyParams::CopyFrom(const CPenaltyParams& other) {
  *this = other;
  return *this;
}

void CPenaltyParams::SetDNAPCRDefaults() { *this = CPenaltyParams(0, 1, 0, 0, 5, 0, 0); }
void CPenaltyParams::SetRTPCRDefaults() { *this = CPenaltyParams(10, 2, 0, 20, 1, 0, 0); }
void CPenaltyParams::SetNestedPCRDefaults() { *this = CPenaltyParams(10, 2, 0, 20, 1, 0, 0); }
// Differs from the RT-PCR set only in the assay weight, which is 10 instead of 0.
void CPenaltyParams::SetAlleleSpecificDefaults() { *this = CPenaltyParams(10, 2, 0, 20, 1, 0, 10); }
// The only preset with a maximum amplicon weight above 0.
void CPenaltyParams::SetMultiplexDefaults() { *this = CPenaltyParams(10, 2, 0, 50, 10, 20, 0); }
void CPenaltyParams::SetTaqManDefaults() { *this = CPenaltyParams(0, 1, 0, 0, 5, 0, 0); }
void CPenaltyParams::SetTaqManMGBDefaults() { *this = CPenaltyParams(0, 1, 0, 0, 5, 0, 0); }
void CPenaltyParams::SetCycleSequencingDefaults() { *this = CPenaltyParams(10, 2, 0, 0, 5, 0, 0); }
void CPenaltyParams::SetSequencingDefaults() { *this = CPenaltyParams(10, 2, 0, 0, 5, 0, 0); }

// Reordering the cases would change which weight each stored 10-byte slot holds. An index outside
// 0..6 raises a failure, so callers can dereference the result directly.
double* CPenaltyParams::Slot(int i) {
  switch (i) {
    case 0: return &fTmWeight;
    case 1: return &fLengthWeight;
    case 2: return &fAmbiguityWeight;
    case 3: return &fTmDifferenceWeight;
    case 4: return &fMinAmpliconWeight;
    case 5: return &fMaxAmpliconWeight;
    case 6: return &fAssayWeight;
    default: RaiseFailure(kAssertionFailed);
  }
}

// The cast lets the const getter share Slot; the field is only read through it.
double CPenaltyParams::GetWeight(int i) const { return *const_cast<CPenaltyParams*>(this)->Slot(i); }

void CPenaltyParams::SetWeight(int i, double value) { *Slot(i) = value; }

void CPenaltyParams::ToStreamForm(uint8_t* out) const {
  // Slots lie end to end: weight 3 starts at byte 3 × 10 = 30.
  for (int i = 0; i < kWeightCount; ++i) CExtendedDouble(GetWeight(i)).ToStreamForm(out + i * CExtendedDouble::kStoredSize);
}

void CPenaltyParams::FromStreamForm(const uint8_t* in) {
  for (int i = 0; i < kWeightCount; ++i)
    SetWeight(i, CExtendedDouble::FromStreamForm(in + i * CExtendedDouble::kStoredSize).GetValue());
}

void CPenaltyParams::WriteTo(TStream& stream) const {
  uint8_t form[kStreamSize];
  ToStreamForm(form);
  stream.WriteBytes(form, kStreamSize);
}

void CPenaltyParams::ReadFrom(TStream& stream) {
  uint8_t form[kStreamSize];
  // The local buffer is filled before any weight changes, so a failed read leaves the object as it
  // was.
  stream.ReadBytes(form, kStreamSize);
  FromStreamForm(form);
}

CPenaltyParams& CPenaltyParams::SetFromExtended(const CExtendedPenaltyParams& extended) {
  for (int i = 0; i < kWeightCount; ++i) SetWeight(i, extended.GetWeight(i));
  return *this;
}

CExtendedPenaltyParams& CExtendedPenaltyParams::SetFromPenaltyParams(const CPenaltyParams& params) {
  // The transfer form keeps doubles in host order, hence ToExtended80 here and not the big-endian
  // ToStreamForm.
  for (int i = 0; i < CPenaltyParams::kWeightCount; ++i)
    CExtendedDouble(params.GetWeight(i)).ToExtended80(fBytes.data() + i * CExtendedDouble::kStoredSize);
  return *this;
}

double CExtendedPenaltyParams::GetWeight(int i) const {
  // Checked before the address is formed, as index 7 would start at byte 70, just past the array.
  FailAssert(i >= 0 && i < CPenaltyParams::kWeightCount, "weight index");
  return CExtendedDouble::FromExtended80(fBytes.data() + i * CExtendedDouble::kStoredSize).GetValue();
}
