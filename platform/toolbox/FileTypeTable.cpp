#include "platform/toolbox/FileTypeTable.h"

#include "platform/toolbox/Files.h"
#include "platform/toolbox/Seams.h"

#include <cstring>

const FileTypeEntry* gFileTypeTable = nullptr;

namespace {

// Seams: no table until the program's start-up installs one.
const SeamReset kFileTypeTableSeam(kToolboxSeams, [] { gFileTypeTable = nullptr; });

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

OSType FileTypeOf(const FSSpec& spec) {
  FInfo info;
  if (FSpGetFInfo(&spec, &info) == noErr && info.fdType != 0) return info.fdType;
  const OSType byExtension = FileTypeOfExtension(std::string_view(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]));
  return byExtension != 0 ? byExtension : kTextFileType;
}
