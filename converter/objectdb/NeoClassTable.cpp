// The class-wide operations of the class table: finding class entries,
// counting objects, walking classes (deep: down the subclass lists),
// adding and removing objects in every index of their class, searching
// classes with a select, and positioning index iterators class by class.
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNodeSearch.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoSubclass.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace {

CNeoClass* AsClassNode(CNeoNode* node) { return static_cast<CNeoClass*>(node); }

// The tree of descriptor `which` of a class entry: the entry's own
// descriptor, or, for an inherited index, the owner's descriptor of the
// same node class.
struct TreeRef {
  CNeoClass* node = nullptr;
  int32_t offset = -1;
  int32_t which = -1;
};

// The class entry of the owner found last, held while the memo lives: an
// object's inherited indexes mostly share one owner, which is then looked
// up once per object rather than once per index.
struct OwnerMemo {
  NeoID id = 0;
  CNeoClass* node = nullptr;
  int32_t offset = -1;
  std::optional<CNeoReferScope> hold;
};

// The tree that descriptor `which` of a class entry enters objects in: its
// own, or the owner's descriptor of the same node class. False when there
// is none or it awaits a rebuild.
bool ResolveTree(CNeoClass* node, int32_t offset, int32_t which, TreeRef& tree, OwnerMemo* memo = nullptr) {
  const CNeoClassEntry& e = node->fEntry[offset];
  const CNeoIndexDescriptor& d = e.fIndexes[which];
  tree = TreeRef{node, offset, which};
  if (d.fOwnerID != e.fID) {
    if (memo && memo->node && memo->id == d.fOwnerID) {
      tree.node = memo->node;
      tree.offset = memo->offset;
    } else {
      tree.node = CNeoClass::findClass(d.fOwnerID, tree.offset, false);
      NEO_ASSERT(tree.node);
      if (memo) {
        memo->node = nullptr;
        memo->hold.reset();
        memo->hold.emplace(tree.node);
        memo->id = d.fOwnerID;
        memo->node = tree.node;
        memo->offset = tree.offset;
      }
    }
    tree.which = tree.node->findIndex(tree.offset, d.fID);
  }
  return tree.which >= 0 && !tree.node->fEntry[tree.offset].fIndexes[tree.which].fInvalid;
}

// Asks the key manager of descriptor's node class whether it can serve the
// select; answers the first descriptor accepted (strict pass, then relaxed)
// whose owner is known, or -1.
int32_t ChooseIndex(CNeoClassEntry& e, CNeoSelect* select) {
  if (!select) return -1;
  for (bool relaxed : {false, true}) {
    for (int32_t which = 0; which < e.fIndexCount; ++which) {
      const CNeoIndexDescriptor& d = e.fIndexes[which];
      if (!d.fOwnerID || !CNeoMetaClass::IsValidID(d.fID)) continue;
      CNeoSysClassScope sys(d.fID);
      CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(d.fID);
      if (meta->keyManager && meta->keyManager(kNeoCanServeSelect, select, relaxed)) return which;
    }
  }
  return -1;
}

// Locates the tree of the chosen descriptor (see searchClass); an invalid
// or missing descriptor falls back to the class's own primary index, which
// is then walked as a scan (keyed false).
TreeRef LocateTree(CNeoClass* node, int32_t offset, int32_t chosen, bool& keyed) {
  CNeoClassEntry& e = node->fEntry[offset];
  TreeRef ref{node, offset, 0};
  if (chosen < 0) {
    keyed = false;
    return ref;
  }
  const CNeoIndexDescriptor& d = e.fIndexes[chosen];
  if (d.fOwnerID == e.fID) {
    if (!d.fInvalid) {
      ref.which = chosen;
    } else {
      keyed = false;
    }
    return ref;
  }
  int32_t ownerOffset = 0;
  CNeoClass* ownerNode = CNeoClass::findClass(d.fOwnerID, ownerOffset, false);
  NEO_ASSERT(ownerNode);
  const int32_t ownerWhich = ownerNode->findIndex(ownerOffset, d.fID);
  if (ownerWhich < 0 || ownerNode->fEntry[ownerOffset].fIndexes[ownerWhich].fInvalid) {
    keyed = false;
    return ref;
  }
  return TreeRef{ownerNode, ownerOffset, ownerWhich};
}

struct SearchRecord {
  CNeoSelect* fSelect;
  int16_t fWord;
  NeoNodeCallback fCallback;
  NeoNodeCollector fCollector;
  void* fCollectorData;
  NeoID fRootClassID;
  CNeoIndexList fIndexList;
  CNeoAndSelect* fCombined = nullptr;
  bool fDeep;
};

struct MatchData {
  CNeoSelect* fSelect;
  int16_t fWord;
  NeoNodeCallback fCallback;
  NeoNodeCollector fCollector;
  void* fCollectorData;
};

CNeoPersist* MatchEntry(CNeoNode* leaf, int16_t offset, int16_t, void* data) {
  auto* m = static_cast<MatchData*>(data);
  int32_t comparison = 0;
  if (m->fSelect && m->fSelect->match(leaf, offset, &comparison) != kNeoEqual) return nullptr;
  if (m->fCallback) return m->fCallback(leaf, offset, m->fWord, m->fCollectorData);
  CNeoPersist* object = leaf->getEntryObject(offset);
  if (!object) return nullptr;
  object->incRefCnt();
  if (!m->fCollector) return object;
  m->fCollector(m->fCollectorData, object);
  return nullptr;
}

// The keyed search's first equal entry. A search by ID in an ID index
// compares the entries' IDs directly (the same answer as the select's).
CNeoNode* FindExactEntry(CNeoNode* root, NeoID treeKind, CNeoSelect* select, int16_t* offset) {
  if (treeKind != kNeoIDIndexID || !select || typeid(*select) != typeid(CNeoIDSelect))
    return root->getExactEntry(select, offset);
  auto* byID = static_cast<CNeoIDSelect*>(select);
  if (byID->fKey == 0 || byID->getRelation() != kNeoEqual) return root->getExactEntry(select, offset);
  return NeoFindExactID<CNeoIDIndex>(root, select, NeoID(byID->fKey), offset);
}

intptr_t SearchClass(CNeoClass* node, int32_t offset, NeoID, void* data) {
  auto* record = static_cast<SearchRecord*>(data);
  const NeoID classID = node->fEntry[offset].fID;
  // 1. Choose an index that serves the select as a key, else scan.
  const int32_t chosen = ChooseIndex(node->fEntry[offset], record->fSelect);
  bool keyed = chosen >= 0;
  NeoID owner = classID;
  if (keyed) {
    owner = node->fEntry[offset].fIndexes[chosen].fOwnerID;
    if (record->fDeep && record->fIndexList.isOnTheList(owner)) return 0;
  }
  // 2. Locate its tree.
  TreeRef tree = LocateTree(node, offset, chosen, keyed);
  if (!keyed) owner = classID;
  CNeoReferScope holdTree(tree.node);
  CNeoNode* root = tree.node->getIndexRoot(tree.offset, tree.which, false);
  if (!root) return 0;
  const NeoID treeKind = tree.node->fEntry[tree.offset].fIndexes[tree.which].fID;
  // 3. A tree shared by several classes is filtered by class.
  CNeoSelect* select = record->fSelect;
  if (tree.which != kNeoPrimaryIndex) {
    const int16_t useCount = tree.node->getIndexUseCount(tree.offset, tree.which);
    if (useCount > 1) {
      NeoID filter = classID;
      if (record->fDeep) {
        record->fIndexList.add(owner);
        if (owner != classID) filter = CNeoClass::findFilterClass(record->fRootClassID, owner, treeKind, useCount);
      }
      if (filter) {
        if (!record->fCombined) {
          record->fCombined = new CNeoAndSelect(record->fSelect);
          record->fCombined->addTerm(new CNeoClassSelect(filter, record->fDeep));
        } else {
          static_cast<CNeoClassSelect*>(record->fCombined->getTerm(int16_t(record->fCombined->fCount - 1)))
              ->setClassID(filter);
        }
        select = record->fCombined;
      }
    }
  }
  // 4. Walk the equal entries of a key index, or every entry of a scan.
  CNeoObjClassScope obj(tree.node->fEntry[tree.offset].fID);
  CNeoSysClassScope sys(treeKind);
  CNeoReferScope holdRoot(root);
  CNeoPersist* found = nullptr;
  if (keyed) {
    int16_t start = 0;
    if (CNeoNode* leaf = FindExactEntry(root, treeKind, select, &start)) {
      MatchData m{nullptr, record->fWord, record->fCallback, record->fCollector, record->fCollectorData};
      if (record->fCallback) {
        found = leaf->forEach(start, select, record->fCallback, record->fCollector, record->fCollectorData,
                              record->fCollectorData);
      } else {
        found = leaf->forEach(start, select, nullptr, record->fCollector, record->fCollectorData, &m);
      }
    }
  } else {
    MatchData m{select, record->fWord, record->fCallback, record->fCollector, record->fCollectorData};
    found = CNeoNode::findObject(root, nullptr, &MatchEntry, &m);
  }
  // 5. A deep collecting search goes on through every class.
  if (record->fCollector && record->fDeep) return 0;
  return reinterpret_cast<intptr_t>(found);
}

// Counts come from the file: they are summed in 64 bits, and a sum that no
// count of a real file can reach marks the file as damaged.
intptr_t AddCount(CNeoClass* node, int32_t offset, NeoID, void* data) {
  *static_cast<int64_t*>(data) += node->fEntry[offset].fCount;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------

CNeoClass* CNeoClass::findClass(NeoID classID, int32_t& offset, bool create) {
  NEO_ASSERT(gNeoDatabase);
  offset = -1;
  CNeoNode* root = gNeoDatabase->getClassRoot(create);
  if (!root) return nullptr;
  CNeoSysClassScope sys(kNeoClassID);
  CNeoReferScope holdRoot(root);
  CNeoIDSelect key(classID);
  int16_t at = 0;
  CNeoNode* leaf = nullptr;
  if (classID) {
    // The class table is keyed by class ID.
    leaf = NeoFindExactID<CNeoClass>(root, &key, classID, &at);
  } else {
    leaf = root->getExactEntry(&key, &at);
  }
  if (leaf) offset = at;
  return AsClassNode(leaf);
}

intptr_t CNeoClass::withClassEntry(NeoID classID, NeoClassProc callback, void* data) {
  int32_t offset = 0;
  CNeoClass* node = findClass(classID, offset, false);
  if (!node) return 0;
  CNeoReferScope hold(node);
  return callback(node, offset, 0, data);
}

int32_t CNeoClass::GetObjectCount(NeoID classID, bool deep) {
  int32_t offset = 0;
  CNeoClass* node = findClass(classID, offset, false);
  if (!node) return -1;
  CNeoReferScope hold(node);
  int64_t count = node->fEntry[offset].fCount;
  if (deep && node->fEntry[offset].fScMark) {
    CNeoNode* list = node->getSubclassRoot(offset);
    CNeoReferScope holdList(list);
    CNeoSubclass::forEachSubclassEntry(list, true, 0, &AddCount, &count);
  }
  NEO_ASSERT(count >= INT32_MIN && count <= INT32_MAX);
  return int32_t(count);
}

intptr_t CNeoClass::forEachClass(NeoID classID, NeoID word, bool forward, bool deep, NeoClassProc callback,
                                 void* data) {
  NEO_ASSERT(gNeoDatabase);
  CNeoNode* root = gNeoDatabase->getClassRoot(false);
  if (!root) return 0;
  CNeoSysClassScope sys(kNeoClassID);
  CNeoObjClassScope obj(CNeoMetaClass::FObjClassID);
  CNeoNode* leaf = nullptr;
  int16_t offset = 0;
  {
    CNeoReferScope holdRoot(root);
    if (!classID) {
      leaf = forward ? root->getFirstLeaf() : root->getLastLeaf();
      if (leaf) offset = int16_t(forward ? 0 : leaf->fCount - 1);
    } else {
      CNeoIDSelect key(classID);
      leaf = root->getExactEntry(&key, &offset);
    }
  }
  intptr_t result = 0;
  while (leaf && !result) {
    CNeoReferScope holdLeaf(leaf);
    CNeoClass* node = AsClassNode(leaf);
    for (; forward ? offset < node->fCount : offset >= 0; offset = int16_t(offset + (forward ? 1 : -1))) {
      const NeoID id = node->fEntry[offset].fID;
      CNeoMetaClass::FSysClassID = kNeoClassID;
      CNeoMetaClass::FObjClassID = id;
      NEO_ASSERT(CNeoMetaClass::FObjClassID);
      result = callback(node, offset, word, data);
      if (result) break;
      if (deep && node->fEntry[offset].fScMark) {
        CNeoNode* list = node->getSubclassRoot(offset);
        CNeoReferScope holdList(list);
        result = CNeoSubclass::forEachSubclassEntry(list, forward, 0, callback, data);
        if (result) break;
      }
      if (classID) break;
    }
    if (result || classID) break;
    CNeoMetaClass::FSysClassID = kNeoClassID;
    CNeoNode* next = forward ? leaf->getNextLeaf() : leaf->getPrevLeaf();
    leaf = next;
    if (leaf) offset = int16_t(forward ? 0 : leaf->fCount - 1);
  }
  return result;
}

namespace {

// The IDs of a subclass list, last first.
std::vector<NeoID> SubclassesBackward(CNeoNode* list) {
  std::vector<NeoID> ids;
  CNeoSysClassScope sys(kNeoSubclassID);
  for (CNeoNode* leaf = list->getLastLeaf(); leaf; leaf = leaf->getPrevLeaf()) {
    auto* sub = static_cast<CNeoSubclass*>(leaf);
    for (int32_t i = sub->fCount - 1; i >= 0; --i) ids.push_back(sub->fEntry[i]);
  }
  return ids;
}

// Visits a class's subtree backwards in the reverse of the forward deep
// order: the subclasses (last first, each with its own subtree) before the
// class itself, keeping the trace on the path to the class visited.
intptr_t ForEachClassBackward(CNeoClassTrace& trace, NeoID classID, NeoID parentID, NeoClassProc callback, void* data) {
  int32_t offset = 0;
  CNeoClass* node = CNeoClass::findClass(classID, offset, false);
  if (!node) return 0;
  CNeoReferScope hold(node);
  trace.popTo(parentID);
  trace.push(classID);
  if (node->fEntry[offset].fScMark) {
    CNeoNode* list = node->getSubclassRoot(offset);
    CNeoReferScope holdList(list);
    for (NeoID id : SubclassesBackward(list)) {
      if (intptr_t result = ForEachClassBackward(trace, id, classID, callback, data)) return result;
    }
    trace.popTo(classID);
  }
  CNeoMetaClass::FSysClassID = kNeoClassID;
  CNeoMetaClass::FObjClassID = classID;
  return callback(node, offset, parentID, data);
}

}  // namespace

intptr_t CNeoClass::forEachSubclass(CNeoClassTrace& trace, bool forward, NeoID after, NeoClassProc callback,
                                    void* data) {
  CNeoSysClassScope sys(kNeoClassID);
  CNeoObjClassScope obj(CNeoMetaClass::FObjClassID);
  NeoID current = after;
  if (!forward && after == 0) {
    if (trace.getLength() < 2) return 0;
    current = trace.getCurrentClassID();
    trace.pop();
  }
  const NeoID parent = trace.getCurrentClassID();
  int32_t offset = 0;
  CNeoClass* node = findClass(parent, offset, false);
  NEO_ASSERT(node);
  intptr_t result = 0;
  {
    CNeoReferScope hold(node);
    if (node->fEntry[offset].fScMark) {
      CNeoSysClassScope listKind(kNeoSubclassID);
      CNeoNode* list = node->getSubclassRoot(offset);
      CNeoReferScope holdList(list);
      if (forward) {
        result = CNeoSubclass::forEachSubclassEntry(list, true, current, callback, data);
      } else {
        // Earlier siblings, each subtree in reverse deep order.
        bool skipping = current != 0;
        for (NeoID id : SubclassesBackward(list)) {
          if (skipping) {
            if (id == current) skipping = false;
            continue;
          }
          result = ForEachClassBackward(trace, id, parent, callback, data);
          if (result) break;
        }
      }
    }
    if (!result && !forward) {
      // A backward walk visits the parent after all of its subclasses.
      if (!trace.popTo(parent)) return 0;
      CNeoMetaClass::FSysClassID = kNeoClassID;
      CNeoMetaClass::FObjClassID = parent;
      const NeoID grandParent = trace.getLength() > 1 ? trace.getClassIDAt(trace.getLength() - 2) : 0;
      result = callback(node, offset, grandParent, data);
    }
  }
  if (result) return result;
  // On among the parent's siblings, unless the parent is where the walk
  // began.
  if (!trace.popTo(parent) || trace.getLength() < 2) return 0;
  trace.pop();
  return forEachSubclass(trace, forward, parent, callback, data);
}

// ---------------------------------------------------------------------------
// Searching

CNeoPersist* CNeoClass::findObjects(CNeoPersist* object, NeoID classID, int32_t which, bool deep,
                                    NeoNodeCallback callback, void* data) {
  const NeoID id = object ? object->getClassID() : classID;
  NEO_ASSERT(id);
  int32_t offset = 0;
  CNeoClass* node = findClass(id, offset, false);
  if (!node) return nullptr;
  CNeoReferScope hold(node);
  CNeoPersist* found = nullptr;
  if (which >= 0 && which < node->fEntry[offset].fIndexCount) {
    if (CNeoNode* root = node->getIndexRoot(offset, which, false)) {
      CNeoObjClassScope obj(id);
      CNeoReferScope holdRoot(root);
      found = CNeoNode::findObject(root, object, callback, data);
    }
  }
  if (!found && deep && node->fEntry[offset].fScMark) {
    CNeoNode* list = node->getSubclassRoot(offset);
    CNeoReferScope holdList(list);
    found = CNeoSubclass::findInSubclasses(list, which, callback, data);
  }
  return found;
}

CNeoPersist* CNeoClass::findObject(NeoID classID, CNeoSelect* select, bool deep, NeoNodeCallback callback,
                                   NeoNodeCollector collector, void* collectorData, int16_t word) {
  SearchRecord record{select, word, callback, collector, collectorData, classID, {}, nullptr, deep};
  intptr_t result = 0;
  auto dropCombined = [&] {
    if (CNeoAndSelect* combined = record.fCombined) {
      record.fCombined = nullptr;
      // The caller keeps its own select.
      if (combined->fCount && combined->getTerm(0) == select) combined->setTerm(0, nullptr);
      delete combined;
    }
  };
  try {
    result = forEachClass(classID, 0, true, deep, &SearchClass, &record);
  } catch (...) {
    dropCombined();
    throw;
  }
  dropCombined();
  return reinterpret_cast<CNeoPersist*>(result);
}

// ---------------------------------------------------------------------------
// Adding and removing objects

namespace {
// The entry of `id` in an index tree found by a walk of its leaves (an
// entry the keyed search cannot reach, such as one stored with an empty
// key); nil when the tree holds none.
CNeoNode* FindEntryByID(CNeoNode* root, NeoID id, int16_t* at) {
  for (CNeoNode* leaf = root->getFirstLeaf(); leaf; leaf = leaf->getNextLeaf()) {
    for (int16_t i = 0; i < leaf->fCount; ++i) {
      int32_t entryID = 0;
      if (leaf->getEntryValue(i, kNeoIDTag, kNeoLongType, &entryID) == noErr && entryID == id) {
        *at = i;
        return leaf;
      }
    }
  }
  return nullptr;
}

// The tree that descriptor `which` of a class entry enters objects in,
// held for a scope; not usable when the descriptor names no tree or its
// tree awaits a rebuild.
struct HeldTree {
  HeldTree(CNeoClass* node, int32_t offset, int32_t which, OwnerMemo* memo = nullptr)
      : d(node->fEntry[offset].fIndexes[which]),
        usable(d.fOwnerID && ResolveTree(node, offset, which, tree, memo)),
        hold(usable && tree.node != node ? tree.node : nullptr) {}
  const CNeoIndexDescriptor d;
  TreeRef tree;
  const bool usable;
  CNeoReferScope hold;
};

// Takes an object out of the tree of secondary descriptor `which` of a
// class entry; `removed` turns true once its entry has left the tree (a
// failure after that leaves it true).
void RemoveFromSecondary(CNeoClass* node, int32_t offset, int32_t which, CNeoPersist* object, bool& removed) {
  removed = false;
  const HeldTree held(node, offset, which);
  if (!held.usable) return;
  CNeoClass* const treeNode = held.tree.node;
  const int32_t treeOffset = held.tree.offset;
  const int32_t treeWhich = held.tree.which;
  CNeoNode* root = treeNode->getIndexRoot(treeOffset, treeWhich, false);
  if (!root) return;
  CNeoMetaClass::FSysClassID = held.d.fID;
  NEO_ASSERT(CNeoMetaClass::FSysClassID);
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(held.d.fID);
  NEO_ASSERT(meta->keyManager);
  std::unique_ptr<CNeoSelect> key(reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, object, false)));
  int16_t at = 0;
  CNeoNode* leaf = nullptr;
  {
    CNeoReferScope holdRoot(root);
    leaf = root->getExactEntry(key.get(), &at);
    // An entry the key does not reach is looked for by ID.
    if (!leaf) leaf = FindEntryByID(root, object->fID, &at);
  }
  key.reset();
  if (!leaf) return;
  CNeoNode* newRoot = nullptr;
  {
    CNeoReferScope holdLeaf(leaf);
    newRoot = leaf->removeObject(at, object);
  }
  removed = true;
  if (newRoot) treeNode->setIndexRoot(treeOffset, treeWhich, newRoot, false);
}

// Takes an object out of its class's primary index, the tree that holds it.
void RemoveFromPrimary(CNeoClass* node, int32_t offset, CNeoPersist* object) {
  auto* leaf = static_cast<CNeoNode*>(object->fParent);
  NEO_ASSERT(NeoIsNode(leaf));
  CNeoReferScope holdLeaf(leaf);
  const int16_t at = leaf->getChildIndex(object);
  NEO_ASSERT(at >= 0);
  CNeoMetaClass::FSysClassID = node->fEntry[offset].fIndexes[0].fID;
  CNeoNode* newRoot = leaf->removeObject(at, object);
  if (newRoot) node->setIndexRoot(offset, 0, newRoot, false);
}

// Enters an object in the tree of descriptor `which` of a class entry
// (`checked`: the object was checked for this change already).
void AddToTree(CNeoClass* node, int32_t offset, int32_t which, CNeoPersist* object, bool checked = false,
               OwnerMemo* memo = nullptr) {
  const HeldTree held(node, offset, which, memo);
  if (!held.usable) return;
  const CNeoIndexDescriptor& d = held.d;
  const TreeRef& tree = held.tree;
  CNeoNode* root = tree.node->getIndexRoot(tree.offset, tree.which, true);
  CNeoMetaClass::FSysClassID = d.fID;
  NEO_ASSERT(CNeoMetaClass::FSysClassID);
  CNeoNode* newRoot = nullptr;
  {
    CNeoReferScope holdRoot(root);
    newRoot = CNeoNode::addToIndex(root, object, checked);
  }
  if (newRoot) tree.node->setIndexRoot(tree.offset, tree.which, newRoot, false);
  tree.node->setDirty(kNeoChanged);
}
}  // namespace

