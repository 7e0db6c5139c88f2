// The sequence searches applied to a sequence object: what they find becomes
// search-hit features, ignore regions or the target, and the selection. The
// sequence object's own operations of the same names forward here.
#pragma once

#include "converter/model/sequence/SequenceSearch.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <span>

class CDNAObj;

// The sequence's codes as a span (position p is element p - 1), for the
// translation, weight and search functions.
std::span<const uint8_t> SequenceCodes(const CDNAObj& sequence);

// Marks the matches of the pattern (more than 3 characters) from index
// `from` on: a named site at the first base of each match when `name` is not
// empty, an underline over the match otherwise, each flagged as a search hit;
// only the first match unless `all`. The first match is selected. True when a
// feature was made.
bool MarkPatternMatches(CDNAObj& sequence, ConstStr255Param pattern, int32_t from, ConstStr255Param name, bool all);

// Sets the target (and the selection) over the first tandem repeat of the
// motif with at least `copies` copies from index `from` on, extended over
// every further copy. True when one was found.
bool TargetRepeatRegion(CDNAObj& sequence, ConstStr255Param motif, int32_t from, int32_t copies);

// Marks the regions similar to the other sequence as ignore features (see
// FindSimilarRegions). True when a region was marked.
bool MarkSimilarRegions(CDNAObj& sequence, std::span<const uint8_t> other, int32_t window, double fraction,
                        const ScanProgress& progress);
