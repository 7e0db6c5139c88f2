/*
 * Draws the foldings and dimers of the selected entry's oligos as a stack of equally high blocks.
 * Draw finds the entry and hands it to the virtual DrawEntry, where each assay kind chooses its
 * oligos, titles and block numbers. A block shows either one oligo with brackets joining the bases
 * that pair within it, or two oligos one above the other with ticks between paired bases. The
 * searches work on Pascal strings, whose bases count from 1, and the drawing turns those positions
 * into pixels with a fixed character width.
 */
#include "converter/drawing/SecondaryStructure.h"

#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>

namespace {

// The bracket's first crossbar lies 8 pixels from its feet; each further
// bracket 4 pixels more.
constexpr int32_t kFirstCrossbar = 8;
constexpr int32_t kCrossbarStep = 4;

void Title(Str255 out, const std::string& text) { PStrFromBytes(out, text); }

}  // namespace

CStructureDrawBase::CStructureDrawBase(TView* view, CPCRResults* results, int32_t blockHeight)
    : CDrawObject(view), fBlockHeight(blockHeight), fResults(results) {}

int32_t CStructureDrawBase::GetHeight() const { return 3 * fBlockHeight; }

// Returns 0 for no results or an index outside 1 to the pair count, and Draw then leaves the area
// empty.
int32_t CStructureDrawBase::SelectedEntry() const {
  if (!fResults) return 0;
  const int32_t i = fResults->GetSelectedPairIndex();
  return i >= 1 && i <= fResults->GetPairCount() ? i : 0;
}

void CStructureDrawBase::Draw(const VRect&) {
  PenNormal();
  if (const int32_t i = SelectedEntry()) DrawEntry(i);
  PenNormal();
  SetForeColor(RGBColor{0, 0, 0});
}

void CStructureDrawBase::DrawEntry(int32_t i) {
  const CPrimerPair* pair = fResults->GetPair(i);
  if (!pair) return;
  DrawPrimerBlock("Forward Primer", pair->GetForwardPrimer(), false, BlockTop(0));
  DrawPrimerBlock("Reverse Primer", pair->GetReversePrimer(), true, BlockTop(1));
  DrawPairDimer("Primer Dimer", *pair, BlockTop(2));
}

// The length is cleared first, so the caller gets an empty string when there is no candidate to
// describe.
void CStructureDrawBase::CandidateText(const CPrimerCandidate* candidate, bool reverse, StringPtr out) const {
  out[0] = 0;
  if (candidate && fResults) fResults->GetCandidateText(*candidate, reverse, out);
}

void CStructureDrawBase::DrawPrimerBlock(const char* title, const CPrimerCandidate* candidate, bool reverse,
                                         int32_t top) {
  if (!candidate) return;
  Str255 name, oligo;
  Title(name, title);
  CandidateText(candidate, reverse, oligo);
  DrawOligoStructure(name, oligo, top);
}

void CStructureDrawBase::DrawPairDimer(const char* title, const CPrimerPair& pair, int32_t top) {
  if (!pair.GetForwardPrimer() || !pair.GetReversePrimer()) return;
  Str255 name, forward, reverse;
  Title(name, title);
  CandidateText(pair.GetForwardPrimer(), false, forward);
  CandidateText(pair.GetReversePrimer(), true, reverse);
  DrawDimer(name, forward, reverse, top);
}

// Leaves Geneva 9 selected, so the callers choose Monaco 12 again before they measure or draw
// bases.
void CStructureDrawBase::DrawTitle(ConstStr255Param title, int32_t top) const {
  UseGeneva9();
  SetBoldFace();
  DrawStringAt(4, top + 10, title);
  SetPlainFace();
}

// ---- the self-pairing block --------------------------------------------------------------

void CStructureDrawBase::DrawOligoStructure(ConstStr255Param title, ConstStr255Param oligo, int32_t top) {
  DrawTitle(title, top);
  UseMonaco12();
  fLineHeight = GetLineHeight();
  FontInfo info;
  GetFontInfo(&info);
  fAscent = info.ascent;
  const int32_t baseline = top + fBlockHeight / 2 + fLineHeight / 2;
  DrawStringAt(fLeftMargin, baseline, oligo);
  const CSelfPairing fold = FindSelfPairing(oligo);
  // Above the text goes the longest unbroken stem; below it go all the pairs around the centre
  // that has the most, scattered ones included. The two centres may differ.
  DrawStemBrackets(oligo, fold.stemCentre, fold.stemStart, true, baseline);
  DrawStemBrackets(oligo, fold.pairingCentre, -1, false, baseline);
}

