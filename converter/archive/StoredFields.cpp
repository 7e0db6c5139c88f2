/*
 * Moves record fields between memory and the database stream, and manages the blocks of blob
 * fields. The packer gathers small values in a buffer and passes them on when the next one does
 * not fit or when finish is called, so finish must follow the last field. The blob functions
 * settle who owns a block and check its length before its bytes are read. The feature functions
 * convert between a feature and its fixed-size element.
 */
#include "converter/archive/StoredFields.h"

#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Owners.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Time.h"

#include <cstring>

void CRecordFieldWriter::Real(const CExtendedDouble& v) {
  CNeoFieldStreamAdapter adapter(fStream);
  v.WriteToNeoStream(adapter);
}

void CRecordFieldWriter::Params(const CPCRParamRecord& params) {
  CNeoFieldStreamAdapter adapter(fStream);
  params.WriteToNeoStream(adapter);
}

void CRecordFieldPacker::Short(int16_t v) {
  // Room may empty the buffer and set fFill back to 0, so it has to come before the address is
  // formed. At fFill 1022 two bytes still fit exactly; at 1023 the buffer is flushed and the value
  // lands at 0.
  Room(2);
  bytes::PutBE16(fBuffer + fFill, uint16_t(v));
  fFill += 2;
}

void CRecordFieldPacker::Put32(uint32_t v) {
  Room(4);
  bytes::PutBE32(fBuffer + fFill, v);
  fFill += 4;
}

void CRecordFieldPacker::Real(const CExtendedDouble& v) {
  Room(CExtendedDouble::kStoredSize);
  v.ToStreamForm(fBuffer + fFill);
  fFill += CExtendedDouble::kStoredSize;
}

void CRecordFieldPacker::writeString(ConstStr255Param string, int32_t maxLength, OSType tag) {
  // With a maximum of 255, a string of 254 characters is packed as 255 bytes, and one of 255
  // characters goes to the stream.
  if (int32_t(string[0]) >= maxLength) {
    // The stream refuses the string, after the bytes before it.
    finish();
    fStream.writeString(string, maxLength, tag);
    return;
  }
  writeChunk(string, int32_t(string[0]) + 1, tag);
}

void CRecordFieldPacker::writeChunk(const void* buffer, int32_t count, OSType tag) {
  if (count <= 0) return;
  // A chunk larger than the whole buffer bypasses it; flushing first keeps the bytes in field
  // order.
  if (count > kSize) {
    finish();
    fStream.writeChunk(buffer, count, tag);
    return;
  }
  Room(count);
  std::memcpy(fBuffer + fFill, buffer, size_t(count));
  fFill += count;
}

void CRecordFieldPacker::finish() {
  if (!fFill) return;
  const int32_t count = fFill;
  // The count is cleared before the write, so a write that fails does not leave the same bytes to
  // be handed over again.
  fFill = 0;
  fStream.writeChunk(fBuffer, count, kNeoNullTag);
}

int32_t CRecordFieldPacker::readLong(OSType) {
  FailAssert(false, "a record writer reads nothing");
  return 0;
}
void CRecordFieldPacker::readString(StringPtr, int32_t, OSType) { FailAssert(false, "a record writer reads nothing"); }
void CRecordFieldPacker::readChunk(void*, int32_t, OSType) { FailAssert(false, "a record writer reads nothing"); }

void CRecordFieldReader::Real(CExtendedDouble& v) {
  CNeoFieldStreamAdapter adapter(fStream);
  v.ReadFromNeoStream(adapter);
}

void CRecordFieldReader::Params(CPCRParamRecord& params) {
  CNeoFieldStreamAdapter adapter(fStream);
  params.ReadFromNeoStream(adapter);
}

bool IsYearAfter1990(uint32_t date) {
  // 1991-01-01 00:00: 87 years of 365 days and 22 leap days after 1904.
  constexpr uint32_t k1991 = (87u * 365u + 22u) * 86400u;
  // The limit is 31777 days, or 2745532800 seconds. That is beyond a signed 32-bit value, so the
  // date must be compared unsigned.
  return date >= k1991;
}

Handle NewBlobBlock(int32_t length) {
  Handle block = NewHandle(length);
  FailNIL(block);
  return block;
}

