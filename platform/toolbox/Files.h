// File Manager over POSIX: data forks only, files named by FSSpec (a path),
// open files by 16-bit reference numbers, results as Mac error codes
// (-39 short read, -43 missing file, -34 disk full, -61 write on a file
// opened read-only, -1302 a path that names a folder, device, FIFO or
// socket where a file is wanted).
//
// The logical end of file is kept by this layer for each open file and
// shared by every reference number open on it (same device and inode), so
// that positioning and GetEOF make no system call; this layer's writes and
// SetEOF keep it, whichever reference number they come through.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <string>

enum : int8_t { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : int16_t { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// Fills an FSSpec for a path; fnfErr when the file does not exist
// (the FSSpec is still filled, as for a file about to be created).
OSErr FSMakeFSSpec(const std::string& path, FSSpec* spec);
FSSpec MakeFSSpec(const std::string& path);
bool FSpExists(const FSSpec& spec);

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, int16_t scriptTag = 0);
OSErr FSpDelete(const FSSpec* spec);
// Renames `from` over `to`, replacing it in one step.
OSErr FSpReplace(const FSSpec* from, const FSSpec* to);
// Puts the file `from` in place of `to` (in the same folder), replacing
// nothing but a regular file, and makes the folder's new entry durable:
// into a free name the rename never replaces what another process put
// there meanwhile; over a file the two swap places in one step and what
// came out is deleted when it is a regular file, else put back
// (notAFileErr, `from` keeping its name). A file system without these
// renames gets a look at `to`, then a plain rename.
OSErr FSpRenameIntoPlace(const FSSpec* from, const FSSpec* to);
// Copies the data fork of `from` into a new file `to` (which must not
// exist: dupFNErr) through this layer's reads and writes; a failed copy
// removes what it made of `to`.
OSErr FSpCopyFile(const FSSpec* from, const FSSpec* to);
// Opens a regular file only: a folder answers fnfErr, a device, FIFO or
// socket notAFileErr, and such a node is never opened for real (nor waited
// on: the open does not block).
OSErr FSpOpenDF(const FSSpec* spec, int8_t permission, int16_t* refNum);
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info);

OSErr FSRead(int16_t refNum, int32_t* count, void* buffer);
OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffer);
// One piece of a gathered write: `count` bytes from `bytes`, or `count`
// zeros when `bytes` is nil.
struct FSWritePiece {
  const void* bytes;
  int32_t count;
};
// Writes the pieces one after another at the mark as FSWrite writes them
// joined in one buffer (the same checks, hook, mark, end of file and
// change count, and in *count the bytes written), without joining them:
// a single system call for up to 1024 pieces, zeros written from a shared
// block.
OSErr FSWriteGather(int16_t refNum, const FSWritePiece* pieces, int32_t pieceCount, int32_t* count);
OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t offset);
OSErr GetFPos(int16_t refNum, int32_t* position);
OSErr GetEOF(int16_t refNum, int32_t* logEOF);
OSErr SetEOF(int16_t refNum, int32_t logEOF);
OSErr FSClose(int16_t refNum);
// A count that grows with every write and SetEOF made to the file through
// any reference number open on it: a reader holding copies of the file's
// bytes compares it to know whether they still stand.
OSErr GetFileChangeCount(int16_t refNum, uint32_t* changes);
// Where that count lives, for a reader that compares it often; the address
// stands while the reference number stays open (nil for a bad one).
const uint32_t* GetFileChangeCounter(int16_t refNum);
// Makes everything written to the file durable (the volume flush of the
// original platform, done per file here).
OSErr FSFlushFile(int16_t refNum);
// Makes the entries of the folder holding `spec` durable (a file made in it,
// deleted or renamed survives a power cut as it is now); `spec` itself need
// not exist. A file system that cannot sync a folder counts as done.
OSErr FSpFlushFolder(const FSSpec* spec);
// Advisory locks between processes on a range of bytes of an open file
// (open-file-description locks). A lock belongs to the reference number it
// was taken through: a lock taken through another reference number
// conflicts with it, in this process as in any other, and closing the
// reference number lets its locks go (so does the end of the process). The
// range may lie past the end of the file; locks change no byte of it.
enum class FileLockKind : uint8_t { kNone, kShared, kExclusive };
// Takes, changes (shared to exclusive and back) or lets go of the lock on
// [offset, offset + count) without ever waiting: fBsyErr when a lock held
// through another reference number is in the way (nothing changes then);
// wrPermErr for an exclusive lock through a reference number open
// read-only.
// Taking a lock reads the file's length again (another process may have
// changed it) and counts as a change of the file.
OSErr FSLockRange(int16_t refNum, int64_t offset, int64_t count, FileLockKind kind);
// Whether a lock held through another reference number would keep `kind`
// from being taken on the range now; takes nothing.
OSErr FSRangeLockedByOther(int16_t refNum, int64_t offset, int64_t count, FileLockKind kind, bool* locked);

