/*
 * Keeps a chain of open resource files in memory and serves their resources as handles. Opening a
 * file parses the whole of it into Resource records; getting a resource makes its handle on first
 * demand and fills it from the stored bytes, and byHandle leads from a handle back to its record.
 * Edits live in the handle until an update or close lays the whole file out anew and replaces it.
 * The built-in file sits at the end of the chain, so searches finish there. The calls share one
 * error value, so ResError has to be read before the next call.
 */
#include "platform/toolbox/Resources.h"

#include "platform/toolbox/ResourceForks.h"

#include "platform/toolbox/Seams.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr uint32_t kDataOffset = 256;
constexpr uint32_t kMapHeaderSize = 28;
constexpr uint32_t kTypeEntrySize = 8;
constexpr uint32_t kRefEntrySize = 12;
// Name offset of a resource without a name. Serialize therefore refuses a real name offset of this
// value.
constexpr uint16_t kNoName = 0xFFFF;

// One resource of an open file. bytes and the handle may differ: once resChanged is set on a
// loaded resource the handle holds the valid contents, until an update or a release copies them
// back. A handle that is not loaded is a placeholder, handed out while loading was off or memory
// ran short.
struct Resource {
  ResType type = 0;
  int16_t id = 0;
  bool named = false;
  std::string name;
  uint8_t attrs = 0;
  std::vector<uint8_t> bytes;  // the bytes as last read or written
  Handle handle = nullptr;
  bool loaded = false;
  int16_t file = 0;
};

struct ResFile {
  int16_t refNum = 0;
  FSSpec spec;
  bool readOnly = false;
  bool builtIn = false;
  bool changed = false;  // resources added or removed since the last write
  uint16_t fileAttrs = 0;
  // Each record is owned through its own pointer, so the Resource pointers in byHandle stay good
  // while the vector grows or shrinks around them.
  std::vector<std::unique_ptr<Resource>> resources;
};

struct State {
  std::vector<std::unique_ptr<ResFile>> chain;  // front: the most recently opened
  int16_t current = kBuiltInResFile;
  // Where the search for the next file's reference number starts.
  int32_t nextRefNum = kBuiltInResFile + 1;
  OSErr error = noErr;
  bool load = true;
  // Holds just the handles that belong to a resource at present. An entry has to go before its
  // handle is disposed, or a later handle at the same address would be taken for the old resource.
  std::unordered_map<Handle, Resource*> byHandle;
};

std::string OwnerNameFromPasswd() {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos) return {};
  std::string gecos = found->pw_gecos;
  // The full name is the first comma-separated field of the comment.
  gecos = gecos.substr(0, gecos.find(','));
  return UTF8ToMacRoman(gecos);
}

// Text past 255 bytes is cut, as the length has one byte: 300 bytes give a length of 255 and a
// vector of 256.
std::vector<uint8_t> PString(const std::string& s) {
  size_t n = std::min<size_t>(s.size(), 255);
  std::vector<uint8_t> out(1 + n);
  out[0] = uint8_t(n);
  std::memcpy(out.data() + 1, s.data(), n);
  return out;
}

// The state is made on first use and never deleted, so it is there for static initializers and for
// code that runs at exit. From the start the chain holds the built-in file with the owner name
// string in it.
State& S() {
  static State* state = [] {
    auto* s = new State;
    auto builtIn = std::make_unique<ResFile>();
    builtIn->refNum = kBuiltInResFile;
    builtIn->builtIn = true;
    builtIn->readOnly = true;
    auto owner = std::make_unique<Resource>();
    owner->type = FourCharCode("STR ");
    owner->id = kOwnerNameStringID;
    owner->bytes = PString(OwnerNameFromPasswd());
    owner->file = kBuiltInResFile;
    builtIn->resources.push_back(std::move(owner));
    s->chain.push_back(std::move(builtIn));
    return s;
  }();
  return *state;
}

ResFile* FileOf(int16_t refNum) {
  for (auto& f : S().chain) {
    if (f->refNum == refNum) return f.get();
  }
  return nullptr;
}

