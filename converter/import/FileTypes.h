// The program's file types and its file-type table.
//
// Files on this platform carry no Macintosh type; a file's type comes from
// its extension through one table, the program's file-type table, which
// also gives the extension of a new database file (gFileTypeTable). The
// import readers choose their format by these types, and the documents
// and the application open files by them.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DatabaseDocument.h"
#include "converter/archive/ExportDocument.h"
#include "platform/toolbox/MacTypes.h"

#include <string_view>

// File types of the program's files.
constexpr OSType kMainFileType = kArchiveFileType;
constexpr OSType kPreferenceFileType = FourCharCode("OVPr");
constexpr OSType kTextFileType = FourCharCode("TEXT");
constexpr OSType kDNAFileType = FourCharCode("DNA ");
constexpr OSType kNRV1FileType = FourCharCode("NRV1");
constexpr OSType kNRVIFileType = FourCharCode("NRVI");
constexpr OSType kLayoutFileType = FourCharCode("LAyO");

// The program's file-type table, ended by a row of type 0.
const FileTypeEntry* ProgramFileTypeTable();
// Points gFileTypeTable at the program's table (start-up).
void InstallFileTypeTable();

// The type of a file from its name's extension (case ignored); 0 for an
// extension the table does not know. A ".phylip" alignment is a text file.
OSType FileTypeFromName(std::string_view name);

// The Macintosh type of a file on this platform: the stored Finder type
// when the file has one, else the type of its extension in the program's
// file-type table, else 'TEXT' (Linux files carry no type, and a file
// taken as binary would refuse every sequence file not named ".txt").
OSType ImportFileType(const FSSpec& spec);

// What a document accepts by drag or open: 'NRV1', 'NRVI', 'DNA ', 'TEXT'.
bool IsImportableFileType(OSType type);
