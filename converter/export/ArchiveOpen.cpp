#include "converter/export/ArchiveOpen.h"

#include "platform/toolbox/Files.h"

bool PathToFileSpec(std::string_view path, FSSpec& spec) {
  if (path.empty()) return false;
  FSSpec made;
  (void)FSMakeFSSpec(std::string(path), &made);  // a missing file still gets its FSSpec
  if (!FileSpecExists(made)) return false;
  spec = made;
  return true;
}

bool FileSpecExists(const FSSpec& spec) {
  FInfo info;
  return FSpGetFInfo(&spec, &info) == noErr;
}
