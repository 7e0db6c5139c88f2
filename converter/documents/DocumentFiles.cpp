/*
 * Maps file types and commands to each other for the open dialogs, checks an archive file before
 * it is opened, and puts write errors and numbered titles into words. The archive check runs in
 * one direction: ReadFileData reads 16 bytes, lays a complete journal over them, and lets
 * IsArchiveHeader judge the result. The mapping functions keep no state; a counter or an
 * open-document flag comes from the caller.
 */
#include "converter/documents/DocumentFiles.h"

#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/ProgramResources.h"
#include "converter/objectdb/NeoJournal.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <cstring>

namespace {

// The database header's bounds: the fourth long of a file the program
// accepts is at most 7 MB.
constexpr int32_t kHeaderMinimum = 256;
constexpr int32_t kFourthLongLimit = 7 * 1048576;

}  // namespace

// A command without a case of its own, kOpenCommand included, lists archive files only.
std::vector<OSType> FileTypesForCommand(int32_t command) {
  switch (command) {
    case kChooseSequenceFilesCommand:
    case kSequenceFileCommand:
      return {kDNAFileType, kTextFileType, kNRV1FileType, kNRVIFileType};
    case kOpenExportCommand:
      return {kExportFileType};
    case kAlignmentFileCommand:
      return {kTextFileType, kLayoutFileType};
    default:
      return {kMainFileType};
  }
}

// Sequence, text and layout files get false here whatever is open, since only the three types
// tested can pass.
bool FileTypeMayOpen(OSType type, bool archiveOpen, bool preferencesOpen) {
  if (type == kExportFileType) return true;
  if (type == kMainFileType) return !archiveOpen;
  if (type == kPreferenceFileType) return !preferencesOpen;
  return false;
}

int32_t FileTypeToNewCommand(int32_t command, OSType type) {
  if (type == kExportFileType) return kOpenExportCommand;
  if (type == kMainFileType) return kOpenArchiveCommand;
  if (type == kPreferenceFileType) return kOpenPreferencesCommand;
  return command;
}

int16_t FileDialogIDForCommand(int32_t command) {
  if (command == kOpenArchiveCommand) return 6042;
  if (command == kOpenExportCommand) return 6142;
  return 0;
}

bool UsesAlignmentFilter(int32_t command) { return command == kAlignmentFileCommand; }

std::string_view SingleFileFilterList() {
  // The text holds zero bytes, so the view is built with sizeof; built from the pointer alone it
  // would stop after the first description.
  static constexpr char kList[] =
      "All Readable files (*.dna;*.txt;*.nr1;*.nrv)\0*.DNA;*.TXT;*.NR1;*.NRV\0"
      "DNA files (*.dna)\0*.DNA\0"
      "Text files (*.txt)\0*.TXT\0"
      "NRV files (*.nr1)\0*.NR1\0"
      "NRV-2 files (*.nrv)\0*.NRV\0"
      "All files (*.*)\0*.*\0";
  // The literal's own terminating zero ends the list.
  return std::string_view(kList, sizeof kList);
}

std::string_view MultiFileFilterList() {
  static constexpr char kList[] =
      "All Readable files (*.dna;*.txt;*.nr1;*.nrv)\0*.DNA;*.TXT;*.NR1;*.NRV\0"
      "DNA files (*.dna)\0*.DNA\0"
      "Text files (*.txt)\0*.TXT\0"
      "NRV files (*.nr1)\0*.NR1\0"
      "NRV-2 files (*.nrv)\0*.NRV\0";
  return std::string_view(kList, sizeof kList);
}

bool AlignmentFileFilter(OSType type, ConstStr255Param) {
  return type != kLayoutFileType && type != kTextFileType;
}

int16_t PStringCompare(ConstStr255Param a, ConstStr255Param b) { return RelString(a, b, true, true); }

// The longs are read as signed, so a value with its top bit set turns negative and fails its
// bound. The second long may be 0, the third may not: in a file of 1000 bytes, 0, 0, 256, 0
// passes, while a third long of 1001 or of 0 is refused.
bool IsArchiveHeader(const uint8_t (&header)[16], int32_t fileLength) {
  if (fileLength < kHeaderMinimum) return false;
  const auto longAt = [&](int offset) { return int32_t(bytes::GetBE32(header + offset)); };
  const int32_t first = longAt(0), second = longAt(4), third = longAt(8), fourth = longAt(12);
  if (first != 0) return false;
  if (second != 0 && (second < kHeaderMinimum || second > fileLength)) return false;
  if (third < kHeaderMinimum || third > fileLength) return false;
  return fourth >= 0 && fourth <= kFourthLongLimit;
}

