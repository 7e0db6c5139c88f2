#include "converter/objectdb/NeoStream.h"

#include "converter/objectdb/NeoFileSpace.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoPersist.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// Byte order

void NeoSwap4(const void* source, void* destination) {
  uint8_t tmp[4];
  std::memcpy(tmp, source, 4);
  auto* d = static_cast<uint8_t*>(destination);
  for (int i = 0; i < 4; ++i) d[i] = tmp[3 - i];
}

void NeoSwap8(const void* source, void* destination) {
  uint8_t tmp[8];
  std::memcpy(tmp, source, 8);
  auto* d = static_cast<uint8_t*>(destination);
  for (int i = 0; i < 8; ++i) d[i] = tmp[7 - i];
}

namespace {

// The two byte orders the streams write: a memory stream (a handle or a
// pointer) holds the host's image of a value, a real's low half first; the
// database file is big-endian, a real's high half first. Every scalar
// goes through these four, so each order is spelled once.
enum class NeoOrder { kHost, kFile };

void PutScalar(NeoOrder order, uint8_t* b, uint32_t value, int size) {
  if (size == 2)
    order == NeoOrder::kFile ? bytes::PutBE16(b, uint16_t(value)) : bytes::PutHost16(b, uint16_t(value));
  else
    order == NeoOrder::kFile ? bytes::PutBE32(b, value) : bytes::PutHost32(b, value);
}

uint32_t GetScalar(NeoOrder order, const uint8_t* b, int size) {
  if (size == 2) return order == NeoOrder::kFile ? bytes::GetBE16(b) : bytes::GetHost16(b);
  return order == NeoOrder::kFile ? bytes::GetBE32(b) : bytes::GetHost32(b);
}

void PutReal(NeoOrder order, uint8_t* b, double value) {
  const bool highFirst = order == NeoOrder::kFile;
  PutScalar(order, b, highFirst ? bytes::DoubleHigh(value) : bytes::DoubleLow(value), 4);
  PutScalar(order, b + 4, highFirst ? bytes::DoubleLow(value) : bytes::DoubleHigh(value), 4);
}

double GetReal(NeoOrder order, const uint8_t* b) {
  const uint32_t first = GetScalar(order, b, 4), second = GetScalar(order, b + 4, 4);
  return order == NeoOrder::kFile ? bytes::DoubleFromHalves(second, first) : bytes::DoubleFromHalves(first, second);
}

constexpr std::array<uint8_t, 256> MakeReverseTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r = uint8_t(r | (0x80 >> b));
    t[size_t(i)] = r;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kReverseBits = MakeReverseTable();

// The pool: two slots made once, never freed.
CNeoStreamBlock gBlockPool[2];

}  // namespace

uint8_t NeoReverseBits(uint8_t byte) { return kReverseBits[byte]; }

// ---------------------------------------------------------------------------
// Block pool

CNeoStreamBlock* NeoTakeStreamBlock(CNeoContainerStream* stream, uint8_t kind) {
  for (CNeoStreamBlock& slot : gBlockPool) {
    if (slot.fInUse && slot.fKind == kNeoWriteBlock) continue;
    if (slot.fKind == kNeoReadBlock && slot.fOwner) {
      slot.fOwner->fReadBlock = nullptr;
      NeoReleaseStreamBlock(&slot);
    }
    slot.fKind = kind;
    slot.fOwner = stream;
    slot.fInUse = 1;
    return &slot;
  }
  NEO_ASSERT(false);
  return nullptr;
}

void NeoReleaseStreamBlock(CNeoStreamBlock* block) {
  block->fOwner = nullptr;
  block->fInUse = 0;
}

const CNeoStreamBlock& NeoStreamBlockSlot(int slot) { return gBlockPool[slot & 1]; }

// ---------------------------------------------------------------------------
// CNeoStream: the base transfers values in their memory form.

CNeoFormat* CNeoStream::FCurrentFormat = nullptr;

void CNeoStream::setLength(uint32_t length, bool) { fLength = length; }

void CNeoStream::setMark(uint32_t aMark) {
  NEO_ASSERT(aMark <= fLength);
  fMark = aMark;
}

void CNeoStream::setFileType(OSType) { NEO_ASSERT(false); }

int32_t CNeoStream::readBitFields(void* buffer, int32_t count, NeoTag tag) {
  readChunk(buffer, count, tag);
  return count;
}

void* CNeoStream::readBlock(uint32_t mark, int32_t& length, bool asHandle, NeoTag tag) {
  if (!mark || length <= 0) {
    length = 0;
    return nullptr;
  }
  // A block reaching past the end is refused before anything is allocated.
  if (uint64_t(mark) + uint64_t(length) > getLength()) RaiseFailure(eofErr);
  Handle h = nullptr;
  Ptr p = nullptr;
  if (asHandle) {
    h = NewHandle(length);
    FailNIL(h);
  } else {
    p = NewPtr(length);
    FailNIL(p);
  }
  uint32_t saved = getMark();
  try {
    setMark(mark);
    readChunk(asHandle ? *h : p, length, tag);
    setMark(saved);
  } catch (...) {
    if (h) DisposeHandle(h);
    if (p) DisposePtr(p);
    throw;
  }
  return asHandle ? static_cast<void*>(h) : static_cast<void*>(p);
}

bool CNeoStream::readBoolean(NeoTag tag) { return readChar(tag) != 0; }

uint8_t CNeoStream::readChar(NeoTag tag) {
  uint8_t c = 0;
  readChunk(&c, 1, tag);
  return c;
}

double CNeoStream::readDouble(NeoTag tag) {
  uint8_t b[8];
  readChunk(b, 8, tag);
  return GetReal(NeoOrder::kHost, b);
}

float CNeoStream::readFloat(NeoTag tag) {
  uint8_t b[4];
  readChunk(b, 4, tag);
  return std::bit_cast<float>(GetScalar(NeoOrder::kHost, b, 4));
}

int32_t CNeoStream::readLong(NeoTag tag) {
  uint8_t b[4];
  readChunk(b, 4, tag);
  return int32_t(GetScalar(NeoOrder::kHost, b, 4));
}

void CNeoStream::readLongs(int32_t* values, int32_t count, NeoTag tag) {
  for (int32_t i = 0; i < count; ++i) values[i] = readLong(tag);
}

double CNeoStream::readExtended(NeoTag tag) { return readDouble(tag); }

void CNeoStream::readString(unsigned char* string, int32_t aMaxLength, NeoTag tag) {
  string[0] = 0;
  readChunk(string, aMaxLength ? aMaxLength : 255, tag);
}

void CNeoStream::beginReadObject(CNeoPersist*, NeoTag) {}

int16_t CNeoStream::readShort(NeoTag tag) {
  uint8_t b[2];
  readChunk(b, 2, tag);
  return int16_t(GetScalar(NeoOrder::kHost, b, 2));
}

void CNeoStream::readBuffer(void* buffer, int32_t count, NeoTag tag) {
  if (count > 0) static_cast<uint8_t*>(buffer)[0] = 0;
  readChunk(buffer, count, tag);
}

void CNeoStream::writeBitFields(const void* buffer, int32_t count, NeoTag tag) {
  writeChunk(buffer, count, tag);
}

void CNeoStream::writeBlock(const void* data, uint32_t mark, int32_t length, NeoTag tag) {
  if (!data) return;
  uint32_t saved = getMark();
  setMark(mark);
  writeChunk(data, length, tag);
  setMark(saved);
}

void CNeoStream::writeBoolean(bool value, NeoTag tag) { writeChar(value ? 255 : 0, tag); }

void CNeoStream::writeChar(uint8_t value, NeoTag tag) { writeChunk(&value, 1, tag); }

void CNeoStream::writeDouble(double value, NeoTag tag) {
  uint8_t b[8];
  PutReal(NeoOrder::kHost, b, value);
  writeChunk(b, 8, tag);
}

void CNeoStream::writeFloat(float value, NeoTag tag) {
  uint8_t b[4];
  PutScalar(NeoOrder::kHost, b, std::bit_cast<uint32_t>(value), 4);
  writeChunk(b, 4, tag);
}

void CNeoStream::writeLong(int32_t value, NeoTag tag) {
  uint8_t b[4];
  PutScalar(NeoOrder::kHost, b, uint32_t(value), 4);
  writeChunk(b, 4, tag);
}

void CNeoStream::writeExtended(double value, NeoTag tag) { writeDouble(value, tag); }

void CNeoStream::writeString(const unsigned char* string, int32_t aMaxLength, NeoTag tag) {
  writeChunk(string, aMaxLength, tag);
}

void CNeoStream::beginWriteObject(CNeoPersist*, NeoTag) {}

void CNeoStream::writeShort(int16_t value, NeoTag tag) {
  uint8_t b[2];
  PutScalar(NeoOrder::kHost, b, uint16_t(value), 2);
  writeChunk(b, 2, tag);
}

