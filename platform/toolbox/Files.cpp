#include "platform/toolbox/Files.h"

#include "platform/toolbox/FileAccess.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <ctime>
#include <map>
#include <thread>
#include <utility>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// What every reference number open on one file (one device and inode)
// shares: the logical end of file, kept here so that positioning and
// GetEOF need no system call, and a count of the changes made through any
// of them. Only this layer's own writes and SetEOF move the end of file;
// a change made to the file by other means while it is open is not seen.
struct SharedFile {
  int64_t eof = 0;
  uint32_t changes = 0;
  int users = 0;
};
using FileKey = std::pair<dev_t, ino_t>;
std::map<FileKey, SharedFile> gShared;

struct OpenFile {
  int fd = -1;
  bool writable = false;
  int64_t mark = 0;
  SharedFile* shared = nullptr;
  FileKey key{};
};

// Reference numbers are indexes into this table (plus an offset so that
// 0 is never a valid reference number).
constexpr int16_t kFirstRefNum = 100;
std::vector<OpenFile> gFiles;
FileFaultHook* gFaultHook = nullptr;

// What the fault hook answers before a file, folder or lock file is made.
OSErr FaultBeforeMake(const std::string& path) { return gFaultHook ? gFaultHook->BeforeMake(path) : OSErr(noErr); }

OpenFile* Lookup(int16_t refNum) {
  int idx = refNum - kFirstRefNum;
  if (idx < 0 || idx >= int(gFiles.size()) || gFiles[size_t(idx)].fd < 0) return nullptr;
  return &gFiles[size_t(idx)];
}

// Writes the file-size limit refused (FileSizeLimitRefusals).
uint32_t gFileSizeLimitRefusals = 0;

OSErr FromErrno(int e) {
  switch (e) {
    case EFBIG:
      // Said in its own words by whoever learns of it; the code stays that
      // of a failed write.
      ++gFileSizeLimitRefusals;
      return ioErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case ENAMETOOLONG: return bdNamErr;
    case ENOMEM: return memFullErr;
    default: return ioErr;
  }
}

void SetLeafName(FSSpec* spec) {
  auto slash = spec->path.find_last_of('/');
  std::string leaf = slash == std::string::npos ? spec->path : spec->path.substr(slash + 1);
  size_t n = std::min<size_t>(leaf.size(), 255);
  spec->name[0] = uint8_t(n);
  std::memcpy(spec->name + 1, leaf.data(), n);
}

constexpr const char* kTypeAttr = "user.mac.finfo";

// The attribute's 8 bytes: the type, then the creator, each big-endian.
void EncodeKind(const FInfo& info, uint8_t (&raw)[8]) {
  for (int i = 0; i < 4; ++i) {
    raw[i] = uint8_t(info.fdType >> (24 - 8 * i));
    raw[4 + i] = uint8_t(info.fdCreator >> (24 - 8 * i));
  }
}

// The folder part of a path ("." for a bare name).
std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The home folder of the account running the program (its passwd entry);
// empty when it has none that is absolute.
std::string AccountHomeFolder() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size_t(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return std::string();
  return found->pw_dir;
}

// The process's current folder ("." when it cannot be named).
std::string CurrentFolder() {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return ".";
  std::string folder = cwd;
  std::free(cwd);
  return folder;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Enters an open descriptor in the table of reference numbers (closing it
// on failure). Only regular files are entered; the descriptor becomes
// blocking again.
OSErr AdoptOpenFile(int fd, bool writable, int16_t* refNum) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return folder ? fnfErr : notAFileErr;
  }
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size_t slot = 0;
  while (slot < gFiles.size() && gFiles[slot].fd >= 0) ++slot;
  if (slot == gFiles.size()) {
    if (gFiles.size() >= 30000) {
      ::close(fd);
      return tmfoErr;
    }
    gFiles.emplace_back();
  }
  const FileKey key{st.st_dev, st.st_ino};
  auto [it, added] = gShared.try_emplace(key);
  if (added) it->second.eof = st.st_size;
  ++it->second.users;
  gFiles[slot] = OpenFile{fd, writable, 0, &it->second, key};
  *refNum = int16_t(kFirstRefNum + int(slot));
  return noErr;
}

}  // namespace

OSErr OSErrFromErrno(int error) { return FromErrno(error); }

OSErr FSMakeFSSpec(const std::string& path, FSSpec* spec) {
  if (!spec || path.empty()) return paramErr;
  spec->path = path;
  spec->vRefNum = 0;
  spec->parID = 0;
  SetLeafName(spec);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
  return noErr;
}

FSSpec MakeFSSpec(const std::string& path) {
  FSSpec s;
  FSMakeFSSpec(path, &s);
  return s;
}

