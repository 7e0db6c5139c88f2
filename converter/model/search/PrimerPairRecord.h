// The fixed records in which primer pairs leave memory: archive records keep
// a pair list as an array of them, design replies carry one per pair.
//
// Base record (CPrimerPairRecord), 56 bytes; L = signed 32-bit:
//   0  L forward start   (-1: no forward primer)   28 L reverse %GC, rounded
//   4  L forward stop                               32 L amplicon Tm, rounded
//   8  L forward Tm, rounded                        36 L annealing temperature, rounded
//  12  L forward %GC, rounded                       40 L amplicon %GC, rounded
//  16  L reverse start (3' end; -1: none)           44 byte optimal (0 or 1)
//  20  L reverse stop (5' end)                      45 byte padding, written 0
//  24  L reverse Tm, rounded                        46 penalty, 10-byte stored real
// Tails behind the 56 bytes:
//   CTaqManSetRecord (72):          56 L probe start, 60 L probe stop,
//                                   64 L probe Tm, 68 L probe %GC (rounded)
//   CNestedPCRSetRecord (112):      56..111 the inner pair's base record
//   CASPPrimerPairRecord (58):      56 byte forward discriminates,
//                                   57 byte reverse discriminates
//   CMultiplexPrimerPairRecord (60): 56 int16 sequence index, 58 int16 amplicon index
//   a multiplex set: n consecutive 60-byte member records.
//
// Byte order. kHost is the memory image carried in design replies: every
// number in the machine's order, the penalty's 8 bytes as the double lies in
// memory. kArchive is the form inside archive records: every long, 16-bit
// index and the penalty's two 32-bit halves (low half at 46, high at 50) are
// big-endian, the word at 54 is written 0 - except the TaqMan probe start and
// stop (56..63), which the archive keeps in little-endian order.
#pragma once

#include <cstdint>

enum class RecordOrder { kHost, kArchive };

struct CPrimerPairRecord {
  static constexpr int32_t kSize = 56;

  int32_t fForwardStart = 0;
  int32_t fForwardStop = 0;
  int32_t fForwardTm = 0;
  int32_t fForwardGC = 0;
  int32_t fReverseStart = 0;
  int32_t fReverseStop = 0;
  int32_t fReverseTm = 0;
  int32_t fReverseGC = 0;
  int32_t fAmpliconTm = 0;
  int32_t fAnnealingTemp = 0;
  int32_t fAmpliconGC = 0;
  uint8_t fOptimal = 0;
  double fPenalty = 0.0;

  // The 56 base bytes at out / in.
  void Write(uint8_t* out, RecordOrder order) const;
  void Read(const uint8_t* in, RecordOrder order);

  bool operator==(const CPrimerPairRecord&) const = default;
};

struct CTaqManSetRecord : CPrimerPairRecord {
  static constexpr int32_t kSize = 72;

  int32_t fProbeStart = 0;
  int32_t fProbeStop = 0;
  int32_t fProbeTm = 0;
  int32_t fProbeGC = 0;

  void Write(uint8_t* out, RecordOrder order) const;
  void Read(const uint8_t* in, RecordOrder order);

  bool operator==(const CTaqManSetRecord&) const = default;
};

struct CNestedPCRSetRecord : CPrimerPairRecord {
  static constexpr int32_t kSize = 112;

  CPrimerPairRecord fInner;

  void Write(uint8_t* out, RecordOrder order) const;
  void Read(const uint8_t* in, RecordOrder order);

  bool operator==(const CNestedPCRSetRecord&) const = default;
};

struct CASPPrimerPairRecord : CPrimerPairRecord {
  static constexpr int32_t kSize = 58;

  uint8_t fForwardDiscriminates = 0;
  uint8_t fReverseDiscriminates = 0;

  void Write(uint8_t* out, RecordOrder order) const;
  void Read(const uint8_t* in, RecordOrder order);

  bool operator==(const CASPPrimerPairRecord&) const = default;
};

struct CMultiplexPrimerPairRecord : CPrimerPairRecord {
  static constexpr int32_t kSize = 60;

  int16_t fSequenceIndex = 0;
  int16_t fAmpliconIndex = 0;

  void Write(uint8_t* out, RecordOrder order) const;
  void Read(const uint8_t* in, RecordOrder order);

  bool operator==(const CMultiplexPrimerPairRecord&) const = default;
};
