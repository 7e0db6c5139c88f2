// Search limits of a primer or probe search and their external forms.
//
// CStoredPCRParamRecord is the 686-byte memory image carried unchanged in
// design requests between copies of the program. Host byte order; reals in
// the 10-byte memory image of CExtendedDouble; longs 32-bit; tails as
// 256-byte string buffers (length byte, text, zeros). Offsets:
//     0 salt (real)                   10 DNA (real)
//    20 min %GC (real)                30 max %GC (real)
//    40 min length                    44 max length
//    48 optimal length                52 min Tm (real)
//    62 max Tm (real)                 72 optimal Tm (real)
//    82 G repeats                     86 GC clamp
//    90 ambiguous                     94 consecutive match
//    98 percent match (real)         108 3' consecutive match
//   112 consecutive base pairs       116 total base pairs
//   120 min amplicon length          124 max amplicon length
//   128 min amplicon Tm (real)       138 max amplicon Tm (real)
//   148 Tm difference (real)         158 forward concentration
//   162 reverse concentration        166 min distance from end
//   170 max distance from end        174 forward tail (256)
//   430 reverse tail (256)           686 end
//
// Both stream forms (preference file, archive records) hold the fields in
// record order except that the two distance fields come before the two
// concentrations. Reals take 10 bytes (CExtendedDouble stream form).
#pragma once

#include "converter/model/thermo/ExtendedDouble.h"
#include "converter/model/base/NeoFieldStream.h"
#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>

class TStream;
class CStoredPCRParamRecord;

class CPCRParamRecord {
 public:
  // Every real 0.0, tails empty; the longs are 0 until a defaults operation,
  // a copy, a conversion or a read sets them.
  CPCRParamRecord();

  void CopyFrom(const CPCRParamRecord& other);
  void SetFromStored(const CStoredPCRParamRecord& stored);

  // Preference-file form on a class-library stream.
  void WriteTo(TStream& stream) const;
  void ReadFrom(TStream& stream);
  // Archive form on a database stream, every field tagged 'null'.
  void WriteToNeoStream(MNeoFieldStream& stream) const;
  void ReadFromNeoStream(MNeoFieldStream& stream);
  // Length an archive record reserves for the database form: 11 reals,
  // 16 longs and two tails of up to kMaxStoredTailLength characters.
  static constexpr int32_t GetStoredLength() { return 682; }
  static constexpr int32_t kMaxStoredTailLength = 253;

  // The one rule of a parameter set, kept by the preference pages before
  // they store a set and by every reader of a set from outside (the
  // preference file, a request of another copy). Bounded fields: the
  // primer Tm, %GC and length, the amplicon Tm and length, the distances
  // from the sequence end. A length is no smaller than 0 and a distance no
  // smaller than -1 (no limit); in each group the minimum is no larger than
  // the optimum and the maximum, the optimum no larger than the maximum
  // (two distances only when both are limits). Reals are compared as whole
  // numbers cut toward zero, as the pages show them; a real that is not
  // finite is too large. Codes are the class library's validation codes.
  enum : int16_t { kValid = 0, kTooSmall = 2, kTooLarge = 3 };
  enum class Field : uint8_t {
    kMinTm, kOptimalTm, kMaxTm, kMinGC, kMaxGC, kMinLength, kOptimalLength, kMaxLength,
    kMinAmpliconTm, kMaxAmpliconTm, kMinAmpliconLength, kMaxAmpliconLength, kMinDistance, kMaxDistance,
  };
  static constexpr int kRuledFieldCount = 14;
  struct Breach {
    int16_t code = kValid;
    Field field = Field::kMinTm;
    // The whole number the field may go down to (too large) or up to (too
    // small): a floor or the value of another field of its group.
    int32_t bound = 0;
  };
  // The rule for one field against the others as the record holds them.
  Breach CheckField(Field field) const;
  // The first field the rule refuses: the floors of every field first,
  // then each group in field order (a minimum before its optimum, an
  // optimum before its maximum). code kValid when the set is whole.
  Breach FirstBreach() const;
  int16_t ValidationCode() const { return FirstBreach().code; }

  // Defaults: the base set, then the changes of each assay kind.
  void SetDefaults();
  void SetDNAPCRDefaults();
  void SetRTPCRDefaults();
  void SetNestedDefaults();
  void SetTaqManDefaults();
  void SetTaqManMGBDefaults();
  void SetSequencingDefaults();
  void SetCycleSequencingDefaults();
  void SetMultiplexDefaults();
  void SetAlleleSpecificDefaults();

