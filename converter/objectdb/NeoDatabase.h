// CNeoDatabase: one object database, one file on disk opened through a
// CNeoFileStream, with a fixed header at the start of the file naming the
// roots of the class table and the free-space list.
//
// Database file format
// ====================
//
// Every number is stored most significant byte first.
//
//   offset size  field
//   ------ ----  -----
//        0    4  format signature: 0 in every file written here; any value
//                is accepted when reading
//        4    4  free-list root mark: record of the root node of the
//                free-space list (class 5); 0 = no free extents
//        8    4  class-table root mark: record of the root node of the class
//                table (class 3); 0 = no classes yet
//       12    4  classes added to the class table
//       16    4  next object ID (1 in a new file)
//       20    4  format version: 770 (0x0302) is written; 512 (0x0200), 768
//                (0x0300), 769 (0x0301) and 770 are read; a stored value
//                whose high 16 bits are 0x0301 reads as 0x0301
//       24  232  reserved up to 256 bytes; never written
//      256    -  object records, each at its own mark; a record's space is a
//                multiple of 8 bytes
//
// Stored object header, at the start of every record:
//
//   offset size  field
//        0    2  flags word, each byte with its bit order reversed: in the
//                first byte bit 7 = leaf, bit 6 = root, bit 5 = temporary;
//                the other bits carry no meaning and are kept as read
//        2    4  object version (present when the format keeps versions,
//                which every format of this system does)
//
// Node records (class table, free list, indexes) continue with the entry
// count as a 16-bit value and their entries.
//
// Checks when a file is opened: the file holds at least the 256 header
// bytes; the version is one of the four above; each root mark is 0 or lies
// inside the file at or after byte 256. A failed check fails with -32768.
//
// Writing ahead of a commit: while many records are added, once the new
// records not yet written pass FEarlyWriteBytes of record space (or the
// cache's purge finds too little to free), those placed past the file's
// old end that nothing but their index holds are written to their places
// under the commit's rules below (journal and mark first, the commit lock
// held while they are written) and let go of; they are read back from the
// file when asked for. The commit writes the rest and ends as it would
// have: the file it leaves holds the same bytes. A close without a commit
// rolls the file back to its committed state.
//
// Writing: a commit in place holds every record it writes over the file's
// old bytes in memory, then puts the old bytes it is about to overwrite or
// cut off, the old length and header, and the header it will write, into a
// rollback journal beside the file (NeoJournal.h) made durable; it writes
// a mark naming the commit over the header's format version and makes it
// durable; it writes the records in file order and makes them durable,
// then writes the header and makes it durable, cuts the file last, and
// deletes the journal. Records placed past the old end are gathered and
// reach the file in runs (near records in one write, with the zeros
// between them), at the end or when many are gathered, once a journal
// with the old length and header, and the mark, are durable (NeoStream.h). Opening a file with
// a complete journal that fits it torn rolls it back first (a read-only
// opening reads the journal's bytes laid over the file instead), so a
// commit cut short at any point leaves the file as before it or, once its
// header is durable, as after it; a journal made for another file or for
// another state of this one is never rolled in: the open fails with -32768
// and writes nothing. A commit that fails on the way (a full disk, a write
// error) rolls back at once and keeps its records for the next commit. As
// a second guard, while records are rewritten the header's format version
// holds the mark, so that a copy of the file taken without its journal
// fails to open. A file written whole (a save into another file, a
// compaction) is written beside its target and renamed over it only when
// complete.
//
// Between processes (NeoStream.h): any number of read-only openings of a
// file, and at most one read-write opening, which a second one is refused
// at once with opWrErr (-49), the File Manager's answer to a second open
// for writing; a commit waits for the read-only openings already in to
// close, and new ones wait for the commit, at most five seconds, then fail
// with fBsyErr (-47).
#pragma once

#include "converter/objectdb/NeoFileSpace.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoStream.h"
#include "converter/objectdb/NeoTypes.h"
#include "platform/classlib/base/TFile.h"


class CNeoFormat;
class CNeoNode;
class CNeoPersist;
class CNeoSelect;
class CNeoMetaClass;
class CNeoIndexIterator;

class CNeoDatabase;
// The current database: a pointer to it that also sets the current file
// space (NeoFileSpace) whenever it is assigned.
class CNeoCurrentDatabase {
 public:
  constexpr CNeoCurrentDatabase() = default;
  CNeoCurrentDatabase(const CNeoCurrentDatabase&) = delete;
  CNeoCurrentDatabase& operator=(const CNeoCurrentDatabase&) = delete;

  inline CNeoCurrentDatabase& operator=(CNeoDatabase* database);
  operator CNeoDatabase*() const { return fDatabase; }
  CNeoDatabase* operator->() const { return fDatabase; }

