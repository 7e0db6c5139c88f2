// Streams of the object database: an abstract stream with one read and one
// write operation per kind of value, the buffered stream over a database
// container and the file stream over the data fork of one file.
//
// The file stream stores every multi-byte number most significant byte
// first, every byte of a bit-field value with its bit order reversed, and
// strings as a length byte followed by the characters. Reads of an object
// are served from one read-ahead of up to 1024 bytes made when the object's
// read begins; writes collect in a 1024-byte block. The two block buffers
// come from a process-wide pool of two slots.
//
// Below those blocks the file stream keeps two buffers of its own that
// change no result, only the number of system calls:
// - a read cache: the read-ahead of an object is copied from a window of
//   the file read in one call (small after a jump, growing while reads go
//   forward). Reads past the read-ahead always go to the file. The window
//   is trimmed by the stream's own SetEOF, patched by its own writes and
//   dropped when the file is changed through another reference number.
// - a write queue: the bytes the stream hands to the file, kept while each
//   write continues the one before, and passed to the file in one call
//   before anything else touches the file (a read, a write elsewhere,
//   SetEOF, a flush, closing). During an in-place commit they are passed
//   on to the bytes held for the commit, or past the file's old end to the
//   commit's window (see beginCommitWrites).
#pragma once

#include "converter/objectdb/NeoJournal.h"
#include "converter/objectdb/NeoTypes.h"
#include "platform/toolbox/Files.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

class CNeoFormat;
class CNeoPersist;
class CNeoFileSpace;
class CNeoContainerStream;

// Byte order: destination = the source bytes in reverse order (source and
// destination may be different buffers).
void NeoSwap4(const void* source, void* destination);
void NeoSwap8(const void* source, void* destination);
// The byte with its eight bits in reverse order (0x01 <-> 0x80).
uint8_t NeoReverseBits(uint8_t byte);

constexpr int32_t kNeoStreamBlockSize = 1024;

// One slot of the block pool.
struct CNeoStreamBlock {
  uint32_t fInUse = 0;             // non-zero while a stream holds the block
  uint8_t fKind = 0;               // kNeoReadBlock or kNeoWriteBlock
  CNeoContainerStream* fOwner = nullptr;
  uint32_t fFill = 0;              // fill position, 0 to 1024
  uint8_t fData[kNeoStreamBlockSize] = {};
};
constexpr uint8_t kNeoWriteBlock = 0;
constexpr uint8_t kNeoReadBlock = 1;

CNeoStreamBlock* NeoTakeStreamBlock(CNeoContainerStream* stream, uint8_t kind);
void NeoReleaseStreamBlock(CNeoStreamBlock* block);
// The pool's slot (0 or 1), for tests.
const CNeoStreamBlock& NeoStreamBlockSlot(int slot);

class CNeoStream {
 public:
  CNeoStream() = default;
  CNeoStream(const CNeoStream&) = delete;
  CNeoStream& operator=(const CNeoStream&) = delete;
  virtual ~CNeoStream() = default;

  virtual void close() {}
  virtual void flush(bool /*flushVolume*/) {}
  virtual OSType getFileCreator() const { return 0; }
  virtual uint32_t getLength() const { return fLength; }
  virtual uint32_t getMark() const { return fMark; }
  virtual OSType getStreamType() const = 0;
  virtual OSType getFileType() const { return 0; }
  virtual bool isOpen() const { return true; }
  virtual bool isUnbounded() const { return false; }
  virtual void setFileCreator(OSType) {}
  virtual void setLength(uint32_t length, bool setEOF);
  virtual void setMark(uint32_t mark);
  virtual void setFileType(OSType);

  // Reads `count` bytes of bit fields; answers count.
  virtual int32_t readBitFields(void* buffer, int32_t count, NeoTag tag);
  // A block of `length` bytes at `mark`: a Handle when asHandle, else a Ptr;
  // nil (and length 0) for mark 0 or length 0.
  virtual void* readBlock(uint32_t mark, int32_t& length, bool asHandle, NeoTag tag);
  virtual bool readBoolean(NeoTag tag);
  virtual uint8_t readChar(NeoTag tag);
  virtual void readChunk(void* buffer, int32_t count, NeoTag tag) = 0;
  virtual double readDouble(NeoTag tag);
  virtual float readFloat(NeoTag tag);
  virtual int32_t readLong(NeoTag tag);
  // Reads `count` longs in a row, as that many readLong calls would.
  virtual void readLongs(int32_t* values, int32_t count, NeoTag tag);
  virtual double readExtended(NeoTag tag);
  // Reads a length-prefixed string into a buffer of aMaxLength bytes.
  virtual void readString(unsigned char* string, int32_t aMaxLength, NeoTag tag);
  virtual void beginReadObject(CNeoPersist* object, NeoTag tag);
  virtual int16_t readShort(NeoTag tag);
  virtual void readBuffer(void* buffer, int32_t count, NeoTag tag);

