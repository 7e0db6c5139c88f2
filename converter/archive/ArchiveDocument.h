// TOVDatabaseDocument: the one archive of the running application, the
// database document over the archive file (type 'PCR ', ".pcr") in which
// design documents are saved as document records and experiment results as
// result records. It opens the archive of an earlier run (or creates one
// when there is none), records the archive's alias in the preference file,
// makes a backup copy each time it opens, lists the stored documents and
// results in two windows sortable by their columns, opens a stored document
// or result and deletes records after a confirmation.
//
// The two windows are made from view descriptions 2003 (documents) and 2012
// (results), whose views the program's start-up offers by class name; they
// are made once, shown and hidden, and never freed while the document
// lives: closing one hides it. What the archive needs of the layers
// above (the preference file's aliases, making and showing design
// documents, the delete confirmation) comes through TArchiveHost, which the
// application installs at start-up.
#pragma once

#include "converter/archive/DatabaseDocument.h"
#include "platform/toolbox/Aliases.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CResultsData;
class MOpenDocument;
class TWindow;

constexpr OSType kArchiveFileType = FourCharCode("PCR ");
constexpr int16_t kNewArchiveCommand = 9997;
constexpr int16_t kOpenArchiveCommand = 9998;
constexpr int16_t kResultsDocumentCommand = 9992;
constexpr int16_t kArchivePutFileDialog = 6043;
constexpr int16_t kMissingRecordAlert = 1015;
// Change numbers of the results list.
constexpr int32_t kSelectedResultsChanged = 2018;
constexpr int32_t kResultsListChanged = 2019;
// The result records: class 30 and all its subclasses.
constexpr NeoID kResultsClassID = 30;

// Results sort keys (the results window's columns); 5 ("Type") and every
// other number give no select: object-ID order.
enum : int16_t {
  kSortResultsByUser = 1,
  kSortResultsByDate = 2,
  kSortResultsByAmplicon = 3,
  kSortResultsByYield = 4,
  kSortResultsByType = 5,
};

// The select that orders the result records by a results sort key (every
// record matches it), new and owned by the caller; nil for other keys.
CNeoSelect* NewResultsSortSelect(int16_t sortKey);

// The kind names of the "Type" columns (Mac Roman; 0xA8 is the registered
// sign); the empty text for an unknown kind code.
std::string DocumentKindName(int16_t kind);
std::string ResultsKindName(int16_t kind);

// The backup's name from the archive file's name (a length-prefixed string
// changed in place): a three-letter extension becomes "bak"; otherwise
// ".bak" is appended (a name of more than 251 characters is cut so that
// ".bak" ends at character 255); a result equal to the given name (case and
// diacritics ignored) ends in "c" instead.
void MakeBackupName(StringPtr name);

// An open results document as the archive sees it.
class MResultsDocument {
 public:
  virtual ~MResultsDocument() = default;
  virtual NeoID GetResultsID() const = 0;
  // Brings each of its windows forward.
  virtual void SelectWindows() = 0;
};

// Services of the application that the archive document uses.
class TArchiveHost {
 public:
  virtual ~TArchiveHost() = default;
  // The alias the preference file keeps for the current archive (current
  // true, 'alis' 1000) or its backup (false, 'alis' 1001): a copy owned by
  // the caller, or nil.
  virtual AliasHandle GetDatabaseAlias(bool current) = 0;
  // Stores the alias (nil removes it).
  virtual void WriteDatabaseAlias(AliasHandle alias, bool current) = 0;
  // Posts a new-document command for the kind command (10101 ... or 9992).
  virtual void PostNewDocumentCommand(int32_t command) = 0;
  // Brings the design document open on a record forward.
  virtual void ShowOpenDocument(MOpenDocument* document) = 0;
  // Makes a design document of the kind that attaches and reads the
  // record, gives it a new untitled name and shows it.
  virtual void OpenDocumentOnRecord(int16_t kind, CNeoPersist* record) = 0;
  // Dialog 2200: "^0" the record kind ("document" or "results"), "^1" the
  // name (Mac Roman, whole: a results' name may pass 255 characters with
  // its positions); true when the user deletes.
  virtual bool ConfirmDelete(ConstStr255Param kind, const std::string& name) = 0;
};
// The installed host (not owned); nil: no aliases are kept, nothing is
// opened and no deletion is confirmed.
extern TArchiveHost* gArchiveHost;

// View descriptions of the archive's windows.
constexpr int16_t kDocumentsWindowView = 2003;
constexpr int16_t kResultsWindowView = 2012;

