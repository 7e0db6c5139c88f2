// The preference document: the converter's settings, one resource each in
// the preference file (type 'OVPr', extension ".ovp"), written at once by
// every setter. Every resource has id 1000 unless said otherwise; numbers
// are big-endian; a 10-byte real is the stored double form of the archive
// (CExtendedDouble); "®" in names is the Mac Roman byte 0xA8.
//
//   type    id     name                      bytes  contents
//   'alis'  1000   "DB Alias"                 var   alias of the current archive
//   'alis'  1001   "DB Alias"                 var   alias of the archive's backup
//   'DBop'  1000   "DatabaseIsOpen"           1     '1' while an archive is open, else '0'
//   'DPPP' 'RPPP' 'NPPP' 'APPP' 'MPPP' 'TPPP' 'PPPP' 'CPPP' 'SPPP'
//                  (kind table below)      176-686  a parameter set:
//        0  4 x 10  reals: salt, DNA concentration, minimum and maximum %GC
//       40  3 x 4   minimum, maximum, optimal primer length
//       52  3 x 10  reals: minimum, maximum, optimal primer Tm
//       82  4 x 4   maximum G run, 3' GC clamp, maximum ambiguous,
//                   maximum consecutive match
//       98  10      real: maximum fraction matching elsewhere
//      108  5 x 4   maximum 3' consecutive match, maximum consecutive and
//                   total base pairs, minimum and maximum amplicon length
//      128  3 x 10  reals: minimum and maximum amplicon Tm, maximum Tm
//                   difference of the primers
//      158  4 x 4   minimum and maximum distance from the end, forward and
//                   reverse primer concentration
//      174  1 + n   forward 5' tail (length byte, characters)
//    175+n  1 + m   reverse 5' tail
//   'MXTR'  1000   "Multiplex xtra"           8     0: 16-bit 3' end choice; 2: 32-bit
//                                                   minimum amplicon spacing; 6: 16-bit
//                                                   maximum Tm difference between sets
//   'AXTR'  1000   "ASP xtra"                 4     32-bit allele-discrimination window
//   'TXTR'  1000   "TaqMan® xtra" or          5     0: 32-bit probe Tm offset x 100 (+0.5,
//                  "TaqMan® MGB xtra"               cut toward zero); 4: no-5'-G flag (0/1)
//   'STOK'  1000   "Stocks"                   18    nine 16-bit stock values
//   'D PS' 'RTPS' 'N PS' 'ASPS' 'M PS' 'TMPS' 'MGPS' 'CSPS' 'S PS'
//                  (kind table below)         70    seven 10-byte real weights
//   'STR#'  26000  "names", 26001 "sequences"       the find dialog's lists
//   'STR#'  27000 + kind, no name                   hidden primer-table columns
//
// A resource that is absent leaves the default; one shorter than its
// layout fails the read with eofErr (-39) after the bytes there are, and a
// parameter set whose values the preference pages would refuse (its
// validation code is not 0) fails it with mapReadErr (-199); the start-up
// treats the file as damaged for either.
//
// Copies of the program running at once share the file: every access
// (BeginResourceAccess to EndResourceAccess) holds the lock file beside it
// ("... Preferences.ovp.lock"), so a read-modify-write never loses another
// copy's change; the file is replaced whole by rename, so a reader never
// sees a part of it; and a resource whose bytes and name do not change is
// not stored again, so the file is written only when it changes. A write
// that fails (a read-only folder, a full disk) leaves the file as it was
// and fails with the message that the settings could not be saved there
// (kPreferencesNotSavedMessage) when it carries none of its own.
#pragma once

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/params/RXNParams.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/Resources.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TView;

// The nine parameter kinds, in the order of the document's arrays.
enum PreferenceKind : int16_t {
  kPrefDNAPCR = 0,
  kPrefRTPCR,
  kPrefNested,
  kPrefAlleleSpecific,
  kPrefMultiplex,
  kPrefTaqMan,
  kPrefTaqManMGB,
  kPrefCycleSequencing,
  kPrefSequencing,
  kPreferenceKindCount
};

struct PreferenceKindInfo {
  ResType paramType;
  const char* paramName;  // Mac Roman
  ResType penaltyType;
  const char* penaltyName;
};
const PreferenceKindInfo& GetPreferenceKindInfo(PreferenceKind kind);