void CNeoStream::writeBuffer(const void* buffer, int32_t count, NeoTag tag) {
  writeChunk(buffer, count, tag);
}

// ---------------------------------------------------------------------------
// CNeoContainerStream

CNeoContainerStream::CNeoContainerStream(CNeoFileSpace* database) : fDatabase(database) {
  fLength = database ? database->getLength() : 0;
}

CNeoContainerStream::~CNeoContainerStream() {
  releaseReadBlock();
  releaseWriteBlock();
}

void CNeoContainerStream::close() {
  if (isOpen()) flush(false);
}

void CNeoContainerStream::flush(bool) {
  releaseReadBlock();
  if (fWriteBlock) {
    if (fWriteBlock->fFill > 0)
      writeRaw(fWriteBlock->fData, int32_t(fWriteBlock->fFill));  // releases the block
    else
      releaseWriteBlock();
  }
}

void CNeoContainerStream::setMark(uint32_t aMark) {
  NEO_ASSERT(aMark <= fLength);
  flush(false);
  fMark = aMark;
}

CNeoStreamBlock* CNeoContainerStream::getReadBlock(bool create) {
  if (!fReadBlock && create) {
    CNeoStreamBlock* block = NeoTakeStreamBlock(this, kNeoReadBlock);
    NEO_ASSERT(block);
    block->fFill = kNeoStreamBlockSize;
    fReadBlock = block;
  }
  return fReadBlock;
}

CNeoStreamBlock* CNeoContainerStream::getWriteBlock(bool create) {
  if (!fWriteBlock && create) {
    CNeoStreamBlock* block = NeoTakeStreamBlock(this, kNeoWriteBlock);
    NEO_ASSERT(block);
    block->fFill = 0;
    fWriteBlock = block;
  }
  return fWriteBlock;
}

void CNeoContainerStream::releaseReadBlock() {
  if (fReadBlock) {
    NeoReleaseStreamBlock(fReadBlock);
    fReadBlock = nullptr;
  }
}

void CNeoContainerStream::releaseWriteBlock() {
  if (fWriteBlock) {
    NeoReleaseStreamBlock(fWriteBlock);
    fWriteBlock = nullptr;
  }
}

// ---------------------------------------------------------------------------
// CNeoFileStream

namespace {
// Copies 1, 2 and 4 bytes as single moves, other sizes as a block move.
inline void MoveBytes(const void* src, void* dst, int32_t n) {
  switch (n) {
    case 1: *static_cast<uint8_t*>(dst) = *static_cast<const uint8_t*>(src); break;
    case 2: std::memcpy(dst, src, 2); break;
    case 4: std::memcpy(dst, src, 4); break;
    default: BlockMoveData(src, dst, n); break;
  }
}

constexpr const char* kStagedSuffix = ".neo~";
}  // namespace

CNeoFileStream::CNeoFileStream(CNeoFileSpace* database) : CNeoContainerStream(database) {
  fMark = 0;
  const char* untitled = "Untitled";
  fSpec.name[0] = uint8_t(std::strlen(untitled));
  std::memcpy(fSpec.name + 1, untitled, fSpec.name[0]);
}

CNeoFileStream::~CNeoFileStream() {
  // Destructors never raise: a failing close leaves the file as it is, and
  // the database commits before it closes. Bytes written past the old end
  // for a commit that never ended are cut off again (when that fails, the
  // journal beside the file cuts them off at the next open): a database
  // saved into another file lets go of its old file's stream so.
  NeoQuietly([&] {
    if (fStaged) {
      discardStaged();
    } else {
      if (fJournaled) discardPendingWrites();
      close();
    }
  });
}

void CNeoFileStream::close() {
  if (!isOpen()) return;
  try {
    flush(false);
  } catch (...) {
    dropBuffers();
    forgetReadAhead();
    FSClose(fRefNum);
    fRefNum = 0;
    fCommitLock = false;
    throw;
  }
  dropBuffers();
  forgetReadAhead();
  OSErr err = FSClose(fRefNum);  // its locks go with it
  fRefNum = 0;
  fCommitLock = false;
  FailOSErr(err);
}

void CNeoFileStream::discardPendingWrites() {
  releaseWriteBlock();
  fQueueCount = 0;
  if (fJournaled && isOpen()) {
    // The bytes past the old end go; when they cannot, the journal left
    // beside the file cuts them off at the next open.
    NeoQuietly([&] {
      NeoRollBack(fRefNum, fEarly);
      NeoDeleteJournal(fSpec);
    });
  }
  fHolding = false;
  fHeld.clear();
  fHeldLength = 0;
  fDirect = false;
  fJournaled = false;
  fEarly = NeoJournalImage{};
  dropGathered();
  fWritten.clear();
  fWritesLost = false;
  settleCommitLock();
}

void CNeoFileStream::flush(bool flushVolume) {
  CNeoContainerStream::flush(flushVolume);
  drainWrites();
  if (flushVolume && isOpen()) FailOSErr(FSFlushFile(fRefNum));
}

void CNeoFileStream::setMark(uint32_t aMark) {
  NEO_ASSERT(aMark <= fLength);
  CNeoContainerStream::flush(false);
  fMark = aMark;
}

OSType CNeoFileStream::getFileCreator() const { return fDatabase ? fDatabase->getFileCreator() : 0; }
OSType CNeoFileStream::getFileType() const { return fDatabase ? fDatabase->getFileType() : 0; }
void CNeoFileStream::setFileCreator(OSType code) {
  if (fDatabase) fDatabase->setFileCreator(code);
}
void CNeoFileStream::setFileType(OSType code) {
  if (fDatabase) fDatabase->setFileType(code);
}

void CNeoFileStream::setLength(uint32_t length, bool setEOF) {
  fLength = length;
  if (setEOF) {
    NEO_ASSERT(length <= uint32_t(INT32_MAX));
    drainWrites();
    if (fHolding) {
      cutHeld(length);
      fHeldLength = length;
      cutGathered(length);
      const uint32_t floor = std::max(length, fHeldBase);
      if (fDirect && fFileEnd > floor) {
        FailOSErr(SetEOF(fRefNum, int32_t(floor)));
        fFileEnd = floor;
        for (auto span = fWritten.lower_bound(floor); span != fWritten.end();) span = fWritten.erase(span);
        if (!fWritten.empty() && fWritten.rbegin()->second > floor) fWritten.rbegin()->second = floor;
      }
      return;
    }
    const bool current = cacheCurrent();
    const OSErr err = SetEOF(fRefNum, int32_t(length));
    if (current && !err) {
      // The window keeps only bytes that are still in the file.
      fCacheCount = length > fCacheStart ? std::min(fCacheCount, length - fCacheStart) : 0;
      GetFileChangeCount(fRefNum, &fCacheChanges);
    }
    FailOSErr(err);
  }
}

int32_t CNeoFileStream::readBitFields(void* buffer, int32_t count, NeoTag tag) {
  auto* b = static_cast<uint8_t*>(buffer);
  if (count == 2) {
    // The flags word of every object: its two bytes are stored as one, so
    // that the caller's read of the word is served from that store.
    uint16_t word = 0;
    auto reverse = [&](const uint8_t* raw) { word = uint16_t(NeoReverseBits(raw[0]) | (NeoReverseBits(raw[1]) << 8)); };
    if (!withBlockBytes(2, reverse)) {
      uint8_t raw[2];
      readChunk(raw, 2, tag);
      reverse(raw);
    }
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(b, &word, 2);
    } else {
      b[0] = uint8_t(word);
      b[1] = uint8_t(word >> 8);
    }
    return count;
  }
  if (!readFromBlock(b, count)) readChunk(b, count, tag);
  for (int32_t i = 0; i < count; ++i) b[i] = NeoReverseBits(b[i]);
  return count;
}

void* CNeoFileStream::readBlock(uint32_t mark, int32_t& length, bool asHandle, NeoTag tag) {
  if (!mark || length <= 0) {
    length = 0;
    return nullptr;
  }
  // A stored extent that reaches past the end of the file is refused before
  // anything is allocated.
  if (uint64_t(mark) + uint64_t(length) > fLength) RaiseFailure(eofErr);
  Handle h = nullptr;
  Ptr p = nullptr;
  if (asHandle) {
    h = NeoNewHandle(length);
    FailNIL(h);
  } else {
    p = NeoNewPtr(length);
    FailNIL(p);
  }
  try {
    uint32_t saved = getMark();
    setMark(mark);
    readChunk(asHandle ? *h : p, length, tag);
    if (saved < fLength) setMark(saved);
  } catch (...) {
    CNeoCache::FCacheUsed -= length;
    if (h) DisposeHandle(h);
    if (p) DisposePtr(p);
    NEO_ASSERT(CNeoCache::FCacheUsed >= 0);
    throw;
  }
  return asHandle ? static_cast<void*>(h) : static_cast<void*>(p);
}