// Matches capital A, C, G and T only; any other letter pairs with nothing. isGC is set on every
// path, so callers need not initialise it.
bool CStructureDrawBase::IsComplementaryPair(unsigned char x, unsigned char y, bool& isGC) {
  isGC = false;
  switch (x) {
    case 'A': return y == 'T';
    case 'T': return y == 'A';
    case 'C': isGC = y == 'G'; return isGC;
    case 'G': isGC = y == 'C'; return isGC;
    default: return false;
  }
}

void CStructureDrawBase::ReversePString(StringPtr text) { std::reverse(text + 1, text + 1 + text[0]); }

// Tries each fold between bases m and m + 1, matching base m - l with m + l + 1 outward until one
// end of the oligo. For GGGGAAAACCCC, m = 6 fails at l = 0 and 1, then pairs 4-9, 3-10, 2-11 and
// 1-12: a count of 4 and a run of 4 starting at l = 2. Fewer than 9 bases leave no m to try.
CSelfPairing CStructureDrawBase::FindSelfPairing(ConstStr255Param oligo) {
  const int32_t n = oligo[0];
  CSelfPairing best;
  int32_t bestRun = 0, bestCount = 0;
  bool isGC;
  for (int32_t m = 5; m <= n - 4; ++m) {
    int32_t count = 0, run = 0, runStart = 0, longest = 0, longestStart = 0, last = -2;
    const auto finishRun = [&] {
      if (run > longest) {
        longest = run;
        longestStart = runStart;
      }
    };
    for (int32_t l = 0; l < std::min(m, n - m); ++l) {
      if (!IsComplementaryPair(oligo[m - l], oligo[m + l + 1], isGC)) continue;
      ++count;
      if (l == last + 1) {
        ++run;
      } else {
        finishRun();
        run = 1;
        runStart = l;
      }
      last = l;
    }
    // A run that reaches the end of the oligo meets no later match to close it. In the example
    // above, the run of 4 is recorded only here.
    finishRun();
    // The strict comparison keeps the first centre found when two are equally good.
    if (longest > bestRun) {
      bestRun = longest;
      best.stemCentre = m;
      best.stemStart = longestStart;
    }
    if (count > bestCount) {
      bestCount = count;
      best.pairingCentre = m;
    }
  }
  return best;
}

// With start at 0 or more it follows one stem and stops at the first mismatch; a negative start
// scans from the centre and skips mismatches.
void CStructureDrawBase::DrawStemBrackets(ConstStr255Param oligo, int32_t centre, int32_t start, bool above,
                                          int32_t baseline) const {
  // A centre of 0 (no fold) draws nothing: the loop's bound is 0.
  const int32_t n = oligo[0];
  const int32_t w = GetCharWidth();
  // Above, the feet stand on the top of the text line: for a face whose
  // descent and leading come to 3 pixels that is baseline + 3 - lh, and a
  // face with a shorter descent (monaco 12 here: 2) would otherwise have
  // them touch the capitals.
  const int32_t feet = above ? baseline - fAscent : baseline + 2;
  const int32_t outward = above ? -1 : 1;
  int32_t crossbar = feet + outward * kFirstCrossbar;
  bool isGC;
  for (int32_t l = std::max(start, 0); l < std::min(centre, n - centre); ++l) {
    if (!IsComplementaryPair(oligo[centre - l], oligo[centre + l + 1], isGC)) {
      if (start >= 0) break;
      continue;
    }
    // Base positions count from 1 but columns from 0. For centre 6 and l = 2, bases 4 and 9 stand
    // in columns 3 and 8, and the feet go to the middle of each.
    const int32_t x1 = fLeftMargin + (centre - l - 1) * w + w / 2;
    const int32_t x2 = fLeftMargin + (centre + l) * w + w / 2;
    MoveTo(x1, feet);
    LineTo(x1, crossbar);
    LineTo(x2, crossbar);
    LineTo(x2, feet);
    // Pairs are met from the inside out, so moving each crossbar further away nests the brackets
    // without crossing.
    crossbar += outward * kCrossbarStep;
  }
}

// ---- the dimer block ---------------------------------------------------------------------

CDimerOffset CStructureDrawBase::FindBestDimerOffset(ConstStr255Param a, ConstStr255Param b) {
  CDimerOffset best;
  // The last four bases of a slide along b. With a 10 long, s is 7; a best match at i = 2 gives
  // offset 5, so moving b right by 5 characters puts b[2] under a[7]. An a of fewer than four
  // bases returns the default.
  const int32_t s = a[0] - 3;
  if (s < 1) return best;
  bool isGC;
  for (int32_t i = 1; i < b[0] - 2; ++i) {
    int32_t count = 0;
    for (int32_t k = 0; k < 4; ++k) count += IsComplementaryPair(a[s + k], b[i + k], isGC) ? 1 : 0;
    // On a tie the later i wins, which is the smaller offset.
    if (count >= best.score) {
      best.score = count;
      best.offset = s - i;
    }
  }
  return best;
}

