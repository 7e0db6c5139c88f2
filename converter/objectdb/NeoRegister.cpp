/*
 * Builds one CNeoMetaClass for each kind of object the engine itself stores, tying a class ID to a
 * base ID, a name, a getOne function and, for the index and list classes, a key manager. The new
 * pointers are not kept, so registering is left to the constructor and nothing here frees the
 * objects.
 */
#include "converter/objectdb/NeoRegister.h"

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoInode.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoParentIndex.h"
#include "converter/objectdb/NeoPartMgr.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoSubclass.h"

// Each call makes a complete new set; there is no check for an earlier call.
void NeoRegisterClasses() {
  // Class 1 and the engine's node classes: class table 3, subclass list 4,
  // free list 5, inner node 6, ID index 7.
  new CNeoMetaClass(kNeoPersistID, kNeoNullClassID, "CNeoPersist", &CNeoPersist::getOne, nullptr);
  new CNeoMetaClass(kNeoClassID, kNeoNullClassID, "CNeoClass", &CNeoClass::getOne, nullptr);
  new CNeoMetaClass(kNeoSubclassID, kNeoNullClassID, "CNeoSubclass", &CNeoSubclass::getOne, nullptr);
  new CNeoMetaClass(kNeoFreeListID, kNeoNullClassID, "CNeoFreeList", &CNeoFreeList::getOne, nullptr);
  new CNeoMetaClass(kNeoInodeID, kNeoNullClassID, "CNeoInode", &CNeoInode::getOne, nullptr);
  new CNeoMetaClass(kNeoIDIndexID, kNeoNullClassID, "CNeoIDIndex", &CNeoIDIndex::getOne, &CNeoIDIndex::keyManager);
  // Parent index 8, part manager 10, ID list 11, parent-and-name index 14.
  new CNeoMetaClass(kNeoParentIndexID, kNeoNullClassID, "CNeoParentIndex", &CNeoParentIndex::getOne,
                    &CNeoParentIndex::keyManager);
  // The one entry whose base is kNeoPersistID; the others pass kNeoNullClassID.
  new CNeoMetaClass(kNeoPartMgrID, kNeoPersistID, "CNeoPartMgr", &CNeoPartMgr::getOne, nullptr);
  new CNeoMetaClass(kNeoIDListID, kNeoNullClassID, "CNeoIDList", &CNeoIDList::getOne, &CNeoIDList::keyManager);
  new CNeoMetaClass(kNeoParentNNameIndexID, kNeoNullClassID, "CNeoParentNNameIndex", &CNeoParentNNameIndex::getOne,
                    &CNeoParentNNameIndex::keyManager);
}
