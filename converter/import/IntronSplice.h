// The transcript of an entry with introns: the entry's bases with every
// intron cut out, as a reverse-transcription design takes them.
//
// The introns are given at their places in the entry (a GenBank or EMBL
// "intron" line's location, first..last in 1..length), each in the
// entry's own positions whatever comes before it. Introns that overlap or
// touch are one cut: a base inside any intron is no base of the
// transcript, and no exon lies between two that meet, so that no junction
// marks the place where they meet either. The cuts, in ascending order,
// are disjoint with at least one kept base between two.
//
// Places map from the entry to the transcript: a kept base moves down by
// the bases cut before it; a stretch keeps its first and its last kept
// base (a start inside a cut moves to the first base after it, a stop to
// the last base before it). A junction marks each cut with kept bases on
// both sides, at the transcript's place of the last base before the cut:
// it lies between that base and the next, where the two exons meet. A cut
// at the entry's first or last base marks none, as nothing meets there.
//
// Everything is worked out in one walk of the cuts, and a place is mapped
// by a binary search, so that an entry of many introns and features is
// cut in time linear in its bases and near-linear in its introns and
// features.
#pragma once

#include "converter/import/ImportDataSource.h"

#include <cstdint>
#include <span>
#include <vector>

class CIntronSplice {
 public:
  // paramErr for an intron that does not lie on the entry's `length`
  // bases: its first below 1, its last before its first or past `length`.
  CIntronSplice(std::span<const CImportIntron> introns, int32_t length);

  bool HasCuts() const { return !fCuts.empty(); }
  // The cuts: the introns joined where they overlap or touch, ascending.
  const std::vector<CImportIntron>& GetCuts() const { return fCuts; }
  // The bases the transcript keeps.
  int32_t GetTranscriptLength() const { return fLength - fCutBases; }
  // Writes the kept bases of the entry's `bases` (length bases) into
  // `out` (GetTranscriptLength bytes), in their order.
  void CopyTranscript(const uint8_t* bases, uint8_t* out) const;
  // Moves the stretch start..stop of the entry to its place in the
  // transcript; false (nothing moved) when every base of it was cut. A
  // stretch given backwards (start after stop) has each end moved as a
  // start and a stop are.
  bool MapStretch(int32_t& start, int32_t& stop) const;
  // The junctions' places in the transcript, ascending: a junction at p
  // lies between the transcript's bases p and p + 1.
  std::vector<int32_t> Junctions() const;

 private:
  // The index of the first cut that ends at or after p (the cuts' count
  // when none does).
  size_t CutReaching(int32_t p) const;
  // The bases cut before cut i (all of them for i = the cuts' count).
  int32_t CutBefore(size_t i) const { return i < fCuts.size() ? fCutBefore[i] : fCutBases; }

  int32_t fLength = 0;
  std::vector<CImportIntron> fCuts;
  std::vector<int32_t> fCutBefore;
  int32_t fCutBases = 0;
};