void CNeoClass::addObject(CNeoPersist* object) {
  NEO_ASSERT(object && gNeoDatabase);
  const NeoID classID = object->getClassID();
  int32_t offset = 0;
  CNeoClass* node = findClass(classID, offset, false);
  if (!node) {
    gNeoDatabase->addClass(object->getMetaClass());
    node = findClass(classID, offset, false);
    NEO_ASSERT(node);
  }
  CNeoReferScope hold(node);
  CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
  const int32_t indexCount = node->fEntry[offset].fIndexCount;
  // The object is checked once, before it enters its first index: a
  // failing check leaves every index as it was.
  if (indexCount > 0) object->verify(0);
  OwnerMemo owner;
  for (int32_t which = 0; which < indexCount; ++which) {
    try {
      AddToTree(node, offset, which, object, true, &owner);
    } catch (...) {
      // The failure is passed on. An object entered in some indexes leaves
      // them again (the failing one too, where it got in); when that cannot
      // be done, the database refuses to commit the half-done change.
      if (which > 0) {
        bool undone = false;
        NeoQuietly([&] {
          CNeoObjClassScope obj(classID);
          bool removed = false;
          for (int32_t back = which; back > 0; --back) RemoveFromSecondary(node, offset, back, object, removed);
          RemoveFromPrimary(node, offset, object);
          undone = true;
        });
        if (!undone && NeoFileSpace()) NeoFileSpace()->fHalfDone = true;
      }
      throw;
    }
  }
  ++node->fEntry[offset].fCount;
  node->setDirty(kNeoChanged);
}

