// The import road of a sequence file, as the design documents take one:
//   1. the list of further entries (gImportFiles) is emptied (its
//      documents freed);
//   2. the file is pre-read (TPreflightTempDNADocument::GetFormatCode);
//   3. codes 3..10 are read by a TTempDNADocument opened with that code;
//      codes 1 and 2 are trace files, read through a TUntypedNRVFFile
//      (the application's file of the trace kind) given that code, by a
//      TTempNRVFDocument opened with it.
// The answer is the read document and its data source, which the caller
// loads, and
// the title: for IG, '*seq:' and FASTA files the first entry's name when
// it is not empty, otherwise the file's leaf name. A document of length 0
// is answered as it is: telling the user that the file held no sequence is
// the caller's part. A failure leaves the list of further entries empty;
// a file too large to import, not a regular file or one the user may not
// read fails with its message (kFileTooLargeToImportMessage,
// kNotARegularFileMessage, kUnreadableFileMessage).
#pragma once

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/ImportDataSource.h"
#include "converter/import/TempDNADocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <initializer_list>

// The messages a failed read of a sequence file carries (items of the
// program's list of error messages, 'STR#' 130), so that the error alert
// says in words what failed beside the code: a file too large for the
// memory the program may use (memFullErr; the text's ^0 is how many bases
// the program can take now, filled in when the alert is shown), a device,
// FIFO or socket (notAFileErr), and a file whose permissions refuse the
// user its reading (permErr).
constexpr int32_t kFileTooLargeToImportMessage = (130 << 16) | 10;
constexpr int32_t kNotARegularFileMessage = (130 << 16) | 11;
constexpr int32_t kUnreadableFileMessage = (130 << 16) | 12;

// Raises the failure again with the message above for its code when it
// was raised with its code alone and its code is one of `codes`; answers
// otherwise, for the caller to raise it on as it was. A reader of another
// kind of file names the codes whose words fit it.
void RaiseImportFailureInWords(const Failure& failure, std::initializer_list<OSErr> codes);
// Runs the read of a file and answers what it answers; a failure of one of
// `codes` goes on in words (RaiseImportFailureInWords).
template <class Read>
auto ReadSaidInWords(std::initializer_list<OSErr> codes, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const Failure& failure) {
    RaiseImportFailureInWords(failure, codes);
    throw;
  }
}

struct CImportedSequence {
  // A TTempDNADocument, or a TTempNRVFDocument for codes 1 and 2.
  TObjectOwner<TFileBasedDocument> document;
  // The document's import data source.
  MTempDataSource* source = nullptr;
  int16_t formatCode = 0;
  Str255 title = {0};
  // A character of the title as the file held it (the first entry's name,
  // or the file's name) was one the program's character set lacks, now '?'
  // (ImportNames.h).
  bool titleLost = false;
  // The file's name as the program holds it, and whether it lost a
  // character so.
  Str255 fileName = {0};
  bool fileNameLost = false;
};

CImportedSequence ImportSequenceFile(const FSSpec& spec);

// The format code the pre-reading gives the file (1..10; never fails).
int16_t PreReadFormatCode(const FSSpec& spec);
// The find-and-exclude road of a trace file (types 'NRV1' and 'NRVI'):
// read through a TUntypedNRVFFile with code -1, its bases then copied into
// a new TTempDNADocument without a file (CopySequenceFrom: length, bases
// and name). paramErr for a file of another type.
TObjectOwner<TTempDNADocument> ReadTraceSequence(const FSSpec& spec);

// The find-and-exclude road of any file: a trace file as above, any other
// read by a TTempDNADocument with code -1 (the format is detected); its
// failures carry the messages ImportSequenceFile's do.
TObjectOwner<TTempDNADocument> ReadExcludeSequence(const FSSpec& spec);

// Frees the documents of the list of further entries and empties it.
void EmptyFurtherEntries();

// Enters the classes of the sequence import in the class registry (name
// and instance size); the application's start-up calls it.
void RegisterImportClasses();
