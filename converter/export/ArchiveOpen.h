// Opening an old archive document (an export database, kind 'OVEX') for
// conversion: the path becomes an FSSpec, the file must exist,
// and the application opens it as an export document and copies the stored
// document into a new typed document.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <string_view>

// Results of OpenArchiveDocument.
enum EOpenArchiveResult : int32_t {
  kArchiveOpened = 0,
  kArchiveBadPath = 1,      // "Supplied file path is invalid."
  kArchiveNotAccepted = 2,  // "Supplied file is not a valid OVX file."
  kArchiveNotOpened = 3,    // "Unknown error trying to open the file."
};

// True when the path is not empty and names an existing regular file
// (through links); the FSSpec is written only then. The path is used whole.
bool PathToFileSpec(std::string_view path, FSSpec& spec);
// True when the file's Finder information can be read.
bool FileSpecExists(const FSSpec& spec);