void CNeoClass::removeObject(CNeoPersist* object) {
  NEO_ASSERT(object && object->fParent);
  const NeoID classID = object->getClassID();
  int32_t offset = 0;
  CNeoClass* node = findClass(classID, offset, false);
  if (!node) return;
  CNeoReferScope hold(node);
  CNeoReferScope holdObject(object);
  CNeoObjClassScope obj(classID);
  CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
  // The secondary indexes the object has left, and whether the primary
  // index's step began: a failure before that step is undone here.
  std::vector<int32_t> left;
  bool primary = false;
  --node->fEntry[offset].fCount;
  node->setDirty(kNeoChanged);
  try {
    for (int32_t which = node->fEntry[offset].fIndexCount - 1; which >= 0; --which) {
      if (which > 0) {
        bool removed = false;
        try {
          RemoveFromSecondary(node, offset, which, object, removed);
        } catch (...) {
          if (removed) left.push_back(which);
          throw;
        }
        if (removed) left.push_back(which);
      } else {
        primary = true;
        RemoveFromPrimary(node, offset, object);
      }
    }
  } catch (...) {
    // The failure is passed on. The object goes back into the indexes it
    // left and the count is restored; when that cannot be done, the
    // database refuses to commit the half-done change.
    bool undone = false;
    if (!primary) {
      NeoQuietly([&] {
        for (auto which = left.rbegin(); which != left.rend(); ++which) AddToTree(node, offset, *which, object);
        undone = true;
      });
    }
    ++node->fEntry[offset].fCount;
    if (!undone && NeoFileSpace()) NeoFileSpace()->fHalfDone = true;
    throw;
  }
}

