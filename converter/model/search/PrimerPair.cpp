#include "converter/model/search/PrimerPair.h"

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One value of a primer that may be absent: 0 when it is.
template <class T>
T ValueOf(const CPrimerCandidate* candidate, T (CPrimerCandidate::*get)() const) {
  return candidate ? (candidate->*get)() : T(0);
}

// A copy of the same class (allele-specific candidates keep their flag).
CPrimerCandidate* CopyCandidate(const CPrimerCandidate* candidate) {
  if (candidate == nullptr) return nullptr;
  if (auto asp = dynamic_cast<const CASPPrimerCandidate*>(candidate)) return new CASPPrimerCandidate(*asp);
  return new CPrimerCandidate(*candidate);
}

void AppendNumber(StringPtr text, int32_t value) {
  Str255 number;
  NumberToText(value, number);
  PStrCat(text, number);
  const unsigned char tab[2] = {1, '\t'};
  PStrCat(text, tab);
}

void AppendText(StringPtr text, const char* s) {
  Str255 p;
  CopyCStringToPascal(s, p);
  PStrCat(text, p);
}

void AppendCandidateFields(StringPtr text, const CPrimerCandidate* c) {
  AppendNumber(text, c ? c->GetStart() : 0);
  AppendNumber(text, c ? c->GetLength() : 0);
  AppendNumber(text, c ? RoundToLong(c->GetTm()) : 0);
  AppendNumber(text, c ? RoundToLong(c->GetGC()) : 0);
}

// The length difference is taken in 64 bits: a parameter record from
// outside may hold any 32-bit optimum.
bool NearOptimum(const CPrimerCandidate* c, double optimalTm, int32_t optimalLength) {
  if (c == nullptr) return true;
  return std::fabs(c->GetTm() - optimalTm) < 2.0 && std::abs(int64_t(c->GetLength()) - optimalLength) < 2;
}

// The four figures of a candidate for a record; -1 in all four when absent.
void CandidateToRecord(const CPrimerCandidate* c, int32_t& start, int32_t& stop, int32_t& tm, int32_t& gc) {
  if (c) {
    start = c->GetStart();
    stop = c->GetStop();
    tm = RoundToLong(c->GetTm());
    gc = RoundToLong(c->GetGC());
  } else {
    start = stop = tm = gc = -1;
  }
}

// The byte form of a pair's typed record.
template <class Record, class Pair>
void WriteRecordOf(const Pair& pair, uint8_t* out, RecordOrder order) {
  Record r;
  pair.ToRecord(r);
  r.Write(out, order);
}

template <class Record, class Pair>
void ReadRecordInto(Pair& pair, const uint8_t* in, RecordOrder order) {
  Record r;
  r.Read(in, order);
  pair.FromRecord(r);
}

}  // namespace

// ---------------------------------------------------------------- CPrimerPair

CPrimerPair::CPrimerPair() : CPrimerPair(nullptr, nullptr, nullptr) {}

CPrimerPair::CPrimerPair(CPrimerCandidate* forward, CPrimerCandidate* reverse, const CPrimerEngine* engine)
    : fEngine(engine),
      fPenalty(0.0),
      fOptimal(false),
      fForwardPrimer(forward),
      fReversePrimer(reverse),
      fAmpliconTm(0.0),
      fAnnealingTemp(0.0),
      fAmpliconGC(0.0) {}

CPrimerPair::CPrimerPair(const CPrimerPair& other)
    : fEngine(other.fEngine),
      fPenalty(0.0),
      fOptimal(other.fOptimal),
      fForwardPrimer(CopyCandidate(other.fForwardPrimer)),
      fReversePrimer(CopyCandidate(other.fReversePrimer)),
      fAmpliconTm(other.fAmpliconTm),
      fAnnealingTemp(other.fAnnealingTemp),
      fAmpliconGC(other.fAmpliconGC) {}

CPrimerPair::~CPrimerPair() {
  delete fForwardPrimer;
  delete fReversePrimer;
}

void CPrimerPair::ReleasePrimers() {
  fForwardPrimer = nullptr;
  fReversePrimer = nullptr;
}

void CPrimerPair::Reserved(int32_t) {}

