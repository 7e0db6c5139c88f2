// Parent indexes and the objects they order.
//
//   CNeoParentIndex (class 8)       entries {ID, parent ID}, ordered by
//                                   parent ID, then ID.
//   CNeoParentNNameIndex (class 14) entries {ID, parent ID, name}, ordered
//                                   by parent ID, then name (international
//                                   sort order); equal pairs keep no order.
//   CNeoOffspring                   a persistent object with a parent ID.
//   CNeoNamedOffspring              an offspring with a name.
//
// Neither leaf holds objects: an entry's object is found by its ID in the
// class being indexed (CNeoMetaClass::FObjClassID) whenever it is asked for.
//
// Leaf records, after the node header (flags word 2, version 4, count 2),
// big-endian, only the counted entries written:
//
//   CNeoParentIndex       ID (4), parent ID (4)
//                         reserved: 8 + 32 x 8 = 264 bytes (260 without
//                         versions)
//   CNeoParentNNameIndex  ID (4), parent ID (4), name length (1), the name's
//                         characters (0 to 255)
//                         reserved: 8 + 32 x (8 + 256) = 8456 bytes (8452
//                         without versions), room for 32 names of 255
//
// Object records, after the persistent header (flags word 2, version 4):
//
//   CNeoOffspring         parent ID (4): 10 bytes (6 without versions)
//   CNeoNamedOffspring    parent ID (4), name length (1) and characters,
//                         reserved 266 bytes (262 without versions)
//
// Keys: a parent ID of 0 and an empty name are values like any others, so
// that objects without a parent or a name keep their place in the order.
#pragma once

#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoString.h"

class CNeoDatabase;

constexpr NeoID kNeoParentIndexID = 8;
constexpr NeoID kNeoParentNNameIndexID = 14;
constexpr NeoTag kNeoParentTag = FourCharCode("ppar");

// The key of the parent index: (parent ID, ID). An ID of 0 matches every ID,
// so (p, 0) selects every child of p.
class CNeoParentSelect : public CNeoComplexSelect {
 public:
  CNeoParentSelect(NeoID parentID, NeoID id);
  ~CNeoParentSelect() override;
};

// The key of the parent-and-name index: (parent ID, name).
class CNeoParentNNameSelect : public CNeoComplexSelect {
 public:
  CNeoParentNNameSelect(NeoID parentID, ConstStr255Param name);
  ~CNeoParentNNameSelect() override;

  NeoID getParentID() const;
  void setParentID(NeoID parentID);
  void getName(Str255 name) const;
  void setName(ConstStr255Param name);
};

// An entry of the parent index: the object's ID and its parent ID.
struct CNeoParentEntry {
  NeoID fID;
  NeoID fParentID;

  // The entry of an object, its key select (new, owned by the caller), the
  // order check between neighbours, and the stored form.
  static CNeoParentEntry of(CNeoPersist* object);
  static CNeoSelect* keyOf(CNeoPersist* object);
  static bool inOrder(const CNeoParentEntry& before, const CNeoParentEntry& after);
  void read(CNeoStream& stream);
  void write(CNeoStream& stream) const;
};

// An entry of the parent-and-name index: ID, parent ID and name.
struct CNeoParentNameEntry {
  NeoID fID;
  NeoID fParentID;
  CNeoString fName;

  static CNeoParentNameEntry of(CNeoPersist* object);
  static CNeoSelect* keyOf(CNeoPersist* object);
  static bool inOrder(const CNeoParentNameEntry& before, const CNeoParentNameEntry& after);
  void read(CNeoStream& stream);
  void write(CNeoStream& stream) const;
};

// What the two parent indexes share: leaves of 32 entries that begin with
// an object's ID and parent ID, keyed by a select whose first term is on
// 'ppar'.
template <class EntryType, NeoID kClassID>
class CNeoParentLeaf : public CNeoNode {
 public:
  using Entry = EntryType;

  CNeoParentLeaf() : CNeoNode(0, true, nullptr) { fEntryBase = reinterpret_cast<uint8_t*>(fEntry); }

  // 'ncsp': 1 for a nil select or one of kind 'ppar'; 'ngky': the key of
  // the object's entry.
  static intptr_t keyManager(NeoTag message, void* argument, bool relaxed);