// The words of a change of the archive that failed, each a 'STR#' list of
// the program's resources whose items say what was not done, why (1 a full
// disk, 2 a read-only disk, 3 an archive the user may not write, 4 memory,
// 5 a write the file-size limit set for the program refused, 6 any other
// failure to write) and that the archive is as before: results stored from
// a results page, a document and results deleted from the archive's
// windows. (A save's list is the documents' own.)
constexpr int16_t kResultsNotStoredWordsID = 1045;
constexpr int16_t kDocumentNotDeletedWordsID = 1046;
constexpr int16_t kResultsNotDeletedWordsID = 1047;
// The message of a failure with `error` of a change whose words are list
// `words`: its item saying why (the file-size limit when it refused a write
// on the way, `sizeLimitRefused`).
int32_t ArchiveChangeFailureMessage(int16_t words, OSErr error, bool sizeLimitRefused);

class TOVDatabaseDocument : public TOVDatabaseParent {
  CL_DECLARE_CLASS(TOVDatabaseDocument, TOVDatabaseParent)

 public:
  TOVDatabaseDocument() = default;
  // Lets go of the held result record and the results iterator.
  ~TOVDatabaseDocument() override;

  // Opens the archive: the given database file, else the archive of the
  // default name beside the preference file, and creates a new one only
  // when there is none.
  // Then stores the alias, opens the database, verifies every stored object
  // and makes the backup. Becomes gDatabaseDocument. Without a file (the
  // program's own archive, at its start) a failure shows no alert of its
  // own and comes as a CDatabaseFileFailure naming the file it met; an
  // archive that opened is closed again, without a commit, when a later
  // step fails.
  void IOVDatabaseDocument(TFile* file);
  // A new archive file "REZezazad.pcr" beside the preference file.
  TFile* CreateArchiveFile();
  void GetNewFileInfo(int16_t command, NewFileInfo& info) override;
  void RememberDatabaseAlias(const FSSpec& spec, bool current);
  // Copies the archive to its backup: first to a temporary name, then, only
  // when the copy succeeded, the old backup and its alias are replaced (an
  // old backup the alias names in another folder is left there).
  // Answers the error of a failed copy (nothing else happens then).
  OSErr MakeBackup();
  // The archive file's FSSpec (empty path without a file).
  FSSpec GetArchiveSpec() const;

  // Windows: made from views 2003 and 2012 (a missing description fails),
  // their 'HELP' buttons hidden, not shown; made once.
  void MakeWindows() override;
  // The windows stay hidden until the commands that show them.
  void ShowWindows() override {}
  // The first time opens and selects the window, later it is shown and
  // selected.
  void ShowDocumentsWindow();
  void ShowResultsWindow();
  // Hides one of the two windows (their close commands come here); the
  // window and the document stay. Another window closes as any document's.
  void CloseWindow(TWindow* window) override;
  TWindow* GetDocumentsWindow() const { return IsOwnWindow(fDocumentsWindow) ? fDocumentsWindow : nullptr; }
  TWindow* GetResultsWindow() const { return IsOwnWindow(fResultsWindow) ? fResultsWindow : nullptr; }
  bool WasDocumentsWindowOpened() const { return fDocumentsWindowOpened != 0; }
  bool WasResultsWindowOpened() const { return fResultsWindowOpened != 0; }
  // Save (30) and Save As (32) are never enabled: records are committed by
  // the operations that change them.
  bool IsCommandEnabled(int32_t command) const;
  int32_t GetChangeCount() const override { return 0; }
  void SetChangeCount(int32_t) override {}

  // Iterators and sorting.
  void RebuildIterators() override;
  // Tells of the results list too (2019).
  void ListChanged() override;
  CNeoSelect* GetSortSelect() override;
  void BuildResultsIterator();

  // Document rows.
  void GetRowDocumentName(int32_t row, StringPtr name);
  void GetRowDNAFileName(int32_t row, StringPtr name);
  void GetRowUserName(int32_t row, StringPtr name);
  int32_t GetRowLength(int32_t row);
  int32_t GetRowNumPrimerPairs(int32_t row);
  uint32_t GetRowModificationDate(int32_t row);
  int16_t GetRowDocType(int32_t row);
  std::string GetRowKindName(int32_t row);
  void OpenSelectedDocument();
  void OpenStoredDocument(NeoID id);
  bool ConfirmDelete(const std::string& name, bool isDocument);
  // The selected document record, once confirmed, goes from the archive
  // (a design open on it lets go of it) and the row before it is selected.
  // A deletion that fails leaves the record stored and listed, selected,
  // and the design open on it holding it (ChangeAndCommit).
  void DeleteSelectedDocument();

