// The secondary-structure drawings: for the selected primer pair or probe
// set of a document's results, each oligo with marks for its possible
// self-pairing and, for a pair, the two primers aligned as a primer dimer.
// The primer test windows draw the oligos that were typed.
//
// The picture is a column of blocks of equal height B (85, or given; the
// primer test windows use 120). Each block has a title in geneva 9 bold at
// (4, top + 10) and either one oligo or two aligned oligos in monaco 12,
// starting at the left margin (20). Oligos are length-prefixed texts,
// 5' to 3'; positions in them are 1-based. With w the width of "W" in
// monaco 12 (monospaced), base i of an oligo drawn from x sits in the column
// from x + (i - 1) w, its centre at x + (i - 1) w + w / 2.
//
// Self-pairing block (lh the line height, baseline yb = top + B/2 + lh/2):
// the oligo at (margin, yb); brackets above the text mark the longest run
// of consecutive pairs of any fold, brackets below every pair of the fold
// with the most pairs. The feet of the brackets above stand on the top of
// the text line (the face's ascent above yb), those below hang 2 pixels
// under yb: both clear the letters. A fold at centre m pairs base m - l with base
// m + l + 1, l = 0, 1, ... while l < min(m, n - m); centres run 5 .. n - 4,
// and among equal centres the lowest wins.
//
// Dimer block: the second oligo reversed (3' to 5') under the first; the
// two are shifted against each other by the better of two four-base window
// searches, and each facing pair gets a bond mark under the upper line,
// from 1 pixel below its baseline: an A-T mark 1 pixel wide down to 5
// below, a G-C mark 2 pixels wide down to 4.
//
//   CStructureDrawBase                          the fields and algorithms
//    ├ CSecondaryStructureDrawObj               PCR kinds: 3 blocks
//    │  ├ CTaqManSecondaryStructureDrawObj      4 blocks, the probe second
//    │  ├ CNestedSecondaryStructureDrawObj      6 blocks
//    │  ├ CSequencingPrimerSecondaryStructureDrawObj   2 blocks
//    │  └ CMultiplexSecondaryStructureDrawObj   2 blocks per amplicon
//    └ CSecondaryStructMGBDrawObj               MGB probes: 3 blocks
//       └ CTaqManMGBSecondaryStructureDrawObj   4 blocks
// The MGB classes are no kind of CSecondaryStructureDrawObj.
#pragma once

#include "converter/drawing/DrawObject.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class CPCRResults;
class CPrimerCandidate;
class CPrimerPair;

// Where an oligo folds onto itself; 0 centres when no fold has a pair (or
// the oligo has fewer than 9 bases), and no brackets are drawn then.
struct CSelfPairing {
  int32_t stemCentre = 0;
  int32_t stemStart = 0;
  int32_t pairingCentre = 0;
};

// The alignment of a dimer search: aligning base s of a with base i of b
// gives offset s - i (positive moves b to the right).
struct CDimerOffset {
  int32_t offset = 0;
  int32_t score = 0;
};

class CStructureDrawBase : public CDrawObject {
 public:
  static constexpr int32_t kDefaultBlockHeight = 85;
  static constexpr int32_t kLeftMargin = 20;

  // The results are not owned and may be null (nothing is then drawn).
  CStructureDrawBase(TView* view, CPCRResults* results, int32_t blockHeight = kDefaultBlockHeight);

  // Virtual operations.
  // Nothing is selectable: the inherited ChangeHighlight stays.
  virtual int32_t GetHeight() const;
  // Normal pen; the blocks of the selected entry, block n at top n B; normal
  // pen and black at the end.
  virtual void Draw(const VRect& area);
  virtual void DrawOligoStructure(ConstStr255Param title, ConstStr255Param oligo, int32_t top);

  // A dimer block; the second oligo is reversed in place, so callers pass a
  // copy.
  void DrawDimer(ConstStr255Param title, ConstStr255Param oligo1, StringPtr oligo2, int32_t top);
  // The four last bases of a against every four-base window of b; the last
  // window with the highest count wins. A shorter than 4 bases (or b) gives
  // no offset and no score.
  static CDimerOffset FindBestDimerOffset(ConstStr255Param a, ConstStr255Param b);
  static CSelfPairing FindSelfPairing(ConstStr255Param oligo);
  // Brackets over the pairs of the fold at `centre` from l = max(start, 0)
  // on, each 4 pixels further from the text than the one before; with a
  // start of 0 or more the first base that does not pair ends them, with -1
  // every pair of the fold is marked.
  void DrawStemBrackets(ConstStr255Param oligo, int32_t centre, int32_t start, bool above, int32_t baseline) const;
  // A-T, T-A, C-G and G-C, upper case only; isGC for the two G-C pairings.
  static bool IsComplementaryPair(unsigned char x, unsigned char y, bool& isGC);
  static void ReversePString(StringPtr text);

  int32_t GetBlockHeight() const { return fBlockHeight; }
  int32_t GetLineHeightUsed() const { return fLineHeight; }
  int32_t GetLeftMargin() const { return fLeftMargin; }
  CPCRResults* GetResults() const { return fResults; }