  virtual void writeBitFields(const void* buffer, int32_t count, NeoTag tag);
  virtual void writeBlock(const void* data, uint32_t mark, int32_t length, NeoTag tag);
  virtual void writeBoolean(bool value, NeoTag tag);
  virtual void writeChar(uint8_t value, NeoTag tag);
  virtual void writeChunk(const void* buffer, int32_t count, NeoTag tag) = 0;
  virtual void writeDouble(double value, NeoTag tag);
  virtual void writeFloat(float value, NeoTag tag);
  virtual void writeLong(int32_t value, NeoTag tag);
  virtual void writeExtended(double value, NeoTag tag);
  virtual void writeString(const unsigned char* string, int32_t aMaxLength, NeoTag tag);
  virtual void beginWriteObject(CNeoPersist* object, NeoTag tag);
  virtual void writeShort(int16_t value, NeoTag tag);
  virtual void writeBuffer(const void* buffer, int32_t count, NeoTag tag);

  // The format under which `getFileLength` of every persistent class
  // answers; set just before asking an object for its length.
  static CNeoFormat* getCurrentFormat() {
    NEO_ASSERT(FCurrentFormat);
    return FCurrentFormat;
  }
  static void setCurrentFormat(CNeoFormat* format) { FCurrentFormat = format; }

  uint32_t fMark = 0;
  uint32_t fLength = 0;
  CNeoFormat* fInputFormat = nullptr;
  CNeoFormat* fOutputFormat = nullptr;

  static CNeoFormat* FCurrentFormat;
};

// Makes a format current for the length questions of one scope and clears
// it again (also when a failure passes through).
class CNeoFormatScope {
 public:
  explicit CNeoFormatScope(CNeoFormat* format) { CNeoStream::setCurrentFormat(format); }
  ~CNeoFormatScope() { CNeoStream::setCurrentFormat(nullptr); }
  CNeoFormatScope(const CNeoFormatScope&) = delete;
  CNeoFormatScope& operator=(const CNeoFormatScope&) = delete;
};

// A stream over one database container, read and written through two
// block buffers borrowed from the pool.
class CNeoContainerStream : public CNeoStream {
 public:
  explicit CNeoContainerStream(CNeoFileSpace* database);
  ~CNeoContainerStream() override;

  void close() override;
  void flush(bool flushVolume) override;
  OSType getFileCreator() const override { return fFileCreator; }
  OSType getFileType() const override { return fFileType; }
  void setFileCreator(OSType code) override { fFileCreator = code; }
  void setFileType(OSType code) override { fFileType = code; }
  void setMark(uint32_t mark) override;

  virtual void create() = 0;
  virtual bool exists() const = 0;
  virtual int32_t getEOF() const = 0;
  virtual const FSSpec& getFileSpec() const = 0;
  virtual void getName(Str255 name) const = 0;
  virtual void getFileName(Str255 name) const = 0;
  virtual bool isReadOnly() const { return fReadOnly; }
  virtual void open(int8_t permission) = 0;
  virtual void setFileSpec(const FSSpec& spec) = 0;
  virtual void setName(ConstStr255Param name) = 0;
  // Transfer at fMark straight to or from the container; fMark unchanged.
  virtual void readRaw(void* buffer, int32_t count) = 0;
  virtual void writeRaw(const void* buffer, int32_t count) = 0;

  // The held block; with create, one is taken from the pool when none is held.
  CNeoStreamBlock* getReadBlock(bool create);
  CNeoStreamBlock* getWriteBlock(bool create);
  void releaseReadBlock();
  void releaseWriteBlock();

  CNeoStreamBlock* fReadBlock = nullptr;
  CNeoStreamBlock* fWriteBlock = nullptr;
  bool fReadOnly = false;
  OSType fFileType = 0;
  OSType fFileCreator = 0;
  CNeoFileSpace* fDatabase = nullptr;
};

