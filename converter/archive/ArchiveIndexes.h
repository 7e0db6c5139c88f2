// The archive's secondary indexes: one B-tree per sortable property of the
// document records (class 20 and its subclasses) and of the result records
// (class 30 and its subclasses). Every node of these trees is a leaf of one
// of the eleven index classes below; inner nodes are the engine's CNeoInode.
//
//   class                id  tag     key    entry  node in file
//   CDocumentNameIndex   24  'dnam'  text   260    8328
//   CUserNameIndex       25  'unam'  text   260    8328
//   CDNAFileNameIndex    26  'dnaN'  text   260    8328
//   CModDateIndex        27  'modd'  date     8     264
//   CNumPPIndex          28  'numP'  long     8     264   (pairs + 1)
//   CTypeIndex           29  'type'  long     8     264
//   CRDateIndex          31  'rdat'  date     8     264
//   CRUserNameIndex      32  'rusr'  text   260    8328
//   CRYieldIndex         33  'yild'  short    6     200
//   CRAmpliconIndex      34  'ramp'  text   260    8328
//   CRDTypeIndex         36  'rdty'  long     8     264
//
// Leaf record, at the node's mark (big-endian, through the database stream):
//
//   offset  size  content
//   0       2     flags word of the object header (leaf bit set)
//   2       4     version of the object header (absent in formats without
//                 versions: later offsets are then 4 smaller)
//   6       2     entry count n, 0 to 32
//   8       ...   n entries, each:
//                   object ID of the record   4
//                   key: text  length byte + that many characters (1 + 0..255)
//                        long  4
//                        date  4 (unsigned seconds since 1904)
//                        short 2
//
// Only the counted entries are written. The file space of a node is fixed
// at 8 + 32 full entries (the table's figure) whatever its count, so a node
// is rewritten in place.
//
// Order: entries ascend by key, then by object ID. Text keys compare in the
// international order (IUCompString), dates as unsigned values (a date
// from 1972 on has the top bit set), other numbers as signed values.
//
// Trust: the count is checked against 32 before any entry is read, and a
// text key's length byte is bounded by its 256-byte slot; the read of a node
// never runs past its reserved length. A damaged node fails with -32768.
//
// The entries hold the keys, so searches, insertions and removals compare
// keys without loading records; an entry's record is found by its ID in the
// indexed class when it is asked for.
#pragma once

#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/StoredFields.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/NeoNodeSearch.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoString.h"
#include "platform/classlib/Owners.h"
#include "platform/toolbox/ByteOrder.h"

#include <cstdint>
#include <cstring>
#include <memory>

constexpr NeoTag kDocumentNameTag = FourCharCode("dnam");
constexpr NeoTag kUserNameTag = FourCharCode("unam");
constexpr NeoTag kDNAFileNameTag = FourCharCode("dnaN");
constexpr NeoTag kModDateTag = FourCharCode("modd");
constexpr NeoTag kNumPPTag = FourCharCode("numP");
constexpr NeoTag kTypeTag = FourCharCode("type");
constexpr NeoTag kRDateTag = FourCharCode("rdat");
constexpr NeoTag kRUserNameTag = FourCharCode("rusr");
constexpr NeoTag kRYieldTag = FourCharCode("yild");
constexpr NeoTag kRAmpliconTag = FourCharCode("ramp");
constexpr NeoTag kRDTypeTag = FourCharCode("rdty");

// ---------------------------------------------------------------------------
// Entries and keys

// Text entry: 4 + 256 bytes.
struct CArchiveTextEntry {
  using Key = CNeoString;
  NeoID fID;
  CNeoString fKey;
  NeoID getID() const { return fID; }
  void setID(NeoID id) { fID = id; }
};

// Long entry: 8 bytes.
struct CArchiveLongEntry {
  using Key = int32_t;
  NeoID fID;
  int32_t fKey;
  NeoID getID() const { return fID; }
  void setID(NeoID id) { fID = id; }
};

// Date entry: 8 bytes; the key is unsigned seconds since 1904.
struct CArchiveDateEntry {
  using Key = uint32_t;
  NeoID fID;
  uint32_t fKey;
  NeoID getID() const { return fID; }
  void setID(NeoID id) { fID = id; }
};

// Short entry: 6 bytes (the ID kept as two 16-bit halves so that the entry
// has no padding).
struct CArchiveShortEntry {
  using Key = int16_t;
  uint16_t fIDHalves[2];
  int16_t fKey;
  NeoID getID() const {
    NeoID id;
    std::memcpy(&id, fIDHalves, sizeof id);
    return id;
  }
  void setID(NeoID id) { std::memcpy(fIDHalves, &id, sizeof id); }
};

