// TAlleleSpecificPCRDocument: primers that amplify some alleles of a gene
// and not the others. Its input is an alignment of up to 200 sequences
// imported from an alignment file (AlignmentImport.h); each aligned
// sequence is marked included (an allele to amplify) or excluded. The
// included consensus is the results' own sequence (CASPCRResults) and the
// sequence the primers are searched on; the excluded consensus is kept
// beside it, and the positions where the two share no base are the allele
// differences a discriminating primer must cover near its 3' end.
//
// A consensus column is the bit-OR of the IUPAC codes (A 1, C 2, G 4, T 8)
// of its sequences, so it is the ambiguity code of all their bases; a gap
// in any of them (or a sequence that ends before the column) makes the
// column a gap.
//
// Alignment data, the blob of the document's record (CASPDBData), big-endian:
//
//   offset  size   field
//   0       4      number of aligned sequences s (32-bit signed, 0 .. 200)
//   4       4      alignment length in columns (32-bit signed)
//   8       1 + L  alignment name, length-prefixed, L at most 32 (cut)
//   then s times, in the order of the alignment list, one aligned sequence
//   in its stored form (TAlignedDNAObject::WriteTo):
//   +0      1 + N  name, length-prefixed, N at most 32 (cut)
//   +1+N    1      included flag: 1 included, 0 excluded
//   +2+N    4      length n in bases (32-bit signed)
//   +6+N    n      IUPAC codes, one byte each (0 gap .. 15 N)
//
// The block is made s x (length + 38) + 41 bytes large, zero-filled, and
// grows when the data is longer; bytes after the data carry no meaning.
#pragma once

#include "converter/documents/AlignmentImport.h"
#include "converter/documents/DNAPCRDocument.h"
#include "platform/toolbox/Aliases.h"

#include <cstdint>

class CASPCRResults;

// Untitled counter of the allele-specific kind (1 at start-up).
extern int16_t gAlleleSpecificUntitledCount;

class TAlleleSpecificPCRDocument : public TDNAPCRDocument, public MAlignmentTarget {
  CL_DECLARE_CLASS(TAlleleSpecificPCRDocument, TDNAPCRDocument)

 public:
  static constexpr int16_t kDocumentType = 4;
  static constexpr int32_t kNewCommand = 10004;
  static constexpr int32_t kStoredCommand = 10104;
  // Most aligned sequences a document holds.
  static constexpr int32_t kMaxAlignedSequences = 200;
  // Longest stored alignment name.
  static constexpr int16_t kAlignmentNameMax = 32;
  // Changes announced besides the base's: the alignment's content or
  // order; the inclusion of a sequence (consensus and differences were
  // recomputed); the alignment and consensus displays must be redrawn.
  static constexpr int32_t kAlignmentChange = 2011;
  static constexpr int32_t kInclusionChange = 2012;
  static constexpr int32_t kAlignmentDisplayChange = 2013;

  TAlleleSpecificPCRDocument();
  // Frees the excluded consensus, then the alignment with its sequences.
  ~TAlleleSpecificPCRDocument() override;

  // The base's initialisation (preferences, results), an empty alignment
  // sorted by name, an empty excluded consensus, the single-line editor
  // layout, type 4.
  void IAlleleSpecificPCRDocument();

  // The alignment, read by the converter and the alignment views. n counts
  // from 1 in list order; a column from 1.
  // Inserts at the sorted position; the document owns the sequence from
  // then on, also when it refuses it (a 201st sequence: -20006).
  void AddAlignedSequence(TAlignedDNAObject* sequence) override;
  int32_t GetAlignedSequenceCount() const override;
  int32_t GetAlignmentLength() const { return fAlignmentLength; }
  // The upper-case IUPAC letter of sequence n at the column; '-' for a
  // gap, a column beyond the sequence's end or an n outside the list.
  char GetAlignedBase(int16_t n, int32_t column) const;
  // Empty for an n outside the list.
  void GetAlignedSequenceName(int16_t n, StringPtr name) const;
  bool IsAlignedSequenceIncluded(int16_t n) const;
  TAlignedDNAObject* GetAlignedSequence(int16_t n) const;

  // The "Import Alignment File" action: the alignment file the user
  // chooses goes to ImportAlignmentFile; a cancel does nothing. A file the
  // design cannot hold is said in its own alert (kAlignmentRefusedAlert),
  // with the file's name and why; other failures go on.
  void ChooseAlignmentFile();
  // Reads the alignment file the alias names: the preflight reader decides
  // the format, the format's reader hands over the sequences, all of them
  // included. A failed import leaves the document as it was; a file of no
  // form the readers know, an alignment longer than a design holds, or a
  // sequence name longer than a name holds, is refused with
  // CAlignmentRefusal (-20006), in words that say why. Names that lost a
  // character the program's character set lacks are told once the
  // alignment is in (alert 1058, TellImportWords).
  void ImportAlignmentFile(AliasHandle alias);