bool FSpExists(const FSSpec& spec) {
  struct stat st;
  return ::stat(spec.path.c_str(), &st) == 0;
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, int16_t) {
  if (!spec || spec->path.empty()) return paramErr;
  if (OSErr e = FaultBeforeMake(spec->path)) return e;
  int fd = ::open(spec->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return FromErrno(errno);
  ::close(fd);
  FInfo info{fileType, creator, 0};
  FSpSetFInfo(spec, &info);
  return noErr;
}

OSErr FSpDelete(const FSSpec* spec) {
  if (!spec) return paramErr;
  if (::unlink(spec->path.c_str()) != 0) return FromErrno(errno);
  return noErr;
}

OSErr FSpReplace(const FSSpec* from, const FSSpec* to) {
  if (!from || !to) return paramErr;
  if (::rename(from->path.c_str(), to->path.c_str()) != 0) return FromErrno(errno);
  return noErr;
}

OSErr FSpRenameIntoPlace(const FSSpec* from, const FSSpec* to) {
  if (!from || !to || from->path.empty() || to->path.empty()) return paramErr;
  const char* source = from->path.c_str();
  const char* target = to->path.c_str();
  // Into a free name, never replacing anything put there meanwhile.
  if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return FSpFlushFolder(to);
  int error = errno;
  if (error == EEXIST) {
    // Something is there: the two swap places in one step and what came
    // out is looked at; anything but a regular file goes back.
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
      struct stat out;
      if (::lstat(source, &out) == 0 && !S_ISREG(out.st_mode)) {
        (void)::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_EXCHANGE);
        return notAFileErr;
      }
      (void)::unlink(source);
      return FSpFlushFolder(to);
    }
    error = errno;
  }
  if (error != EINVAL && error != ENOSYS) return FromErrno(error);
  // A file system without these renames: a look, then a plain rename.
  struct stat there;
  if (::lstat(target, &there) == 0 && !S_ISREG(there.st_mode)) return notAFileErr;
  if (::rename(source, target) != 0) return FromErrno(errno);
  return FSpFlushFolder(to);
}

OSErr FSpOpenDF(const FSSpec* spec, int8_t permission, int16_t* refNum) {
  if (!spec || !refNum) return paramErr;
  *refNum = 0;
  // A node that is not a regular file is refused before it is opened:
  // opening a device may act on it, and a FIFO would wait for a peer.
  if (OSErr err = FSpCheckRegularFile(spec)) return err == notAFileErr && IsFolder(spec->path) ? OSErr(fnfErr) : err;
  bool wantWrite = permission == fsWrPerm || permission == fsRdWrPerm || permission == fsCurPerm;
  // Never blocking, in case the path was swapped for another node since.
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const auto openFor = [&](bool write) {
    if (const int refused = gFaultHook ? gFaultHook->BeforeOpen(spec->path, write) : 0) {
      errno = refused;
      return -1;
    }
    return ::open(spec->path.c_str(), (write ? O_RDWR : O_RDONLY) | kFlags);
  };
  int fd = openFor(wantWrite);
  if (fd < 0 && wantWrite && permission == fsCurPerm && (errno == EACCES || errno == EROFS)) {
    wantWrite = false;
    fd = openFor(false);
  }
  if (fd < 0) return FromErrno(errno);
  return AdoptOpenFile(fd, wantWrite, refNum);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info) {
  if (!spec || !info) return paramErr;
  if (!FSpExists(*spec)) return fnfErr;
  *info = FInfo{};
  uint8_t raw[8];
  if (::getxattr(spec->path.c_str(), kTypeAttr, raw, sizeof raw) == sizeof raw) {
    info->fdType = (OSType(raw[0]) << 24) | (OSType(raw[1]) << 16) | (OSType(raw[2]) << 8) | raw[3];
    info->fdCreator = (OSType(raw[4]) << 24) | (OSType(raw[5]) << 16) | (OSType(raw[6]) << 8) | raw[7];
  }
  return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info) {
  if (!spec || !info) return paramErr;
  uint8_t raw[8];
  EncodeKind(*info, raw);
  // File kinds are a convenience on this platform: a file system without
  // extended attributes keeps the file without them.
  ::setxattr(spec->path.c_str(), kTypeAttr, raw, sizeof raw, 0);
  return noErr;
}

OSErr FSRead(int16_t refNum, int32_t* count, void* buffer) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (!count || *count < 0) return paramErr;
  int32_t want = *count, got = 0;
  auto* out = static_cast<char*>(buffer);
  while (got < want) {
    ssize_t n = ::pread(f->fd, out + got, size_t(want - got), f->mark);
    if (n < 0) {
      if (errno == EINTR) continue;
      *count = got;
      return ioErr;
    }
    if (n == 0) break;
    got += int32_t(n);
    f->mark += n;
  }
  *count = got;
  return got < want ? eofErr : noErr;
}

OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffer) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (!count || *count < 0) return paramErr;
  if (!f->writable) {
    *count = 0;
    return wrPermErr;
  }
  if (gFaultHook) {
    if (OSErr e = gFaultHook->BeforeWrite(refNum)) {
      *count = 0;
      return e;
    }
  }
  int32_t want = *count, put = 0;
  auto* in = static_cast<const char*>(buffer);
  while (put < want) {
    ssize_t n = ::pwrite(f->fd, in + put, size_t(want - put), f->mark);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    put += int32_t(n);
    f->mark += n;
  }
  const int e = errno;
  if (put > 0) {
    ++f->shared->changes;
    f->shared->eof = std::max(f->shared->eof, f->mark);
  }
  *count = put;
  return put < want ? FromErrno(e) : OSErr(noErr);
}

OSErr FSWriteGather(int16_t refNum, const FSWritePiece* pieces, int32_t pieceCount, int32_t* count) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (!count || pieceCount < 0 || (pieceCount && !pieces)) return paramErr;
  int64_t total = 0;
  for (int32_t i = 0; i < pieceCount; ++i) {
    if (pieces[i].count < 0) return paramErr;
    total += pieces[i].count;
  }
  if (total > INT32_MAX) return paramErr;
  if (!f->writable) {
    *count = 0;
    return wrPermErr;
  }
  if (gFaultHook) {
    if (OSErr e = gFaultHook->BeforeWrite(refNum)) {
      *count = 0;
      return e;
    }
  }
  // Zeros come from one block, as many times as a piece needs.
  static const char kZeros[64 * 1024] = {};
  std::vector<iovec> vectors;
  vectors.reserve(size_t(pieceCount));
  for (int32_t i = 0; i < pieceCount; ++i) {
    if (pieces[i].bytes) {
      if (pieces[i].count)
        vectors.push_back({const_cast<void*>(pieces[i].bytes), size_t(pieces[i].count)});
      continue;
    }
    for (int32_t left = pieces[i].count; left > 0;) {
      const int32_t n = std::min<int32_t>(left, int32_t(sizeof kZeros));
      vectors.push_back({const_cast<char*>(kZeros), size_t(n)});
      left -= n;
    }
  }
  const int32_t want = int32_t(total);
  int32_t put = 0;
  size_t next = 0;  // the first vector not written whole
  int e = 0;
  while (put < want) {
    const int batch = int(std::min<size_t>(vectors.size() - next, IOV_MAX));
    ssize_t n = ::pwritev(f->fd, vectors.data() + next, batch, f->mark);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      e = n < 0 ? errno : EIO;
      break;
    }
    put += int32_t(n);
    f->mark += n;
    // Past the vectors written whole; a vector written in part goes on
    // from where the write stopped.
    while (n > 0 && size_t(n) >= vectors[next].iov_len) n -= ssize_t(vectors[next++].iov_len);
    if (n > 0) {
      vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + n;
      vectors[next].iov_len -= size_t(n);
    }
  }
  if (put > 0) {
    ++f->shared->changes;
    f->shared->eof = std::max(f->shared->eof, f->mark);
  }
  *count = put;
  return put < want ? FromErrno(e) : OSErr(noErr);
}

OSErr GetEOF(int16_t refNum, int32_t* logEOF) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (!logEOF) return paramErr;
  if (f->shared->eof > INT32_MAX) return ioErr;
  *logEOF = int32_t(f->shared->eof);
  return noErr;
}

OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t offset) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  const int64_t eof = f->shared->eof;
  if (eof > INT32_MAX) return ioErr;
  int64_t target;
  switch (posMode) {
    case fsAtMark: return noErr;
    case fsFromStart: target = offset; break;
    case fsFromLEOF: target = eof + offset; break;
    case fsFromMark: target = f->mark + offset; break;
    default: return paramErr;
  }
  if (target < 0) return posErr;
  if (target > eof) {
    f->mark = eof;
    return eofErr;
  }
  f->mark = target;
  return noErr;
}

OSErr GetFPos(int16_t refNum, int32_t* position) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  *position = int32_t(f->mark);
  return noErr;
}

OSErr SetEOF(int16_t refNum, int32_t logEOF) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (logEOF < 0) return paramErr;
  if (!f->writable) return wrPermErr;
  if (gFaultHook) {
    if (OSErr e = gFaultHook->BeforeWrite(refNum)) return e;
  }
  if (::ftruncate(f->fd, logEOF) != 0) return FromErrno(errno);
  ++f->shared->changes;
  f->shared->eof = logEOF;
  if (f->mark > logEOF) f->mark = logEOF;
  return noErr;
}

OSErr FSClose(int16_t refNum) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  int rc = ::close(f->fd);
  if (--f->shared->users == 0) gShared.erase(f->key);
  *f = OpenFile{};
  return rc == 0 ? noErr : ioErr;
}

OSErr GetFileChangeCount(int16_t refNum, uint32_t* changes) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (!changes) return paramErr;
  *changes = f->shared->changes;
  return noErr;
}