 private:
  CNeoDatabase* fDatabase = nullptr;
};
extern CNeoCurrentDatabase gNeoDatabase;

// Engine events told to the application around long jobs (256/257 around a
// format conversion, 512/513 around an index rebuild).
using NeoEngineEventProc = void (*)(int32_t code);
void NeoSetEngineEventProc(NeoEngineEventProc proc);
void NeoEngineEvent(int32_t code);
// Tells `begin` at once and `end` when the scope is left, on every path.
class CNeoEngineEventScope {
 public:
  CNeoEngineEventScope(int32_t begin, int32_t end);
  ~CNeoEngineEventScope() noexcept(false);
  CNeoEngineEventScope(const CNeoEngineEventScope&) = delete;
  CNeoEngineEventScope& operator=(const CNeoEngineEventScope&) = delete;

 private:
  int32_t fEnd;
  int fFailures;  // failures on their way out when the scope began
};

class CNeoDatabase : public TFile, public CNeoFileSpace {
  CL_DECLARE_CLASS(CNeoDatabase, TFile)

 public:
  explicit CNeoDatabase(OSType fileType = 0, OSType creator = 0);
  CNeoDatabase(const CNeoDatabase&) = delete;
  CNeoDatabase& operator=(const CNeoDatabase&) = delete;
  ~CNeoDatabase() override;

  // Closes the file (without committing: callers commit first).
  virtual void close(bool keepRoots);
  // Creates the file (replacing an existing one) before the first open.
  virtual void createFile();
  virtual void flush(bool flushVolume);
  // Opens the file: reads or initialises the header; converts an older file
  // opened for writing.
  virtual OSErr open(int8_t permission);
  virtual void releaseRoots();
  virtual bool exists() const;
  virtual void getName(Str255 name) const;
  virtual void getFileName(Str255 name) const;
  NeoID getNextID() override;
  virtual bool isDirty() const { return fHeaderChanged; }
  virtual bool isSearchable() const { return false; }
  virtual int32_t getClassCount() const { return fClassesAdded; }
  void setLength(uint32_t length) override;
  virtual void setMark(uint32_t mark);
  OSType getFileCreator() const override { return 0; }
  OSType getFileType() const override { return 0; }
  void setFileCreator(OSType) override {}
  void setFileType(OSType) override {}
  // Enter and remove objects through the class table (guarded).
  void addObject(CNeoPersist* object) override;
  void removeObject(CNeoPersist* object) override;
  // The first object of the class (and, deep, of its subclasses) that the
  // select accepts, with one reference for the caller; nil when none. With
  // a callback, each match goes to it (with collectorData) and its first
  // non-nil answer is the result; with a collector, every match is handed
  // to it with one reference.
  virtual CNeoPersist* findObject(NeoID classID, CNeoSelect* select, bool deep,
                                  CNeoPersist* (*callback)(CNeoNode*, int16_t, int16_t, void*) = nullptr,
                                  void (*collector)(void*, CNeoPersist*) = nullptr, void* collectorData = nullptr,
                                  int16_t word = 0);
  // A new iterator over the objects of a class that the select accepts,
  // positioned on the first; the caller deletes it.
  virtual CNeoIndexIterator* makeIterator(NeoID classID, CNeoSelect* select, bool deep, bool forward);
  // Enters a meta class (and its superclasses) in the class table; true
  // when it was not there yet.
  virtual bool addClass(CNeoMetaClass* meta);
  // Objects of the class (deep: with its subclasses); 0 for a class that
  // was never entered.
  virtual int32_t getObjectCount(NeoID classID, bool deep);
  // Sets a class's temporary flag once.
  virtual void initClassEntryField(NeoID classID, int32_t value);
  // Walks a class's index `which` from an object's entry (or the start).
  CNeoPersist* findObjects(CNeoPersist* object, NeoID classID, int32_t which, bool deep,
                           CNeoPersist* (*callback)(CNeoNode*, int16_t, int16_t, void*), void* data);
  // The walk of findObjects over the primary index (from the start) with
  // the objects visited in the order of their records in the file, so that
  // the file is read forward: the leaves of the walk are loaded first, then
  // each entry goes to `callback` (which must leave the trees as they are),
  // and an object loaded for the visit is let go of again after it when
  // nothing else holds it. Answers false, having visited nothing, when a
  // tree of the walk is not an ID index; a failure is passed on.
  bool findObjectsInFileOrder(NeoID classID, bool deep, CNeoPersist* (*callback)(CNeoNode*, int16_t, int16_t, void*),
                              void* data);
  // Conveniences on a database, or on gNeoDatabase when nil.
  static CNeoPersist* findObjectIn(CNeoDatabase* database, NeoID classID, CNeoSelect* select, bool deep);
  static CNeoPersist* findFirstObjectIn(CNeoDatabase* database, NeoID classID, bool deep);
  static CNeoPersist* findByID(CNeoDatabase* database, NeoID classID, NeoID id, bool deep);
  virtual void removeTemporaries(bool force);
  // Writes every change and the header; compact also gives back the file's
  // free space.
  virtual void commit(bool compact);
  virtual void convert();
  // Brings the index descriptions of the class table in line with the
  // registered schema and rebuilds every index marked invalid.
  virtual void rebuildIndexes();
  // Frees at least bytes (raised to 65536) of cached objects; answers
  // whether that much was freed. When the clean objects do not give that
  // much, new records are written ahead of the commit and let go of.
  virtual bool purge(int32_t& bytes);
  // Writes the new records placed past the file's old end, held by their
  // index alone, ahead of the commit, and lets go of them (see the file
  // comment); nothing happens while a commit or another operation on the
  // trees is under way, for a file written whole, or when another opening
  // reads the file now. A failure of the writes leaves the records for the
  // commit (their bytes held by the stream) and stops early writes until
  // then: the commit writes them or reports the failure.
  void writeRecordsEarly();
  // Record space of new records not yet written after which an add writes
  // them ahead of the commit (0: never).
  static int32_t FEarlyWriteBytes;
  // Access-lock hooks: mode 2 write, 1 read. They do nothing here.
  virtual void lock(int16_t /*mode*/) {}
  virtual void unlock() {}

