// TOVDatabaseParent: the document base of the archive and of export files,
// the two documents that own an archive database file. It opens or creates
// the file, keeps it open while the document lives, walks the stored
// document records (class 20 and every subclass) in a chosen sort order
// through one cached iterator, keeps the selected row, finds, adds, removes
// and re-indexes records, commits, verifies every stored object after
// opening, and closes the file again.
//
// Hidden mode (an export file opened to be read, the converter's road): the
// file is opened read-only, nothing is ever committed, and a failure of the
// open reaches the caller without an alert.
//
// A new file is made in its place (the archive), or written whole under a
// temporary name beside its place and put there only when the document
// closes (an export file): a failure on the way deletes it, and whatever
// stood in its place stays as it was.
//
// What the documents need of the application above them (making file
// objects for commands, the preference file's folder and its "database is
// open" flag) comes through TOVDatabaseHost, which the application installs
// at start-up.
#pragma once

#include "converter/objectdb/NeoTypes.h"
#include "converter/objectdb/app/NeoDoc.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/FileTypeTable.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

class CNeoDatabase;
class CNeoIndexIterator;
class CNeoPersist;
class CNeoSelect;
class TFile;

// ---------------------------------------------------------------------------
// The extension of a new database file of `fileType`: "." and the first
// three characters of the installed file-type table's extension for that
// type (gFileTypeTable), ".PCR" when the table has no such row.
std::string DatabaseFileExtension(OSType fileType);

// A file name made safe for the file system from a name chosen in the
// program (Mac Roman): '/' and control characters become '-', and the name
// is cut (at a whole character) so that, with `extension`, it fits the file
// system's limit of 255 bytes. "." and ".." are refused (-37, bad name).
// Answers the name with the extension, as the file system's (UTF-8) text.
std::string SafeFileName(ConstStr255Param name, const std::string& extension);
// The longest start of `name` (Mac Roman, one byte a character, so that any
// cut falls between two characters) that, followed by `suffix`, gives a
// file name (SafeFileName) that with `extension` fits the file system's 255
// bytes as UTF-8 and a stored string's 254 characters: the name the export
// of a design named `name` takes before its " Primers" and ".ovx".
std::string FitNameBeforeSuffix(std::string_view name, std::string_view suffix, const std::string& extension);

// Services of the application that the database documents use.
class TOVDatabaseHost {
 public:
  virtual ~TOVDatabaseHost() = default;
  // A new database file object for the command (9990 export file, 9991
  // existing export file, 9997 archive), owned by the caller; nil when none.
  virtual TFile* DoMakeFile(int16_t command, OSType fileType) = 0;
  // The folder that holds the preference file (a path).
  virtual std::string GetPreferenceFolder() = 0;
  // Stores the preference "DatabaseIsOpen" ('1' or '0').
  virtual void SetDatabaseIsOpen(bool open) = 0;
};
// The installed host (not owned); nil: no file is made and the preference
// flag is not stored.
extern TOVDatabaseHost* gDatabaseHost;

// The put-file parameters of a document.
struct NewFileInfo {
  Str255 fPrompt = {0};
  int16_t fDialogID = 0;
  Str255 fDefaultName = {0};
};

// Change numbers told to a database document's dependents.
constexpr int32_t kDocumentListChanged = 2007;
constexpr int32_t kSelectedDocumentChanged = 2015;

// Document sort keys (the documents window's columns).
enum : int16_t {
  kSortByName = 1,
  kSortBySequence = 2,
  kSortByLength = 3,
  kSortByNumPP = 4,
  kSortByType = 5,
  kSortByUser = 6,
  kSortByModDate = 7,
};

// The select that orders the document records by a sort key (every record
// matches it), new and owned by the caller; nil for any other key number.
CNeoSelect* NewDocumentSortSelect(int16_t sortKey);

// The error of a refused file or record (0xB1DA).
constexpr OSErr kRefusedArchiveErr = -20006;
// The alert of an archive that could not be opened.
constexpr int16_t kOpenFailedAlert = 1011;

// A failure of making or opening a database file, naming the file it met,
// so that whoever says it can say where.
class CDatabaseFileFailure : public Failure {
 public:
  CDatabaseFileFailure(const Failure& failure, const FSSpec& file)
      : Failure(failure.GetError(), failure.GetMessage()), fFile(file) {}
  const FSSpec& GetFile() const { return fFile; }