const uint32_t* GetFileChangeCounter(int16_t refNum) {
  OpenFile* f = Lookup(refNum);
  return f ? &f->shared->changes : nullptr;
}

OSErr FSFlushFile(int16_t refNum) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (gFaultHook) {
    if (OSErr e = gFaultHook->BeforeFlush(refNum)) return e;
  }
  if (f->writable && ::fsync(f->fd) != 0) return FromErrno(errno);
  return noErr;
}

OSErr FSGetVolumeFreeBytes(const FSSpec* spec, int64_t* freeBytes) {
  if (!spec || !freeBytes) return paramErr;
  const std::string dir = FolderOfPath(spec->path);
  struct statvfs vfs;
  if (::statvfs(dir.c_str(), &vfs) != 0) return FromErrno(errno);
  *freeBytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
  return noErr;
}

void SetFileFaultHook(FileFaultHook* hook) { gFaultHook = hook; }

namespace {
struct flock LockRecord(int64_t offset, int64_t count, FileLockKind kind) {
  struct flock lock {};
  lock.l_type = kind == FileLockKind::kExclusive ? F_WRLCK : kind == FileLockKind::kShared ? F_RDLCK : F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = off_t(offset);
  lock.l_len = off_t(count);
  lock.l_pid = 0;  // open-file-description locks name no process
  return lock;
}
}  // namespace

OSErr FSLockRange(int16_t refNum, int64_t offset, int64_t count, FileLockKind kind) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (offset < 0 || count <= 0) return paramErr;
  if (kind == FileLockKind::kExclusive && !f->writable) return wrPermErr;
  struct flock lock = LockRecord(offset, count, kind);
  // F_OFD_SETLK never waits: a conflicting lock answers at once.
  while (::fcntl(f->fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? OSErr(fBsyErr) : FromErrno(errno);
  }
  // Another process may have changed the file before the lock was granted:
  // its length is read again, and readers holding copies of its bytes see
  // a change.
  struct stat st;
  if (kind != FileLockKind::kNone && ::fstat(f->fd, &st) == 0) {
    f->shared->eof = st.st_size;
    ++f->shared->changes;
  }
  return noErr;
}

OSErr FSRangeLockedByOther(int16_t refNum, int64_t offset, int64_t count, FileLockKind kind, bool* locked) {
  OpenFile* f = Lookup(refNum);
  if (!f) return rfNumErr;
  if (offset < 0 || count <= 0 || !locked || kind == FileLockKind::kNone) return paramErr;
  struct flock lock = LockRecord(offset, count, kind);
  if (::fcntl(f->fd, F_OFD_GETLK, &lock) != 0) return FromErrno(errno);
  *locked = lock.l_type != F_UNLCK;
  return noErr;
}

OSErr FSpFlushFolder(const FSSpec* spec) {
  if (!spec || spec->path.empty()) return paramErr;
  const std::string folder = FolderOfPath(spec->path);
  if (gFaultHook) {
    if (OSErr e = gFaultHook->BeforeFolderFlush(folder)) return e;
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL) return FromErrno(error);
  return noErr;
}

OSErr FSpDirCreate(const FSSpec* spec, int16_t) {
  if (!spec || spec->path.empty()) return paramErr;
  if (OSErr e = FaultBeforeMake(spec->path)) return e;
  if (::mkdir(spec->path.c_str(), 0777) != 0) return FromErrno(errno);
  return noErr;
}

OSErr FSpGetCatInfo(const FSSpec* spec, bool* isDirectory) {
  if (!spec || spec->path.empty()) return paramErr;
  struct stat st;
  if (::stat(spec->path.c_str(), &st) != 0) return FromErrno(errno);
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return noErr;
}

OSErr FSpRename(const FSSpec* from, const FSSpec* to) {
  if (!from || !to) return paramErr;
  if (FSpExists(*to)) return dupFNErr;
  if (::rename(from->path.c_str(), to->path.c_str()) != 0) return FromErrno(errno);
  return noErr;
}

namespace {

// HOME when it names a folder of its own (an absolute path), else empty.
std::string AbsoluteHome() {
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) : std::string();
}

// $XDG_CONFIG_HOME when it is an absolute path (the XDG rules ignore a
// relative one), else empty.
std::string AbsoluteXdgConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  return xdg && xdg[0] == '/' ? std::string(xdg) : std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string UserConfigBase() {
  if (std::string xdg = AbsoluteXdgConfigHome(); !xdg.empty()) return WithoutTrailingSlashes(std::move(xdg));
  // A relative HOME would name another folder from every folder the program
  // is started in, and a missing one none: the account's home folder stands
  // in, as the XDG rules' base does.
  std::string home = AbsoluteHome();
  if (home.empty()) home = AccountHomeFolder();
  if (home.empty()) return std::string();
  home = WithoutTrailingSlashes(std::move(home));
  return (home == "/" ? std::string() : home) + "/.config";
}