// The stream over the data fork of one file.
//
// A stream may be "staged": it then writes a companion file beside its
// target file and `publish` renames that file over the target in
// one step, so that a file being rewritten whole (a new file saved over an
// existing one, a compaction) replaces the old one only when complete.
class CNeoFileStream : public CNeoContainerStream {
 public:
  explicit CNeoFileStream(CNeoFileSpace* database);
  ~CNeoFileStream() override;

  void close() override;
  void flush(bool flushVolume) override;
  // readChunk's common case, without a call: count bytes that lie inside
  // the object's read block are copied from it; a read that takes the
  // block's last bytes lets the block go. False (nothing done) otherwise.
  bool readFromBlock(void* buffer, int32_t count) {
    return withBlockBytes(count, [&](const uint8_t* bytes) { std::memcpy(buffer, bytes, size_t(count)); });
  }
  // The same, handing the block's bytes to `use` in place.
  template <class Use>
  bool withBlockBytes(int32_t count, Use&& use) {
    CNeoStreamBlock* block = fReadBlock;
    if (!block || count <= 0) return false;
    const uint32_t p = block->fFill;
    if (p + uint32_t(count) > uint32_t(kNeoStreamBlockSize) || uint64_t(fMark) + uint64_t(count) > fLength)
      return false;
    use(block->fData + p);
    block->fFill = p + uint32_t(count);
    fMark += uint32_t(count);
    if (block->fFill == uint32_t(kNeoStreamBlockSize)) releaseReadBlock();
    return true;
  }
  OSType getFileCreator() const override;
  OSType getFileType() const override;
  OSType getStreamType() const override { return kNeoFileStreamType; }
  bool isOpen() const override { return fRefNum != 0; }
  void setFileCreator(OSType code) override;
  void setFileType(OSType code) override;
  void setLength(uint32_t length, bool setEOF) override;
  // As the container's, but the write block's bytes only join the write
  // queue.
  void setMark(uint32_t mark) override;

  int32_t readBitFields(void* buffer, int32_t count, NeoTag tag) override;
  void* readBlock(uint32_t mark, int32_t& length, bool asHandle, NeoTag tag) override;
  uint8_t readChar(NeoTag tag) override;
  void readChunk(void* buffer, int32_t count, NeoTag tag) override;
  double readDouble(NeoTag tag) override;
  float readFloat(NeoTag tag) override;
  int32_t readLong(NeoTag tag) override;
  // Reads count bytes at the mark through the read-ahead window without
  // moving the mark: a look at a record's first bytes before the record is
  // read whole.
  void peekChunk(void* buffer, int32_t count);
  void readLongs(int32_t* values, int32_t count, NeoTag tag) override;
  double readExtended(NeoTag tag) override;
  void readString(unsigned char* string, int32_t aMaxLength, NeoTag tag) override;
  void beginReadObject(CNeoPersist* object, NeoTag tag) override;
  int16_t readShort(NeoTag tag) override;
  void readBuffer(void* buffer, int32_t count, NeoTag tag) override;

  void writeBitFields(const void* buffer, int32_t count, NeoTag tag) override;
  void writeBlock(const void* data, uint32_t mark, int32_t length, NeoTag tag) override;
  void writeChar(uint8_t value, NeoTag tag) override;
  void writeChunk(const void* buffer, int32_t count, NeoTag tag) override;
  void writeDouble(double value, NeoTag tag) override;
  void writeFloat(float value, NeoTag tag) override;
  void writeLong(int32_t value, NeoTag tag) override;
  void writeExtended(double value, NeoTag tag) override;
  void writeString(const unsigned char* string, int32_t aMaxLength, NeoTag tag) override;
  void beginWriteObject(CNeoPersist* object, NeoTag tag) override;
  void writeShort(int16_t value, NeoTag tag) override;
  void writeBuffer(const void* buffer, int32_t count, NeoTag tag) override;

  void create() override;
  bool exists() const override;
  int32_t getEOF() const override;
  const FSSpec& getFileSpec() const override { return fSpec; }
  void getName(Str255 name) const override;
  void getFileName(Str255 name) const override { getName(name); }
  void open(int8_t permission) override;
  void setFileSpec(const FSSpec& spec) override;
  void setName(ConstStr255Param name) override;
  void readRaw(void* buffer, int32_t count) override;
  void writeRaw(const void* buffer, int32_t count) override;

