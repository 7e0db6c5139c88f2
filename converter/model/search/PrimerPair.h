// Primer pairs and probe sets: the unit every engine produces and every
// result list, table, record and design reply carries.
//
// CPrimerPair joins a forward and a reverse candidate found on one template,
// computes the amplicon figures (Tm, %GC, annealing temperature), runs the
// pair tests of the pairing walk, decides whether the pair is optimal and
// scores it with a penalty. Subclasses: TaqMan probe sets (CTaqManSet,
// CTaqManMGBSet), nested sets (CNestedPCRSet), allele-specific pairs
// (CASPPrimerPair), multiplex pairs and sets (CMultiplexPrimerPair,
// CMultiplexPrimerSet) and single sequencing primers (CSequencingPrimer).
//
// Positions are 1-based top-strand positions. A forward primer's 3' end is
// its stop; a reverse candidate is the reverse complement of its stretch, so
// its 3' end is its start and its 5' end its stop.
//
// fEngine gives the template and its prefix tables; it is valid only while
// the search that made the pair runs, and is null for pairs rebuilt from
// records. Template-dependent operations (amplicon Tm and %GC, ambiguity
// counts, the dimer and cross-match tests) need it.
#pragma once

#include "converter/model/search/PrimerPairRecord.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <vector>

class CPrimerCandidate;
class CASPPrimerCandidate;
class CPrimerEngine;
class CPenaltyParams;
class CPCRParamRecord;
class CSearchRegions;

class CPrimerPair {
 public:
  CPrimerPair();
  // Takes ownership of both candidates (either may be null).
  CPrimerPair(CPrimerCandidate* forward, CPrimerCandidate* reverse, const CPrimerEngine* engine);
  // New copies of the candidates present; copies the amplicon figures, the
  // optimal flag and the engine, not the penalty.
  CPrimerPair(const CPrimerPair& other);
  CPrimerPair& operator=(const CPrimerPair&) = delete;
  // Frees the candidates that are present (and, in subclasses, their own
  // parts); a pair is always destroyed as the class it is.
  virtual ~CPrimerPair();

  // Virtual operations.
  // Forgets the candidates without freeing them (they belong to someone else).
  virtual void ReleasePrimers();
  virtual void Reserved(int32_t value);
  virtual void UpdateOptimal(double optimalTm, int32_t optimalLength);
  // The record of the pair's class: GetRecordLength bytes at record.
  virtual int32_t GetRecordLength() const;
  virtual void ToRecord(uint8_t* record, RecordOrder order) const;
  // Fills a default-constructed pair of this class from GetRecordLength
  // bytes; the engine stays null.
  virtual void FromRecord(const uint8_t* record, RecordOrder order);
  virtual void GetTabbedText(StringPtr text) const;
  virtual void ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params);
  virtual bool CoversJunction(const CSearchRegions& regions) const;

  // The base record's fields from and into the pair.
  void ToRecord(CPrimerPairRecord& record) const;
  void FromRecord(const CPrimerPairRecord& record);

  // Accessors.
  CPrimerCandidate* GetForwardPrimer() const { return fForwardPrimer; }
  CPrimerCandidate* GetReversePrimer() const { return fReversePrimer; }
  void SetForwardPrimer(CPrimerCandidate* candidate) { fForwardPrimer = candidate; }
  void SetReversePrimer(CPrimerCandidate* candidate) { fReversePrimer = candidate; }
  const CPrimerEngine* GetEngine() const { return fEngine; }
  int32_t GetForwardStart() const;
  int32_t GetForwardStop() const;
  int32_t GetReverseStart() const;
  int32_t GetReverseStop() const;
  int32_t GetForwardLength() const;
  int32_t GetReverseLength() const;
  double GetForwardTm() const;
  double GetReverseTm() const;
  double GetForwardGC() const;
  double GetReverseGC() const;
  // Reverse stop - forward start + 1.
  int32_t GetAmpliconLength() const;
  double GetAmpliconTm() const { return fAmpliconTm; }
  double GetAnnealingTemp() const { return fAnnealingTemp; }
  double GetAmpliconGC() const { return fAmpliconGC; }
  void SetAmpliconTm(double value) { fAmpliconTm = value; }
  void SetAnnealingTemp(double value) { fAnnealingTemp = value; }
  void SetAmpliconGC(double value) { fAmpliconGC = value; }
  double GetPenalty() const { return fPenalty; }
  void SetPenalty(double value) { fPenalty = value; }
  bool IsOptimal() const { return fOptimal; }
  void SetOptimal(bool optimal) { fOptimal = optimal; }

  // Amplicon figures (need the engine); run in this order, since the
  // annealing temperature reads the stored amplicon Tm.
  void ComputeAmpliconTm();
  void ComputeAnnealingTemp();
  void ComputeAmpliconGC();

  // Pair tests (both candidates present).
  // d = reverse stop - forward start (one less than the amplicon length).
  bool IsAmpliconLengthInRange(int32_t min, int32_t max) const;
  bool IsTmDifferenceWithin(double limit) const;
  // Computes and keeps the amplicon Tm, then tests it.
  bool IsAmpliconTmInRange(double low, double high);
  // True with no target (start -1).
  bool CoversTarget(int32_t targetStart, int32_t targetStop) const;
  // False when the two 3' ends are complementary over four bases.
  bool NoPrimerDimer3Prime() const;

 protected:
  // The shared part of ComputePenalty for a pair (also nested sets and
  // multiplex pairs).
  double PairPenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) const;
  // The twelve fields of a pair line, each followed by a tab.
  void AppendPairFields(StringPtr text) const;
  // Whether the 4-mer code at any window start in first .. last - 4 equals code.
  bool WindowsHoldCode(int32_t code, int32_t first, int32_t last) const;
  int32_t CountAmbiguous(int32_t start, int32_t stop) const;

  const CPrimerEngine* fEngine;
  double fPenalty;
  bool fOptimal;
  CPrimerCandidate* fForwardPrimer;
  CPrimerCandidate* fReversePrimer;
  double fAmpliconTm;
  double fAnnealingTemp;
  double fAmpliconGC;
};

