/*
 * Keeps the search limits of a primer search in one record and converts them to and from a
 * fixed-offset byte block and two stream forms. Two templates list the fields, one in stream order
 * and one with block offsets. Each conversion passes them a lambda that picks the real, long or
 * tail encoding from the field's type. Reads and conversions store whatever they are given; the
 * range and order rule runs only when a caller asks CheckField or FirstBreach. CPCRParams wraps
 * one heap record for a document, and IPCRParams has to run before its other setters and getters,
 * which use the pointer directly.
 */
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PCRParamStoredForm.h"

#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <cstring>

namespace {

// The preference and database forms share one field order; `visit` is
// called with each field in that order.
template <typename Record, typename Visitor>
void VisitStreamFields(Record& r, Visitor&& visit) {
  // The streams carry no field names or offsets that these visitors use, so position alone tells a
  // reader which field comes next. Moving, adding or dropping a line changes writers and readers
  // together, and data saved earlier would then load into the wrong fields.
  visit(r.fSaltConcentration);
  visit(r.fDNAConcentration);
  visit(r.fMinPrimerGC);
  visit(r.fMaxPrimerGC);
  visit(r.fMinPrimerLength);
  visit(r.fMaxPrimerLength);
  visit(r.fOptimalPrimerLength);
  visit(r.fMinPrimerTm);
  visit(r.fMaxPrimerTm);
  visit(r.fOptimalPrimerTm);
  visit(r.fMaxPrimerGRepeats);
  visit(r.fGCClampResidues);
  visit(r.fMaxAmbiguousResidues);
  visit(r.fMaxConsecutiveMatch);
  visit(r.fMaxPercentMatch);
  visit(r.fMax3PrimeConsecutiveMatch);
  visit(r.fMaxConsecutiveBasePairs);
  visit(r.fMaxTotalBasePairs);
  visit(r.fMinAmpliconLength);
  visit(r.fMaxAmpliconLength);
  visit(r.fMinAmpliconTm);
  visit(r.fMaxAmpliconTm);
  visit(r.fMaxTmDifference);
  visit(r.fMinDistanceFromEnd);
  visit(r.fMaxDistanceFromEnd);
  visit(r.fForwardPrimerConcentration);
  visit(r.fReversePrimerConcentration);
  visit(r.fForwardTail);
  visit(r.fReverseTail);
}

// The memory-image layout: each field with its offset in the 686-byte block.
template <typename Record, typename Visitor>
void VisitBlockFields(Record& r, Visitor&& visit) {
  using O = CStoredPCRParamRecord;
  // Here the offset places the field, so the order of these calls does not matter, but each
  // pairing of field and offset does. A real takes 10 bytes, a long 4 and a tail 256: the forward
  // tail at 174 ends where the reverse tail starts, at 430.
  visit(r.fSaltConcentration, O::kSalt);
  visit(r.fDNAConcentration, O::kDNA);
  visit(r.fMinPrimerGC, O::kMinGC);
  visit(r.fMaxPrimerGC, O::kMaxGC);
  visit(r.fMinPrimerLength, O::kMinLength);
  visit(r.fMaxPrimerLength, O::kMaxLength);
  visit(r.fOptimalPrimerLength, O::kOptimalLength);
  visit(r.fMinPrimerTm, O::kMinTm);
  visit(r.fMaxPrimerTm, O::kMaxTm);
  visit(r.fOptimalPrimerTm, O::kOptimalTm);
  visit(r.fMaxPrimerGRepeats, O::kGRepeats);
  visit(r.fGCClampResidues, O::kGCClamp);
  visit(r.fMaxAmbiguousResidues, O::kAmbiguous);
  visit(r.fMaxConsecutiveMatch, O::kConsecutiveMatch);
  visit(r.fMaxPercentMatch, O::kPercentMatch);
  visit(r.fMax3PrimeConsecutiveMatch, O::k3PrimeConsecutiveMatch);
  visit(r.fMaxConsecutiveBasePairs, O::kConsecutiveBasePairs);
  visit(r.fMaxTotalBasePairs, O::kTotalBasePairs);
  visit(r.fMinAmpliconLength, O::kMinAmpliconLength);
  visit(r.fMaxAmpliconLength, O::kMaxAmpliconLength);
  visit(r.fMinAmpliconTm, O::kMinAmpliconTm);
  visit(r.fMaxAmpliconTm, O::kMaxAmpliconTm);
  visit(r.fMaxTmDifference, O::kTmDifference);
  visit(r.fForwardPrimerConcentration, O::kForwardConcentration);
  visit(r.fReversePrimerConcentration, O::kReverseConcentration);
  visit(r.fMinDistanceFromEnd, O::kMinDistance);
  visit(r.fMaxDistanceFromEnd, O::kMaxDistance);
  visit(r.fForwardTail, O::kForwardTail);
  visit(r.fReverseTail, O::kReverseTail);
}

// The visitors see fields as references, const or not, so the qualifiers are stripped before
// comparing. A field that is neither real nor long falls to the last branch of each visitor, which
// treats it as a length-prefixed string; a field of a new type needs a branch of its own.
template <typename T>
constexpr bool kIsReal = std::is_same_v<std::remove_cvref_t<T>, CExtendedDouble>;
template <typename T>
constexpr bool kIsLong = std::is_same_v<std::remove_cvref_t<T>, int32_t>;

}  // namespace

