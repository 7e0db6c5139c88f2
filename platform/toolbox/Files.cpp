#include "platform/toolbox/Files.h"

#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <map>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

OpenFile* Lookup(int16_t refNum) {
  int idx = refNum - kFirstRefNum;
  if (idx < 0 || idx >= int(gFiles.size()) || gFiles[size_t(idx)].fd < 0) return nullptr;
  return &gFiles[size_t(idx)];
}

OSErr FromErrno(int e) {
  switch (e) {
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

}  // namespace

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

OSErr FSpOpenDF(const FSSpec* spec, int8_t permission, int16_t* refNum) {
  if (!spec || !refNum) return paramErr;
  *refNum = 0;
  bool wantWrite = permission == fsWrPerm || permission == fsRdWrPerm || permission == fsCurPerm;
  int fd = ::open(spec->path.c_str(), (wantWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0 && wantWrite && permission == fsCurPerm && (errno == EACCES || errno == EROFS)) {
    wantWrite = false;
    fd = ::open(spec->path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return FromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fnfErr;
  }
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
  gFiles[slot] = OpenFile{fd, wantWrite, 0, &it->second, key};
  *refNum = int16_t(kFirstRefNum + int(slot));
  return noErr;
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
  for (int i = 0; i < 4; ++i) {
    raw[i] = uint8_t(info->fdType >> (24 - 8 * i));
    raw[4 + i] = uint8_t(info->fdCreator >> (24 - 8 * i));
  }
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
  std::string dir = spec->path;
  auto slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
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
  const size_t slash = spec->path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : spec->path.substr(0, slash);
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

OSErr FindFolder(OSType folderType, bool create, FSSpec* folder) {
  if (!folder || folderType != kPreferencesFolderType) return paramErr;
  std::string path;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    path = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return fnfErr;
    path = std::string(home) + "/.config";
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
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
const SeamReset kFileFaultSeam(0, [] { gFaultHook = nullptr; });
}  // namespace
