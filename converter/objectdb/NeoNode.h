// B-tree nodes: every ordered collection kept in a database file (the class
// table, the free-space list, the indexes, part lists) is a tree of CNeoNode
// objects. A tree has one leaf class, which fixes the entry layout and the
// key; its inner nodes are always CNeoInode, which hold the marks of their
// children and no keys: a search descends by probing children.
//
// Node record, at the node's mark (big-endian):
//
//   offset  size  content
//   0       2     flags word of the object header (bit 7 of byte 0 = leaf,
//                 bit 6 = root, bit 5 = temporary)
//   2       4     version of the object header (absent in formats without
//                 versions: later offsets are then 4 smaller)
//   6       2     entry count, 0 to 32 (inner nodes: 1 to 32)
//   8       ...   the counted entries in the format of the node's class
//
// The space reserved for a node is its class's getFileLength, computed for
// 32 entries whatever the count, so a node is rewritten in place.
//
// Inner nodes (NeoInode.h) hold their children's marks.
//
// Trust: a count read from the file is checked against the node's capacity
// before any entry is read; every child mark is checked (at least 256, a
// multiple of 8, its reserved extent inside the file, not the mark of an
// ancestor) and the depth of a tree is bounded, so a damaged file fails
// with -32768 and never recurses without end.
//
// Roots: the root of a tree keeps the tree kind (the class ID of its leaf
// class) in fID and its owner in fParent (nil for the class table and the
// free-space list, whose marks the database header keeps); every other node
// keeps its position in its parent in fID. Every operation that can change
// the root answers the new root (or nil); the caller records it.
#pragma once

#include "converter/objectdb/NeoPersistMA.h"

#include <cstdint>

class CNeoSelect;
class CNeoNode;

constexpr int32_t kNeoDefaultNodeEntryCount = 32;
// Deeper trees than this are damaged: a tree of 32-entry nodes this deep
// would need far more records than a database file can hold.
constexpr int32_t kNeoMaxTreeDepth = 48;

constexpr NeoTag kNeoNodeCountTag = FourCharCode("NNcn");
constexpr NeoTag kNeoNodeEntriesTag = FourCharCode("NNet");

// What a node needs of an iterator standing on one of its entries. The
// iterators link themselves into the node's list (fIterators is the head)
// through fNextIter / fPrevIter and hold one reference on the node.
class CNeoNodeCursor {
 public:
  CNeoNodeCursor() = default;
  CNeoNodeCursor(const CNeoNodeCursor&) = delete;
  CNeoNodeCursor& operator=(const CNeoNodeCursor&) = delete;
  virtual ~CNeoNodeCursor() = default;

  // Called before the entry the cursor stands on is removed; answers true
  // when that entry is the only one of the tree.
  virtual bool leaveEntry() = 0;
  // Moves the cursor to `node` at `offset` (relinking it when the node
  // changes).
  virtual void setNode(CNeoNode* node, int16_t offset) = 0;

  CNeoNodeCursor* fNextIter = nullptr;
  CNeoNodeCursor* fPrevIter = nullptr;
  CNeoNode* fNode = nullptr;
  int16_t fOffset = 0;
  int16_t fDone = 0;
};

// Callback of the entry walks: (node, offset, word, data) -> object or nil;
// non-nil ends the walk.
using NeoNodeCallback = CNeoPersist* (*)(CNeoNode* node, int16_t offset, int16_t word, void* data);
// Collector of forEach: receives each object found (with one reference).
using NeoNodeCollector = void (*)(void* collector, CNeoPersist* object);

class CNeoNode : public CNeoPersistMA {
  CL_DECLARE_CLASS(CNeoNode, CNeoPersistMA)

 public:
  CNeoNode(int32_t count, bool leaf, CNeoPersist* parent);
  CNeoNode(const CNeoNode&) = delete;
  CNeoNode& operator=(const CNeoNode&) = delete;
  ~CNeoNode() override = default;

  bool isNode() const final { return true; }