uint8_t CNeoFileStream::readChar(NeoTag tag) {
  uint8_t c = 0;
  readChunk(&c, 1, tag);
  return c;
}

void CNeoFileStream::readChunk(void* buffer, int32_t count, NeoTag) {
  if (readFromBlock(buffer, count)) return;
  if (count <= 0) return;
  // Nothing is read past the stream's length: the end-of-file error.
  if (uint64_t(fMark) + uint64_t(count) > fLength) RaiseFailure(eofErr);
  auto* out = static_cast<uint8_t*>(buffer);
  CNeoStreamBlock* block = getReadBlock(true);
  uint32_t p = block->fFill;
  if (p >= uint32_t(kNeoStreamBlockSize)) {
    releaseReadBlock();
    readRaw(out, count);
    fMark += uint32_t(count);
    return;
  }
  int32_t held = kNeoStreamBlockSize - int32_t(p);
  int32_t n = std::min(held, count);
  MoveBytes(block->fData + p, out, n);
  fMark += uint32_t(n);
  if (count > n) {
    releaseReadBlock();
    readRaw(out + n, count - n);
    fMark += uint32_t(count - n);
  } else if (int32_t(p) + count < kNeoStreamBlockSize) {
    block->fFill = p + uint32_t(count);
  } else {
    releaseReadBlock();
  }
}

double CNeoFileStream::readDouble(NeoTag tag) {
  uint8_t b[8];
  readChunk(b, 8, tag);
  return GetReal(NeoOrder::kFile, b);
}

float CNeoFileStream::readFloat(NeoTag tag) {
  uint8_t b[4];
  readChunk(b, 4, tag);
  return std::bit_cast<float>(GetScalar(NeoOrder::kFile, b, 4));
}

int32_t CNeoFileStream::readLong(NeoTag tag) {
  int32_t value = 0;
  if (withBlockBytes(4, [&](const uint8_t* b) { value = int32_t(GetScalar(NeoOrder::kFile, b, 4)); })) return value;
  uint8_t b[4];
  readChunk(b, 4, tag);
  return int32_t(GetScalar(NeoOrder::kFile, b, 4));
}

void CNeoFileStream::readLongs(int32_t* values, int32_t count, NeoTag tag) {
  if (count <= 0) return;
  readChunk(values, count * 4, tag);
  auto* b = reinterpret_cast<const uint8_t*>(values);
  for (int32_t i = 0; i < count; ++i) values[i] = int32_t(GetScalar(NeoOrder::kFile, b + 4 * i, 4));
}

double CNeoFileStream::readExtended(NeoTag tag) { return readDouble(tag); }

void CNeoFileStream::readString(unsigned char* string, int32_t aMaxLength, NeoTag tag) {
  uint8_t length = readChar(tag);
  NEO_ASSERT(int32_t(length) <= aMaxLength - 1);
  string[0] = length;
  readChunk(string + 1, length, tag);
  if (int32_t(length) < aMaxLength - 1) string[length + 1] = 0;
}

void CNeoFileStream::beginReadObject(CNeoPersist* object, NeoTag) {
  setMark(object->fMark);
  NEO_ASSERT(!fReadBlock);
  int32_t length;
  {
    CNeoFormatScope scope(fInputFormat);
    length = object->getFileLength();
  }
  NEO_ASSERT(length > 0);
  length = std::min(length, kNeoStreamBlockSize);
  CNeoStreamBlock* block = getReadBlock(true);
  block->fFill = uint32_t(kNeoStreamBlockSize - length);
  try {
    readAhead(block->fData + block->fFill, length);
  } catch (...) {
    releaseReadBlock();
    throw;
  }
}

int16_t CNeoFileStream::readShort(NeoTag tag) {
  uint8_t b[2];
  if (!readFromBlock(b, 2)) readChunk(b, 2, tag);
  return int16_t(GetScalar(NeoOrder::kFile, b, 2));
}

void CNeoFileStream::readBuffer(void* buffer, int32_t count, NeoTag tag) { readChunk(buffer, count, tag); }

void CNeoFileStream::writeBitFields(const void* buffer, int32_t count, NeoTag tag) {
  const auto* b = static_cast<const uint8_t*>(buffer);
  uint8_t reversed[64];
  for (int32_t at = 0; at < count; at += int32_t(sizeof reversed)) {
    const int32_t n = std::min<int32_t>(int32_t(sizeof reversed), count - at);
    for (int32_t i = 0; i < n; ++i) reversed[i] = NeoReverseBits(b[at + i]);
    writeChunk(reversed, n, tag);
  }
}

void CNeoFileStream::writeBlock(const void* data, uint32_t mark, int32_t length, NeoTag tag) {
  if (!data) return;
  uint32_t saved = getMark();
  NEO_ASSERT(mark);
  setMark(mark);
  writeChunk(data, length, tag);
  setMark(saved);
}

void CNeoFileStream::writeChar(uint8_t value, NeoTag tag) { writeChunk(&value, 1, tag); }

void CNeoFileStream::writeChunk(const void* buffer, int32_t count, NeoTag) {
  if (count <= 0) return;
  CNeoStreamBlock* block = getWriteBlock(true);
  int32_t p = int32_t(block->fFill);
  if (count >= kNeoStreamBlockSize - p) {
    if (p > 0) writeRaw(block->fData, p);  // releases the block
    if (count < kNeoStreamBlockSize) {
      block = getWriteBlock(true);
      p = 0;
    } else {
      writeRaw(buffer, count);
      fMark += uint32_t(count);
      return;
    }
  }
  MoveBytes(buffer, block->fData + p, count);
  block->fFill = uint32_t(p + count);
  fMark += uint32_t(count);
}

void CNeoFileStream::writeDouble(double value, NeoTag tag) {
  uint8_t b[8];
  PutReal(NeoOrder::kFile, b, value);
  writeChunk(b, 8, tag);
}

void CNeoFileStream::writeFloat(float value, NeoTag tag) {
  uint8_t b[4];
  PutScalar(NeoOrder::kFile, b, std::bit_cast<uint32_t>(value), 4);
  writeChunk(b, 4, tag);
}

void CNeoFileStream::writeLong(int32_t value, NeoTag tag) {
  uint8_t b[4];
  PutScalar(NeoOrder::kFile, b, uint32_t(value), 4);
  writeChunk(b, 4, tag);
}

void CNeoFileStream::writeExtended(double value, NeoTag tag) { writeDouble(value, tag); }

void CNeoFileStream::writeString(const unsigned char* string, int32_t aMaxLength, NeoTag tag) {
  NEO_ASSERT(int32_t(string[0]) < aMaxLength);
  writeChunk(string, int32_t(string[0]) + 1, tag);
}

void CNeoFileStream::beginWriteObject(CNeoPersist* object, NeoTag) {
  NEO_ASSERT(object->fMark != kNeoMinMark);
  setMark(object->fMark);
  NEO_ASSERT(!fWriteBlock);
}

void CNeoFileStream::writeShort(int16_t value, NeoTag tag) {
  uint8_t b[2];
  PutScalar(NeoOrder::kFile, b, uint16_t(value), 2);
  writeChunk(b, 2, tag);
}

void CNeoFileStream::writeBuffer(const void* buffer, int32_t count, NeoTag tag) { writeChunk(buffer, count, tag); }

FSSpec CNeoFileStream::getPhysicalSpec() const {
  if (!fStaged) return fSpec;
  FSSpec staged;
  FSMakeFSSpec(fSpec.path + kStagedSuffix, &staged);
  return staged;
}

void CNeoFileStream::create() {
  FSSpec target = getPhysicalSpec();
  if (FSpExists(target)) FSpDelete(&target);
  // A journal left beside a file this one replaces is not this file's.
  if (!fStaged) NeoDeleteJournal(fSpec);
  FailOSErr(FSpCreate(&target, getFileCreator(), getFileType(), -2));
}

bool CNeoFileStream::exists() const { return FSpExists(fSpec); }

int32_t CNeoFileStream::getEOF() const {
  if (!isOpen()) return 0;
  if (fHolding) return int32_t(std::max(fHeldLength, fQueueCount ? fQueueStart + fQueueCount : 0u));
  int32_t eof = 0;
  FailOSErr(GetEOF(fRefNum, &eof));
  // Queued bytes count as written.
  if (fQueueCount) eof = std::max(eof, int32_t(fQueueStart + fQueueCount));
  return eof;
}

void CNeoFileStream::getName(Str255 name) const { std::memcpy(name, fSpec.name, size_t(fSpec.name[0]) + 1); }