// A reference number for a file being opened: the first from the last one
// handed out on, from kBuiltInResFile + 1 to 32767 and round again, that no
// open file holds. A long session opens and closes the preference file for
// every access, so numbers come round: never to -1 (a failed open's
// answer), 0 or the built-in file's number, never to a file still open, and
// a number just let go only after all the others. 0 when every number is
// held.
int16_t FreeRefNum() {
  // After 32767 nextRefNum becomes 32768, which does not fit the int16_t answer; hence the wider
  // type, and the first test in the loop, which sends it back to kFirst. The loop tries each
  // number once and so ends even when all are held.
  constexpr int32_t kFirst = kBuiltInResFile + 1, kLast = 32767;
  State& s = S();
  int32_t candidate = s.nextRefNum;
  for (int32_t tried = 0; tried <= kLast - kFirst; ++tried, ++candidate) {
    if (candidate < kFirst || candidate > kLast) candidate = kFirst;
    if (!FileOf(int16_t(candidate))) {
      s.nextRefNum = candidate + 1;
      return int16_t(candidate);
    }
  }
  return 0;
}

Resource* FindIn(ResFile* file, ResType type, int16_t id) {
  for (auto& r : file->resources) {
    if (r->type == type && r->id == id) return r.get();
  }
  return nullptr;
}

Resource* ResourceOf(Handle h) {
  auto& by = S().byHandle;
  auto it = by.find(h);
  return it == by.end() ? nullptr : it->second;
}

// Copies the stored bytes into the handle, which must exist. When memory runs short the error is
// set and loaded stays false, so the next get or LoadResource tries again.
void Fill(Resource* r) {
  Handle h = r->handle;
  SetHandleSize(h, Size(r->bytes.size()));
  if (MemError() != noErr) {
    S().error = MemError();
    return;
  }
  if (!r->bytes.empty()) std::memcpy(*h, r->bytes.data(), r->bytes.size());
  r->loaded = true;
}

// The handle of a found resource, loaded when loading is on.
Handle Answer(Resource* r) {
  State& s = S();
  s.error = noErr;
  if (!r->handle) {
    r->handle = NewHandle(0);
    if (!r->handle) {
      s.error = memFullErr;
      return nullptr;
    }
    r->loaded = false;
    s.byHandle[r->handle] = r;
  }
  // With loading off a new handle stays at size 0 and LoadResource fills it later. A resource
  // already loaded is not filled again, so edits made in its handle survive a second get.
  if (s.load && !r->loaded) Fill(r);
  return r->handle;
}

// The bytes a resource has now: its handle's when it was changed.
std::vector<uint8_t> CurrentBytes(const Resource& r) {
  // Edits in a handle count once ChangedResource or AddResource has set resChanged; without the
  // bit the stored bytes are written and the edits do not reach the file.
  if ((r.attrs & resChanged) && r.handle && r.loaded) {
    Size n = GetHandleSize(r.handle);
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*r.handle), reinterpret_cast<uint8_t*>(*r.handle) + n);
  }
  return r.bytes;
}

// Parts the resource from its handle without disposing it; whether the handle is then disposed or
// left to the caller is up to the calling method.
void DropHandle(Resource* r) {
  if (!r->handle) return;
  S().byHandle.erase(r->handle);
  r->handle = nullptr;
  r->loaded = false;
}

// ---- reading and writing the layout ----------------------------------------