static_assert(sizeof(CArchiveTextEntry) == 260);
static_assert(sizeof(CArchiveLongEntry) == 8);
static_assert(sizeof(CArchiveDateEntry) == 8);
static_assert(sizeof(CArchiveShortEntry) == 6);

// The key operations of the three kinds.
int32_t ArchiveCompareKeys(const CNeoString& a, const CNeoString& b);
int32_t ArchiveCompareKeys(int32_t a, int32_t b);
int32_t ArchiveCompareKeys(uint32_t a, uint32_t b);
int32_t ArchiveCompareKeys(int16_t a, int16_t b);
void ArchiveReadKey(CNeoStream& stream, CNeoString& key);
void ArchiveReadKey(CNeoStream& stream, int32_t& key);
void ArchiveReadKey(CNeoStream& stream, uint32_t& key);
void ArchiveReadKey(CNeoStream& stream, int16_t& key);
void ArchiveWriteKey(CNeoStream& stream, const CNeoString& key);
void ArchiveWriteKey(CNeoStream& stream, int32_t key);
void ArchiveWriteKey(CNeoStream& stream, uint32_t key);
void ArchiveWriteKey(CNeoStream& stream, int16_t key);
// The key's file stream form (what ArchiveWriteKey has a file stream
// write) put at `out`; answers its size.
int32_t ArchivePutKey(uint8_t* out, const CNeoString& key);
int32_t ArchivePutKey(uint8_t* out, int32_t key);
int32_t ArchivePutKey(uint8_t* out, uint32_t key);
int32_t ArchivePutKey(uint8_t* out, int16_t key);
// The key in the type asked for: a text only as 'TEXT' (the assertion
// "aType == kNeoNativeStringType"), numbers in any convertible type.
OSErr ArchiveAnswerKey(const CNeoString& key, OSType type, void* value);
OSErr ArchiveAnswerKey(int32_t key, OSType type, void* value);
OSErr ArchiveAnswerKey(uint32_t key, OSType type, void* value);
OSErr ArchiveAnswerKey(int16_t key, OSType type, void* value);
// A select on `tag` that takes the key as a value like any other: an empty
// text is the first text of the order and 0 is a number, not "any value".
// Used as the key term of the NID selects, so that a record with an empty
// or zero key is entered and found at its place in the order.
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, const CNeoString& key);
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, int32_t key);
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, uint32_t key);
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, int16_t key);

// ---------------------------------------------------------------------------
// The key descriptions of the eleven indexes. keyOf fills the key of a
// record (the record accessors; ArchiveIndexKeys.cpp).

template <NeoID kID, NeoTag kKeyTag, class EntryType>
struct CArchiveKeyKind {
  using Entry = EntryType;
  using Key = typename EntryType::Key;
  static constexpr NeoID kClassID = kID;
  static constexpr NeoTag kTag = kKeyTag;
  static constexpr bool kText = sizeof(Key) == sizeof(CNeoString);
};