CPCRParamRecord::CPCRParamRecord() = default;

void CPCRParamRecord::CopyFrom(const CPCRParamRecord& other) {
  if (&other == this) return;
  *this = other;
}

// Fills every field of the record from the block without checking the values, so a block from
// outside needs FirstBreach afterwards.
void CPCRParamRecord::SetFromStored(const CStoredPCRParamRecord& stored) {
  const uint8_t* block = stored.fBytes;
  VisitBlockFields(*this, [block](auto& field, size_t offset) {
    if constexpr (kIsReal<decltype(field)>) {
      field = CExtendedDouble::FromExtended80(block + offset);
    } else if constexpr (kIsLong<decltype(field)>) {
      // Longs sit at offsets such as 82 that are not multiples of 4, so the value is fetched
      // through a byte pointer and not by casting the address to an int32_t pointer.
      field = int32_t(bytes::GetHost32(block + offset));
    } else {
      PStrCopy(field, block + offset);  // length byte + at most 255 bytes: within the slot
    }
  });
}

CStoredPCRParamRecord::CStoredPCRParamRecord() { std::memset(fBytes, 0, kSize); }

void CStoredPCRParamRecord::SetFromRecord(const CPCRParamRecord& record) {
  uint8_t* block = fBytes;
  VisitBlockFields(record, [block](const auto& field, size_t offset) {
    if constexpr (kIsReal<decltype(field)>) {
      field.ToExtended80(block + offset);
    } else if constexpr (kIsLong<decltype(field)>) {
      bytes::PutHost32(block + offset, uint32_t(field));
    } else {
      // The whole slot is cleared first because PStrCopy has only the new text to put down.
      // Otherwise a short tail written over a longer one would leave old characters behind it in
      // the block.
      std::memset(block + offset, 0, 256);
      PStrCopy(block + offset, field);
    }
  });
}

void CStoredPCRParamRecord::SetBytes(const uint8_t* data, size_t size) {
  // Input longer than the block is cut at kSize, which keeps the copy inside fBytes.
  std::memcpy(fBytes, data, std::min(size, kSize));
}

void CPCRParamRecord::WriteTo(TStream& stream) const {
  VisitStreamFields(*this, [&stream](const auto& field) {
    if constexpr (kIsReal<decltype(field)>) {
      field.WriteToStream(stream);
    } else if constexpr (kIsLong<decltype(field)>) {
      stream.WriteLong(field);
    } else {
      // Tails go out at their full length here; the cut to kMaxStoredTailLength belongs to the
      // archive form alone.
      stream.WriteString(field);
    }
  });
}

