/*
 * Orders objects by parent ID, or by parent ID and name, in index leaves whose entries copy those
 * values from the objects. An insert takes the object's entry, and a search uses a key with the
 * same terms in the same order, so both arrive at the same place. A leaf stores IDs and looks an
 * object up when one is asked for. Because entries are copies, an indexed object's parent or name
 * has to change through its setter, which takes the object out under its old values and enters it
 * again under the new ones.
 */
#include "converter/objectdb/NeoParentIndex.h"

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/toolbox/TextUtils.h"

#include <cstring>

namespace {

// The name term of a parent-and-name key. A plain name select treats the
// empty name as "any name"; here it is the first name of the order, or
// unnamed objects would be entered anywhere among their siblings.
class CNameValueSelect : public CNeoNativeStringSelect {
 public:
  explicit CNameValueSelect(ConstStr255Param name) : CNeoNativeStringSelect(kNeoNameTag, name) {}
  // The answer places the stored value against the key, not the reverse: value "Anna" against key
  // "Bob" gives kNeoLess. A target whose name cannot be read gives kNeoNone, which is no position
  // in the order.
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override {
    CNeoString value;
    if (!readValue(target, offset, kNeoNativeStringType, value.getPString())) return answer(kNeoNone, comparison);
    const int16_t order = IUCompString(value.getPString(), fKey.getPString());
    return answer(order < 0 ? kNeoLess : order == 0 ? kNeoEqual : kNeoGreater, comparison);
  }
};

// Takes the two terms out of a two-term key before deleting them: term 1,
// then term 0.
void DeleteTwoTerms(CNeoComplexSelect& select) {
  // Term 1 goes first so that index 0 still names the first term. Both are out of the select
  // before either is deleted, so it is not left holding a freed term.
  CNeoSelect* second = select.getTerm(1);
  select.removeTerm(1);
  CNeoSelect* first = select.getTerm(0);
  select.removeTerm(0);
  delete second;
  delete first;
}

NeoID ParentOf(CNeoPersist* object) {
  int32_t parentID = 0;
  // An object that cannot answer its parent ID fails here. A 0 left in place would pass for the
  // valid key of an object without a parent.
  NEO_ASSERT(object && object->getValue(kNeoParentTag, kNeoLongType, &parentID) == noErr);
  return parentID;
}

void NameOf(CNeoPersist* object, CNeoString& name) {
  NEO_ASSERT(object && object->getValue(kNeoNameTag, kNeoNativeStringType, name.getPString()) == noErr);
}

// Answers a name in the type asked for.
OSErr AnswerName(const CNeoString& name, OSType type, void* value) {
  if (type == kNeoNativeStringType) {
    // Copies the length byte and the used characters: "abc" takes 4 bytes. The longest name takes
    // 256, and `value` must have room for it.
    std::memcpy(value, name.getPString(), size_t(name.getLength()) + 1);
    return noErr;
  }
  return NeoConvertValue(name.getPString(), kNeoNativeStringType, value, type);
}

// Keeps an object referenced while it leaves the database's indexes and is
// entered again, so that the change in between reorders it.
template <class Change>
void Reenter(CNeoPersist* object, Change&& change) {
  NEO_ASSERT(gNeoDatabase);
  // One pointer serves both calls, so the object returns to the database it left even if
  // gNeoDatabase changes in between.
  CNeoDatabase* const database = gNeoDatabase;
  // Leaving the indexes can drop the references they had on the object; without this hold the
  // change could run on a freed object.
  CNeoRefHolder hold(object);
  // Removal comes before the change because an entry is looked up by a key built from the object's
  // present values. Object 7 moving from parent 3 to parent 5 leaves as (3, 7) and comes back as
  // (5, 7); changed first, it would be sought at (5, 7) and missed.
  database->removeObject(object);
  change();
  database->addObject(object);
}

// A search of a class with a key, on a database or on gNeoDatabase when
// nil.
CNeoPersist* FindWithKey(CNeoDatabase* database, NeoID classID, CNeoSelect& key, bool deep, NeoNodeCallback callback,
                         NeoNodeCollector collector, void* collectorData, int16_t word) {
  CNeoDatabase* db = database ? database : gNeoDatabase;
  NEO_ASSERT(db);
  return db->findObject(classID, &key, deep, callback, collector, collectorData, word);
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

CNeoParentSelect::CNeoParentSelect(NeoID parentID, NeoID id) : CNeoComplexSelect(nullptr, kNeoListSelect) {
  // The first term decides and the second orders what is equal in it, so the children of parent 4
  // come before those of parent 5 whatever their IDs.
  addTerm(new CNeoLongValueSelect(kNeoParentTag, parentID));
  addTerm(new CNeoIDSelect(id));
}

// Runs before the base destructor, which then finds no terms left in the select.
CNeoParentSelect::~CNeoParentSelect() { DeleteTwoTerms(*this); }

CNeoParentNNameSelect::CNeoParentNNameSelect(NeoID parentID, ConstStr255Param name)
    : CNeoComplexSelect(nullptr, kNeoListSelect) {
  // The accessors below reach the terms by position and cast them without a check, so the parent
  // must stay term 0 and the name term 1.
  addTerm(new CNeoLongValueSelect(kNeoParentTag, parentID));
  addTerm(new CNameValueSelect(name));
}

CNeoParentNNameSelect::~CNeoParentNNameSelect() { DeleteTwoTerms(*this); }

NeoID CNeoParentNNameSelect::getParentID() const { return static_cast<CNeoLongSelect*>(getTerm(0))->fKey; }
// Changes the term in place, so one key can serve searches under several parents without new terms
// being made.
void CNeoParentNNameSelect::setParentID(NeoID parentID) {
  static_cast<CNeoLongSelect*>(getTerm(0))->fKey = parentID;
}
// Fills only the length byte and the used characters; bytes of `name` beyond them keep their old
// content.
void CNeoParentNNameSelect::getName(Str255 name) const {
  const CNeoString& key = static_cast<CNeoNativeStringSelect*>(getTerm(1))->fKey;
  std::memcpy(name, key.getPString(), size_t(key.getLength()) + 1);
}
void CNeoParentNNameSelect::setName(ConstStr255Param name) {
  static_cast<CNeoNativeStringSelect*>(getTerm(1))->setKey(name);
}

// ---------------------------------------------------------------------------
// Entries

CNeoParentEntry CNeoParentEntry::of(CNeoPersist* object) { return {object->fID, ParentOf(object)}; }

// With the object's own ID as second term the key picks out one entry, not all the children of the
// parent, provided that the ID is not 0.
CNeoSelect* CNeoParentEntry::keyOf(CNeoPersist* object) { return new CNeoParentSelect(ParentOf(object), object->fID); }

bool CNeoParentEntry::inOrder(const CNeoParentEntry& before, const CNeoParentEntry& after) {
  const CNeoParentEntry* entry = &before;
  return entry->fParentID <= after.fParentID;
}

void CNeoParentEntry::read(CNeoStream& stream) {
  fID = stream.readLong(kNeoNullTag);
  fParentID = stream.readLong(kNeoNullTag);
}

void CNeoParentEntry::write(CNeoStream& stream) const {
  stream.writeLong(fID, kNeoNullTag);
  stream.writeLong(fParentID, kNeoNullTag);
}

CNeoParentNameEntry CNeoParentNameEntry::of(CNeoPersist* object) {
  CNeoParentNameEntry entry{object->fID, ParentOf(object), {}};
  NameOf(object, entry.fName);
  return entry;
}

CNeoSelect* CNeoParentNameEntry::keyOf(CNeoPersist* object) {
  CNeoString name;
  NameOf(object, name);
  return new CNeoParentNNameSelect(ParentOf(object), name.getPString());
}

// The name counts only between equal parents: (3, "b") before (4, "a") passes, (3, "b") before (3,
// "a") does not. Equal pairs pass, since siblings may share a name.
bool CNeoParentNameEntry::inOrder(const CNeoParentNameEntry& before, const CNeoParentNameEntry& after) {
  const CNeoParentNameEntry* entry = &before;
  return (entry->fParentID < after.fParentID) ||
         ((entry->fParentID == after.fParentID) && (entry->fName <= after.fName.getPString()));
}

void CNeoParentNameEntry::read(CNeoStream& stream) {
  fID = stream.readLong(kNeoNullTag);
  fParentID = stream.readLong(kNeoNullTag);
  // The limit of 256 is the size of the whole buffer, length byte included. The fields must be
  // read in the order in which write puts them out.
  stream.readString(fName.getPString(), 256, kNeoNullTag);
}

void CNeoParentNameEntry::write(CNeoStream& stream) const {
  stream.writeLong(fID, kNeoNullTag);
  stream.writeLong(fParentID, kNeoNullTag);
  stream.writeString(fName.getPString(), 256, kNeoNullTag);
}

// ---------------------------------------------------------------------------
// The leaves

template <class EntryType, NeoID kClassID>
intptr_t CNeoParentLeaf<EntryType, kClassID>::keyManager(NeoTag message, void* argument, bool relaxed) {
  if (message == kNeoCanServeSelect) {
    auto* select = static_cast<CNeoSelect*>(argument);
    // A nil select sets no condition, so the index can serve it. Kinds other than 'ppar' are left
    // to the base class to judge.
    if (!select || select->fKind == kNeoParentTag) return 1;
    return CNeoNode::keyManager(message, argument, relaxed);
  }
  if (message == kNeoGetKey) {
    auto* object = static_cast<CNeoPersist*>(argument);
    NEO_ASSERT(object);
    // The new key travels as an integer; the caller casts it back and must delete it, as
    // ENeoPartMgr::findPart does through a unique_ptr.
    return reinterpret_cast<intptr_t>(Entry::keyOf(object));
  }
  return 0;
}

template <class EntryType, NeoID kClassID>
void CNeoParentLeaf<EntryType, kClassID>::readObject(CNeoStream& stream, NeoTag tag) {
  // Set up before the node header is read and checked after the last entry, so that the check
  // spans the whole record.
  CNeoExtentCheck extent(stream, false, *this);
  CNeoNode::readObject(stream, tag);
  for (int16_t i = 0; i < fCount; ++i) fEntry[i].read(stream);
  // Slots past the count are reset, so a leaf read over an earlier state keeps none of its old
  // entries.
  for (int16_t i = fCount; i < kNeoDefaultNodeEntryCount; ++i) fEntry[i] = Entry{};
  extent.check();
}

template <class EntryType, NeoID kClassID>
void CNeoParentLeaf<EntryType, kClassID>::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, true, *this);
  CNeoNode::writeObject(stream, tag);
  for (int16_t i = 0; i < fCount; ++i) fEntry[i].write(stream);
  extent.check();
}