  void setFileSpec(const FSSpec& spec);
  // The format objects are written with.
  bool isReadOnly() const;
  void setDirty(bool flag) { fHeaderChanged = flag; }
  static void setCurrent(CNeoDatabase* database);

  CNeoNode* getFreeListRoot() final;
  void setFreeListRoot(CNeoNode* aRoot) final;
  CNeoNode* getClassRoot(bool create);
  void setClassRoot(CNeoNode* aRoot, bool keepEmpty) final;
  void readHeader();
  void writeHeader();

  NeoMark allocateSpace(int32_t length);
  NeoMark allocateSpaceAt(int32_t length, NeoMark aBefore);
  void freeSpace(NeoMark mark, int32_t length) final;
  // The free list's own steps, inside an operation already guarded.
  NeoMark allocateRecord(int32_t length) final;
  NeoMark allocateRecordBelow(int32_t length, NeoMark before) final;
  void releaseRecord(NeoMark mark, int32_t length) final;

  // Runs `work` as one engine operation on this database inside a
  // CNeoOperationScope (current database, lock, refer and busy tables,
  // class context); a failure is passed on.
  template <class Work>
  auto guarded(int16_t mode, Work&& work) -> decltype(work());

  // Header fields.
  int32_t fSignature = 0;
  NeoMark fFreeListMark = 0;
  NeoMark fClassMark = 0;
  int32_t fClassesAdded = 0;
  NeoID fNextID = 1;
  int32_t fVersion = 0x0302;

  bool fKeepRoots = false;
  bool fRemoveTemporaries = true;
  bool fHeaderChanged = false;
  bool fCommitting = false;
  bool fConverting = false;
  bool fNewFile = false;
  bool fConvertOnOpen = true;
  bool fCommitFailed = false;  // the last commit failed part-way
  int64_t fUnwrittenBytes = 0;  // record space added since the last write of records
  bool fWritingEarly = false;
  bool fEarlyWritesStopped = false;  // a write ahead of the commit failed
  CNeoNode* fFreeListRoot = nullptr;
  CNeoNode* fClassRoot = nullptr;
  CNeoNode* fRebuildRoot = nullptr;  // an index root being rebuilt
  int32_t fVersionStampMode = 0;
  // The stream of the file that a staged fStream will replace when it is
  // published (a compaction or a save into another file that has not yet
  // been completed by a successful commit).
  CNeoFileStream* fRetiredStream = nullptr;

 private:
  void resetFields();
  void finishStaging();
  void abandonStaging();
  // Drops a staged or new file and resets the fields after a close.
  void dropFileState();
  // The two ways of opening: into a new file (a save into another file)
  // or the database's own file.
  void openIntoNewFile(int8_t permission);
  void openOwnFile(int8_t permission);

  // The steps of a commit, in order.
  // Runs the releases of file space deferred by removals.
  void runDeferredReleases();
  // Copies the file into a staged companion that the commit writes.
  void stageCompactionCopy();
  // The stream the records go to (a new file's, or this file's with the
  // overwrite guard armed), sized to the database's length.
  CNeoFileStream* openCommitTarget();
  // Writes every changed record (every record with writeAll), moving
  // records down with moveDown; answers whether any record moved.
  bool writeRecords(CNeoFileStream* target, bool writeAll, bool moveDown);
  // Makes a new file written by this commit the database's file.
  void adoptNewFile();
  // Cuts the file to its length when records moved, makes the records
  // durable, then writes the header and makes it durable; publishes a
  // staged file.
  void cutFileAndWriteHeader(bool anyMoved);
  // After a failure on the way: the next commit writes the header again.
  void markCommitFailed();
  // Commits the records of the class table's trees under the filter of
  // CNeoPersist::FEarlyFrom, adding each one written to `written`; answers
  // false when the writes could not begin or failed.
  bool commitRecordsAhead(std::vector<CNeoPersist*>& written);
};

