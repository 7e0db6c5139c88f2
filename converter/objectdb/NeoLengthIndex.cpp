/*
 * Orders persistent objects by length and then by ID, in tree nodes whose entries hold just those
 * two numbers. The key manager answers for the class: it says which selects the index can serve,
 * builds a key from an object, and finds the place of an object's entry. An insertion copies the
 * object's ID and length into an entry, so later searches and record reads and writes work on the
 * copies. The object itself is looked up by ID when an entry is asked for it.
 */
#include "converter/objectdb/NeoLengthIndex.h"

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNodeSearch.h"
#include "converter/objectdb/NeoStream.h"

#include <memory>

// ---------------------------------------------------------------------------
// CNeoLengthNIDSelect

CNeoLengthNIDSelect::CNeoLengthNIDSelect(int32_t length, NeoID id) : CNeoComplexSelect(nullptr, kNeoListSelect) {
  // A length of 0 is a length like any other here, or objects of length 0
  // would be entered by ID alone, out of order.
  addTerm(new CNeoLongValueSelect(kNeoLengthTag, length));
  // The order of the two calls matters: length becomes term 0 and ID term 1, and the accessors and
  // the destructor cast by those positions.
  addTerm(new CNeoIDSelect(id));
}

// Takes both terms out of the select before deleting them, the last first so that term 0 keeps its
// position.
CNeoLengthNIDSelect::~CNeoLengthNIDSelect() {
  CNeoSelect* id = getTerm(1);
  removeTerm(1);
  CNeoSelect* length = getTerm(0);
  removeTerm(0);
  delete id;
  delete length;
}

int32_t CNeoLengthNIDSelect::getLength() const { return static_cast<CNeoLongSelect*>(getTerm(0))->fKey; }
NeoID CNeoLengthNIDSelect::getID() const { return NeoID(static_cast<CNeoIDSelect*>(getTerm(1))->fKey); }
void CNeoLengthNIDSelect::setLength(int32_t length) { static_cast<CNeoLongSelect*>(getTerm(0))->fKey = length; }
void CNeoLengthNIDSelect::setID(NeoID id) { static_cast<CNeoIDSelect*>(getTerm(1))->fKey = uint32_t(id); }

// ---------------------------------------------------------------------------
// CNeoLengthIndex

CNeoLengthIndex::CNeoLengthIndex() : CNeoNode(0, true, nullptr) { fEntryBase = reinterpret_cast<uint8_t*>(fEntry); }

CNeoPersist* CNeoLengthIndex::getOne() { return new CNeoLengthIndex; }

int32_t CNeoLengthIndex::lengthOf(CNeoPersist* object) {
  int32_t length = 0;
  NEO_ASSERT(object && object->getValue(kNeoLengthTag, kNeoLongType, &length) == noErr);
  return length;
}

// The result depends on the message: a yes or no, a key pointer cast to an integer, or 1 once the
// place is filled in. Other messages give 0 and are not passed on to CNeoNode.
intptr_t CNeoLengthIndex::keyManager(NeoTag message, void* argument, bool relaxed) {
  if (message == kNeoCanServeSelect) {
    auto* select = static_cast<CNeoSelect*>(argument);
    NEO_ASSERT(select);
    if (select->fKind == kNeoLengthTag) return 1;
    return CNeoNode::keyManager(message, argument, relaxed);
  }
  if (message == kNeoGetKey) {
    auto* object = static_cast<CNeoPersist*>(argument);
    // The key is allocated here and not kept, so it is the receiver's to release.
    CNeoSelect* key = new CNeoLengthNIDSelect(lengthOf(object), object->fID);
    return reinterpret_cast<intptr_t>(key);
  }
  if (message == kNeoFindPlace) {
    // The entries hold the lengths: compared directly, as the key's terms
    // compare them (signed lengths, then IDs).
    auto* place = static_cast<CNeoFindPlace*>(argument);
    const int32_t length = lengthOf(place->object);
    const NeoID id = place->object->fID;
    // Against a sought length of 7, an entry of 5 gives -1, one of 9 gives 1, and one of 7 gives
    // 0, which leaves the IDs to decide. Comparing instead of subtracting cannot overflow for
    // extreme lengths.
    auto order = [length, id](const Entry& entry) {
      return NeoKeyThenIDOrder(entry.fLength < length ? -1 : entry.fLength > length, entry.fID, id);
    };
    // Nodes of other classes are searched with the key itself, made when
    // one is met.
    std::unique_ptr<CNeoLengthNIDSelect> key;
    auto other = [&](CNeoNode* node, int16_t* offset, int32_t* comparison, int32_t* match) {
      // One key serves every such node of this search and is freed on return.
      if (!key) key = std::make_unique<CNeoLengthNIDSelect>(length, id);
      return node->findEntry(key.get(), offset, comparison, match);
    };
    place->leaf = NeoFindOrdered<CNeoLengthIndex>(place->root, order, other, &place->offset, &place->comparison,
                                                  &place->match);
    return 1;
  }
  return 0;
}

