#include "converter/model/sequence/SequenceSearch.h"

#include "converter/model/base/TextHelpers.h"
#include "converter/model/tests/SequenceCodes.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

struct PStr {
  Str255 s;
  explicit PStr(std::string_view text) { PStrFromBytes(s, text); }
};

TEST(SequenceSearch, PatternMatches) {
  const struct {
    const char* seq;
    const char* pattern;
    int32_t from;
    bool all;
    std::vector<int32_t> found;
  } cases[] = {
      {"ACGTTTACGTTT", "ACG", 0, true, {}},  // three letters are too few
      {"ACGTTTACGTTT", "ACGT", 0, false, {0}},  // a match on the first base
      {"ACGTTTACGTTT", "ACGT", 0, true, {0, 6}},
      {"ACGTTTACGTTT", "ACGT", 1, true, {6}},
      {"ACGTTTACGTTT", "ACGT", -5, false, {0}},
      {"ACGTTTACGTTT", "GTTT", 0, true, {2, 8}},  // the match ending on the last base
      {"ACGTTTACGTTT", "GTTT", 8, true, {8}},      // from the last start that fits
      {"ACGTTTACGTTT", "GTTT", 9, true, {}},
      {"ACGTTTACGTTTA", "GTTT", 0, true, {2, 8}},
      {"ACGT", "acgt", 0, false, {0}},  // the pattern is the whole sequence
      {"AAAAAA", "AAAA", 0, true, {0, 1, 2}},  // overlapping matches
      {"ACGTNNNNACGTA", "nnnn", 0, true, {4}},
      {"ACGTACGTA", "ACGN", 0, true, {}},  // N matches only N
      {"ACGTACGTA", "acgu", 0, true, {0, 4}},
      {"ACGTACGTA", "AC#T", 0, true, {}},
      {"ACG", "ACGT", 0, true, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindPatternMatches(CodesOf(c.seq), PStr(c.pattern).s, c.from, c.all), c.found)
        << c.seq << " " << c.pattern << " " << c.from;
}

TEST(SequenceSearch, TandemRepeats) {
  const std::string longMotif(200, 'A');
  const struct {
    std::string seq, motif;
    int32_t from, copies;
    std::optional<CGapRange> found;
  } cases[] = {
      {"GGCACACACAGG", "CA", 0, 3, CGapRange{2, 10}},  // four copies taken in
      {"GGCACACACAGG", "CA", 3, 3, CGapRange{4, 10}},
      {"GGCACACACAGG", "CA", 0, 5, std::nullopt},
      {"CACACA", "CA", 0, 2, CGapRange{0, 6}},  // the extension may reach the last base
      {"GGCACA", "CA", 0, 2, CGapRange{2, 6}},  // and so may the repeat itself
      {"CACA", "CA", 0, 2, CGapRange{0, 4}},    // the whole sequence
      {"GGCACAC", "CA", 5, 1, std::nullopt},    // the last C alone is no copy
      {"GGCACACACAGG", "", 0, 3, std::nullopt},
      {"GGCACACACAGG", "CA", 0, 0, std::nullopt},
      {"GGCACACACAGG", "CA", 0, -2, std::nullopt},
      {"G" + std::string(300, 'A') + "G", longMotif, 0, 3, CGapRange{1, 201}},  // one copy fits 254 characters
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindTandemRepeat(CodesOf(c.seq), PStr(c.motif).s, c.from, c.copies), c.found)
        << c.seq << " " << c.motif << " " << c.copies;
}

// The scan as written: every window of the sequence against every window of
// the other, position by position.
std::vector<CBaseRange> SimilarRegionsReference(const std::vector<uint8_t>& seq, const std::vector<uint8_t>& other,
                                                int32_t window, double fraction, int32_t stopAt) {
  std::vector<CBaseRange> regions;
  if (window < 1) return regions;
  const int32_t length = int32_t(seq.size()), otherLength = int32_t(other.size());
  const int32_t threshold = RoundToLong(window * fraction);
  int32_t start = -1, stop = -1;
  const int32_t last = length - window + 1;
  for (int32_t i = 1; i <= last; ++i) {
    bool hit = false;
    for (int32_t j = 0; j <= otherLength - window && !hit; ++j) {
      int32_t count = 0;
      for (int32_t t = 0; t < window; ++t)
        if (seq.at(size_t(i + t - 1)) == other.at(size_t(j + t))) ++count;
      hit = count >= threshold;
    }
    if (hit) {
      if (start < 0) start = i;
      stop = i + window - 1;
    }
    if ((!hit || i == last) && start > 0) {
      regions.push_back({start, stop});
      start = -1;
    }
    if (i == stopAt) break;  // a region still open is not marked
  }
  return regions;
}

TEST(SequenceSearch, SimilarRegions) {
  const struct {
    const char *seq, *other;
    int32_t window;
    double fraction;
    std::vector<CBaseRange> found;
  } cases[] = {
      {"AAAACCCCGGGG", "TTCCCCTT", 4, 1.0, {{5, 8}}},
      {"AAAACCCCGGGG", "TTTTCCCC", 4, 1.0, {{5, 8}}},  // the other's last window
      {"AAAACCCCGGGG", "CCCC", 4, 1.0, {{5, 8}}},      // an other of one window
      {"AAAAGGGGCCCC", "CCCCTT", 4, 1.0, {{9, 12}}},   // the sequence's last window
      {"ACGTACGT", "ACGTACGT", 8, 1.0, {{1, 8}}},      // one window each, alike
      {"AAAACCCCGGGG", "TTCCCCTT", 4, 0.75, {{4, 9}}},  // overlapping hits merge
      {"GGGGGAAAA", "AAAAAAAT", 4, 0.5, {{4, 9}}},
      {"GGGGGGGA", "ATTTT", 4, 0.25, {}},  // no window runs past the last base
      {"ACGTACGT", "ACGTACGT", 0, 1.0, {}},
      {"ACGTACGT", "ACG", 4, 0.0, {}},  // the other is shorter than a window
      {"ACG", "ACGTACGT", 4, 0.0, {}},  // and so is the sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindSimilarRegions(CodesOf(c.seq), CodesOf(c.other), c.window, c.fraction, nullptr), c.found)
        << c.seq << " " << c.other << " " << c.window;
  }
}

// A stop inside a region drops that region, cut short; the regions closed
// before the stop stay.
TEST(SequenceSearch, SimilarRegionsReportProgressAndDropTheRegionCutShortByAStop) {
  const auto seq = CodesOf("ACGTACGTACGT");
  std::vector<int32_t> done;
  int32_t stopAt = 3;
  auto progress = [&](int32_t total, int32_t position) {
    EXPECT_EQ(total, 12);
    done.push_back(position);
    return position == stopAt;
  };
  EXPECT_EQ(FindSimilarRegions(seq, seq, 4, 1.0, progress), (std::vector<CBaseRange>{}));
  EXPECT_EQ(done, (std::vector<int32_t>{1, 2, 3}));
  // Unstopped, it is asked at every window's position, up to the last
  // window's, 9.
  done.clear();
  stopAt = -1;
  EXPECT_EQ(FindSimilarRegions(seq, seq, 4, 1.0, progress), (std::vector<CBaseRange>{{1, 12}}));
  EXPECT_EQ(done, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const auto two = CodesOf("AAAACCCCGGGGAAAACCCCGG");
  EXPECT_EQ(FindSimilarRegions(two, CodesOf("TTCCCCTT"), 4, 1.0, [](int32_t, int32_t at) { return at == 17; }),
            (std::vector<CBaseRange>{{5, 8}}));
}

// Random sequences, some a window long or about, some whose other is a
// piece of the sequence's end (so that windows at both ends hit).
TEST(SequenceSearch, SimilarRegionsAgreeWithTheWindowByWindowScan) {
  std::mt19937 random(20240611);
  const char alphabet[] = "ACGTACGTN-";
  auto make = [&](int32_t n) {
    std::vector<uint8_t> codes;
    for (int32_t i = 0; i < n; ++i) codes.push_back(GetIUPACIndex(uint8_t(alphabet[random() % 10])));
    return codes;
  };
  const double fractions[] = {0.0, 0.3, 0.5, 0.75, 0.9, 1.0};
  int32_t endsMarked = 0;
  for (int round = 0; round < 900; ++round) {
    const int32_t window = int32_t(random() % 10) + 1;
    const double fraction = fractions[random() % 6];
    std::vector<uint8_t> seq, other;
    switch (round % 3) {
      case 0:
        seq = make(int32_t(random() % 60));
        other = make(int32_t(random() % 40));
        break;
      case 1:  // about one window each
        seq = make(std::max<int32_t>(0, window - 1 + int32_t(random() % 3)));
        other = random() % 2 ? seq : make(std::max<int32_t>(0, window - 1 + int32_t(random() % 3)));
        break;
      default: {  // the other ends as the sequence ends, a base or two changed
        seq = make(int32_t(random() % 60));
        const size_t tail = std::min(seq.size(), size_t(window + random() % 8));
        other = make(int32_t(random() % 10));
        other.insert(other.end(), seq.end() - ptrdiff_t(tail), seq.end());
        for (int k = int(random() % 3); k > 0 && !other.empty(); --k) other[random() % other.size()] = GetIUPACIndex('N');
      }
    }
    const int32_t stopAt = round % 5 == 0 ? int32_t(random() % 60) : -1;
    const auto fast = FindSimilarRegions(seq, other, window, fraction,
                                         [&](int32_t, int32_t position) { return position == stopAt; });
    ASSERT_EQ(fast, SimilarRegionsReference(seq, other, window, fraction, stopAt))
        << "round " << round << " window " << window << " fraction " << fraction;
    if (!fast.empty() && fast.back().stop == int32_t(seq.size()) && fraction > 0.5) ++endsMarked;
  }
  EXPECT_GT(endsMarked, 100);  // the draw reaches the windows at the end
}

}  // namespace