std::string UserConfigBaseNotice() {
  if (!AbsoluteXdgConfigHome().empty() || !AbsoluteHome().empty()) return std::string();
  const char* home = std::getenv("HOME");
  const std::string why = !home                ? std::string("HOME is not set")
                          : home[0] == '\0'    ? std::string("HOME is empty")
                                               : "HOME (" + std::string(home) + ") is not an absolute path";
  const std::string base = UserConfigBase();
  if (base.empty()) return why + ", and the account has no home folder: the program has no folder for its files";
  return why + ": the program keeps its files in the account's home folder, under " + base;
}

OSErr FindFolder(OSType folderType, bool create, FSSpec* folder) {
  if (folder && folderType == kTemporaryFolderType) return kNoTemporaryFolderErr;
  if (!folder || folderType != kPreferencesFolderType) return paramErr;
  const std::string path = UserConfigBase();
  if (path.empty()) return fnfErr;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (!create) return fnfErr;
    // Makes each missing folder along the path.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
      std::string part = at == std::string::npos ? path : path.substr(0, at);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FromErrno(errno);
      if (at == std::string::npos) break;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    return dirNFErr;
  }
  return FSMakeFSSpec(path, folder);
}

OSErr FSpIsLocked(const FSSpec* spec, bool* locked) {
  if (!spec || !locked) return paramErr;
  *locked = false;
  struct stat st;
  if (::stat(spec->path.c_str(), &st) != 0) return errno == ENOENT ? OSErr(noErr) : FromErrno(errno);
  *locked = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return noErr;
}

