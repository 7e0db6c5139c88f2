/*
 * Gives each assay kind its own variations on the general DNA PCR document: window numbers,
 * default parameters, notebook pages, request event, result and archive record classes, export
 * name and penalty set. An initialiser runs the parent's first and then sets what differs.
 * LoadParamsFrom takes the kind's entry from the preferences or falls back to ResetParams. The
 * TaqMan code also serves the MGB kind, which replaces only its own names, numbers, keys and
 * classes. The shared helpers at the top build titles and load parameters, and the untitled
 * counters are global, one to a kind.
 */
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/AssayKindKit.h"

#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/import/ImportDataSource.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/PrimerRequests.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/RTResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairRecord.h"
#include "platform/classlib/Menus.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>
#include <string>

int16_t gTaqManUntitledCount = 1;
int16_t gTaqManMGBUntitledCount = 1;
int16_t gSequencingUntitledCount = 1;
int16_t gCycleSequencingUntitledCount = 1;
int16_t gRTPCRUntitledCount = 1;
int16_t gNestedPCRUntitledCount = 1;
// A test starts from the numbering of a fresh program.
const SeamReset kUntitledCountSeams(kDocumentSeams, [] {
  gTaqManUntitledCount = 1;
  gTaqManMGBUntitledCount = 1;
  gSequencingUntitledCount = 1;
  gCycleSequencingUntitledCount = 1;
  gRTPCRUntitledCount = 1;
  gNestedPCRUntitledCount = 1;
});

bool MakeName(StringPtr title, const char* templateText, int16_t& counter) {
  // The template is copied with its <<<>>> marker still in it, for ReplaceCounterMarker to work
  // on. The counter goes by reference, so it must be the kind's global and not a copy. The result
  // tells the caller whether the title can be used, as OpenDocumentOnRecord checks before setting
  // it.
  PStrFromBytes(title, templateText);
  return ReplaceCounterMarker(title, counter);
}

void MakeExportName(const TDNAPCRDocument& document, StringPtr name, size_t limit, const char* suffix) {
  Str255 sequenceName = {0};
  document.GetSequenceName(sequenceName);
  // Only the sequence name is cut, never the suffix, so the kind stays readable. With a limit of
  // 21 and " Nested" (7 bytes), a 40-byte sequence name gives 21 + 7 = 28 bytes. An empty sequence
  // name leaves the suffix alone.
  PStrFromBytes(name, PStrToString(sequenceName).substr(0, limit) + suffix);
}

// The kind's parameter set of the preferences, or the kind's defaults
// without one.
void LoadKindParams(TDNAPCRDocument& document, const CPCRParamRecord* params) {
  if (params) {
    document.SetParams(*params);
    return;
  }
  // ResetParams writes the kind's defaults into the document's own record; handing that record to
  // SetParams then sends the defaults down the same path as a set from the preferences.
  document.ResetParams();
  document.SetParams(*document.GetParamRecord());
}


// ---------------------------------------------------------------------------
// TaqMan.

void TTaqManDocument::ITaqManDocument() {
  // The parent's initialiser comes first, so that the values set below stand over any it gives the
  // same fields.
  IDNAPCRDocument();
  fThreePrimeGCLimit = 1;
  // The sequence page shows the limit through the editor's switch.
  Set3PrimeGCSwitch(fThreePrimeGCLimit != 0);
  fFourthFlag = 0;
  SetKindIdentity();
}

void TTaqManDocument::SetKindIdentity() {
  // These numbers are kept apart from the initialiser because the MGB kind has a SetKindIdentity
  // of its own, with 8 and 12 + 1 = 13 in their place.
  fPrimerDataWindowID = 7;
  fInterimResultsWindowID = 12;
  fDocumentType = kDocumentType;
}