void CStructureDrawBase::DrawDimer(ConstStr255Param title, ConstStr255Param oligo1, StringPtr oligo2,
                                   int32_t top) {
  // Paired strands run in opposite directions, so the second oligo is shown reversed. This alters
  // the caller's buffer.
  ReversePString(oligo2);
  UseMonaco12();
  const int32_t w = GetCharWidth();
  int32_t x1 = fLeftMargin, x2 = fLeftMargin;
  const CDimerOffset first = FindBestDimerOffset(oligo1, oligo2);
  const CDimerOffset second = FindBestDimerOffset(oligo2, oligo1);
  // Each string's last four letters, as displayed, are tried against the other, and the first
  // attempt wins a tie. The sign of the offset decides which string moves right, so neither starts
  // left of the margin.
  if (first.score >= second.score) {
    if (first.offset > 0) x2 += first.offset * w;
    else x1 -= first.offset * w;
  } else {
    if (second.offset > 0) x1 += second.offset * w;
    else x2 -= second.offset * w;
  }
  DrawTitle(title, top);
  UseMonaco12();
  fLineHeight = GetLineHeight();
  const int32_t upper = top + fBlockHeight / 2 - fLineHeight / 2;
  const int32_t lower = top + fBlockHeight / 2 + fLineHeight / 2;
  DrawStringAt(x1, upper, oligo1);
  DrawStringAt(x2, lower, oligo2);
  // Recovers the shift in characters whichever string was moved: x2 lying 5 characters right of x1
  // pairs base i = 7 with j = 2.
  const int32_t shift = w > 0 ? (x2 - x1) / w : 0;
  bool isGC;
  for (int32_t i = 1; i <= oligo1[0]; ++i) {
    const int32_t j = i - shift;
    if (j < 1 || j > oligo2[0] || !IsComplementaryPair(oligo1[i], oligo2[j], isGC)) continue;
    const int32_t x = x1 + (i - 1) * w + w / 2;
    // A G-C pair gets a thicker tick. The pen of 2 hangs one pixel lower, so its line ends at 4
    // where the thin one ends at 5, and both reach the same depth.
    SetPenSize(isGC ? 2 : 1);
    MoveTo(x, upper + 1);
    LineTo(x, upper + (isGC ? 4 : 5));
    SetPenSize(1);
  }
}

// ---- PCR kinds ----------------------------------------------------------------------------

void CStructureDrawBase::DrawTypedBlock(const char* title, ConstStr255Param oligo, int32_t top) {
  if (oligo[0] == 0) return;
  Str255 name;
  Title(name, title);
  DrawOligoStructure(name, oligo, top);
}

void CSecondaryStructureDrawObj::DrawPrimerTestStructures(const VRect&, ConstStr255Param forward,
                                                          ConstStr255Param reverse) {
  DrawTypedBlock("Forward Primer", forward, BlockTop(0));
  DrawTypedBlock("Reverse Primer", reverse, BlockTop(1));
  if (forward[0] && reverse[0]) {
    Str255 title, copy;
    Title(title, "Primer Dimer");
    // DrawDimer reverses its second string in place, so it is given a copy of the constant input.
    PStrCopy(copy, reverse);
    DrawDimer(title, forward, copy, BlockTop(2));
  }
}

// The probe set of a TaqMan entry: the forward primer, the probe (as a
// forward candidate), the reverse primer and the primers' dimer.
void CStructureDrawBase::DrawProbeSetEntry(int32_t i, const char* probeTitle) {
  const CPrimerPair* pair = fResults->GetPair(i);
  if (!pair) return;
  DrawPrimerBlock("Forward Primer", pair->GetForwardPrimer(), false, BlockTop(0));
  // An entry that is no CTaqManSet leaves this block blank; the blocks below keep their places.
  if (const auto* set = dynamic_cast<const CTaqManSet*>(pair))
    DrawPrimerBlock(probeTitle, set->GetProbe(), false, BlockTop(1));
  DrawPrimerBlock("Reverse Primer", pair->GetReversePrimer(), true, BlockTop(2));
  DrawPairDimer("Primer Dimer", *pair, BlockTop(3));
}

// The space ends the hex escape; a hexadecimal digit directly after it would be read as part of
// the escape.
void CTaqManSecondaryStructureDrawObj::DrawEntry(int32_t i) { DrawProbeSetEntry(i, "TaqMan\xA8 Probe"); }

