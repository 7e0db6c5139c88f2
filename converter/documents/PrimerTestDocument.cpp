/*
 * Computes %GC, melting temperature and length for two typed oligos and offers the figures as
 * numbers and as text. The setters store an oligo or a concentration and leave the figures as they
 * were, so Recalculate has to run after them; it fills the stored figures and then announces the
 * change. It reaches the chemistry through the virtual ComputeTm, which the two calculators each
 * supply from their own concentrations.
 */
#include "converter/documents/PrimerTestDocument.h"

#include "converter/documents/DocumentFiles.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/thermo/MGBTm.h"
#include "converter/model/thermo/MeltingTemp.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>
#include <limits>

int16_t gPrimerTestUntitledCount = 1;
int16_t gPrimerTestMGBUntitledCount = 1;
// A test starts from the numbering of a fresh program.
const SeamReset kUntitledCountSeams(kDocumentSeams, [] {
  gPrimerTestUntitledCount = 1;
  gPrimerTestMGBUntitledCount = 1;
});

namespace {

// Weight of each letter of "-ACMGRSVTWYHKDBN": twelve times its share of G
// or C (S counts whole, N half, V and B two thirds, H and D one third).
constexpr int16_t kGCWeights[16] = {0, 0, 12, 6, 12, 6, 12, 8, 0, 0, 6, 4, 6, 4, 8, 6};

// Stored in place of a term that cannot be computed; ComputeTm tests for it with isfinite.
constexpr double kNotFinite = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double ComputePercentGC(ConstStr255Param oligo) {
  const int n = oligo[0];
  if (n == 0) return 0;
  int32_t sum = 0;
  for (int i = 1; i <= n; ++i) {
    const uint8_t index = GetIUPACIndex(oligo[i]);
    if (index != kNotIUPAC) sum += kGCWeights[index];
  }
  // The sum is in twelfths of a letter, so 100 * sum / (12 n) shortens to sum / (0.12 n): for ACGT
  // the weights are 0, 12, 12 and 0, and 24 / 0.48 gives 50. A gap or an unknown letter still
  // counts in n and so lowers the result.
  return sum / (n * 0.12);
}

// ---- the shared calculator ---------------------------------------------------------------

void TPrimerTestBase::SetForwardPrimer(ConstStr255Param primer) { PStrCopy(fForwardPrimer, primer); }
void TPrimerTestBase::SetReversePrimer(ConstStr255Param primer) { PStrCopy(fReversePrimer, primer); }
void TPrimerTestBase::GetForwardPrimer(StringPtr primer) const { PStrCopy(primer, fForwardPrimer); }
void TPrimerTestBase::GetReversePrimer(StringPtr primer) const { PStrCopy(primer, fReversePrimer); }

void TPrimerTestBase::Recalculate() {
  fForwardGC = ComputePercentGC(fForwardPrimer);
  fReverseGC = ComputePercentGC(fReversePrimer);
  fForwardTm = ComputeTm(fForwardPrimer);
  fReverseTm = ComputeTm(fReversePrimer);
  // Comes last, so that whoever is told of the change reads the new figures.
  Changed(kPrimerTestFiguresChange, this);
}

void TPrimerTestBase::GetForwardTmText(StringPtr text) const { NumToStringOneDecimal(fForwardTm, text); }
void TPrimerTestBase::GetReverseTmText(StringPtr text) const { NumToStringOneDecimal(fReverseTm, text); }
void TPrimerTestBase::GetForwardGCText(StringPtr text) const { NumToStringOneDecimal(fForwardGC, text); }
void TPrimerTestBase::GetReverseGCText(StringPtr text) const { NumToStringOneDecimal(fReverseGC, text); }
void TPrimerTestBase::GetForwardLengthText(StringPtr text) const { NumToString(fForwardPrimer[0], text); }
void TPrimerTestBase::GetReverseLengthText(StringPtr text) const { NumToString(fReversePrimer[0], text); }

void TPrimerTestBase::MakeWindows() {
  TView* root = DoCreateViews(this, nullptr, GetViewID());
  // A root view that is no window is freed here, and FailNIL of a null pointer raises the failure,
  // so the cast below is reached with a TWindow alone.
  if (!root || !root->IsMemberClass(TWindow::kClassName)) {
    if (root) root->Free();
    FailNIL(nullptr);
  }
  Str255 title;
  GetTitle(title);
  static_cast<TWindow*>(root)->SetTitle(PStrToString(title));
}

void TPrimerTestBase::DoSetupMenus() {
  Inherited::DoSetupMenus();
  Enable(cSave, false);
  Enable(cSaveAs, false);
}

void TPrimerTestBase::Close() {
  SetChangeCount(0);
  Inherited::Close();
}

TCommand* TPrimerTestBase::MakeCloseCommand(CommandNumber command) {
  SetChangeCount(0);
  return Inherited::MakeCloseCommand(command);
}

// ---- the primer test ----------------------------------------------------------------------

TPrimerTestDocument::TPrimerTestDocument() {
  SetSaltConcentration(50.0);
  SetOligoConcentration(50.0);
  // Runs in this constructor and not in the base's, because ComputeTm is pure virtual there; both
  // terms must be set before it.
  Recalculate();
}

void TPrimerTestDocument::SetSaltConcentration(double milliMolar) {
  // Without a concentration above 0 the logarithm has no finite value.
  fSaltTerm = milliMolar > 0 ? ComputeSaltTerm(milliMolar) : kNotFinite;
}

void TPrimerTestDocument::SetOligoConcentration(double nanoMolar) {
  fOligoTerm = nanoMolar > 0 ? ComputeOligoTerm(nanoMolar) : kNotFinite;
}

double TPrimerTestDocument::ComputeTm(ConstStr255Param oligo) const {
  if (!std::isfinite(fSaltTerm) || !std::isfinite(fOligoTerm)) return 0;
  double tm = CalcOligoTm(oligo, fSaltTerm, fOligoTerm);
  // Adding a count to an infinity or a NaN leaves it not finite, so the test below still catches
  // it. A negative Tm is passed on here, unlike in the MGB calculator.
  if (GetProbeTmTCorrection()) tm += CountThymines(oligo);
  return std::isfinite(tm) ? tm : 0;
}

bool TPrimerTestDocument::MakeUntitledName(StringPtr title) {
  PStrFromBytes(title, "#<<<>>>");
  return ReplaceCounterMarker(title, gPrimerTestUntitledCount);
}

// ---- the MGB primer test ------------------------------------------------------------------

TPrimerTestMGBDocument::TPrimerTestMGBDocument() {
  SetSaltConcentration(100.0);
  SetMgConcentration(5.0);
  SetOligoConcentration(200.0);
  Recalculate();
}

double TPrimerTestMGBDocument::ComputeTm(ConstStr255Param oligo) const {
  // Written as negated comparisons so that a NaN, for which > is false, is caught too.
  if (!(fMgConc > 0) || !(fSaltConc > 0) || !(fOligoConc > 0)) return 0;
  uint8_t codes[256];
  const int n = oligo[0];
  // Drops the length byte, moving letters 1 to n down to 0 to n - 1; n is at most 255, so the
  // buffer holds them. The encoding works on this copy, as the oligo itself is const.
  for (int i = 0; i < n; ++i) codes[i] = oligo[i + 1];
  if (!EncodeOligoBases(n, codes)) return 0;
  // From millimolar and nanomolar to molar: 5 mM becomes 0.005 and 200 nM becomes 2e-7.
  const double mg = fMgConc * 0.001;
  const double na = fSaltConc * 0.001;
  const double conc = fOligoConc * 1e-9;
  const double tm = GetMGBTmAltParameters() ? ComputeMGBProbeTmAlt(mg, na, conc, int16_t(n), codes)
                                            : ComputeMGBProbeTm(mg, na, conc, int16_t(n), codes);
  return std::isfinite(tm) && tm >= 0 ? tm : 0;
}

bool TPrimerTestMGBDocument::MakeUntitledName(StringPtr title) {
  PStrFromBytes(title, "#<<<>>>");
  return ReplaceCounterMarker(title, gPrimerTestMGBUntitledCount);
}
