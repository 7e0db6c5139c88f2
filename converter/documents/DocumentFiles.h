// The application's file-level rules: which file types the open dialogs
// show and which documents they open, the Windows filter lists of the
// sequence-file dialogs, the alignment-file filter, the check that a file
// is an archive database before it is opened, and the comparison of window
// titles.
//
// Files on this platform carry no Macintosh type; a file's type comes from
// its extension through one table, the program's file-type table, which
// also gives the extension of a new database file (gFileTypeTable).
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ExportDocument.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct FSSpec;

// Error of a file that is not an archive database, of a refused open and of
// a stored pair outside its sequence (0xB1DA; 45530 read unsigned).
constexpr OSErr kNotArchiveErr = kRefusedArchiveErr;

// File types and creators of the program's files.
constexpr OSType kMainFileType = kArchiveFileType;
constexpr OSType kMainCreator = FourCharCode("PCR ");
constexpr OSType kPreferenceFileType = FourCharCode("OVPr");
constexpr OSType kTextFileType = FourCharCode("TEXT");
constexpr OSType kTextCreator = FourCharCode("ttxt");
constexpr OSType kDNAFileType = FourCharCode("DNA ");
constexpr OSType kNRV1FileType = FourCharCode("NRV1");
constexpr OSType kNRVIFileType = FourCharCode("NRVI");
constexpr OSType kLayoutFileType = FourCharCode("LAyO");

// Commands that name file dialogs and document kinds.
enum : int32_t {
  kOpenCommand = 0,
  kNewCommand = 10,
  kOpenFilesCommand = 43,
  kAltNewCommand = 41,
  kChooseSequenceFilesCommand = 9896,
  kNewPreferencesCommand = 9985,
  kOpenPreferencesCommand = 9986,
  kNewExportCommand = kNewExportFileCommand,
  kOpenExportCommand = kOpenExportFileCommand,
  kTraceFileCommand = 9993,
  kAlignmentFileCommand = 9994,
  kSequenceFileCommand = 9996,
  kSchedulerCommand = 9999,
  kTextDocumentCommand = 10014,
};

// The program's file-type table, ended by a row of type 0.
const FileTypeEntry* ProgramFileTypeTable();
// Points gFileTypeTable at the program's table (start-up).
void InstallFileTypeTable();

// The type of a file from its name's extension (case ignored); 0 for an
// extension the table does not know. A ".phylip" alignment is a text file.
OSType FileTypeFromName(std::string_view name);

// The types the open dialog of a command shows.
std::vector<OSType> FileTypesForCommand(int32_t command);
// What a document accepts by drag or open: 'NRV1', 'NRVI', 'DNA ', 'TEXT'.
bool IsImportableFileType(OSType type);

// Whether a file of the type may be opened: export files always, the
// archive only while no archive document is open, a preference file only
// while no preference document is.
bool FileTypeMayOpen(OSType type, bool archiveOpen, bool preferencesOpen);
// The kind command that opens a file of the type; `command` for others.
int32_t FileTypeToNewCommand(int32_t command, OSType type);

// The open dialog's resource for a command (0: the default dialog) and
// whether it uses the alignment file filter.
int16_t FileDialogIDForCommand(int32_t command);
bool UsesAlignmentFilter(int32_t command);

// The filter lists of the Windows open dialogs: description and pattern
// pairs, each ended by a zero byte, the list ended by a further zero byte.
std::string_view SingleFileFilterList();
std::string_view MultiFileFilterList();

// The alignment dialog's file filter: true hides the file. Layout files
// show; text files show when their name, A-Z lowered, holds ".phylip".
bool AlignmentFileFilter(OSType type, ConstStr255Param name);

// Case- and diacritic-sensitive order of two length-prefixed strings:
// -1, 0 or 1 (window titles, menu item texts).
int16_t PStringCompare(ConstStr255Param a, ConstStr255Param b);

// Checks that the file is an archive database before it is opened: at
// least 256 bytes, and the four big-endian longs at 0, 4, 8 and 12 of the
// database header inside their bounds. Raises kNotArchiveErr (no message)
// when it is not; file errors are raised as they come. The file is never
// left open.
void ReadFileData(const FSSpec& spec);
// The header checks alone, for the 16 first bytes and the file length.
bool IsArchiveHeader(const uint8_t (&header)[16], int32_t fileLength);

// Replaces the first "<<<>>>" of the title by the decimal counter; when it
// was there, the counter grows by 1. Answers whether it was there.
bool ReplaceCounterMarker(StringPtr title, int16_t& counter);
