// CPenaltyParams: the seven weights with which a search scores its pairs.
//
// Stream form (preference resources), 70 bytes, no header:
//   seven 10-byte slots, weight 0 at offset 0 .. weight 6 at offset 60, each
//   bytes 0-3  low 32-bit half of the double, big-endian
//   bytes 4-7  high 32-bit half, big-endian
//   bytes 8-9  filler, written as 0, ignored on reading
// Transfer form (CExtendedPenaltyParams, design requests), 70 bytes:
//   the same seven slots, each holding the 8 bytes of the double as they lie
//   in memory (host order, little-endian here) and 2 ignored filler bytes.
#pragma once

#include <array>
#include <cstdint>

class CExtendedPenaltyParams;
class TStream;

class CPenaltyParams {
 public:
  static constexpr int kWeightCount = 7;
  static constexpr int32_t kStreamSize = 70;

  // Weights 10, 2, 0, 20, 1, 0, 0.
  CPenaltyParams();
  CPenaltyParams(double tm, double length, double ambiguity, double tmDifference, double minAmplicon,
                 double maxAmplicon, double assay);

  CPenaltyParams& CopyFrom(const CPenaltyParams& other);

  // Each overwrites all seven weights with the assay kind's defaults.
  void SetDNAPCRDefaults();
  void SetRTPCRDefaults();
  void SetNestedPCRDefaults();
  void SetAlleleSpecificDefaults();
  void SetMultiplexDefaults();
  void SetTaqManDefaults();
  void SetTaqManMGBDefaults();
  void SetCycleSequencingDefaults();
  void SetSequencingDefaults();

  // The 70-byte stream form on a class-library stream (stream failures,
  // such as a short read, pass on).
  void WriteTo(TStream& stream) const;
  void ReadFrom(TStream& stream);
  // The same form in a caller's buffer of kStreamSize bytes.
  void ToStreamForm(uint8_t* out) const;
  void FromStreamForm(const uint8_t* in);

  CPenaltyParams& SetFromExtended(const CExtendedPenaltyParams& extended);

  // Weight i (0..6) in stored order, as the pair penalties read them.
  double GetWeight(int i) const;
  void SetWeight(int i, double value);

  bool operator==(const CPenaltyParams& other) const = default;

  double fTmWeight;
  double fLengthWeight;
  double fAmbiguityWeight;
  double fTmDifferenceWeight;
  double fMinAmpliconWeight;
  double fMaxAmpliconWeight;
  double fAssayWeight;

 private:
  double* Slot(int i);
};

// The 70-byte transfer form of a penalty set (see the layout above).
class CExtendedPenaltyParams {
 public:
  static constexpr int32_t kSize = 70;

  CExtendedPenaltyParams() : fBytes{} {}

  CExtendedPenaltyParams& SetFromPenaltyParams(const CPenaltyParams& params);

  // Weight i read from its slot (the slot's first 8 bytes).
  double GetWeight(int i) const;

  const uint8_t* GetBytes() const { return fBytes.data(); }
  uint8_t* GetBytes() { return fBytes.data(); }

 private:
  std::array<uint8_t, kSize> fBytes;
};
