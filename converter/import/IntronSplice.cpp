#include "converter/import/IntronSplice.h"

#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <cstring>

CIntronSplice::CIntronSplice(std::span<const CImportIntron> introns, int32_t length) : fLength(length) {
  std::vector<CImportIntron> sorted(introns.begin(), introns.end());
  for (const CImportIntron& intron : sorted)
    if (intron.first < 1 || intron.last < intron.first || intron.last > length) RaiseFailure(paramErr);
  std::sort(sorted.begin(), sorted.end(),
            [](const CImportIntron& a, const CImportIntron& b) { return a.first < b.first; });
  for (const CImportIntron& intron : sorted) {
    // One that overlaps the last cut, or begins right after it, joins it.
    if (!fCuts.empty() && intron.first <= fCuts.back().last + 1) {
      fCuts.back().last = std::max(fCuts.back().last, intron.last);
    } else {
      fCuts.push_back(intron);
    }
  }
  fCutBefore.reserve(fCuts.size());
  for (const CImportIntron& cut : fCuts) {
    fCutBefore.push_back(fCutBases);
    fCutBases += cut.last - cut.first + 1;
  }
}

void CIntronSplice::CopyTranscript(const uint8_t* bases, uint8_t* out) const {
  int32_t from = 1;  // the first base of the exon being copied
  for (const CImportIntron& cut : fCuts) {
    const size_t count = size_t(cut.first - from);
    if (count > 0) std::memcpy(out, bases + (from - 1), count);
    out += count;
    from = cut.last + 1;
  }
  if (from <= fLength) std::memcpy(out, bases + (from - 1), size_t(fLength - from + 1));
}

size_t CIntronSplice::CutReaching(int32_t p) const {
  return size_t(std::lower_bound(fCuts.begin(), fCuts.end(), p,
                                 [](const CImportIntron& cut, int32_t at) { return cut.last < at; }) -
                fCuts.begin());
}

bool CIntronSplice::MapStretch(int32_t& start, int32_t& stop) const {
  const bool forwards = start <= stop;
  // A start inside cut i becomes the first base after it, which lies where
  // the cut's first base lay less the bases cut before it; a stop inside
  // one the last base before it. A base outside every cut moves down by
  // the bases of the cuts before it.
  const size_t a = CutReaching(start), b = CutReaching(stop);
  const int32_t first = a < fCuts.size() && fCuts[a].first <= start ? fCuts[a].first - CutBefore(a)
                                                                    : start - CutBefore(a);
  const int32_t last = b < fCuts.size() && fCuts[b].first <= stop ? fCuts[b].first - 1 - CutBefore(b)
                                                                  : stop - CutBefore(b);
  if (forwards && first > last) return false;
  start = first;
  stop = last;
  return true;
}

std::vector<int32_t> CIntronSplice::Junctions() const {
  std::vector<int32_t> junctions;
  junctions.reserve(fCuts.size());
  for (size_t i = 0; i < fCuts.size(); ++i) {
    const CImportIntron& cut = fCuts[i];
    if (cut.first > 1 && cut.last < fLength) junctions.push_back(cut.first - 1 - fCutBefore[i]);
  }
  return junctions;
}