OSErr FSpListFolderFiles(const FSSpec* folder, std::vector<std::string>* names) {
  if (!folder || !names) return paramErr;
  names->clear();
  struct stat st;
  if (::stat(folder->path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return dirNFErr;
  DIR* dir = ::opendir(folder->path.c_str());
  if (!dir) return FromErrno(errno);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat item;
    if (::stat((folder->path + "/" + name).c_str(), &item) == 0 && S_ISREG(item.st_mode)) names->push_back(name);
  }
  ::closedir(dir);
  std::sort(names->begin(), names->end());
  return noErr;
}

OSErr FSpCopyAccess(const FSSpec* from, const FSSpec* to) {
  if (!from || !to) return paramErr;
  struct stat st;
  if (::stat(from->path.c_str(), &st) != 0) return FromErrno(errno);
  if (::chmod(to->path.c_str(), st.st_mode & 07777) != 0) return FromErrno(errno);
  return noErr;
}

OSErr FSpCopyFile(const FSSpec* from, const FSSpec* to) {
  if (!from || !to) return paramErr;
  FInfo info;
  if (OSErr err = FSpGetFInfo(from, &info)) return err;
  int16_t source = 0;
  if (OSErr err = FSpOpenDF(from, fsRdPerm, &source)) return err;
  OSErr err = FSpCreate(to, info.fdCreator, info.fdType);
  if (err != noErr) {
    FSClose(source);
    return err;
  }
  int16_t target = 0;
  err = FSpOpenDF(to, fsRdWrPerm, &target);
  char buffer[65536];
  while (err == noErr) {
    int32_t count = int32_t(sizeof buffer);
    OSErr readErr = FSRead(source, &count, buffer);
    if (readErr != noErr && readErr != eofErr) {
      err = readErr;
      break;
    }
    if (count > 0) err = FSWrite(target, &count, buffer);
    if (readErr == eofErr || count == 0) break;
  }
  FSClose(source);
  if (target) {
    OSErr closeErr = FSClose(target);
    if (err == noErr) err = closeErr;
  }
  if (err != noErr) FSpDelete(to);
  return err;
}

namespace {
// Seam: no injected file faults.
const SeamReset kFileFaultSeam(kToolboxSeams, [] { gFaultHook = nullptr; });
}  // namespace

// ---- files shared with other processes --------------------------------------------

namespace {

// Takes the whole-file write lock of an open-file-description lock on the
// descriptor without waiting: it belongs to this open of the file, so it
// goes when the descriptor is closed or the process ends.
bool TryLockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

constexpr const char kTemporaryPrefix[] = ".~";
constexpr const char kTemporarySuffix[] = ".tmp";
constexpr size_t kTemporaryDigits = 16;

std::string NewTemporaryLeaf() {
  uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
    static uint64_t counter = 0;
    value = (uint64_t(::getpid()) << 32) ^ uint64_t(::time(nullptr)) ^ (++counter * 0x9E3779B97F4A7C15ull);
  }
  char digits[kTemporaryDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return std::string(kTemporaryPrefix) + digits + kTemporarySuffix;
}

// How long a temporary file that no process holds is left alone: a writer
// that ended before renaming its file into place left it, and a file this
// new may be one a person is looking at.
constexpr time_t kStaleTemporarySeconds = 5 * 60;

// Whether a file of a temporary file's name is provably one this layer made
// and its writer left behind: a regular file of this user, carrying the
// file kind this layer gives every file it makes (an extended attribute no
// other program writes), unchanged for kStaleTemporarySeconds. A person's
// file that merely has such a name lacks the attribute and stays.
bool IsLeftTemporary(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  uint8_t raw[8];
  if (::fgetxattr(fd, kTypeAttr, raw, sizeof raw) != ssize_t(sizeof raw)) return false;
  return ::time(nullptr) - st.st_mtime >= kStaleTemporarySeconds;
}

// Whether an entry of the folder is a file a writer kept beside one of
// its temporary files, named after it: the temporary's name, '-', then
// anything (a database's rollback journal, "<name>-journal"). It answers
// the temporary's name, empty for any other entry.
std::string TemporaryOfCompanion(const std::string& leaf) {
  constexpr size_t length = sizeof kTemporaryPrefix - 1 + kTemporaryDigits + sizeof kTemporarySuffix - 1;
  if (leaf.size() <= length + 1 || leaf[length] != '-') return std::string();
  std::string temporary = leaf.substr(0, length);
  return IsTemporaryFileName(temporary) ? temporary : std::string();
}

// Removes the temporary files in the folder that this layer made and no
// process holds (IsLeftTemporary). A file is removed only while this
// process holds its lock and the name still names it. The files its writer
// kept beside it (TemporaryOfCompanion) go with it: they name a file that
// is gone, and nothing else ever opens or removes them.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::map<std::string, std::chrono::steady_clock::time_point> lastSweep;
  const auto now = std::chrono::steady_clock::now();
  auto [at, fresh] = lastSweep.try_emplace(folder, now);
  if (!fresh && now - at->second < std::chrono::seconds(10)) return;
  at->second = now;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  std::vector<std::string> stale;
  std::multimap<std::string, std::string> companions;  // by their temporary's name
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTemporaryFileName(entry->d_name)) {
      stale.emplace_back(entry->d_name);
    } else if (std::string temporary = TemporaryOfCompanion(entry->d_name); !temporary.empty()) {
      companions.emplace(std::move(temporary), entry->d_name);
    }
  }
  for (const std::string& leaf : stale) {
    const int fd = ::openat(dirFd, leaf.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && IsLeftTemporary(fd, held) && TryLockWhole(fd) &&
        ::fstatat(dirFd, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      ::unlinkat(dirFd, leaf.c_str(), 0);
      // Only regular files of this user, never what a link leads to.
      auto [first, last] = companions.equal_range(leaf);
      for (auto it = first; it != last; ++it) {
        struct stat companion;
        if (::fstatat(dirFd, it->second.c_str(), &companion, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(companion.st_mode) && companion.st_uid == ::geteuid())
          ::unlinkat(dirFd, it->second.c_str(), 0);
      }
    }
    ::close(fd);
  }
  ::closedir(dir);
}

struct BesideLock {
  int fd = -1;
  int depth = 0;
};
std::map<std::string, BesideLock> gBesideLocks;

// The standard descriptors that HoldClosedStandardDescriptors found closed
// and holds on /dev/null.
bool gHeldStandardDescriptors[3] = {false, false, false};

// As many links as the system follows in one path, at most.
constexpr int kMaxLinks = 40;

// Moves `path`, a symbolic link of `size` bytes (as lstat gave it), to the
// path it names (a relative one from the link's folder); fnfErr for an
// empty link.
OSErr FollowLink(std::string& path, off_t size) {
  std::vector<char> link(size_t(size > 0 ? size : PATH_MAX) + 1);
  const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
  if (n < 0) return FromErrno(errno);
  if (size_t(n) >= link.size()) return bdNamErr;  // changed while read
  const std::string named(link.data(), size_t(n));
  if (named.empty()) return fnfErr;
  path = named[0] == '/' ? named : FolderOfPath(path) + "/" + named;
  return noErr;
}

}  // namespace

OSErr FSpCheckRegularFile(const FSSpec* spec) {
  if (!spec || spec->path.empty()) return paramErr;
  struct stat st;
  if (::stat(spec->path.c_str(), &st) != 0) return FromErrno(errno);
  return S_ISREG(st.st_mode) ? noErr : notAFileErr;
}

