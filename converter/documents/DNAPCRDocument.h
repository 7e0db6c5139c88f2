// TDNAPCRDocument: the design document of plain PCR primer search and the
// base of every other PCR design kind. It joins the assay document base,
// the editor's display settings, the search parameters and the reaction
// conditions; it owns the sequence with its search results (CPCRResults)
// and its link to an archive record.
//
// The link to the archive: fStoredRecord is the record the document was
// read from or last saved into. While attached the document holds one
// reference on it and the record names the document as its open document;
// releasing it is the reverse (the record forgets the document, then the
// reference is dropped) and always clears fStoredRecord, so no later save
// can reach a record whose last reference is gone.
#pragma once

#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/OVDocument.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/RXNParams.h"

#include "platform/classlib/base/Failure.h"
#include "platform/managers/Drag.h"
#include "platform/toolbox/AppleEvents.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CDNAObj;
class CDrawObject;
class CNeoPersist;
class COVDocData;
class CPCRDocData;
class CResultsData;
class TExportDocument;
class TOVDatabaseParent;
class TOVPreferenceDocument;
class TDocumentNotebook;
class TCommand;
class TView;
class TAppleEvent;
class TFeature;
class CPenaltyParams;
class CPrimerPair;
class CTextBuffer;
class MTempDataSource;
struct CImportIntron;
struct CImportedSequence;

// Purposes of GetRecordFor: 30 reuses the attached record; 20, 32 and 11000
// make a new record and attach it; 10201 makes one that stays unattached.
enum : int32_t {
  kRecordForNew = 20,
  kRecordForSave = 30,
  kRecordForSaveAs = 32,
  kRecordForBatch = 11000,
  kRecordForExport = 10201,
};

class TDocumentExcludeDialog;

// Commands of the design documents' menus and scripts.
enum : CommandNumber {
  kFirstPageCommand = 8000,  // show notebook page 0 .. 6
  kLastPageCommand = 8006,
  kSavePairsAsTextCommand = 8007,
  kStartSearchCommand = 8008,
  kCopyPageCommand = 8009,
  kAutoFindCommand = 8200,
  kFindNowMenuCommand = 8201,
  kStatusBarCommand = 1994,
  kExplainNoPrimersCommand = 1997,
  kExportCommand = 10201,
  kFindPatternCommand = 4002,
  kTargetRepeatCommand = 4003,
  kExcludeSimilarCommand = 4004,
  kPrimerDataCommand = 1992,
  kInterimResultsCommand = 1991,
  kSecondaryStructureCommand = 1990,
  kHideInterimResultsCommand = 1995,
  kShowInterimResultsCommand = 1996,
  kMakeTextDocumentCommand = 10014,
};

// Help topics that explain an empty search, by the first test that limited
// it: ambiguity, 3' clamp, %GC, Tm, amplicon length, ignore regions,
// matching Tm, amplicon Tm, amplicon sequence (10002 .. 10010), none 10011.
constexpr int16_t kFirstLimitHelpTopic = 10002;
constexpr int16_t kNoLimitHelpTopic = 10011;

// The order text the next text document takes (with gOrderTitle).
extern Handle gOrderText;

// The rectangle with those two corners.
void MakeRectFromPoints(Rect& rect, Point topLeft, Point bottomRight);

// A stored design record that cannot be opened, with its design's name and
// why in words (Mac Roman), so that the archive's open can say both
// (alert kDesignNotOpenedAlert). Its error is the one the record's check
// raises, so that a caller that reads only the error (the converter) is
// answered as before.
class CStoredDesignFailure : public Failure {
 public:
  CStoredDesignFailure(OSErr error, std::string design, std::string why)
      : Failure(error, kNoMessage), fDesign(std::move(design)), fWhy(std::move(why)) {}
  const std::string& GetDesign() const { return fDesign; }
  const std::string& GetWhy() const { return fWhy; }

 private:
  std::string fDesign;
  std::string fWhy;
};

// An import's failure that has more to say than its own words: `note` (in
// the program's text) follows them where the import tells why the file was
// not taken (a multiplex design that took none of a file's sequences says
// which of them was refused). Its error and message are those of the
// failure it was made from, so that a script hears the same code.
class CImportRefusal : public Failure {
 public:
  CImportRefusal(const Failure& failure, std::string note)
      : Failure(failure.GetError(), failure.GetMessage()), fNote(std::move(note)) {}
  const std::string& GetNote() const { return fNote; }

 private:
  std::string fNote;
};

// The error a script's import hears for a file that gave the design no
// bases (an entry without bases, or none that holds any): the program's
// error of a refused file (0xB1DA), so that the script knows nothing was
// taken.
constexpr OSErr kNoBasesImportedErr = -20006;