 private:
  FSSpec fFile;
};

class TOVDatabaseParent : public CNeoDocMA {
  CL_DECLARE_CLASS(TOVDatabaseParent, CNeoDocMA)

 public:
  TOVDatabaseParent();
  TOVDatabaseParent(const TOVDatabaseParent&) = delete;
  TOVDatabaseParent& operator=(const TOVDatabaseParent&) = delete;
  // Lets go of the held record and the iterator; the file object goes with
  // the document's file handler.
  ~TOVDatabaseParent() override;

  // Opens `database` (nothing happens for nil) and attaches it: read and
  // write, or read-only when hidden; builds the iterators; unless hidden,
  // commits and records the preference "DatabaseIsOpen" as '1'. A failure
  // shows alert 1011 (not when hidden, nor when the caller says the failure
  // itself: `showFailure` false) and is raised again; the document keeps the
  // database object.
  void OpenDatabase(CNeoDatabase* database, bool showFailure = true);
  // A new, created database file beside the preference file, named by the
  // document's put-file default name and the file type's extension; nil
  // when the application makes no file. A file of that name is replaced,
  // nobody asked: when PlacesNewFileWhenClosed, the new file is made under
  // a temporary name beside it and Close puts it in its place; otherwise it
  // is made in its place. File-system errors are raised.
  TFile* CreateDatabaseFile(int16_t command, OSType fileType);
  // Flushes, commits unless hidden, closes the database, puts a new file
  // written beside its place there, and records the preference
  // "DatabaseIsOpen" as '0' (hidden too); the change count becomes 0; then
  // the class library's close. A new file that cannot be finished and put
  // in its place is deleted (its place keeps what it held) and the failure
  // raised.
  void Close() override;
  // Closes the document after a failure on the way, keeping nothing of
  // it: the held record and the iterator go, an open database is closed
  // without a commit (the preference flag, when it was set, is cleared
  // again), a new file not yet in its place is deleted, and the class
  // library's close runs.
  void Abandon();
  // Closes and frees the document, then records the preference as Close
  // does: a preference that cannot be written fails with the archive
  // closed and the document gone.
  void CloseAndFree() override;
  // Puts the database back as its file holds it after a change that failed
  // on the way (records added, rewritten or half written, a commit that
  // failed): the records the document holds and its iterators go, the
  // database is closed without a commit, which lets go of every object it
  // had in memory and rolls back what the change left in the file, and
  // opened again; the iterators are built again and the dependents told
  // (ListChanged). Nothing of the change is written by a later commit. A record
  // that someone else holds is no longer the database's: its holder lets
  // go of it first and finds the record of its ID again afterwards. Fails
  // when the file cannot be opened again: the document then has no open
  // database and the rollback stays owed (RevertIfOwed).
  void RevertToCommitted();
  // A change failed on the way and what it left in memory was not yet put
  // back as the file holds it (its reopening failed, or a failure went by
  // without a rollback). While a rollback is owed no commit is made: a
  // commit then would store half of the failed change.
  void OweRevert() { fRevertOwed = 1; }
  bool IsRevertOwed() const { return fRevertOwed != 0; }
  // Puts the database back as RevertToCommitted does when a rollback is
  // owed (or the database is closed after a failed reopening); nothing
  // happens otherwise. Each change of the records calls it first.
  void RevertIfOwed();

  virtual void RebuildIterators();
  // The select that orders the document iterator (nil here: each class's
  // object-ID index), new and owned by the caller.
  virtual CNeoSelect* GetSortSelect();
  virtual void GetNewFileInfo(int16_t command, NewFileInfo& info);
  // Whether a new file is written whole beside its place and put there
  // only when the document closes (a file that one command makes, fills
  // and closes), rather than made in its place (false here: the archive,
  // open while the program runs).
  virtual bool PlacesNewFileWhenClosed() const;
  // Where the document's file stands: the place a new file written beside
  // it goes to when the document closes, else the file itself (empty with
  // no file).
  FSSpec GetFilePlace() const;
  // Whether the document's file stands in its place (false while a new
  // file is written beside its place, and after such a file was deleted).
  bool IsFileInPlace() const { return fPlace.path.empty(); }