 protected:
  // Block n of the picture.
  int32_t BlockTop(int32_t n) const { return n * fBlockHeight; }
  // The entry the results have selected (0 for none or without results).
  int32_t SelectedEntry() const;
  // The bases of a candidate as the results give them (the 5' tail in
  // front; a reverse primer as the reverse complement). Empty for none.
  void CandidateText(const CPrimerCandidate* candidate, bool reverse, StringPtr out) const;
  // The self-pairing blocks of a pair's primers and their dimer.
  void DrawPrimerBlock(const char* title, const CPrimerCandidate* candidate, bool reverse, int32_t top);
  void DrawPairDimer(const char* title, const CPrimerPair& pair, int32_t top);
  // A TaqMan set's four blocks, the probe's under `probeTitle`.
  void DrawProbeSetEntry(int32_t i, const char* probeTitle);
  // The blocks of entry i; the PCR kinds' three here, the others replace it.
  virtual void DrawEntry(int32_t i);
  // A self-pairing block of a typed oligo; nothing for an empty one.
  void DrawTypedBlock(const char* title, ConstStr255Param oligo, int32_t top);
  // The title in geneva 9 bold at (4, top + 10), then plain face.
  void DrawTitle(ConstStr255Param title, int32_t top) const;

 private:
  int32_t fBlockHeight;
  int32_t fLineHeight = 0;
  int32_t fAscent = 0;  // of monaco 12, measured with the line height
  int32_t fLeftMargin = kLeftMargin;
  CPCRResults* fResults;
};

// ---- PCR kinds ----------------------------------------------------------------------------

// "Forward Primer", "Reverse Primer", "Primer Dimer".
class CSecondaryStructureDrawObj : public CStructureDrawBase {
 public:
  using CStructureDrawBase::CStructureDrawBase;
  static CSecondaryStructureDrawObj* ConstructWithBlockHeight(TView* view, CPCRResults* results,
                                                              int32_t blockHeight) {
    return new CSecondaryStructureDrawObj(view, results, blockHeight);
  }
  int32_t GetHeight() const override { return 3 * GetBlockHeight(); }

  // Typed oligos: the forward block at 0 when the forward oligo is not
  // empty, the reverse block at B when the reverse one is not, their dimer
  // at 2B when neither is.
  void DrawPrimerTestStructures(const VRect& area, ConstStr255Param forward, ConstStr255Param reverse);
};

// "Forward Primer", "TaqMan® Probe" (the probe as a forward candidate),
// "Reverse Primer", "Primer Dimer".
class CTaqManSecondaryStructureDrawObj : public CSecondaryStructureDrawObj {
 public:
  CTaqManSecondaryStructureDrawObj(TView* view, CPCRResults* results) : CSecondaryStructureDrawObj(view, results) {}
  int32_t GetHeight() const override { return 4 * GetBlockHeight(); }

 protected:
  void DrawEntry(int32_t i) override;
};

// External forward, internal forward, internal reverse, external reverse,
// then the external and the internal dimer.
class CNestedSecondaryStructureDrawObj : public CSecondaryStructureDrawObj {
 public:
  CNestedSecondaryStructureDrawObj(TView* view, CPCRResults* results) : CSecondaryStructureDrawObj(view, results) {}
  int32_t GetHeight() const override { return 6 * GetBlockHeight(); }

 protected:
  void DrawEntry(int32_t i) override;
};

// "Sequencing Primer": the entry's forward candidate when it is a forward
// primer, else its reverse one; the second block stays empty.
class CSequencingPrimerSecondaryStructureDrawObj : public CSecondaryStructureDrawObj {
 public:
  CSequencingPrimerSecondaryStructureDrawObj(TView* view, CPCRResults* results)
      : CSecondaryStructureDrawObj(view, results) {}
  int32_t GetHeight() const override { return 2 * GetBlockHeight(); }

 protected:
  void DrawEntry(int32_t i) override;
};

// For each amplicon j = 1 ... k of the selected set, "Forward Primer #j"
// and "Reverse Primer #j", each read from the sequence its pair lies on;
// no dimers.
class CMultiplexSecondaryStructureDrawObj : public CSecondaryStructureDrawObj {
 public:
  CMultiplexSecondaryStructureDrawObj(TView* view, CPCRResults* results)
      : CSecondaryStructureDrawObj(view, results) {}
  // 2 k B, k the amplicons of a set.
  int32_t GetHeight() const override;

 protected:
  void DrawEntry(int32_t i) override;
};

// ---- MGB probes ---------------------------------------------------------------------------

// "Probe 1": the forward candidate; "Probe 2": the reverse candidate.
class CSecondaryStructMGBDrawObj : public CStructureDrawBase {
 public:
  using CStructureDrawBase::CStructureDrawBase;
  static CSecondaryStructMGBDrawObj* ConstructWithBlockHeight(TView* view, CPCRResults* results,
                                                              int32_t blockHeight) {
    return new CSecondaryStructMGBDrawObj(view, results, blockHeight);
  }
  int32_t GetHeight() const override { return 3 * GetBlockHeight(); }

  // Typed probes: "Probe 1" at 0 and "Probe 2" at B, each only when its
  // oligo is not empty.
  void DrawProbeTestStructures(const VRect& area, ConstStr255Param probe1, ConstStr255Param probe2);

 protected:
  void DrawEntry(int32_t i) override;
};

// As TaqMan, the probe block titled "TaqMan® MGB Probe".
class CTaqManMGBSecondaryStructureDrawObj : public CSecondaryStructMGBDrawObj {
 public:
  CTaqManMGBSecondaryStructureDrawObj(TView* view, CPCRResults* results)
      : CSecondaryStructMGBDrawObj(view, results) {}
  int32_t GetHeight() const override { return 4 * GetBlockHeight(); }

 protected:
  void DrawEntry(int32_t i) override;
};