const char* TTaqManDocument::UntitledTemplate() const { return "TaqMan\xA8 Probe #<<<>>>"; }
int16_t& TTaqManDocument::UntitledCounter() const { return gTaqManUntitledCount; }
const char* TTaqManDocument::ExportSuffix() const { return " TaqMan\xA8 Probe"; }

bool TTaqManDocument::MakeUntitledName(StringPtr title) {
  return MakeName(title, UntitledTemplate(), UntitledCounter());
}

void TTaqManDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  // Both twins take the TaqMan entries of the preferences.
  const CPCRParamRecord* params = preferences ? preferences->GetTaqManParams() : nullptr;
  // LoadKindParams would not be enough here: the probe offset and the no-G flag live in the
  // document, outside the parameter record. ResetParams gives all three their defaults, while the
  // lines further down read all three from the preferences. A non-null params also proves that
  // preferences is not null.
  if (!params) {
    ResetParams();
    SetParams(*fParams);
    return;
  }
  SetParams(*params);
  fProbeTmOffset = preferences->GetProbeTmOffset();
  fNoFiveG = preferences->GetNoGFlag() ? 1 : 0;
}

void TTaqManDocument::ResetParams() {
  fParams->SetTaqManDefaults();
  fProbeTmOffset = 10.0;
  fNoFiveG = 1;
}

// The pointer to the initialiser also tells MakeInitialised which class to build, so naming a
// different initialiser changes both.
void TTaqManDocument::DoMakeResults() { AdoptResults(MakeInitialised(&CTaqManResults::ITaqManResults)); }

std::vector<int16_t> TTaqManDocument::GetNotebookPages() const {
  // The lists in this code all have eight entries and the position counts: a kind without one of
  // the pages keeps a 0 in its place and does not shorten the list.
  return {3002, 4104, 3007, 3005, 3008, 3009, 4006, 4101};
}

AEEventID TTaqManDocument::GetFindEventID() const { return kFindTaqManEvent; }

CPrimerPair* TTaqManDocument::ReadPrimerPair(const AEDescList& list, int16_t index) {
  return ReadSetRecord(list, index, std::make_unique<CTaqManSet>(), CTaqManSetRecord::kSize);
}

void TTaqManDocument::WriteKindRequestExtras(TAppleEvent& request) {
  // The offset travels as a whole number of hundredths. Adding 0.5 before the cast, which cuts off
  // the fraction, rounds it: 10.0 gives 1000.5 and is sent as 1000, and 10.126 gives 1013.1 and is
  // sent as 1013.
  request.WriteLong(keyProbeTmOffset, int32_t(fProbeTmOffset * 100.0 + 0.5));
  request.WriteBoolean(keyNoProbeG, fNoFiveG != 0);
  request.WriteBoolean(keyThreePrimeGCLimit, fThreePrimeGCLimit != 0);
  // The flag is one field for both TaqMan kinds, but each sends it under its own keyword, which
  // FourthFlagKey supplies.
  request.WriteBoolean(FourthFlagKey(), fFourthFlag != 0);
}

CPCRDocData* TTaqManDocument::DoMakeDocRecord() { return MakeRecord(&CTaqManDBData::ITaqManDBData); }

CResultsData* TTaqManDocument::DoMakeResultsRecord() {
  return MakeRecord(&CTaqManResultsData::ITaqManResultsData);
}

// Up to 21 bytes of the sequence name are kept; ExportSuffix lets the MGB kind share this method
// with a different ending.
void TTaqManDocument::GetExportName(StringPtr name) const { MakeExportName(*this, name, 21, ExportSuffix()); }

CPenaltyParams TTaqManDocument::GetPenaltySet() const {
  return PreferredPenaltySet(kPrefTaqMan);
}

void TTaqManDocument::Changed(int32_t change, TObject* changedObject) {
  // These messages carry no value, so each one flips its flag: 1 becomes 0, and the next makes it
  // 1 again. Sending one twice for a single click would leave the flag where it was. The parent
  // hears of the change afterwards, when the flags already have their new values.
  if (change == kGCLimitChange) fThreePrimeGCLimit ^= 1;
  if (change == FourthFlagChange()) fFourthFlag ^= 1;
  Inherited::Changed(change, changedObject);
}