  void BuildDocumentIterator();
  // The selected row (1-based, 0 none) counts in 32 bits: an archive may
  // hold more than 32,767 records, each of them a row.
  void SetSelectedRow(int32_t row);
  int32_t GetSelectedRow() const { return fSelectedRow; }
  CNeoPersist* GetSelectedDocument();
  // The kind code of the selected record. Fails with -20006 when no record
  // is selected or the record is a bare class-20 record (not a design
  // document record of class 21 or below).
  int16_t GetSelectedDocumentType();
  // The record at row n (1-based) of the current order, held by the
  // document (the caller takes no reference); nil when there is none.
  CNeoPersist* GetNthDocument(int32_t n);
  int32_t CountDocuments();
  // The design document records of the file (the records of class 20's
  // subclasses: a bare class-20 record holds no design), from the counts
  // the database's class table keeps: no record is read.
  int32_t CountDesignRecords();
  // The document record with that ID, with one reference for the caller;
  // nil when there is none.
  CNeoPersist* FindDocument(NeoID id);
  void SortByKey(int16_t key);
  void SetSortKey(int16_t key) { fSortKey = key; }
  int16_t GetSortKey() const { return fSortKey; }
  bool IsAscending() const { return fAscending != 0; }
  void ToggleSortOrder();
  void MakeDatabaseCurrent();
  void AddRecord(CNeoPersist* record);
  void RemoveRecord(CNeoPersist* record);
  // A stored record was changed (a re-save): its index entries follow its
  // current key values, and it is marked changed for the next commit.
  void UpdateRecord(CNeoPersist* record);
  // Commits the database unless hidden (CommitRecords), then rebuilds the
  // iterators and tells the dependents (2007) (ListChanged).
  void CommitChanges();
  // Commits the database unless hidden. While a rollback is owed nothing is
  // written: the database is put back as its file holds it (RevertIfOwed)
  // and the commit fails with ioErr, what was changed since dropped with the
  // failed change's remains.
  void CommitRecords();
  // The iterators are built again and the dependents told of the list
  // (2007; the archive tells of its results list too).
  virtual void ListChanged();
  void SetHidden() { fHidden = 1; }
  bool IsHidden() const { return fHidden != 0; }
  // Checks every stored object of every class, then every registered class
  // description; the first failure ends the walk and is raised.
  void VerifyAllRecords();

  CNeoDatabase* fDatabase = nullptr;
  CNeoIndexIterator* fDocumentIterator = nullptr;
  int32_t fIteratorPosition = -1;
  CNeoPersist* fCurrentRecord = nullptr;
  int32_t fSelectedRow = 0;
  uint8_t fAscending = 1;
  int16_t fSortKey = 1;
  uint8_t fHidden = 0;
  uint8_t fRevertOwed = 0;

 protected:
  // Tells the document's dependents (the class library's dependents, each
  // through its DoUpdate, with this document as the changer) of a change:
  // 2007 and 2015 here, 2018 and 2019 from the archive document. The
  // document's change count stays as it is.
  void NotifyDependents(int32_t change);
  // Lets go of the held record.
  void ReleaseCurrentRecord();
  // Lets go of every record the document holds and of its iterators
  // (the held record and the document iterator here).
  virtual void LetGoOfRecords();
  // After a failed initialisation: the held record and the iterator go and
  // an open database is closed without a commit (the preference flag, when
  // it was set, is cleared again).
  void AbandonDatabase();
  // AbandonDatabase, then a new file written beside its place is deleted
  // (with a journal of its own beside it); the place keeps what it held.
  void DiscardNewFile();

 private:
  // Flushes, commits unless hidden and closes the database, the change
  // count becomes 0, then the class library's close; answers whether a
  // database was open. With a rollback owed the database is closed without
  // a flush or a commit, which leaves the file as it was before the failed
  // change.
  bool CloseArchive();
  void CommitDatabase(bool compact);
  void DropDocumentIterator();
  // Renames a new file written beside its place (closed, whole and durable)
  // into that place, where only a regular file is ever replaced; the file
  // object then names the place.
  void PutNewFileInPlace();

  CNeoSelect* fDocumentSelect = nullptr;
  // A new file written beside its place: the place (empty when the file
  // stands in its place), and the temporary file until it is put there or
  // deleted (empty then).
  FSSpec fPlace;
  FSSpec fNewFile;
};

// Registers TOVDatabaseParent with the class library.
void RegisterDatabaseDocumentClasses();