void StoreBlobBlock(CNeoBlobField& field, Handle block, int32_t length, bool giveFileSpace) {
  // The field refuses a block of no length (and a length without a block);
  // once past this check it owns the block, also when a later step fails.
  if (block ? length <= 0 : length != 0) {
    // The caller has already given the block up, so it is freed before the failure is raised. A
    // null block with length 0 passes this check.
    if (block) DisposeHandle(block);
    RaiseFailure(kAssertionFailed);
  }
  {
    // A block the field did not adopt (the cache's count would have passed
    // what it holds) is let go here.
    CUndoOnFailure release([&] {
      if (!field.holds(block)) DisposeHandle(block);
    });
    field.setData(block, length);
  }
  field.setChanged(true);
  if (giveFileSpace) field.addToFile();
}

const uint8_t* CheckedBlobBytes(CNeoBlobField& field, int64_t count, int64_t elementSize) {
  if (count < 0 || elementSize < 0) RaiseFailure(kAssertionFailed);
  // The product is formed in 64 bits, so large 32-bit counts cannot wrap round to a small need.
  // Three elements of 274 bytes need 822, and a blob of 821 fails.
  const int64_t needed = count * elementSize;
  if (needed == 0) return nullptr;
  if (int64_t(field.getLength()) < needed) RaiseFailure(eofErr);
  auto block = static_cast<Handle>(field.getData());
  if (!block) RaiseFailure(eofErr);
  // The pointer goes straight into the handle's block, so it is good only while that block is
  // neither moved nor released.
  return reinterpret_cast<const uint8_t*>(*block);
}

void WriteFeatureElement(const TFeature& feature, uint8_t* out) {
  TStoredFeatureRecord fields;
  feature.GetStoredFields(fields);
  bytes::PutBE32(out + 0, uint32_t(fields.start));
  bytes::PutBE32(out + 4, uint32_t(fields.stop));
  const auto kind = uint8_t(fields.kind);
  out[8] = kind;
  // A kind of 130 is stored as 0x82 followed by 0xFF, a kind of 5 as 0x05 followed by 0.
  out[9] = kind >= 128 ? 0xFF : 0;
  bytes::PutBE16(out + 10, fields.color.red);
  bytes::PutBE16(out + 12, fields.color.green);
  bytes::PutBE16(out + 14, fields.color.blue);
  bytes::PutBE16(out + 16, uint16_t(fields.id));
  // Clearing the whole slot first keeps stray memory out of the file behind a short name. The copy
  // takes at most 256 bytes, which just fills the slot.
  std::memset(out + 18, 0, 256);
  std::memcpy(out + 18, fields.name, size_t(fields.name[0]) + 1);
}

CDNAObj::CFeatureItem StoredFeatureItem(const uint8_t* in) {
  // The name's slot holds a length byte and up to 255 characters.
  return CDNAObj::CFeatureItem{in[8], int32_t(bytes::GetBE32(in + 0)), int32_t(bytes::GetBE32(in + 4)), in + 18};
}

void ReadFeatureElement(const uint8_t* in, CFeatureElement& element) {
  const CDNAObj::CFeatureItem item = StoredFeatureItem(in);
  element.start = item.start;
  element.stop = item.stop;
  element.kind = uint8_t(item.kind);
  // The item's name still points into the input, so it is copied here and the element can outlive
  // those bytes.
  std::memcpy(element.name, item.name, size_t(item.name[0]) + 1);
}

void CRecordBlobFields::AddToFile() {
  for (CNeoBlobField* field : fFields) field->addToFile();
}

void CRecordBlobFields::RemoveFromFile() {
  for (CNeoBlobField* field : fFields) {
    (void)field->getData();
    // The data is loaded before this call, while the field still has its place in the file to read
    // from.
    field->removeFromFile();
  }
}

bool CRecordBlobFields::Purge(int32_t& amount) {
  bool none = true;
  // The purge call stands left of && so that it runs for each field, even after an earlier one has
  // kept its block.
  for (CNeoBlobField* field : fFields) none = field->purge(amount) && none;
  return none;
}

void CRecordBlobFields::DropBlocks() {
  for (CNeoBlobField* field : fFields) (void)field->dropBlock();
}

bool CRecordBlobFields::Revert() {
  bool all = true;
  // As in Purge, the order of the operands lets the remaining fields revert after one has failed.
  for (CNeoBlobField* field : fFields) all = field->revert() && all;
  return all;
}
