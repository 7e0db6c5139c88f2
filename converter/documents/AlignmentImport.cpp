#include "converter/documents/AlignmentImport.h"

#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/ProgramResources.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportNames.h"
#include "converter/import/SequenceImport.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Streams.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/FileTypeTable.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Case folding

namespace {

// Small accented letters of Mac Roman and their capitals.
constexpr uint8_t kAccentedFold[][2] = {
    {0x88, 0xCB}, {0x87, 0xE7}, {0x89, 0xE5}, {0x8B, 0xCC}, {0x8A, 0x80}, {0x8C, 0x81}, {0xBE, 0xAE}, {0x8D, 0x82},
    {0x8F, 0xE9}, {0x8E, 0x83}, {0x90, 0xE6}, {0x91, 0xE8}, {0x93, 0xED}, {0x92, 0xEA}, {0x94, 0xEB}, {0x95, 0xEC},
    {0x96, 0x84}, {0x98, 0xF1}, {0x97, 0xEE}, {0x99, 0xEF}, {0x9B, 0xCD}, {0x9A, 0x85}, {0xBF, 0xAF}, {0xCF, 0xCE},
    {0x9D, 0xF4}, {0x9C, 0xF2}, {0x9E, 0xF3}, {0x9F, 0x86}, {0xD8, 0xD9},
};

std::array<uint8_t, 256> MakeFoldTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[size_t(c)] = uint8_t(c);
  for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = uint8_t(c - 32);
  for (const auto& pair : kAccentedFold) t[pair[0]] = pair[1];
  return t;
}

const std::array<uint8_t, 256> kFoldTable = MakeFoldTable();

}  // namespace

unsigned char FoldMacRomanCase(unsigned char c) { return kFoldTable[c]; }