namespace {
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Takes a lock, trying again while another opening holds one in its way,
// until `deadline`; then fails with fBsyErr.
void LockWaiting(int16_t refNum, int64_t at, FileLockKind kind, int64_t deadline) {
  for (int pause = 1;; pause = std::min(pause * 2, 20)) {
    const OSErr err = FSLockRange(refNum, at, 1, kind);
    if (err != fBsyErr || NowMs() >= deadline) return FailOSErr(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
}
}  // namespace

int32_t CNeoFileStream::FBusyWaitMs = 5000;

void CNeoFileStream::takeReaderLock(int64_t deadline) {
  // Through the pending lock, which a commit holds while it waits for the
  // readers already in: new ones wait behind it. It is let go again once
  // the reader's lock is taken, or not (letting go never fails).
  LockWaiting(fRefNum, kPendingLockAt, FileLockKind::kShared, deadline);
  struct LetGo {
    int16_t fRef;
    ~LetGo() { FSLockRange(fRef, kPendingLockAt, 1, FileLockKind::kNone); }
  } pending{fRefNum};
  LockWaiting(fRefNum, kReaderLockAt, FileLockKind::kShared, deadline);
}

void CNeoFileStream::takeCommitLock(int64_t deadline) {
  if (fCommitLock) return;
  LockWaiting(fRefNum, kPendingLockAt, FileLockKind::kExclusive, deadline);
  fCommitLock = true;
  // Without the reader's lock the pending one goes again.
  struct Undo {
    CNeoFileStream* fStream;
    bool fArmed = true;
    ~Undo() {
      if (fArmed) fStream->releaseCommitLock();
    }
  } undo{this};
  LockWaiting(fRefNum, kReaderLockAt, FileLockKind::kExclusive, deadline);
  undo.fArmed = false;
}

void CNeoFileStream::releaseCommitLock() {
  if (!fCommitLock) return;
  fCommitLock = false;
  // Going back to shared never conflicts, and letting go never fails.
  FSLockRange(fRefNum, kReaderLockAt, 1, FileLockKind::kShared);
  FSLockRange(fRefNum, kPendingLockAt, 1, FileLockKind::kNone);
}

void CNeoFileStream::settleCommitLock() {
  if (isOpen() && !fJournaled && !fRollbackOwed) releaseCommitLock();
}

void CNeoFileStream::open(int8_t permission) {
  dropBuffers();
  fReadOnly = (permission & fsWrPerm) == 0;
  FSSpec target = getPhysicalSpec();
  if (fStaged && !FSpExists(target)) FailOSErr(FSpCreate(&target, getFileCreator(), getFileType(), -2));
  FailOSErr(FSpOpenDF(&target, permission, &fRefNum));
  fCommitLock = false;
  try {
    // A second writer is refused before it waits for anything.
    bool writing = false;
    if (!fReadOnly) FailOSErr(FSRangeLockedByOther(fRefNum, kWriterLockAt, 1, FileLockKind::kExclusive, &writing));
    if (writing) FailOSErr(opWrErr);
    const int64_t deadline = NowMs() + FBusyWaitMs;
    for (int pause = 1;; pause = std::min(pause * 2, 20)) {
      takeReaderLock(deadline);
      // Taking the lock read the file's length again.
      int32_t eof = 0;
      FailOSErr(GetEOF(fRefNum, &eof));
      fLength = uint32_t(eof);
      fMark = 0;
      if (fStaged || recoverJournal(deadline)) break;
      // Another opening rolls the journal back: this one starts again.
      FSLockRange(fRefNum, kReaderLockAt, 1, FileLockKind::kNone);
      if (NowMs() >= deadline) FailOSErr(fBsyErr);
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    releaseCommitLock();
    if (!fReadOnly) {
      const OSErr err = FSLockRange(fRefNum, kWriterLockAt, 1, FileLockKind::kExclusive);
      FailOSErr(err == fBsyErr ? OSErr(opWrErr) : err);
    }
  } catch (...) {
    discardPendingWrites();
    forgetReadAhead();
    fCommitLock = false;
    FSClose(fRefNum);  // its locks go with it
    fRefNum = 0;
    throw;
  }
}

void CNeoFileStream::setFileSpec(const FSSpec& spec) { fSpec = spec; }

void CNeoFileStream::setName(ConstStr255Param name) { std::memcpy(fSpec.name, name, size_t(name[0]) + 1); }

void CNeoFileStream::readRaw(void* buffer, int32_t count) {
  drainWrites();
  if (fMark > uint32_t(INT32_MAX)) RaiseFailure(eofErr);
  if (fHolding) return readThrough(fMark, buffer, uint32_t(std::max(count, 0)));
  FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(fMark)));
  int32_t n = count;
  FailOSErr(FSRead(fRefNum, &n, buffer));
}

bool CNeoFileStream::cacheCurrent() const {
  return fCacheCount && fChangeCounter && *fChangeCounter == fCacheChanges;
}

void CNeoFileStream::readAhead(void* buffer, int32_t count) {
  drainWrites();
  if (fMark > uint32_t(INT32_MAX)) RaiseFailure(eofErr);
  if (fHolding) return readThrough(fMark, buffer, uint32_t(std::max(count, 0)));
  const uint32_t start = fMark;
  const bool current = cacheCurrent();
  if (current && start >= fCacheStart && uint64_t(start) + uint64_t(count) <= uint64_t(fCacheStart) + fCacheCount) {
    std::memcpy(buffer, fCache.get() + (start - fCacheStart), size_t(count));
    return;
  }
  // A read just past the window (the file read forward) doubles it; a jump
  // starts again with the smallest.
  const bool forward =
      current && start >= fCacheStart && uint64_t(start) <= uint64_t(fCacheStart) + fCacheCount + fWindow;
  fWindow = forward ? std::min(fWindow * 2, kMaxReadWindow) : kMinReadWindow;
  if (!fCache) fCache = std::make_unique<uint8_t[]>(kMaxReadWindow);
  fCacheCount = 0;
  FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(start)));
  uint32_t changes = 0;
  FailOSErr(GetFileChangeCount(fRefNum, &changes));
  int32_t n = int32_t(std::max(fWindow, uint32_t(count)));
  OSErr err = FSRead(fRefNum, &n, fCache.get());
  // The window may end at the end of the file; the read-ahead may not.
  if (err == eofErr && n >= count) err = noErr;
  FailOSErr(err);
  fCacheStart = start;
  fCacheCount = uint32_t(n);
  fCacheChanges = changes;
  fChangeCounter = GetFileChangeCounter(fRefNum);
  std::memcpy(buffer, fCache.get(), size_t(count));
}

void CNeoFileStream::peekChunk(void* buffer, int32_t count) {
  if (count <= 0) return;
  if (uint64_t(fMark) + uint64_t(count) > fLength) RaiseFailure(eofErr);
  readAhead(buffer, count);
}

void CNeoFileStream::dropBuffers() {
  fCacheCount = 0;
  fChangeCounter = nullptr;
  fQueueCount = 0;
  fWindow = kMinReadWindow;
}

void CNeoFileStream::writeToFile(uint32_t at, const void* buffer, int32_t count) {
  if (fHolding) {
    if (fReadOnly) FailOSErr(wrPermErr);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const uint32_t n = uint32_t(std::max(count, 0));
    if (fDirect && uint64_t(at) + n > fDirectFrom) {
      // Past the old end: to the file (through the window); the part
      // below it is held.
      const uint32_t below = at < fDirectFrom ? fDirectFrom - at : 0;
      holdBytes(at, bytes, below);
      return putFresh(at + below, bytes + below, n - below);
    }
    return holdBytes(at, bytes, n);
  }
  const bool current = cacheCurrent();
  auto put = [&](uint32_t where, const void* bytes, int32_t n) {
    OSErr err = SetFPos(fRefNum, fsFromStart, int32_t(where));
    int32_t done = n;
    if (!err) err = FSWrite(fRefNum, &done, bytes);
    if (err) {
      fCacheCount = 0;
      FailOSErr(err);
    }
    // The window takes the bytes it covers.
    if (current && fCacheCount) {
      const uint64_t from = std::max<uint64_t>(where, fCacheStart);
      const uint64_t to = std::min<uint64_t>(uint64_t(where) + uint64_t(n), uint64_t(fCacheStart) + fCacheCount);
      if (from < to)
        std::memcpy(fCache.get() + (from - fCacheStart), static_cast<const uint8_t*>(bytes) + (from - where),
                    size_t(to - from));
      GetFileChangeCount(fRefNum, &fCacheChanges);
    }
  };
  put(at, buffer, count);
}

void CNeoFileStream::drainWrites() {
  if (!fQueueCount) return;
  writeToFile(fQueueStart, fQueue.get(), int32_t(fQueueCount));
  fQueueCount = 0;
}

