// The stored values of archive records: the field forms on a database
// stream, the reserved length of each form, the record checks, the blob
// fields' blocks and the feature element.
//
// Field forms on the file stream of an archive or export file, every field
// with the tag 'null', written and read in one order (a record's field list,
// visited once for writing, once for reading and once for its length):
//
//   form        bytes in the file                              reserved
//   long        4, big-endian two's complement                 4
//   date        a long: unsigned seconds since 1904-01-01      4
//   Tm          a long: the 16-bit value sign-extended, read   4
//               back as 16 bits
//   short       2, big-endian                                  2
//   boolean     1; 255 true, 0 false; any non-zero reads true  1
//   string      length byte n (at most 254) and n characters   256
//   real        10 bytes: CExtendedDouble stream form (low     10
//               32-bit half big-endian, high half big-endian,
//               2 filler bytes written 0, ignored on reading)
//   blob field  two longs: mark of the data extent, length     14
//   parameters  CPCRParamRecord database form                  682
//
// Strings are written and read with the maximum 255, so a stored string
// holds at most 254 characters: writing 255 characters or reading a length
// byte above 254 fails with -32768.
//
// Feature element (274 bytes, big-endian; CFeatureRecord):
//   0   4    start
//   4   4    stop
//   8   1    kind
//   9   1    sign of the kind byte (0xFF for a kind of 128 or more, else 0):
//            the kind's 16-bit slot holds it low byte first
//   10  6    colour: red, green, blue, 16 bits each
//   16  2    feature id (low 16 bits)
//   18  256  name: length byte, characters, zeros behind them
// The multiplex record's elements are 276 bytes: the 274 above and the
// index of the sequence the feature belongs to (short at 274, big-endian).
//
// Trust: every blob is checked against the count and element size that
// its record claims before a byte of it is used: a blob shorter than that
// fails with -39 (eofErr), a negative count with -32768.
#pragma once

#include "converter/model/base/NeoFieldStream.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PCRParamStoredForm.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/thermo/ExtendedDouble.h"
#include "converter/objectdb/NeoBlob.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

class TFeature;

constexpr int32_t kStoredStringMax = 255;
// The longest text a string field stores, and so the most characters a
// field that names a stored design or result takes.
constexpr int16_t kLongestStoredString = kStoredStringMax - 1;

// Reserved bytes per field form.
constexpr int32_t kReservedString = 256;
constexpr int32_t kReservedLong = 4;
constexpr int32_t kReservedShort = 2;
constexpr int32_t kReservedBoolean = 1;
constexpr int32_t kReservedReal = 10;
constexpr int32_t kReservedBlobField = 14;
constexpr int32_t kReservedParams = CPCRParamRecord::GetStoredLength();

// The database stream as the model's field-stream interface (the parameter
// record and the stored real write themselves through it).
class CNeoFieldStreamAdapter : public MNeoFieldStream {
 public:
  explicit CNeoFieldStreamAdapter(CNeoStream& stream) : fStream(stream) {}
  int32_t readLong(OSType tag) override { return fStream.readLong(tag); }
  void writeLong(int32_t value, OSType tag) override { fStream.writeLong(value, tag); }
  void readString(StringPtr string, int32_t maxLength, OSType tag) override {
    fStream.readString(string, maxLength, tag);
  }
  void writeString(ConstStr255Param string, int32_t maxLength, OSType tag) override {
    fStream.writeString(string, maxLength, tag);
  }
  void readChunk(void* buffer, int32_t count, OSType tag) override { fStream.readChunk(buffer, count, tag); }
  void writeChunk(const void* buffer, int32_t count, OSType tag) override { fStream.writeChunk(buffer, count, tag); }

 private:
  CNeoStream& fStream;
};

// Whether a stream is a database file stream of the engine's own class:
// the archive's writers may then gather the stream forms of many fields
// (length-prefixed strings without padding, big-endian numbers) and hand
// them over in one write. A stream of another class may write its fields
// otherwise and gets them one by one.
inline bool IsPlainFileStream(const CNeoStream& stream) { return typeid(stream) == typeid(CNeoFileStream); }