template <class EntryType, NeoID kClassID>
NeoID CNeoParentLeaf<EntryType, kClassID>::verify(uint32_t previous) {
  // Compares neighbours only: with 3 entries it checks 0 against 1 and 1 against 2, and with none
  // or one it checks nothing.
  for (int16_t offset = 1; offset < fCount; ++offset) NEO_ASSERT(Entry::inOrder(fEntry[offset - 1], fEntry[offset]));
  CNeoNode::verify(0);
  return NeoID(previous);
}

template <class EntryType, NeoID kClassID>
OSErr CNeoParentLeaf<EntryType, kClassID>::getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  // Answering both IDs from the entry spares a search from loading the object of each entry it
  // compares.
  if (tag == kNeoIDTag) return NeoAnswerLong(fEntry[offset].fID, type, value);
  if (tag == kNeoParentTag) return NeoAnswerLong(fEntry[offset].fParentID, type, value);
  return CNeoNode::getEntryValue(offset, tag, type, value);
}

template <class EntryType, NeoID kClassID>
CNeoPersist* CNeoParentLeaf<EntryType, kClassID>::getEntryObject(int16_t offset) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  NEO_ASSERT(gNeoDatabase);
  CNeoIDSelect key(fEntry[offset].fID);
  // The search depends on the class scope in force: FObjClassID must be the class of the indexed
  // objects, which the part list iterators set up in inClasses. An entry whose object is not found
  // fails the assertion below.
  CNeoPersist* object = CNeoClass::findObject(CNeoMetaClass::FObjClassID, &key, true, nullptr, nullptr, nullptr, 0);
  NEO_ASSERT(object);
  object->decRefCnt();  // the object stays held by its ID index leaf
  return object;
}

