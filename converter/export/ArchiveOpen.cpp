#include "converter/export/ArchiveOpen.h"

#include "platform/toolbox/Files.h"

bool PathToFileSpec(std::string_view path, FSSpec& spec) {
  if (path.empty()) return false;
  FSSpec made;
  (void)FSMakeFSSpec(std::string(path), &made);  // a missing file still gets its FSSpec
  // Only a regular file is an archive: a folder, a FIFO or a device is no
  // file (a FIFO would wait for a writer).
  if (!FileSpecExists(made) || FSpCheckRegularFile(&made) != noErr) return false;
  spec = made;
  return true;
}

bool FileSpecExists(const FSSpec& spec) {
  FInfo info;
  return FSpGetFInfo(&spec, &info) == noErr;
}
