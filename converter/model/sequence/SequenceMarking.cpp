/*
 * Runs the searches over the sequence's codes and writes what they find back into the sequence
 * object as attached features, target or selection. The searches count in 0-based indices, gap
 * positions or 1-based bases, so the conversion differs by function. A search that finds nothing
 * returns false before the sequence is touched.
 */
#include "converter/model/sequence/SequenceMarking.h"

#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"

std::span<const uint8_t> SequenceCodes(const CDNAObj& sequence) {
  const int32_t length = sequence.GetLength();
  // A negative length would turn into a huge size_t, so it gives an empty span.
  return {sequence.GetCodes(), length > 0 ? size_t(length) : 0};
}

namespace {

// The range is set before the feature is attached, so that the sequence
// lists it in its place among the features sorted by start.
void Attach(CDNAObj& sequence, TFeature* feature, int32_t start, int32_t stop) {
  feature->ChangeStart(start);
  feature->ChangeStop(stop);
  feature->AttachToSequence(&sequence);
}

}  // namespace

bool MarkPatternMatches(CDNAObj& sequence, ConstStr255Param pattern, int32_t from, ConstStr255Param name, bool all) {
  const std::vector<int32_t> found = FindPatternMatches(SequenceCodes(sequence), pattern, from, all);
  const int32_t m = pattern[0];
  for (int32_t j : found) {
    TFeature* feature;
    if (name[0] != 0) {
      feature = new TSiteFeature;
      feature->SetName(name);
      Attach(sequence, feature, j + 1, j + 2);
    } else {
      feature = new TUnderlineFeature;
      Attach(sequence, feature, j + 1, j + m);
    }
    feature->MarkAsSearchHit();
  }
  if (found.empty()) return false;
  // The selection takes gap positions: a match of 6 at index 4 selects 4 .. 10, the bases 5 .. 10.
  sequence.SetSelection(found.front(), found.front() + m);
  return true;
}

bool TargetRepeatRegion(CDNAObj& sequence, ConstStr255Param motif, int32_t from, int32_t copies) {
  const std::optional<CGapRange> found = FindTandemRepeat(SequenceCodes(sequence), motif, from, copies);
  if (!found) return false;
  // The target counts bases, so only its start moves by one.
  sequence.SetTarget(found->start + 1, found->end);
  sequence.SetSelection(found->start, found->end);
  return true;
}

bool MarkSimilarRegions(CDNAObj& sequence, std::span<const uint8_t> other, int32_t window, double fraction,
                        const ScanProgress& progress) {
  const std::vector<CBaseRange> regions = FindSimilarRegions(SequenceCodes(sequence), other, window, fraction, progress);
  for (const CBaseRange& region : regions) Attach(sequence, new TIgnoreFeature, region.start, region.stop);
  return !regions.empty();
}