  // Staging (see the class comment).
  void setStaged(bool staged) { fStaged = staged; }
  bool isStaged() const { return fStaged; }
  // The file the stream reads and writes: the companion file while staged.
  FSSpec getPhysicalSpec() const;
  // Makes everything written durable and renames the companion file over
  // the target file; the stream stays open on it.
  void publish();
  // Closes the stream and deletes an unpublished companion file.
  void discardStaged();
  // Copies the whole file of `source` into this open stream's file.
  void copyFileFrom(CNeoFileStream& source);

  int16_t getRefNum() const { return fRefNum; }

  // Commit writes of a file rewritten in place. Between begin and finish
  // every byte the stream hands to the file, and every change of its end,
  // is held in memory (reads see them laid over the file); finish writes
  // them under the rollback journal (NeoJournal.h): the old bytes of every
  // range about to be overwritten, of a range about to be cut off, the old
  // length and header, and the header and length the commit writes go to
  // the journal, made durable; then the commit's mark takes the place of
  // the header's format version, made durable (it names the commit for
  // the journal, and marks the file torn for a reader that has no
  // journal); the bytes from `headerSpace` on are written in file order, made durable,
  // then the header bytes below it, made durable; the file is cut only
  // after that, and the journal deleted. A failure on the way writes the
  // journal's bytes back, so the file is as before the commit, and keeps
  // the held bytes for the next finish; when even that fails, the journal
  // stays beside the file and the next finish or open rolls back first.
  //
  // Bytes placed past the file's old end are not held: they cover nothing
  // the file held, so they may reach the file before the commit's end.
  // They are gathered (up to FGatherLimit bytes) and written in file order,
  // extents at most FRunGap apart joined into one write of up to
  // kRunWrite bytes with the zeros between them (one gathered write from
  // the extents and a shared block of zeros, FSWriteGather: the run is
  // never copied together in memory); where bytes this commit wrote
  // already lie between them (up to kWrittenGapFactor times FRunGap), the
  // run is read from the file in one call and written back with the
  // extents laid over it. Before the first
  // of them the journal is written (the whole old file when it is small,
  // else the old bytes of the ranges held so far, the old length and
  // header) and then the mark, so that a crash at any point cuts them off
  // again; when the commit then holds ranges that journal lacks, a complete
  // one replaces it in one step (NeoReplaceJournal) before the first byte
  // over old content, else the journal is sealed with the header the
  // commit writes (NeoSealJournal). A failure
  // reads them back into the held bytes before the file is rolled back.
  void beginCommitWrites();
  // Writes new records past the file's old end ahead of a commit (a long
  // add that would otherwise hold them all in memory until its commit):
  // begin takes the commit lock at once, or answers false and does nothing
  // when another opening reads the file (nothing waits for it), when the
  // file is read-only or staged, or when a failed commit left a rollback
  // owed or bytes lost; else the stream holds writes as in a commit and
  // answers true. What is written between begin and end follows the
  // commit's rules above (the bytes past the old end reach the file after
  // the journal and the mark; those below it are held). end passes the
  // written bytes to the file and lets other openings in again: the file
  // then carries the mark and its journal until the commit ends, and a
  // read-only opening reads the committed file, the journal laid over it.
  // A failure of end has put the bytes back into the held ones and the file
  // back to its old state, as a failing commit does.
  bool beginEarlyWrites();
  void endEarlyWrites();
  // The first byte past the file's old end (and the header's space) while
  // writes are held: where written bytes go to the file before the commit.
  uint32_t pastOldEnd() const { return fDirect ? fDirectFrom : UINT32_MAX; }
  bool isHoldingWrites() const { return fHolding; }
  bool hasHeldWrites() const;
  void finishCommitWrites(uint32_t headerSpace);
  // Lets other openings of the file in again after a commit, unless the
  // file is not yet back in a committed state (bytes of a failed commit
  // still in it, or a rollback owed).
  void settleCommitLock();
  // Drops bytes written but not yet passed to the file, and those held for
  // a commit (after a failed commit, closing must not complete part of it).
  void discardPendingWrites();