// A stored pair can lack a primer (its start is stored as -1); every value
// of an absent primer reads as 0, like the tabbed text writes it.
int32_t CPrimerPair::GetForwardStart() const { return ValueOf(fForwardPrimer, &CPrimerCandidate::GetStart); }
int32_t CPrimerPair::GetForwardStop() const { return ValueOf(fForwardPrimer, &CPrimerCandidate::GetStop); }
int32_t CPrimerPair::GetReverseStart() const { return ValueOf(fReversePrimer, &CPrimerCandidate::GetStart); }
int32_t CPrimerPair::GetReverseStop() const { return ValueOf(fReversePrimer, &CPrimerCandidate::GetStop); }
int32_t CPrimerPair::GetForwardLength() const { return ValueOf(fForwardPrimer, &CPrimerCandidate::GetLength); }
int32_t CPrimerPair::GetReverseLength() const { return ValueOf(fReversePrimer, &CPrimerCandidate::GetLength); }
double CPrimerPair::GetForwardTm() const { return ValueOf(fForwardPrimer, &CPrimerCandidate::GetTm); }
double CPrimerPair::GetReverseTm() const { return ValueOf(fReversePrimer, &CPrimerCandidate::GetTm); }
double CPrimerPair::GetForwardGC() const { return ValueOf(fForwardPrimer, &CPrimerCandidate::GetGC); }
double CPrimerPair::GetReverseGC() const { return ValueOf(fReversePrimer, &CPrimerCandidate::GetGC); }
int32_t CPrimerPair::GetAmpliconLength() const { return SpanLength(GetForwardStart(), GetReverseStop()); }

void CPrimerPair::ComputeAmpliconTm() { fAmpliconTm = fEngine->GetSimpleTm(GetForwardStart(), GetReverseStop()); }

void CPrimerPair::ComputeAmpliconGC() {
  fAmpliconGC = fEngine->GetAmpliconGCPercent(GetForwardStart(), GetReverseStop());
}

void CPrimerPair::ComputeAnnealingTemp() {
  double lowerTm = GetForwardTm();
  if (GetForwardTm() > GetReverseTm()) lowerTm = GetReverseTm();
  fAnnealingTemp = 0.3 * lowerTm + 0.7 * fAmpliconTm - 14.9;
}

void CPrimerPair::UpdateOptimal(double optimalTm, int32_t optimalLength) {
  fOptimal = NearOptimum(fForwardPrimer, optimalTm, optimalLength) &&
             NearOptimum(fReversePrimer, optimalTm, optimalLength);
}

bool CPrimerPair::IsAmpliconLengthInRange(int32_t min, int32_t max) const {
  const int32_t d = GetReverseStop() - GetForwardStart();
  return min <= d && d <= max;
}

bool CPrimerPair::IsTmDifferenceWithin(double limit) const {
  return std::abs(RoundToLong(GetForwardTm()) - RoundToLong(GetReverseTm())) <= RoundToLong(limit);
}

bool CPrimerPair::IsAmpliconTmInRange(double low, double high) {
  ComputeAmpliconTm();
  return low <= fAmpliconTm && fAmpliconTm <= high;
}

bool CPrimerPair::CoversTarget(int32_t targetStart, int32_t targetStop) const {
  if (targetStart == -1) return true;
  return GetForwardStart() <= targetStart && GetReverseStart() >= targetStop;
}

bool CPrimerPair::WindowsHoldCode(int32_t code, int32_t first, int32_t last) const {
  int32_t begin = 0, end = 0;
  fEngine->GetWindowStarts(first, last, begin, end);
  for (int32_t i = begin; i < end; ++i)
    if (fEngine->GetFourMerCode(i) == code) return true;
  return false;
}

bool CPrimerPair::NoPrimerDimer3Prime() const {
  // A 3' 4-mer that does not lie inside the template (primers shorter than
  // four bases at an end) matches nothing.
  const int32_t forwardEnd = GetForwardStop() - 3;
  if (fEngine->HoldsFourMerAt(forwardEnd) &&
      WindowsHoldCode(fEngine->GetFourMerCode(forwardEnd), GetReverseStart(), GetReverseStop()))
    return false;
  const int32_t reverseEnd = GetReverseStart();
  if (fEngine->HoldsFourMerAt(reverseEnd) &&
      WindowsHoldCode(fEngine->GetFourMerCode(reverseEnd), GetForwardStart(), GetForwardStop()))
    return false;
  return true;
}

int32_t CPrimerPair::CountAmbiguous(int32_t start, int32_t stop) const { return fEngine->CountAmbiguous(start, stop); }

