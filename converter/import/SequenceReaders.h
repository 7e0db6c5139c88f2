// The readers of an import entry (ImportEntry.h: the temporary import
// document), one per format. Each fills the entry's data source from the
// contents; none checks the
// format: they take what they recognise and skip the rest. Lines and the
// base filter are those of ImportContents.h and BaseFilter.h.
//
// GenBank (6) and EMBL (5): header lines up to the end marker ("ORIGIN",
// or "SQ   Sequence"; substring tests). A line holding "CDS" and eleven
// blanks, "exon" and ten, or "intron" and eight (tested in that order) is
// a feature line, unless it holds "join". Its location starts 16
// characters after the keyword's first occurrence (column 22 in both
// formats) and runs to the line's end: start ".." stop, one leading '<'
// removed from the start and one '>' from the stop, blanks and tabs at the
// line's end dropped. Both must be whole numbers below 2^31, or the line
// is skipped (complement(...), order(...),
// a single position, (10.20)..100). CDS and exon lines give open reading
// frames (feature list), intron lines introns. The bases come from the
// line after the marker; without the marker there are none. After the
// bases, placeholders outside 1..length or with start > stop are dropped.
// Only the first record is read (the filter stops at "//"); the lines after
// it are only counted, each one that begins with "LOCUS" (GenBank) or "ID"
// and three blanks (EMBL) as one record more. The entry name is not read.
//
// GCG (3): the bases start after the first ".." that ends a line (only
// blanks after it) on a line holding "Check:". Without such a line, after
// the last ".." of the whole contents (from the start when there is none).
// (Gaps are often written '.', so two adjacent gaps make ".." inside the
// sequence; the "Check:" line keeps them from hiding the bases before.)
//
// IG (4), FASTA (8), '*seq:' (7) hold several entries. The first entry goes
// into the document read, and the loop goes on, making one further entry,
// only while the rest of the contents holds a byte other than blank, tab,
// CR or LF. A named entry without bases is kept. When the first entry's
// name is not empty it becomes the document's title. One entry is:
//   IG: the IG flag is set on every document of the file; ';' comment
//     lines, then the name line; the filter runs to the entry's '1' (or a
//     circular entry's '2'); the rest of that line is dropped;
//   FASTA: a line starting with '>' names the entry from its second
//     character up to the first ',' (no ',': no name); another line is
//     dropped; the filter stops before the next '>';
//   '*seq:': a line holding "*seq: " names the entry from its seventh
//     character; the next line, when it starts with '*' and holds
//     "*target: (", sets the target motif from its eleventh character up
//     to the first ')' (or the line's end); another line starting with '*'
//     is dropped, any other is read again as bases.
// A read that fails takes the further entries it made off the list again.
//
// Plain text (10): the filter over the whole contents.
//
// Binary sequence document (9): every byte of the data fork is a base code
// 0..15 (code 0 may occur); any other byte fails with kBadBaseCodeErr. The
// block is the file's bytes, no further copy; an empty fork gives length 0.
// Then its feature resources (ReadFeatureResources).
//
// Feature resources: type 'FT2 ' in the file's resource fork
// (ResourceForks.h), one per feature; the first 30 bytes are examined:
//    0  1  not examined (the name's length)
//    1  3  name: only "CDS" is taken (a longer name beginning with it too)
//    4 16  not examined
//   20  4  start, 32-bit big-endian
//   24  2  not examined
//   26  4  stop, 32-bit big-endian
// The records come from Macintosh-made documents, whose numbers are
// big-endian. A "CDS" record gives an open reading frame (kind 2) from
// start to stop. A record shorter than 30 bytes, or whose positions fall
// outside 1..length or have start > stop, is skipped; a file without a
// resource fork, or with a damaged one, has no features (and no failure).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class CImportContents;
class MTempDataSource;
class TFile;
class TList;
class MImportEntry;

// Answers the records the file holds: the first, which it reads, and each
// line after its bases that begins with `recordStart` (a record's first
// line).
int32_t ReadGenBankOrEMBL(CImportContents& contents, MImportEntry& document, const char* endMarker,
                          const char* recordStart);
void ReadGCG(CImportContents& contents, MImportEntry& document);
void ReadIG(CImportContents& contents, MImportEntry& document, TList& furtherEntries);
void ReadFASTA(CImportContents& contents, MImportEntry& document, TList& furtherEntries);
void ReadStarSeq(CImportContents& contents, MImportEntry& document, TList& furtherEntries);
void ReadPlainText(CImportContents& contents, MImportEntry& document);
// The file must be open.
void ReadBinarySequence(TFile& file, MImportEntry& document);
void ReadFeatureResources(const FSSpec& spec, MTempDataSource& source);

constexpr ResType kFeatureResourceType = FourCharCode("FT2 ");
constexpr int32_t kFeatureRecordSize = 30;

// End markers of the GenBank and EMBL headers, and the start of a record's
// first line.
constexpr const char kGenBankEndMarker[] = "ORIGIN";
constexpr const char kEMBLEndMarker[] = "SQ   Sequence";
constexpr const char kGenBankRecordStart[] = "LOCUS";
constexpr const char kEMBLRecordStart[] = "ID   ";