// Parses a file's bytes; false when the layout does not hold.
bool Parse(const std::vector<uint8_t>& b, ResFile* file) {
  // 64 bits wide, like the offsets below, so that sums of two 32-bit figures from the file cannot
  // wrap past the checks.
  const uint64_t size = b.size();
  if (size < 16) return false;
  const uint8_t* p = b.data();
  uint64_t dataOff = bytes::GetBE32(p), mapOff = bytes::GetBE32(p + 4);
  uint64_t dataLen = bytes::GetBE32(p + 8), mapLen = bytes::GetBE32(p + 12);
  if (dataOff + dataLen > size || mapOff + mapLen > size || mapLen < kMapHeaderSize + 2) return false;
  const uint8_t* map = p + mapOff;
  file->fileAttrs = bytes::GetBE16(map + 22);
  uint64_t typeListOff = bytes::GetBE16(map + 24), nameListOff = bytes::GetBE16(map + 26);
  if (typeListOff + 2 > mapLen || nameListOff > mapLen) return false;
  const uint8_t* types = map + typeListOff;
  uint32_t typeCount = uint16_t(bytes::GetBE16(types) + 1);  // 0xFFFF + 1: none
  if (typeListOff + 2 + uint64_t(typeCount) * kTypeEntrySize > mapLen) return false;
  for (uint32_t t = 0; t < typeCount; ++t) {
    const uint8_t* te = types + 2 + t * kTypeEntrySize;
    ResType type = bytes::GetBE32(te);
    uint32_t count = uint32_t(bytes::GetBE16(te + 4)) + 1;
    // Reference lists are placed from the start of the type list, not of the map.
    uint64_t refOff = typeListOff + bytes::GetBE16(te + 6);
    if (refOff + uint64_t(count) * kRefEntrySize > mapLen) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* re = map + refOff + i * kRefEntrySize;
      auto r = std::make_unique<Resource>();
      r->type = type;
      r->id = int16_t(bytes::GetBE16(re));
      uint16_t nameOff = bytes::GetBE16(re + 2);
      // resChanged is a state of memory, not of the file; left set, it would make the next update
      // write a file nobody had changed.
      r->attrs = uint8_t(re[4] & ~resChanged);
      // Three bytes, high first, counted from the start of the data: 01 02 03 gives 0x010203, or
      // 66051.
      uint64_t at = (uint64_t(re[5]) << 16) | (uint64_t(re[6]) << 8) | re[7];
      if (nameOff != kNoName) {
        uint64_t n = nameListOff + nameOff;
        if (n + 1 > mapLen || n + 1 + map[n] > mapLen) return false;
        r->named = true;
        r->name.assign(reinterpret_cast<const char*>(map + n + 1), map[n]);
      }
      if (at + 4 > dataLen) return false;
      uint64_t length = bytes::GetBE32(p + dataOff + at);
      if (at + 4 + length > dataLen) return false;
      r->bytes.assign(p + dataOff + at + 4, p + dataOff + at + 4 + length);
      r->file = file->refNum;
      if (FindIn(file, r->type, r->id)) return false;  // one resource per type and id
      file->resources.push_back(std::move(r));
    }
  }
  return true;
}

// The file's bytes in the layout; false when they cannot be laid out.
bool Serialize(const ResFile& file, std::vector<uint8_t>* out) {
  // Types in the order of their first resource.
  std::vector<ResType> types;
  for (auto& r : file.resources) {
    if (std::find(types.begin(), types.end(), r->type) == types.end()) types.push_back(r->type);
  }
  std::vector<uint8_t> data, names, typeList, refs;
  typeList.resize(2 + types.size() * kTypeEntrySize);
  // For an empty file 0 - 1 becomes 0xFFFF, which Parse turns back into 0 types.
  bytes::PutBE16(typeList.data(), uint16_t(types.size() - 1));
  uint64_t refBase = typeList.size();
  for (size_t t = 0; t < types.size(); ++t) {
    uint8_t* te = typeList.data() + 2 + t * kTypeEntrySize;
    uint32_t count = 0;
    // Two types make a type list of 2 + 2 * 8 = 18 bytes, so the first type's references start at
    // 18; if it has three of 12 bytes, the second's start at 54.
    uint64_t refOff = refBase + refs.size();
    for (auto& r : file.resources) {
      if (r->type != types[t]) continue;
      ++count;
      std::vector<uint8_t> body = CurrentBytes(*r);
      uint64_t at = data.size();
      // The place of the data has 24 bits in a reference, so a resource may start no later than
      // 0xFFFFFF, though the last one may reach beyond.
      if (at >= (1u << 24) || body.size() > 0x7FFFFFFF) return false;
      uint8_t len[4];
      bytes::PutBE32(len, uint32_t(body.size()));
      data.insert(data.end(), len, len + 4);
      data.insert(data.end(), body.begin(), body.end());
      uint8_t re[kRefEntrySize] = {};
      bytes::PutBE16(re, uint16_t(r->id));
      uint16_t nameOff = kNoName;
      if (r->named) {
        if (names.size() >= kNoName) return false;
        nameOff = uint16_t(names.size());
        auto pn = PString(r->name);
        names.insert(names.end(), pn.begin(), pn.end());
      }
      bytes::PutBE16(re + 2, nameOff);
      re[4] = uint8_t(r->attrs & ~resChanged);
      re[5] = uint8_t(at >> 16);
      re[6] = uint8_t(at >> 8);
      re[7] = uint8_t(at);
      refs.insert(refs.end(), re, re + kRefEntrySize);
    }
    if (refOff > 0xFFFF) return false;
    bytes::PutBE32(te, types[t]);
    bytes::PutBE16(te + 4, uint16_t(count - 1));
    bytes::PutBE16(te + 6, uint16_t(refOff));
  }
  uint64_t nameListOff = kMapHeaderSize + typeList.size() + refs.size();
  uint64_t mapLen = nameListOff + names.size();
  if (nameListOff > 0xFFFF || kDataOffset + data.size() + mapLen > 0x7FFFFFFF) return false;
  uint8_t header[16];
  bytes::PutBE32(header, kDataOffset);
  bytes::PutBE32(header + 4, uint32_t(kDataOffset + data.size()));
  bytes::PutBE32(header + 8, uint32_t(data.size()));
  bytes::PutBE32(header + 12, uint32_t(mapLen));
  out->assign(kDataOffset, 0);
  std::memcpy(out->data(), header, 16);
  out->insert(out->end(), data.begin(), data.end());
  uint8_t mapHeader[kMapHeaderSize] = {};
  std::memcpy(mapHeader, header, 16);
  bytes::PutBE16(mapHeader + 22, file.fileAttrs);
  bytes::PutBE16(mapHeader + 24, uint16_t(kMapHeaderSize));
  bytes::PutBE16(mapHeader + 26, uint16_t(nameListOff));
  out->insert(out->end(), mapHeader, mapHeader + kMapHeaderSize);
  out->insert(out->end(), typeList.begin(), typeList.end());
  out->insert(out->end(), refs.begin(), refs.end());
  out->insert(out->end(), names.begin(), names.end());
  return true;
}