// Differences of lengths are taken in 64 bits: a parameter record from
// outside may hold any 32-bit optimum or amplicon limit.
double CPrimerPair::PairPenalty(const CPenaltyParams& w, const CPCRParamRecord& p) const {
  const double optimalTm = p.fOptimalPrimerTm;
  const int64_t optimalLength = p.fOptimalPrimerLength;
  double penalty = 0.0;
  penalty += w.fTmWeight * std::fabs(GetForwardTm() - optimalTm);
  penalty += w.fTmWeight * std::fabs(GetReverseTm() - optimalTm);
  penalty += w.fLengthWeight * double(std::abs(GetForwardLength() - optimalLength));
  penalty += w.fLengthWeight * double(std::abs(GetReverseLength() - optimalLength));
  if (w.fAmbiguityWeight != 0) {
    penalty += w.fAmbiguityWeight * double(CountAmbiguous(GetForwardStart(), GetForwardStop()));
    penalty += w.fAmbiguityWeight * double(CountAmbiguous(GetReverseStart(), GetReverseStop()));
  }
  penalty += w.fTmDifferenceWeight * std::fabs(GetForwardTm() - GetReverseTm());
  penalty += w.fMinAmpliconWeight * double(int64_t(GetAmpliconLength()) - p.fMinAmpliconLength);
  penalty += w.fMaxAmpliconWeight * double(int64_t(p.fMaxAmpliconLength) - GetAmpliconLength());
  return penalty;
}

void CPrimerPair::ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) {
  fPenalty = PairPenalty(weights, params);
}

bool CPrimerPair::CoversJunction(const CSearchRegions& regions) const {
  const int32_t count = regions.GetJunctionCount();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = regions.fJunctions[i];
    if (fForwardPrimer && GetForwardStart() <= j && j <= GetForwardStop()) return true;
    if (fReversePrimer && GetReverseStart() <= j && j <= GetReverseStop()) return true;
  }
  return false;
}

void CPrimerPair::ToRecord(CPrimerPairRecord& r) const {
  CandidateToRecord(fForwardPrimer, r.fForwardStart, r.fForwardStop, r.fForwardTm, r.fForwardGC);
  CandidateToRecord(fReversePrimer, r.fReverseStart, r.fReverseStop, r.fReverseTm, r.fReverseGC);
  r.fAmpliconTm = RoundToLong(fAmpliconTm);
  r.fAnnealingTemp = RoundToLong(fAnnealingTemp);
  r.fAmpliconGC = RoundToLong(fAmpliconGC);
  r.fOptimal = fOptimal ? 1 : 0;
  r.fPenalty = fPenalty;
}

void CPrimerPair::FromRecord(const CPrimerPairRecord& r) {
  delete fForwardPrimer;
  delete fReversePrimer;
  fForwardPrimer = r.fForwardStart > -1 ? new CPrimerCandidate(r.fForwardStart, r.fForwardStop, r.fForwardTm, r.fForwardGC)
                                        : nullptr;
  fReversePrimer = r.fReverseStart > -1 ? new CPrimerCandidate(r.fReverseStart, r.fReverseStop, r.fReverseTm, r.fReverseGC)
                                        : nullptr;
  fAmpliconTm = r.fAmpliconTm;
  fAnnealingTemp = r.fAnnealingTemp;
  fAmpliconGC = r.fAmpliconGC;
  fOptimal = r.fOptimal != 0;
  fPenalty = r.fPenalty;
}

int32_t CPrimerPair::GetRecordLength() const { return CPrimerPairRecord::kSize; }

void CPrimerPair::ToRecord(uint8_t* record, RecordOrder order) const {
  WriteRecordOf<CPrimerPairRecord>(*this, record, order);
}

void CPrimerPair::FromRecord(const uint8_t* record, RecordOrder order) {
  ReadRecordInto<CPrimerPairRecord>(*this, record, order);
}

void CPrimerPair::AppendPairFields(StringPtr text) const {
  AppendCandidateFields(text, fForwardPrimer);
  AppendCandidateFields(text, fReversePrimer);
  AppendNumber(text, fForwardPrimer && fReversePrimer ? GetAmpliconLength() : 0);
  AppendNumber(text, RoundToLong(fAmpliconTm));
  AppendNumber(text, RoundToLong(fAmpliconGC));
  AppendNumber(text, RoundToLong(fAnnealingTemp));
}

void CPrimerPair::GetTabbedText(StringPtr text) const {
  text[0] = 0;
  AppendPairFields(text);
  if (fOptimal) AppendText(text, "*");
  AppendText(text, "\r");
}

// ----------------------------------------------------------------- CTaqManSet

CTaqManSet::CTaqManSet() : fProbe(nullptr) {}

CTaqManSet::CTaqManSet(CPrimerCandidate* forward, CPrimerCandidate* reverse, CPrimerCandidate* probe,
                       const CPrimerEngine* engine)
    : CPrimerPair(forward, reverse, engine), fProbe(probe) {}

CTaqManSet::CTaqManSet(const CPrimerPair& pair, CPrimerCandidate* probe) : CPrimerPair(pair), fProbe(probe) {}