template <class EntryType, NeoID kClassID>
CNeoNode* CNeoParentLeaf<EntryType, kClassID>::insertObject(int16_t offset, CNeoPersist* object) {
  // Built before the class scope opens, so that the object's values are not read with the index's
  // class as the system class.
  const Entry entry = Entry::of(object);
  CNeoNode* root = nullptr;
  {
    CNeoSysClassScope sys(kClassID);
    // A nil answer means that the root stays as it was. The check that follows starts at the new
    // root if there is one, otherwise at this leaf.
    root = insertEntry(offset, &entry);
  }
  (root ? root : this)->verify(0);
  return root;
}

// The header declares these two instantiations extern, so their code is emitted here. An index
// with another entry type needs such a pair of lines too.
template class CNeoParentLeaf<CNeoParentEntry, kNeoParentIndexID>;
template class CNeoParentLeaf<CNeoParentNameEntry, kNeoParentNNameIndexID>;

CNeoPersist* CNeoParentIndex::getOne() { return new CNeoParentIndex; }

// Counts a full leaf whatever fCount is, so the space reserved for the record need not grow as
// entries are added.
int32_t CNeoParentIndex::getFileLength() const { return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * 8; }

CNeoPersist* CNeoParentNNameIndex::getOne() { return new CNeoParentNNameIndex; }