// A primer pair with a hydrolysis probe between the primers (top strand).
class CTaqManSet : public CPrimerPair {
 public:
  CTaqManSet();
  // Takes ownership of the three candidates.
  CTaqManSet(CPrimerCandidate* forward, CPrimerCandidate* reverse, CPrimerCandidate* probe, const CPrimerEngine* engine);
  // Copies the pair and takes ownership of the probe.
  CTaqManSet(const CPrimerPair& pair, CPrimerCandidate* probe);
  CTaqManSet(const CTaqManSet& other);
  ~CTaqManSet() override;

  void ReleasePrimers() override;
  int32_t GetRecordLength() const override;
  void ToRecord(uint8_t* record, RecordOrder order) const override;
  void FromRecord(const uint8_t* record, RecordOrder order) override;
  void GetTabbedText(StringPtr text) const override;
  void ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) override;
  bool CoversJunction(const CSearchRegions& regions) const override;

  using CPrimerPair::FromRecord;
  using CPrimerPair::ToRecord;
  void ToRecord(CTaqManSetRecord& record) const;
  void FromRecord(const CTaqManSetRecord& record);

  CPrimerCandidate* GetProbe() const { return fProbe; }
  int32_t GetProbeStart() const;
  int32_t GetProbeStop() const;
  int32_t GetProbeLength() const;
  double GetProbeTm() const;
  double GetProbeGC() const;

  // Probe Tm >= max(forward Tm, reverse Tm) + 5.
  bool IsProbeTmHighEnough() const;
  // False when a primer's 3' end and the probe are complementary over four
  // bases (forward and reverse against the probe, probe against both).
  bool NoThreePrimeCrossMatch() const;

 protected:
  CPrimerCandidate* fProbe;
};

// The TaqMan MGB twin; it behaves exactly as CTaqManSet.
class CTaqManMGBSet : public CTaqManSet {
 public:
  using CTaqManSet::CTaqManSet;
  CTaqManMGBSet(const CTaqManMGBSet& other) = default;
};

// An outer pair (this) and an inner pair, always present and owned.
class CNestedPCRSet : public CPrimerPair {
 public:
  CNestedPCRSet();
  // Copies of both pairs.
  CNestedPCRSet(const CPrimerPair& outer, const CPrimerPair& inner);
  CNestedPCRSet(const CNestedPCRSet& other);
  ~CNestedPCRSet() override;

  void ReleasePrimers() override;
  int32_t GetRecordLength() const override;
  void ToRecord(uint8_t* record, RecordOrder order) const override;
  void FromRecord(const uint8_t* record, RecordOrder order) override;
  void GetTabbedText(StringPtr text) const override;
  bool CoversJunction(const CSearchRegions& regions) const override;

  using CPrimerPair::FromRecord;
  using CPrimerPair::ToRecord;
  void ToRecord(CNestedPCRSetRecord& record) const;
  void FromRecord(const CNestedPCRSetRecord& record);

  CPrimerPair* GetInnerPair() const { return fInnerPair; }

 private:
  CPrimerPair* fInnerPair;
};

// An allele-specific pair: both candidates are CASPPrimerCandidate objects
// that say whether the primer discriminates between the alleles.
class CASPPrimerPair : public CPrimerPair {
 public:
  CASPPrimerPair();
  CASPPrimerPair(CASPPrimerCandidate* forward, CASPPrimerCandidate* reverse, const CPrimerEngine* engine);
  // Copies the candidates as allele-specific candidates (flags kept).
  CASPPrimerPair(const CASPPrimerPair& other);

