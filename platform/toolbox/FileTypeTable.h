// The program's file-type table and the type a file counts as.
//
// A file on this platform carries a Macintosh type only when this layer
// stored one with it (FSpSetFInfo, FSpCreate); every other file takes its
// type from its name's extension through the program's file-type table,
// which the program's start-up installs here (gFileTypeTable), and a file
// whose extension the table does not know is a text file. The file dialogs,
// the import and the documents' open and drop all judge a file by that one
// rule (FileTypeOf).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <string_view>

// One row of the table: {Macintosh file type; file-name extension without
// its '.', 10 characters; filter text, 34 characters}, 48 bytes, the
// table ended by a row whose file type is 0.
struct FileTypeEntry {
  OSType fFileType;
  char fExtension[10];
  char fFilter[34];
};
static_assert(sizeof(FileTypeEntry) == 48);
// The installed table (not owned); nil until the program's start-up sets it.
extern const FileTypeEntry* gFileTypeTable;

// The type of a file name's extension (what follows its last '.', case
// ignored) in the installed table; 0 when the name has no extension, the
// table no row for it, or there is no table. The first row of a type
// wins.
OSType FileTypeOfExtension(std::string_view name);

// The type a file counts as: the type stored with it when it has one, else
// its extension's type in the installed table, else 'TEXT'.
OSType FileTypeOf(const FSSpec& spec);