// The database of a class-library document: the file object of the
// document. Keeps the file type and creator, and answers the class
// library's file operations with the database's own.
class CNeoDatabaseMA : public CNeoDatabase {
  CL_DECLARE_CLASS(CNeoDatabaseMA, CNeoDatabase)

 public:
  CNeoDatabaseMA(OSType creator, OSType fileType) : CNeoDatabase(fileType, creator) {}
  ~CNeoDatabaseMA() override;

  OSType getFileCreator() const override { return GetFileCreator(); }
  OSType getFileType() const override { return GetFileType(); }
  void setFileCreator(OSType code) override { SetFileCreator(code); }
  void setFileType(OSType code) override { SetFileType(code); }

  // TFile operations. Failures of the database are answered as their error.
  void Specify(const FSSpec& spec) override;
  OSErr CreateFile() override;
  OSErr OpenFile(int8_t permission) override;
  OSErr CloseFile() override;
  OSErr DeleteFile() override;
  OSErr Flush() override;
  OSErr GetDataLength(int32_t& length) override;
  OSErr SetDataLength(int32_t length) override;
  OSErr GetDataMark(int32_t& mark) override;
  OSErr SetDataMark(int32_t mark) override;
};

inline CNeoCurrentDatabase& CNeoCurrentDatabase::operator=(CNeoDatabase* database) {
  fDatabase = database;
  gNeoFileSpace = database;
  return *this;
}

// Makes a database current for one scope (nil keeps the current one) and
// restores the previous one on every path.
class CNeoDatabaseScope {
 public:
  explicit CNeoDatabaseScope(CNeoDatabase* database) : fSaved(gNeoDatabase) {
    if (database) gNeoDatabase = database;
  }
  ~CNeoDatabaseScope() { gNeoDatabase = fSaved; }
  CNeoDatabaseScope(const CNeoDatabaseScope&) = delete;
  CNeoDatabaseScope& operator=(const CNeoDatabaseScope&) = delete;

 private:
  CNeoDatabase* fSaved;
};

// Calls a database's lock hook with `mode` for one scope and releases the
// lock on every path; a nil database takes none.
class CNeoLockScope {
 public:
  CNeoLockScope(CNeoDatabase* database, int16_t mode);
  ~CNeoLockScope() noexcept(false);
  CNeoLockScope(const CNeoLockScope&) = delete;
  CNeoLockScope& operator=(const CNeoLockScope&) = delete;

 private:
  CNeoDatabase* fDatabase;
};

// One engine operation on a database, for a scope: the database is made
// current and its lock hook called with `mode` (kNeoReadLock or
// kNeoWriteLock); the depths of the refer and busy tables and the class
// context (CNeoMetaClass::FSysClassID and FObjClassID) are remembered. On
// leaving, on every path, the class context comes back, the tables are
// unwound to their depths (undoing what a failure left on them), the lock
// is released and the previous current database restored. A nil database
// keeps the current one and takes no lock.
class CNeoOperationScope {
 public:
  CNeoOperationScope(CNeoDatabase* database, int16_t mode)
      : fCurrent(database),
        fLock(database, mode),
        fSysClassID(CNeoMetaClass::FSysClassID),
        fObjClassID(CNeoMetaClass::FObjClassID),
        fDepths(CNeoPersist::getTableIndices()) {}
  ~CNeoOperationScope() noexcept(false) {
    CNeoMetaClass::FSysClassID = fSysClassID;
    CNeoMetaClass::FObjClassID = fObjClassID;
    // An operation that succeeded leaves the tables as it found them.
    if (CNeoPersist::FBusyTableIndex != (fDepths >> 16) || CNeoPersist::FReferTableIndex != (fDepths & 0xFFFF))
      unwind();
  }
  CNeoOperationScope(const CNeoOperationScope&) = delete;
  CNeoOperationScope& operator=(const CNeoOperationScope&) = delete;

 private:
  // Unwinds the tables to their depths (quietly while a failure is on its
  // way out).
  void unwind();

  CNeoDatabaseScope fCurrent;
  CNeoLockScope fLock;
  NeoID fSysClassID;
  NeoID fObjClassID;
  uint32_t fDepths;
};

template <class Work>
auto CNeoDatabase::guarded(int16_t mode, Work&& work) -> decltype(work()) {
  CNeoOperationScope operation(this, mode);
  return work();
}