constexpr int16_t kPreferenceResID = 1000;
// How long an access waits for another copy's (fBsyErr after).
constexpr int32_t kPreferenceLockTimeoutMs = 10000;
constexpr int16_t kBackupAliasResID = 1001;
constexpr int16_t kFindNamesListID = 26000;
constexpr int16_t kFindSequencesListID = 26001;
constexpr int16_t kPreferenceFileNameListID = 26002;
constexpr int16_t kHiddenColumnsListBase = 27000;

extern CStockSolutions* gStockSolutions;

// The penalty set of a kind in the global preference document, or the
// kind's defaults without one.
CPenaltyParams PreferredPenaltySet(PreferenceKind kind);
// Sets the record to the kind's default parameter set.
void SetDefaultParams(PreferenceKind kind, CPCRParamRecord& record);

class TOVPreferenceDocument : public TFileBasedDocument {
  CL_DECLARE_CLASS(TOVPreferenceDocument, TFileBasedDocument)

 public:
  TOVPreferenceDocument() = default;
  // Frees its records, penalty sets and aliases; stops being the global
  // preference document.
  ~TOVPreferenceDocument() override;

  // File-based initialisation (type 'OVPr'); becomes gPreferenceDocument,
  // writes to its file; the nine default parameter sets and (when it owns
  // them) penalty sets.
  void IOVPreferenceDocument(TFile* file);
  // Makes the document one that only reads its file (a conversion's): the
  // file is opened for reading alone, by the read and by every access, so
  // that a file the user may not write serves, and the setters keep their
  // values in memory (WritesToFile is false). Before the file is read.
  void ReadFileOnly();

  void DoRead(TFile* file, bool forPrinting) override;
  void MakeWindows() override {}
  // A close command that does nothing: the preferences stay open.
  TCommand* MakeCloseCommand(CommandNumber command) override;

  // Takes the file's lock, opens its resources (for reading and writing,
  // or for reading only: ReadFileOnly) and makes them current; answers the
  // resource file current before. Nested accesses share one opening and
  // one lock.
  int16_t BeginResourceAccess();
  // Writes the file when it changed, closes it, releases the lock, makes
  // `saved` current again; a write error raises.
  void EndResourceAccess(int16_t saved);

  virtual void WriteParamRecord(const CPCRParamRecord& record, ResType type, int16_t id, ConstStr255Param name);
  void WritePenaltySet(const CPenaltyParams& penalty, ResType type, int16_t id, ConstStr255Param name);
  void WriteStocks();

  // Parameter sets: the getters answer the document's own record; a setter
  // keeps a copy and stores it (and the kind's extras).
  CPCRParamRecord* GetParams(PreferenceKind kind) const { return fParams[size_t(kind)].get(); }
  void SetParams(PreferenceKind kind, const CPCRParamRecord& record);
  CPCRParamRecord* GetDNAPCRParams() const { return GetParams(kPrefDNAPCR); }
  CPCRParamRecord* GetRTPCRParams() const { return GetParams(kPrefRTPCR); }
  CPCRParamRecord* GetNestedPCRParams() const { return GetParams(kPrefNested); }
  CPCRParamRecord* GetAlleleSpecificParams() const { return GetParams(kPrefAlleleSpecific); }
  CPCRParamRecord* GetMultiplexPCRParams() const { return GetParams(kPrefMultiplex); }
  CPCRParamRecord* GetTaqManParams() const { return GetParams(kPrefTaqMan); }
  CPCRParamRecord* GetTaqManMGBParams() const { return GetParams(kPrefTaqManMGB); }
  CPCRParamRecord* GetCycleSequencingParams() const { return GetParams(kPrefCycleSequencing); }
  CPCRParamRecord* GetSequencingParams() const { return GetParams(kPrefSequencing); }
  void SetDNAPCRParams(const CPCRParamRecord& r) { SetParams(kPrefDNAPCR, r); }
  void SetRTPCRParams(const CPCRParamRecord& r) { SetParams(kPrefRTPCR, r); }
  void SetNestedPCRParams(const CPCRParamRecord& r) { SetParams(kPrefNested, r); }
  void SetAlleleSpecificParams(const CPCRParamRecord& r) { SetParams(kPrefAlleleSpecific, r); }
  void SetMultiplexPCRParams(const CPCRParamRecord& r) { SetParams(kPrefMultiplex, r); }
  void SetTaqManParams(const CPCRParamRecord& r) { SetParams(kPrefTaqMan, r); }
  void SetTaqManMGBParams(const CPCRParamRecord& r) { SetParams(kPrefTaqManMGB, r); }
  void SetCycleSequencingParams(const CPCRParamRecord& r) { SetParams(kPrefCycleSequencing, r); }
  void SetSequencingParams(const CPCRParamRecord& r) { SetParams(kPrefSequencing, r); }

