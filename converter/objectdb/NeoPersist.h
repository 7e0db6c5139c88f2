// CNeoPersist: the base of every object the database stores. It keeps the
// object's identity (fID), its place in the file (fMark), the stored header
// (flags word and version), the write state, the reference count and busy
// flag. Objects are allocated inside the cache budget (NeoCache.h) and
// purged when clean and unreferenced. The refer and busy tables let a
// failure that unwinds through engine code undo temporary references and
// busy marks; the scope guards at the end of this file push and pop them.
#pragma once

#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/NeoTypes.h"
#include "platform/classlib/base/TObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CNeoStream;
class CNeoFormat;
class CNeoMetaClass;
class CNeoSelect;

// Write states.
constexpr uint8_t kNeoClean = 0;    // as in the file
constexpr uint8_t kNeoNew = 1;      // given file space, never written
constexpr uint8_t kNeoChanged = 2;  // changed since written
constexpr uint8_t kNeoRemoved = 3;  // its file space was released

constexpr uint16_t kNeoRefCntMax = 255;
constexpr int32_t kNeoReferTableSize = 64;
constexpr int32_t kNeoBusyTableSize = 32;

// Property type codes.
constexpr OSType kNeoBooleanType = FourCharCode("bool");
constexpr OSType kNeoShortType = FourCharCode("shor");
constexpr OSType kNeoLongType = FourCharCode("long");
constexpr OSType kNeoFloatType = FourCharCode("doub");  // single precision
constexpr OSType kNeoDoubleType = FourCharCode("dbl ");
constexpr OSType kNeoExtendedType = FourCharCode("exte");  // held as a double
constexpr OSType kNeoNativeStringType = FourCharCode("TEXT");
constexpr OSType kNeoCStringType = FourCharCode("text");
constexpr OSType kNeoPointerType = FourCharCode("ptr ");

constexpr OSErr kNeoConversionError = -3025;

// Converts a value between the property types: 0, or -3025 when either type
// is not one of the eight convertible ones (the destination is then left
// untouched). A text that holds no number leaves the destination as it was.
OSErr NeoConvertValue(const void* source, OSType sourceType, void* destination, OSType destinationType);

class CNeoPersist : public TObject {
  CL_DECLARE_CLASS(CNeoPersist, TObject)

 public:
  CNeoPersist();
  CNeoPersist(const CNeoPersist&) = default;
  CNeoPersist& operator=(const CNeoPersist&) = default;
  ~CNeoPersist() override = default;

  // The cache allocator and deallocator of every persistent class.
  static void* operator new(size_t size);
  static void operator delete(void* object, size_t size);