CTaqManSet::CTaqManSet(const CTaqManSet& other) : CPrimerPair(other), fProbe(CopyCandidate(other.fProbe)) {}

CTaqManSet::~CTaqManSet() { delete fProbe; }

void CTaqManSet::ReleasePrimers() {
  CPrimerPair::ReleasePrimers();
  fProbe = nullptr;
}

int32_t CTaqManSet::GetProbeStart() const { return ValueOf(fProbe, &CPrimerCandidate::GetStart); }
int32_t CTaqManSet::GetProbeStop() const { return ValueOf(fProbe, &CPrimerCandidate::GetStop); }
int32_t CTaqManSet::GetProbeLength() const { return ValueOf(fProbe, &CPrimerCandidate::GetLength); }
double CTaqManSet::GetProbeTm() const { return ValueOf(fProbe, &CPrimerCandidate::GetTm); }
double CTaqManSet::GetProbeGC() const { return ValueOf(fProbe, &CPrimerCandidate::GetGC); }

bool CTaqManSet::IsProbeTmHighEnough() const {
  return GetProbeTm() >= std::max(GetForwardTm(), GetReverseTm()) + 5.0;
}

bool CTaqManSet::NoThreePrimeCrossMatch() const {
  const int32_t forwardEnd = GetForwardStop() - 3;
  if (fEngine->HoldsFourMerAt(forwardEnd) &&
      WindowsHoldCode(fEngine->GetFourMerCode(forwardEnd), GetProbeStart(), GetProbeStop()))
    return false;
  const int32_t reverseEnd = GetReverseStart();
  if (fEngine->HoldsFourMerAt(reverseEnd) &&
      WindowsHoldCode(fEngine->GetFourMerCode(reverseEnd), GetProbeStart(), GetProbeStop()))
    return false;
  const int32_t probeEnd = GetProbeStop() - 3;
  if (fEngine->HoldsFourMerAt(probeEnd)) {
    const int32_t code = fEngine->GetFourMerCode(probeEnd);
    if (WindowsHoldCode(code, GetReverseStart(), GetReverseStop())) return false;
    if (WindowsHoldCode(code, GetForwardStart(), GetForwardStop())) return false;
  }
  return true;
}

void CTaqManSet::ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) {
  double penalty = PairPenalty(weights, params);
  penalty += weights.fAssayWeight * double(std::abs(GetForwardStop() - GetProbeStart()));
  fPenalty = penalty;
}

bool CTaqManSet::CoversJunction(const CSearchRegions& regions) const {
  const int32_t count = regions.GetJunctionCount();
  for (int32_t i = 0; i < count; ++i)
    if (GetProbeStart() <= regions.fJunctions[i] && regions.fJunctions[i] <= GetProbeStop()) return true;
  return false;
}

void CTaqManSet::ToRecord(CTaqManSetRecord& r) const {
  CPrimerPair::ToRecord(static_cast<CPrimerPairRecord&>(r));
  r.fProbeStart = GetProbeStart();
  r.fProbeStop = GetProbeStop();
  r.fProbeTm = RoundToLong(GetProbeTm());
  r.fProbeGC = RoundToLong(GetProbeGC());
}

void CTaqManSet::FromRecord(const CTaqManSetRecord& r) {
  CPrimerPair::FromRecord(static_cast<const CPrimerPairRecord&>(r));
  delete fProbe;
  fProbe = new CPrimerCandidate(r.fProbeStart, r.fProbeStop, r.fProbeTm, r.fProbeGC);
}

int32_t CTaqManSet::GetRecordLength() const { return CTaqManSetRecord::kSize; }

void CTaqManSet::ToRecord(uint8_t* record, RecordOrder order) const {
  WriteRecordOf<CTaqManSetRecord>(*this, record, order);
}

void CTaqManSet::FromRecord(const uint8_t* record, RecordOrder order) {
  ReadRecordInto<CTaqManSetRecord>(*this, record, order);
}

void CTaqManSet::GetTabbedText(StringPtr text) const {
  text[0] = 0;
  AppendCandidateFields(text, fProbe);
  AppendPairFields(text);
  if (fOptimal) AppendText(text, "*");
  AppendText(text, "\r");
}

// -------------------------------------------------------------- CNestedPCRSet

CNestedPCRSet::CNestedPCRSet() : fInnerPair(new CPrimerPair) {}

CNestedPCRSet::CNestedPCRSet(const CPrimerPair& outer, const CPrimerPair& inner)
    : CPrimerPair(outer), fInnerPair(new CPrimerPair(inner)) {}