namespace {

// A commit cut short leaves a complete journal beside the file; the file's
// committed state, which the database reads, is the journal laid over it.
void LayJournalOver(const FSSpec& spec, uint8_t (&header)[16], int32_t& length) {
  NeoJournalImage image;
  if (NeoReadJournal(spec, image) != NeoJournalState::kComplete) return;
  // The header's offsets are checked against the length that belongs to the journalled state, not
  // against the file's present one.
  length = int32_t(image.fOldLength);
  for (const NeoJournalRange& range : image.fRanges) {
    // Ranges can lie anywhere in the file, but only the bytes that fall in the header are copied:
    // a range of 8 bytes at offset 12 changes header bytes 12 to 15 and no more.
    for (size_t i = 0; i < range.fBytes.size() && range.fOffset + i < sizeof header; ++i)
      header[range.fOffset + i] = range.fBytes[i];
  }
}

}  // namespace

void ReadFileData(const FSSpec& spec) {
  int16_t refNum = 0;
  FailOSErr(FSpOpenDF(&spec, fsRdPerm, &refNum));
  CFileOwner file(refNum);
  int32_t length = 0;
  FailOSErr(GetEOF(refNum, &length));
  // Tested before the reads, so that a file of fewer than 16 bytes is reported as no archive and
  // not as an end-of-file error.
  if (length < kHeaderMinimum) RaiseFailure(kNotArchiveErr);
  uint8_t header[16];
  for (int i = 0; i < 4; ++i) {
    int32_t count = 4;
    FailOSErr(FSRead(refNum, &count, header + 4 * i));
  }
  // This must come before the header check, which would otherwise judge bytes that an interrupted
  // commit had left half changed.
  LayJournalOver(spec, header, length);
  if (!IsArchiveHeader(header, length)) RaiseFailure(kNotArchiveErr);
  // The owner gives up the reference for this close, so that an error of FSClose is raised too and
  // the file is not closed twice.
  FailOSErr(FSClose(file.HandOn()));
}

// The number put in is the counter before it grows: with a counter of 3, "Design #<<<>>>" becomes
// "Design #3" and the counter 4. Without the marker both title and counter stay as they were.
bool ReplaceCounterMarker(StringPtr title, int16_t& counter) {
  static constexpr std::string_view kMarker = "<<<>>>";
  std::string text(reinterpret_cast<const char*>(title + 1), title[0]);
  const size_t at = text.find(kMarker);
  if (at == std::string::npos) return false;
  Str255 number;
  NumToString(counter, number);
  text.replace(at, kMarker.size(), reinterpret_cast<const char*>(number + 1), number[0]);
  PStrFromBytes(title, text);
  ++counter;
  return true;
}

FileNotWrittenItem FileNotWrittenWhy(const FSSpec& place, OSErr error, bool sizeLimitRefused) {
  switch (error) {
    case dskFulErr: return kDiskFullWords;
    case wPrErr: return kReadOnlyFolderWords;
    case permErr: return kFolderRefusesWords;
    // The error alone does not tell what stands in the way, so the place is looked up; a failed
    // lookup counts as something other than a folder.
    case notAFileErr: {
      bool isFolder = false;
      return FSpGetCatInfo(&place, &isFolder) == noErr && isFolder ? kFolderInPlaceWords : kNodeInPlaceWords;
    }
    case fnfErr:
    case dirNFErr: return kNoFolderWords;
    case memFullErr: return kNoMemoryWords;
    case bdNamErr: return kNameTooLongWords;
    // The flag matters for this error only; a full disk, for example, is reported as such even
    // when the flag is set.
    case ioErr: return sizeLimitRefused ? kSizeLimitWords : kNotWrittenWords;
    default: return kNotWrittenWords;
  }
}

std::string FileNotWrittenWords(const FSSpec& place, OSErr error, bool sizeLimitRefused) {
  // The list has to be present before GetIndString looks for it, as that call reports no error and
  // would just give an empty string.
  EnsureProgramResource(FourCharCode("STR#"), kExportFailureWordsID);
  Str255 words;
  GetIndString(words, kExportFailureWordsID, FileNotWrittenWhy(place, error, sizeLimitRefused));
  return PStrToString(words);
}