bool PStringEqualIgnoringCase(ConstStr255Param a, ConstStr255Param b) {
  if (a[0] != b[0]) return false;
  for (int i = 1; i <= a[0]; ++i)
    if (kFoldTable[a[i]] != kFoldTable[b[i]]) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Refusals

void RaiseAlignmentRefusal(int16_t item, std::initializer_list<std::string_view> params) {
  Str255 words;
  EnsureProgramResource(FourCharCode("STR#"), kAlignmentRefusedWordsID);
  GetIndString(words, kAlignmentRefusedWordsID, item);
  throw CAlignmentRefusal(WithParams(PStrToString(words), params));
}

// ---------------------------------------------------------------------------
// TAlignedDNAObject

void TAlignedDNAObject::IAlignedDNAObject() {
  fSequence.IDNAObj();
  fIncluded = 1;
}

uint8_t TAlignedDNAObject::CodeAt(int32_t column) const {
  return column >= 1 && column <= fSequence.GetLength() ? fSequence.GetBaseCode(column) : 0;
}

void TAlignedDNAObject::WriteTo(TStream& stream) const {
  Str255 name;
  fSequence.GetFileName(name);
  if (name[0] > kAlignedNameMax) name[0] = uint8_t(kAlignedNameMax);
  stream.WriteString(name);
  stream.WriteByte(fIncluded);
  const int32_t n = fSequence.GetLength();
  stream.WriteLong(n);
  if (n > 0) stream.WriteBytes(fSequence.GetCodes(), n);
}

void TAlignedDNAObject::ReadFrom(TStream& stream) {
  Str255 name;
  stream.ReadString(name, kAlignedNameMax);
  const uint8_t included = stream.ReadByte();
  const int32_t n = stream.ReadLong();
  if (n < 0) RaiseFailure(paramErr);
  // The count is checked against the bytes left before the buffer is made.
  if (n > stream.GetSize() - stream.GetPosition()) RaiseFailure(eofErr);
  std::vector<uint8_t> codes(size_t(n) + 1);
  if (n > 0) stream.ReadBytes(codes.data(), n);
  for (int32_t i = 0; i < n; ++i)
    if (codes[size_t(i)] > 15) RaiseFailure(paramErr);
  fSequence.SetFileName(name);
  fIncluded = included;
  fSequence.SetSequenceCodes(codes.data(), n);
}

// ---------------------------------------------------------------------------
// TAlignmentSortedList

CompareResult TAlignmentSortedList::Compare(TObject* item1, TObject* item2) const {
  const auto* a = static_cast<const TAlignedDNAObject*>(item1);
  const auto* b = static_cast<const TAlignedDNAObject*>(item2);
  if (fSortColumn > 0) {
    const uint8_t ca = a->CodeAt(fSortColumn);
    const uint8_t cb = b->CodeAt(fSortColumn);
    if (ca != cb) return ca < cb ? kItem1LessThanItem2 : kItem1GreaterThanItem2;
  }
  const int16_t order =
      RelString(a->GetSequence().GetFileNameRef(), b->GetSequence().GetFileNameRef(), false, true);
  return order < 0 ? kItem1LessThanItem2 : order > 0 ? kItem1GreaterThanItem2 : kItemsEqual;
}

void TAlignmentSortedList::SortByColumn(int32_t column) {
  fSortColumn = column;
  ReSort();
}

// ---------------------------------------------------------------------------
// Reading text and markers

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

bool DataRemains(TStream& stream) { return stream.GetPosition() < stream.GetSize(); }

// One line up to CR, LF or CR LF (the line end is consumed and not kept),
// whole whatever its length: a sequence written on one line keeps every
// base. Raises eofErr when no data is left; a last line without a line end
// is a line.
void ReadLine(TStream& stream, std::string& line) {
  if (!DataRemains(stream)) RaiseFailure(eofErr);
  line.clear();
  while (DataRemains(stream)) {
    const uint8_t c = stream.ReadByte();
    if (c == kLF) break;
    if (c == kCR) {
      if (DataRemains(stream)) {
        const int32_t at = stream.GetPosition();
        if (stream.ReadByte() != kLF) stream.SetPosition(at);
      }
      break;
    }
    line += char(c);
  }
}

bool StartsWith(const std::string& line, char c) { return !line.empty() && line[0] == c; }

// The bases of the text appended to the sequence (AppendBase: IUPAC
// letters and '-', '?' as N, U as T; every other character dropped).
void AppendBases(CDNAObj& sequence, std::string_view text) {
  for (char c : text) sequence.AppendBase(static_cast<unsigned char>(c));
}

// The next blank-separated token from the 0-based index; the index moves
// to the character after it.
std::string_view NextToken(std::string_view line, size_t& index) {
  while (index < line.size() && line[index] == ' ') ++index;
  const size_t start = index;
  while (index < line.size() && line[index] != ' ') ++index;
  return line.substr(start, index - start);
}

// A token in the usual decimal form: it reads back to the same text. A
// token longer than a length-prefixed string holds is no number.
bool IsDecimalNumber(std::string_view token, int32_t& value) {
  if (token.empty() || token.size() > 255) return false;
  Str255 text;
  PStrFromBytes(text, token);
  StringToNum(text, &value);
  Str255 back;
  NumToString(value, back);
  return PStringEqualIgnoringCase(text, back);
}

// A PHYLIP header: a sequence count from 1 to 200 and a column count of at
// least 1; raises kBadAlignmentErr otherwise. Answers the sequence count.
int32_t ParsePhylipHeader(std::string_view line) {
  size_t index = 0;
  int32_t count = 0;
  int32_t columns = 0;
  if (!IsDecimalNumber(NextToken(line, index), count) || count < 1 || count > kMaxPhylipSequences)
    RaiseFailure(kBadAlignmentErr);
  if (!IsDecimalNumber(NextToken(line, index), columns) || columns < 1) RaiseFailure(kBadAlignmentErr);
  return count;
}

// Searches the marker: its first character, then characters 2 .. n-1 (the
// last one is not examined). Found, the position is the byte after the last
// compared one; running out of data raises eofErr.
void SearchMarker(TStream& stream, ConstStr255Param marker) {
  const int n = marker[0];
  for (;;) {
    while (stream.ReadByte() != marker[1]) {
    }
    const int32_t after = stream.GetPosition();
    bool match = true;
    for (int i = 2; i < n && match; ++i) match = stream.ReadByte() == marker[i];
    if (match) return;
    stream.SetPosition(after);
  }
}

const unsigned char kLayoutStartMarker[] = "\x07G[nrv V";
const unsigned char kRecordMarker[] = "\x04-->[";
const unsigned char kBasesEndMarker[] = "\x04]<--";

std::unique_ptr<TAlignedDNAObject> NewAlignedSequence() {
  auto sequence = std::make_unique<TAlignedDNAObject>();
  sequence->IAlignedDNAObject();
  return sequence;
}

void HandOver(std::unique_ptr<TAlignedDNAObject>& sequence, MAlignmentTarget& target) {
  if (sequence) target.AddAlignedSequence(sequence.release());
}

bool IsNameByte(uint8_t c) { return c >= 32 && c <= 217; }

// Names the sequence by a name of a text file (ImportNames.h), noting it
// when it lost a character the program's character set lacks.
void SetImportedName(TAlignedDNAObject& sequence, std::string_view bytes, CLostNames& lost) {
  const CImportedName name(bytes);
  sequence.SetName(name.Get());
  if (!name.Lost()) return;
  if (lost.count++ == 0) PStrCopy(lost.first, name.Get());
}

}  // namespace