CNestedPCRSet::CNestedPCRSet(const CNestedPCRSet& other)
    : CPrimerPair(other), fInnerPair(new CPrimerPair(*other.fInnerPair)) {}

CNestedPCRSet::~CNestedPCRSet() { delete fInnerPair; }

void CNestedPCRSet::ReleasePrimers() {
  CPrimerPair::ReleasePrimers();
  fInnerPair->ReleasePrimers();
}

bool CNestedPCRSet::CoversJunction(const CSearchRegions& regions) const {
  return CPrimerPair::CoversJunction(regions) || fInnerPair->CoversJunction(regions);
}

void CNestedPCRSet::ToRecord(CNestedPCRSetRecord& r) const {
  CPrimerPair::ToRecord(static_cast<CPrimerPairRecord&>(r));
  fInnerPair->ToRecord(r.fInner);
}

void CNestedPCRSet::FromRecord(const CNestedPCRSetRecord& r) {
  CPrimerPair::FromRecord(static_cast<const CPrimerPairRecord&>(r));
  fInnerPair->FromRecord(r.fInner);
}

int32_t CNestedPCRSet::GetRecordLength() const { return CNestedPCRSetRecord::kSize; }

void CNestedPCRSet::ToRecord(uint8_t* record, RecordOrder order) const {
  WriteRecordOf<CNestedPCRSetRecord>(*this, record, order);
}

void CNestedPCRSet::FromRecord(const uint8_t* record, RecordOrder order) {
  ReadRecordInto<CNestedPCRSetRecord>(*this, record, order);
}

void CNestedPCRSet::GetTabbedText(StringPtr text) const {
  CPrimerPair::GetTabbedText(text);
  AppendText(text, "\t");
  Str255 inner;
  fInnerPair->GetTabbedText(inner);
  PStrCat(text, inner);
}

// ------------------------------------------------------------- CASPPrimerPair

CASPPrimerPair::CASPPrimerPair() = default;

CASPPrimerPair::CASPPrimerPair(CASPPrimerCandidate* forward, CASPPrimerCandidate* reverse,
                               const CPrimerEngine* engine)
    : CPrimerPair(forward, reverse, engine) {}

CASPPrimerPair::CASPPrimerPair(const CASPPrimerPair& other) : CPrimerPair(other) {}

bool CASPPrimerPair::ForwardDiscriminates() const {
  auto c = dynamic_cast<const CASPPrimerCandidate*>(fForwardPrimer);
  return c != nullptr && c->GetCoversDifference();
}

bool CASPPrimerPair::ReverseDiscriminates() const {
  auto c = dynamic_cast<const CASPPrimerCandidate*>(fReversePrimer);
  return c != nullptr && c->GetCoversDifference();
}

void CASPPrimerPair::ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) {
  double penalty = PairPenalty(weights, params);
  if (ForwardDiscriminates() != ReverseDiscriminates()) penalty += weights.fAssayWeight;
  fPenalty = penalty;
}

void CASPPrimerPair::ToRecord(CASPPrimerPairRecord& r) const {
  CPrimerPair::ToRecord(static_cast<CPrimerPairRecord&>(r));
  r.fForwardDiscriminates = ForwardDiscriminates() ? 1 : 0;
  r.fReverseDiscriminates = ReverseDiscriminates() ? 1 : 0;
}

void CASPPrimerPair::FromRecord(const CASPPrimerPairRecord& r) {
  // Both candidates always come back, whatever their start fields hold.
  CPrimerPair::FromRecord(static_cast<const CPrimerPairRecord&>(r));
  auto forward = new CASPPrimerCandidate(r.fForwardStart, r.fForwardStop, r.fForwardTm, r.fForwardGC);
  auto reverse = new CASPPrimerCandidate(r.fReverseStart, r.fReverseStop, r.fReverseTm, r.fReverseGC);
  forward->SetCoversDifference(r.fForwardDiscriminates != 0);
  reverse->SetCoversDifference(r.fReverseDiscriminates != 0);
  delete fForwardPrimer;
  delete fReversePrimer;
  fForwardPrimer = forward;
  fReversePrimer = reverse;
}

int32_t CASPPrimerPair::GetRecordLength() const { return CASPPrimerPairRecord::kSize; }

void CASPPrimerPair::ToRecord(uint8_t* record, RecordOrder order) const {
  WriteRecordOf<CASPPrimerPairRecord>(*this, record, order);
}

void CASPPrimerPair::FromRecord(const uint8_t* record, RecordOrder order) {
  ReadRecordInto<CASPPrimerPairRecord>(*this, record, order);
}