OSErr FSpCheckReadable(const FSSpec* spec) {
  if (!spec || spec->path.empty()) return paramErr;
  if (const int refused = gFaultHook ? gFaultHook->BeforeOpen(spec->path, false) : 0) return FromErrno(refused);
  // Never blocking, in case the path was swapped for another node since.
  const int fd = ::open(spec->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FromErrno(errno);
  ::close(fd);
  return noErr;
}

OSErr FSpResolveLinks(const FSSpec* spec, FSSpec* target) {
  if (!spec || !target || spec->path.empty()) return paramErr;
  // Follows the chain one link at a time, so that its end is found even
  // when nothing is there yet (the file the last link names, to be made).
  std::string path = spec->path;
  for (int followed = 0;; ++followed) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return FromErrno(errno);
      // Nothing there: the path stands for itself (a link's end as an
      // absolute path).
      if (followed > 0 && path[0] != '/') path = CurrentFolder() + "/" + path;
      return FSMakeFSSpec(path, target) == paramErr ? paramErr : noErr;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (followed == 0) {
        *target = *spec;
        return noErr;
      }
      // realpath also resolves the folders on the way, which names the
      // same file.
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (!resolved) return FromErrno(errno);
      path = resolved;
      std::free(resolved);
      (void)FSMakeFSSpec(path, target);
      return noErr;
    }
    if (followed == kMaxLinks) return ioErr;  // a loop of links
    if (OSErr err = FollowLink(path, st.st_size)) return err;
  }
}

bool FSpSameFile(const FSSpec* a, const FSSpec* b) {
  if (!a || !b) return false;
  struct stat sa, sb;
  return ::stat(a->path.c_str(), &sa) == 0 && ::stat(b->path.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

// Whether a path is an entry of this process's folder of open descriptors
// (however that folder is spelled: /proc/self/fd, /dev/fd, /proc/<pid>/fd):
// its number, else -1.
int ProcessDescriptorEntry(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return -1;
  const std::string leaf = path.substr(slash + 1);
  if (leaf.size() > 9 || !std::all_of(leaf.begin(), leaf.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  struct stat folder, own;
  if (::stat(FolderOfPath(path).c_str(), &folder) != 0 || ::stat("/proc/self/fd", &own) != 0) return -1;
  return folder.st_dev == own.st_dev && folder.st_ino == own.st_ino ? std::atoi(leaf.c_str()) : -1;
}

// Writes the bytes at `offset` (at the end of the file when the descriptor
// appends); *written counts what went.
int WriteAllAt(int fd, const char* bytes, int64_t count, int64_t offset, bool appends, int64_t* written) {
  *written = 0;
  while (*written < count) {
    const size_t n = size_t(count - *written);
    const ssize_t put = appends ? ::write(fd, bytes + *written, n) : ::pwrite(fd, bytes + *written, n, offset + *written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : EIO;
    *written += put;
  }
  return 0;
}

}  // namespace

OSErr FSpFindProcessDescriptor(const FSSpec* spec, int* descriptor) {
  if (!spec || !descriptor || spec->path.empty()) return paramErr;
  *descriptor = -1;
  // Each link of the chain in turn, as FSpResolveLinks follows it: the
  // entry of the descriptor is itself a link (to the file's path, or to
  // "pipe:[...]" and the like).
  std::string path = spec->path;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      // A descriptor that is not open has no entry of its own.
      if (errno == ENOENT) *descriptor = ProcessDescriptorEntry(path);
      return noErr;
    }
    if (!S_ISLNK(st.st_mode)) return noErr;
    if ((*descriptor = ProcessDescriptorEntry(path)) >= 0) return noErr;
    if (OSErr err = FollowLink(path, st.st_size)) return err == fnfErr ? OSErr(noErr) : err;
  }
  return ioErr;  // a loop of links
}

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

uint32_t FileSizeLimitRefusals() { return gFileSizeLimitRefusals; }

void HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) continue;
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
    gHeldStandardDescriptors[fd] = true;
  }
}

bool FSIsDescriptorOpen(int descriptor) {
  if (descriptor < 0 || ::fcntl(descriptor, F_GETFD) < 0) return false;
  return descriptor > STDERR_FILENO || !gHeldStandardDescriptors[descriptor];
}

OSErr FSCheckDescriptorWritable(int descriptor) {
  if (!FSIsDescriptorOpen(descriptor)) return rfNumErr;
  const int flags = ::fcntl(descriptor, F_GETFL);
  struct stat st;
  if (flags < 0 || ::fstat(descriptor, &st) != 0) return rfNumErr;
  if (!S_ISREG(st.st_mode)) return notAFileErr;
  if ((flags & O_PATH) || (flags & O_ACCMODE) == O_RDONLY) return wrPermErr;
  return noErr;
}

