// The program's file-type table and the type a file counts as.
//
// A file on this platform carries a Macintosh type only when this layer
// stored one with it (FSpSetFInfo, FSpCreate); every other file takes its
// type from its name's extension through the program's file-type table,
// which the program's start-up installs here (gFileTypeTable), and a file
// whose extension the table does not know is a text file. The file dialogs,
// the import and the documents' open judge a file by that one rule
// (FileTypeOf). Where sequences are taken from whatever a person drops (a
// drop, the files of a dropped folder) such a file is looked at first: it
// is taken as text only when its first bytes are text, and a file of
// another kind is known by its header (DroppedFileTypeOf).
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

// One row of the table of headers: a file type and the four bytes every
// file of that type begins with, the table ended by a row whose file type
// is 0. The installed table (not owned); nil until the program's start-up
// sets it.
struct FileHeaderEntry {
  OSType fFileType;
  char fHeader[4];
};
extern const FileHeaderEntry* gFileHeaderTable;

// The first block of a file, in which a text file holds no NUL byte.
constexpr int32_t kFirstBlockSize = 512;

// The type a dropped file counts as (a dropped file, a file of a dropped
// folder): FileTypeOf's, except for a file with no stored type whose
// extension the table does not know. Such a file counts as 'TEXT' only
// when its first block holds no NUL byte (an empty file among them); one
// whose first block holds one counts as the type of the header it begins
// with (gFileHeaderTable), else as no type (0), as does a device, FIFO or
// socket (never opened for real). A file that cannot be read is judged by
// its name alone, as the file dialogs judge it, so that what takes it says
// why it cannot be read.
OSType DroppedFileTypeOf(const FSSpec& spec);
// The same, also answering what is stored with the file (its type and
// creator, 0 for none), which it reads on the way.
OSType DroppedFileTypeOf(const FSSpec& spec, FInfo* stored);
