// The primer test calculators: two typed oligos (a forward and a reverse
// primer, or two MGB probes) with the melting temperature, %GC and length
// of each, recomputed on every change. Neither document is stored: no
// file, the save commands disabled, the change count cleared on close.
//
//   TPrimerTestDocument     nearest-neighbour Tm from a salt and an oligo
//                           term, plus the application-wide T correction
//   TPrimerTestMGBDocument  the MGB probe Tm from magnesium, salt and
//                           probe concentrations, with the application-wide
//                           choice of the second MGB parameter set
//
// A concentration that is zero, negative or not a number has no finite
// term: the melting temperatures it would feed are shown as 0.
#pragma once

#include "platform/classlib/Scripting.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// The figures changed (announced after every recalculation).
inline constexpr int32_t kPrimerTestFiguresChange = 2023;
// Counters of the untitled names "#<n>", set to 1 at start-up.
extern int16_t gPrimerTestUntitledCount;
extern int16_t gPrimerTestMGBUntitledCount;

// %GC of an oligo: each letter (case-insensitive, "?" as N, U as T) weighs
// twelve times its share of G or C; the sum over n letters divided by
// n * 0.12. 0 for an empty oligo; a letter outside "-ACMGRSVTWYHKDBN" adds 0.
double ComputePercentGC(ConstStr255Param oligo);

// What both calculators share: the two oligos, their figures and texts.
class TPrimerTestBase : public TDocument {
  CL_DECLARE_CLASS(TPrimerTestBase, TDocument)

 public:
  TPrimerTestBase() = default;
  void IPrimerTestDocument() {}

  DescType GetObjectClass() const override { return 0x646F6375; }  // 'docu'

  void SetForwardPrimer(ConstStr255Param primer);
  void SetReversePrimer(ConstStr255Param primer);
  void GetForwardPrimer(StringPtr primer) const;
  void GetReversePrimer(StringPtr primer) const;
  double GetForwardGC() const { return fForwardGC; }
  double GetReverseGC() const { return fReverseGC; }
  double GetForwardTm() const { return fForwardTm; }
  double GetReverseTm() const { return fReverseTm; }

  // %GC, then Tm, of both oligos; then change 2023 with the document as
  // the changed object.
  void Recalculate();
  virtual double ComputeTm(ConstStr255Param oligo) const = 0;

  // One decimal (the model's formatter: +0.05, truncated, no ".0").
  void GetForwardTmText(StringPtr text) const;
  void GetReverseTmText(StringPtr text) const;
  void GetForwardGCText(StringPtr text) const;
  void GetReverseGCText(StringPtr text) const;
  void GetForwardLengthText(StringPtr text) const;
  void GetReverseLengthText(StringPtr text) const;

  // The title "#<n>" from the kind's counter.
  bool MakeUntitledName(StringPtr title) override = 0;
  // Makes the window from the kind's view resource with this document; no
  // window is a failure.
  void MakeWindows() override;
  virtual int16_t GetViewID() const = 0;
  // The inherited set-up, then save (30) and save as (32) disabled.
  void DoSetupMenus() override;
  // The change count goes to 0 first, so closing never asks to save.
  void Close() override;
  // The class library's close asks to save a changed document before it
  // closes it: the change count goes to 0 as the close is made, so that
  // closing a test (Close, the close box, a quit) never asks to save what
  // is never stored.
  TCommand* MakeCloseCommand(CommandNumber command) override;

 private:
  Str255 fForwardPrimer = {0};
  Str255 fReversePrimer = {0};
  double fForwardGC = 0;
  double fForwardTm = 0;
  double fReverseGC = 0;
  double fReverseTm = 0;
};

class TPrimerTestDocument : public TPrimerTestBase {
  CL_DECLARE_CLASS(TPrimerTestDocument, TPrimerTestBase)

 public:
  static constexpr int16_t kViewID = 14000;
  // Empty oligos, 50 mM salt, 50 nM oligo, figures computed.
  TPrimerTestDocument();

  // fSaltTerm = 16.6 * log10(x / (1 + 0.7 x)), x the molar salt.
  void SetSaltConcentration(double milliMolar);
  // fOligoTerm = 1.987 * ln(nanomolar / 4e9).
  void SetOligoConcentration(double nanoMolar);
  double GetSaltTerm() const { return fSaltTerm; }
  double GetOligoTerm() const { return fOligoTerm; }

  // Nearest-neighbour Tm; with the T correction on, one degree per "T" or
  // "t". 0 when a term or the result is not finite.
  double ComputeTm(ConstStr255Param oligo) const override;
  bool MakeUntitledName(StringPtr title) override;
  int16_t GetViewID() const override { return kViewID; }

 private:
  double fSaltTerm = 0;
  double fOligoTerm = 0;
};

class TPrimerTestMGBDocument : public TPrimerTestBase {
  CL_DECLARE_CLASS(TPrimerTestMGBDocument, TPrimerTestBase)

 public:
  static constexpr int16_t kViewID = 14001;
  // Empty probes, 100 mM salt, 5 mM magnesium, 200 nM probe.
  TPrimerTestMGBDocument();

  void SetSaltConcentration(double milliMolar) { fSaltConc = milliMolar; }
  void SetOligoConcentration(double nanoMolar) { fOligoConc = nanoMolar; }
  void SetMgConcentration(double milliMolar) { fMgConc = milliMolar; }
  double GetSaltConcentration() const { return fSaltConc; }
  double GetOligoConcentration() const { return fOligoConc; }
  double GetMgConcentration() const { return fMgConc; }

  // The MGB probe Tm (second parameter set when the switch is on); 0 for a
  // letter other than A, C, G, T (either case), for a concentration that
  // is not above 0, and for a result below 0 or not a number. No T
  // correction.
  double ComputeTm(ConstStr255Param oligo) const override;
  bool MakeUntitledName(StringPtr title) override;
  int16_t GetViewID() const override { return kViewID; }

 private:
  double fSaltConc = 100.0;
  double fOligoConc = 200.0;
  double fMgConc = 5.0;
};