void CASPPrimerPair::GetTabbedText(StringPtr text) const {
  text[0] = 0;
  AppendCandidateFields(text, fForwardPrimer);
  AppendText(text, ForwardDiscriminates() ? "Discriminates\t" : "Doesn't discriminate\t");
  AppendCandidateFields(text, fReversePrimer);
  AppendText(text, ReverseDiscriminates() ? "Discriminates\t" : "Doesn't discriminate\t");
  AppendNumber(text, GetAmpliconLength());
  AppendNumber(text, RoundToLong(fAmpliconTm));
  AppendNumber(text, RoundToLong(fAmpliconGC));
  AppendNumber(text, RoundToLong(fAnnealingTemp));
  if (fOptimal) AppendText(text, "*");
  AppendText(text, "\r");
}

// ------------------------------------------------------- CMultiplexPrimerPair

CMultiplexPrimerPair::CMultiplexPrimerPair() : fSequenceIndex(0), fAmpliconIndex(0) {}

CMultiplexPrimerPair::CMultiplexPrimerPair(CPrimerCandidate* forward, CPrimerCandidate* reverse,
                                           const CPrimerEngine* engine, int16_t sequenceIndex,
                                           int16_t ampliconIndex)
    : CPrimerPair(forward, reverse, engine), fSequenceIndex(sequenceIndex), fAmpliconIndex(ampliconIndex) {
  CountAmbiguousBases();
}

CMultiplexPrimerPair::CMultiplexPrimerPair(const CPrimerPair& pair, int16_t sequenceIndex, int16_t ampliconIndex)
    : CPrimerPair(pair), fSequenceIndex(sequenceIndex), fAmpliconIndex(ampliconIndex) {
  CountAmbiguousBases();
}

CMultiplexPrimerPair::CMultiplexPrimerPair(const CMultiplexPrimerPair& other)
    : CPrimerPair(other),
      fSequenceIndex(other.fSequenceIndex),
      fAmpliconIndex(other.fAmpliconIndex),
      fForwardAmbiguous(other.fForwardAmbiguous),
      fReverseAmbiguous(other.fReverseAmbiguous) {}

void CMultiplexPrimerPair::CountAmbiguousBases() {
  if (fEngine == nullptr || !fEngine->HasTables()) return;
  if (fForwardPrimer) fForwardAmbiguous = CountAmbiguous(GetForwardStart(), GetForwardStop());
  if (fReversePrimer) fReverseAmbiguous = CountAmbiguous(GetReverseStart(), GetReverseStop());
}

void CMultiplexPrimerPair::ToRecord(CMultiplexPrimerPairRecord& r) const {
  CPrimerPair::ToRecord(static_cast<CPrimerPairRecord&>(r));
  r.fSequenceIndex = fSequenceIndex;
  r.fAmpliconIndex = fAmpliconIndex;
}

void CMultiplexPrimerPair::FromRecord(const CMultiplexPrimerPairRecord& r) {
  CPrimerPair::FromRecord(static_cast<const CPrimerPairRecord&>(r));
  fSequenceIndex = r.fSequenceIndex;
  fAmpliconIndex = r.fAmpliconIndex;
}

int32_t CMultiplexPrimerPair::GetRecordLength() const { return CMultiplexPrimerPairRecord::kSize; }

void CMultiplexPrimerPair::ToRecord(uint8_t* record, RecordOrder order) const {
  WriteRecordOf<CMultiplexPrimerPairRecord>(*this, record, order);
}

void CMultiplexPrimerPair::FromRecord(const uint8_t* record, RecordOrder order) {
  ReadRecordInto<CMultiplexPrimerPairRecord>(*this, record, order);
}

void CMultiplexPrimerPair::GetTabbedText(StringPtr text) const {
  text[0] = 0;
  AppendPairFields(text);
  AppendNumber(text, fSequenceIndex);
  AppendNumber(text, fAmpliconIndex);
}

// -------------------------------------------------------- CMultiplexPrimerSet

CMultiplexPrimerSet::CMultiplexPrimerSet(int16_t numAmplicons)
    : fNumAmplicons(std::max<int16_t>(numAmplicons, 0)),
      fCount(0),
      fPairs(size_t(fNumAmplicons), nullptr),
      fOwned(size_t(fNumAmplicons), false) {}

CMultiplexPrimerSet::CMultiplexPrimerSet(const CMultiplexPrimerSet& other)
    : CPrimerPair(),
      fNumAmplicons(other.fNumAmplicons),
      fCount(other.fCount),
      fPairs(size_t(fNumAmplicons), nullptr),
      fOwned(size_t(fNumAmplicons), false) {
  for (size_t i = 0; i < fPairs.size(); ++i) {
    if (other.fPairs[i] == nullptr) continue;
    fPairs[i] = new CMultiplexPrimerPair(*other.fPairs[i]);
    fOwned[i] = true;
  }
}

