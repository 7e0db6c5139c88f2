// The import data source: what a sequence or trace file reader took out of
// one entry of a file, as a design document loads it (LoadFromDataSource).
// Fields, in this order:
//   bases          a block of one-byte base codes 1..15 (0 may occur in a
//                  binary sequence document); owned; none when nothing was
//                  read
//   length         the number of bases (0 when nothing was read)
//   feature list   a TSortedList of TFeaturePlaceHolder in the order
//                  read; owned
//   intron list    a TIntronList of TFeaturePlaceHolder, ordered by stop;
//                  owned; may be absent
//   target flag    1 when a target motif was read
//   target motif   at most 255 characters
//   entry name     the name the file gives the entry, at most 255
//                  characters (empty when the format gives none)
//   name lost      1 when a character of the entry's name was one the
//                  program's character set lacks, now '?' (ImportNames.h)
// A new data source has every field empty; destruction frees the block and
// both lists with their placeholders. The two strings are kept in blocks of
// their own length (none while empty), so that a file of many entries holds
// each entry's name, not 512 bytes an entry.
//
// The in-memory data source below holds the same values without a file
// (import documents made in memory, and tests).
#pragma once

#include "converter/import/FeaturePlaceHolder.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TSortedList;

// The most feature items a design takes of one entry: their count is 16
// bits (GetFeatureCount), so an entry of more gives the first this many,
// in the order read, and the rest are left out (GetFeatureItemsRead says
// how many the entry held).
constexpr int16_t kMostImportFeatureItems = INT16_MAX;

struct CImportFeatureItem {
  uint32_t kind = 0;
  int32_t start = 0;
  int32_t stop = 0;
};

struct CImportIntron {
  int32_t first = 0;
  int32_t last = 0;
};

// A length-prefixed string of at most 255 characters in a block of its
// own length; empty without a block.
class CShortPString {
 public:
  void Set(ConstStr255Param text);
  // Copies the string (an empty one when there is none) into `out`.
  void Get(StringPtr out) const;

 private:
  std::unique_ptr<uint8_t[]> fBytes;
};

class MTempDataSource {
 public:
  MTempDataSource() = default;
  MTempDataSource(const MTempDataSource&) = delete;
  MTempDataSource& operator=(const MTempDataSource&) = delete;
  virtual ~MTempDataSource();

  // The entry's base codes (one IUPAC code a base) and their count.
  virtual const uint8_t* GetBases() const;
  virtual int32_t GetBaseCount() const { return fLength; }
  // Feature items, 1 to GetFeatureCount(), in the feature list's order:
  // at most kMostImportFeatureItems, the first of them.
  virtual int16_t GetFeatureCount() const;
  // Every feature item the entry held, however many (GetFeatureCount gives
  // the first 32,767 of them).
  virtual int32_t GetFeatureItemsRead() const;
  // An index outside 1 .. count raises paramErr.
  virtual CImportFeatureItem GetFeatureAt(int16_t index) const;
  virtual bool HasRepeatMotif() const { return fTargetFlag != 0; }
  virtual void GetRepeatMotif(StringPtr motif) const;
  // Removes the first intron of the list (the one that stops first) into
  // `intron`; false when there is no intron list or it is empty.
  virtual bool TakeFirstIntron(CImportIntron& intron);
  virtual void GetSequenceName(StringPtr name) const;

  // ---- filled by the readers
  // Takes over the block (a handle of at least `length` bytes).
  void SetBases(Handle bases, int32_t length);
  // Keeps a copy of `length` codes in a block of exactly that size, in
  // place of a handle (which costs a block of its own beside the codes):
  // for short entries, of which a file may hold many.
  void SetBaseCopy(const uint8_t* codes, int32_t length);
  // The lists, made when missing (a new data source has none).
  TSortedList& GetFeatureList();
  TIntronList& GetIntronList();
  TSortedList* FindFeatureList() const { return fFeatureList; }
  TIntronList* FindIntronList() const { return fIntronList; }
  void AddPlaceHolder(int32_t kind, int32_t start, int32_t stop);
  void AddIntronPlaceHolder(int32_t start, int32_t stop);
  void SetTargetMotif(ConstStr255Param motif);
  // `lost`: a character of the name as the file holds it became '?'.
  void SetEntryName(ConstStr255Param name, bool lost = false);
  bool EntryNameLost() const { return fNameLost != 0; }
  // Copies the length, the bases (into a block of exactly that size) and
  // the entry name of another data source; features, introns and the
  // target are not copied.
  void CopySequenceFrom(const MTempDataSource& source);

 private:
  // The pointers first and the small fields last, so that a class made
  // of this one can keep a small field of its own in the space after them
  // (a further entry of a file of many is one such record an entry).
  Handle fBases = nullptr;
  std::unique_ptr<uint8_t[]> fBaseCopy;  // in place of fBases (SetBaseCopy)
  TSortedList* fFeatureList = nullptr;
  TIntronList* fIntronList = nullptr;
  CShortPString fTargetMotif;
  CShortPString fEntryName;
  int32_t fLength = 0;
  uint8_t fTargetFlag = 0;
  uint8_t fNameLost = 0;
};

class CMemoryDataSource : public MTempDataSource {
 public:
  CMemoryDataSource() = default;
  // The letters' IUPAC codes (other characters are skipped) under `name`.
  CMemoryDataSource(const std::string& name, const std::string& letters);

  const uint8_t* GetBases() const override { return fMemoryBases.data(); }
  int32_t GetBaseCount() const override { return int32_t(fMemoryBases.size()); }
  int32_t GetFeatureItemsRead() const override;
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
  std::vector<uint8_t> fMemoryBases;
  std::vector<CImportFeatureItem> fFeatures;
  std::deque<CImportIntron> fIntrons;
  bool fHasRepeatMotif = false;
  std::string fRepeatMotif;
};