// ---------------------------------------------------------------------------
// FASTA-style

CLostNames ReadFastaAlignment(TStream& stream, MAlignmentTarget& target) {
  CLostNames namesLost;
  std::string line;
  // The line read last and the sequence its header began, counted from 1,
  // so that a refusal can say where it stands.
  int32_t lineNumber = 0;
  int32_t sequenceNumber = 0;
  do {
    if (!DataRemains(stream)) return namesLost;
    ReadLine(stream, line);
    ++lineNumber;
  } while (!StartsWith(line, '>'));
  std::unique_ptr<TAlignedDNAObject> current;
  for (;;) {
    if (StartsWith(line, '>')) {
      HandOver(current, target);
      current = NewAlignedSequence();
      ++sequenceNumber;
      // The name runs from after the '>' to the first comma; without a
      // comma it is empty. A name longer than a name holds is refused, not
      // cut.
      const size_t comma = line.find(',', 1);
      const std::string_view name = std::string_view(line).substr(1, comma == std::string::npos ? 0 : comma - 1);
      if (const size_t characters = CountNameCharacters(name); characters > 255)
        RaiseAlignmentRefusal(kLongSequenceNameWords, {GroupedDigits(lineNumber), GroupedDigits(sequenceNumber),
                                                       GroupedDigits(int64_t(characters))});
      SetImportedName(*current, name, namesLost);
    } else {
      AppendBases(current->GetSequence(), line);
    }
    if (!DataRemains(stream)) break;
    ReadLine(stream, line);
    ++lineNumber;
  }
  HandOver(current, target);
  return namesLost;
}

// ---------------------------------------------------------------------------
// PHYLIP