int32_t CNeoParentNNameIndex::getFileLength() const {
  // Each entry is counted at its longest: 8 bytes of IDs, a length byte and 255 characters.
  // Shorter names leave part of the space unused.
  return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * (8 + 256);
}

OSErr CNeoParentNNameIndex::getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  // Answered here because the base class would turn to the entry's object for the name.
  if (tag == kNeoNameTag) return AnswerName(fEntry[offset].fName, type, value);
  return CNeoParentNameLeafBase::getEntryValue(offset, tag, type, value);
}

// ---------------------------------------------------------------------------
// CNeoOffspring

void CNeoOffspring::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::readObject(stream, tag);
  fParentID = stream.readLong(kNeoParentTag);
}

void CNeoOffspring::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::writeObject(stream, tag);
  stream.writeLong(fParentID, kNeoParentTag);
}

OSErr CNeoOffspring::getValue(NeoTag tag, OSType type, void* value) const {
  if (tag == kNeoParentTag) return NeoAnswerLong(fParentID, type, value);
  return CNeoPersistMA::getValue(tag, type, value);
}

OSErr CNeoOffspring::setValue(NeoTag tag, OSType type, const void* value) {
  if (tag != kNeoParentTag) return CNeoPersistMA::setValue(tag, type, value);
  // Converted into a local first, so a value that cannot be converted leaves the object and its
  // index entries as they were.
  int32_t parentID = 0;
  const OSErr err = NeoConvertValue(value, type, &parentID, kNeoLongType);
  if (err == noErr) setParentID(parentID);
  return err;
}

void CNeoOffspring::copyState(const CNeoPersist& other) {
  CNeoPersistMA::copyState(other);
  // A source that is not an offspring has no parent ID to give, and this object keeps its own.
  if (auto* offspring = dynamic_cast<const CNeoOffspring*>(&other)) fParentID = offspring->fParentID;
}