  CExtendedDouble fSaltConcentration;   // mM
  CExtendedDouble fDNAConcentration;    // nM
  CExtendedDouble fMinPrimerGC;
  CExtendedDouble fMaxPrimerGC;
  int32_t fMinPrimerLength = 0;
  int32_t fMaxPrimerLength = 0;
  int32_t fOptimalPrimerLength = 0;
  CExtendedDouble fMinPrimerTm;
  CExtendedDouble fMaxPrimerTm;
  CExtendedDouble fOptimalPrimerTm;
  int32_t fMaxPrimerGRepeats = 0;
  int32_t fGCClampResidues = 0;
  int32_t fMaxAmbiguousResidues = 0;
  int32_t fMaxConsecutiveMatch = 0;
  CExtendedDouble fMaxPercentMatch;     // a fraction of the primer length
  int32_t fMax3PrimeConsecutiveMatch = 0;
  int32_t fMaxConsecutiveBasePairs = 0;
  int32_t fMaxTotalBasePairs = 0;
  int32_t fMinAmpliconLength = 0;
  int32_t fMaxAmpliconLength = 0;
  CExtendedDouble fMinAmpliconTm;
  CExtendedDouble fMaxAmpliconTm;
  CExtendedDouble fMaxTmDifference;
  int32_t fForwardPrimerConcentration = 0;
  int32_t fReversePrimerConcentration = 0;
  int32_t fMinDistanceFromEnd = 0;      // -1 = no limit
  int32_t fMaxDistanceFromEnd = 0;      // -1 = no limit
  Str255 fForwardTail = {0};
  Str255 fReverseTail = {0};
};

class CStoredPCRParamRecord {
 public:
  static constexpr size_t kSize = 686;
  enum Offset : size_t {
    kSalt = 0, kDNA = 10, kMinGC = 20, kMaxGC = 30, kMinLength = 40, kMaxLength = 44,
    kOptimalLength = 48, kMinTm = 52, kMaxTm = 62, kOptimalTm = 72, kGRepeats = 82,
    kGCClamp = 86, kAmbiguous = 90, kConsecutiveMatch = 94, kPercentMatch = 98,
    k3PrimeConsecutiveMatch = 108, kConsecutiveBasePairs = 112, kTotalBasePairs = 116,
    kMinAmpliconLength = 120, kMaxAmpliconLength = 124, kMinAmpliconTm = 128,
    kMaxAmpliconTm = 138, kTmDifference = 148, kForwardConcentration = 158,
    kReverseConcentration = 162, kMinDistance = 166, kMaxDistance = 170,
    kForwardTail = 174, kReverseTail = 430,
  };

  // All zero: every field 0, both tails empty.
  CStoredPCRParamRecord();

  void SetFromRecord(const CPCRParamRecord& record);

  // The block as carried. SetBytes copies the first min(size, kSize) bytes
  // over the block; the rest keeps what it held.
  const uint8_t* Data() const { return fBytes; }
  void SetBytes(const uint8_t* data, size_t size);

 private:
  friend class CPCRParamRecord;
  uint8_t fBytes[kSize];
};

// Mix-in base of the PCR documents: the document's own parameter record.
class CPCRParams {
 public:
  CPCRParams() = default;
  CPCRParams(const CPCRParams&) = delete;
  CPCRParams& operator=(const CPCRParams&) = delete;
  virtual ~CPCRParams();

  // Allocates and constructs the record.
  void IPCRParams();
  CPCRParamRecord* GetParamRecord() const { return fParams; }

  void SetDefaults();
  void SetParams(const CPCRParamRecord& record);

  void SetSaltConcentration(double value);
  void SetDNAConcentration(double value);
  void SetForwardPrimerConcentration(int32_t value);
  void SetReversePrimerConcentration(int32_t value);
  void SetForwardTail(ConstStr255Param tail);
  void SetReverseTail(ConstStr255Param tail);

  // Reals shown as whole numbers come back rounded (RoundToLong); the
  // concentrations and the percent match come back as they stand.
  double GetSaltConcentration() const;
  double GetDNAConcentration() const;
  int32_t GetMinPrimerGC() const;
  int32_t GetMaxPrimerGC() const;
  int32_t GetMinPrimerLength() const;
  int32_t GetMaxPrimerLength() const;
  int32_t GetOptimalPrimerLength() const;
  int32_t GetMinPrimerTm() const;
  int32_t GetMaxPrimerTm() const;
  int32_t GetOptimalPrimerTm() const;
  int32_t GetMaxPrimerGRepeats() const;
  int32_t GetGCClampResidues() const;
  int32_t GetMaxAmbiguousResidues() const;
  int32_t GetMaxConsecutiveMatch() const;
  double GetMaxPercentMatch() const;
  int32_t GetMax3PrimeConsecutiveMatch() const;
  int32_t GetMaxConsecutiveBasePairs() const;
  int32_t GetMaxTotalBasePairs() const;
  int32_t GetMinAmpliconLength() const;
  int32_t GetMaxAmpliconLength() const;
  int32_t GetMinAmpliconTm() const;
  int32_t GetMaxAmpliconTm() const;
  int32_t GetMaxTmDifference() const;
  int32_t GetForwardPrimerConcentration() const;
  int32_t GetReversePrimerConcentration() const;
  int32_t GetMinDistanceFromEnd() const;
  int32_t GetMaxDistanceFromEnd() const;
  void GetForwardTail(StringPtr tail) const;
  void GetReverseTail(StringPtr tail) const;

 protected:
  CPCRParamRecord* fParams = nullptr;
};
