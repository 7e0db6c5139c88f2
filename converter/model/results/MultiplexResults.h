// Multiplex PCR results over several sequences at once. Every entry of the
// pair lists is a CMultiplexPrimerSet with one CMultiplexPrimerPair per
// amplicon, each tied to one of the sequences by its sequence index.
//
// The results object is sequence 0 of its own sequence list; further
// sequences are added by the document. The per-entry operations of the base
// results read the first pair of each set (GetPair), the penalty and the
// optimal flag the set itself. Multiplex texts never carry tails.
#pragma once

#include "converter/model/results/PCRResults.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMultiplexPrimerPair;
class CMultiplexPrimerSet;

// The sequences of a multiplex experiment: a growable array of CDNAObj
// pointers (0-based). Entry 0 is the results object itself and is never
// deleted by the list; every later entry belongs to the list.
class CDNAObjList {
 public:
  static constexpr int32_t kGrowBy = 50;

  explicit CDNAObjList(int32_t capacity);
  CDNAObjList(const CDNAObjList&) = delete;
  CDNAObjList& operator=(const CDNAObjList&) = delete;
  ~CDNAObjList();

  // A full list grows by 50 first; entries from index 1 on are owned.
  void Append(CDNAObj* sequence);
  // Frees the entries from index `count` on (never entry 0).
  void DropFrom(int32_t count);
  // Null outside 0 .. count - 1.
  CDNAObj* GetAt(int32_t i) const;
  int32_t GetCount() const { return int32_t(fItems.size()); }
  int32_t GetCapacity() const { return fCapacity; }

 private:
  int32_t fCapacity;
  std::vector<CDNAObj*> fItems;
};

// Fields of a set's pair (GetPairFieldValue, GetPairFieldText).
enum eSetField : int16_t {
  eForwardStartField = 1,
  eForwardLengthField,
  eForwardTmField,
  eForwardGCField,
  eForwardSequenceField,
  eReverseStopField,
  eReverseLengthField,
  eReverseTmField,
  eReverseGCField,
  eReverseSequenceField,
  eAmpliconLengthField,
  eAmpliconTmField,
  eAmpliconGCField,
  eAnnealingTempField,
  eEmptyField,
  eSequenceIndexField,
  eAmpliconIndexField,
  eForwardStopField,
  eReverseStartField,
};

class CMultiplexPCRResults : public CPCRResults {
 public:
  static constexpr int32_t kSequenceListCapacity = 50;
  static constexpr int16_t kMaxTargetsPerSequence = 1000;

  CMultiplexPCRResults();
  ~CMultiplexPCRResults() override;

  // No amplicons, sequence 0 current, IPCRResults, the sequence list with
  // this object as entry 0, up to 1000 targets.
  void IMultiplexPCRResults();

  // The set features go first: they are freed with the sequence's features.
  void Clear() override;
  // The results show the sets through their own features.
  void CreatePrimerFeatures() override {}
  void MakePairsData() override;
  // By the penalty column, amplicon count x 14 + 1.
  void SortByDefaultColumn() override;
  // The current sequence.
  CDNAObj* GetSequenceObject() override;
  const CDNAObj* GetSequenceObject() const override;
  // The first pair of set i.
  CPrimerPair* GetPair(int32_t i) const override;
  // SelectSetPair(i, 0).
  void SelectPair(int32_t i) override;
  // Every pair of set i, each on its own sequence.
  void AppendOrderText(int32_t i, CTextBuffer& text) const override;
  // The regions of amplicon request r (0-based) of sequence s.
  std::unique_ptr<CSearchRegions> MakeSearchRegions(int16_t sequenceIndex, int16_t requestIndex) const override;

  // Sequences.
  // A new empty sequence (up to 1000 targets), appended and made current.
  CDNAObj* AddSequence();
  // Frees the sequences from index `count` on (the first stays, whatever
  // `count` is); the current one, when it went, becomes the last left.
  void DropSequencesFrom(int32_t count);
  int32_t GetSequenceCount() const { return fSequences ? fSequences->GetCount() : 0; }
  // The sequence at the 0-based index; an index outside the list raises
  // paramErr.
  CDNAObj& GetSequenceAt(int32_t index) const;
  void SetCurrentSequence(int16_t index);
  int16_t GetCurrentSequence() const { return fCurrentSequence; }
  void GetSequenceFileName(int16_t index, StringPtr out) const;
  int32_t GetSequenceLength(int16_t index) const;
  const uint8_t* GetSequenceBases(int16_t index) const;
  void SetTmProfileOf(const int16_t* profile, int16_t index);
  void SetGCProfileOf(const int16_t* profile, int16_t index);
  // The sequence's amplicon requests, at least 1.
  int32_t GetNumRequestsOf(int16_t index) const;

  // Amplicons.
  int16_t GetNumAmplicons() const { return fNumAmplicons; }
  // Frees the amplicon statistics, keeps n and recomputes the table's
  // column widths (their number depends on n).
  void SetNumAmplicons(int16_t n);
  // Takes ownership; the amplicon's previous record is freed. An index
  // outside 0 .. amplicon count - 1 frees the record and raises paramErr.
  void SetAmpliconStatistics(CSearchStatistics* statistics, int16_t ampliconIndex);
  // The amplicon's record, made zeroed on first use; paramErr outside the
  // amplicons.
  CSearchStatistics& GetAmpliconStatistics(int16_t ampliconIndex);

  // Set i (1-based entry of the active list) and its pair j (0-based); null
  // when there is none.
  const CMultiplexPrimerSet* GetSet(int32_t i) const;
  const CMultiplexPrimerPair* GetSetPair(int32_t i, int16_t j) const;
  // A field of pair j of set i; 0 or an empty text without that pair, for
  // fields without a value (15, and 20 and above) and for sequence fields
  // of a pair whose sequence is unknown.
  int32_t GetPairFieldValue(int32_t i, int16_t j, int16_t field) const;
  void GetPairFieldText(int32_t i, int16_t j, int16_t field, StringPtr out) const;

  // Selects set i with pair j's amplicon: features on every pair's
  // sequence, the selection over pair j's amplicon on the sequence that
  // pair lies on. Selecting the selected
  // set with another pair only moves the selection.
  void SelectSetPair(int32_t i, int16_t j);
  int16_t GetSelectedSetPair() const { return fSelectedSetPair; }
  // The display features of the selected set.
  int32_t GetSetFeatureCount() const { return int32_t(fSetFeatures.size()); }
  TFeature* GetSetFeature(int32_t k) const { return fSetFeatures[size_t(k)].feature; }

 private:
  struct CSetFeature {
    CDNAObj* sequence;
    TFeature* feature;
  };

  // The sequence of the pair, or null for an index outside the list.
  const CDNAObj* SequenceOf(const CMultiplexPrimerPair& pair) const;
  // (forward start - 1, reverse stop) of pair j of set i and the sequence
  // it lies on; (0, 0) and null without it.
  CDNAObj* AmpliconSelection(int32_t i, int16_t j, int32_t& start, int32_t& end) const;
  // Takes the set features off their sequences and frees them.
  void RemoveSetFeatures();
  void FreeAmpliconStatistics();

  int16_t fCurrentSequence = 0;
  std::unique_ptr<CDNAObjList> fSequences;
  int16_t fNumAmplicons = 0;
  int16_t fSelectedSetPair = 0;
  std::vector<CSetFeature> fSetFeatures;
  std::vector<std::unique_ptr<CSearchStatistics>> fAmpliconStatistics;
};