CMultiplexPrimerSet::~CMultiplexPrimerSet() { FreeOwnedMembers(); }

void CMultiplexPrimerSet::FreeOwnedMembers() {
  for (size_t i = 0; i < fPairs.size(); ++i) {
    if (!fOwned[i]) continue;
    delete fPairs[i];
    fPairs[i] = nullptr;
    fOwned[i] = false;
  }
}

CMultiplexPrimerPair* CMultiplexPrimerSet::GetPair(int16_t i) const {
  FailAssert(i >= 0 && i < fNumAmplicons, "member index");
  return fPairs[size_t(i)];
}

void CMultiplexPrimerSet::SetPair(int16_t i, CMultiplexPrimerPair* pair) {
  FailAssert(i >= 0 && i < fNumAmplicons, "member index");
  if (fOwned[size_t(i)]) delete fPairs[size_t(i)];
  fPairs[size_t(i)] = pair;
  fOwned[size_t(i)] = false;
}

void CMultiplexPrimerSet::Clear() {
  FreeOwnedMembers();
  fCount = 0;
}

void CMultiplexPrimerSet::InsertByKey(CMultiplexPrimerPair* pair, int32_t (*key)(const CMultiplexPrimerPair&),
                                      bool owned) {
  if (fCount >= fNumAmplicons) return;
  const int32_t k = key(*pair);
  int16_t slot = fCount;
  if (fCount > 0 && k < key(*fPairs[size_t(fCount - 1)])) {
    slot = 0;
    while (key(*fPairs[size_t(slot)]) <= k) ++slot;
  }
  // The slot at fCount may hold a member this set owns from an earlier fill.
  if (fOwned[size_t(fCount)]) delete fPairs[size_t(fCount)];
  for (int16_t i = fCount; i > slot; --i) {
    fPairs[size_t(i)] = fPairs[size_t(i - 1)];
    fOwned[size_t(i)] = fOwned[size_t(i - 1)];
  }
  fPairs[size_t(slot)] = pair;
  fOwned[size_t(slot)] = owned;
  ++fCount;
}

void CMultiplexPrimerSet::InsertByAmpliconLength(CMultiplexPrimerPair* pair) {
  InsertByKey(pair, [](const CMultiplexPrimerPair& p) { return p.GetAmpliconLength(); }, false);
}

void CMultiplexPrimerSet::InsertByAmpliconIndex(CMultiplexPrimerPair* pair) {
  InsertByKey(pair, [](const CMultiplexPrimerPair& p) { return int32_t(p.GetAmpliconIndex()); }, false);
}

void CMultiplexPrimerSet::UpdateOptimal(double optimalTm, int32_t optimalLength) {
  bool optimal = true;
  for (int16_t i = 0; i < fNumAmplicons && optimal; ++i) {
    fPairs[size_t(i)]->UpdateOptimal(optimalTm, optimalLength);
    optimal = fPairs[size_t(i)]->IsOptimal();
  }
  fOptimal = optimal;
}

void CMultiplexPrimerSet::ComputePenalty(const CPenaltyParams& w, const CPCRParamRecord& p) {
  const double optimalTm = p.fOptimalPrimerTm;
  const int32_t optimalLength = p.fOptimalPrimerLength;
  double penalty = 0.0;
  double lowTm = 1000.0, highTm = 0.0;
  for (int16_t i = 0; i < fNumAmplicons; ++i) {
    const CMultiplexPrimerPair& m = *fPairs[size_t(i)];
    penalty += w.fTmWeight * std::fabs(m.GetForwardTm() - optimalTm);
    penalty += w.fTmWeight * std::fabs(m.GetReverseTm() - optimalTm);
    lowTm = std::min({lowTm, m.GetForwardTm(), m.GetReverseTm()});
    highTm = std::max({highTm, m.GetForwardTm(), m.GetReverseTm()});
    penalty += w.fLengthWeight * double(std::abs(m.GetForwardLength() - optimalLength));
    penalty += w.fLengthWeight * double(std::abs(m.GetReverseLength() - optimalLength));
    if (w.fAmbiguityWeight != 0) {
      penalty += w.fAmbiguityWeight * double(m.GetForwardAmbiguous());
      penalty += w.fAmbiguityWeight * double(m.GetReverseAmbiguous());
    }
  }
  penalty += w.fTmDifferenceWeight * (highTm - lowTm);
  // The max-amplicon weight of a multiplex set is the wanted spacing in bases.
  for (int16_t i = 0; i + 1 < fNumAmplicons; ++i) {
    double x = w.fMaxAmpliconWeight -
               double(fPairs[size_t(i + 1)]->GetAmpliconLength() - fPairs[size_t(i)]->GetAmpliconLength());
    if (x < 0) x = 0;
    penalty += w.fMinAmpliconWeight * x;
  }
  fPenalty = penalty;
}