CLostNames ReadPhylipAlignment(TStream& stream, MAlignmentTarget& target) {
  constexpr size_t kNameWidth = 10;
  CLostNames namesLost;
  std::string line;
  ReadLine(stream, line);
  const int32_t count = ParsePhylipHeader(line);
  // File order; the target owns the sequences once handed over.
  std::vector<TAlignedDNAObject*> inFileOrder;
  inFileOrder.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    do ReadLine(stream, line);
    while (line.size() < kNameWidth);
    auto sequence = NewAlignedSequence();
    // The name's ten columns are ten characters, in UTF-8 too.
    const size_t nameBytes = BytesOfFirstCharacters(line, kNameWidth);
    SetImportedName(*sequence, std::string_view(line).substr(0, nameBytes), namesLost);
    AppendBases(sequence->GetSequence(), std::string_view(line).substr(nameBytes));
    inFileOrder.push_back(sequence.get());
    target.AddAlignedSequence(sequence.release());
  }
  // The separator after the first block; a file of one block has none.
  if (DataRemains(stream)) ReadLine(stream, line);
  while (DataRemains(stream)) {
    for (TAlignedDNAObject* sequence : inFileOrder) {
      ReadLine(stream, line);
      if (line.size() > kNameWidth) AppendBases(sequence->GetSequence(), std::string_view(line).substr(kNameWidth));
    }
    if (DataRemains(stream)) ReadLine(stream, line);
  }
  return namesLost;
}

// ---------------------------------------------------------------------------
// Strandscope layout

void AppendLayoutEndMarker(Handle data) {
  const Size size = GetHandleSize(data);
  SetHandleSize(data, size + 1 + kRecordMarker[0]);
  FailMemError();
  std::memcpy(*data + size, kRecordMarker, size_t(1 + kRecordMarker[0]));
}