// ---------------------------------------------------------------------------
// Positioning index iterators

namespace {

// Chooses and locates the index an iterator walks in a class: a key index
// for its select, else the primary index as a scan. Answers the root (nil
// when the tree is empty or the class is skipped because its shared tree
// was walked already) and the class filter the tree needs (0: none).
CNeoNode* LocateIteratorTree(CNeoIndexIterator* it, CNeoClass* node, int32_t offset, bool useList, bool forward,
                             bool& keyed, NeoID& owner, NeoID& filter) {
  CNeoClassEntry& e = node->fEntry[offset];
  const int32_t chosen = ChooseIndex(e, it->getSelect());
  keyed = chosen >= 0;
  owner = keyed ? e.fIndexes[chosen].fOwnerID : e.fID;
  filter = 0;
  // A shared tree the walk already covered is counted one use more while
  // the walk goes on in its starting direction, one less on the way back.
  if (useList && it->fIndexList && !it->fIndexList->changeUse(owner, forward == it->fStartForward)) return nullptr;
  TreeRef tree = LocateTree(node, offset, chosen, keyed);
  if (!keyed) owner = e.fID;
  CNeoReferScope holdTree(tree.node != node ? tree.node : nullptr);
  CNeoNode* root = tree.node->getIndexRoot(tree.offset, tree.which, false);
  if (!root) return nullptr;
  if (tree.which != kNeoPrimaryIndex) {
    const NeoID treeKind = tree.node->fEntry[tree.offset].fIndexes[tree.which].fID;
    const int16_t useCount = tree.node->getIndexUseCount(tree.offset, tree.which);
    if (useCount > 1) {
      if (owner == e.fID)
        filter = it->fDeep ? 0 : e.fID;
      else
        filter = CNeoClass::findFilterClass(it->fClassID, owner, treeKind, useCount);
    }
  }
  return root;
}

bool PositionInSubclasses(CNeoIndexIterator* it, CNeoClass* node, int32_t offset) {
  if (!node->fEntry[offset].fScMark) return false;
  CNeoNode* list = node->getSubclassRoot(offset);
  CNeoReferScope holdList(list);
  return CNeoSubclass::forEachSubclassEntry(list, it->fForward, 0, &CNeoIndexIterator::enterSubclass, it) != 0;
}

}  // namespace