// The base part is read first because the loop depends on fCount; slots past the count are left as
// they were.
void CNeoLengthIndex::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoNode::readObject(stream, tag);
  for (int i = 0; i < fCount; ++i) {
    fEntry[i].fID = stream.readLong(kNeoNullTag);
    fEntry[i].fLength = stream.readLong(kNeoNullTag);
  }
}

// Must keep the field order of readObject, ID before length. Three entries add 24 bytes after the
// node's own part.
void CNeoLengthIndex::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoNode::writeObject(stream, tag);
  for (int i = 0; i < fCount; ++i) {
    stream.writeLong(fEntry[i].fID, kNeoNullTag);
    stream.writeLong(fEntry[i].fLength, kNeoNullTag);
  }
}

OSErr CNeoLengthIndex::getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) {
  if (tag == kNeoIDTag) {
    NEO_ASSERT(offset >= 0 && offset < fCount);
    NEO_ASSERT(type == kNeoLongType);
    *static_cast<int32_t*>(value) = fEntry[offset].fID;
    return noErr;
  }
  // The value must have room for an int32_t, whatever type was passed.
  if (tag == kNeoLengthTag) {
    NEO_ASSERT(offset >= 0 && offset < fCount);
    *static_cast<int32_t*>(value) = fEntry[offset].fLength;
    return noErr;
  }
  return CNeoNode::getEntryValue(offset, tag, type, value);
}

CNeoPersist* CNeoLengthIndex::getEntryObject(int16_t offset) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  NEO_ASSERT(gNeoDatabase);
  CNeoIDSelect key(fEntry[offset].fID);
  // The lookup uses the class currently in FObjClassID, so that must be the indexed class at the
  // time of the call.
  CNeoPersist* object = gNeoDatabase->findObject(CNeoMetaClass::FObjClassID, &key, true);
  NEO_ASSERT(object);
  object->decRefCnt();  // the object stays held by its ID index leaf
  return object;
}

CNeoNode* CNeoLengthIndex::insertObject(int16_t offset, CNeoPersist* object) {
  const Entry entry{object->fID, lengthOf(object)};
  CNeoNode* root = nullptr;
  {
    // The scope covers the insertion alone and ends before the tree is verified.
    CNeoSysClassScope sys(kNeoLengthIndexID);
    root = insertEntry(offset, &entry);
  }
  if (root) root->verify(0);
  return root;
}

void NeoRegisterLengthIndex() {
  // Makes repeated calls harmless: a second one finds the ID taken and creates nothing.
  if (CNeoMetaClass::IsValidID(kNeoLengthIndexID)) return;
  new CNeoMetaClass(kNeoLengthIndexID, kNeoNullClassID, "CNeoLengthIndex", &CNeoLengthIndex::getOne,
                    &CNeoLengthIndex::keyManager);
}
