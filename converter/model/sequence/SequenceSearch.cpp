#include "converter/model/sequence/SequenceSearch.h"

#include "converter/model/base/TextHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kMaxRepeatLength = 254;

std::vector<uint8_t> CodesOfText(const unsigned char* text, size_t n) {
  std::vector<uint8_t> codes(n);
  for (size_t i = 0; i < n; ++i) codes[i] = GetIUPACIndex(text[i]);
  return codes;
}

bool CodesAt(std::span<const uint8_t> codes, size_t index, const std::vector<uint8_t>& wanted) {
  return std::memcmp(codes.data() + index, wanted.data(), wanted.size()) == 0;
}

}  // namespace

std::vector<int32_t> FindPatternMatches(std::span<const uint8_t> codes, ConstStr255Param pattern, int32_t from,
                                        bool all) {
  std::vector<int32_t> found;
  const size_t m = pattern[0];
  if (m <= 3) return found;
  const std::vector<uint8_t> wanted = CodesOfText(pattern + 1, m);
  // Every start whose match fits: the last ends on the last base.
  const int64_t last = int64_t(codes.size()) - int64_t(m);
  for (int64_t j = std::max<int32_t>(from, 0); j <= last; ++j) {
    if (!CodesAt(codes, size_t(j), wanted)) continue;
    found.push_back(int32_t(j));
    if (!all) break;
  }
  return found;
}

std::optional<CGapRange> FindTandemRepeat(std::span<const uint8_t> codes, ConstStr255Param motif, int32_t from,
                                          int32_t copies) {
  const size_t m = motif[0];
  if (m == 0) return std::nullopt;
  const std::vector<uint8_t> unit = CodesOfText(motif + 1, m);
  std::vector<uint8_t> repeat;
  for (int32_t i = 0; i < copies && repeat.size() + m <= size_t(kMaxRepeatLength); ++i)
    repeat.insert(repeat.end(), unit.begin(), unit.end());
  if (repeat.empty()) return std::nullopt;

  const int64_t length = int64_t(codes.size());
  const int64_t last = length - int64_t(repeat.size());
  for (int64_t k = std::max<int32_t>(from, 0); k <= last; ++k) {
    if (!CodesAt(codes, size_t(k), repeat)) continue;
    int64_t stop = k + int64_t(repeat.size());
    while (stop + int64_t(m) <= length && CodesAt(codes, size_t(stop), unit)) stop += int64_t(m);
    return CGapRange{int32_t(k), int32_t(stop)};
  }
  return std::nullopt;
}

std::vector<CBaseRange> FindSimilarRegions(std::span<const uint8_t> codes, std::span<const uint8_t> other,
                                           int32_t window, double fraction, const ScanProgress& progress) {
  std::vector<CBaseRange> regions;
  if (window < 1) return regions;
  const int64_t length = int64_t(codes.size());
  const int32_t total = int32_t(std::min<int64_t>(length, INT32_MAX));
  const int32_t threshold = RoundToLong(double(window) * fraction);
  // The windows of the sequence lie at the positions 1 .. last, those of
  // `other` at the offsets 0 .. offsets - 1: every window that fits in
  // each, the last ending on its last base.
  const int64_t last = length - window + 1;
  const int64_t offsets = std::max<int64_t>(int64_t(other.size()) - window + 1, 0);

  // match(p, q): the base at position p (1-based) equals other[q] (0-based).
  auto match = [&](int64_t p, int64_t q) -> int32_t { return codes[size_t(p - 1)] == other[size_t(q)] ? 1 : 0; };
  auto windowCount = [&](int64_t i, int64_t j) {
    int32_t count = 0;
    for (int64_t t = 0; t < window; ++t) count += match(i + t, j + t);
    return count;
  };

  // count[j] is the number of equal positions between the window at i and
  // the window of `other` at j. Moving from i - 1 to i keeps each diagonal:
  // the window at (i, j) is the one at (i - 1, j - 1) moved by one base, so
  // it loses one comparison at its front and gains one at its end.
  std::vector<int32_t> count(static_cast<size_t>(offsets));
  int64_t runStart = -1, runStop = -1;
  auto closeRun = [&] {
    regions.push_back(CBaseRange{int32_t(runStart), int32_t(runStop)});
    runStart = runStop = -1;
  };

  for (int64_t i = 1; i <= last; ++i) {
    bool hit = false;
    if (offsets > 0) {
      if (i == 1) {
        for (int64_t j = 0; j < offsets; ++j) count[size_t(j)] = windowCount(1, j);
      } else {
        for (int64_t j = offsets - 1; j >= 1; --j)
          count[size_t(j)] = count[size_t(j - 1)] - match(i - 1, j - 1) + match(i + window - 1, j + window - 1);
        count[0] = windowCount(i, 0);
      }
      hit = std::any_of(count.begin(), count.end(), [&](int32_t c) { return c >= threshold; });
    }
    if (hit) {
      if (runStart < 0) runStart = i;
      runStop = i + window - 1;
    }
    if ((!hit || i == last) && runStart > 0) closeRun();
    if (progress && progress(total, int32_t(i))) break;
  }
  // A region still open here was cut short by the user's stop: it is not
  // known how far it reaches, so it is not marked.
  return regions;
}