void CPCRParamRecord::ReadFrom(TStream& stream) {
  VisitStreamFields(*this, [&stream](auto& field) {
    if constexpr (kIsReal<decltype(field)>) {
      field.ReadFromStream(stream);
    } else if constexpr (kIsLong<decltype(field)>) {
      field = stream.ReadLong();
    } else {
      // 255 is the most a Str255 holds after its length byte.
      stream.ReadString(field, 255);
    }
  });
}

void CPCRParamRecord::WriteToNeoStream(MNeoFieldStream& stream) const {
  VisitStreamFields(*this, [&stream](const auto& field) {
    if constexpr (kIsReal<decltype(field)>) {
      field.WriteToNeoStream(stream);
    } else if constexpr (kIsLong<decltype(field)>) {
      stream.writeLong(field, kNeoNullTag);
    } else {
      // The archive reserves room for tails of kMaxStoredTailLength
      // characters; a longer tail is cut there so the record keeps its length.
      Str255 tail;
      // The cut is made on a local copy, since this method is const and the record in memory keeps
      // its full tail. A tail of 255 characters is archived as its first 253.
      PStrCopy(tail, field);
      tail[0] = uint8_t(std::min<int32_t>(tail[0], kMaxStoredTailLength));
      stream.writeString(tail, 255, kNeoNullTag);
    }
  });
}

// Has to stay in step with WriteToNeoStream: same visiting order, same tail cut. The 11 reals and
// 16 longs take 110 + 64 = 174 bytes, and each tail adds 1 to 254. The result therefore runs from
// 176 with empty tails to 682, the length GetStoredLength reserves.
int32_t WritePCRParamStoredForm(const CPCRParamRecord& record, uint8_t* out) {
  // Captured by reference in the visitor, so each field starts where the one before it ended.
  uint8_t* at = out;
  VisitStreamFields(record, [&at](const auto& field) {
    if constexpr (kIsReal<decltype(field)>) {
      field.ToStreamForm(at);
      at += CExtendedDouble::kStoredSize;
    } else if constexpr (kIsLong<decltype(field)>) {
      // Big-endian whatever the processor, unlike the longs of the memory block, which are in host
      // order.
      bytes::PutBE32(at, uint32_t(field));
      at += 4;
    } else {
      // The tail as WriteToNeoStream cuts it: length byte and characters.
      const uint8_t length = uint8_t(std::min<int32_t>(field[0], CPCRParamRecord::kMaxStoredTailLength));
      at[0] = length;
      std::memcpy(at + 1, field + 1, length);
      at += 1 + length;
    }
  });
  return int32_t(at - out);
}

void CPCRParamRecord::ReadFromNeoStream(MNeoFieldStream& stream) {
  VisitStreamFields(*this, [&stream](auto& field) {
    if constexpr (kIsReal<decltype(field)>) {
      field.ReadFromNeoStream(stream);
    } else if constexpr (kIsLong<decltype(field)>) {
      field = stream.readLong(kNeoNullTag);
    } else {
      stream.readString(field, 255, kNeoNullTag);
    }
  });
}

