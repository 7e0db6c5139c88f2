/*
 * Packs primer pair records into their fixed byte layouts and unpacks them, field by field at
 * explicit offsets, so struct padding in memory plays no part. Each derived record handles the 56
 * base bytes first and then its own tail, passing the caller's order down. Write and Read have to
 * mirror each other in offsets and field order. Neither takes a length, so the buffer must hold at
 * least kSize bytes of the record type used.
 */
#include "converter/model/search/PrimerPairRecord.h"

#include "converter/model/thermo/ExtendedDouble.h"
#include "platform/toolbox/ByteOrder.h"

namespace {

void Put32(uint8_t* p, int32_t v, RecordOrder order) {
  if (order == RecordOrder::kArchive)
    bytes::PutBE32(p, uint32_t(v));
  else
    bytes::PutHost32(p, uint32_t(v));
}

int32_t Get32(const uint8_t* p, RecordOrder order) {
  return int32_t(order == RecordOrder::kArchive ? bytes::GetBE32(p) : bytes::GetHost32(p));
}

void Put16(uint8_t* p, int16_t v, RecordOrder order) {
  if (order == RecordOrder::kArchive)
    bytes::PutBE16(p, uint16_t(v));
  else
    bytes::PutHost16(p, uint16_t(v));
}

int16_t Get16(const uint8_t* p, RecordOrder order) {
  return int16_t(order == RecordOrder::kArchive ? bytes::GetBE16(p) : bytes::GetHost16(p));
}

}  // namespace

void CPrimerPairRecord::Write(uint8_t* out, RecordOrder order) const {
  // The position in this array is the file position: entry i lands at 4 * i, so fAmpliconGC, entry
  // 10, fills bytes 40 to 43. The list in Read must keep the same order.
  const int32_t longs[11] = {fForwardStart, fForwardStop, fForwardTm,  fForwardGC,    fReverseStart, fReverseStop,
                             fReverseTm,    fReverseGC,   fAmpliconTm, fAnnealingTemp, fAmpliconGC};
  for (int i = 0; i < 11; ++i) Put32(out + 4 * i, longs[i], order);
  out[44] = fOptimal;
  // Writing the padding byte makes equal records give equal bytes; Read skips it.
  out[45] = 0;
  if (order == RecordOrder::kArchive)
    CExtendedDouble(fPenalty).ToStreamForm(out + 46);
  else
    CExtendedDouble(fPenalty).ToExtended80(out + 46);
}

void CPrimerPairRecord::Read(const uint8_t* in, RecordOrder order) {
  int32_t* const longs[11] = {&fForwardStart, &fForwardStop, &fForwardTm,  &fForwardGC,    &fReverseStart, &fReverseStop,
                              &fReverseTm,    &fReverseGC,   &fAmpliconTm, &fAnnealingTemp, &fAmpliconGC};
  for (int i = 0; i < 11; ++i) *longs[i] = Get32(in + 4 * i, order);
  // The byte is taken as it stands, not reduced to 0 or 1.
  fOptimal = in[44];
  fPenalty = order == RecordOrder::kArchive ? CExtendedDouble::FromStreamForm(in + 46).GetValue()
                                            : CExtendedDouble::FromExtended80(in + 46).GetValue();
}

void CTaqManSetRecord::Write(uint8_t* out, RecordOrder order) const {
  // The qualified name matters: a plain Write here would call this method again without end.
  CPrimerPairRecord::Write(out, order);
  // The archive keeps the probe's start and stop in little-endian order.
  bytes::PutLE32(out + 56, uint32_t(fProbeStart));
  bytes::PutLE32(out + 60, uint32_t(fProbeStop));
  Put32(out + 64, fProbeTm, order);
  Put32(out + 68, fProbeGC, order);
}

void CTaqManSetRecord::Read(const uint8_t* in, RecordOrder order) {
  CPrimerPairRecord::Read(in, order);
  // These two ignore order, as their writes do.
  fProbeStart = int32_t(bytes::GetLE32(in + 56));
  fProbeStop = int32_t(bytes::GetLE32(in + 60));
  fProbeTm = Get32(in + 64, order);
  fProbeGC = Get32(in + 68, order);
}

void CNestedPCRSetRecord::Write(uint8_t* out, RecordOrder order) const {
  CPrimerPairRecord::Write(out, order);
  // kSize needs its qualifier: the base's 56 is meant, while a plain kSize here would be 112.
  fInner.Write(out + CPrimerPairRecord::kSize, order);
}

void CNestedPCRSetRecord::Read(const uint8_t* in, RecordOrder order) {
  CPrimerPairRecord::Read(in, order);
  fInner.Read(in + CPrimerPairRecord::kSize, order);
}

void CASPPrimerPairRecord::Write(uint8_t* out, RecordOrder order) const {
  CPrimerPairRecord::Write(out, order);
  out[56] = fForwardDiscriminates;
  out[57] = fReverseDiscriminates;
}

void CASPPrimerPairRecord::Read(const uint8_t* in, RecordOrder order) {
  CPrimerPairRecord::Read(in, order);
  fForwardDiscriminates = in[56];
  fReverseDiscriminates = in[57];
}

void CMultiplexPrimerPairRecord::Write(uint8_t* out, RecordOrder order) const {
  CPrimerPairRecord::Write(out, order);
  Put16(out + 56, fSequenceIndex, order);
  Put16(out + 58, fAmpliconIndex, order);
}

void CMultiplexPrimerPairRecord::Read(const uint8_t* in, RecordOrder order) {
  CPrimerPairRecord::Read(in, order);
  fSequenceIndex = Get16(in + 56, order);
  fAmpliconIndex = Get16(in + 58, order);
}