  CPenaltyParams* GetPenalty(PreferenceKind kind) const { return fPenalties[size_t(kind)].get(); }
  void SetPenalty(PreferenceKind kind, const CPenaltyParams& penalty);
  CPenaltyParams* GetDNAPCRPenalty() const { return GetPenalty(kPrefDNAPCR); }
  CPenaltyParams* GetRTPCRPenalty() const { return GetPenalty(kPrefRTPCR); }
  CPenaltyParams* GetNestedPCRPenalty() const { return GetPenalty(kPrefNested); }
  CPenaltyParams* GetAlleleSpecificPenalty() const { return GetPenalty(kPrefAlleleSpecific); }
  CPenaltyParams* GetMultiplexPCRPenalty() const { return GetPenalty(kPrefMultiplex); }
  CPenaltyParams* GetTaqManPenalty() const { return GetPenalty(kPrefTaqMan); }
  CPenaltyParams* GetTaqManMGBPenalty() const { return GetPenalty(kPrefTaqManMGB); }
  CPenaltyParams* GetCycleSequencingPenalty() const { return GetPenalty(kPrefCycleSequencing); }
  CPenaltyParams* GetSequencingPenalty() const { return GetPenalty(kPrefSequencing); }
  void SetDNAPCRPenalty(const CPenaltyParams& p) { SetPenalty(kPrefDNAPCR, p); }
  void SetRTPCRPenalty(const CPenaltyParams& p) { SetPenalty(kPrefRTPCR, p); }
  void SetNestedPCRPenalty(const CPenaltyParams& p) { SetPenalty(kPrefNested, p); }
  void SetAlleleSpecificPenalty(const CPenaltyParams& p) { SetPenalty(kPrefAlleleSpecific, p); }
  void SetMultiplexPCRPenalty(const CPenaltyParams& p) { SetPenalty(kPrefMultiplex, p); }
  void SetTaqManPenalty(const CPenaltyParams& p) { SetPenalty(kPrefTaqMan, p); }
  void SetTaqManMGBPenalty(const CPenaltyParams& p) { SetPenalty(kPrefTaqManMGB, p); }
  void SetCycleSequencingPenalty(const CPenaltyParams& p) { SetPenalty(kPrefCycleSequencing, p); }
  void SetSequencingPenalty(const CPenaltyParams& p) { SetPenalty(kPrefSequencing, p); }

  // Extras: plain fields, stored with their kind's parameter set.
  int16_t GetThreePrimeEndChoice() const { return fThreePrimeEndChoice; }
  void SetThreePrimeEndChoice(int16_t v) { fThreePrimeEndChoice = v; }
  int32_t GetMinAmpliconSpacing() const { return fMinAmpliconSpacing; }
  void SetMinAmpliconSpacing(int32_t v) { fMinAmpliconSpacing = v; }
  int16_t GetMaxTmDiffBetweenSets() const { return fMaxTmDiffBetweenSets; }
  void SetMaxTmDiffBetweenSets(int16_t v) { fMaxTmDiffBetweenSets = v; }
  int32_t GetASPExtra() const { return fASPExtra; }
  void SetASPExtra(int32_t v) { fASPExtra = v; }
  double GetProbeTmOffset() const { return fProbeTmOffset; }
  void SetProbeTmOffset(double v) { fProbeTmOffset = v; }
  bool GetNoGFlag() const { return fNoG; }
  void SetNoGFlag(bool v) { fNoG = v; }