  // ---- virtual node operations ----
  // Searches this subtree for `key` (nil: the first entry). Answers the leaf
  // and in `offset` an equal entry (comparison 2) or the insertion place.
  virtual CNeoNode* findEntry(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match);
  virtual int16_t getChildIndex(const CNeoPersist* child) const;
  virtual int32_t getEntrySize() const = 0;
  // The property `tag` of entry `offset`; leaves without such a property ask
  // the entry's object.
  virtual OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value);
  virtual CNeoNode* getFirstLeaf();
  virtual CNeoNode* getLastLeaf();
  virtual int32_t getMaxEntryCount() const { return kNeoDefaultNodeEntryCount; }
  virtual CNeoNode* getNextChild(int16_t offset);
  virtual CNeoNode* getPrevChild(int16_t offset);
  // The object (or child) of entry `offset`, loaded on demand; no reference
  // is added for the caller.
  virtual CNeoPersist* getEntryObject(int16_t offset);
  virtual CNeoNode* insertObject(int16_t offset, CNeoPersist* object);
  virtual int32_t removeTemporaries(bool force, CNeoNode*& newRoot);
  virtual void entryMoved(int16_t offset);
  // False for a leaf class whose entries are plain values (entryMoved does
  // nothing): a move of many entries then skips telling them one by one.
  virtual bool tellsMovedEntries() const { return true; }
  // For a leaf class that keeps something of each entry apart from its
  // entry slots (the ID index keeps the entries' objects in a block of
  // their own): takes that along for `count` entries moving from `from` in
  // `source` (a node of this class) to `to` in this node, before the
  // entries themselves move. Nothing by default.
  virtual void moveEntryCompanions(CNeoNode* /*source*/, int16_t /*from*/, int16_t /*to*/, int16_t /*count*/) {}
  // Slot `offset` was just given the entry handed to insertEntry; by
  // default the entry is told it moved (entryMoved).
  virtual void entryPlaced(int16_t offset, const void* /*entry*/) { entryMoved(offset); }

  // ---- persistent operations ----
  int32_t getFileLength() const override;
  OSErr getValue(NeoTag tag, OSType type, void* value) const override;
  OSErr setValue(NeoTag tag, OSType type, const void* value) override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  void releaseChild(CNeoPersist* child) override;
  void addToFile() override;
  void moveTo(NeoMark newMark) override;
  NeoID verify(uint32_t size) override;

  // ---- tree operations ----
  // Loads the node at mark: an object of the leaf class when the record's
  // leaf bit is set, else an inner node; fMark = mark, fParent = parent,
  // fID = position, then its record is read through the current database's
  // stream. The mark is checked first (see the file comment).
  static CNeoNode* loadNode(NeoID leafClassID, NeoMark mark, CNeoPersist* parent, int32_t position);

  CNeoNode* insertEntry(int16_t offset, const void* entry);
  CNeoNode* removeEntry(int16_t offset);
  CNeoNode* removeObject(int16_t offset, CNeoPersist* object);
  CNeoNode* getExactEntry(CNeoSelect* key, int16_t* offset);
  CNeoPersist* forEach(int16_t start, CNeoSelect* key, NeoNodeCallback callback, NeoNodeCollector collector,
                       void* collectorData, void* data);
  static CNeoPersist* findObject(CNeoNode* root, CNeoPersist* object, NeoNodeCallback callback, void* data);
  // Enters the object in the tree below `root`; answers the new root when
  // the root split. The object is checked (verify) first unless `checked`
  // says the caller has checked it for this change already.
  static CNeoNode* addToIndex(CNeoNode* root, CNeoPersist* object, bool checked = false);
  // The handler every key manager hands complex selects to ('ncsp').
  static intptr_t keyManager(NeoTag message, void* argument, bool relaxed);

  CNeoNode* getNextLeaf();
  CNeoNode* getPrevLeaf();
  CNeoNode* getRoot();
  void moveEntries(int16_t from, CNeoNode* target, int16_t to, int16_t count, int16_t direction);
  void setCount(int16_t count);
  uint8_t* getEntry(int16_t index) const { return fEntryBase + index * getEntrySize(); }
  CNeoNode* newSibling(int16_t count, bool giveSpace);
  // Zeroes the slots [from, to) that no entry uses any more.
  void clearEntries(int16_t from, int16_t to);
  int16_t getCount() const { return fCount; }

  uint8_t fPurgeIndex = 0;
  uint8_t fCount = 0;
  CNeoNodeCursor* fIterators = nullptr;

 protected:
  // Leaf classes point this at their inline array of 32 entry slots.
  uint8_t* fEntryBase = nullptr;

  // The tree kind: the fID of this node's root.
  NeoID treeKind();

 private:
  CNeoNode* splitAndInsert(int16_t offset, const void* entry);
  CNeoNode* takeOutOfTree();
};

// The argument of a key manager's 'nfpl' (kNeoFindPlace): the tree's root
// and the object to enter, under the index's class (FSysClassID) and the
// object's (FObjClassID); the answer is the leaf (nil for an empty tree),
// the offset and the codes of findEntry with the object's 'ngky' select.
struct CNeoFindPlace {
  CNeoNode* root = nullptr;
  CNeoPersist* object = nullptr;
  CNeoNode* leaf = nullptr;
  int16_t offset = 0;
  int32_t comparison = 0;
  int32_t match = 0;
};

// The helpers of tree code that walks from a node to its parent, whose
// fParent may also be the object that owns the tree.
inline bool NeoIsNode(const CNeoPersist* object) { return object && object->isNode(); }
inline CNeoNode* NeoAsNode(CNeoPersist* object) { return static_cast<CNeoNode*>(object); }