void CNeoFileStream::writeRaw(const void* buffer, int32_t count) {
  bool own = fWriteBlock && buffer == fWriteBlock->fData;
  // The write block's bytes belong before the mark.
  uint32_t at = own ? fMark - uint32_t(count) : fMark;
  if (at > uint32_t(INT32_MAX)) RaiseFailure(posErr);
  // Bytes that continue the queue join it. Everything else goes to the
  // file at once, after the queue, so that errors come where they would
  // without it: a write to a closed or read-only file, past the end, or
  // larger than the queue.
  const bool continues = fQueueCount && at == fQueueStart + fQueueCount;
  const bool queueable = isOpen() && !fReadOnly && count > 0 && uint32_t(count) < kWriteQueueSize &&
                         int64_t(at) <= int64_t(getEOF());
  if (!continues || !queueable || fQueueCount + uint32_t(count) > kWriteQueueSize) drainWrites();
  if (queueable) {
    if (!fQueue) fQueue = std::make_unique<uint8_t[]>(kWriteQueueSize);
    if (!fQueueCount) fQueueStart = at;
    std::memcpy(fQueue.get() + fQueueCount, buffer, size_t(count));
    fQueueCount += uint32_t(count);
  } else {
    writeToFile(at, buffer, count);
  }
  releaseWriteBlock();
}

void CNeoFileStream::publish() {
  NEO_ASSERT(fStaged);
  flush(true);
  FSSpec staged = getPhysicalSpec();
  // A journal beside the target speaks of the file about to be replaced.
  NeoDeleteJournal(fSpec);
  FailOSErr(FSpReplace(&staged, &fSpec));
  fStaged = false;
}

void CNeoFileStream::discardStaged() {
  if (!fStaged) return;
  FSSpec staged = getPhysicalSpec();
  fStaged = false;
  releaseReadBlock();
  releaseWriteBlock();  // the companion file is dropped: nothing pending matters
  dropBuffers();
  if (isOpen()) {
    forgetReadAhead();
    FSClose(fRefNum);
    fRefNum = 0;
  }
  FSpDelete(&staged);
}

// ---------------------------------------------------------------------------
// Commit writes held in memory and the journal

template <class Visit>
void CNeoFileStream::forEachHeld(uint32_t at, uint32_t count, Visit&& visit) {
  const uint64_t end = uint64_t(at) + count;
  auto it = fHeld.upper_bound(at);
  if (it != fHeld.begin()) --it;
  for (; it != fHeld.end() && it->first < end; ++it) {
    const uint64_t from = std::max<uint64_t>(at, it->first);
    const uint64_t to = std::min<uint64_t>(end, uint64_t(it->first) + it->second.size());
    if (from < to) visit(uint32_t(from - at), it->second.data() + (from - it->first), uint32_t(to - from));
  }
}

bool CNeoFileStream::hasHeldWrites() const {
  if (!fHolding) return false;
  if (!fHeld.empty() || fQueueCount || (fWriteBlock && fWriteBlock->fFill) || !fGathered.empty() ||
      fFileEnd > fHeldBase)
    return true;
  int32_t eof = 0;
  return isOpen() && GetEOF(fRefNum, &eof) == noErr && uint32_t(eof) != fHeldLength;
}

namespace {
// Held extents this close join into one (their gap taken from the file as
// it is), so that records end to end, each short of its 8-byte space,
// reach the file in one write.
constexpr uint32_t kJoinGap = 8;
}  // namespace

void CNeoFileStream::holdBytes(uint32_t at, const uint8_t* bytes, uint32_t count) {
  if (!count) return;
  const uint64_t end = uint64_t(at) + count;
  if (end > uint32_t(INT32_MAX)) RaiseFailure(posErr);
  int32_t eof = 0;
  FailOSErr(GetEOF(fRefNum, &eof));
  // The file's bytes [from, to) into `into` (zeros past its end).
  auto fillGap = [&](uint8_t* into, uint64_t from, uint64_t to) {
    std::memset(into, 0, size_t(to - from));
    if (from >= uint64_t(eof)) return;
    const uint64_t inFile = std::min<uint64_t>(to, uint64_t(eof)) - from;
    FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(from)));
    int32_t n = int32_t(inFile);
    FailOSErr(FSRead(fRefNum, &n, into));
  };
  // The extent that reaches `at` (or the first after it).
  auto it = fHeld.upper_bound(at);
  if (it != fHeld.begin()) {
    auto before = std::prev(it);
    if (uint64_t(before->first) + before->second.size() + kJoinGap >= at) it = before;
  }
  if (it == fHeld.end() || it->first > end + kJoinGap) {
    fHeld.emplace_hint(it, at, std::vector<uint8_t>(bytes, bytes + count));
  } else {
    if (it->first > at) {
      // The new bytes start first: the extent is keyed at `at` (its front
      // is filled below).
      std::vector<uint8_t> joined(it->first - at);
      if (it->first > end) fillGap(joined.data() + (end - at), end, it->first);
      joined.insert(joined.end(), it->second.begin(), it->second.end());
      it = fHeld.erase(it);
      it = fHeld.emplace_hint(it, at, std::move(joined));
    }
    const uint32_t start = it->first;
    std::vector<uint8_t>& extent = it->second;
    // Grows the extent to `to`, its gap read from the file.
    auto grow = [&](uint64_t to) {
      const uint64_t from = start + extent.size();
      if (to <= from) return;
      extent.resize(size_t(to - start));
      fillGap(extent.data() + (from - start), from, to);
    };
    // Extents the new bytes reach or come close to join this one.
    for (auto next = std::next(it); next != fHeld.end() && next->first <= end + kJoinGap;) {
      grow(uint64_t(next->first) + next->second.size());
      std::memcpy(extent.data() + (next->first - start), next->second.data(), next->second.size());
      next = fHeld.erase(next);
    }
    grow(end);
    std::memcpy(extent.data() + (at - start), bytes, count);
  }
  fHeldLength = std::max(fHeldLength, uint32_t(end));
}

void CNeoFileStream::holdExtent(uint32_t at, std::vector<uint8_t>&& bytes) {
  const uint64_t end = uint64_t(at) + bytes.size();
  auto it = fHeld.upper_bound(at);
  const bool apart = end <= uint32_t(INT32_MAX) && (it == fHeld.end() || it->first > end + kJoinGap) &&
                     (it == fHeld.begin() || uint64_t(std::prev(it)->first) + std::prev(it)->second.size() + kJoinGap < at);
  if (!apart) {
    overlayHeld(at, bytes.data(), uint32_t(bytes.size()));
    return holdBytes(at, bytes.data(), uint32_t(bytes.size()));
  }
  fHeld.emplace_hint(it, at, std::move(bytes));
  fHeldLength = std::max(fHeldLength, uint32_t(end));
}

void CNeoFileStream::beginCommitWrites() {
  // No other opening reads the file while the commit writes it.
  takeCommitLock(NowMs() + FBusyWaitMs);
  if (!fHolding) {
    int32_t eof = 0;
    FailOSErr(GetEOF(fRefNum, &eof));
    fFileEnd = uint32_t(eof);
    fHeldBase = fRollbackOwed ? fOwed.fOldLength : fFileEnd;
    fWritten.clear();
  }
  fHolding = true;
  // An owed rollback cuts the file to its old length first: until it is
  // done, every byte is held. The header's space is always held (it is
  // written last).
  fDirect = !fReadOnly && !fRollbackOwed && !fWritesLost;
  fDirectFrom = std::max(fHeldBase, kNeoDatabaseHeadSpace);
}

bool CNeoFileStream::tryCommitLock() {
  if (fCommitLock) return true;
  if (FSLockRange(fRefNum, kPendingLockAt, 1, FileLockKind::kExclusive) != noErr) return false;
  fCommitLock = true;
  if (FSLockRange(fRefNum, kReaderLockAt, 1, FileLockKind::kExclusive) != noErr) {
    releaseCommitLock();
    return false;
  }
  return true;
}

bool CNeoFileStream::beginEarlyWrites() {
  if (!isOpen() || fReadOnly || fStaged || fRollbackOwed || fWritesLost || !tryCommitLock()) return false;
  beginCommitWrites();
  return true;
}

void CNeoFileStream::endEarlyWrites() {
  NEO_ASSERT(fHolding);
  // Other openings come in again on every path, unless a failure left the
  // file out of its committed state with no journal to read it by.
  struct LetIn {
    CNeoFileStream* fStream;
    bool fDone = false;
    ~LetIn() {
      if (fDone)
        fStream->releaseCommitLock();
      else
        fStream->settleCommitLock();
    }
  } letIn{this};
  flush(false);  // the write block and the queue join the gathered bytes
  putGathered();
  letIn.fDone = true;
}

void CNeoFileStream::patchHeld(uint32_t at, const uint8_t* bytes, uint32_t count) {
  if (fHeld.empty() || uint64_t(fHeld.rbegin()->first) + fHeld.rbegin()->second.size() <= at) return;
  forEachHeld(at, count, [&](uint32_t into, uint8_t* held, uint32_t n) { std::memcpy(held, bytes + into, n); });
}