  int32_t GetRecordLength() const override;
  void ToRecord(uint8_t* record, RecordOrder order) const override;
  void FromRecord(const uint8_t* record, RecordOrder order) override;
  void GetTabbedText(StringPtr text) const override;
  void ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) override;

  using CPrimerPair::FromRecord;
  using CPrimerPair::ToRecord;
  void ToRecord(CASPPrimerPairRecord& record) const;
  void FromRecord(const CASPPrimerPairRecord& record);

  bool ForwardDiscriminates() const;
  bool ReverseDiscriminates() const;
};

// One pair of a multiplex set: the sequence it lies on and the amplicon
// request it answers.
class CMultiplexPrimerPair : public CPrimerPair {
 public:
  CMultiplexPrimerPair();
  CMultiplexPrimerPair(CPrimerCandidate* forward, CPrimerCandidate* reverse, const CPrimerEngine* engine,
                       int16_t sequenceIndex, int16_t ampliconIndex);
  CMultiplexPrimerPair(const CPrimerPair& pair, int16_t sequenceIndex, int16_t ampliconIndex);
  CMultiplexPrimerPair(const CMultiplexPrimerPair& other);

  int32_t GetRecordLength() const override;
  void ToRecord(uint8_t* record, RecordOrder order) const override;
  void FromRecord(const uint8_t* record, RecordOrder order) override;
  void GetTabbedText(StringPtr text) const override;

  using CPrimerPair::FromRecord;
  using CPrimerPair::ToRecord;
  void ToRecord(CMultiplexPrimerPairRecord& record) const;
  void FromRecord(const CMultiplexPrimerPairRecord& record);

  int16_t GetSequenceIndex() const { return fSequenceIndex; }
  int16_t GetAmpliconIndex() const { return fAmpliconIndex; }
  // Non-ACGT bases of the two primers, counted while the pair's engine
  // existed (0 for pairs rebuilt from records); the set penalty uses them
  // after the engines are gone.
  int32_t GetForwardAmbiguous() const { return fForwardAmbiguous; }
  int32_t GetReverseAmbiguous() const { return fReverseAmbiguous; }

 private:
  void CountAmbiguousBases();

  int16_t fSequenceIndex;
  int16_t fAmpliconIndex;
  int32_t fForwardAmbiguous = 0;
  int32_t fReverseAmbiguous = 0;
};

// A multiplex set: fNumAmplicons member slots, fCount of them filled, kept
// in ascending key order by the insertion operations. Only the penalty and
// the optimal flag of the CPrimerPair part are used.
//
// Ownership: members placed with SetPair or the insertion operations belong
// to the pair lists they came from; members the set made itself (copy
// constructor, FromRecord) belong to the set, which frees them when it is
// destroyed, cleared or refilled from a record.
class CMultiplexPrimerSet : public CPrimerPair {
 public:
  explicit CMultiplexPrimerSet(int16_t numAmplicons);
  CMultiplexPrimerSet(const CMultiplexPrimerSet& other);
  ~CMultiplexPrimerSet() override;

  void UpdateOptimal(double optimalTm, int32_t optimalLength) override;
  // n consecutive 60-byte member records.
  int32_t GetRecordLength() const override;
  void ToRecord(uint8_t* record, RecordOrder order) const override;
  void FromRecord(const uint8_t* record, RecordOrder order) override;
  void GetTabbedText(StringPtr text) const override;
  void ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) override;

  int16_t GetNumAmplicons() const { return fNumAmplicons; }
  int16_t GetCount() const { return fCount; }
  CMultiplexPrimerPair* GetPair(int16_t i) const;
  // Sets slot i without changing the count; the set does not own the pair.
  void SetPair(int16_t i, CMultiplexPrimerPair* pair);
  // Count 0; members the set owns are freed, the others left alone.
  void Clear();

  // All members present: the Tm spread of their primers is within
  // maxTmSpread, no two amplicons on one sequence overlap, and neighbouring
  // amplicon lengths differ by at least minSpacing.
  bool IsCompatible(int16_t maxTmSpread, int32_t minSpacing) const;
  // Ordered insertion (equal keys in insertion order); the set does not own
  // the pair. Ignored when every slot is filled.
  void InsertByAmpliconLength(CMultiplexPrimerPair* pair);
  void InsertByAmpliconIndex(CMultiplexPrimerPair* pair);

 private:
  void InsertByKey(CMultiplexPrimerPair* pair, int32_t (*key)(const CMultiplexPrimerPair&), bool owned);
  void FreeOwnedMembers();

  int16_t fNumAmplicons;
  int16_t fCount;
  std::vector<CMultiplexPrimerPair*> fPairs;
  std::vector<bool> fOwned;
};

// A single sequencing primer: exactly one of the two candidates is set.
class CSequencingPrimer : public CPrimerPair {
 public:
  using CPrimerPair::CPrimerPair;

  void ComputePenalty(const CPenaltyParams& weights, const CPCRParamRecord& params) override;
};
