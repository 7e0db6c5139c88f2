// Blob fields: a block of bytes of any length that belongs to a persistent
// object but lives at an extent of its own in the database file. The owner's
// record keeps only the extent:
//
//   offset  size  field (big-endian, inside the owner's record)
//   0       4     mark of the data extent ('BBmk'); 0 = no extent
//   4       4     length of the data in bytes ('BBIn')
//
// The data itself is `length` bytes at `mark`, written and read as one
// block with no header. It is loaded when first asked for (getData,
// readBytes), written back only when it changed, and dropped from memory by
// a purge when it is unchanged and not locked.
//
// Trust: a stored extent is checked when the owner's record is read: the
// length is not negative and an extent lies behind the file header and
// inside the file. A damaged extent fails with -32768.
//
// Cache accounting: CNeoCache::FCacheUsed counts every block a field
// holds, by the field's length: blocks loaded by the engine are counted by
// the allocator that made them, blocks handed to setData are counted when
// they are adopted, and every release subtracts the length again. A block
// whose count would pass the largest 32-bit figure is not adopted: setData
// fails with -108 and the block stays its caller's.
#pragma once

#include "converter/objectdb/NeoPersistMA.h"

class CNeoDatabase;

constexpr NeoID kNeoBlobID = 2;
constexpr NeoTag kNeoBlobMarkTag = FourCharCode("BBmk");
constexpr NeoTag kNeoBlobLengthTag = FourCharCode("BBIn");

class CNeoBlobField {
 public:
  // A field of the handle kind (else plain pointer blocks), empty.
  explicit CNeoBlobField(CNeoPersist* container, bool isHandle = true);
  CNeoBlobField(const CNeoBlobField&) = delete;
  CNeoBlobField& operator=(const CNeoBlobField&) = delete;
  ~CNeoBlobField();

  // Releases the block in memory; the extent stays.
  void freeData();

  bool isHandle() const { return (fFlags & kHandleBit) != 0; }
  bool isChanged() const { return (fFlags & kChangedBit) != 0; }
  bool isLocked() const { return (fFlags & kLockedBit) != 0; }
  void setLocked(bool locked);
  // Setting the changed bit also marks the owner changed.
  void setChanged(bool changed);
  NeoMark getMark() const { return fMark; }
  int32_t getLength() const { return fLength; }
  bool isLoaded() const { return fBlob != nullptr; }
  // Whether `block` is the block the field holds.
  bool holds(const void* block) const { return fBlob == block; }
  static int32_t getFileLength() { return 8; }

  // From a file stream: the extent only (the data stays unloaded). From
  // any other stream: the data block, adopted as the field's data.
  void readField(CNeoStream& stream, NeoTag tag);
  // To a file stream: the extent, then the data at the extent. Under the
  // commit tag the data is written only when it changed, or when the
  // stream is not the one the extent was read from (a save into another
  // file), loading it first when needed; a write to the file clears the
  // changed bit. Other streams always receive the data block.
  void writeField(CNeoStream& stream, NeoTag tag);
  // Gives data in memory an extent of its own (the owner is being entered
  // in the file).
  void addToFile();
  // The data (a Handle for the handle kind, else a Ptr), loaded from its
  // extent when needed; nil when there is neither block nor extent.
  void* getData();
  // Copies min(count, length - offset) bytes from byte `offset` into
  // `buffer`, from memory or straight from the extent; false (nothing
  // copied) when the field is empty or offset is outside the data.
  bool readBytes(int32_t offset, int32_t count, void* buffer);
  // Makes `block` (nil only with length 0) the field's data; see
  // NeoBlob.cpp. A failure before the block is adopted (holds answers
  // false) leaves it to the caller.
  void setData(void* block, int32_t length);
  // Gives the extent back to the free-space list.
  void removeFromFile();
  // Drops unsaved changes; a loaded block is read again from the extent.
  // True when it read again.
  bool revert();
  // Takes over the other field's data (loading it first when needed).
  void copyFrom(CNeoBlobField& other);
  // Drops an unchanged, unlocked block; clears `remaining` when the
  // running purge request is satisfied. True when no block stays.
  bool purge(int32_t& remaining);
  // Lets the block go when the file holds its data as it is (unchanged,
  // with an extent) and it is not locked: getData reads it again when it is
  // asked for. True when no block stays.
  bool dropBlock();
  // "!fBlob || !fContainer->fMark || (fLength && fMark)"; answers 0.
  NeoID verify() const;

 private:
  static constexpr uint8_t kHandleBit = 1;
  static constexpr uint8_t kChangedBit = 2;
  static constexpr uint8_t kLockedBit = 4;

  bool hasExtent() const { return fMark != 0 && fLength != 0; }
  CNeoDatabase* database() const;
  // Reads the extent into a new block counted in the cache.
  void* loadBlock();
  void* bytesOf(void* block) const;
  void disposeBlock(void* block) const;

  uint8_t fFlags;
  NeoMark fMark = 0;
  int32_t fLength = 0;
  void* fBlob = nullptr;
  CNeoPersist* fContainer;
  CNeoDatabase* fDatabase = nullptr;
};

// A persistent object that holds one blob field of the handle kind.
// Record: the persistent header, then the field's 8 bytes.
class CNeoBlob : public CNeoPersistMA {
  CL_DECLARE_CLASS(CNeoBlob, CNeoPersistMA)

 public:
  CNeoBlob();
  // A copy holds a copy of the other's data (not in the file).
  CNeoBlob(const CNeoBlob& other);
  CNeoBlob& operator=(const CNeoBlob&) = delete;
  ~CNeoBlob() override = default;

  static CNeoPersist* getOne();

  NeoID getClassID() const override { return kNeoBlobID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  void copyState(const CNeoPersist& other) override;
  bool isPurgeable(int32_t amount) const override;
  bool purge(int32_t& amount) override;
  void addToFile() override;
  void removeFromFile() override;
  bool revert() override;
  NeoID verify(uint32_t size) override;

  CNeoBlobField& field() { return fField; }
  const CNeoBlobField& field() const { return fField; }

 private:
  mutable CNeoBlobField fField;
};