  // Archive support. The alias answered is the one read at start.
  Handle GetDatabaseAlias(bool current) const { return current ? fDatabaseAlias : fBackupAlias; }
  // Stores the handle itself (the file takes it, or disposes of it when the
  // write fails), or removes the resource for nil.
  void WriteDatabaseAlias(Handle alias, bool current);
  void SetDatabaseIsOpen(bool open);
  bool IsDatabaseOpen() const { return fDatabaseIsOpen; }

  // Hidden primer-table columns per assay kind (1 to 9).
  static bool IsColumnShown(ConstStr255Param column, int16_t documentKind);
  static void SetColumnShown(ConstStr255Param column, bool show, int16_t documentKind);

  // Copies the find lists from the program's own resources.
  void InstallFindLists();
  // The find dialog's remembered sites: the names (list 26000) and the
  // sequences (list 26001) kept in step in the preference file; item 1 of
  // each is the pop-up's title, not a site. Empty lists when the file has
  // none.
  void GetRememberedSites(std::vector<std::string>& names, std::vector<std::string>& sequences);
  // Appends a site to both lists and stores them at once; a list the file
  // lacks, or that reads as damaged, is made with its title first ("Sites",
  // "-").
  void AddRememberedSite(const std::string& sequence, const std::string& name);

  bool WritesToFile() const { return fWritesToFile; }

  // Runs `body` between BeginResourceAccess and EndResourceAccess; a
  // failure of the body closes the file and goes on (a failure of the
  // closing after it would hide the first and is dropped).
  template <class Body>
  void WithResourceAccess(Body body) {
    const int16_t saved = BeginResourceAccess();
    CScopeExit end([this, saved] { EndResourceAccess(saved); });
    body();
  }

 protected:
  bool fOwnsPenaltySets = true;
  bool fWritesToFile = false;

 private:
  void ReadResources();
  void MakeDefaults();
  // Removes any resource of the type and id, then adds the handle (which
  // the file takes over).
  void StoreResource(Handle h, ResType type, int16_t id, ConstStr255Param name);
  // Stores the handle as one resource in an access of its own; the handle
  // is the file's, or disposed of when the write fails.
  void WriteResource(Handle h, ResType type, int16_t id, ConstStr255Param name);
  void StoreStringList(int16_t id, const std::vector<std::string>& strings, ConstStr255Param name);
  void WriteExtras(PreferenceKind kind);

  Handle fDatabaseAlias = nullptr;
  Handle fBackupAlias = nullptr;
  bool fDatabaseIsOpen = false;
  std::array<std::unique_ptr<CPCRParamRecord>, kPreferenceKindCount> fParams;
  std::array<std::unique_ptr<CPenaltyParams>, kPreferenceKindCount> fPenalties;

 public:
  TView* fPreferencesWindow = nullptr;
  TView* fPreferencesView = nullptr;
  TView* fPenaltyWindow = nullptr;
  TView* fPenaltyView = nullptr;

 private:
  int16_t fThreePrimeEndChoice = 1;
  int32_t fMinAmpliconSpacing = 8;
  int16_t fMaxTmDiffBetweenSets = 3;
  int32_t fASPExtra = 8;
  double fProbeTmOffset = 10.0;
  bool fNoG = true;
  int16_t fResRefNum = 0;
  int32_t fAccessDepth = 0;
  FSSpec fLockedSpec;
};

// The batch document's private snapshot of the parameter sets: it reads no
// file and writes none.
class TBatchPreferenceDocument : public TOVPreferenceDocument {
  CL_DECLARE_CLASS(TBatchPreferenceDocument, TOVPreferenceDocument)

 public:
  TBatchPreferenceDocument() { fOwnsPenaltySets = false; }
  // Copies the nine parameter sets, the allele-specific extra and the
  // three multiplex values of gPreferenceDocument.
  void IBatchPreferenceDocument(TFile* file);
  void DoRead(TFile*, bool) override {}
};

// The close command of the preference document: it closes nothing.
class TPseudoCloseDocCommand : public TCloseDocCommand {
  CL_DECLARE_CLASS(TPseudoCloseDocCommand, TCloseDocCommand)

 public:
  TPseudoCloseDocCommand() = default;
  void DoIt() override {}
};

extern TOVPreferenceDocument* gPreferenceDocument;
