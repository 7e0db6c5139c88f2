/*
 * Supplies the default values of the reaction record and the stock record, and copies the record's
 * Pascal strings in and out. The PCR defaults come in two sets, cycling and reagents, which
 * together give the numeric fields their first values. The two sequencing sets change only part of
 * the record, so they rely on the PCR defaults having been applied before them.
 */
#include "converter/model/params/RXNParams.h"

#include "converter/model/base/DNACodes.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace {
constexpr CPStringConstant kUser1Name{"User 1"};
constexpr CPStringConstant kUser2Name{"User 2"};
// In record order: the four nucleotides, MgCl2, Taq, buffer, then the eighth and ninth stocks.
constexpr int16_t kDefaultStocks[CStockSolutions::kCount] = {10, 10, 10, 10, 25, 5, 10, 50, 50};
}  // namespace

// Text 2 has to be emptied here because neither defaults method touches it.
CPCRRXNParams::CPCRRXNParams() {
  fUserReagent1Name[0] = 0;
  fUserReagent2Name[0] = 0;
  fText1[0] = 0;
  fText2[0] = 0;
  SetDefaultCycling();
  SetDefaultReagents();
}

void CPCRRXNParams::SetDefaultCycling() {
  fDenatureTemp = 94;
  fDenatureTime = 20;
  fAnnealTemp = 55;
  fAnnealTime = 20;
  fExtendTemp = 72;
  fExtendTime = 30;
  fNumCycles = 35;
}

void CPCRRXNParams::SetDefaultReagents() {
  fMgConcentration = 1.0;
  fSecondReal = 50.0;
  fPrimer1Conc = 50;
  fPrimer2Conc = 50;
  fTemplateConc = 5;
  fDATPConc = 200;
  fDCTPConc = 200;
  fDGTPConc = 200;
  fDTTPConc = 200;
  fTaqConc = 25;
  fPrimer1Stock = 50;
  fPrimer2Stock = 50;
  fTemplateStock = 250;
  fReactionVolume = 100;
  fProtocolSetting1 = 1;
  fProtocolSetting2 = 20;
  fProtocolSetting3 = 1;
  PStrCopy(fUserReagent1Name, kUser1Name);
  fUserReagent1ValueA = 35;
  fUserReagent1ValueB = 0;
  PStrCopy(fUserReagent2Name, kUser2Name);
  fUserReagent2ValueA = 35;
  fUserReagent2ValueB = 0;
  fProtocolSetting4 = 4;
  fProtocolSetting5 = 4;
  fProtocolSetting6 = 2;
  fProtocolSetting7 = 2;
  fProtocolFlag = 0;
  // A zero length byte is enough to make a Pascal string empty; the bytes after it stay.
  fText1[0] = 0;
  fLongValue = 0;
}

// Leaves the cycling values, the primer 2 stock, the user reagents and the protocol settings
// alone.
void CPCRRXNParams::SetSequencingDefaults() {
  fReactionVolume = 10;
  fDATPConc = 1;
  fDCTPConc = 1;
  fDGTPConc = 1;
  fDTTPConc = 0;
  fPrimer1Stock = 0;
  fPrimer1Conc = 60;
  fPrimer2Conc = 0;
  fMgConcentration = 0.0;
  fTemplateStock = 250;
  fTemplateConc = 50;
  fTaqConc = 100;
}

// Unlike the sequencing set, this one also clears protocol setting 2. Calling
// SetSequencingDefaults afterwards does not bring it back to 20; SetDefaultReagents does.
void CPCRRXNParams::SetCycleSequencingDefaults() {
  fReactionVolume = 20;
  fPrimer1Stock = 0;
  fPrimer1Conc = 160;
  fDATPConc = 0;
  fDCTPConc = 0;
  fDGTPConc = 0;
  fDTTPConc = 0;
  fPrimer2Conc = 0;
  fMgConcentration = 0.0;
  fTemplateStock = 100;
  fTemplateConc = 5;
  fTaqConc = 0;
  fProtocolSetting2 = 0;
}

void CPCRRXNParams::GetUserReagent1Name(Str255 out) const { PStrCopy(out, fUserReagent1Name); }
void CPCRRXNParams::SetUserReagent1Name(ConstStr255Param name) { PStrCopy(fUserReagent1Name, name); }
void CPCRRXNParams::GetUserReagent2Name(Str255 out) const { PStrCopy(out, fUserReagent2Name); }
void CPCRRXNParams::SetUserReagent2Name(ConstStr255Param name) { PStrCopy(fUserReagent2Name, name); }
void CPCRRXNParams::GetText1(Str255 out) const { PStrCopy(out, fText1); }
void CPCRRXNParams::SetText1(ConstStr255Param text) { PStrCopy(fText1, text); }
void CPCRRXNParams::GetText2(Str255 out) const { PStrCopy(out, fText2); }
void CPCRRXNParams::SetText2(ConstStr255Param text) { PStrCopy(fText2, text); }

void CStockSolutions::SetDefaults() { std::copy(kDefaultStocks, kDefaultStocks + kCount, fValues); }

void CStockSolutions::CopyFrom(const CStockSolutions& other) {
  std::copy(other.fValues, other.fValues + kCount, fValues);
}

bool CStockSolutions::operator==(const CStockSolutions& other) const {
  // Equal only when all nine values match in the same positions.
  return std::equal(fValues, fValues + kCount, other.fValues);
}