  NeoID getClassID() const override { return kClassID; }
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  // The entries of the leaf are in order; answers `previous`.
  NeoID verify(uint32_t previous) override;
  int32_t getEntrySize() const override { return int32_t(sizeof(Entry)); }
  // 'ID  ' and 'ppar' from the entry; other tags from the entry's object.
  OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) override;
  // The entry's object, found by ID in the class being indexed (subclasses
  // searched too); no reference is kept for the caller.
  CNeoPersist* getEntryObject(int16_t offset) override;
  CNeoNode* insertObject(int16_t offset, CNeoPersist* object) override;

  Entry fEntry[kNeoDefaultNodeEntryCount] = {};  // every name starts empty
};

using CNeoParentLeafBase = CNeoParentLeaf<CNeoParentEntry, kNeoParentIndexID>;
using CNeoParentNameLeafBase = CNeoParentLeaf<CNeoParentNameEntry, kNeoParentNNameIndexID>;
extern template class CNeoParentLeaf<CNeoParentEntry, kNeoParentIndexID>;
extern template class CNeoParentLeaf<CNeoParentNameEntry, kNeoParentNNameIndexID>;

class CNeoParentIndex : public CNeoParentLeafBase {
  CL_DECLARE_CLASS(CNeoParentIndex, CNeoParentLeafBase)

 public:
  static CNeoPersist* getOne();
  int32_t getFileLength() const override;
};

class CNeoParentNNameIndex : public CNeoParentNameLeafBase {
  CL_DECLARE_CLASS(CNeoParentNNameIndex, CNeoParentNameLeafBase)

 public:
  static CNeoPersist* getOne();
  int32_t getFileLength() const override;
  // 'name' from the entry too.
  OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) override;
};

class CNeoOffspring : public CNeoPersistMA {
  CL_DECLARE_CLASS(CNeoOffspring, CNeoPersistMA)

 public:
  explicit CNeoOffspring(NeoID parentID = 0) : fParentID(parentID) {}

  int32_t getFileLength() const override { return CNeoPersistMA::getFileLength() + 4; }
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  // 'ppar': the parent ID as a long (other types converted).
  OSErr getValue(NeoTag tag, OSType type, void* value) const override;
  // Setting 'ppar' goes through setParentID, so the indexes follow.
  OSErr setValue(NeoTag tag, OSType type, const void* value) override;
  void copyState(const CNeoPersist& other) override;

  NeoID getParentID() const { return fParentID; }
  // An object held by an index leaf leaves the database's indexes, changes
  // and is entered again; otherwise only the field changes.
  void setParentID(NeoID parentID);

  // The first object of the class whose parent ID is `parentID` (one
  // reference for the caller), or nil; on `database`, or gNeoDatabase when
  // nil. The further arguments are those of CNeoDatabase::findObject.
  static CNeoPersist* findByParent(CNeoDatabase* database, NeoID classID, NeoID parentID, bool deep = true,
                                   NeoNodeCallback callback = nullptr, NeoNodeCollector collector = nullptr,
                                   void* collectorData = nullptr, int16_t word = 0);

  NeoID fParentID;
};

class CNeoNamedOffspring : public CNeoOffspring {
  CL_DECLARE_CLASS(CNeoNamedOffspring, CNeoOffspring)

 public:
  CNeoNamedOffspring(NeoID parentID = 0, ConstStr255Param name = nullptr);

  int32_t getFileLength() const override { return CNeoOffspring::getFileLength() + 256; }
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  // 'name': the name ('TEXT' copied, other types converted from it).
  OSErr getValue(NeoTag tag, OSType type, void* value) const override;
  // Setting 'name' goes through setName, so the indexes follow.
  OSErr setValue(NeoTag tag, OSType type, const void* value) override;
  void copyState(const CNeoPersist& other) override;

  void getName(Str255 name) const;
  // An object with a mark leaves the database's indexes, changes and is
  // entered again; otherwise only the name changes.
  void setName(ConstStr255Param name);

  static CNeoPersist* findByName(CNeoDatabase* database, NeoID classID, ConstStr255Param name, bool deep = true,
                                 NeoNodeCallback callback = nullptr, NeoNodeCollector collector = nullptr,
                                 void* collectorData = nullptr, int16_t word = 0);
  static CNeoPersist* findByParentAndName(CNeoDatabase* database, NeoID classID, NeoID parentID,
                                          ConstStr255Param name, bool deep = true,
                                          NeoNodeCallback callback = nullptr, NeoNodeCollector collector = nullptr,
                                          void* collectorData = nullptr, int16_t word = 0);

  CNeoString fName;
};