void ReadStrandscopeAlignment(TStream& stream, MAlignmentTarget& target) {
  const int32_t size = stream.GetSize();
  auto byteAt = [&](int32_t position) {
    stream.SetPosition(position);
    return stream.ReadByte();
  };
  // The first zero byte from a position on; the positions asked for grow
  // from record to record, so one scan of the data serves every record.
  struct {
    int32_t from = 0, zero = -1, size = 0;
    std::function<uint8_t(int32_t)> at;
    int32_t From(int32_t position) {
      if (position < from || position > zero) {
        from = position;
        zero = position;
        while (zero < size && at(zero) != 0) ++zero;
      }
      return zero < size ? zero : size - 1;
    }
  } nextZero;
  nextZero.size = size;
  nextZero.at = byteAt;
  Str255 skipped;
  stream.SetPosition(0);
  SearchMarker(stream, kLayoutStartMarker);
  (void)stream.ReadLong();
  stream.ReadString(skipped, 254);
  for (int i = 0; i < 4; ++i) (void)stream.ReadInteger();
  const int16_t count = stream.ReadInteger();

  for (int16_t record = 0; record < count; ++record) {
    Str255 defaultName;
    Str255 number;
    CopyCStringToPascal("Sequence ", defaultName);
    NumToString(target.GetAlignedSequenceCount() + 1, number);
    PStrCat(defaultName, number);

    SearchMarker(stream, kRecordMarker);
    const int32_t p = stream.GetPosition();

    // The label: the text after the last colon that precedes the next
    // record marker. The colon search and the label stop at that marker, so
    // that no record is read more than a fixed number of times.
    Str255 label;
    label[0] = 0;
    stream.SetPosition(p + 4 > size ? size : p + 4);
    SearchMarker(stream, kRecordMarker);
    const int32_t t = stream.GetPosition() - 4;
    int32_t w = -1;
    for (int32_t at = p + 4; at < t; ++at)
      if (byteAt(at) == ':') {
        w = at + 1;
        break;
      }
    if (w >= 0 && w < t) {
      int32_t end = w;
      while (end < t + 1) {
        const uint8_t c = byteAt(end);
        if (!IsNameByte(c)) break;
        ++end;
        if (c == ':') w = end;
      }
      std::vector<uint8_t> bytes(size_t(end - w));
      stream.SetPosition(w);
      if (!bytes.empty()) stream.ReadBytes(bytes.data(), int32_t(bytes.size()));
      PStrFromBytes(label, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    stream.SetPosition(p + 5);
    stream.ReadString(skipped, 254);
    (void)stream.ReadInteger();
    (void)stream.ReadLong();
    (void)stream.ReadInteger();
    (void)stream.ReadInteger();
    (void)stream.ReadLong();
    const int32_t n = stream.ReadLong();

    SearchMarker(stream, kBasesEndMarker);
    const int32_t q = stream.GetPosition();

    // The name: up to 31 name bytes walked back from q - 15, preceded by
    // their length byte. The walk never goes before the data.
    Str255 name;
    name[0] = 0;
    int32_t at = q - 15;
    int counted = 0;
    if (at < 0) RaiseFailure(posErr);
    while (counted < 31 && IsNameByte(byteAt(at))) {
      ++counted;
      if (--at < 0) RaiseFailure(posErr);
    }
    if (counted > 0 && byteAt(at) == counted) {
      stream.SetPosition(at);
      stream.ReadString(name);
    }

    stream.SetPosition(q);
    SearchMarker(stream, kRecordMarker);
    // The end of the bases: after the last run of ten capitals before the
    // marker, at the first zero byte from there.
    // The walk stays inside the record.
    int32_t start = stream.GetPosition() - 10;
    for (;;) {
      if (start < p) RaiseFailure(posErr);
      bool capitals = true;
      for (int32_t i = start; i < start + 10 && capitals; ++i) {
        const uint8_t c = byteAt(i);
        capitals = c >= 'A' && c <= 'Z';
      }
      if (capitals) break;
      --start;
    }
    const int32_t end = nextZero.From(start + 10);
    if (n < 0 || n > end) RaiseFailure(posErr);
    std::vector<char> bases(size_t(n) + 1);
    stream.SetPosition(end - n);
    if (n > 0) stream.ReadBytes(bases.data(), n);

    auto sequence = NewAlignedSequence();
    sequence->SetName(name[0] ? name : label[0] ? label : defaultName);
    sequence->GetSequence().SetSequenceText(bases.data(), n);
    target.AddAlignedSequence(sequence.release());
  }
}

// ---------------------------------------------------------------------------
// Format checks

void CAlignmentChecks::Run(TStream& stream, ConstStr255Param fileName, OSType fileType) {
  std::string line;
  fFastaHeader = false;
  try {
    stream.SetPosition(0);
    do ReadLine(stream, line);
    while (!StartsWith(line, '>'));
    fFastaHeader = line.find(',') != std::string::npos;
  } catch (const Failure&) {
    // No header line could be read: the check answers no. The checks only
    // read the file; nothing is changed or lost.
  }

  fPhylipHeader = false;
  try {
    stream.SetPosition(0);
    ReadLine(stream, line);
    (void)ParsePhylipHeader(line);
    fPhylipHeader = true;
    constexpr int kExtension = 7;
    if (fileName[0] > kExtension) {
      Str255 tail;
      tail[0] = kExtension;
      std::memcpy(tail + 1, fileName + 1 + fileName[0] - kExtension, kExtension);
      static const unsigned char kPhylipExtension[] = "\x07.phylip";
      fPhylipName = PStringEqualIgnoringCase(tail, kPhylipExtension);
    }
  } catch (const Failure&) {
    // The file could not be read this far: the check answers no (only
    // read, nothing lost).
  }

  fStrandscopeMarkers = false;
  fStrandscopeType = false;
  try {
    stream.SetPosition(0);
    SearchMarker(stream, kLayoutStartMarker);
    SearchMarker(stream, kRecordMarker);
    fStrandscopeMarkers = true;
    fStrandscopeType = fileType == kLayoutFileType;
  } catch (const Failure&) {
    // A marker is missing: not a layout file, the flags stay clear (only
    // read, nothing lost).
  }
}

int16_t CAlignmentChecks::Decide() const {
  int16_t format = kAlignmentUnknown;
  if (fFastaHeader) format = kAlignmentFasta;
  if (fPhylipHeader && fPhylipName) format = kAlignmentPhylip;
  if (fStrandscopeMarkers && fStrandscopeType) format = kAlignmentStrandscope;
  if (format == kAlignmentUnknown && fStrandscopeMarkers) format = kAlignmentStrandscope;
  return format;
}

// ---------------------------------------------------------------------------
// Reader documents

namespace {

// Frees a handle when the scope ends.
struct CHandleHolder {
  Handle h = nullptr;
  ~CHandleHolder() {
    if (h) DisposeHandle(h);
  }
};

void FileName(TFile* file, StringPtr name) { PStrCopy(name, ImportedFileName(file->GetFileSpec()).Get()); }

}  // namespace

void TTempAlignmentDocument::ITempAlignmentDocument(TFile* file, MAlignmentTarget* target) {
  FailNIL(file);
  Str255 title;
  FileName(file, title);
  IFileBasedDocument(file, kMainFileType, kMainFileType);
  SetTitle(title);
  SetOpenPermission(fsRdPerm);
  fTargetDocument = target;
}

Handle TTempAlignmentDocument::ReadWholeFile(TFile* file, int32_t extra) {
  int32_t length = 0;
  FailOSErr(file->GetDataLength(length));
  Handle data = NewHandle(length + extra);
  FailNIL(data);
  CHandleOwner dataOwner(data);
  FailOSErr(file->SetDataMark(0));
  int32_t count = length;
  FailOSErr(file->ReadData(*data, count));
  return dataOwner.HandOn();
}

void TTempAlignmentDocument::ReadAlignment(TStream& stream) {
  FailNIL(fTargetDocument);
  fNamesLost = ReadFastaAlignment(stream, *fTargetDocument);
}

void TTempAlignmentDocument::DoRead(TFile* file, bool) {
  CHandleHolder data{ReadWholeFile(file, 0)};
  THandleStream stream(data.h);
  ReadAlignment(stream);
}

void TPhylipTempAlignmentDocument::ReadAlignment(TStream& stream) {
  FailNIL(fTargetDocument);
  fNamesLost = ReadPhylipAlignment(stream, *fTargetDocument);
}

void TStrandscopeTempAlignmentDocument::DoRead(TFile* file, bool) {
  FailNIL(fTargetDocument);
  CHandleHolder data{ReadWholeFile(file, 0)};
  AppendLayoutEndMarker(data.h);
  THandleStream stream(data.h);
  ReadStrandscopeAlignment(stream, *fTargetDocument);
}

void TPreflightTempAlignmentDocument::DoRead(TFile* file, bool) {
  CHandleHolder data{ReadWholeFile(file, 0)};
  THandleStream stream(data.h);
  Str255 name;
  FileName(file, name);
  fChecks.Run(stream, name, FileTypeOfExtension(PStrToString(name)));
}

void TTempAlignmentDocument::ReadAlignmentFile() {
  // A file the user may not read says so as a sequence file does; the
  // import's other words speak of a sequence's bases, not of an alignment.
  ReadSaidInWords({permErr}, [this] { ReadFromFile(false); });
}

int16_t TPreflightTempAlignmentDocument::DecideFormat() {
  try {
    ReadAlignmentFile();
  } catch (const Failure& failure) {
    // The decision is made from what the pre-read could take in; the
    // reader proper reports a file it cannot read. A file the user may not
    // read has no format to decide, and is no bad alignment: that goes on.
    if (failure.GetError() == permErr) throw;
  }
  return fChecks.Decide();
}

void RegisterAlignmentClasses() {
  RegisterClass<TAlignedDNAObject>();
  RegisterClass<TAlignmentSortedList>();
  RegisterClass<TTempAlignmentDocument>();
  RegisterClass<TPreflightTempAlignmentDocument>();
  RegisterClass<TPhylipTempAlignmentDocument>();
  RegisterClass<TStrandscopeTempAlignmentDocument>();
}
