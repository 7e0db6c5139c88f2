// The program's file types and its file-type table.
//
// Files on this platform carry a Macintosh type only when the program
// stored one; any other file's type comes from its extension through one
// table, the program's file-type table, which the start-up installs in the
// platform (gFileTypeTable, FileTypeOf) and which also gives the extension
// of a new database file. The import readers choose their format by these
// types, and the documents and the application open files by them.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DatabaseDocument.h"
#include "converter/archive/ExportDocument.h"
#include "platform/toolbox/MacTypes.h"

// File types of the program's files.
constexpr OSType kMainFileType = kArchiveFileType;
constexpr OSType kPreferenceFileType = FourCharCode("OVPr");
constexpr OSType kTextFileType = FourCharCode("TEXT");
constexpr OSType kDNAFileType = FourCharCode("DNA ");
constexpr OSType kNRV1FileType = FourCharCode("NRV1");
constexpr OSType kNRVIFileType = FourCharCode("NRVI");
constexpr OSType kLayoutFileType = FourCharCode("LAyO");
constexpr OSType kPictureFileType = FourCharCode("PICT");

// The program's file-type table, ended by a row of type 0.
const FileTypeEntry* ProgramFileTypeTable();
// Points gFileTypeTable at the program's table, and gFileHeaderTable at
// the headers a dropped file is known by (a trace file's, as 'NRV1')
// (start-up).
void InstallFileTypeTable();

// The Macintosh type of a file on this platform, the platform's rule
// (FileTypeOf): the stored Finder type when the file has one, else the type
// of its extension in the installed file-type table, else 'TEXT' (Linux
// files carry no type, and a file taken as binary would refuse every
// sequence file not named ".txt"). A ".phylip" alignment is a text file.
OSType ImportFileType(const FSSpec& spec);

// What a document accepts by drag or open: 'NRV1', 'NRVI', 'DNA ', 'TEXT'.
bool IsImportableFileType(OSType type);
