// The temporary documents of a sequence import.
//
// TTempDNADocument is opened on one file with a format code (ImportFormats.h),
// reads it with the reader of that format (SequenceReaders.h) and then
// holds the result as its import data source; the caller copies what it
// needs and frees the document. A file of several entries (IG, FASTA,
// '*seq:') gives its first entry to this document and one TFurtherEntry
// per further entry to the list of further entries (gImportFiles).
//
// TPreflightTempDNADocument pre-reads a file to choose its format code:
// GetFormatCode answers 1..10 for any file, content first (see below).
#pragma once

#include "converter/import/ImportEntry.h"
#include "converter/import/ImportFormats.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class TFile;
class CImportContents;

class TTempDNADocument : public TFileBasedDocument, public MImportEntry {
  CL_DECLARE_CLASS(TTempDNADocument, TFileBasedDocument)

 public:
  TTempDNADocument() = default;

  // The file may be null (a document read from no file). With a file, the title is the file's leaf name until a reader names
  // the document after its first entry, and the document gets an empty
  // feature list and intron list; without one, the lists are made with
  // the first placeholder.
  void ITempDNADocument(TFile* file, int16_t formatCode);

  // Codes 3..10 run their reader; -1 detects the format first (name, then
  // the file's type; see DetectFormatWhileReading); any other code reads
  // nothing.
  void DoRead(TFile* file, bool forPrinting) override;

  int16_t GetFormatCode() const { return fFormatCode; }
  bool GetIGFlag() const { return fIGFlag != 0; }
  // The records of the GenBank or EMBL file read, of which the document
  // holds the first; 1 for a file of any other format.
  int32_t GetRecordCount() const { return fRecordCount; }

  // The entry as the readers fill it.
  void NameDocument(ConstStr255Param name) override { SetTitle(name); }
  void SetIGFlag(bool set) override { fIGFlag = set ? 1 : 0; }
  MImportEntry& AddFurtherEntry(TList& list, bool igFlag) override;

 private:
  uint8_t fIGFlag = 0;
  int16_t fFormatCode = kDetectFormatCode;
  int32_t fRecordCount = 1;
};

// A further entry of a file of several entries: what its reader took out of
// the entry, held as an import data source and nothing more (no file,
// title or other fields of a document), so that a file of many entries
// costs each entry its bases, its name and this small record. Its consumer
// reads it as it reads the first entry's document, through MTempDataSource,
// and frees it; the IG flag is the file's, as on that document.
class TFurtherEntry : public TObject, public MImportEntry {
  CL_DECLARE_CLASS(TFurtherEntry, TObject)

 public:
  TFurtherEntry() = default;

  bool GetIGFlag() const { return fIGFlag != 0; }

  // The entry as the readers fill it: it has no document to name (its own
  // name is its entry name).
  void NameDocument(ConstStr255Param) override {}
  void SetIGFlag(bool set) override { fIGFlag = set ? 1 : 0; }
  MImportEntry& AddFurtherEntry(TList& list, bool igFlag) override;

 private:
  uint8_t fIGFlag = 0;
};

// Pre-reading. DoRead looks at the whole contents and at its first ten
// bytes (up to the first NUL among them), then runs these tests in order,
// each setting its flags:
//   1. trace test, in its own failure handler: the application makes a
//      file object of the trace kind for the file (MakeTraceFileObject),
//      opens it for reading only, which opens the trace structure of the
//      data fork whatever the file's type, and looks for the entries
//      ('PBAS', 1) and ('SSEQ', 1) (flags 'PBAS', 'SSEQ' and the two
//      file-type flags); a file that is no trace file fails the open and
//      its flags stay clear;
//   2. ".gcg" and 3. ".ig": the leaf name holds it (case-sensitive);
//   4. EMBL: the ten bytes begin with "ID   ";
//   5. LOCUS: they hold "LOCUS"; 6. '*seq:': they hold "*seq:";
//   7. '>': the first byte is '>';
//   8. binary: every byte lies in 0..15 (an empty file too), except a file
//      made only of tabs and line ends (9, 10, 13), which is text.
// The decision, first match: 'PBAS' 1, 'SSEQ' 2, binary 9, EMBL 5, LOCUS 6,
// '*seq:' 7, '>' 8, ".gcg" 3, ".ig" 4, else 10. The file is opened for
// reading only and never written.
class TPreflightTempDNADocument : public TFileBasedDocument {
  CL_DECLARE_CLASS(TPreflightTempDNADocument, TFileBasedDocument)

 public:
  TPreflightTempDNADocument() = default;

  void IPreflightTempDNADocument(TFile* file);
  void DoRead(TFile* file, bool forPrinting) override;
  // Reads the file inside a handler that swallows every failure (the flags
  // set before it still count), then decides: always 1..10.
  int16_t GetFormatCode();

  uint8_t fHasPBASEntry = 0;
  uint8_t fIsNRV1Type = 0;
  uint8_t fHasSSEQEntry = 0;
  uint8_t fIsNRVIType = 0;
  uint8_t fGCGName = 0;
  uint8_t fIGName = 0;
  uint8_t fEMBLStart = 0;
  uint8_t fLOCUSSeen = 0;
  uint8_t fStarSeqSeen = 0;
  uint8_t fFASTAStart = 0;
  uint8_t fBinaryContents = 0;
  // The first ten bytes, up to the first NUL among them.
  Str31 fFirstBytes = {0};

 private:
  void RunTraceTest(TFile& file);
};

// Detection inside the read (code -1), name first:
//   the leaf name holds ".gcg" -> 3; else it holds ".ig" -> 4;
//   else a file of type 'TEXT' is sniffed on its first ten bytes (fewer
//   when it is shorter; up to the first NUL): "ID   " at the start -> 5,
//   "LOCUS" -> 6, "*seq:" -> 7, '>' first -> 8, else (an empty file too)
//   10; any other type -> 9.
// The file must be open; its data mark goes back to the start.
int16_t DetectFormatWhileReading(TFile& file, ConstStr255Param leafName, OSType fileType);

// The file object of the trace kind (kTraceFileKind) as the application
// makes it; without an application (the inspection tool), the same
// TUntypedNRVFFile made directly.
TFile* MakeTraceFileObject();

