// Alignment import: the aligned sequence, the sorted list of an alignment,
// and the readers of the three alignment files the allele-specific PCR
// document accepts.
//
//   format 3  FASTA-style text: every sequence starts with a header line
//             ">name,comment"; the first header holds a comma
//   format 2  PHYLIP, interleaved, in a text file named "*.phylip"
//   format 1  the layout file of the Strandscope program (type 'LAyO'):
//             binary, the sequences are picked by markers
//
// A name is read as UTF-8 when its bytes are UTF-8, else as Mac Roman (the
// text of a Macintosh program; converter/import's ImportNames.h); a PHYLIP
// name's ten columns are ten characters. A text line ends at a carriage
// return, a line feed or the pair CR LF, so files with any of the three
// line ends read the same; a last line without a line end is read as
// well. A line is read whole,
// whatever its length (a sequence written on one line keeps every base);
// a sequence name longer than the 255 characters a name holds refuses the
// file (CAlignmentRefusal) rather than being cut. Binary numbers are
// big-endian.
//
// Each reader is a file-based document that is never shown: it reads the
// whole data fork into a handle and hands every aligned sequence it builds
// to its target through AddAlignedSequence. A preflight reader, made first,
// inspects the file and decides which reader to use.
//
// Stored form of one aligned sequence (WriteTo / ReadFrom):
//
//   size   field
//   1 + N  name, length-prefixed, N at most 32 (longer names are cut)
//   1      included flag: 1 included, 0 excluded
//   4      length n in bases (32-bit signed)
//   n      IUPAC codes, one byte each (0 gap, 1 A, 2 C, 4 G, 8 T, ...)
#pragma once

#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class TStream;
class TFile;

// Longest sequence name the stored alignment keeps.
constexpr int16_t kAlignedNameMax = 32;
// Most aligned sequences a PHYLIP header may announce.
constexpr int32_t kMaxPhylipSequences = 200;
// Error of an alignment file of no known format or with a bad PHYLIP header
// (alert 45530).
constexpr OSErr kBadAlignmentErr = -20006;

// An alignment the design cannot hold, refused with why in words (Mac
// Roman: an item of the list kAlignmentRefusedWordsID, its figures filled
// in), so that the import can say which file and why (alert
// kAlignmentRefusedAlert). Its error is kBadAlignmentErr, the code a caller
// that reads only the error was answered with before.
class CAlignmentRefusal : public Failure {
 public:
  explicit CAlignmentRefusal(std::string why) : Failure(kBadAlignmentErr, kNoMessage), fWhy(std::move(why)) {}
  const std::string& GetWhy() const { return fWhy; }

 private:
  std::string fWhy;
};

// Raises CAlignmentRefusal with item `item` of kAlignmentRefusedWordsID,
// its ^N replaced by params[N].
[[noreturn]] void RaiseAlignmentRefusal(int16_t item, std::initializer_list<std::string_view> params);

// Alignment formats that DecideFormat answers.
enum : int16_t {
  kAlignmentUnknown = 0,
  kAlignmentStrandscope = 1,
  kAlignmentPhylip = 2,
  kAlignmentFasta = 3,
};

// Equal length and each pair of characters equal after folding a-z and the
// accented small letters of Mac Roman to their capitals; letters that differ
// in a diacritical mark stay different.
bool PStringEqualIgnoringCase(ConstStr255Param a, ConstStr255Param b);
// The upper-case form of one Mac Roman character under that fold.
unsigned char FoldMacRomanCase(unsigned char c);

// One aligned sequence: its bases as IUPAC codes (0 is a gap) and its name
// in the sequence part, and whether it belongs to the alleles to amplify.
class TAlignedDNAObject : public TObject {
  CL_DECLARE_CLASS(TAlignedDNAObject, TObject)

 public:
  TAlignedDNAObject() = default;
  TAlignedDNAObject(const TAlignedDNAObject&) = delete;
  TAlignedDNAObject& operator=(const TAlignedDNAObject&) = delete;

  // An empty sequence, included.
  void IAlignedDNAObject();

  bool IsIncluded() const { return fIncluded != 0; }
  void SetIncluded(bool flag) { fIncluded = flag ? 1 : 0; }

  CDNAObj& GetSequence() { return fSequence; }
  const CDNAObj& GetSequence() const { return fSequence; }
  int32_t GetLength() const { return fSequence.GetLength(); }
  // The code at a 1-based column; 0 (a gap) beyond the sequence's end.
  uint8_t CodeAt(int32_t column) const;
  void GetName(StringPtr out) const { fSequence.GetFileName(out); }
  void SetName(ConstStr255Param name) { fSequence.SetFileName(name); }

  void WriteTo(TStream& stream) const;
  // Raises paramErr (-50) for a stored name longer than 32 characters and
  // eofErr (-39) when the data ends early; a negative length or a code
  // above 15 reads as an error too (paramErr).
  void ReadFrom(TStream& stream);