OSErr ReadWholeFile(const FSSpec& spec, std::vector<uint8_t>* out) {
  int16_t ref = 0;
  OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
  if (err != noErr) return err;
  int32_t eof = 0;
  err = GetEOF(ref, &eof);
  if (err == noErr) {
    out->resize(size_t(eof));
    int32_t count = eof;
    if (count > 0) err = FSRead(ref, &count, out->data());
  }
  OSErr closeErr = FSClose(ref);
  return err != noErr ? err : closeErr;
}

// Disposes the handles of a file about to be closed; the caller's copies of them are dead
// afterwards. A handle that is to outlive the file has to be detached first.
void Forget(ResFile* file) {
  for (auto& r : file->resources) {
    if (r->handle) {
      Handle h = r->handle;
      DropHandle(r.get());
      DisposeHandle(h);
    }
  }
}

}  // namespace

OSErr ResError() { return S().error; }

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, int16_t scriptTag) {
  State& s = S();
  if (!spec) {
    s.error = paramErr;
    return;
  }
  if (FSpExists(*spec)) {
    s.error = dupFNErr;
    return;
  }
  ResFile empty;
  std::vector<uint8_t> b;
  Serialize(empty, &b);
  s.error = FSpCreate(spec, creator, fileType, scriptTag);
  if (s.error != noErr) return;
  s.error = FSpReplaceContents(spec, b.data(), int32_t(b.size()));
}

int16_t FSpOpenResFile(const FSSpec* spec, int8_t permission) {
  State& s = S();
  if (!spec) {
    s.error = paramErr;
    return -1;
  }
  // A file already open is not read a second time: two copies in memory would overwrite each
  // other's changes on update. The open one is made current and keeps the access it was opened
  // with.
  for (auto& f : s.chain) {
    if (!f->builtIn && f->spec.path == spec->path) {
      s.current = f->refNum;
      s.error = noErr;
      return f->refNum;
    }
  }
  std::vector<uint8_t> b;
  OSErr err = ReadWholeFile(*spec, &b);
  if (err != noErr) {
    s.error = err;
    return -1;
  }
  auto file = std::make_unique<ResFile>();
  file->refNum = FreeRefNum();
  if (file->refNum == 0) {
    s.error = tmfoErr;
    return -1;
  }
  file->spec = *spec;
  file->readOnly = permission == fsRdPerm;
  if (!Parse(b, file.get())) {
    s.error = mapReadErr;
    return -1;
  }
  int16_t refNum = file->refNum;
  s.chain.insert(s.chain.begin(), std::move(file));
  s.current = refNum;
  s.error = noErr;
  return refNum;
}