uint32_t CNeoFileStream::FGatherLimit = 1024 * 1024;
uint32_t CNeoFileStream::FRunGap = 16 * 1024;

void CNeoFileStream::putFresh(uint32_t at, const uint8_t* bytes, uint32_t count) {
  if (!count) return;
  const uint64_t end = uint64_t(at) + count;
  if (end > uint32_t(INT32_MAX)) RaiseFailure(posErr);
  fHeldLength = std::max(fHeldLength, uint32_t(end));
  patchHeld(at, bytes, count);
  // Also over bytes this commit wrote already (records written ahead of
  // it, or a run put out early): the run that takes them reads what lies
  // between from the file.
  gather(at, bytes, count);
}

void CNeoFileStream::gather(uint32_t at, const uint8_t* bytes, uint32_t count) {
  const uint64_t end = uint64_t(at) + count;
  // The extent that reaches `at` (or the first after it).
  auto it = fGathered.upper_bound(at);
  if (it != fGathered.begin() && uint64_t(std::prev(it)->first) + std::prev(it)->second.size() >= at) --it;
  if (it == fGathered.end() || it->first > end) {
    // Records placed one after another, each short of its 8-byte space,
    // extend the extent before them with the zeros between: the file reads
    // zeros there, unless this commit wrote there already.
    if (it != fGathered.begin()) {
      auto before = std::prev(it);
      const uint32_t from = uint32_t(before->first + before->second.size());
      if (at - from <= kJoinGap && !writtenWithin(from, uint32_t(at))) {
        std::vector<uint8_t>& extent = before->second;
        extent.resize(extent.size() + (at - from));
        extent.insert(extent.end(), bytes, bytes + count);
        fGatheredBytes += uint32_t(end - from);
        if (fGatheredBytes > FGatherLimit) putGathered();
        return;
      }
    }
    fGathered.emplace_hint(it, at, std::vector<uint8_t>(bytes, bytes + count));
    fGatheredBytes += count;
  } else {
    if (it->first > at) {
      // The new bytes start first: the extent is keyed at `at` (its front
      // is filled below).
      std::vector<uint8_t> joined(it->first - at);
      joined.insert(joined.end(), it->second.begin(), it->second.end());
      fGatheredBytes += it->first - at;
      it = fGathered.erase(it);
      it = fGathered.emplace_hint(it, at, std::move(joined));
    }
    const uint32_t start = it->first;
    std::vector<uint8_t>& extent = it->second;
    // Extents the new bytes reach join this one (the bytes between are
    // new ones, copied below).
    for (auto next = std::next(it); next != fGathered.end() && next->first <= end;) {
      const size_t before = extent.size();
      extent.resize(next->first - start);
      fGatheredBytes += uint32_t(extent.size() - before);
      extent.insert(extent.end(), next->second.begin(), next->second.end());
      next = fGathered.erase(next);
    }
    if (end > start + extent.size()) {
      fGatheredBytes += uint32_t(end - (start + extent.size()));
      extent.resize(size_t(end - start));
    }
    std::memcpy(extent.data() + (at - start), bytes, count);
  }
  if (fGatheredBytes > FGatherLimit) putGathered();
}

bool CNeoFileStream::writtenWithin(uint32_t from, uint32_t to) const {
  auto span = fWritten.lower_bound(from);
  if (span != fWritten.end() && span->first < to) return true;
  return span != fWritten.begin() && std::prev(span)->second > from;
}

void CNeoFileStream::putGathered() {
  if (fGathered.empty()) return;
  CNeoValueScope<bool> putting(fPuttingGathered, true);
  std::vector<FSWritePiece> run;
  std::vector<uint8_t> joined;
  for (auto it = fGathered.begin(); it != fGathered.end();) {
    // A run starts at the file's end when the gap is short (its zeros are
    // written with it), and takes the extents that follow closely with no
    // byte this commit wrote between them.
    uint32_t from = it->first;
    if (from > fFileEnd && fFileEnd >= fDirectFrom && from - fFileEnd <= FRunGap) from = fFileEnd;
    uint64_t to = uint64_t(it->first) + it->second.size();
    bool overWritten = false;  // bytes this commit wrote lie between the extents
    auto stop = std::next(it);
    for (; stop != fGathered.end(); ++stop) {
      const uint64_t stopEnd = uint64_t(stop->first) + stop->second.size();
      if (stopEnd - from > kRunWrite) break;
      // A gap over bytes this commit wrote is read back with the run in any
      // case: a wider one still costs less than a write of its own.
      const bool gapWritten = writtenWithin(uint32_t(to), stop->first);
      if (stop->first - to > (gapWritten ? FRunGap * kWrittenGapFactor : FRunGap)) break;
      overWritten = overWritten || gapWritten;
      to = stopEnd;
    }
    if (stop == std::next(it) && from == it->first) {
      putPastEnd(from, it->second.data(), uint32_t(it->second.size()));
    } else if (overWritten) {
      // The file's bytes between the extents are kept: the run is read in
      // one call (zeros past the file's end) and written back with the
      // extents laid over it.
      joined.assign(size_t(to - from), 0);
      if (from < fFileEnd) {
        FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(from)));
        int32_t n = int32_t(std::min<uint64_t>(to, fFileEnd) - from);
        FailOSErr(FSRead(fRefNum, &n, joined.data()));
      }
      for (auto e = it; e != stop; ++e) std::memcpy(joined.data() + (e->first - from), e->second.data(), e->second.size());
      putPastEnd(from, joined.data(), uint32_t(joined.size()));
    } else {
      // The extents with the zeros before and between them.
      run.clear();
      uint32_t at = from;
      for (auto e = it; e != stop; ++e) {
        if (e->first > at) run.push_back({nullptr, int32_t(e->first - at)});
        run.push_back({e->second.data(), int32_t(e->second.size())});
        at = uint32_t(e->first + e->second.size());
      }
      putPastEnd(from, run, uint32_t(to - from));
    }
    for (; it != stop; it = fGathered.erase(it)) fGatheredBytes -= uint32_t(it->second.size());
  }
}

void CNeoFileStream::cutGathered(uint32_t length) {
  auto it = fGathered.lower_bound(length);
  if (it != fGathered.begin()) {
    auto before = std::prev(it);
    if (uint64_t(before->first) + before->second.size() > length) {
      fGatheredBytes -= uint32_t(before->second.size() - (length - before->first));
      before->second.resize(length - before->first);
    }
  }
  for (; it != fGathered.end(); it = fGathered.erase(it)) fGatheredBytes -= uint32_t(it->second.size());
}

void CNeoFileStream::dropGathered() {
  fGathered.clear();
  fGatheredBytes = 0;
}

void CNeoFileStream::putPastEnd(uint32_t at, const uint8_t* bytes, uint32_t count) {
  putPastEnd(at, count, bytes, nullptr);
}

void CNeoFileStream::putPastEnd(uint32_t at, const std::vector<FSWritePiece>& run, uint32_t count) {
  // Only gathered bytes are written so: a failure keeps them gathered.
  NEO_ASSERT(fPuttingGathered);
  putPastEnd(at, count, nullptr, &run);
}

void CNeoFileStream::putPastEnd(uint32_t at, uint32_t count, const uint8_t* bytes,
                                const std::vector<FSWritePiece>* run) {
  NEO_ASSERT(at >= fDirectFrom);
  try {
    journalEarly();
    // A gap after the file's end reads as zeros.
    if (at > fFileEnd) FailOSErr(SetEOF(fRefNum, int32_t(at)));
    if (run)
      putRun(at, *run);
    else
      putBytes(at, bytes, count);
  } catch (...) {
    // The bytes not written are held again (gathered ones are taken back
    // with the others past the old end); the file goes back to its old
    // state.
    bool held = fPuttingGathered;
    if (!held) NeoQuietly([&] {
      holdBytes(at, bytes, count);
      held = true;
    });
    if (!fJournaled) NeoQuietly([&] { NeoDeleteJournal(fSpec); });  // never complete
    fallBackToHeld(fEarly);
    if (!held) {
      fWritesLost = true;
      fDirect = false;
    }
    throw;
  }
  fFileEnd = std::max(fFileEnd, at + count);
  // The spans written, joined where they touch.
  uint32_t from = at, to = at + count;
  auto span = fWritten.upper_bound(at);
  if (span != fWritten.begin() && std::prev(span)->second >= at) --span;
  while (span != fWritten.end() && span->first <= to) {
    from = std::min(from, span->first);
    to = std::max(to, span->second);
    span = fWritten.erase(span);
  }
  fWritten.emplace(from, to);
}