bool CNeoClass::positionIterator(CNeoIndexIterator* it) {
  int32_t offset = 0;
  CNeoClass* node = findClass(it->fTrace.getCurrentClassID(), offset, false);
  if (!node) return false;
  CNeoReferScope hold(node);
  if (it->fDeep && !it->fForward && PositionInSubclasses(it, node, offset)) return true;
  bool keyed = false;
  NeoID owner = 0;
  NeoID filter = 0;
  CNeoNode* root = LocateIteratorTree(it, node, offset, false, it->fForward, keyed, owner, filter);
  it->setNode(nullptr, 0);
  if (root) {
    if (filter) it->setClassFilter(filter);
    it->setNode(root, 0);
    it->fSequential = !keyed;
    it->fIndexOwnerID = owner;
    return true;
  }
  if (it->fDeep && it->fForward) return PositionInSubclasses(it, node, offset);
  return false;
}

intptr_t CNeoClass::positionInClass(CNeoClass* node, int32_t offset, NeoID parentClassID, void* data) {
  auto* d = static_cast<CNeoPositionData*>(data);
  NEO_ASSERT(d && d->fIterator);
  CNeoIndexIterator* it = d->fIterator;
  const NeoID classID = node->fEntry[offset].fID;
  if (it->fTrace.getLength() == 0 || it->fTrace.getCurrentClassID() != classID) {
    it->fTrace.popTo(parentClassID);
    it->fTrace.push(classID);
  }
  bool keyed = false;
  NeoID owner = 0;
  NeoID filter = 0;
  CNeoNode* root = LocateIteratorTree(it, node, offset, true, d->fForward, keyed, owner, filter);
  if (!root) {
    it->setNode(nullptr, 0);
    return 0;
  }
  root->verify(0);
  it->fIndexOwnerID = owner;
  it->setClassFilter(classID != owner ? filter : 0);
  it->fSequential = !keyed;
  CNeoObjClassScope obj(owner);
  NEO_ASSERT(CNeoMetaClass::FObjClassID);
  CNeoSysClassScope sys(root->fID);
  it->setNode(nullptr, 0);
  if (keyed) {
    it->positionAtKey(root, d->fForward);
  } else {
    CNeoNode* leaf = d->fForward ? root->getFirstLeaf() : root->getLastLeaf();
    it->setNode(leaf, int16_t(d->fForward ? 0 : leaf->fCount - 1));
  }
  return classID;
}