  virtual NeoID getClassID() const { return kNeoPersistID; }
  // True for the nodes of the database's trees (tree code asks this of a
  // node's parent, which may also be the object that owns the tree).
  virtual bool isNode() const { return false; }
  // Length of the record under CNeoStream::FCurrentFormat: 6 (2 when the
  // format keeps no versions).
  virtual int32_t getFileLength() const;
  // A new select that finds this object in its class's primary index.
  virtual CNeoSelect* getKey();
  virtual OSErr getValue(NeoTag tag, OSType type, void* value) const;
  virtual OSErr setValue(NeoTag tag, OSType type, const void* value);
  // Writes the object back when dirty; answers whether it moved.
  virtual bool commit(CNeoStream* stream, bool force, bool allowMove, bool deep);
  virtual void readObject(CNeoStream& stream, NeoTag tag);
  virtual void writeObject(CNeoStream& stream, NeoTag tag);
  virtual void releaseChild(CNeoPersist* child);
  virtual void releaseChildAt(int32_t /*index*/) {}
  virtual void replaceChild(CNeoPersist* /*oldChild*/, CNeoPersist* /*newChild*/) {}
  virtual void addToFile();
  virtual void moveTo(NeoMark newMark);
  virtual void removeFromFile();
  virtual bool revert();
  virtual void setID(NeoID newID);
  virtual void copyState(const CNeoPersist& other);
  virtual NeoMark resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat);
  virtual bool isPurgeable(int32_t amount) const;
  virtual bool purge(int32_t& amount);
  virtual NeoID verify(uint32_t size);

  CNeoMetaClass* getMetaClass() const;
  static CNeoPersist* getOne();

  void setParent(CNeoPersist* parent) { fParent = parent; }
  void setDirty(uint8_t state) { fDirty = uint8_t(state & 3); }
  void incRefCnt() {
    NEO_ASSERT(fRefCnt < kNeoRefCntMax);
    ++fRefCnt;
  }
  // Drops one reference; the last one frees the object (answers 0).
  uint16_t decRefCnt() { return fRefCnt > 1 ? --fRefCnt : releaseLastReference(); }
  void pushRefer();
  void popRefer();
  void pushBusy();
  void popBusy();
  void setBusy();
  void clearBusy() { fBusy = false; }

  // The flags word as it is held in memory: bit 0 fLeaf, bit 1 fRoot, bit 2
  // fTemporary, the other bits as read from the file.
  uint16_t getFlagsWord() const;
  void setFlagsWord(uint16_t word);

  static uint32_t getTableIndices();
  static void unwindTables(uint32_t indices);
  static bool isLeafNodeAt(NeoMark mark);

  NeoID fID = 0;
  bool fLeaf = true;
  bool fRoot = true;
  bool fTemporary = false;
  uint16_t fSpareFlags = 0;  // the flags word's bits 3 to 15, kept as read
  uint8_t fLockState = 0;
  bool fBusy = false;
  bool fUserFlag1 = false;
  bool fUserFlag2 = false;
  bool fUserFlag3 = false;
  uint8_t fDirty = kNeoClean;
  int32_t fVersion = 1;
  NeoMark fMark = 0;
  CNeoPersist* fParent = nullptr;
  uint16_t fRefCnt = 1;

  // While records are written ahead of a commit (CNeoDatabase::
  // writeRecordsEarly): the first byte past the file's old end; commit then
  // writes only records placed there that nothing but their index holds,
  // and leaves nodes and every other object for the commit. 0 otherwise.
  static NeoMark FEarlyFrom;
  // The records so written, when set, each with one reference added.
  static std::vector<CNeoPersist*>* FEarlyWritten;

  static CNeoPersist** FReferTable;
  static uint16_t FReferTableIndex;
  static CNeoPersist** FBusyTable;
  static uint16_t FBusyTableIndex;

 protected:
  // addToFile's work; nodes keep their fID and take no object ID.
  void giveFileSpace(bool takeID);

 private:
  // decRefCnt of the last reference: the parent lets go and the object is
  // freed.
  uint16_t releaseLastReference();
};

// The length of an object's record under a format.
int32_t NeoFileLengthUnder(const CNeoPersist& object, CNeoFormat* format);

// Holds one reference on a persistent object for a scope, also when a
// failure passes through.
class CNeoRefHolder {
 public:
  explicit CNeoRefHolder(CNeoPersist* object) : fObject(object) {
    if (fObject) fObject->incRefCnt();
  }
  ~CNeoRefHolder() noexcept(false) {
    // A reference that is not the last goes without a word; the last one
    // may free the object, which can fail.
    if (fObject && fObject->fRefCnt > 1)
      --fObject->fRefCnt;
    else
      releaseHeld();
  }
  CNeoRefHolder(const CNeoRefHolder&) = delete;
  CNeoRefHolder& operator=(const CNeoRefHolder&) = delete;

 private:
  void releaseHeld();

  CNeoPersist* fObject;
};

// Pushes an object on the refer table (or the busy table) for a scope and
// pops it again. When a failure passes through, the entry stays on the
// table for the guarded operation around it to unwind.
class CNeoReferScope {
 public:
  explicit CNeoReferScope(CNeoPersist* object);
  ~CNeoReferScope() noexcept(false);
  CNeoReferScope(const CNeoReferScope&) = delete;
  CNeoReferScope& operator=(const CNeoReferScope&) = delete;

 private:
  CNeoPersist* fObject;
  uint16_t fDepth;
};

class CNeoBusyScope {
 public:
  explicit CNeoBusyScope(CNeoPersist* object);
  ~CNeoBusyScope() noexcept(false);
  CNeoBusyScope(const CNeoBusyScope&) = delete;
  CNeoBusyScope& operator=(const CNeoBusyScope&) = delete;

 private:
  CNeoPersist* fObject;
  uint16_t fDepth;
};