  // Locks between processes (and between openings in one process), on
  // bytes past the end of any database file: a read-write opening holds
  // the writer's byte for as long as it is open, and a second one is
  // refused at once with opWrErr; every opening holds the reader's byte
  // shared while it is open, and a commit in place (or a rollback) holds it
  // exclusive, after taking the pending byte that keeps new openings out
  // while it waits for those already open to close. An opening or a commit
  // waits at most FBusyWaitMs for another to finish, then fails with
  // fBsyErr. A journal beside the file is hot (rolled back, or laid over
  // the file by a read-only opening) only when no opening holds the
  // writer's byte: one that does has no commit under way.
  static constexpr int64_t kWriterLockAt = int64_t(1) << 31;
  static constexpr int64_t kPendingLockAt = kWriterLockAt + 1;
  static constexpr int64_t kReaderLockAt = kWriterLockAt + 2;
  static int32_t FBusyWaitMs;

  // Sizes of the read cache's window and of the write queue.
  static constexpr uint32_t kMinReadWindow = 2048;
  static constexpr uint32_t kMaxReadWindow = 64 * 1024;
  static constexpr uint32_t kWriteQueueSize = 64 * 1024;
  // A commit's bytes written in one call: extents at most FRunGap apart
  // (the held ones, and the gathered ones past the old end) join one
  // write, their gaps written with the bytes the file holds there; a run
  // ends at kRunWrite bytes. The largest old file the journal keeps whole.
  static uint32_t FRunGap;
  // Between extents past the old end, bytes this commit wrote already are
  // read back and written again with them up to this many times FRunGap.
  static constexpr uint32_t kWrittenGapFactor = 16;
  static constexpr uint32_t kRunWrite = 1024 * 1024;
  static constexpr uint32_t kWholeJournal = 64 * 1024;
  // The bytes past the old end a commit gathers before it writes them.
  static uint32_t FGatherLimit;

 private:
  // Reads `count` bytes at fMark for an object's read-ahead, through the
  // read cache.
  void readAhead(void* buffer, int32_t count);
  // Passes the write queue to the file.
  void drainWrites();
  // Writes at `at` straight to the file (overwrite guard, read cache kept
  // exact).
  void writeToFile(uint32_t at, const void* buffer, int32_t count);
  // Forgets the read cache and the write queue (the file changes).
  void dropBuffers();
  bool cacheCurrent() const;

  FSSpec fSpec;
  int16_t fRefNum = 0;
  bool fStaged = false;

  // Bytes held for a commit (or laid over the file when a read-only
  // opening found a complete journal): extents by offset, none touching
  // another, and the file's length once they are written.
  bool fHolding = false;
  std::map<uint32_t, std::vector<uint8_t>> fHeld;
  uint32_t fHeldLength = 0;
  // A rollback that failed: the journal's image, written back first.
  bool fRollbackOwed = false;
  NeoJournalImage fOwed;
  void holdBytes(uint32_t at, const uint8_t* bytes, uint32_t count);
  // The same for a whole extent, taken over when it lies apart from the
  // held ones (where it overlaps them, the held bytes are the newer).
  void holdExtent(uint32_t at, std::vector<uint8_t>&& bytes);