bool CMultiplexPrimerSet::IsCompatible(int16_t maxTmSpread, int32_t minSpacing) const {
  double lowTm = 200.0, highTm = 0.0;
  for (int16_t i = 0; i < fNumAmplicons; ++i) {
    const CMultiplexPrimerPair& m = *fPairs[size_t(i)];
    lowTm = std::min({lowTm, m.GetForwardTm(), m.GetReverseTm()});
    highTm = std::max({highTm, m.GetForwardTm(), m.GetReverseTm()});
  }
  if (highTm - lowTm > maxTmSpread) return false;
  for (int16_t a = 0; a < fNumAmplicons; ++a) {
    for (int16_t b = 0; b < fNumAmplicons; ++b) {
      if (a == b) continue;
      const CMultiplexPrimerPair& pa = *fPairs[size_t(a)];
      const CMultiplexPrimerPair& pb = *fPairs[size_t(b)];
      if (pa.GetSequenceIndex() != pb.GetSequenceIndex()) continue;
      const bool overlap = pa.GetForwardStart() < pb.GetForwardStart() ? pa.GetReverseStop() > pb.GetForwardStart()
                                                                       : pb.GetReverseStop() > pa.GetForwardStart();
      if (overlap) return false;
    }
  }
  for (int16_t i = 0; i + 1 < fNumAmplicons; ++i)
    if (fPairs[size_t(i + 1)]->GetAmpliconLength() - fPairs[size_t(i)]->GetAmpliconLength() < minSpacing) return false;
  return true;
}

int32_t CMultiplexPrimerSet::GetRecordLength() const { return int32_t(fNumAmplicons) * CMultiplexPrimerPairRecord::kSize; }

void CMultiplexPrimerSet::ToRecord(uint8_t* record, RecordOrder order) const {
  for (int16_t m = 0; m < fNumAmplicons; ++m) {
    uint8_t* out = record + size_t(m) * CMultiplexPrimerPairRecord::kSize;
    if (m == 0) fPairs[0]->SetPenalty(fPenalty);
    fPairs[size_t(m)]->ToRecord(out, order);
    if (m == 0) out[44] = fOptimal ? 1 : 0;
  }
}

void CMultiplexPrimerSet::FromRecord(const uint8_t* record, RecordOrder order) {
  Clear();
  fPenalty = 0.0;
  fOptimal = fNumAmplicons > 0 && record[44] != 0;
  for (int16_t m = 0; m < fNumAmplicons; ++m) {
    auto member = new CMultiplexPrimerPair;
    member->FromRecord(record + size_t(m) * CMultiplexPrimerPairRecord::kSize, order);
    if (m == 0) fPenalty = member->GetPenalty();
    InsertByKey(member, [](const CMultiplexPrimerPair& p) { return int32_t(p.GetAmpliconIndex()); }, true);
  }
}

void CMultiplexPrimerSet::GetTabbedText(StringPtr text) const {
  text[0] = 0;
  for (int16_t i = 0; i < fNumAmplicons; ++i) {
    Str255 line;
    fPairs[size_t(i)]->GetTabbedText(line);
    PStrCat(text, line);
  }
  AppendText(text, "\r");
}

// ---------------------------------------------------------- CSequencingPrimer

void CSequencingPrimer::ComputePenalty(const CPenaltyParams& w, const CPCRParamRecord& p) {
  const bool forward = fForwardPrimer != nullptr;
  const CPrimerCandidate* x = forward ? fForwardPrimer : fReversePrimer;
  double penalty = 0.0;
  penalty += w.fTmWeight * std::fabs(x->GetTm() - double(p.fOptimalPrimerTm));
  penalty += w.fLengthWeight * double(std::abs(x->GetLength() - p.fOptimalPrimerLength));
  if (w.fAmbiguityWeight != 0) penalty += w.fAmbiguityWeight * double(CountAmbiguous(x->GetStart(), x->GetStop()));
  const int32_t d = forward ? x->GetStart() : fEngine->GetLength() - x->GetStop();
  penalty += w.fMinAmpliconWeight * double(d - p.fMinDistanceFromEnd);
  penalty += w.fMaxAmpliconWeight * double(p.fMaxDistanceFromEnd - d);
  fPenalty = penalty;
}
