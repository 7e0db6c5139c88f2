// Format codes of sequence and trace files, as the pre-reading answers them
// and as a temporary import document is opened with (16-bit):
//
//   -1  not decided: the document detects the format while it reads
//    1  trace file whose bases are under the entry 'PBAS'
//    2  trace file whose bases are under the entry 'SSEQ'
//    3  GCG                          7  '*seq:' text (several entries)
//    4  IG (several entries)         8  FASTA (several entries)
//    5  EMBL                         9  binary sequence document
//    6  GenBank                     10  plain text
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

enum : int16_t {
  kDetectFormatCode = -1,
  kPBASTraceFormat = 1,
  kSSEQTraceFormat = 2,
  kGCGFormat = 3,
  kIGFormat = 4,
  kEMBLFormat = 5,
  kGenBankFormat = 6,
  kStarSeqFormat = 7,
  kFASTAFormat = 8,
  kBinarySequenceFormat = 9,
  kPlainTextFormat = 10,
};

// A binary sequence document holding a byte outside 0..15 (0xB1DA; its
// alert number 45530 read unsigned).
constexpr OSErr kBadBaseCodeErr = -20006;
// Document type of the temporary import documents.
constexpr OSType kImportDocumentType = FourCharCode("PCR ");
// The trace-file kind of the application's file maker.
constexpr int32_t kTraceFileKind = 9993;