// A path of /docs/Letter gives /docs/._Letter, and a bare Letter gives ._Letter. The slash is kept
// with the folder, so joining needs no case of its own.
FSSpec ResourceForkCompanion(const FSSpec& spec) {
  const size_t slash = spec.path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : spec.path.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? spec.path : spec.path.substr(slash + 1);
  FSSpec companion;
  (void)FSMakeFSSpec(folder + "._" + leaf, &companion);
  return companion;
}

int16_t FSpOpenResourceFork(const FSSpec* spec) {
  State& s = S();
  if (!spec) {
    s.error = paramErr;
    return -1;
  }
  const FSSpec companion = ResourceForkCompanion(*spec);
  for (auto& f : s.chain) {
    if (!f->builtIn && f->spec.path == companion.path) {
      s.current = f->refNum;
      s.error = noErr;
      return f->refNum;
    }
  }
  std::vector<uint8_t> b;
  if (OSErr err = ReadWholeFile(companion, &b)) {
    s.error = err;
    return -1;
  }
  // The header and the entry list, then the resource-fork entry's bytes,
  // every offset and length inside the companion.
  const uint64_t size = b.size();
  if (size < 26 || bytes::GetBE32(b.data()) != kAppleDoubleMagic ||
      (bytes::GetBE32(b.data() + 4) != kAppleDoubleVersion && bytes::GetBE32(b.data() + 4) != 0x00010000)) {
    s.error = mapReadErr;
    return -1;
  }
  const uint64_t entries = bytes::GetBE16(b.data() + 24);
  if (26 + entries * 12 > size) {
    s.error = mapReadErr;
    return -1;
  }
  std::vector<uint8_t> fork;
  bool found = false;
  for (uint64_t i = 0; i < entries && !found; ++i) {
    const uint8_t* e = b.data() + 26 + i * 12;
    if (bytes::GetBE32(e) != kResourceForkEntryID) continue;
    const uint64_t offset = bytes::GetBE32(e + 4), length = bytes::GetBE32(e + 8);
    if (offset > size || length > size - offset) {
      s.error = mapReadErr;
      return -1;
    }
    fork.assign(b.begin() + long(offset), b.begin() + long(offset + length));
    found = true;
  }
  if (!found) {
    s.error = resFNotFound;
    return -1;
  }
  auto file = std::make_unique<ResFile>();
  file->refNum = FreeRefNum();
  if (file->refNum == 0) {
    s.error = tmfoErr;
    return -1;
  }
  file->spec = companion;
  // Read-only makes UpdateResFile return early and AddResource, RemoveResource and ChangedResource
  // refuse, so no update writes the companion.
  file->readOnly = true;
  // Offsets inside the fork count from the fork's own first byte, hence the separate copy. An
  // entry of length 0 fails here, as Parse wants at least 16 bytes.
  if (!Parse(fork, file.get())) {
    s.error = mapReadErr;
    return -1;
  }
  const int16_t refNum = file->refNum;
  s.chain.insert(s.chain.begin(), std::move(file));
  s.current = refNum;
  s.error = noErr;
  return refNum;
}

std::vector<uint8_t> MakeAppleDouble(const std::vector<uint8_t>& resourceFork) {
  std::vector<uint8_t> out(26 + 12, 0);
  bytes::PutBE32(out.data(), kAppleDoubleMagic);
  bytes::PutBE32(out.data() + 4, kAppleDoubleVersion);
  bytes::PutBE16(out.data() + 24, 1);
  bytes::PutBE32(out.data() + 26, kResourceForkEntryID);
  // out still has just the 38 bytes of header and entry, and the fork is appended right behind
  // them, so its size is the fork's offset.
  bytes::PutBE32(out.data() + 30, uint32_t(out.size()));
  bytes::PutBE32(out.data() + 34, uint32_t(resourceFork.size()));
  out.insert(out.end(), resourceFork.begin(), resourceFork.end());
  return out;
}