void CNeoFileStream::journalEarly() {
  if (fJournaled) return;
  NeoJournalImage image;
  image.fOldLength = fHeldBase;
  auto save = [&](uint32_t from, uint32_t to) {
    NeoJournalRange range{from, std::vector<uint8_t>(to - from)};
    FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(from)));
    int32_t n = int32_t(to - from);
    FailOSErr(FSRead(fRefNum, &n, range.fBytes.data()));
    image.fRanges.push_back(std::move(range));
  };
  if (fHeldBase <= kWholeJournal) {
    // The whole old file: whatever the commit holds later is in it.
    if (fHeldBase) save(0, fHeldBase);
  } else {
    for (const auto& [start, extent] : fHeld)
      if (start < fHeldBase) save(start, uint32_t(std::min<uint64_t>(fHeldBase, uint64_t(start) + extent.size())));
  }
  image.fCommitMark = NeoNewCommitMark();
  image.fBefore = NeoReadHeaderBytes(fRefNum);
  fCacheCount = 0;
  NeoWriteJournal(fSpec, NeoEncodeJournal(image));
  fEarly = std::move(image);
  fJournaled = true;
  // From here a failure rolls the file back under fEarly.
  NeoWriteCommitMark(fRefNum, fEarly);
  fFileEnd = std::max(fFileEnd, kNeoCommitMarkAt + 4);
}

void CNeoFileStream::absorbPastEnd() {
  uint32_t end = fFileEnd;
  if (!fGathered.empty())
    end = std::max(end, uint32_t(fGathered.rbegin()->first + fGathered.rbegin()->second.size()));
  if (end <= fHeldBase) return;
  std::vector<uint8_t> bytes(end - fHeldBase);
  if (fFileEnd > fHeldBase) {
    FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(fHeldBase)));
    int32_t n = int32_t(fFileEnd - fHeldBase);
    FailOSErr(FSRead(fRefNum, &n, bytes.data()));
  }
  for (const auto& [start, extent] : fGathered)
    std::memcpy(bytes.data() + (start - fHeldBase), extent.data(), extent.size());
  // Held bytes are the newest where there are any.
  overlayHeld(fHeldBase, bytes.data(), uint32_t(bytes.size()));
  holdBytes(fHeldBase, bytes.data(), uint32_t(bytes.size()));
}

void CNeoFileStream::fallBackToHeld(const NeoJournalImage& image) {
  fCacheCount = 0;
  bool kept = false;
  NeoQuietly([&] {
    absorbPastEnd();
    kept = true;
  });
  dropGathered();
  if (!kept) {
    // The bytes past the old end are lost: no commit may name them. The
    // journal stays beside the file for the next open.
    fWritesLost = true;
    fDirect = false;
    return;
  }
  if (!fJournaled) return;  // nothing reached the file
  fJournaled = false;
  bool undone = false;
  NeoQuietly([&] {
    NeoRollBack(fRefNum, image);
    NeoDeleteJournal(fSpec);
    undone = true;
  });
  fFileEnd = fHeldBase;
  fWritten.clear();
  if (!undone) {
    fRollbackOwed = true;
    fOwed = image;
    fDirect = false;
  }
  fEarly = NeoJournalImage{};
}

void CNeoFileStream::cutHeld(uint32_t length) {
  auto it = fHeld.lower_bound(length);
  if (it != fHeld.begin()) {
    auto before = std::prev(it);
    if (uint64_t(before->first) + before->second.size() > length) before->second.resize(length - before->first);
  }
  fHeld.erase(it, fHeld.end());
}

void CNeoFileStream::readThrough(uint32_t at, void* buffer, uint32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t eof = 0;
  FailOSErr(GetEOF(fRefNum, &eof));
  const uint64_t end = uint64_t(at) + count;
  if (end > (fHolding ? fHeldLength : uint32_t(eof))) RaiseFailure(eofErr);
  const uint32_t inFile = at < uint32_t(eof) ? uint32_t(std::min<uint64_t>(count, uint32_t(eof) - at)) : 0;
  if (inFile) {
    FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(at)));
    int32_t n = int32_t(inFile);
    FailOSErr(FSRead(fRefNum, &n, out));
  }
  std::memset(out + inFile, 0, count - inFile);
  auto gathered = fGathered.upper_bound(at);
  if (gathered != fGathered.begin()) --gathered;
  for (; gathered != fGathered.end() && gathered->first < end; ++gathered) {
    const uint64_t from = std::max<uint64_t>(at, gathered->first);
    const uint64_t to = std::min<uint64_t>(end, uint64_t(gathered->first) + gathered->second.size());
    if (from < to) std::memcpy(out + (from - at), gathered->second.data() + (from - gathered->first), size_t(to - from));
  }
  overlayHeld(at, out, count);
}

void CNeoFileStream::overlayHeld(uint32_t at, uint8_t* out, uint32_t count) {
  forEachHeld(at, count, [&](uint32_t into, const uint8_t* held, uint32_t n) { std::memcpy(out + into, held, n); });
}

bool CNeoFileStream::recoverJournal(int64_t deadline) {
  fWritesLost = false;
  NeoJournalImage image;
  const NeoJournalState state = NeoReadJournal(fSpec, image);
  if (state == NeoJournalState::kNone) return true;
  // An opening that holds the writer's lock has no commit under way (this
  // one holds the reader's lock): what is beside the file is none of its
  // commits, and the file is read as it is.
  bool writing = false;
  FailOSErr(FSRangeLockedByOther(fRefNum, kWriterLockAt, 1, FileLockKind::kExclusive, &writing));
  if (writing) {
    // Except records it wrote ahead of its commit (beginEarlyWrites): the
    // journal fits the file torn, and a read-only opening reads the file as
    // committed through it.
    if (fReadOnly && state == NeoJournalState::kComplete && NeoFitJournal(image, fRefNum) == NeoJournalFit::kTorn)
      layJournalOver(image);
    return true;
  }
  if (state == NeoJournalState::kIncomplete) {
    // The commit that wrote it never reached the file.
    if (!fReadOnly) NeoDeleteJournal(fSpec);
    return true;
  }
  switch (NeoFitJournal(image, fRefNum)) {
    case NeoJournalFit::kForeign:
      // Never rolled into a file or a state it was not made for; left where
      // it is for whoever knows what it belongs to.
      FailAssert(false, "journal of another file or commit");
      break;
    case NeoJournalFit::kUntouched:
    case NeoJournalFit::kWritten:
      // Nothing to undo: the file is whole as it is.
      if (!fReadOnly) NeoDeleteJournal(fSpec);
      return true;
    case NeoJournalFit::kTorn:
      break;
  }
  if (fReadOnly) {
    // A read-only opening never writes.
    layJournalOver(image);
    return true;
  }
  if (!fCommitLock) {
    // The rollback writes the file: the readers already in leave first, and
    // of two openings rolling back the same journal one goes first; the
    // other lets go of its reader's lock and starts again.
    if (FSLockRange(fRefNum, kPendingLockAt, 1, FileLockKind::kExclusive) != noErr) return false;
    fCommitLock = true;
    LockWaiting(fRefNum, kReaderLockAt, FileLockKind::kExclusive, deadline);
    // Read again: the journal may have changed before the lock was taken.
    return recoverJournal(deadline);
  }
  NeoRollBack(fRefNum, image);
  NeoDeleteJournal(fSpec);
  fLength = image.fOldLength;
  return true;
}

void CNeoFileStream::layJournalOver(NeoJournalImage& image) {
  fHolding = true;
  fHeld.clear();
  for (NeoJournalRange& range : image.fRanges)
    holdBytes(range.fOffset, range.fBytes.data(), uint32_t(range.fBytes.size()));
  holdBytes(0, image.fBefore.data(), std::min(image.fOldLength, kNeoJournalHeaderBytes));
  fHeldLength = image.fOldLength;
  cutHeld(fHeldLength);
  fLength = image.fOldLength;
}

void CNeoFileStream::putBytes(uint32_t at, const uint8_t* bytes, uint32_t count) {
  FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(at)));
  int32_t n = int32_t(count);
  FailOSErr(FSWrite(fRefNum, &n, bytes));
}

void CNeoFileStream::putRun(uint32_t at, const std::vector<FSWritePiece>& pieces) {
  FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(at)));
  int32_t n = 0;
  FailOSErr(FSWriteGather(fRefNum, pieces.data(), int32_t(pieces.size()), &n));
}