  // Bytes of a commit from fDirectFrom on while fDirect (past the file's
  // old end, fHeldBase, and the header's space):
  // those in the spans of fWritten (start -> end) are in the file, which
  // ends at fFileEnd and reads zeros elsewhere past the old end; those in
  // fGathered (extents by offset, touching no other extent; newer than
  // the file's bytes where they lie over a span) wait to be written.
  // fEarly is the journal written before the first of them reached the
  // file (fJournaled).
  bool fDirect = false;
  bool fJournaled = false;
  bool fWritesLost = false;  // a failure lost bytes of the commit
  uint32_t fHeldBase = 0;
  uint32_t fDirectFrom = 0;  // the old end, at least the header's space
  uint32_t fFileEnd = 0;
  std::map<uint32_t, std::vector<uint8_t>> fGathered;
  uint32_t fGatheredBytes = 0;
  bool fPuttingGathered = false;  // a failing write's bytes stay in fGathered
  std::map<uint32_t, uint32_t> fWritten;
  NeoJournalImage fEarly;
  // Places bytes past the old end: gathered.
  void putFresh(uint32_t at, const uint8_t* bytes, uint32_t count);
  void gather(uint32_t at, const uint8_t* bytes, uint32_t count);
  // Writes the gathered bytes to the file in runs.
  void putGathered();
  // Whether this commit wrote any byte of [from, to) past the old end.
  bool writtenWithin(uint32_t from, uint32_t to) const;
  // Drops the gathered bytes at and past `length`.
  void cutGathered(uint32_t length);
  void dropGathered();
  // Writes past the old end straight to the file, the journal first: count
  // bytes, or a run of gathered extents and the zeros between them (count
  // bytes in all).
  void putPastEnd(uint32_t at, const uint8_t* bytes, uint32_t count);
  void putPastEnd(uint32_t at, const std::vector<FSWritePiece>& run, uint32_t count);
  void putPastEnd(uint32_t at, uint32_t count, const uint8_t* bytes, const std::vector<FSWritePiece>* run);
  void journalEarly();
  // Calls visit(offset from at, held bytes, count) for each held piece of
  // [at, at + count).
  template <class Visit>
  void forEachHeld(uint32_t at, uint32_t count, Visit&& visit);
  // Copies the held bytes in [at, at + count) into `out`.
  void overlayHeld(uint32_t at, uint8_t* out, uint32_t count);
  // Held bytes in [at, at + count) take the newer ones.
  void patchHeld(uint32_t at, const uint8_t* bytes, uint32_t count);
  // Reads the commit's bytes past the old end back into the held bytes.
  void absorbPastEnd();
  // After a failure: the commit's bytes past the old end go back into the
  // held bytes and the file back to its old state under `image` (the
  // journal in force); when that fails, a rollback is owed.
  void fallBackToHeld(const NeoJournalImage& image);
  void cutHeld(uint32_t length);
  // Reads count bytes at `at` as the stream sees them: the file's bytes
  // (zeros past its end) with the held ones laid over them.
  void readThrough(uint32_t at, void* buffer, uint32_t count);
  // The journal beside the file, at open, holding the reader's lock: a hot
  // one is rolled back (or laid over the file when read-only) when it fits
  // the file torn, dropped when incomplete or when nothing is left to undo,
  // and refused when it belongs to another file or state. False when the
  // rollback's lock is taken by another opening (the open starts again).
  bool recoverJournal(int64_t deadline);
  // A read-only opening reads the file as it was before the commit of
  // `image`: the journal's bytes and old header held over the file.
  void layJournalOver(NeoJournalImage& image);
  // Takes the commit lock if no other opening holds the file now.
  bool tryCommitLock();
  // Takes the reader's lock, waiting at most until `deadline` (steady clock,
  // milliseconds).
  void takeReaderLock(int64_t deadline);
  // Takes the pending and then the reader's lock exclusive.
  void takeCommitLock(int64_t deadline);
  void releaseCommitLock();
  bool fCommitLock = false;  // the pending and the reader's lock held exclusive
  // Writes at `at` straight to the file: count bytes, or pieces (held or
  // gathered bytes and the zeros between them) in one call.
  void putBytes(uint32_t at, const uint8_t* bytes, uint32_t count);
  void putRun(uint32_t at, const std::vector<FSWritePiece>& pieces);
  // Writes the held bytes [from, to) in file order, in runs; the gaps of a
  // run are read from the file below `filledTo` and are zeros past it.
  void putHeld(uint32_t from, uint32_t to, uint32_t filledTo);

  // The window's bytes stand no longer once the file closes.
  void forgetReadAhead() {
    fCacheCount = 0;
    fChangeCounter = nullptr;
  }
  std::unique_ptr<uint8_t[]> fCache;  // kMaxReadWindow bytes once used
  const uint32_t* fChangeCounter = nullptr;  // the file's change count while the window holds bytes
  uint32_t fCacheStart = 0;
  uint32_t fCacheCount = 0;           // 0: nothing cached
  uint32_t fCacheChanges = 0;         // the file's change count it stands for
  uint32_t fWindow = kMinReadWindow;

  std::unique_ptr<uint8_t[]> fQueue;  // kWriteQueueSize bytes once used
  uint32_t fQueueStart = 0;
  uint32_t fQueueCount = 0;
};

// Checks that a record read or written does not run past its own length.
class CNeoExtentCheck {
 public:
  CNeoExtentCheck(CNeoStream& stream, bool forWriting, const CNeoPersist& object);
  void check() const;

 private:
  CNeoStream& fStream;
  uint32_t fMark;
  uint32_t fLength;  // 0 = no check
};