int16_t HOpenResFile(const FSSpec& folder, ConstStr255Param fileName, int8_t permission) {
  FSSpec spec;
  FSMakeFSSpec(folder.path + "/" + PStrToString(fileName), &spec);
  return FSpOpenResFile(&spec, permission);
}

void UpdateResFile(int16_t refNum) {
  State& s = S();
  ResFile* file = FileOf(refNum);
  if (!file) {
    s.error = resFNotFound;
    return;
  }
  s.error = noErr;
  if (file->builtIn || file->readOnly) return;
  // A removal leaves no resource to carry resChanged, so the file's own flag records it.
  bool dirty = file->changed;
  for (auto& r : file->resources) dirty = dirty || (r->attrs & resChanged);
  if (!dirty) return;
  std::vector<uint8_t> b;
  if (!Serialize(*file, &b)) {
    s.error = writingPastEnd;
    return;
  }
  OSErr err = FSpReplaceContents(&file->spec, b.data(), int32_t(b.size()));
  if (err != noErr) {
    s.error = err;
    return;
  }
  // Reached once the write succeeded; after a failure the marks stay and a later update tries
  // again. CurrentBytes goes by resChanged, so the bytes are taken before the bit is cleared.
  for (auto& r : file->resources) {
    if (r->attrs & resChanged) r->bytes = CurrentBytes(*r);
    r->attrs &= uint8_t(~resChanged);
  }
  file->changed = false;
}

void CloseResFile(int16_t refNum) {
  State& s = S();
  ResFile* file = FileOf(refNum);
  if (!file) {
    s.error = resFNotFound;
    return;
  }
  if (file->builtIn) {
    s.error = noErr;
    return;
  }
  // Writing comes before Forget, as changed contents may exist in the handles alone. The file is
  // closed even if the write fails, and that error is put back at the end.
  UpdateResFile(refNum);
  OSErr err = s.error;
  Forget(file);
  auto it = std::find_if(s.chain.begin(), s.chain.end(), [&](auto& f) { return f.get() == file; });
  auto next = s.chain.erase(it);
  // With files A, B and the built-in one in the chain, closing A while it is current makes B
  // current. The erase has destroyed the file object, so file must not be used from here on.
  if (s.current == refNum) s.current = next == s.chain.end() ? kBuiltInResFile : (*next)->refNum;
  s.error = err;
}

int16_t CurResFile() { return S().current; }

void UseResFile(int16_t refNum) {
  State& s = S();
  if (!FileOf(refNum)) {
    s.error = resFNotFound;
    return;
  }
  s.current = refNum;
  s.error = noErr;
}

void SetResLoad(bool load) { S().load = load; }

void LoadResource(Handle resource) {
  Resource* r = ResourceOf(resource);
  if (!r) {
    S().error = resNotFound;
    return;
  }
  S().error = noErr;
  if (!r->loaded) Fill(r);
}

Handle Get1Resource(ResType type, int16_t id) {
  State& s = S();
  ResFile* file = FileOf(s.current);
  Resource* r = file ? FindIn(file, type, id) : nullptr;
  if (!r) {
    s.error = resNotFound;
    return nullptr;
  }
  return Answer(r);
}

Handle Get1NamedResource(ResType type, ConstStr255Param name) {
  State& s = S();
  ResFile* file = FileOf(s.current);
  std::string wanted = PStrToString(name);
  if (file) {
    for (auto& r : file->resources) {
      if (r->type == type && r->named && r->name == wanted) return Answer(r.get());
    }
  }
  s.error = resNotFound;
  return nullptr;
}

int16_t Count1Resources(ResType type) {
  State& s = S();
  ResFile* file = FileOf(s.current);
  s.error = noErr;
  if (!file) return 0;
  return int16_t(std::count_if(file->resources.begin(), file->resources.end(), [&](auto& r) { return r->type == type; }));
}

Handle Get1IndResource(ResType type, int16_t index) {
  State& s = S();
  ResFile* file = FileOf(s.current);
  int16_t seen = 0;
  if (file && index >= 1) {
    for (auto& r : file->resources) {
      if (r->type == type && ++seen == index) return Answer(r.get());
    }
  }
  s.error = resNotFound;
  return nullptr;
}

