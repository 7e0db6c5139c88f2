// Selects: the keys of every index search and the filters of every
// iterator. A select compares one candidate (an entry of a node, or a
// persistent object) with its key and answers a comparison code:
//
//   1  the candidate lies below the key
//   2  equal, or the candidate belongs to the selection
//   4  the candidate lies above the key
//   0  none (the candidate cannot be placed; ends a search)
//
// The relation flags of a select use the same bits: 3 less or equal,
// 6 greater or equal, 7 everything.
#pragma once

#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoString.h"
#include "converter/objectdb/NeoTypes.h"

#include <cstdint>

// Comparison codes and relation flags.
constexpr int32_t kNeoNone = 0;
constexpr int32_t kNeoLess = 1;
constexpr int32_t kNeoEqual = 2;
constexpr int32_t kNeoLessOrEqual = 3;
constexpr int32_t kNeoGreater = 4;
constexpr int32_t kNeoGreaterOrEqual = 6;
constexpr int32_t kNeoAll = 7;

// Select kinds of the untyped selects and the properties of the fixed ones.
constexpr OSType kNeoListSelect = FourCharCode("list");
constexpr OSType kNeoAndSelect = FourCharCode("AND ");
constexpr OSType kNeoOrSelect = FourCharCode("OR  ");
constexpr OSType kNeoObjectSelect = FourCharCode("sobj");
constexpr OSType kNeoClassSelect = FourCharCode("scls");
constexpr NeoTag kNeoIDTag = FourCharCode("ID  ");
constexpr NeoTag kNeoNameTag = FourCharCode("name");

constexpr int16_t kNeoMaxSelectTerms = 4;

class CNeoSelect {
 public:
  explicit CNeoSelect(OSType kind) : fKind(kind) {}
  CNeoSelect(const CNeoSelect&) = delete;
  CNeoSelect& operator=(const CNeoSelect&) = delete;
  virtual ~CNeoSelect() = default;

  // Whether the candidate belongs to the selection (2) or where it lies.
  // With offset >= 0 the candidate is entry `offset` of the node `target`;
  // with a negative offset it is the persistent object `target` itself.
  // `comparison` receives a code as each class describes.
  virtual int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) = 0;

  void setRelation(int32_t relation) { fRelation = relation; }
  int32_t getRelation() const { return fRelation; }
  OSType getKind() const { return fKind; }

  // 2 when `code` is one of the relation bits; otherwise `code` itself when
  // the relation holds equal, else 4 when it holds less, else 1.
  int32_t applyRelation(int32_t code) const;

  OSType fKind;
  int32_t fRelation = kNeoEqual;
};

// A select made of up to four terms, which it owns.
class CNeoComplexSelect : public CNeoSelect {
 public:
  explicit CNeoComplexSelect(CNeoSelect* firstTerm = nullptr, OSType kind = kNeoListSelect);
  ~CNeoComplexSelect() override;

  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;

  // Inserts at `index` (-1, or any index outside 0 .. count-1, appends);
  // a fifth term is an assertion failure. Answers the new count.
  int16_t addTerm(CNeoSelect* term, int16_t index = -1);
  // Removes (without deleting) the term at `index`, -1 being the last.
  void removeTerm(int16_t index = -1);
  void removeAllTerms();
  CNeoSelect* getTerm(int16_t index) const;
  // Replaces the term pointer; the old term is handed back to the caller.
  void setTerm(int16_t index, CNeoSelect* term);
  int16_t getCount() const { return fCount; }

  int16_t fCount = 0;
  CNeoSelect* fTerms[kNeoMaxSelectTerms] = {};
};

// Every term must match; the first term's answer is the search key.
class CNeoAndSelect : public CNeoComplexSelect {
 public:
  explicit CNeoAndSelect(CNeoSelect* firstTerm = nullptr) : CNeoComplexSelect(firstTerm, kNeoAndSelect) {}
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
};

// One term must match.
class CNeoOrSelect : public CNeoComplexSelect {
 public:
  explicit CNeoOrSelect(CNeoSelect* firstTerm = nullptr) : CNeoComplexSelect(firstTerm, kNeoOrSelect) {}
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
};

// low <= candidate <= high; either bound may be nil.
class CNeoRangeSelect : public CNeoAndSelect {
 public:
  CNeoRangeSelect(CNeoSelect* low, CNeoSelect* high);
};

// Matches one object, compared by address.
class CNeoObjectSelect : public CNeoSelect {
 public:
  // Takes over the caller's reference on `object`.
  explicit CNeoObjectSelect(CNeoPersist* object) : CNeoSelect(kNeoObjectSelect), fObject(object) {}
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
  // The object with one more reference, or nil.
  CNeoPersist* getObject() const;
  // Releases the previous object and takes over the caller's reference.
  void setObject(CNeoPersist* object);

