// CPrimerPairList: the growable array in which an engine delivers its pairs,
// results keep theirs and a search task keeps what it sends back.
//
// The list owns the pairs it holds, except a second list that only points
// to pairs owned by a first one (the optimal pairs of the results): such a
// list is only ever destroyed, never emptied with DeleteAll. The destructor
// frees the array, never the pairs. Pairs are addressed 0-based, except
// IndexOf, which answers 1-based.
#pragma once

#include <cstdint>
#include <memory>

class CPrimerPair;
class CPenaltyParams;
class CPCRParamRecord;
class CSearchRegions;

class CPrimerPairList {
 public:
  static constexpr int32_t kGrowBy = 50;
  // Written into a slot whose pair DeleteAll has deleted.
  static constexpr uintptr_t kDeletedMarker = 0xDEADDEAD;

  explicit CPrimerPairList(int32_t capacity);
  CPrimerPairList(const CPrimerPairList&) = delete;
  CPrimerPairList& operator=(const CPrimerPairList&) = delete;
  ~CPrimerPairList();

  CPrimerPair* GetAt(int32_t i) const;
  int32_t GetCount() const { return fCount; }
  int32_t GetCapacity() const { return fCapacity; }

  // Takes ownership; a full list grows by 50 first.
  void Append(CPrimerPair* pair);
  // The capacity + 50 (the storage behind it grows geometrically).
  void Grow();
  // Deletes the first slot's pair that is exactly this pointer and closes
  // the gap; a pointer not in the list changes nothing.
  void RemovePair(CPrimerPair* pair);
  // 0-based index of the first pair with forward start <= position <=
  // reverse start, -1 when none. A pair with one primer only (a sequencing
  // primer) contains the positions of that primer; a pair with none (a
  // multiplex set) contains nothing.
  int32_t FindPairContaining(int32_t position) const;
  // 1-based index of the pointer, 0 when absent.
  int16_t IndexOf(const CPrimerPair* pair) const;
  // Deletes every pair and marks its slot; the capacity stays.
  void DeleteAll();
  // Releases every pair's candidates (they belong to someone else), then
  // deletes the pair.
  void ReleaseAndDeleteAll();
  // 0-based index of the first pair with the lowest penalty below
  // 10,000,000; 0 when none.
  int16_t GetBestIndex() const;
  // The first pair with the highest penalty above -1.0; null when none.
  CPrimerPair* GetWorstPair() const;
  void ComputePenalties(const CPenaltyParams& weights, const CPCRParamRecord& params);
  // With junctions, keeps only the pairs that cover one (deleting the
  // others) and raises the capacity by 50; without junctions nothing changes.
  void KeepJunctionPairs(const CSearchRegions& regions);

  // The raw slot i (0 .. capacity - 1), for inspecting deleted markers.
  uintptr_t GetSlotValue(int32_t i) const;

 private:
  int32_t fCapacity;  // the capacity reported: grows by 50
  int32_t fCount;
  int32_t fSlots;     // slots of fItems (>= fCapacity): grows geometrically
  std::unique_ptr<CPrimerPair*[]> fItems;
};