  void SetAlignmentName(ConstStr255Param name);
  void GetAlignmentName(StringPtr name) const;
  int32_t GetIncludedCount() const { return fIncludedCount; }
  int32_t GetExcludedCount() const { return fExcludedCount; }
  // The results' number of allele differences; 0 without results.
  int32_t GetDifferenceCount() const;
  // Marks sequence n included or excluded; the counters, the consensus
  // sequences and the differences change only when its flag changes. An n
  // outside the list raises paramErr.
  void SetSequenceIncluded(int16_t n, bool include);
  // Re-sorts the list by the code at the column, then by name (0: by name
  // only); a column beyond the alignment changes nothing.
  virtual void SortByColumn(int32_t column);
  int32_t GetSortColumn() const { return fSortColumn; }
  void GetAColor(RGBColor& color) const { color = fAColor; }
  void GetCColor(RGBColor& color) const { color = fCColor; }
  void GetGColor(RGBColor& color) const { color = fGColor; }
  void GetTColor(RGBColor& color) const { color = fTColor; }
  void GetOtherColor(RGBColor& color) const { color = fOtherColor; }
  // The included consensus (the results' sequence).
  CDNAObj* GetConsensus() const;
  const CDNAObj& GetExcludedConsensus() const { return *fExcludedConsensus; }
  void ComputeConsensus();
  void ComputeExcludedConsensus();
  int32_t GetDiscriminationWindow() const { return fDiscriminationWindow; }
  void SetDiscriminationWindow(int32_t window) { fDiscriminationWindow = window; }

  // The base's operations this kind overrides.
  bool MakeUntitledName(StringPtr title) override;
  void LoadParamsFrom(TOVPreferenceDocument* preferences) override;
  void ResetParams() override;
  void DoMakeResults() override;
  // The base's reset, then an empty alignment.
  void ResetDocument() override;
  CPenaltyParams GetPenaltySet() const override;
  std::vector<int16_t> GetNotebookPages() const override;
  // Nothing without an included sequence.
  void FindPrimers() override;
  // 'FTPP' while no sequence is excluded, 'FASP' otherwise.
  AEEventID GetFindEventID() const override;
  // The consensus without its gaps once a sequence is excluded.
  void WriteFindRequest(TAppleEvent& request) override;
  // 'INDL', 'SCRN' and 'MAXR' once a sequence is excluded.
  void WriteKindRequestExtras(TAppleEvent& request) override;
  // A 58-byte allele-specific pair record; the 56-byte record of the DNA
  // PCR search (no sequence excluded) as a pair that covers no difference.
  CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index) override;
  void ReceivePrimers(const AppleEvent& reply) override;
  void PairSelectionChanged() override;
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  // The base's reading, then the alignment blob; the consensus sequences
  // are recomputed from it. A record without alignment data or whose data
  // ends early fails with -39; one whose counts, names or codes are
  // damaged, or whose alignment does not match its stored consensus,
  // fails with -50 or -20006.
  void ReadFromRecord(CPCRDocData* record) override;
  // The alignment blob into the record.
  void WriteKindExtras(CPCRDocData* record) override;
  // The consensus name cut to 24 characters, then " ASP".
  void GetExportName(StringPtr name) const override;
  // The base's properties, but 'seqf' is not the script's to set
  // (errAENotModifiable, nothing changes): the kind's sequences come only
  // from an imported alignment, which is all its stored record keeps, so
  // that a sequence file set by script would be saved and never open
  // again. Reading 'seqf' answers as the base does.
  OSErr SetProperty(const AEDesc& value, DescType property) override;

  // The alignment data as it is stored (a new handle the caller owns).
  Handle MakeAlignmentData() const;
  // Replaces the alignment by the stored data (counters from the flags).
  void ReadAlignmentData(Handle data);

 protected:
  // The file the user chooses in the application's alignment-file dialog
  // (command 9994), as a new alias; null when the user cancels or no
  // application offers the dialog.
  virtual AliasHandle PoseAlignmentFileDialog();

 private:
  CASPCRResults* ASPResults() const;
  // Frees every aligned sequence; counters and length 0.
  void ClearAlignment();
  // The consensus of the included or the excluded sequences into `out`.
  void BuildConsensus(bool included, CDNAObj& out) const;
  // Differences against the excluded consensus when both counters are at
  // least 1, otherwise none.
  void ComputeAlleleDifferences();
  // Reads the format's reader over a file resolved from the alias; answers
  // the names it read that lost characters.
  CLostNames ReadAlignmentFile(AliasHandle alias);
  // After an import or a read: consensus locked and recomputed.
  void AlignmentLoaded();

  Str255 fAlignmentName = {0};
  int32_t fAlignmentLength = 0;
  int32_t fIncludedCount = 0;
  int32_t fExcludedCount = 0;
  TAlignmentSortedList* fAlignment = nullptr;
  CDNAObj* fExcludedConsensus = nullptr;
  RGBColor fAColor = {0, 0xFFFF, 0};
  RGBColor fCColor = {0, 0, 0xFFFF};
  RGBColor fGColor = {0xFFFF, 0xFFFF, 0};
  RGBColor fTColor = {0xFFFF, 0, 0};
  RGBColor fOtherColor = {0xFFFF, 0xFFFF, 0xFFFF};
  int32_t fSortColumn = 0;
  int32_t fDiscriminationWindow = 8;
};