void CNestedSecondaryStructureDrawObj::DrawEntry(int32_t i) {
  const CPrimerPair* outer = GetResults()->GetPair(i);
  const auto* nested = dynamic_cast<const CNestedPCRResults*>(GetResults());
  if (!outer) return;
  Str255 title, innerForward, innerReverse;
  innerForward[0] = innerReverse[0] = 0;
  // The inner primers carry no tails: their own bases.
  if (nested) {
    nested->GetInnerForwardSequence(i, innerForward);
    nested->GetInnerReverseSequence(i, innerReverse);
  }
  DrawPrimerBlock("External Forward Primer", outer->GetForwardPrimer(), false, BlockTop(0));
  DrawTypedBlock("Internal Forward Primer", innerForward, BlockTop(1));
  DrawTypedBlock("Internal Reverse Primer", innerReverse, BlockTop(2));
  DrawPrimerBlock("External Reverse Primer", outer->GetReversePrimer(), true, BlockTop(3));
  DrawPairDimer("External Primer Dimer", *outer, BlockTop(4));
  if (innerForward[0] && innerReverse[0]) {
    Title(title, "Internal Primer Dimer");
    // Comes after the block for innerReverse, because this call reverses that buffer.
    DrawDimer(title, innerForward, innerReverse, BlockTop(5));
  }
}

void CSequencingPrimerSecondaryStructureDrawObj::DrawEntry(int32_t i) {
  const CPrimerPair* primer = GetResults()->GetPair(i);
  if (!primer) return;
  const auto* sequencing = dynamic_cast<const CSequencingPrimerResults*>(GetResults());
  // Without sequencing results, the direction is taken from whether a forward primer is present.
  const bool forward = sequencing ? sequencing->IsForwardPrimer(i) : primer->GetForwardPrimer() != nullptr;
  if (forward) DrawPrimerBlock("Sequencing Primer", primer->GetForwardPrimer(), false, BlockTop(0));
  else DrawPrimerBlock("Sequencing Primer", primer->GetReversePrimer(), true, BlockTop(0));
}

int32_t CMultiplexSecondaryStructureDrawObj::GetHeight() const {
  const auto* multiplex = dynamic_cast<const CMultiplexPCRResults*>(GetResults());
  return multiplex ? 2 * int32_t(multiplex->GetNumAmplicons()) * GetBlockHeight() : 0;
}

void CMultiplexSecondaryStructureDrawObj::DrawEntry(int32_t i) {
  const auto* multiplex = dynamic_cast<const CMultiplexPCRResults*>(GetResults());
  if (!multiplex) return;
  Str255 title, oligo;
  // j counts from 1 for the titles, while the results count from 0. Pair 2 fills blocks 2 and 3,
  // and a missing pair leaves its two blocks blank.
  for (int16_t j = 1; j <= multiplex->GetNumAmplicons(); ++j) {
    // Each pair's bases come from the sequence that pair lies on.
    if (!multiplex->GetSetPair(i, int16_t(j - 1))) continue;
    Title(title, "Forward Primer #" + std::to_string(j));
    multiplex->GetPairFieldText(i, int16_t(j - 1), eForwardSequenceField, oligo);
    DrawOligoStructure(title, oligo, BlockTop(2 * (j - 1)));
    Title(title, "Reverse Primer #" + std::to_string(j));
    multiplex->GetPairFieldText(i, int16_t(j - 1), eReverseSequenceField, oligo);
    DrawOligoStructure(title, oligo, BlockTop(2 * j - 1));
  }
}

// ---- MGB probes ---------------------------------------------------------------------------

void CSecondaryStructMGBDrawObj::DrawEntry(int32_t i) {
  const CPrimerPair* pair = GetResults()->GetPair(i);
  if (!pair) return;
  // The two probes sit in the pair's forward and reverse primer places, so the second is fetched
  // as a reverse candidate.
  DrawPrimerBlock("Probe 1", pair->GetForwardPrimer(), false, BlockTop(0));
  DrawPrimerBlock("Probe 2", pair->GetReversePrimer(), true, BlockTop(1));
}

void CSecondaryStructMGBDrawObj::DrawProbeTestStructures(const VRect&, ConstStr255Param probe1,
                                                         ConstStr255Param probe2) {
  DrawTypedBlock("Probe 1", probe1, BlockTop(0));
  DrawTypedBlock("Probe 2", probe2, BlockTop(1));
}

void CTaqManMGBSecondaryStructureDrawObj::DrawEntry(int32_t i) { DrawProbeSetEntry(i, "TaqMan\xA8 MGB Probe"); }