// Raises CStoredDesignFailure with `error` for the design of the record:
// `why` is item `item` of the words of the stored designs
// (kDesignNotOpenedWordsID), its ^N replaced by params[N].
[[noreturn]] void RaiseStoredDesignFailure(OSErr error, const COVDocData& record, int16_t item,
                                           std::initializer_list<std::string_view> params);
// The alert that says which design could not be opened and why.
void ShowStoredDesignFailure(const CStoredDesignFailure& failure);

// Untitled counter of the DNA PCR kind (1 at start-up).
extern int16_t gDNAPCRUntitledCount;
// The design document the scripting commands address, or nil.
extern TOVDocument* gScriptDocument;

class TDNAPCRDocument : public TOVDocument,
                        public CDNAEditorParameters,
                        public CPCRParams,
                        public CPCRRXNParams {
  CL_DECLARE_CLASS(TDNAPCRDocument, TOVDocument)

 public:
  // Kind code of this class (fDocumentType).
  static constexpr int16_t kDocumentType = 1;
  // Stored kind code and the commands that make this class.
  static constexpr int32_t kNewCommand = 10001;
  static constexpr int32_t kStoredCommand = 10101;

  TDNAPCRDocument();
  // Releases the stored record, forgets being gScriptDocument, deletes the
  // results and the parameter record.
  ~TDNAPCRDocument() override;

  // Initialisation after construction: parameter record from the
  // preferences, editor defaults, results, change count 0, the idle
  // behaviour that polls the remote job.
  void IDNAPCRDocument();

  // Class-library document.
  // "DNA PCR #<<<>>>" with the marker replaced by the kind's counter.
  bool MakeUntitledName(StringPtr title) override;
  // 0 for a document without a sequence: it never asks to be saved.
  int32_t GetChangeCount() const override;
  // The document window of view resource 2004 with its notebook, whose
  // pages are the kind's page table (GetNotebookPages).
  void MakeWindows() override;
  // The window shows the document's title.
  void SetTitle(ConstStr255Param title) override;
  void Close() override;
  void CloseAndFree() override;
  // The typed values of the page shown go to the document first
  // (CommitWindowEdits); a refused one saves nothing. Then command 31
  // saves as SaveDocument does and closes once saved; any other goes to
  // SaveToArchive.
  virtual void Save(int32_t command);
  // The Save of the close's and the quit's question: the page's typed
  // values, then the save of command 30 (into the attached record, or
  // under the names asked for). A save that does not happen (a refused
  // value, the names dialog cancelled, a name taken, no archive) fails
  // with a cancel, so that the close stops with the document as it was.
  void SaveDocument() override;
  // Hands what was typed on the notebook's page shown to the document, as
  // leaving the page does, with the page's checks and alerts; false when a
  // value was refused. True without a notebook.
  bool CommitWindowEdits() override;
  // The notebook's field being edited gives up a text it refuses.
  void GiveUpRefusedEdits() override;

  // Assay document base. DoExport writes the design into a new export file
  // named by its sequence and " Primers" beside the preference file, which
  // replaces a file of that name once written whole; a failure before then
  // leaves that file as it was and comes as a CDatabaseFileFailure naming
  // it. A design that cannot be stored as it stands (WhyUnstorable) is
  // refused so before its record is written, with paramErr and an item of
  // list kExportFailureWordsID saying why.
  void DoExport() override;
  // The name of the design's export file (before ".ovx") and of the design
  // it stores: the sequence's name, cut at a character's end to the
  // longest start whose file name fits the file system's 255 bytes (UTF-8)
  // and whose stored name fits a stored string, then " Primers". The
  // sequence name's length is answered through `sequenceNameLength`.
  std::string ExportedName(size_t* sequenceNameLength = nullptr) const;
  // File > Export: DoExport; a failure to write the export file is said in
  // alert kExportFailedAlert (the file, why, and that the earlier export of
  // that name is kept) and goes no further. A sequence name cut for the
  // file's name is said in alert kExportNameCutAlert, with the file.
  void ExportFromMenu();
  void ImportFromExportDocument(TExportDocument* exportDocument) override;
  // BringWindowToFront.
  void ShowDocumentWindow() override;
  // Shows the notebook's window when it is hidden and selects it; nothing
  // without a notebook.
  void BringWindowToFront();
  // The notebook's status bar shows the text.
  void SetStatusText(ConstStr255Param text) override;
  // The notebook of the document window (found among the document's
  // windows, so a closed window leaves nothing behind), or null.
  TDocumentNotebook* GetNotebook() const;
  void SetBatch(MBatchOwner* batch) override;
  bool HasSequence() const override;
  CPrimerPairsData* GetPrimerPairsData() const override;
  // The design's first sequence (the results): the one the archive, the
  // export and scripts take.
  CDNAObj* GetSequence() const override;
  // The sequence the Sequence page, its editor and the maps show, which
  // what is typed, pasted, marked or found there changes: the one sequence
  // of every kind but multiplex, whose pop-up chooses among its sequences.
  CDNAObj* GetShownSequence() const { return GetSequenceAt(GetShownSequenceIndex()); }
  // The index of the shown sequence among the design's (0 but in a
  // multiplex design), and the sequence at an index (null where the design
  // holds none): an edit keeps the index of the sequence it changed, so
  // that its Undo and Redo go to that sequence.
  virtual int16_t GetShownSequenceIndex() const { return 0; }
  virtual CDNAObj* GetSequenceAt(int16_t index) const;
  CStatus* GetStatusObject() const override;
  CPCRResults* GetPCRResults() const override { return fResults; }
  CPCRParams* GetSearchParams() override { return this; }
  CPCRRXNParams* GetReactionParams() override { return this; }
  CDNAEditorParameters* GetEditorParams() override { return this; }
  void GetSequenceName(StringPtr name) const override;
  // Names a design's sequence: a name longer than a stored design's string
  // holds (254 characters) is cut to its first 254, so that every name a
  // design holds is saved and exported as it shows.
  static void NameSequence(CDNAObj& sequence, ConstStr255Param name);
  Handle ExportPrimerTable() override;
  // The record is about to be deleted (or the archive put back as its file
  // holds it): the document lets it go, dropping its reference too (the
  // record's deleter holds one of its own), so the removed record does not
  // stay in memory.
  void DetachRecord() override { ReleaseStoredRecord(); }
  // The attached record (fStoredRecord); attached again, as the file has
  // it, after a failed change of the archive.
  COVDocData* GetHeldRecord() const override;
  void HoldRecordAgain(COVDocData* record, bool named) override;

  // Primer search requests (sent to gTargetAddress, answered by a queue).
  // Posts a search when automatic search is on, the document is in no
  // batch, not busy, not closing and its status is 2.
  void StartSearchIfReady() override;
  // Clears the results and sends the find request (status 3); nothing is
  // searched while a target or excluded region is turned round or has no
  // place yet (RegionsOutOfPlaceWords): the words go to the alert for a
  // person, to standard error where a script asked for the search.
  void FindPrimers() override;
  // The words that refuse a search while a target the search takes (one
  // cleared to start -1 is none) or an excluded region of a searched
  // sequence is turned round (its start after its stop) or has no place yet
  // (an end below 1: made by a script without one, or given one end
  // alone), naming the first such region; empty when there is none.
  std::string RegionsOutOfPlaceWords() const;
  virtual AEEventID GetFindEventID() const;
  // The three sequence lists, one item each.
  virtual void WriteFindRequest(TAppleEvent& request);
  virtual void WriteKindRequestExtras(TAppleEvent&) {}
  // The kind's penalty set of the preference document (the kind's defaults
  // without one).
  virtual CPenaltyParams GetPenaltySet() const;
  // Reads a primer answer whose 'SVER' is the current search serial.
  void ReceivePrimers(const AppleEvent& reply) override;
  virtual CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index);
  // The profiles and the search statistics of an answer ('TmLI', 'GCLI',
  // 'FRLI'): those of the one sequence.
  virtual void ReadProfiles(const TAppleEvent& reply);
  virtual void ReadSearchStatistics(const TAppleEvent& reply);
  virtual void InvalidateResults();
  void FeaturesChanged() override { FeaturesChanged(nullptr); }
  virtual void FeaturesChanged(TFeature* feature);
  virtual void GetReadyMessage(StringPtr message) const;
  // The remote job: 'GPRG', 'GTPR' and 'CNCL' for the current job id.
  void RequestProgress() override;
  void RequestPrimers() override;
  void CancelRemoteJob() override;

  // Parameters and results.
  // The kind's parameter set of the preference document (the defaults of
  // the kind without one).
  virtual void LoadParamsFrom(TOVPreferenceDocument* preferences);
  virtual void LoadDefaultParams();
  virtual void ResetParams();
  virtual void DoMakeResults();
  // Clears the results, releases the stored record, map scale 1, no
  // ignored change, change count 0, next search serial.
  virtual void ResetDocument();
  virtual std::vector<int16_t> GetNotebookPages() const;
  // Makes room for a file's sequence (the import, once the file was
  // checked): the design starts anew (ResetDocument), its last command
  // committed first, as choosing another sequence does, so that no Undo or
  // Redo of an edit reaches the sequence of the file.
  virtual void Revert();

  // Archive exchange.
  // Copies the archive's selected record and attaches it.
  virtual void LoadFromCurrentArchiveRecord(int32_t ignored);
  virtual void OpenFromRecord(CNeoPersist* record);
  virtual void ReadFromRecord(CPCRDocData* record);
  // Fails with -20006 when a stored pair lies past the stored sequence.
  virtual void CheckPrimersAgainstSequence(CPCRDocData* record);
  virtual CPCRDocData* GetRecordFor(int32_t purpose);
  virtual CPCRDocData* DoMakeDocRecord();
  // The sequence name cut to 20 characters, then " Primers".
  virtual void GetExportName(StringPtr name) const;
  virtual void WriteKindExtras(CPCRDocData*) {}
  virtual CResultsData* DoMakeResultsRecord();
  virtual void WriteRecord(CPCRDocData* record);
  // Writes the document into the archive (command 20, 30, 32 or 11000);
  // false when nothing was written (no archive, the names dialog
  // cancelled, a name taken). A store that fails leaves the archive as it
  // was, in its file and in memory, and the document holding the record it
  // held before (TOVDatabaseDocument::ChangeAndCommit); the failure goes on
  // with its error and an item of list kSaveFailureWordsID saying why and
  // that the design is still open as it was. A design that cannot be
  // stored as it stands (WhyUnstorable) is refused before anything is
  // asked or written (paramErr, with words saying why).
  virtual bool SaveToArchive(int32_t command);
  // What keeps the design from being stored as it stands, in the archive or
  // an export file, whose record's check would refuse it: a stored design
  // holds bases and names its sequence, its dates (the clock's) are later
  // than 1990, and a kind's own settings lie in its record's ranges.
  enum class EUnstorable { kNone, kNoSequenceName, kNoBases, kClockBefore1991, kKindSettings };
  virtual EUnstorable WhyUnstorable() const;
  // The names dialog of a new archive record; false when cancelled.
  virtual bool AskArchiveNames(StringPtr documentName, StringPtr userName);
  int32_t GetArchiveRecordID() const;
  CPCRDocData* GetStoredRecord() const { return fStoredRecord; }
  // The picture the results page keeps between visits: the document's own
  // copy, nil for none. Setting copies the handle given (nil clears).
  Handle GetResultsPicture() const { return fResultsPicture; }
  void SetResultsPicture(Handle picture);

  // Sequence import: fills the sequence (the results' current one) from an
  // import data source: 20 bytes a base plus 140000 must be free (else
  // -108), then the name, the bases, the feature items, a target over the
  // first place where the repeat motif occurs 8 times; the sequence is
  // locked. `makeRoom` (an import's Revert) runs once every part of the
  // source was checked and before anything changes, so that a source
  // refused leaves the document as it was.
  virtual void LoadFromDataSource(MTempDataSource& source, ConstStr255Param name,
                                  const std::function<void()>& makeRoom = nullptr);
  // Fails with -108 when the free memory (FreeMem) is below 20 bytes a base
  // plus 140000 for a sequence of `bases` bases, the failure saying that
  // the file is too large to import (kFileTooLargeToImportMessage).
  static void CheckImportMemory(int32_t bases);
  // The most bases the free memory lets a sequence have now: the largest
  // count that passes CheckImportMemory (0 when none does).
  static int32_t ImportableBaseCount();
  // An entry of more feature items than a design takes: the design holds
  // the first 32,767 (kMostImportFeatureItems). The words that say how many
  // of the entry's features the design holds and that the rest were left
  // out ('STR#' 1022, the counts' thousands set apart, ^2 `name`), in the
  // program's text; empty when none was left out.
  static std::string FeaturesLeftOutWords(const MTempDataSource& source, ConstStr255Param name);
  // Says those words, when there are any, on standard error: for an import
  // nobody is asked about (a batch member's).
  static void SayFeaturesLeftOut(const MTempDataSource& source, ConstStr255Param name);
  // Tells them to whoever made the import: alert 1022 to the person (the
  // Sequence page's import, a drop), standard error for a script (the
  // import made while an Apple event of another process is handled).
  static void TellFeaturesLeftOut(const MTempDataSource& source, ConstStr255Param name);
  // The words of an import whose names held characters the program's
  // character set lacks, each now '?' ('STR#' 1058): `count` such names
  // read from the file named `fileName`, ^0 `name` when there is one; empty
  // for none.
  static std::string NamesChangedWords(int32_t count, ConstStr255Param name, ConstStr255Param fileName);
  // Tells an import's words (in the program's text; nothing when empty) to
  // whoever made the import: as ^0 of alert `alertID` to the person,
  // standard error for a script (as TellFeaturesLeftOut).
  static void TellImportWords(int16_t alertID, const std::string& words);
  // Item `item` of the import's words (kImportWordsID), its ^N replaced by
  // params[N], in the program's text.
  static std::string ImportWords(int16_t item, std::initializer_list<std::string_view> params = {});
  // Imports the file the alias names: its format found and read by the
  // import readers, the file taken (TakeImportedFile: the document reset
  // and filled through LoadFromDataSource), the results invalidated and a
  // search started when one is due. A file is taken whole or not at all:
  // every part of what the document takes (bases, features, introns, the
  // memory they need) is checked before the document is reset, so that a
  // refused import leaves the document as it was, its sequence, features
  // and alias. A file that gives the design no bases, and every failure,
  // is told in the error alert 128, which names the file ("import the
  // file <name>") and says why; the document keeps what it had (the alias
  // of a file that was read is kept when it held no bases). A script's
  // import (made while an Apple event of another process is handled) puts
  // up no alert: a failure goes on to the caller in the same words, naming
  // the file by its path (a CFailureInWords, which the script hears as its
  // answer's error and text at once), and so does a file that gave the
  // design no bases, with kNoBasesImportedErr, once the results were
  // invalidated as for the person. What the design left out of a file it
  // took is told once it is loaded (TellImportLeftOut) after the results
  // were invalidated, so that the window behind the alert shows the
  // sequence.
  // `taken` is called as soon as the document holds the file, before
  // anything the import says after that (a drop settles there). Without an
  // alias the sequence is only unlocked and the results invalidated.
  // Answers the error of a failure it showed (the Sequence page's set of
  // 'seqf' answers it, as the alert tells the person), else noErr.
  virtual OSErr ImportSequenceFile(AliasHandle alias, const std::function<void()>& taken = nullptr);
  // Takes what the import read of the file named `fileName` (its first
  // entry's data source, the further entries on gImportFiles): here the
  // first entry, through LoadFromDataSource with Revert making room once
  // the entry was checked, and answers true. Answers false, the document
  // as it was, when the file gives the design no bases; `whyNone` then says
  // why in the error alert's words (the first entry empty while a later
  // one holds bases, or none holding any). A refusal fails with the
  // document as it was.
  virtual bool TakeImportedFile(const CImportedSequence& imported, ConstStr255Param fileName, std::string& whyNone);
  // Tells whoever made the import what the design left out of the file it
  // took: here an entry's features beyond those a design holds
  // (TellFeaturesLeftOut), then the names it took that lost characters
  // (TellNamesChanged).
  virtual void TellImportLeftOut(const CImportedSequence& imported, ConstStr255Param fileName);
  // Tells whoever made the import (alert 1058, as TellImportWords) that a
  // name the design took of the file lost characters the program's
  // character set lacks: here the sequence's name, the import's title.
  virtual void TellNamesChanged(const CImportedSequence& imported, ConstStr255Param fileName);
  // The file chooser for several sequence files: one 'seqf' set-data event
  // of this document per chosen file, the document busy meanwhile.
  virtual void ChooseSequenceFiles();
  // A drag of exactly one item: text while the sequence is unlocked, a
  // file of an importable type while the document has no sequence.
  virtual bool CanAcceptDrag(DragRef drag) const;
  // Command 351 gives a TDropIconCommand for the drag's first item; any
  // other number nil.
  virtual TCommand* DoMakeDropCommand(CommandNumber command, DragRef drag);

  // The results report, appended to the buffer (Macintosh text).
  virtual void WriteResultsReport(CTextBuffer& buffer);

  // ---- menus, order and tools (DNAPCRMenus.cpp)
  // Pages 8000-8006 (page events), 8009, 1994, 8200, 8201, 10201, the tools
  // 4002-4004 and the floating-window toggles 1990-1996.
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  virtual void SetupPrimerDataMenu();
  virtual void SetupInterimResultsMenu();
  virtual void SetupSecondaryStructureMenu();
  // The floating windows that follow the pages (shown or hidden, the
  // document registered with them); the structure window's view gets a new
  // drawing of the document's kind each time it is shown.
  virtual void ShowPrimerDataWindow(bool show);
  // The floating-window entry of the document's data window.
  int16_t GetPrimerDataWindowID() const { return fPrimerDataWindowID; }
  virtual void ShowInterimResultsWindow(bool show);
  // The person's or a script's Show or Hide Interim Results (1996, 1995):
  // the interim-results window of the design's kind, forced; shown, it
  // shows this design's search.
  void ForceInterimResultsWindow(bool show);
  virtual void ShowSecondaryStructureWindow(bool show);
  // A design that closes leaves the floating windows that show it at once
  // (TFloatingWndMgr::Leave), so that none goes on showing a closed
  // design's pair; a window that shows another design stays as it is.
  void LeaveFloatingWindows();
  // A new structure drawing of the document's kind for the view and the
  // results (the caller owns it); null before the start-up installs the
  // kinds' drawings.
  CDrawObject* DoMakeSecondaryStructureDrawObj(TView* view);
  // The order text of pair `pairIndex` in gOrderText, its title ("<title>
  // Order") in gOrderTitle; posts command 10014, whose text document takes
  // them.
  void MakeOrder(int32_t pairIndex) override;
  // Post the command that saves the primer pairs as text beside the
  // sequence file (script command 8007), and the undoable one that clears
  // the sequence's annotations (menu command 4500).
  virtual void PostSavePrimerPairsAsText();
  virtual void PostClearAnnotations();
  // The help topic that explains why the search found nothing.
  int16_t GetNoPrimersHelpTopic() const;
  virtual void ExplainNoPrimers();
  // Find a pattern (dialog 2010), target a repeat (2011), exclude regions
  // similar to other sequences (2020).
  virtual void FindSequencePattern();
  virtual void TargetRepeat();
  virtual void FindAndExcludeSimilar();
  // The progress of the similarity scan; answers whether the user stopped.
  virtual bool ReportSimilarityProgress(int32_t total, int32_t done);
  // "TITLEBAR", a tab's name ("SEQUENCE" ... "RESULTS") or a view id of
  // the window, in global coordinates; case ignored. False without a
  // notebook or for a name that names nothing.
  virtual bool GetNamedAreaRect(ConstStr255Param name, Rect& rect) const;

  // Sequence and selection.
  // The shown sequence has bases and annotations (Clear Annotations).
  virtual bool HasAnnotations() const;
  virtual bool IsSequenceEmpty() const;
  virtual void SetShowOptimalPairs(bool flag);
  // Switch the profile plots of the sequence; a switch announces 2005, the
  // setting it already has nothing.
  virtual void SetShowTmProfile(bool flag);
  virtual void SetShowGCProfile(bool flag);
  // The sequence the feature was made on (the design's first when it has
  // none) takes the feature back (and owns it) or gives it up (the caller
  // owns it again); then FeaturesChanged with it.
  virtual void AddFeature(TFeature* feature);
  virtual void RemoveFeature(TFeature* feature);
  virtual void SelectionChanged() { Changed(kSequenceSelectionChange, this); }
  virtual void PairSelectionChanged() { Changed(kSelectedPairChange, this); }
  // 0-6: that notebook page is current; 7: a sequence; 8: status 4; 9: the
  // active pair list is not empty.
  virtual bool TestCondition(int16_t code) const;
  virtual int16_t GetOpenCommand() const { return fOpenCommand; }
  virtual int16_t GetToolsWindowID() const { return 0; }
  // The buffer preset the reaction page starts with while the document
  // remembers none: 1 (3 for RT-PCR).
  virtual int16_t GetDefaultBufferPreset() const { return 1; }
  // The stored record's user name, or gUserName without a record.
  virtual void GetRecordName(StringPtr name) const;

  // ---- scripting (DNAPCRScripting.cpp)
  // The document's properties (the search parameters, the reaction
  // conditions, the editor layout and the sequence file, by their
  // four-character codes), its features as elements 'feat', and the script
  // commands 1997 and 8000 to 8008. A set is checked as the page's field
  // would check it: a refused value changes nothing (FailValidation).
  OSErr GetProperty(AEDesc& reply, DescType property) const override;
  OSErr SetProperty(const AEDesc& value, DescType property) override;
  // Command 215, undoable, causes a change, this document; 'seqf' 9004
  // and not undoable.
  void GetPropertyInfo(DescType property, ScriptPropertyInfo& info) const override;
  int32_t CountElements(DescType elementClass) const override;
  MScriptableObject* GetElement(DescType elementClass, int32_t index) const override;
  // 'feat' of the kind named by 'data' ("site", "orf", "underline",
  // "required", "ignore"; a site otherwise), with the properties of 'prdt'.
  OSErr CreateElement(const AppleEvent& event, AppleEvent& reply) override;
  void DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) override;
  // The specifier that names this document: by its position among the
  // application's documents (by its title when it is in none), and by its
  // title alone.
  AEDesc GetObjectSpecifier() const;
  AEDesc GetNameSpecifier() const;
  // Set-data events of one property to this program, no reply.
  void SendSetDataEvent(int32_t value, DescType property);
  void SendSetDataEventDouble(double value, DescType property);
  // The page event of command 8000 to 8006 to this program.
  void SendPageCommand(CommandNumber command);

  // Senders the pages call: each sends its property's set-data event when
  // the value differs from the one the property reads now.
  void SetSaltConcentration(double value);
  void SetDNAConcentration(double value);
  void SetMinPrimerGC(int32_t value) { SendIfChanged(FourCharCode("minG"), value); }
  void SetMaxPrimerGC(int32_t value) { SendIfChanged(FourCharCode("maxG"), value); }
  void SetMinPrimerLength(int32_t value) { SendIfChanged(FourCharCode("minL"), value); }
  void SetMaxPrimerLength(int32_t value) { SendIfChanged(FourCharCode("maxL"), value); }
  void SetOptimalPrimerLength(int32_t value) { SendIfChanged(FourCharCode("optL"), value); }
  void SetMinPrimerTm(int32_t value) { SendIfChanged(FourCharCode("minT"), value); }
  void SetMaxPrimerTm(int32_t value) { SendIfChanged(FourCharCode("maxT"), value); }
  void SetOptimalPrimerTm(int32_t value) { SendIfChanged(FourCharCode("optT"), value); }
  void SetMaxTmDifference(int32_t value) { SendIfChanged(FourCharCode("difT"), value); }
  void SetGCClampResidues(int32_t value) { SendIfChanged(FourCharCode("gcCl"), value); }
  void SetMaxPrimerGRepeats(int32_t value) { SendIfChanged(FourCharCode("REPT"), value); }
  void SetMaxAmbiguousResidues(int32_t value) { SendIfChanged(FourCharCode("AMBG"), value); }
  void SetMaxConsecutiveMatch(int32_t value) { SendIfChanged(FourCharCode("MTCH"), value); }
  void SetMaxPercentMatch(double value);
  void SetMax3PrimeConsecutiveMatch(int32_t value) { SendIfChanged(FourCharCode("3MCH"), value); }
  void SetMaxSelfConsecutiveBasePairs(int32_t value);
  void SetMaxSelfTotalBasePairs(int32_t value);
  void SetMinAmpliconLength(int32_t value) { SendIfChanged(FourCharCode("mnAL"), value); }
  void SetMaxAmpliconLength(int32_t value) { SendIfChanged(FourCharCode("mxAL"), value); }
  void SetMinAmpliconTm(int32_t value) { SendIfChanged(FourCharCode("mnAT"), value); }
  void SetMaxAmpliconTm(int32_t value) { SendIfChanged(FourCharCode("mxAT"), value); }
  void SetMinDistanceFromEnd(int32_t value) { SendIfChanged(FourCharCode("minD"), value); }
  void SetMaxDistanceFromEnd(int32_t value) { SendIfChanged(FourCharCode("maxD"), value); }
  // Reaction conditions, compared as 16-bit values.
  void SetDenatureTemp(int16_t value) { SendIfChanged(FourCharCode("DTem"), value); }
  void SetDenatureTime(int16_t value) { SendIfChanged(FourCharCode("DTim"), value); }
  void SetAnnealTemp(int16_t value) { SendIfChanged(FourCharCode("ATem"), value); }
  void SetAnnealTime(int16_t value) { SendIfChanged(FourCharCode("ATim"), value); }
  void SetExtendTemp(int16_t value) { SendIfChanged(FourCharCode("ETem"), value); }
  void SetExtendTime(int16_t value) { SendIfChanged(FourCharCode("ETim"), value); }
  void SetNumCycles(int16_t value) { SendIfChanged(FourCharCode("NumC"), value); }
  void SetMgConcentration(double value);
  // The primer's 'Pri1' or 'Pri2', then the oligo concentration becomes
  // the mean of the two primers'.
  void SetPrimer1Conc(int16_t value);
  void SetPrimer2Conc(int16_t value);
  void SetTemplateConc(int16_t value) { SendIfChanged(FourCharCode("Temp"), value); }
  void SetDATPConc(int16_t value) { SendIfChanged(FourCharCode("dATP"), value); }
  void SetDCTPConc(int16_t value) { SendIfChanged(FourCharCode("dCTP"), value); }
  void SetDGTPConc(int16_t value) { SendIfChanged(FourCharCode("dGTP"), value); }
  void SetDTTPConc(int16_t value) { SendIfChanged(FourCharCode("dTTP"), value); }
  void SetTaqConc(int16_t value) { SendIfChanged(FourCharCode("TAQ "), value); }
  void SetPrimer1Stock(int16_t value) { SendIfChanged(FourCharCode("pri1"), value); }
  void SetPrimer2Stock(int16_t value) { SendIfChanged(FourCharCode("pri2"), value); }
  void SetTemplateStock(int16_t value) { SendIfChanged(FourCharCode("temp"), value); }
  void SetReactionVolume(int16_t value) { SendIfChanged(FourCharCode("RVol"), value); }
  void SetResiduesPerLine(int32_t value) { SendIfChanged(FourCharCode("rpl "), value); }
  void SetResiduesPerBlock(int32_t value) { SendIfChanged(FourCharCode("rpb "), value); }
  // Posts the command that switches the two parameter pages, by way of
  // the property 'sWaP'.
  void SwapParamPages() { SendSetDataEvent(0, FourCharCode("sWaP")); }

  int16_t GetDocumentType() const { return fDocumentType; }
  bool IsBusy() const { return fBusy != 0; }
  void SetBusy(bool busy) { fBusy = busy ? 1 : 0; }
  bool GetAutoFind() const { return fAutoFind != 0; }
  void SetAutoFind(bool flag) { fAutoFind = flag ? 1 : 0; }
  // The items the reaction page remembers in the document: the template
  // kind (1 in a new document, -1 none) and the buffer preset (-1 none).
  int16_t GetTemplateKindItem() const { return fTemplateKindItem; }
  void SetTemplateKindItem(int16_t item) { fTemplateKindItem = item; }
  int16_t GetBufferPresetItem() const { return fBufferPresetItem; }
  void SetBufferPresetItem(int16_t item) { fBufferPresetItem = item; }
  // The notebook page shown (0-6), -1 without a notebook (the page kept
  // for a document without a window otherwise).
  int16_t GetCurrentPage() const;
  void SetCurrentPage(int16_t page);

 protected:
  // Attaches a record read from the archive: one reference, the record
  // names the document.
  void AttachRecord(CPCRDocData* record, bool takeReference);
  // Releases the attached record (the record forgets the document, one
  // reference dropped) and clears fStoredRecord.
  void ReleaseStoredRecord();
  // Makes `results` (initialised) the document's results and sequence
  // object, with the document's salt and oligo concentrations.
  void AdoptResults(CPCRResults* results);
  // The import every kind runs: the bases, the memory, the feature items
  // and `introns` (each at its place in the entry, against the entry's own
  // length) are checked before anything changes; then `makeRoom` (when
  // given), the name, the bases
  // with every intron cut out (CIntronSplice: overlapping or touching
  // introns are one cut), the feature items at their places in what is
  // left, a junction where two exons meet, the target over the repeat
  // motif, and the lock.
  void LoadCheckedSource(MTempDataSource& source, ConstStr255Param name, const std::vector<CImportIntron>& introns,
                         const std::function<void()>& makeRoom);
  // Posts a command that sets the change count to 0 once it runs.
  void PostZeroChangeCount();
  // Attaches the record and reads it; a record that fails its reading or
  // its check leaves the document empty again.
  void OpenRecord(CPCRDocData* record);
  // Returns a document whose reading failed to its empty state: no
  // sequence, pairs or features, no record, its parameters and title as
  // they were before.
  void DiscardPartialRead(const CPCRParamRecord& params, ConstStr255Param title);
  // Whether an archived document already has the name (case ignored).
  bool NameIsTaken(ConstStr255Param name) const;
  // Poses the names dialog (view 2002) with the two names; false when the
  // user cancels. The names come back as the user left them.
  virtual bool PoseNamesDialog(StringPtr documentName, StringPtr userName);

  // The sequences a search request carries (the results' own here).
  virtual std::vector<const CDNAObj*> GetSearchedSequences() const;
  // The value a long property reads now; false for a property without one.
  bool ReadLongProperty(DescType property, int32_t& value) const;
  void SendIfChanged(DescType property, int32_t value);

  CPCRDocData* fStoredRecord = nullptr;
  // Where the last export that finished put its file (an empty path
  // before one did).
  FSSpec fExportedTo;
  Handle fResultsPicture = nullptr;
  CPCRResults* fResults = nullptr;
  int16_t fOpenCommand = 9996;
  uint8_t fAutoFind = 0;
  int16_t fPrimerDataWindowID = 3;
  int16_t fInterimResultsWindowID = 10;
  int16_t fDocumentType = kDocumentType;
  uint8_t fBusy = 0;
  int16_t fCurrentPage = -1;
  int16_t fTemplateKindItem = 1;
  int16_t fBufferPresetItem = -1;
  TDocumentExcludeDialog* fSimilarityDialog = nullptr;
};
