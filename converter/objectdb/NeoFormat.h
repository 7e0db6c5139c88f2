// Stream formats: the record layouts under which a database file's records
// are read and written, one per version group, and the process-wide cache
// of them.
#pragma once

#include "converter/objectdb/NeoTypes.h"

class CNeoFormat {
 public:
  CNeoFormat(int32_t signature, int32_t version, bool secondLayout, bool keepsVersions, int32_t maxClassEntries,
             int32_t maxIndices);
  virtual ~CNeoFormat() = default;
  CNeoFormat(const CNeoFormat&) = delete;
  CNeoFormat& operator=(const CNeoFormat&) = delete;

  // 2 when version and signature are both equal; 6 when the other's version
  // is lower or (the version not being lower) its signature is lower; else 1.
  virtual int16_t compare(const CNeoFormat& other) const;
  // 2: the index layouts agree (every pair of formats of this system).
  virtual int16_t compareIndexes(const CNeoFormat& other) const;

  bool keepsVersions() const { return fKeepsVersions != 0; }

  int32_t fSignature;
  int32_t fVersion;
  uint8_t fSecondLayout;
  uint8_t fKeepsVersions;
  int32_t fMaxClassEntries;
  int32_t fMaxIndices;
};

// The cached format of the version's group (512; 768; 769 and 770 share one),
// made on first use with the signature and version of that request. Any
// other version is an assertion failure (-32768).
CNeoFormat* NeoGetFormat(int32_t version, int32_t signature);
// The format new and converted files are written in: always version 770 with
// signature 0, whichever files were read before.
CNeoFormat* NeoDefaultFormat();
// Deletes the cached formats (at the end of the application).
void NeoReleaseFormats();