  CNeoPersist* fObject;
};

// Matches the objects of one class (and its subclasses when deep).
class CNeoClassSelect : public CNeoSelect {
 public:
  CNeoClassSelect(NeoID classID, bool deep) : CNeoSelect(kNeoClassSelect), fClassID(classID), fDeep(deep) {}
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
  NeoID getClassID() const { return fClassID; }
  void setClassID(NeoID classID) { fClassID = classID; }

  NeoID fClassID;
  bool fDeep;
};

// A select that compares one property (its kind is the property's tag).
class CNeoTypeSelect : public CNeoSelect {
 public:
  explicit CNeoTypeSelect(NeoTag tag) : CNeoSelect(tag) {}

 protected:
  // Reads the property `fKind` of the candidate as `type` into `value`;
  // false when the property cannot be given in that type.
  bool readValue(CNeoPersist* target, int16_t offset, OSType type, void* value) const;
  // The answer of a typed select: the comparison code, or 0 when the
  // value could not be read; applyRelation of it, stored in `comparison`.
  int32_t answer(int32_t code, int32_t* comparison) const;
};

// A numeric key compared with the property read as `kType`; key 0 is empty.
template <class T, OSType kType>
class CNeoNumberSelect : public CNeoTypeSelect {
 public:
  CNeoNumberSelect(NeoTag tag, T key) : CNeoTypeSelect(tag), fKey(key) {}
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override {
    if (fKey == T(0)) return answer(kNeoEqual, comparison);
    // 'long' properties read into an unsigned key's type keep their bits.
    T value{};
    if (!readValue(target, offset, kType, &value)) return answer(kNeoNone, comparison);
    return answer(value < fKey ? kNeoLess : value == fKey ? kNeoEqual : kNeoGreater, comparison);
  }
  T fKey;
};

class CNeoLongSelect : public CNeoNumberSelect<int32_t, kNeoLongType> {
  using CNeoNumberSelect::CNeoNumberSelect;
};
// A long key that is a value like any other, 0 included: the key of a
// stored order, where "any value" would place an entry out of order.
class CNeoLongValueSelect : public CNeoLongSelect {
 public:
  using CNeoLongSelect::CNeoLongSelect;
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
};
class CNeoUnsignedLongSelect : public CNeoNumberSelect<uint32_t, kNeoLongType> {
  using CNeoNumberSelect::CNeoNumberSelect;
};
class CNeoShortSelect : public CNeoNumberSelect<int16_t, kNeoShortType> {
  using CNeoNumberSelect::CNeoNumberSelect;
};
class CNeoFloatSelect : public CNeoNumberSelect<float, kNeoFloatType> {
  using CNeoNumberSelect::CNeoNumberSelect;
};
class CNeoDoubleSelect : public CNeoNumberSelect<double, kNeoDoubleType> {
  using CNeoNumberSelect::CNeoNumberSelect;
};
// An extended key, held as a double.
class CNeoLongDoubleSelect : public CNeoNumberSelect<double, kNeoExtendedType> {
  using CNeoNumberSelect::CNeoNumberSelect;
};

class CNeoNativeStringSelect : public CNeoTypeSelect {
 public:
  CNeoNativeStringSelect(NeoTag tag, ConstStr255Param key);
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
  void setKey(ConstStr255Param key);
  CNeoString fKey;
};

// A zero-terminated key kept in a block of its own (nil when empty).
class CNeoStringSelect : public CNeoTypeSelect {
 public:
  CNeoStringSelect(NeoTag tag, const char* key);
  ~CNeoStringSelect() override;
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
  void setKey(const char* key);
  const char* getKey() const { return fKey; }

 private:
  char* fKey = nullptr;
};

// Compares a boolean's low byte with the key without the relation flags:
// 2 equal, 1 value greater, 4 value smaller.
class CNeoBooleanSelect : public CNeoTypeSelect {
 public:
  CNeoBooleanSelect(NeoTag tag, uint8_t key) : CNeoTypeSelect(tag), fKey(key) {}
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override;
  uint8_t fKey;
};

// The key of the ID indexes. One spare instance serves the key managers
// without allocating: the class's allocation hands it out while it is free.
class CNeoIDSelect : public CNeoUnsignedLongSelect {
 public:
  explicit CNeoIDSelect(NeoID id) : CNeoUnsignedLongSelect(kNeoIDTag, static_cast<uint32_t>(id)) {}

  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;

  static bool isSpareInUse() { return FSpareInUse; }
  static bool FSpareInUse;
};

class CNeoNameSelect : public CNeoNativeStringSelect {
 public:
  explicit CNeoNameSelect(ConstStr255Param name) : CNeoNativeStringSelect(kNeoNameTag, name) {}
};
