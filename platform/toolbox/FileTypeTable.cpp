#include "platform/toolbox/FileTypeTable.h"

#include "platform/toolbox/Files.h"
#include "platform/toolbox/Seams.h"

#include <cstring>

const FileTypeEntry* gFileTypeTable = nullptr;
const FileHeaderEntry* gFileHeaderTable = nullptr;

namespace {

// Seams: no tables until the program's start-up installs them.
const SeamReset kFileTypeTableSeam(kToolboxSeams, [] {
  gFileTypeTable = nullptr;
  gFileHeaderTable = nullptr;
});

constexpr OSType kTextFileType = FourCharCode("TEXT");

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

OSType FileTypeOfExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return 0;
  const std::string_view extension = name.substr(dot + 1);
  for (const FileTypeEntry* row = gFileTypeTable; row && row->fFileType != 0; ++row) {
    const std::string_view rowExtension(row->fExtension, strnlen(row->fExtension, sizeof row->fExtension));
    if (SameIgnoringCase(extension, rowExtension)) return row->fFileType;
  }
  return 0;
}

namespace {

// The type stored with the file, else its extension's; 0 for neither.
// `stored` (when given) is what is stored with the file, read on the way.
OSType StoredOrExtensionType(const FSSpec& spec, FInfo* stored = nullptr) {
  FInfo info;
  if (FSpGetFInfo(&spec, &info) != noErr) info = FInfo{};
  if (stored) *stored = info;
  if (info.fdType != 0) return info.fdType;
  return FileTypeOfExtension(std::string_view(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]));
}

// The type the first block of a file gives: text without a NUL byte, else
// the type of the header it begins with, else none.
OSType FirstBlockType(const uint8_t* bytes, int32_t count) {
  if (std::memchr(bytes, 0, size_t(count)) == nullptr) return kTextFileType;
  for (const FileHeaderEntry* row = gFileHeaderTable; row && row->fFileType != 0; ++row)
    if (count >= int32_t(sizeof row->fHeader) && std::memcmp(bytes, row->fHeader, sizeof row->fHeader) == 0)
      return row->fFileType;
  return 0;
}

}  // namespace

OSType FileTypeOf(const FSSpec& spec) {
  const OSType type = StoredOrExtensionType(spec);
  return type != 0 ? type : kTextFileType;
}

OSType DroppedFileTypeOf(const FSSpec& spec) { return DroppedFileTypeOf(spec, nullptr); }

OSType DroppedFileTypeOf(const FSSpec& spec, FInfo* stored) {
  if (const OSType type = StoredOrExtensionType(spec, stored)) return type;
  int16_t file = 0;
  const OSErr opened = FSpOpenDF(&spec, fsRdPerm, &file);
  if (opened == notAFileErr) return 0;
  if (opened != noErr) return kTextFileType;
  uint8_t block[kFirstBlockSize];
  int32_t count = kFirstBlockSize;
  const OSErr read = FSRead(file, &count, block);
  FSClose(file);
  // A short read (eofErr) is a file shorter than one block.
  if (read != noErr && read != eofErr) return kTextFileType;
  return FirstBlockType(block, count);
}