void CNeoOffspring::setParentID(NeoID parentID) {
  // Setting the same parent again costs no index work and does not make the object dirty.
  if (parentID == fParentID) return;
  if (!fParent) {
    fParentID = parentID;
    setDirty(kNeoChanged);
    return;
  }
  Reenter(this, [&] { fParentID = parentID; });
}

CNeoPersist* CNeoOffspring::findByParent(CNeoDatabase* database, NeoID classID, NeoID parentID, bool deep,
                                         NeoNodeCallback callback, NeoNodeCollector collector, void* collectorData,
                                         int16_t word) {
  // The key lives on the stack for this one search, and its destructor frees both terms on return
  // or on an exception.
  CNeoParentSelect key(parentID, 0);
  return FindWithKey(database, classID, key, deep, callback, collector, collectorData, word);
}

// ---------------------------------------------------------------------------
// CNeoNamedOffspring

CNeoNamedOffspring::CNeoNamedOffspring(NeoID parentID, ConstStr255Param name) : CNeoOffspring(parentID) {
  if (name) fName.assign(name);
}

void CNeoNamedOffspring::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoOffspring::readObject(stream, tag);
  stream.readString(fName.getPString(), 256, kNeoNullTag);
}

void CNeoNamedOffspring::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoOffspring::writeObject(stream, tag);
  stream.writeString(fName.getPString(), 256, kNeoNullTag);
}

OSErr CNeoNamedOffspring::getValue(NeoTag tag, OSType type, void* value) const {
  if (tag == kNeoNameTag) return AnswerName(fName, type, value);
  return CNeoOffspring::getValue(tag, type, value);
}

OSErr CNeoNamedOffspring::setValue(NeoTag tag, OSType type, const void* value) {
  if (tag != kNeoNameTag) return CNeoOffspring::setValue(tag, type, value);
  // A native string goes to setName as it is. Other types are converted in a local buffer, and the
  // name changes only if the conversion succeeds.
  if (type == kNeoNativeStringType) {
    setName(static_cast<ConstStr255Param>(value));
    return noErr;
  }
  Str255 name = {0};
  const OSErr err = NeoConvertValue(value, type, name, kNeoNativeStringType);
  if (err == noErr) setName(name);
  return err;
}

void CNeoNamedOffspring::copyState(const CNeoPersist& other) {
  CNeoOffspring::copyState(other);
  if (auto* named = dynamic_cast<const CNeoNamedOffspring*>(&other)) fName = named->fName;
}

void CNeoNamedOffspring::getName(Str255 name) const {
  std::memcpy(name, fName.getPString(), size_t(fName.getLength()) + 1);
}

void CNeoNamedOffspring::setName(ConstStr255Param name) {
  NEO_ASSERT(name);
  if (!fMark) {
    fName.assign(name);
    setDirty(kNeoChanged);
    return;
  }
  // The name may be this object's own.
  CNeoString copy(name);
  Reenter(this, [&] { fName = copy; });
}

CNeoPersist* CNeoNamedOffspring::findByName(CNeoDatabase* database, NeoID classID, ConstStr255Param name, bool deep,
                                            NeoNodeCallback callback, NeoNodeCollector collector, void* collectorData,
                                            int16_t word) {
  CNeoNameSelect key(name);
  return FindWithKey(database, classID, key, deep, callback, collector, collectorData, word);
}

CNeoPersist* CNeoNamedOffspring::findByParentAndName(CNeoDatabase* database, NeoID classID, NeoID parentID,
                                                     ConstStr255Param name, bool deep, NeoNodeCallback callback,
                                                     NeoNodeCollector collector, void* collectorData, int16_t word) {
  // An empty name is compared like any other: (5, "") finds an unnamed child of parent 5, not its
  // first child of whatever name.
  CNeoParentNNameSelect key(parentID, name);
  return FindWithKey(database, classID, key, deep, callback, collector, collectorData, word);
}