// Assigns every field, so nothing of an earlier set survives. The assay variants rely on this:
// they call it first and then state only their own values.
void CPCRParamRecord::SetDefaults() {
  fSaltConcentration = 50.0;
  fDNAConcentration = 50.0;
  fMinPrimerGC = 45.0;
  fMaxPrimerGC = 55.0;
  fMinPrimerLength = 18;
  fMaxPrimerLength = 22;
  fOptimalPrimerLength = 20;
  fMinPrimerTm = 57.0;
  fMaxPrimerTm = 63.0;
  fOptimalPrimerTm = 60.0;
  fMaxPrimerGRepeats = 2;
  fGCClampResidues = 0;
  fMaxAmbiguousResidues = 0;
  fMaxConsecutiveMatch = 9;
  // A fraction, not a percentage: 0.75 stands for 75 percent.
  fMaxPercentMatch = 0.75;
  fMax3PrimeConsecutiveMatch = 7;
  fMaxConsecutiveBasePairs = 4;
  fMaxTotalBasePairs = 8;
  fMinAmpliconLength = 100;
  fMaxAmpliconLength = 2000;
  fMinAmpliconTm = 75.0;
  fMaxAmpliconTm = 85.0;
  fMaxTmDifference = 2.0;
  fForwardPrimerConcentration = 50;
  fReversePrimerConcentration = 50;
  // With -1 in both distances the ordering check on that pair is skipped.
  fMinDistanceFromEnd = -1;
  fMaxDistanceFromEnd = -1;
  fForwardTail[0] = 0;
  fReverseTail[0] = 0;
}

void CPCRParamRecord::SetRTPCRDefaults() { SetDefaults(); }
void CPCRParamRecord::SetNestedDefaults() { SetDefaults(); }

void CPCRParamRecord::SetDNAPCRDefaults() {
  SetDefaults();
  fMinPrimerTm = 58.0;
  fMaxPrimerTm = 60.0;
  fOptimalPrimerTm = 59.0;
  fMinPrimerGC = 20.0;
  fMaxPrimerGC = 80.0;
  fMinPrimerLength = 9;
  fMaxPrimerLength = 40;
  fOptimalPrimerLength = 20;
  fMaxPrimerGRepeats = 3;
  fMinAmpliconTm = 0.0;
  fMaxAmpliconTm = 85.0;
  fMinAmpliconLength = 50;
  fMaxAmpliconLength = 150;
}

// Builds on the DNA PCR set, not on the base set, so a change to SetDNAPCRDefaults also reaches
// this one and the MGB set. The effective difference is the minimum %GC, raised from 20 to 30.
void CPCRParamRecord::SetTaqManDefaults() {
  SetDNAPCRDefaults();
  fMinPrimerGC = 30.0;
  fMaxPrimerGC = 80.0;
}

void CPCRParamRecord::SetTaqManMGBDefaults() { SetTaqManDefaults(); }

// The maximum length stays at the 22 of the base set, so the lengths are 15, 18 and 22. Both
// distances become real limits here, which brings them under the ordering rule.
void CPCRParamRecord::SetSequencingDefaults() {
  SetDefaults();
  fMinPrimerTm = 40.0;
  fMaxPrimerTm = 70.0;
  fOptimalPrimerTm = 45.0;
  fMinPrimerLength = 15;
  fOptimalPrimerLength = 18;
  fMinPrimerGC = 35.0;
  fMaxPrimerGC = 70.0;
  fGCClampResidues = 0;
  fMinDistanceFromEnd = 0;
  fMaxDistanceFromEnd = 150;
}

void CPCRParamRecord::SetCycleSequencingDefaults() {
  SetDefaults();
  fMinPrimerTm = 50.0;
  fMaxPrimerTm = 75.0;
  fOptimalPrimerTm = 55.0;
  fMinPrimerLength = 16;
  fOptimalPrimerLength = 18;
  fMinPrimerGC = 40.0;
  fMaxPrimerGC = 70.0;
  fGCClampResidues = 0;
  fMinDistanceFromEnd = 0;
  fMaxDistanceFromEnd = 150;
}

void CPCRParamRecord::SetMultiplexDefaults() {
  SetDefaults();
  fGCClampResidues = 0;
  fMaxTmDifference = 2.0;
  // The one value that departs from the base set, where it is 2000.
  fMaxAmpliconLength = 300;
}

void CPCRParamRecord::SetAlleleSpecificDefaults() {
  SetDefaults();
  fGCClampResidues = 0;
  fMaxAmbiguousResidues = 2;
}

// The document owns its record. Deleting is harmless when IPCRParams was never called, since the
// pointer is then null.
CPCRParams::~CPCRParams() { delete fParams; }