  // Makes a change of the archive and commits it: `change` adds, removes or
  // rewrites records and commits them (CommitRecords); the lists are the
  // caller's to tell of afterwards. A change that fails on the way leaves
  // nothing of itself, in the file or in memory, for a later commit to
  // store: every open document that holds a record of the archive (and
  // `also`, a document the application may not list) lets go of it, the
  // archive is put back as its file holds it (RevertToCommitted, both lists
  // told), and each document that held a record before the change holds the
  // record of that ID again as the file has it (one the change removed
  // too), named by it as before. The failure then goes on with its error and
  // the message of list `words` (ArchiveChangeFailureMessage). An archive
  // that cannot be opened again at once stays closed with its rollback
  // owed, its file rolled back when the next change opens it (RevertIfOwed,
  // which each change calls first, before it reads the archive); the
  // documents hold no record meanwhile, and no commit is made until then.
  void ChangeAndCommit(int16_t words, const std::function<void()>& change, MOpenDocument* also = nullptr);

  // Results.
  CNeoDatabase* GetDatabase() const { return fDatabase; }
  int32_t CountResults();
  CResultsData* GetNthResults(int32_t n);
  void SetSelectedResultsRow(int32_t row);
  int32_t GetSelectedResultsRow() const { return fSelectedResultsRow; }
  CResultsData* GetSelectedResults();
  void SortResultsByKey(int16_t key);
  void ToggleResultsSortOrder();
  int16_t GetResultsSortKey() const { return fResultsSortKey; }
  bool IsResultsAscending() const { return fResultsAscending != 0; }
  // Commits the database, then tells of the results list
  // (ResultsListChanged).
  void CommitResults();
  // The results iterator is built again and the dependents told (2019).
  void ResultsListChanged();
  void GetResultsRowAmpliconText(int32_t row, StringPtr text);
  void GetResultsRowUserName(int32_t row, StringPtr name);
  uint32_t GetResultsRowDate(int32_t row);
  int16_t GetResultsRowYield(int32_t row);
  int16_t GetResultsRowDocType(int32_t row);
  std::string GetResultsRowKindName(int32_t row);
  void OpenSelectedResults();
  MResultsDocument* FindOpenResultsDocument(NeoID id) const;
  void AddResultsDocument(MResultsDocument* document);
  void RemoveResultsDocument(MResultsDocument* document);
  // The selected result record, once confirmed, goes from the archive and
  // the row before it is selected; a deletion that fails leaves it stored,
  // listed and selected (ChangeAndCommit).
  void DeleteSelectedResults();

 private:
  // The document record at a row (a design-document record answers its
  // kind's values; a bare class-20 record the empty ones).
  class COVDocData* RowRecord(int32_t row);
  CResultsData* ResultsRow(int32_t row);
  void ReleaseCurrentResults();
  void DropResultsIterator();
  // The held records and the iterators of both lists.
  void LetGoOfRecords() override;
  // Opens an existing archive file (the file object is made for 9998).
  TFile* MakeArchiveFileFor(const FSSpec& spec);
  // The archive file of an earlier run: the default name beside the
  // preference file (the alias the preference file keeps is not followed);
  // empty path when none.
  FSSpec FindEarlierArchive();
  // The archive of the default name beside the preference file (empty path
  // without a host).
  static FSSpec DefaultArchiveSpec();

  // Whether the window is one of the document's (not yet freed).
  bool IsOwnWindow(const TWindow* window) const;
  // Makes one window from its description.
  TWindow* MakeArchiveWindow(int16_t viewID);
  void ShowArchiveWindow(TWindow*& window, uint8_t& opened);

  uint8_t fDocumentsWindowOpened = 0;
  TWindow* fDocumentsWindow = nullptr;
  CNeoIndexIterator* fResultsIterator = nullptr;
  CNeoSelect* fResultsSelect = nullptr;
  int32_t fResultsIteratorPosition = -1;
  CResultsData* fCurrentResults = nullptr;
  int32_t fSelectedResultsRow = 0;
  uint8_t fResultsAscending = 1;
  int16_t fResultsSortKey = 0;
  uint8_t fResultsWindowOpened = 0;
  TWindow* fResultsWindow = nullptr;
  std::vector<MResultsDocument*> fOpenResultsDocuments;
};

// The archive document of the application, or nil.
extern TOVDatabaseDocument* gDatabaseDocument;

// Registers TOVDatabaseDocument (and its bases) with the class library.
void RegisterArchiveDocumentClass();
