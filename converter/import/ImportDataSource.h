// The import data source: what a sequence or trace file reader took out of
// one entry of a file, as a design document loads it (LoadFromDataSource):
// the entry's name, its base codes, its feature items (kind, start, stop),
// an optional repeat motif, and a list of introns that the reader found
// (first and last position, 1-based) which an RT-PCR document cuts out.
//
// The readers of the file formats fill their own data sources; the
// in-memory data source below holds the same values for the import
// documents made without a file (and for tests).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct CImportFeatureItem {
  uint32_t kind = 0;
  int32_t start = 0;
  int32_t stop = 0;
};

struct CImportIntron {
  int32_t first = 0;
  int32_t last = 0;
};

class MTempDataSource {
 public:
  virtual ~MTempDataSource() = default;

  // The entry's base codes (one IUPAC code a base) and their count.
  virtual const uint8_t* GetBases() const = 0;
  virtual int32_t GetBaseCount() const = 0;
  // Feature items, 1 to GetFeatureCount().
  virtual int16_t GetFeatureCount() const = 0;
  virtual CImportFeatureItem GetFeatureAt(int16_t index) const = 0;
  virtual bool HasRepeatMotif() const = 0;
  virtual void GetRepeatMotif(StringPtr motif) const = 0;
  // Removes the first intron of the list into `intron`; false when the
  // list is empty.
  virtual bool TakeFirstIntron(CImportIntron& intron) = 0;
  virtual void GetSequenceName(StringPtr name) const = 0;
};

class CMemoryDataSource : public MTempDataSource {
 public:
  CMemoryDataSource() = default;
  // The letters' IUPAC codes (other characters are skipped) under `name`.
  CMemoryDataSource(const std::string& name, const std::string& letters);

  const uint8_t* GetBases() const override { return fBases.data(); }
  int32_t GetBaseCount() const override { return int32_t(fBases.size()); }
  int16_t GetFeatureCount() const override { return int16_t(fFeatures.size()); }
  // An index outside 1 .. count raises paramErr.
  CImportFeatureItem GetFeatureAt(int16_t index) const override;
  bool HasRepeatMotif() const override { return fHasRepeatMotif; }
  void GetRepeatMotif(StringPtr motif) const override;
  bool TakeFirstIntron(CImportIntron& intron) override;
  void GetSequenceName(StringPtr name) const override;

  void AddFeature(uint32_t kind, int32_t start, int32_t stop) { fFeatures.push_back({kind, start, stop}); }
  void AddIntron(int32_t first, int32_t last) { fIntrons.push_back({first, last}); }
  // A motif of up to 255 characters.
  void SetRepeatMotif(const std::string& motif);

 private:
  std::string fName;
  std::vector<uint8_t> fBases;
  std::vector<CImportFeatureItem> fFeatures;
  std::deque<CImportIntron> fIntrons;
  bool fHasRepeatMotif = false;
  std::string fRepeatMotif;
};
