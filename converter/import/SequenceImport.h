// The import road of a sequence file, as the design documents take one:
//   1. the list of further entries (gImportFiles) is emptied (its
//      documents freed);
//   2. the file is pre-read (TPreflightTempDNADocument::GetFormatCode);
//   3. codes 3..10 are read by a TTempDNADocument opened with that code;
//      codes 1 and 2 are trace files, read by the trace-file document,
//      which is not built yet (kTraceNotBuiltErr).
// The answer is the read document, whose data source the caller loads, and
// the title: for IG, '*seq:' and FASTA files the first entry's name when
// it is not empty, otherwise the file's leaf name. A document of length 0
// is answered as it is: telling the user that the file held no sequence is
// the caller's part. A failure leaves the list of further entries empty.
#pragma once

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/TempDNADocument.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

struct CImportedSequence {
  TObjectOwner<TTempDNADocument> document;
  int16_t formatCode = 0;
  Str255 title = {0};
};

CImportedSequence ImportSequenceFile(const FSSpec& spec);

// The format code the pre-reading gives the file (1..10; never fails).
int16_t PreReadFormatCode(const FSSpec& spec);
// Frees the documents of the list of further entries and empties it.
void EmptyFurtherEntries();

// Enters the classes of the sequence import in the class registry (name
// and instance size); the application's start-up calls it.
void RegisterImportClasses();
