/*
 * Packs a file's path into a handle and reads it back. ResolveAlias goes through GetAliasPath, so
 * a damaged record is refused before the file system is asked.
 */
#include "platform/toolbox/Aliases.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <cstring>

namespace {
constexpr uint32_t kAliasTag = FourCharCode("APth");
constexpr Size kAliasHeader = 6;
}  // namespace

OSErr NewAlias(const FSSpec*, const FSSpec* target, AliasHandle* alias) {
  if (!target || !alias) return paramErr;
  *alias = nullptr;
  const std::string& path = target->path;
  // The length field has 16 bits, so 65535 bytes is the longest path; an empty one is refused here
  // because GetAliasPath rejects length 0.
  if (path.empty() || path.size() > 0xFFFF) return paramErr;
  Handle h = NewHandle(kAliasHeader + Size(path.size()));
  if (!h) return memFullErr;
  auto* p = reinterpret_cast<uint8_t*>(*h);
  bytes::PutBE32(p, kAliasTag);
  bytes::PutBE16(p + 4, uint16_t(path.size()));
  std::memcpy(p + kAliasHeader, path.data(), path.size());
  *alias = h;
  return noErr;
}

OSErr GetAliasPath(AliasHandle alias, std::string* path) {
  if (!alias || !*alias || !path) return paramErr;
  const Size size = GetHandleSize(alias);
  const auto* p = reinterpret_cast<const uint8_t*>(*alias);
  // The size is tested first, so the tag and length reads stay inside the handle.
  if (size < kAliasHeader || bytes::GetBE32(p) != kAliasTag) return paramErr;
  const Size length = bytes::GetBE16(p + 4);
  // The size must match exactly: a 5-byte path needs an 11-byte handle, and extra trailing bytes
  // also fail.
  if (length == 0 || kAliasHeader + length != size) return paramErr;
  path->assign(reinterpret_cast<const char*>(p + kAliasHeader), size_t(length));
  return noErr;
}

OSErr ResolveAlias(const FSSpec*, AliasHandle alias, FSSpec* target, bool* wasChanged) {
  if (wasChanged) *wasChanged = false;
  std::string path;
  if (OSErr err = GetAliasPath(alias, &path)) return err;
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(path, &spec);
  if (err != noErr) return err;
  // Written only on success; a null target just checks that the alias resolves.
  if (target) *target = spec;
  return noErr;
}