// Free bytes on the volume that holds the file.
OSErr FSGetVolumeFreeBytes(const FSSpec* spec, int64_t* freeBytes);

// Folders. A directory is named by an FSSpec as a file is.
// Makes a directory (dupFNErr when something of that name exists).
OSErr FSpDirCreate(const FSSpec* spec, int16_t scriptTag = 0);
// Whether the named item exists and is a directory (fnfErr when it does
// not exist).
OSErr FSpGetCatInfo(const FSSpec* spec, bool* isDirectory);
// Renames `from` to `to`; dupFNErr when `to` exists.
OSErr FSpRename(const FSSpec* from, const FSSpec* to);

// The user's configuration folder, where the program keeps its files (the
// one rule of every file it keeps there): $XDG_CONFIG_HOME when it is an
// absolute path, else ".config" in the home folder. The home folder is
// $HOME when it is an absolute path; a relative, empty or missing HOME names
// no folder of its own, and the account's home folder (its passwd entry)
// stands in. Empty when there is none. Nothing is made.
std::string UserConfigBase();
// What standard error tells when the configuration folder is not in the
// folder HOME names (HOME relative, empty or missing, and no absolute
// $XDG_CONFIG_HOME): which folder is used instead, and why; empty when it
// is HOME's, or $XDG_CONFIG_HOME names it.
std::string UserConfigBaseNotice();

// Folder types of FindFolder.
constexpr OSType kPreferencesFolderType = 0x70726566;  // 'pref'
// The folder of a type: 'pref' is the user's configuration folder
// (UserConfigBase), made (with its parents) when `create` is set and it is
// missing. paramErr for other types, fnfErr when there is no such folder or
// it is missing and not to be made.
OSErr FindFolder(OSType folderType, bool create, FSSpec* folder);

// ---- Files shared with other processes ----------------------------------------

// Whether the path names a regular file, following symbolic links: noErr;
// fnfErr when nothing is there (also a link to nothing); notAFileErr for a
// folder, device, FIFO or socket.
OSErr FSpCheckRegularFile(const FSSpec* spec);
// Whether the user may read a file the caller knows to be a regular one:
// it is opened for reading and closed at once, without FSpOpenDF's look at
// what the path names first (a drop asks it of tens of thousands of
// files). noErr, or the system's refusal (permErr).
OSErr FSpCheckReadable(const FSSpec* spec);
// The file a path stands for: the path itself, or, when it is a symbolic
// link, the end of its chain of links (an absolute path). A path that does
// not exist stands for itself; a link whose target is missing stands for
// that target (the file the link names, to be made there); a chain of more
// than 40 links (a loop) answers ioErr.
OSErr FSpResolveLinks(const FSSpec* spec, FSSpec* target);
// Whether two paths name one file (the same device and inode, through
// links: the same path, another path to it, or a hard link). A missing
// path is no file: false.
bool FSpSameFile(const FSSpec* a, const FSSpec* b);