// Calling it again replaces the record, and a pointer obtained earlier from GetParamRecord is then
// dangling. The new record holds zeros and empty tails, not the defaults, until SetDefaults or
// SetParams runs.
void CPCRParams::IPCRParams() {
  delete fParams;
  fParams = new CPCRParamRecord();
}

void CPCRParams::SetDefaults() { fParams->SetDefaults(); }

void CPCRParams::SetParams(const CPCRParamRecord& record) {
  // The caller may pass the document's own record, obtained from GetParamRecord; there is nothing
  // to copy then.
  if (&record == fParams) return;
  fParams->CopyFrom(record);
  SetSaltConcentration(record.fSaltConcentration);
  SetDNAConcentration(record.fDNAConcentration);
  SetForwardPrimerConcentration(record.fForwardPrimerConcentration);
  SetReversePrimerConcentration(record.fReversePrimerConcentration);
  SetForwardTail(record.fForwardTail);
  SetReverseTail(record.fReverseTail);
}

void CPCRParams::SetSaltConcentration(double value) { fParams->fSaltConcentration = value; }
void CPCRParams::SetDNAConcentration(double value) { fParams->fDNAConcentration = value; }
void CPCRParams::SetForwardPrimerConcentration(int32_t value) { fParams->fForwardPrimerConcentration = value; }
void CPCRParams::SetReversePrimerConcentration(int32_t value) { fParams->fReversePrimerConcentration = value; }
void CPCRParams::SetForwardTail(ConstStr255Param tail) { PStrCopy(fParams->fForwardTail, tail); }
void CPCRParams::SetReverseTail(ConstStr255Param tail) { PStrCopy(fParams->fReverseTail, tail); }

double CPCRParams::GetSaltConcentration() const { return fParams->fSaltConcentration; }
double CPCRParams::GetDNAConcentration() const { return fParams->fDNAConcentration; }
// Rounding here differs from the cut toward zero used by CheckField: a minimum of 45.6 is answered
// as 46 but compared as 45.
int32_t CPCRParams::GetMinPrimerGC() const { return RoundToLong(fParams->fMinPrimerGC); }
int32_t CPCRParams::GetMaxPrimerGC() const { return RoundToLong(fParams->fMaxPrimerGC); }
int32_t CPCRParams::GetMinPrimerLength() const { return fParams->fMinPrimerLength; }
int32_t CPCRParams::GetMaxPrimerLength() const { return fParams->fMaxPrimerLength; }
int32_t CPCRParams::GetOptimalPrimerLength() const { return fParams->fOptimalPrimerLength; }
int32_t CPCRParams::GetMinPrimerTm() const { return RoundToLong(fParams->fMinPrimerTm); }
int32_t CPCRParams::GetMaxPrimerTm() const { return RoundToLong(fParams->fMaxPrimerTm); }
int32_t CPCRParams::GetOptimalPrimerTm() const { return RoundToLong(fParams->fOptimalPrimerTm); }
int32_t CPCRParams::GetMaxPrimerGRepeats() const { return fParams->fMaxPrimerGRepeats; }
int32_t CPCRParams::GetGCClampResidues() const { return fParams->fGCClampResidues; }
int32_t CPCRParams::GetMaxAmbiguousResidues() const { return fParams->fMaxAmbiguousResidues; }
int32_t CPCRParams::GetMaxConsecutiveMatch() const { return fParams->fMaxConsecutiveMatch; }
double CPCRParams::GetMaxPercentMatch() const { return fParams->fMaxPercentMatch; }
int32_t CPCRParams::GetMax3PrimeConsecutiveMatch() const { return fParams->fMax3PrimeConsecutiveMatch; }
int32_t CPCRParams::GetMaxConsecutiveBasePairs() const { return fParams->fMaxConsecutiveBasePairs; }
int32_t CPCRParams::GetMaxTotalBasePairs() const { return fParams->fMaxTotalBasePairs; }
int32_t CPCRParams::GetMinAmpliconLength() const { return fParams->fMinAmpliconLength; }
int32_t CPCRParams::GetMaxAmpliconLength() const { return fParams->fMaxAmpliconLength; }
int32_t CPCRParams::GetMinAmpliconTm() const { return RoundToLong(fParams->fMinAmpliconTm); }
int32_t CPCRParams::GetMaxAmpliconTm() const { return RoundToLong(fParams->fMaxAmpliconTm); }
int32_t CPCRParams::GetMaxTmDifference() const { return RoundToLong(fParams->fMaxTmDifference); }
int32_t CPCRParams::GetForwardPrimerConcentration() const { return fParams->fForwardPrimerConcentration; }
int32_t CPCRParams::GetReversePrimerConcentration() const { return fParams->fReversePrimerConcentration; }
int32_t CPCRParams::GetMinDistanceFromEnd() const { return fParams->fMinDistanceFromEnd; }
int32_t CPCRParams::GetMaxDistanceFromEnd() const { return fParams->fMaxDistanceFromEnd; }
// The caller's buffer needs room for a length byte and up to 255 characters.
void CPCRParams::GetForwardTail(StringPtr tail) const { PStrCopy(tail, fParams->fForwardTail); }
void CPCRParams::GetReverseTail(StringPtr tail) const { PStrCopy(tail, fParams->fReverseTail); }

