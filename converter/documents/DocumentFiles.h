// The application's file-level rules: which file types the open dialogs
// show and which documents they open, the Windows filter lists of the
// sequence-file dialogs, the alignment-file filter, the check that a file
// is an archive database before it is opened, and the comparison of window
// titles. The file types themselves and the table that gives a file its
// type by extension are the import layer's (converter/import/FileTypes.h).
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ExportDocument.h"
#include "converter/import/FileTypes.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FSSpec;

// Error of a file that is not an archive database, of a refused open and of
// a stored pair outside its sequence (0xB1DA; 45530 read unsigned).
constexpr OSErr kNotArchiveErr = kRefusedArchiveErr;

// Creators of the program's files.
constexpr OSType kMainCreator = FourCharCode("PCR ");
constexpr OSType kTextCreator = FourCharCode("ttxt");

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

// The types the open dialog of a command shows.
std::vector<OSType> FileTypesForCommand(int32_t command);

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
// and text files show, a file's type being the one rule's (FileTypeOf):
// the FASTA alignments the sequence import's dialog lists as text, and
// the ".phylip" files, which the file-type table takes as text.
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

// The words of a file that could not be written (list kExportFailureWordsID
// of DocumentAlerts.h, whose items these are), as the export's and the
// print's alerts say why.
enum FileNotWrittenItem : int16_t {
  kDiskFullWords = 1,
  kReadOnlyFolderWords = 2,
  kFolderRefusesWords = 3,
  kFolderInPlaceWords = 4,
  kNodeInPlaceWords = 5,
  kNoFolderWords = 6,
  kNoMemoryWords = 7,
  kNotWrittenWords = 8,
  kEarlierKeptWords = 9,
  kSizeLimitWords = 10,
  kNameTooLongWords = 11,
  // An export refused before anything is written: the design names no
  // sequence, holds no bases, the clock gives a date before 1991, a
  // multiplex setting lies outside what a stored design holds.
  kExportNoSequenceNameWords = 12,
  kExportNoSequenceWords = 13,
  kExportClockWords = 14,
  kExportKindSettingsWords = 15,
};
// Why the file at `place` could not be written, as far as the error, what
// stands in the file's place and whether the file-size limit refused a
// write on the way tell (the error's number says the rest): the item's
// words.
FileNotWrittenItem FileNotWrittenWhy(const FSSpec& place, OSErr error, bool sizeLimitRefused);
std::string FileNotWrittenWords(const FSSpec& place, OSErr error, bool sizeLimitRefused);