// The descriptor of this process that a path leads to through the
// system's links of open files (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, also at the end of a chain of symbolic links to one):
// its number in *descriptor, also when it is not open (the system then has
// no entry for it: /dev/stdout with standard output closed), else -1 (the
// path names a file of its own). Errors as FSpResolveLinks's (a loop of
// links: ioErr).
OSErr FSpFindProcessDescriptor(const FSSpec* spec, int* descriptor);
// Holds each standard descriptor (0 standard input, 1 standard output, 2
// standard error) that is not open on /dev/null, so that no file the
// program opens later takes its number: what the program says on standard
// error, or writes to /dev/stdout, never lands in a file of its own (an
// archive, a lock file). A held descriptor still counts as not open
// (FSIsDescriptorOpen). The program's entry calls it first.
void HoldClosedStandardDescriptors();
// Ignores the signal (SIGXFSZ) with which the system ends a process whose
// write would pass the file-size limit set for it (ulimit -f, RLIMIT_FSIZE):
// such a write then fails as any failed write does, and is said where it
// happens. A program started from this one still gets every signal at its
// default (SpawnProgram). The program's entry calls it first.
void IgnoreFileSizeLimitSignal();
// How many writes, and lengthenings of files, the file-size limit set for
// the program refused (EFBIG) so far. The calls answer such a refusal with
// ioErr (-36), as any write that fails; a caller that compares the count
// before and after an operation learns that the operation's -36 came from
// the limit.
uint32_t FileSizeLimitRefusals();
// The Mac error of a file call that failed with `error` (an errno value),
// as this file layer gives it: fnfErr, dirNFErr, dskFulErr, permErr, wPrErr,
// bdNamErr (a name or path too long), memFullErr, ioErr (the file-size
// limit's refusal counted, as above) ...
OSErr OSErrFromErrno(int error);
// Whether a descriptor of this process is open (and not merely held by
// HoldClosedStandardDescriptors).
bool FSIsDescriptorOpen(int descriptor);
// Whether bytes can be written to a regular file through an open descriptor
// of this process: noErr; rfNumErr when it is not open, notAFileErr when
// it is no regular file, wrPermErr when it was opened for reading only.
OSErr FSCheckDescriptorWritable(int descriptor);
// Writes `count` bytes through an open descriptor of this process as one
// write through it would: at its offset, or at the end of the file when it
// was opened for appending, its offset left after them; then makes the
// file durable. Refuses as FSCheckDescriptorWritable does, before writing.
// What the file held is kept when the write fails: the bytes that lengthen
// the file go first, and the file is cut back to its length when they
// cannot all be written (a full disk); only then do the bytes that take the
// place of bytes it held (a descriptor opened for reading and writing, not
// at the end) go, into room the file already has.
OSErr FSWriteThroughDescriptor(int descriptor, const void* bytes, int32_t count);

// A new empty file with a short name of its own (".~" 16 hex digits
// ".tmp", 22 bytes whatever the length of the neighbour's name) in the
// folder of `beside`, of the given kind, open for reading and writing.
// While it stays open this process holds it; a file of such a name in that
// folder that provably this layer made (a regular file of this user with
// the file-kind attribute every file of this layer carries) and that no
// process holds and nobody changed for 5 minutes (left by a process that
// ended before renaming it into place) is removed on the way, at most every
// 10 seconds per folder; a person's file that merely has such a name stays.
// Rename it into place before closing it.
OSErr FSpCreateTemporaryBeside(const FSSpec* beside, OSType creator, OSType fileType, FSSpec* temporary,
                               int16_t* refNum);
// Whether a name is one that FSpCreateTemporaryBeside gives.
bool IsTemporaryFileName(const std::string& leaf);
// Puts `count` bytes in place of the file `spec` in one step: they are
// written beside it into a temporary file of its own
// (FSpCreateTemporaryBeside), so that processes writing the same file at
// once never take each other's, made durable, renamed over the file, and
// the folder is made durable after the rename, so that a power loss cannot
// bring the old file back. A reader sees the old file or the new one, never
// a part; on failure the old file stays as it was and the temporary goes.
// The new file keeps the old one's kind (creator and type).
OSErr FSpReplaceContents(const FSSpec* spec, const void* bytes, int32_t count);

// A lock between processes over a file that is replaced by rename (a lock
// on the file itself would stay with the copy renamed away): one process at
// a time holds the lock file beside it (its path plus ".lock", made when
// missing). Nested locks of one process count; another process is waited
// for at most timeoutMs, then fBsyErr. A process that ends releases its
// lock.
OSErr FSpLockBeside(const FSSpec* spec, int32_t timeoutMs);
// Releases one nesting; the lock goes with the last.
void FSpUnlockBeside(const FSSpec* spec);

// Fault injection for tests: a hook asked before every write and flush
// (of a file, and of a folder by FSpFlushFolder), and before a file,
// folder or lock file is made at a path (FSpCreate, FSpDirCreate,
// FSpCreateTemporaryBeside, FSpLockBeside, whose lock file is opened for
// writing even when it exists: a read-only folder refuses all of them); a
// non-zero answer fails that call with that code and nothing is done.
// BeforeOpen is asked before FSpOpenDF opens an existing regular file for
// reading or for writing, and answers an errno value: non-zero, the open
// fails as if the system had refused it so (EACCES: a file whose mode
// refuses the user, as it does every user but root), fsCurPerm falling
// back to reading as it does then.
class FileFaultHook {
 public:
  virtual ~FileFaultHook() = default;
  virtual OSErr BeforeWrite(int16_t refNum) = 0;
  virtual OSErr BeforeFlush(int16_t refNum) = 0;
  virtual OSErr BeforeFolderFlush(const std::string& /*folder*/) { return noErr; }
  virtual OSErr BeforeMake(const std::string& /*path*/) { return noErr; }
  virtual int BeforeOpen(const std::string& /*path*/, bool /*write*/) { return 0; }
};
void SetFileFaultHook(FileFaultHook* hook);