AEKeyword TTaqManDocument::FourthFlagKey() const { return keyProbeTmTCorrection; }

void TTaqManDocument::DoSetupMenus() {
  Inherited::DoSetupMenus();
  // The parent sets up its menus first, so the name and the state given here are the ones that
  // remain. Save As needs results whose status has moved on from eNotReady; a null fResults also
  // disables it.
  SetCmdName(kFindNowCommand, "Find Primers/Probes Now");
  Enable(cSaveAs, fResults && fResults->GetStatus() != CStatus::eNotReady);
}

// ---------------------------------------------------------------------------
// TaqMan MGB.

AEKeyword TTaqManMGBDocument::FourthFlagKey() const { return keyMGBTmAltParameters; }

void TTaqManMGBDocument::SetKindIdentity() {
  fPrimerDataWindowID = 8;
  fInterimResultsWindowID = 13;
  fDocumentType = kDocumentType;
}

const char* TTaqManMGBDocument::UntitledTemplate() const { return "TaqMan\xA8 MGB Probe #<<<>>>"; }
int16_t& TTaqManMGBDocument::UntitledCounter() const { return gTaqManMGBUntitledCount; }
const char* TTaqManMGBDocument::ExportSuffix() const { return " TaqMan\xA8 MGB Probe"; }

void TTaqManMGBDocument::DoMakeResults() {
  AdoptResults(MakeInitialised(&CTaqManMGBResults::ITaqManMGBResults));
}

std::vector<int16_t> TTaqManMGBDocument::GetNotebookPages() const {
  return {6102, 6104, 3007, 3005, 3008, 3009, 4006, 6101};
}

AEEventID TTaqManMGBDocument::GetFindEventID() const { return kFindTaqManMGBEvent; }

CPrimerPair* TTaqManMGBDocument::ReadPrimerPair(const AEDescList& list, int16_t index) {
  // The object built is the MGB set, but the size is that of the TaqMan set record, which both
  // kinds use in an answer.
  return ReadSetRecord(list, index, std::make_unique<CTaqManMGBSet>(), CTaqManSetRecord::kSize);
}

CPCRDocData* TTaqManMGBDocument::DoMakeDocRecord() { return MakeRecord(&CTaqManMGBDBData::ITaqManMGBDBData); }

CResultsData* TTaqManMGBDocument::DoMakeResultsRecord() {
  return MakeRecord(&CTaqManMGBResultsData::ITaqManMGBResultsData);
}

// ---------------------------------------------------------------------------
// Sequencing and cycle-sequencing primers.

void TSequencingPrimerDocument::ISequencingPrimerDocument() {
  IDNAPCRDocument();
  fPrimerDataWindowID = 6;
  fInterimResultsWindowID = 11;
  fDocumentType = kDocumentType;
  // The qualified call reaches the reaction parameters that the document itself inherits. The
  // record behind fParams is separate and gets its sequencing defaults in ResetParams.
  CPCRRXNParams::SetSequencingDefaults();
}

bool TSequencingPrimerDocument::MakeUntitledName(StringPtr title) {
  return MakeName(title, "Sequencing Primer #<<<>>>", gSequencingUntitledCount);
}

void TSequencingPrimerDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  LoadKindParams(*this, preferences ? preferences->GetSequencingParams() : nullptr);
}

void TSequencingPrimerDocument::ResetParams() { fParams->SetSequencingDefaults(); }

void TSequencingPrimerDocument::DoMakeResults() {
  AdoptResults(MakeInitialised(&CSequencingPrimerResults::ISequencingPrimerResults));
}

std::vector<int16_t> TSequencingPrimerDocument::GetNotebookPages() const {
  // No alternative parameters page (0).
  return {3002, 7104, 7007, 3005, 3008, 7009, 7006, 0};
}