struct CDocumentNameKey : CArchiveKeyKind<kDocumentNameIndexID, kDocumentNameTag, CArchiveTextEntry> {
  static constexpr const char* kOrderCheck = "entry->fDocumentName <= fEntry[index].fDocumentName";
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CUserNameKey : CArchiveKeyKind<kUserNameIndexID, kUserNameTag, CArchiveTextEntry> {
  static constexpr const char* kOrderCheck = "entry->fUserName <= fEntry[index].fUserName";
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CDNAFileNameKey : CArchiveKeyKind<kDNAFileNameIndexID, kDNAFileNameTag, CArchiveTextEntry> {
  static constexpr const char* kOrderCheck = "entry->fDNAFileName <= fEntry[index].fDNAFileName";
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CModDateKey : CArchiveKeyKind<kModDateIndexID, kModDateTag, CArchiveDateEntry> {
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CNumPPKey : CArchiveKeyKind<kNumPPIndexID, kNumPPTag, CArchiveLongEntry> {
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CTypeKey : CArchiveKeyKind<kTypeIndexID, kTypeTag, CArchiveLongEntry> {
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CRDateKey : CArchiveKeyKind<kRDateIndexID, kRDateTag, CArchiveDateEntry> {
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CRUserNameKey : CArchiveKeyKind<kRUserNameIndexID, kRUserNameTag, CArchiveTextEntry> {
  static constexpr const char* kOrderCheck = "entry->fRUserName <= fEntry[index].fRUserName";
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CRYieldKey : CArchiveKeyKind<kRYieldIndexID, kRYieldTag, CArchiveShortEntry> {
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CRAmpliconKey : CArchiveKeyKind<kRAmpliconIndexID, kRAmpliconTag, CArchiveTextEntry> {
  static constexpr const char* kOrderCheck = "entry->fRAmplicon <= fEntry[index].fRAmplicon";
  static void keyOf(CNeoPersist* record, Key& key);
};
struct CRDTypeKey : CArchiveKeyKind<kRDTypeIndexID, kRDTypeTag, CArchiveLongEntry> {
  static void keyOf(CNeoPersist* record, Key& key);
};

// ---------------------------------------------------------------------------
// NID selects: the key of one record's entry, a 'list' select of two terms
// in this order: the key (a value select on the index's tag) and the
// record's ID (CNeoIDSelect). The select owns both terms.

template <class Kind>
class CArchiveNIDSelect : public CNeoComplexSelect {
 public:
  using Key = typename Kind::Key;

  CArchiveNIDSelect(const Key& key, NeoID id) : CNeoComplexSelect(nullptr, kNeoListSelect) {
    addTerm(ArchiveNewValueSelect(Kind::kTag, key));
    // A failed second term takes the first out again: the select owns
    // its terms only once it is made.
    CUndoOnFailure dropFirst([this] {
      CNeoSelect* first = getTerm(0);
      removeTerm(0);
      delete first;
    });
    addTerm(new CNeoIDSelect(id));
  }
  // Takes both terms out, then destroys them.
  ~CArchiveNIDSelect() override {
    CNeoSelect* id = getTerm(1);
    removeTerm(1);
    CNeoSelect* key = getTerm(0);
    removeTerm(0);
    delete id;
    delete key;
  }

  NeoID getID() const { return NeoID(static_cast<CNeoIDSelect*>(getTerm(1))->fKey); }
  void setID(NeoID id) { static_cast<CNeoIDSelect*>(getTerm(1))->fKey = uint32_t(id); }
};

class CNeoDocumentNameNIDSelect : public CArchiveNIDSelect<CDocumentNameKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CNeoUserNameNIDSelect : public CArchiveNIDSelect<CUserNameKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CNeoDNAFileNameNIDSelect : public CArchiveNIDSelect<CDNAFileNameKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CModDateNIDSelect : public CArchiveNIDSelect<CModDateKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CNumPPNIDSelect : public CArchiveNIDSelect<CNumPPKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CTypeNIDSelect : public CArchiveNIDSelect<CTypeKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CRDateNIDSelect : public CArchiveNIDSelect<CRDateKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CNeoRUserNameNIDSelect : public CArchiveNIDSelect<CRUserNameKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CRYieldNIDSelect : public CArchiveNIDSelect<CRYieldKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CNeoRAmpliconNIDSelect : public CArchiveNIDSelect<CRAmpliconKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};
class CRDTypeNIDSelect : public CArchiveNIDSelect<CRDTypeKey> {
  using CArchiveNIDSelect::CArchiveNIDSelect;
};

// ---------------------------------------------------------------------------
// The leaf classes

// The record of `id` in the class being indexed (CNeoMetaClass::FObjClassID)
// and its subclasses, with one reference; nil when there is none.
CNeoPersist* ArchiveFindIndexedRecord(NeoID id);

template <class KindType, class NIDSelect>
class CArchiveIndex : public CNeoNode {
 public:
  using Kind = KindType;
  using Entry = typename Kind::Entry;
  using Key = typename Kind::Key;
  using Select = NIDSelect;
  static constexpr int32_t kNodeFileLength = 8 + kNeoDefaultNodeEntryCount * int32_t(sizeof(Entry));

  // A leaf with `count` entries (made empty), under `parent`, with the ID
  // the engine gives the node (its tree kind or its place in its parent).
  explicit CArchiveIndex(int32_t count = 0, CNeoPersist* parent = nullptr, NeoID id = 0)
      : CNeoNode(count, true, parent) {
    fEntryBase = reinterpret_cast<uint8_t*>(fEntry);
    fID = id;
  }

  // 'ncsp': 1 for a select on the index's tag, else the engine's answer for
  // the terms of 'list' and 'AND ' selects; 'ngky': a new NID select of the
  // record's key and ID; anything else: 0.
  static intptr_t keyManager(NeoTag message, void* argument, bool relaxed) {
    if (message == kNeoCanServeSelect) {
      auto* select = static_cast<CNeoSelect*>(argument);
      if (select && select->fKind == Kind::kTag) return 1;
      return CNeoNode::keyManager(message, argument, relaxed);
    }
    if (message == kNeoGetKey) {
      auto* record = static_cast<CNeoPersist*>(argument);
      NEO_ASSERT(record);
      Key key{};
      Kind::keyOf(record, key);
      return reinterpret_cast<intptr_t>(new NIDSelect(key, record->fID));
    }
    return 0;
  }

  // 'nfpl' on a tree whose leaves are of class Leaf: the place of the
  // record's entry, found by comparing the leaves' entries with the
  // record's key and ID directly, as the record's NID select compares them
  // (key first, then the ID as an unsigned number; ID 0 matches any).
  template <class Leaf>
  static intptr_t findPlace(CNeoFindPlace* place) {
    NEO_ASSERT(place && place->root && place->object);
    const Key key = keyOf(place->object);
    const NeoID id = place->object->fID;
    auto order = [&key, id](const Entry& entry) {
      return NeoKeyThenIDOrder(ArchiveCompareKeys(entry.fKey, key), entry.getID(), id);
    };
    // Nodes of other classes are searched with the select itself, made
    // when one is met.
    std::unique_ptr<NIDSelect> select;
    auto other = [&](CNeoNode* node, int16_t* offset, int32_t* comparison, int32_t* match) {
      if (!select) select = std::make_unique<NIDSelect>(key, id);
      return node->findEntry(select.get(), offset, comparison, match);
    };
    place->leaf = NeoFindOrdered<Leaf>(place->root, order, other, &place->offset, &place->comparison, &place->match);
    return 1;
  }

  // The key of a record as this index holds it.
  static Key keyOf(CNeoPersist* record) {
    Key key{};
    Kind::keyOf(record, key);
    return key;
  }

  NeoID getClassID() const override { return Kind::kClassID; }
  int32_t getFileLength() const override { return kNodeFileLength; }
  int32_t getEntrySize() const override { return int32_t(sizeof(Entry)); }
  bool tellsMovedEntries() const override { return false; }

  void readObject(CNeoStream& stream, NeoTag tag) override {
    CNeoExtentCheck extent(stream, false, *this);
    CNeoNode::readObject(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) {
      fEntry[i].setID(stream.readLong(kNeoNullTag));
      ArchiveReadKey(stream, fEntry[i].fKey);
    }
    clearEntries(fCount, kNeoDefaultNodeEntryCount);
    extent.check();
  }

  // On a file stream the entries' bytes are gathered and written at once.
  void writeObject(CNeoStream& stream, NeoTag tag) override {
    CNeoExtentCheck extent(stream, true, *this);
    CNeoNode::writeObject(stream, tag);
    if (IsPlainFileStream(stream)) {
      uint8_t gathered[kNeoDefaultNodeEntryCount * sizeof(Entry)];
      int32_t at = 0;
      for (int16_t i = 0; i < fCount; ++i) {
        bytes::PutBE32(gathered + at, uint32_t(fEntry[i].getID()));
        at += 4;
        at += ArchivePutKey(gathered + at, fEntry[i].fKey);
      }
      stream.writeChunk(gathered, at, kNeoNullTag);
    } else {
      for (int16_t i = 0; i < fCount; ++i) {
        stream.writeLong(fEntry[i].getID(), kNeoNullTag);
        ArchiveWriteKey(stream, fEntry[i].fKey);
      }
    }
    extent.check();
  }

  // Text kinds: each key is greater than or equal to the one before; then
  // the node's own checks. Numeric kinds keep the node's checks.
  NeoID verify(uint32_t size) override {
    if constexpr (Kind::kText) {
      for (int16_t index = 1; index < fCount; ++index) {
        const Entry* entry = &fEntry[index - 1];
        FailAssert(ArchiveCompareKeys(entry->fKey, fEntry[index].fKey) <= 0, Kind::kOrderCheck);
      }
    }
    return CNeoNode::verify(size);
  }

  // 'ID  ' (as a long only) and the index's own key from the entry; other
  // tags from the entry's record.
  OSErr getEntryValue(int16_t aIndex, NeoTag tag, OSType aType, void* value) override {
    if (tag == kNeoIDTag) {
      FailAssert(aIndex >= 0 && aIndex < fCount, "aIndex >= 0 && aIndex < fCount");
      FailAssert(aType == kNeoLongType, "aType == kNeoLongType");
      *static_cast<int32_t*>(value) = fEntry[aIndex].getID();
      return noErr;
    }
    if (tag == Kind::kTag) {
      FailAssert(aIndex >= 0 && aIndex < fCount, "aIndex >= 0 && aIndex < fCount");
      return ArchiveAnswerKey(fEntry[aIndex].fKey, aType, value);
    }
    return CNeoNode::getEntryValue(aIndex, tag, aType, value);
  }

  // The record of the entry: found by its ID in the indexed class and its
  // subclasses; no reference is kept for the caller (the record stays held
  // by its ID index leaf).
  CNeoPersist* getEntryObject(int16_t aIndex) override {
    FailAssert(aIndex >= 0 && aIndex < fCount, "aIndex >= 0 && aIndex < fCount");
    CNeoPersist* object = ArchiveFindIndexedRecord(fEntry[aIndex].getID());
    FailAssert(object != nullptr, "object");
    object->decRefCnt();
    return object;
  }

  CNeoNode* insertObject(int16_t offset, CNeoPersist* record) override {
    Entry entry{};
    entry.setID(record->fID);
    Kind::keyOf(record, entry.fKey);
    CNeoNode* handed = nullptr;
    {
      CNeoSysClassScope sys(Kind::kClassID);
      handed = insertEntry(offset, &entry);
    }
    if (handed) handed->verify(0);
    return handed;
  }

  Entry fEntry[kNeoDefaultNodeEntryCount] = {};
};

#define ARCHIVE_INDEX_CLASS(Name, Kind, NIDSelect)                          \
  class Name : public CArchiveIndex<Kind, NIDSelect> {                      \
    using Base = CArchiveIndex<Kind, NIDSelect>;                            \
    CL_DECLARE_CLASS(Name, Base)                                            \
                                                                            \
   public:                                                                  \
    explicit Name(int32_t count = 0, CNeoPersist* parent = nullptr, NeoID id = 0) \
        : Base(count, parent, id) {}                                        \
    static CNeoPersist* getOne() { return new Name; }                       \
    static intptr_t keyManager(NeoTag message, void* argument, bool relaxed) { \
      if (message == kNeoFindPlace)                                         \
        return Base::template findPlace<Name>(static_cast<CNeoFindPlace*>(argument)); \
      return Base::keyManager(message, argument, relaxed);                  \
    }                                                                       \
  };

ARCHIVE_INDEX_CLASS(CDocumentNameIndex, CDocumentNameKey, CNeoDocumentNameNIDSelect)
ARCHIVE_INDEX_CLASS(CUserNameIndex, CUserNameKey, CNeoUserNameNIDSelect)
ARCHIVE_INDEX_CLASS(CDNAFileNameIndex, CDNAFileNameKey, CNeoDNAFileNameNIDSelect)
ARCHIVE_INDEX_CLASS(CModDateIndex, CModDateKey, CModDateNIDSelect)
ARCHIVE_INDEX_CLASS(CNumPPIndex, CNumPPKey, CNumPPNIDSelect)
ARCHIVE_INDEX_CLASS(CTypeIndex, CTypeKey, CTypeNIDSelect)
ARCHIVE_INDEX_CLASS(CRDateIndex, CRDateKey, CRDateNIDSelect)
ARCHIVE_INDEX_CLASS(CRUserNameIndex, CRUserNameKey, CNeoRUserNameNIDSelect)
ARCHIVE_INDEX_CLASS(CRYieldIndex, CRYieldKey, CRYieldNIDSelect)
ARCHIVE_INDEX_CLASS(CRAmpliconIndex, CRAmpliconKey, CNeoRAmpliconNIDSelect)
ARCHIVE_INDEX_CLASS(CRDTypeIndex, CRDTypeKey, CRDTypeNIDSelect)

#undef ARCHIVE_INDEX_CLASS

// Re-indexes a record whose key values may have changed since it was
// entered (a re-saved record): in every secondary index of its class whose
// entry for the record no longer carries the record's current key, the old
// entry (found by the record's ID) is taken out and an entry with the
// current key is put in. Runs on `database` (guarded). Answers the number of
// indexes that were changed.
int32_t ArchiveReindexRecord(CNeoDatabase* database, CNeoPersist* record);