namespace {

struct FilterData {
  NeoID fOwner;
  NeoID fIndexClass;
  int16_t fUseCount;
  int16_t fCounted = 0;
  CNeoClassTrace fT;
  CNeoClassTrace fC;
};

intptr_t FindFilter(CNeoClass* node, int32_t offset, NeoID parentClassID, void* data) {
  auto* f = static_cast<FilterData*>(data);
  const CNeoClassEntry& e = node->fEntry[offset];
  if (f->fT.getLength() == 0 || !f->fT.popTo(parentClassID)) f->fT.setLength(0);
  f->fT.push(e.fID);
  bool shares = false;
  for (int32_t which = 1; which < e.fIndexCount; ++which)
    if (e.fIndexes[which].fID == f->fIndexClass && e.fIndexes[which].fOwnerID == f->fOwner) shares = true;
  if (!shares) return 0;
  if (f->fCounted++ == 0) {
    f->fC.assign(f->fT);
  } else {
    int32_t depth = 0;
    const int32_t limit = std::min(f->fC.getLength(), f->fT.getLength());
    while (depth < limit && f->fC.getClassIDAt(depth) == f->fT.getClassIDAt(depth)) ++depth;
    f->fC.setLength(depth);
  }
  return f->fCounted >= f->fUseCount ? 1 : 0;
}

}  // namespace

NeoID CNeoClass::findFilterClass(NeoID rootClassID, NeoID ownerID, NeoID indexClassID, int16_t useCount) {
  if (useCount == -1) {
    int32_t offset = 0;
    CNeoClass* node = findClass(ownerID, offset, false);
    NEO_ASSERT(node);
    CNeoReferScope hold(node);
    const int32_t indexNum = node->findIndex(offset, indexClassID);
    NEO_ASSERT(indexNum != -1);
    useCount = node->getIndexUseCount(offset, indexNum);
  }
  if (useCount <= 0) return 0;
  FilterData data{ownerID, indexClassID, useCount, 0, {}, {}};
  forEachClass(rootClassID, 0, true, true, &FindFilter, &data);
  return data.fC.getLength() ? data.fC.getCurrentClassID() : 0;
}

void CNeoClass::initEntryField(NeoID classID, int32_t value) {
  int32_t offset = 0;
  CNeoClass* node = findClass(classID, offset, false);
  if (!node) return;
  CNeoReferScope hold(node);
  if (node->fEntry[offset].fTemporaryClass) return;
  node->fEntry[offset].fTemporaryClass = uint8_t(value & 0xFF);
  node->setDirty(kNeoChanged);
}