 private:
  CDNAObj fSequence;
  uint8_t fIncluded = 1;
};

// The aligned sequences of a document, ordered by the IUPAC code at the
// sort column (when it is above 0), then by name (case-insensitive,
// diacritic-sensitive). Entries that compare equal keep their insertion
// order.
class TAlignmentSortedList : public TSortedList {
  CL_DECLARE_CLASS(TAlignmentSortedList, TSortedList)

 public:
  void IAlignmentSortedList() { fSortColumn = 0; }

  CompareResult Compare(TObject* item1, TObject* item2) const override;
  void SortByColumn(int32_t column);
  int32_t GetSortColumn() const { return fSortColumn; }
  TAlignedDNAObject* SequenceAt(int32_t index) const { return static_cast<TAlignedDNAObject*>(At(index)); }

 private:
  int32_t fSortColumn = 0;
};

// What receives the sequences a reader builds (the allele-specific PCR
// document). AddAlignedSequence takes ownership, also when it raises.
class MAlignmentTarget {
 public:
  virtual ~MAlignmentTarget() = default;
  virtual void AddAlignedSequence(TAlignedDNAObject* sequence) = 0;
  virtual int32_t GetAlignedSequenceCount() const = 0;
};

// The readers' work over a stream of the whole file, apart from the file
// objects. Each raises the failures named in the class comments below. The
// two text readers take their names as converter/import's ImportNames.h
// says (UTF-8 into the program's text) and answer those of them that lost
// a character the program's character set lacks.
struct CLostNames {
  int32_t count = 0;
  Str255 first = {0};  // the first of them, as the program holds it
};
CLostNames ReadFastaAlignment(TStream& stream, MAlignmentTarget& target);
CLostNames ReadPhylipAlignment(TStream& stream, MAlignmentTarget& target);
// The stream must end with the end marker (AppendLayoutEndMarker).
void ReadStrandscopeAlignment(TStream& stream, MAlignmentTarget& target);
// Writes the end marker "-->[" as a length-prefixed string after the data.
void AppendLayoutEndMarker(Handle data);

// The preflight's three checks over a stream of the file. fileName and
// fileType are those of the file; a check that fails leaves its flags false.
struct CAlignmentChecks {
  bool fPhylipHeader = false;
  bool fStrandscopeMarkers = false;
  bool fFastaHeader = false;
  bool fPhylipName = false;
  bool fStrandscopeType = false;

  void Run(TStream& stream, ConstStr255Param fileName, OSType fileType);
  // The format the flags give (later rules override earlier ones).
  int16_t Decide() const;
};

// FASTA-style reader and the base of the others. A hidden file-based
// document of type 'PCR ' over the file.
class TTempAlignmentDocument : public TFileBasedDocument {
  CL_DECLARE_CLASS(TTempAlignmentDocument, TFileBasedDocument)

 public:
  // Takes over the file object; the target is not owned (may be null for
  // the preflight reader).
  void ITempAlignmentDocument(TFile* file, MAlignmentTarget* target);
  void DoRead(TFile* file, bool forPrinting) override;
  // Reads the file (ReadFromFile); a file the user may not read fails in
  // the import's words (permErr, kUnreadableFileMessage).
  void ReadAlignmentFile();
  MAlignmentTarget* GetTargetDocument() const { return fTargetDocument; }
  // The names read that lost a character the program's character set
  // lacks (each now '?').
  const CLostNames& GetNamesLost() const { return fNamesLost; }

 protected:
  // The whole data fork in a new handle, `extra` bytes larger than the
  // data (the caller disposes of it).
  Handle ReadWholeFile(TFile* file, int32_t extra);
  virtual void ReadAlignment(TStream& stream);

  MAlignmentTarget* fTargetDocument = nullptr;
  CLostNames fNamesLost;
};

class TPreflightTempAlignmentDocument : public TTempAlignmentDocument {
  CL_DECLARE_CLASS(TPreflightTempAlignmentDocument, TTempAlignmentDocument)

 public:
  void DoRead(TFile* file, bool forPrinting) override;
  // Reads the file under a failure handler and answers its format
  // (kAlignmentUnknown .. kAlignmentFasta); a file the user may not read
  // fails as ReadAlignmentFile says.
  int16_t DecideFormat();
  const CAlignmentChecks& GetChecks() const { return fChecks; }

 private:
  CAlignmentChecks fChecks;
};

class TPhylipTempAlignmentDocument : public TTempAlignmentDocument {
  CL_DECLARE_CLASS(TPhylipTempAlignmentDocument, TTempAlignmentDocument)

 protected:
  void ReadAlignment(TStream& stream) override;
};

class TStrandscopeTempAlignmentDocument : public TTempAlignmentDocument {
  CL_DECLARE_CLASS(TStrandscopeTempAlignmentDocument, TTempAlignmentDocument)

 public:
  void DoRead(TFile* file, bool forPrinting) override;
};

// Enters the aligned-sequence, list and reader classes into the registry.
void RegisterAlignmentClasses();