Handle GetResource(ResType type, int16_t id) {
  State& s = S();
  bool searching = false;
  // Files opened after the current one are passed over. With C, B, A and the built-in file in the
  // chain and B current, the search takes B, A, then the built-in one.
  for (auto& f : s.chain) {
    if (f->refNum == s.current) searching = true;
    if (!searching) continue;
    if (Resource* r = FindIn(f.get(), type, id)) return Answer(r);
  }
  s.error = resNotFound;
  return nullptr;
}

void GetResInfo(Handle resource, int16_t* id, ResType* type, StringPtr name) {
  Resource* r = ResourceOf(resource);
  if (!r) {
    S().error = resNotFound;
    return;
  }
  if (id) *id = r->id;
  if (type) *type = r->type;
  if (name) PStrFromBytes(name, r->named ? r->name : std::string());
  S().error = noErr;
}

int16_t GetResAttrs(Handle resource) {
  Resource* r = ResourceOf(resource);
  S().error = r ? OSErr(noErr) : OSErr(resNotFound);
  return r ? r->attrs : 0;
}

int16_t HomeResFile(Handle resource) {
  Resource* r = ResourceOf(resource);
  S().error = r ? OSErr(noErr) : OSErr(resNotFound);
  return r ? r->file : -1;
}

// The handle passes to the resource: closing the file disposes it, so the caller must not. A
// handle that already is a resource is refused, since two records would share it.
void AddResource(Handle data, ResType type, int16_t id, ConstStr255Param name) {
  State& s = S();
  ResFile* file = FileOf(s.current);
  if (!data || !file || file->readOnly || ResourceOf(data)) {
    s.error = addResFailed;
    return;
  }
  auto r = std::make_unique<Resource>();
  r->type = type;
  r->id = id;
  r->named = name != nullptr;
  if (name) r->name = PStrToString(name);
  r->attrs = resChanged;
  r->handle = data;
  r->loaded = true;
  r->file = file->refNum;
  s.byHandle[data] = r.get();
  // A resource of the same type and id is replaced, as a file holds one.
  if (Resource* old = FindIn(file, type, id)) {
    // The replaced resource's handle is parted, not disposed, and stays with whoever holds it.
    DropHandle(old);
    std::erase_if(file->resources, [&](auto& e) { return e.get() == old; });
  }
  file->resources.push_back(std::move(r));
  file->changed = true;
  s.error = noErr;
}

// The handle outlives the resource and belongs to the caller from then on. The file on disk loses
// the resource at the next update.
void RemoveResource(Handle resource) {
  State& s = S();
  Resource* r = ResourceOf(resource);
  ResFile* file = r ? FileOf(r->file) : nullptr;
  if (!r || !file || file->readOnly) {
    s.error = rmvResFailed;
    return;
  }
  DropHandle(r);
  std::erase_if(file->resources, [&](auto& e) { return e.get() == r; });
  file->changed = true;
  s.error = noErr;
}

void DetachResource(Handle resource) {
  State& s = S();
  Resource* r = ResourceOf(resource);
  if (!r) {
    s.error = resNotFound;
    return;
  }
  // Detaching would lose changes that have not been written. A resource just added counts as
  // changed too, so it needs an update first.
  if (r->attrs & resChanged) {
    s.error = resAttrErr;
    return;
  }
  DropHandle(r);
  s.error = noErr;
}

void ReleaseResource(Handle resource) {
  State& s = S();
  Resource* r = ResourceOf(resource);
  if (!r) {
    s.error = resNotFound;
    return;
  }
  // The changes of a changed resource are kept for the next write.
  if (r->attrs & resChanged) r->bytes = CurrentBytes(*r);
  // CurrentBytes above needs the handle, and byHandle must forget it before it is disposed, so the
  // three steps keep this order. A later get makes a new handle from bytes.
  DropHandle(r);
  DisposeHandle(resource);
  s.error = noErr;
}

void ChangedResource(Handle resource) {
  State& s = S();
  Resource* r = ResourceOf(resource);
  ResFile* file = r ? FileOf(r->file) : nullptr;
  if (!r || !file || file->readOnly) {
    s.error = r ? OSErr(resAttrErr) : OSErr(resNotFound);
    return;
  }
  r->attrs |= resChanged;
  s.error = noErr;
}

void WriteResource(Handle resource) {
  Resource* r = ResourceOf(resource);
  if (!r) {
    S().error = resNotFound;
    return;
  }
  UpdateResFile(r->file);
}