OSErr FSWriteThroughDescriptor(int descriptor, const void* bytes, int32_t count) {
  if (count < 0 || (count > 0 && !bytes)) return paramErr;
  if (OSErr err = FSCheckDescriptorWritable(descriptor)) return err;
  struct stat st;
  if (::fstat(descriptor, &st) != 0) return FromErrno(errno);
  const bool appends = (::fcntl(descriptor, F_GETFL) & O_APPEND) != 0;
  const int64_t held = st.st_size;
  const int64_t offset = ::lseek(descriptor, 0, SEEK_CUR);
  if (offset < 0) return FromErrno(errno);
  const int64_t start = appends ? held : offset;
  const int64_t end = start + count;
  // [start, split) takes the place of bytes the file holds, [split, end)
  // lengthens it.
  const int64_t split = std::clamp(held, start, end);
  const auto* text = static_cast<const char*>(bytes);
  int64_t written = 0;
  if (int e = WriteAllAt(descriptor, text + (split - start), end - split, split, appends, &written)) {
    if (written > 0) {
      (void)::ftruncate(descriptor, held);
      (void)::lseek(descriptor, offset, SEEK_SET);
    }
    return FromErrno(e);
  }
  if (int e = WriteAllAt(descriptor, text, split - start, start, false, &written)) return FromErrno(e);
  // Where a write through the descriptor leaves its offset (an appending
  // one's is at the end already).
  if (!appends && ::lseek(descriptor, end, SEEK_SET) < 0) return FromErrno(errno);
  if (::fsync(descriptor) != 0) return FromErrno(errno);
  return noErr;
}

bool IsTemporaryFileName(const std::string& leaf) {
  constexpr size_t prefix = sizeof kTemporaryPrefix - 1, suffix = sizeof kTemporarySuffix - 1;
  if (leaf.size() != prefix + kTemporaryDigits + suffix || leaf.compare(0, prefix, kTemporaryPrefix) != 0 ||
      leaf.compare(prefix + kTemporaryDigits, suffix, kTemporarySuffix) != 0)
    return false;
  return std::all_of(leaf.begin() + prefix, leaf.begin() + prefix + kTemporaryDigits,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

OSErr FSpCreateTemporaryBeside(const FSSpec* beside, OSType creator, OSType fileType, FSSpec* temporary,
                               int16_t* refNum) {
  if (!beside || !temporary || !refNum || beside->path.empty()) return paramErr;
  *refNum = 0;
  const std::string folder = FolderOfPath(beside->path);
  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + "/" + NewTemporaryLeaf();
    if (OSErr e = FaultBeforeMake(path)) return e;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return FromErrno(errno);
    }
    // Held from here on. Another process sweeping the folder may have
    // taken the new file for a stale one in the moment before: then it is
    // gone (or going) and another name is tried.
    struct stat held, named;
    if (!TryLockWhole(fd) || ::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    // The file's kind, written through the descriptor: it also marks the
    // file as this layer's should its writer end before the rename.
    uint8_t raw[8];
    EncodeKind(FInfo{fileType, creator, 0}, raw);
    (void)::fsetxattr(fd, kTypeAttr, raw, sizeof raw, 0);
    if (OSErr err = AdoptOpenFile(fd, true, refNum)) {
      (void)::unlink(path.c_str());
      return err;
    }
    (void)FSMakeFSSpec(path, temporary);
    return noErr;
  }
  return dupFNErr;
}

OSErr FSpReplaceContents(const FSSpec* spec, const void* bytes, int32_t count) {
  if (!spec || spec->path.empty() || count < 0 || (count > 0 && !bytes)) return paramErr;
  FInfo info;
  if (FSpGetFInfo(spec, &info) != noErr) info = FInfo{};
  FSSpec temp;
  int16_t ref = 0;
  OSErr err = FSpCreateTemporaryBeside(spec, info.fdCreator, info.fdType, &temp, &ref);
  if (err != noErr) return err;
  // Held until renamed: the temporary is this process's all along.
  err = FSWrite(ref, &count, bytes);
  if (err == noErr) err = FSFlushFile(ref);
  if (err == noErr) err = FSpReplace(&temp, spec);
  if (err != noErr) (void)FSpDelete(&temp);
  if (err == noErr) err = FSpFlushFolder(spec);
  const OSErr closeErr = FSClose(ref);
  return err != noErr ? err : closeErr;
}

OSErr FSpLockBeside(const FSSpec* spec, int32_t timeoutMs) {
  if (!spec || spec->path.empty()) return paramErr;
  const std::string lockPath = spec->path + ".lock";
  if (auto it = gBesideLocks.find(lockPath); it != gBesideLocks.end()) {
    ++it->second.depth;
    return noErr;
  }
  if (OSErr e = FaultBeforeMake(lockPath)) return e;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return FromErrno(errno);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int32_t>(timeoutMs, 0));
  auto pause = std::chrono::microseconds(200);
  while (!TryLockWhole(fd)) {
    if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline) {
      const int e = errno;
      ::close(fd);
      return e == EAGAIN || e == EACCES ? OSErr(fBsyErr) : FromErrno(e);
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  gBesideLocks[lockPath] = BesideLock{fd, 1};
  return noErr;
}

void FSpUnlockBeside(const FSSpec* spec) {
  if (!spec) return;
  auto it = gBesideLocks.find(spec->path + ".lock");
  if (it == gBesideLocks.end() || --it->second.depth > 0) return;
  ::close(it->second.fd);  // closing the descriptor releases its lock
  gBesideLocks.erase(it);
}