namespace {

using Field = CPCRParamRecord::Field;

// Says where a bounded field lives and how low it may go. Exactly one of the two member pointers
// is set, and that choice also tells WholeValue whether to cut a fraction. The floor counts only
// when hasFloor is true; the real fields have none, so a negative Tm passes the floor test.
struct RuledField {
  int32_t CPCRParamRecord::*longField;
  CExtendedDouble CPCRParamRecord::*realField;
  bool hasFloor;
  int32_t floor;
};

// In Field order.
const RuledField kRuledFields[CPCRParamRecord::kRuledFieldCount] = {
    {nullptr, &CPCRParamRecord::fMinPrimerTm, false, 0},
    {nullptr, &CPCRParamRecord::fOptimalPrimerTm, false, 0},
    {nullptr, &CPCRParamRecord::fMaxPrimerTm, false, 0},
    {nullptr, &CPCRParamRecord::fMinPrimerGC, false, 0},
    {nullptr, &CPCRParamRecord::fMaxPrimerGC, false, 0},
    {&CPCRParamRecord::fMinPrimerLength, nullptr, true, 0},
    {&CPCRParamRecord::fOptimalPrimerLength, nullptr, true, 0},
    {&CPCRParamRecord::fMaxPrimerLength, nullptr, true, 0},
    {nullptr, &CPCRParamRecord::fMinAmpliconTm, false, 0},
    {nullptr, &CPCRParamRecord::fMaxAmpliconTm, false, 0},
    {&CPCRParamRecord::fMinAmpliconLength, nullptr, true, 0},
    {&CPCRParamRecord::fMaxAmpliconLength, nullptr, true, 0},
    {&CPCRParamRecord::fMinDistanceFromEnd, nullptr, true, -1},
    {&CPCRParamRecord::fMaxDistanceFromEnd, nullptr, true, -1},
};

// The groups whose members are ordered; `optimal` equals `min` when there
// is none.
struct OrderedGroup {
  Field min, optimal, max;
  bool limitsOnly;  // ignored while a member is -1 (no limit)
};
// Each Field value belongs to exactly one group, which lets CheckField stop at the first match.
const OrderedGroup kGroups[] = {
    {Field::kMinTm, Field::kOptimalTm, Field::kMaxTm, false},
    {Field::kMinGC, Field::kMinGC, Field::kMaxGC, false},
    {Field::kMinLength, Field::kOptimalLength, Field::kMaxLength, false},
    {Field::kMinAmpliconTm, Field::kMinAmpliconTm, Field::kMaxAmpliconTm, false},
    {Field::kMinAmpliconLength, Field::kMinAmpliconLength, Field::kMaxAmpliconLength, false},
    {Field::kMinDistance, Field::kMinDistance, Field::kMaxDistance, true},
};

// The enumerator is the table index, so the Field order, the rows of kRuledFields and
// kRuledFieldCount must change together.
const RuledField& Ruled(Field f) { return kRuledFields[size_t(f)]; }

// The field as a whole number (a real cut toward zero, NaN and infinities
// kept).
double WholeValue(const CPCRParamRecord& r, Field f) {
  const RuledField& ruled = Ruled(f);
  if (ruled.longField) return r.*(ruled.longField);
  const double v = r.*(ruled.realField);
  return std::isfinite(v) ? std::trunc(v) : v;
}

// Clamping comes before the cast because converting an out-of-range double to int32_t is
// undefined: 1e12 becomes 2147483647. NaN does not get here, as callers pass zero, a floor or a
// value that has just won a comparison.
int32_t Bound(double whole) {
  return int32_t(std::clamp(whole, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

CPCRParamRecord::Breach Refused(Field f, int16_t code, double bound) { return {code, f, Bound(bound)}; }

// The field's floor and finiteness alone.
CPCRParamRecord::Breach CheckOwnValue(const CPCRParamRecord& r, Field f) {
  const double v = WholeValue(r, f);
  // Tested before the floor, so NaN and both infinities, even the negative one, are answered as
  // too large with bound 0.
  if (!std::isfinite(v)) return Refused(f, CPCRParamRecord::kTooLarge, 0);
  if (Ruled(f).hasFloor && v < Ruled(f).floor) return Refused(f, CPCRParamRecord::kTooSmall, Ruled(f).floor);
  return {CPCRParamRecord::kValid, f, 0};
}

}  // namespace

CPCRParamRecord::Breach CPCRParamRecord::CheckField(Field field) const {
  if (Breach own = CheckOwnValue(*this, field); own.code != kValid) return own;
  const double v = WholeValue(*this, field);
  for (const OrderedGroup& g : kGroups) {
    if (field != g.min && field != g.optimal && field != g.max) continue;
    const double min = WholeValue(*this, g.min), optimal = WholeValue(*this, g.optimal), max = WholeValue(*this, g.max);
    // A minimum of 200 with a maximum of -1 is accepted, while 200 with 150 is refused. Leaving
    // the loop leads to the valid answer below.
    if (g.limitsOnly && (min < 0 || max < 0)) break;
    // NaN in another field compares false here: that field has its own
    // breach.
    if (field == g.min) {
      // In a group without an optimum, that slot repeats the minimum, so this reduces to comparing
      // minimum with maximum. The optimum branch is then never reached, because the test for the
      // minimum comes first.
      const double limit = std::min(optimal, max);
      if (limit < v) return Refused(field, kTooLarge, limit);
    } else if (field == g.optimal) {
      if (max < v) return Refused(field, kTooLarge, max);
      if (v < min) return Refused(field, kTooSmall, min);
    } else {
      // The maximum must reach the larger of the other two: with 57 and 60 below it, 59 is refused
      // with bound 60.
      const double limit = std::max(min, optimal);
      if (v < limit) return Refused(field, kTooSmall, limit);
    }
    break;
  }
  return {kValid, field, 0};
}

CPCRParamRecord::Breach CPCRParamRecord::FirstBreach() const {
  // Checking each value alone first puts the blame on the field that is really wrong. With lengths
  // 18, -1 and 22, the group check would call the minimum too large with bound -1; this pass
  // reports the optimum as too small with bound 0.
  for (int f = 0; f < kRuledFieldCount; ++f)
    if (Breach b = CheckOwnValue(*this, Field(f)); b.code != kValid) return b;
  for (int f = 0; f < kRuledFieldCount; ++f)
    if (Breach b = CheckField(Field(f)); b.code != kValid) return b;
  // Only the code has meaning here; the field and bound are just the defaults of Breach.
  return {};
}