// ---- strings ----------------------------------------------------------------

std::vector<uint8_t> MakeStringList(const std::vector<std::string>& strings) {
  std::vector<uint8_t> out(2);
  bytes::PutBE16(out.data(), uint16_t(strings.size()));
  for (const std::string& s : strings) {
    auto p = PString(s);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

bool ReadStringList(Handle list, std::vector<std::string>* strings) {
  strings->clear();
  if (!list) return false;
  Size size = GetHandleSize(list);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*list);
  if (size < 2) return false;
  uint16_t count = bytes::GetBE16(p);
  Size at = 2;
  for (uint16_t i = 0; i < count; ++i) {
    // Tests that the length byte is inside before reading it. On false the strings read so far
    // stay in the vector, and GetIndString makes use of them.
    if (at >= size || at + 1 + p[at] > size) return false;
    strings->emplace_back(reinterpret_cast<const char*>(p + at + 1), p[at]);
    at += 1 + p[at];
  }
  return true;
}

void GetIndString(StringPtr text, int16_t listID, int16_t index) {
  text[0] = 0;
  bool load = S().load;
  // Loading is forced on for the one call and then put back, since an empty handle would hold no
  // strings.
  S().load = true;
  Handle list = GetResource(FourCharCode("STR#"), listID);
  S().load = load;
  std::vector<std::string> strings;
  if (!list) return;
  ReadStringList(list, &strings);
  if (index >= 1 && size_t(index) <= strings.size()) PStrFromBytes(text, strings[size_t(index - 1)]);
}

StringHandle GetString(int16_t stringID) {
  bool load = S().load;
  S().load = true;
  Handle h = GetResource(FourCharCode("STR "), stringID);
  S().load = load;
  return reinterpret_cast<StringHandle>(h);
}

void GetStringText(StringPtr text, int16_t stringID) {
  text[0] = 0;
  StringHandle h = GetString(stringID);
  if (!h) return;
  Size size = GetHandleSize(reinterpret_cast<Handle>(h));
  // A length byte past the resource's end reads as far as the bytes go.
  if (size < 1) return;
  // A length byte of 10 in a resource of 6 bytes gives 5. text needs room for 256 bytes.
  size_t n = std::min<size_t>((*h)[0], size_t(size - 1));
  text[0] = uint8_t(n);
  std::memcpy(text + 1, *h + 1, n);
}

// A resource of the same type and id is removed first, so the new one wins and handles to the old
// one are dead. An empty name means none.
void RegisterBuiltInResource(ResType type, int16_t id, std::string_view name, std::vector<uint8_t> b) {
  ResFile* file = FileOf(kBuiltInResFile);
  RemoveBuiltInResource(type, id);
  auto r = std::make_unique<Resource>();
  r->type = type;
  r->id = id;
  r->named = !name.empty();
  r->name = std::string(name);
  r->bytes = std::move(b);
  r->file = kBuiltInResFile;
  file->resources.push_back(std::move(r));
}

// Parses into a file of its own, so damaged bytes register nothing. Type, id, name and bytes are
// carried over; attributes are not.
OSErr RegisterBuiltInResourceFile(const uint8_t* b, size_t size) {
  ResFile parsed;
  parsed.refNum = kBuiltInResFile;
  if (!Parse(std::vector<uint8_t>(b, b + size), &parsed)) return mapReadErr;
  for (auto& r : parsed.resources) RegisterBuiltInResource(r->type, r->id, r->name, std::move(r->bytes));
  return noErr;
}

void RemoveBuiltInResource(ResType type, int16_t id) {
  ResFile* file = FileOf(kBuiltInResFile);
  if (Resource* old = FindIn(file, type, id)) {
    // Unlike in RemoveResource, the handle is disposed here, so copies of it become invalid.
    // RemoveResource itself would refuse, the built-in file being read-only.
    if (old->handle) {
      Handle h = old->handle;
      DropHandle(old);
      DisposeHandle(h);
    }
    std::erase_if(file->resources, [&](auto& e) { return e.get() == old; });
  }
}

namespace {
// Seam: resources load when they are got.
const SeamReset kResLoadSeam(kToolboxSeams, [] { SetResLoad(true); });
}  // namespace
