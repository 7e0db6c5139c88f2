// Who may write a file, the files of a folder, and the folder of temporary
// items (File Manager, Files.h).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <string>
#include <vector>

// FindFolder's type of the temporary-items folder of a volume. No volume
// here has one (kNoTemporaryFolderErr), so that a file written to replace
// another is made beside it, on its file system, and put in place by one
// rename.
constexpr OSType kTemporaryFolderType = 0x74656D70;  // 'temp'
constexpr OSErr kNoTemporaryFolderErr = -5000;

// Whether a file is locked: it exists and nobody may write it (no write
// permission bit is set). A missing file is not locked.
OSErr FSpIsLocked(const FSSpec* spec, bool* locked);
// Gives `to` the permission bits of `from` (a file that replaces another
// keeps who may read and write it).
OSErr FSpCopyAccess(const FSSpec* from, const FSSpec* to);

// The names of the regular files in a folder (links followed), sorted by
// their bytes; fnfErr for a missing folder, dirNFErr for a path that is no
// folder.
OSErr FSpListFolderFiles(const FSSpec* folder, std::vector<std::string>* names);
