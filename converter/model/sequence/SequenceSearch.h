// Searches over a sequence held as IUPAC codes: a pattern, a motif repeated
// in tandem, and stretches similar to another sequence. They find positions
// only; the sequence object turns what they find into features, the target
// and the selection (SequenceMarking.h).
//
// The sequence is a span of codes: position p (1 .. size) is codes[p - 1].
// Start indices are 0-based: a match at index j covers the positions
// j + 1 .. j + its length. Texts are turned into codes with GetIUPACIndex and
// compared code for code (an N matches only an N).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Index of every match of the pattern that starts at from or later (only the
// first when `all` is false), up to one that ends on the last base. A
// pattern of 3 characters or fewer finds nothing.
std::vector<int32_t> FindPatternMatches(std::span<const uint8_t> codes, ConstStr255Param pattern, int32_t from,
                                        bool all);

// A stretch as gap positions: the bases start + 1 .. end.
struct CGapRange {
  int32_t start;
  int32_t end;
  bool operator==(const CGapRange&) const = default;
};

// The first place at index from or later where the motif stands `copies`
// times in a row (no copy is added that would make the repeat longer than
// 254 characters), extended over every further tandem copy that follows
// within the sequence; the repeat may end on the last base. An empty motif,
// or fewer than one copy, finds nothing.
std::optional<CGapRange> FindTandemRepeat(std::span<const uint8_t> codes, ConstStr255Param motif, int32_t from,
                                          int32_t copies);

// Bases start .. stop, both inclusive.
struct CBaseRange {
  int32_t start;
  int32_t stop;
  bool operator==(const CBaseRange&) const = default;
};

// Asked at each step of a long scan with (total, done); answers true when the
// user asked to stop.
using ScanProgress = std::function<bool(int32_t total, int32_t done)>;

// The regions of the sequence similar to `other`. The window at each position
// i = 1 .. size - window + 1 (every window that lies within the sequence) is
// compared with the windows of `other` at the offsets 0 .. other size -
// window; it is a hit when at least RoundToLong(window * fraction) of its
// positions hold the same code. The windows of consecutive hits merge into
// one region, which reaches window - 1 bases past its last hit. A sequence
// the same as `other`, both one window long, is one region. A window below
// 1, or longer than either sequence, finds nothing.
// `progress` (when given) is asked after every position; when it answers true
// the scan stops: the regions closed before are returned, a region still
// open (cut short by the stop) is not.
std::vector<CBaseRange> FindSimilarRegions(std::span<const uint8_t> codes, std::span<const uint8_t> other,
                                           int32_t window, double fraction, const ScanProgress& progress);