// The visitors of a record's field list. `tag` is the tag of the
// object write or read, handed on to the blob fields (which write their
// data under it).
class CRecordFieldWriter {
 public:
  CRecordFieldWriter(CNeoStream& stream, NeoTag tag) : fStream(stream), fTag(tag) {}
  void String(ConstStr255Param s) { fStream.writeString(s, kStoredStringMax, kNeoNullTag); }
  void Long(int32_t v) { fStream.writeLong(v, kNeoNullTag); }
  void Date(uint32_t v) { fStream.writeLong(int32_t(v), kNeoNullTag); }
  void Tm(int16_t v) { fStream.writeLong(v, kNeoNullTag); }
  void Short(int16_t v) { fStream.writeShort(v, kNeoNullTag); }
  void Boolean(bool v) { fStream.writeBoolean(v, kNeoNullTag); }
  void Real(const CExtendedDouble& v);
  void Blob(CNeoBlobField& field) { field.writeField(fStream, fTag); }
  void Params(const CPCRParamRecord& params);

 private:
  CNeoStream& fStream;
  NeoTag fTag;
};

// The writing visitor for a file stream: the fields' bytes, in the file
// stream's forms (the bytes CRecordFieldWriter has the stream write), are
// gathered in one buffer and handed to the stream as one chunk. A blob
// field writes itself through the stream after the bytes gathered before
// it; finish() hands over the rest. Also the field-stream interface of the
// parameter record and the stored real, for writing only.
class CRecordFieldPacker final : public MNeoFieldStream {
 public:
  CRecordFieldPacker(CNeoStream& stream, NeoTag tag) : fStream(stream), fTag(tag) {}
  void String(ConstStr255Param s) { writeString(s, kStoredStringMax, kNeoNullTag); }
  void Long(int32_t v) { Put32(uint32_t(v)); }
  void Date(uint32_t v) { Put32(v); }
  void Tm(int16_t v) { Put32(uint32_t(int32_t(v))); }
  void Short(int16_t v);
  void Boolean(bool v) {
    Room(1);
    fBuffer[fFill++] = v ? 255 : 0;
  }
  void Real(const CExtendedDouble& v);
  void Blob(CNeoBlobField& field) {
    finish();
    field.writeField(fStream, fTag);
  }
  void Params(const CPCRParamRecord& params) {
    Room(kReservedParams);
    fFill += WritePCRParamStoredForm(params, fBuffer + fFill);
  }
  // Hands the gathered bytes to the stream.
  void finish();

  void writeLong(int32_t value, OSType) override { Put32(uint32_t(value)); }
  void writeString(ConstStr255Param string, int32_t maxLength, OSType tag) override;
  void writeChunk(const void* buffer, int32_t count, OSType tag) override;
  int32_t readLong(OSType tag) override;
  void readString(StringPtr string, int32_t maxLength, OSType tag) override;
  void readChunk(void* buffer, int32_t count, OSType tag) override;

 private:
  static constexpr int32_t kSize = 1024;
  void Room(int32_t n) {
    if (fFill + n > kSize) finish();
  }
  void Put32(uint32_t v);

  CNeoStream& fStream;
  NeoTag fTag;
  int32_t fFill = 0;
  uint8_t fBuffer[kSize];
};

// Writes the own fields that `Record::VisitOwnFields` lists: gathered into
// one write on a file stream, field by field on any other stream.
template <class Record>
void WriteOwnFields(Record& record, CNeoStream& stream, NeoTag tag) {
  if (IsPlainFileStream(stream)) {
    CRecordFieldPacker packer(stream, tag);
    Record::VisitOwnFields(record, packer);
    packer.finish();
  } else {
    CRecordFieldWriter writer(stream, tag);
    Record::VisitOwnFields(record, writer);
  }
}