AEEventID TSequencingPrimerDocument::GetFindEventID() const { return kFindSequencingEvent; }

CPCRDocData* TSequencingPrimerDocument::DoMakeDocRecord() {
  return MakeRecord(&CSequencingPrimerDBData::ISequencingPrimerDBData);
}

CResultsData* TSequencingPrimerDocument::DoMakeResultsRecord() {
  return MakeRecord(&CSequencingPrimerResultsData::ISequencingPrimerResultsData);
}

void TSequencingPrimerDocument::GetExportName(StringPtr name) const {
  // The cut at 17 bytes leaves room for the 11 of the suffix, 28 in all.
  MakeExportName(*this, name, 17, " Sequencing");
}

CPenaltyParams TSequencingPrimerDocument::GetPenaltySet() const {
  return PreferredPenaltySet(kPrefSequencing);
}

void TCycleSequencingPrimerDocument::ICycleSequencingPrimerDocument() {
  ISequencingPrimerDocument();
  // The sequencing initialiser has just set its own document type and reaction defaults, so both
  // must be set again after it; in the other order they would be overwritten. The window numbers 6
  // and 11 are kept from it.
  fDocumentType = kDocumentType;
  CPCRRXNParams::SetCycleSequencingDefaults();
}

bool TCycleSequencingPrimerDocument::MakeUntitledName(StringPtr title) {
  return MakeName(title, "Cycle Sequencing Primer #<<<>>>", gCycleSequencingUntitledCount);
}

void TCycleSequencingPrimerDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  LoadKindParams(*this, preferences ? preferences->GetCycleSequencingParams() : nullptr);
}

void TCycleSequencingPrimerDocument::ResetParams() { fParams->SetCycleSequencingDefaults(); }

// Differs from the sequencing list in the sixth page alone, 7109 in place of 7009.
std::vector<int16_t> TCycleSequencingPrimerDocument::GetNotebookPages() const {
  // No alternative parameters page (0).
  return {3002, 7104, 7007, 3005, 3008, 7109, 7006, 0};
}

CPCRDocData* TCycleSequencingPrimerDocument::DoMakeDocRecord() {
  return MakeRecord(&CCycleSequencingPrimerDBData::ICycleSequencingPrimerDBData);
}

CResultsData* TCycleSequencingPrimerDocument::DoMakeResultsRecord() {
  return MakeRecord(&CCycleSequencingPrimerResultsData::ICycleSequencingPrimerResultsData);
}

void TCycleSequencingPrimerDocument::GetExportName(StringPtr name) const {
  // One byte more of the sequence name fits than for sequencing, as the suffix is one shorter: 18
  // + 10 is again 28.
  MakeExportName(*this, name, 18, " Cycle Seq");
}

CPenaltyParams TCycleSequencingPrimerDocument::GetPenaltySet() const {
  return PreferredPenaltySet(kPrefCycleSequencing);
}

// ---------------------------------------------------------------------------
// RT-PCR.

void TRTPCRDocument::IRTPCRDocument() {
  IDNAPCRDocument();
  // No window numbers are set for this kind, so those left by IDNAPCRDocument stay in force.
  SetRNALetters(true);
  fDocumentType = kDocumentType;
}

bool TRTPCRDocument::MakeUntitledName(StringPtr title) {
  return MakeName(title, "RT PCR #<<<>>>", gRTPCRUntitledCount);
}

void TRTPCRDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  LoadKindParams(*this, preferences ? preferences->GetRTPCRParams() : nullptr);
}

void TRTPCRDocument::ResetParams() { fParams->SetRTPCRDefaults(); }

void TRTPCRDocument::DoMakeResults() { AdoptResults(MakeInitialised(&CRTPCRResults::IRTPCRResults)); }

AEEventID TRTPCRDocument::GetFindEventID() const { return kFindRTPCREvent; }