void CNeoFileStream::putHeld(uint32_t from, uint32_t to, uint32_t filledTo) {
  // The held pieces inside [from, to), in file order.
  struct Piece {
    uint32_t at;
    const uint8_t* bytes;
    uint32_t count;
  };
  std::vector<Piece> pieces;
  for (const auto& [start, extent] : fHeld) {
    const uint64_t a = std::max<uint64_t>(start, from);
    const uint64_t b = std::min<uint64_t>(uint64_t(start) + extent.size(), to);
    if (a < b) pieces.push_back({uint32_t(a), extent.data() + (a - start), uint32_t(b - a)});
  }
  std::vector<FSWritePiece> run;
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < pieces.size();) {
    const uint32_t runFrom = pieces[i].at;
    uint64_t runTo = uint64_t(runFrom) + pieces[i].count;
    size_t stop = i + 1;
    for (; stop < pieces.size(); ++stop) {
      const uint64_t end = uint64_t(pieces[stop].at) + pieces[stop].count;
      if (pieces[stop].at - runTo > FRunGap || end - runFrom > kRunWrite) break;
      runTo = end;
    }
    if (stop == i + 1) {
      putBytes(runFrom, pieces[i].bytes, pieces[i].count);
    } else if (runFrom >= filledTo) {
      // The gaps read as zeros: written from the held bytes and a block
      // of zeros, without joining them first.
      run.clear();
      for (size_t p = i; p < stop; ++p) {
        if (p > i) run.push_back({nullptr, int32_t(pieces[p].at - (pieces[p - 1].at + pieces[p - 1].count))});
        run.push_back({pieces[p].bytes, int32_t(pieces[p].count)});
      }
      putRun(runFrom, run);
    } else {
      // The gaps keep the file's bytes: read in one call with the run.
      joined.assign(size_t(runTo - runFrom), 0);
      FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(runFrom)));
      int32_t n = int32_t(std::min<uint64_t>(runTo, filledTo) - runFrom);
      FailOSErr(FSRead(fRefNum, &n, joined.data()));
      for (size_t p = i; p < stop; ++p)
        std::memcpy(joined.data() + (pieces[p].at - runFrom), pieces[p].bytes, pieces[p].count);
      putBytes(runFrom, joined.data(), uint32_t(joined.size()));
    }
    i = stop;
  }
}

void CNeoFileStream::finishCommitWrites(uint32_t headerSpace) {
  if (!fHolding) return settleCommitLock();
  // Bytes of this commit were lost on the way: nothing may name them.
  if (fWritesLost) FailOSErr(ioErr);
  flush(false);  // the write block and the queue join the held bytes
  if (fRollbackOwed) {
    NeoRollBack(fRefNum, fOwed);
    NeoDeleteJournal(fSpec);
    fRollbackOwed = false;
    fOwed = NeoJournalImage{};
  }
  fCacheCount = 0;
  if (!fJournaled && !fGathered.empty()) {
    // Nothing reached the file: the gathered bytes join the held bytes
    // (which are the newest where there are any).
    for (auto it = fGathered.begin(); it != fGathered.end(); it = fGathered.erase(it)) {
      fGatheredBytes -= uint32_t(it->second.size());
      holdExtent(it->first, std::move(it->second));
    }
  }
  // The bytes past the old end reach the file (a failure there has rolled
  // it back and holds them).
  putGathered();
  int32_t eof = 0;
  FailOSErr(GetEOF(fRefNum, &eof));
  const uint32_t base = fJournaled ? fHeldBase : uint32_t(eof);
  const uint32_t fileEnd = uint32_t(eof);
  const uint32_t length = fHeldLength;
  if (fHeld.empty() && length == base && fileEnd == base && !fJournaled) {
    fHolding = false;
    return settleCommitLock();
  }

  // The journal: the old bytes of every held range inside the old file and
  // of the part a shorter file loses; the old header and the commit's mark
  // (those of the journal written before the bytes past the old end, when
  // there is one), and, sealed, the header the commit writes.
  NeoJournalImage image;
  image.fOldLength = base;
  image.fCommitMark = fJournaled ? fEarly.fCommitMark : NeoNewCommitMark();
  image.fBefore = fJournaled ? fEarly.fBefore : NeoReadHeaderBytes(fRefNum);
  image.fSealed = true;
  image.fNewLength = length;
  readThrough(0, image.fAfter.data(), std::min(length, kNeoJournalHeaderBytes));
  bool recordsOverwritten = length < base;
  auto save = [&](uint32_t from, uint32_t to) {
    NeoJournalRange range{from, std::vector<uint8_t>(to - from)};
    FailOSErr(SetFPos(fRefNum, fsFromStart, int32_t(from)));
    int32_t n = int32_t(to - from);
    FailOSErr(FSRead(fRefNum, &n, range.fBytes.data()));
    if (to > headerSpace) recordsOverwritten = true;
    image.fRanges.push_back(std::move(range));
  };
  for (const auto& [start, extent] : fHeld)
    if (start < base) save(start, uint32_t(std::min<uint64_t>(base, uint64_t(start) + extent.size())));
  if (length < base) save(length, base);
  // The journal written before the bytes past the old end may hold every
  // range already.
  auto inEarly = [&](const NeoJournalRange& range) {
    return std::any_of(fEarly.fRanges.begin(), fEarly.fRanges.end(), [&](const NeoJournalRange& early) {
      return early.fOffset <= range.fOffset &&
             uint64_t(range.fOffset) + range.fBytes.size() <= uint64_t(early.fOffset) + early.fBytes.size();
    });
  };
  const bool covered = fJournaled && std::all_of(image.fRanges.begin(), image.fRanges.end(), inEarly);
  bool touched = false;
  try {
    if (covered) {
      NeoJournalImage sealed = fEarly;
      sealed.fSealed = true;
      sealed.fNewLength = image.fNewLength;
      sealed.fAfter = image.fAfter;
      NeoSealJournal(fSpec, sealed);
    } else if (fJournaled) {
      NeoReplaceJournal(fSpec, NeoEncodeJournal(image));
    } else {
      NeoWriteJournal(fSpec, NeoEncodeJournal(image));
    }
    touched = true;
    // The mark names this commit in the file before anything else of it
    // reaches the file (the journal written early has put it there
    // already); a copy of the file taken without its journal fails to open
    // until the header, held with the records, is written again.
    if (!fJournaled) NeoWriteCommitMark(fRefNum, image);
    const bool records = length > base || recordsOverwritten || fJournaled ||
                         (!fHeld.empty() && uint64_t(fHeld.rbegin()->first) + fHeld.rbegin()->second.size() > headerSpace);
    if (length > base ? fileEnd != length : length == base && fileEnd > base)
      FailOSErr(SetEOF(fRefNum, int32_t(length)));
    putHeld(headerSpace, UINT32_MAX, fileEnd);
    if (records) FailOSErr(FSFlushFile(fRefNum));  // the records are durable before the header names them
    putHeld(0, headerSpace, fileEnd);
    FailOSErr(FSFlushFile(fRefNum));
    if (length < base) {
      FailOSErr(SetEOF(fRefNum, int32_t(length)));
      FailOSErr(FSFlushFile(fRefNum));
    }
    NeoDeleteJournal(fSpec);  // the commit point
  } catch (...) {
    // The failure is passed on. The file goes back to what it was; the held
    // bytes stay for the next commit.
    if (fJournaled) {
      // The journal in force holds at most the ranges of the new one.
      fallBackToHeld(covered ? fEarly : image);
    } else if (!touched) {
      // The journal never became complete and the file was not touched.
      NeoQuietly([&] { NeoDeleteJournal(fSpec); });
    } else {
      bool undone = false;
      NeoQuietly([&] {
        NeoRollBack(fRefNum, image);
        NeoDeleteJournal(fSpec);
        undone = true;
      });
      if (!undone) {
        fRollbackOwed = true;
        fOwed = std::move(image);
      }
    }
    fCacheCount = 0;
    settleCommitLock();
    throw;
  }
  fHeld.clear();
  fHolding = false;
  fJournaled = false;
  fEarly = NeoJournalImage{};
  fDirect = false;
  fWritten.clear();
  fLength = length;
  settleCommitLock();
}

void CNeoFileStream::copyFileFrom(CNeoFileStream& source) {
  NEO_ASSERT(isOpen() && source.isOpen());
  source.flush(false);
  flush(false);
  int32_t eof = source.getEOF();
  FailOSErr(SetEOF(fRefNum, 0));
  std::vector<uint8_t> buf(65536);
  for (int32_t at = 0; at < eof;) {
    int32_t n = std::min<int32_t>(int32_t(buf.size()), eof - at);
    // Bytes held for a commit are part of the file as the source sees it.
    source.readThrough(uint32_t(at), buf.data(), uint32_t(n));
    FailOSErr(SetFPos(fRefNum, fsFromStart, at));
    FailOSErr(FSWrite(fRefNum, &n, buf.data()));
    at += n;
  }
  fLength = source.fLength;
}

// ---------------------------------------------------------------------------
// CNeoExtentCheck

CNeoExtentCheck::CNeoExtentCheck(CNeoStream& stream, bool forWriting, const CNeoPersist& object)
    : fStream(stream), fMark(object.fMark), fLength(0) {
  if (stream.isUnbounded()) return;
  CNeoFormatScope scope(forWriting ? stream.fOutputFormat : stream.fInputFormat);
  NEO_ASSERT(CNeoStream::FCurrentFormat);
  fLength = uint32_t(object.getFileLength());
}

void CNeoExtentCheck::check() const { NEO_ASSERT(!fLength || (fStream.fMark - fMark) <= fLength); }