class CRecordFieldReader {
 public:
  CRecordFieldReader(CNeoStream& stream, NeoTag tag) : fStream(stream), fTag(tag) {}
  void String(StringPtr s) { fStream.readString(s, kStoredStringMax, kNeoNullTag); }
  void Long(int32_t& v) { v = fStream.readLong(kNeoNullTag); }
  void Date(uint32_t& v) { v = uint32_t(fStream.readLong(kNeoNullTag)); }
  void Tm(int16_t& v) { v = int16_t(fStream.readLong(kNeoNullTag)); }
  void Short(int16_t& v) { v = fStream.readShort(kNeoNullTag); }
  void Boolean(bool& v) { v = fStream.readBoolean(kNeoNullTag); }
  void Real(CExtendedDouble& v);
  void Blob(CNeoBlobField& field) { field.readField(fStream, fTag); }
  void Params(CPCRParamRecord& params);

 private:
  CNeoStream& fStream;
  NeoTag fTag;
};

class CRecordFieldLength {
 public:
  void String(ConstStr255Param) { fLength += kReservedString; }
  void Long(int32_t) { fLength += kReservedLong; }
  void Date(uint32_t) { fLength += kReservedLong; }
  void Tm(int16_t) { fLength += kReservedLong; }
  void Short(int16_t) { fLength += kReservedShort; }
  void Boolean(bool) { fLength += kReservedBoolean; }
  void Real(const CExtendedDouble&) { fLength += kReservedReal; }
  void Blob(const CNeoBlobField&) { fLength += kReservedBlobField; }
  void Params(const CPCRParamRecord&) { fLength += kReservedParams; }
  int32_t fLength = 0;
};

// The reserved length of the own fields that `Record::VisitOwnFields`
// lists.
template <class Record>
int32_t OwnFieldsLength(const Record& record) {
  CRecordFieldLength length;
  Record::VisitOwnFields(record, length);
  return length.fLength;
}

// The factory of a record class: a new record, initialised.
template <class T, void (T::*Init)()>
CNeoPersist* MakeInitialisedRecord() {
  auto* record = new T;
  (record->*Init)();
  return record;
}

// A record check: raises -32768 (message 0) when the condition fails; the
// text is the condition as the record states it.
inline void RecordCheck(bool condition, const char* text) { FailAssert(condition, text); }
// True when the clock value's year is later than 1990.
bool IsYearAfter1990(uint32_t date);

inline bool IsEmptyString(ConstStr255Param s) { return s[0] == 0; }

// The blob fields of a record, which go along with the record's own steps
// in the file: file space, removal (the data stays in memory, so that the
// record can be entered again), purging and reverting.
class CRecordBlobFields {
 public:
  void Add(CNeoBlobField& field) { fFields.push_back(&field); }
  void AddToFile();
  void RemoveFromFile();
  // Drops every unchanged, unlocked block; true when none stays.
  bool Purge(int32_t& amount);
  // Lets go of every block the file holds as it is (CNeoBlobField::dropBlock).
  void DropBlocks();
  // True when every field read its data again.
  bool Revert();

 private:
  std::vector<CNeoBlobField*> fFields;
};

// Blocks of blob fields.
// A new handle of `length` bytes (memFullErr when it cannot be had).
Handle NewBlobBlock(int32_t length);
// Hands a block to a blob field: the field takes the block (and counts it
// in the object cache), is marked changed, and, for a record being filled
// by a save, gets file space at once. The block is freed when the field
// refuses it.
void StoreBlobBlock(CNeoBlobField& field, Handle block, int32_t length, bool giveFileSpace);
// The field's data, loaded on demand, checked to hold at least
// count x elementSize bytes: -32768 for a negative count, -39 when shorter.
// Nil when count x elementSize is 0.
const uint8_t* CheckedBlobBytes(CNeoBlobField& field, int64_t count, int64_t elementSize);

// Feature elements.
constexpr int32_t kFeatureElementSize = 274;
constexpr int32_t kMultiplexFeatureElementSize = 276;

struct CFeatureElement {
  int32_t start = 0;
  int32_t stop = 0;
  uint8_t kind = 0;
  Str255 name = {0};
};

// Writes the feature's stored fields at `out` (274 bytes).
void WriteFeatureElement(const TFeature& feature, uint8_t* out);
void ReadFeatureElement(const uint8_t* in, CFeatureElement& element);
// The item that makes the feature of the element at `in` again: its kind,
// start and stop, and its name, which points into the element's bytes.
CDNAObj::CFeatureItem StoredFeatureItem(const uint8_t* in);