CPCRDocData* TRTPCRDocument::DoMakeDocRecord() { return MakeRecord(&CRTPCRDBData::IRTPCRDBData); }

CResultsData* TRTPCRDocument::DoMakeResultsRecord() { return MakeRecord(&CRTPCRResultsData::IRTPCRResultsData); }

void TRTPCRDocument::GetExportName(StringPtr name) const { MakeExportName(*this, name, 21, " RT PCR"); }

CPenaltyParams TRTPCRDocument::GetPenaltySet() const {
  return PreferredPenaltySet(kPrefRTPCR);
}

void TRTPCRDocument::LoadFromDataSource(MTempDataSource& source, ConstStr255Param name,
                                        const std::function<void()>& makeRoom) {
  // The introns are taken out of the source's list (by ascending stop) and
  // cut out of the entry's bases, each at the place the file gives it in
  // the entry: a GenBank or EMBL reader gives every intron in the file's
  // own positions, so a later intron lies where the file says, not where it
  // would lie after the earlier cuts.
  std::vector<CImportIntron> introns;
  // Taking an intron also removes it, so the loop ends when the source has none left and the load
  // below meets a source without them. Introns at 101 to 200 and 301 to 400 are passed on with
  // just those numbers, although cutting the first moves the second's bases to 201 to 300. A
  // source without introns gives an empty list.
  for (CImportIntron intron; source.TakeFirstIntron(intron);) introns.push_back(intron);
  LoadCheckedSource(source, name, introns, makeRoom);
  // Sent only once the load has succeeded; a failure in it leaves the method before this line.
  Changed(kFeaturesChange, this);
}

// ---------------------------------------------------------------------------
// Nested PCR.

void TNestedPCRDocument::INestedPCRDocument() {
  // As for the other kinds, the parent goes first and the nested window numbers and type are set
  // over its values.
  IDNAPCRDocument();
  fPrimerDataWindowID = 5;
  fInterimResultsWindowID = 14;
  fDocumentType = kDocumentType;
}

bool TNestedPCRDocument::MakeUntitledName(StringPtr title) {
  return MakeName(title, "Nested PCR #<<<>>>", gNestedPCRUntitledCount);
}

void TNestedPCRDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  LoadKindParams(*this, preferences ? preferences->GetNestedPCRParams() : nullptr);
}

void TNestedPCRDocument::ResetParams() { fParams->SetNestedDefaults(); }

void TNestedPCRDocument::DoMakeResults() {
  AdoptResults(MakeInitialised(&CNestedPCRResults::INestedPCRResults));
}

std::vector<int16_t> TNestedPCRDocument::GetNotebookPages() const {
  return {3002, 3004, 3007, 3005, 3008, 3009, 6006, 3001};
}

AEEventID TNestedPCRDocument::GetFindEventID() const { return kFindNestedEvent; }

CPrimerPair* TNestedPCRDocument::ReadPrimerPair(const AEDescList& list, int16_t index) {
  // A nested answer is read into its own set class with its own record size; the two must be
  // changed together, since the size describes the record that fills the set.
  return ReadSetRecord(list, index, std::make_unique<CNestedPCRSet>(), CNestedPCRSetRecord::kSize);
}

CPCRDocData* TNestedPCRDocument::DoMakeDocRecord() { return MakeRecord(&CNestedPCRDBData::INestedPCRDBData); }

CResultsData* TNestedPCRDocument::DoMakeResultsRecord() {
  return MakeRecord(&CNestedPCRResultsData::INestedPCRResultsData);
}

void TNestedPCRDocument::GetExportName(StringPtr name) const { MakeExportName(*this, name, 21, " Nested"); }

CPenaltyParams TNestedPCRDocument::GetPenaltySet() const {
  // The penalties come back by value, so a caller that alters them changes its own copy.
  return PreferredPenaltySet(kPrefNested);
}
