// CNeoClass: the leaf node of the class table, a B-tree keyed by class ID
// (tree kind 3). Each of its up to 16 entries describes one persistent
// class entered in the database: its object count, the roots of its index
// trees (descriptor 0 is the primary index, a CNeoIDIndex tree whose leaves
// hold the objects), the root of its list of direct subclasses (a
// CNeoSubclass tree) and its temporary flag.
//
// Stored record (every number big-endian, at the node's mark):
//
//   node header        8  flags word (2), version (4), entry count (2)
//   per class entry, in order:
//                      1  fTemporaryClass: 255 true, 0 false (read: not 0)
//                      1  fSubclassCount
//                      1  fIndexCount
//                      1  format 512 only: filler 0 (skipped on reading)
//                      4  fID
//                      4  fCount
//                      4  fScMark
//                      4  fSpare (format 512: skipped on reading, then 0)
//                  n x d  index descriptors: n = 8 in format 512, else
//                         fIndexCount; each is fID (4), fMark (4), then
//                         format 512: filler 0 (4, skipped on reading),
//                         formats 769/770: fOwnerID (4); formats 768 and
//                         lower store no owner (read back as the entry's
//                         own class ID)
//
// Space reserved per record: 8 + 16 x (f + 8 x d), f = 20 (512) or 19, d =
// 12 (512), 8 (768) or 12 (769, 770): 1864, 1336 and 1848 bytes; 4 less in
// a format without versions.
//
// The class-wide operations on the table (find, count, walks, searches,
// adding and removing objects, iterator positioning) are the static
// members below; they work on gNeoDatabase.
#pragma once

#include "converter/objectdb/NeoClassTrace.h"
#include "converter/objectdb/NeoNode.h"

class CNeoSelect;
class CNeoMetaClass;
struct CNeoIndexDesc;
class CNeoIndexIterator;

constexpr int32_t kNeoMaxClassEntries = 16;
constexpr int32_t kNeoMaxIndices = 8;
// Formats before this one cannot store inherited indexes.
constexpr OSErr kNeoInheritedIndexFormatErr = -84;

struct CNeoIndexDescriptor {
  NeoID fID = 0;       // class ID of the index's node class (the tree kind)
  NeoID fOwnerID = 0;  // the class in whose entry the tree lives
  NeoMark fMark = 0;   // mark of the tree's root; 0 = no tree
  CNeoNode* fIndex = nullptr;
  int16_t fUseCnt = -1;  // classes whose objects the tree holds; -1 unknown
  uint8_t fInvalid = 0;  // the tree must be rebuilt before use
};

struct CNeoClassEntry {
  int32_t fCount = 0;  // objects of exactly this class
  NeoID fID = 0;
  uint8_t fTemporaryClass = 0;
  uint8_t fSubclassCount = 0;
  NeoMark fScMark = 0;
  CNeoNode* fSubclass = nullptr;
  uint8_t fIndexCount = 0;
  CNeoIndexDescriptor fIndexes[kNeoMaxIndices];
  int32_t fSpare = 0;
  CNeoNode* fLocks = nullptr;
};

class CNeoClass;
// Callbacks of the class-table walks: (class node, entry offset, word,
// data); 0 goes on, anything else stops the walk and is answered.
using NeoClassProc = intptr_t (*)(CNeoClass* node, int32_t offset, NeoID word, void* data);

class CNeoClass : public CNeoNode {
  CL_DECLARE_CLASS(CNeoClass, CNeoNode)

 public:
  explicit CNeoClass(int32_t count = 0);
  ~CNeoClass() override;

  static CNeoPersist* getOne();
  // A new leaf with file space (the first class-table root).
  static CNeoClass* newNode(int32_t count);

  NeoID getClassID() const override { return kNeoClassID; }
  int32_t getFileLength() const override;
  bool commit(CNeoStream* stream, bool force, bool allowMove, bool deep) override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  void releaseChild(CNeoPersist* child) override;
  void releaseChildAt(int32_t offset) override;
  void replaceChild(CNeoPersist* oldChild, CNeoPersist* newChild) override;
  NeoMark resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) override;
  bool purge(int32_t& amount) override;
  int32_t getEntrySize() const override { return int32_t(sizeof(CNeoClassEntry)); }
  int32_t getMaxEntryCount() const override { return kNeoMaxClassEntries; }
  int32_t removeTemporaries(bool force, CNeoNode*& newRoot) override;

  // Descriptor accessors on (entry offset, descriptor number).
  NeoID getIndexClassID(int32_t aOffset, int32_t aWhich) const { return descriptor(aOffset, aWhich).fID; }
  NeoID getIndexOwner(int32_t aOffset, int32_t aWhich) const { return descriptor(aOffset, aWhich).fOwnerID; }
  bool isIndexValid(int32_t aOffset, int32_t aWhich) const { return descriptor(aOffset, aWhich).fInvalid == 0; }
  void setIndexValid(int32_t aOffset, int32_t aWhich, bool valid) {
    const_cast<CNeoIndexDescriptor&>(descriptor(aOffset, aWhich)).fInvalid = valid ? 0 : 1;
  }
  // The first descriptor of that node class, or -1.
  int32_t findIndex(int32_t aOffset, NeoID indexClassID) const;
  // The root of a descriptor's tree (loaded on demand), a new empty root
  // with file space when create is set and the class owns no tree yet, or
  // nil.
  CNeoNode* getIndexRoot(int32_t aOffset, int32_t aWhich, bool create);
  void setIndexRoot(int32_t aOffset, int32_t aWhich, CNeoNode* aRoot, bool keepEmpty);
  // The root of the entry's subclass list, loaded on demand; nil when none.
  CNeoNode* getSubclassRoot(int32_t aOffset);
  void setSubclassRoot(int32_t aOffset, CNeoNode* aRoot);
  void addSubclass(int32_t aOffset, NeoID subclassID);
  OSErr getEntryValue(int16_t aOffset, NeoTag tag, OSType type, void* value) override;
  void entryMoved(int16_t aOffset) override;
  // Checks the entries (ascending IDs, after `previous`, the ID of the
  // entry before this leaf), the loaded roots below them and the node.
  NeoID verify(uint32_t previous) override;

  // Use counts of shared indexes.
  int16_t getIndexUseCount(int32_t aOffset, int32_t aWhich);
  void computeUseCounts(int32_t aOffset);
  static int16_t getUseCountOf(NeoID classID, NeoID indexClassID);

  CNeoClassEntry& entry(int32_t aOffset) { return fEntry[aOffset]; }
  const CNeoClassEntry& entry(int32_t aOffset) const { return fEntry[aOffset]; }

  // --- Class-table operations (on gNeoDatabase) ---
  static CNeoClass* findClass(NeoID classID, int32_t& offset, bool create);
  static intptr_t withClassEntry(NeoID classID, NeoClassProc callback, void* data);
  static int32_t GetObjectCount(NeoID classID, bool deep);
  static intptr_t forEachClass(NeoID classID, NeoID word, bool forward, bool deep, NeoClassProc callback, void* data);
  static intptr_t forEachSubclass(CNeoClassTrace& trace, bool forward, NeoID after, NeoClassProc callback, void* data);
  static CNeoPersist* findObjects(CNeoPersist* object, NeoID classID, int32_t which, bool deep,
                                  NeoNodeCallback callback, void* data);
  // The first object a select accepts (one reference added), or nil. With a
  // collector every match is handed to it (with one reference) instead.
  static CNeoPersist* findObject(NeoID classID, CNeoSelect* select, bool deep, NeoNodeCallback callback,
                                 NeoNodeCollector collector, void* collectorData, int16_t word);
  static void addObject(CNeoPersist* object);
  static void removeObject(CNeoPersist* object);
  static bool positionIterator(CNeoIndexIterator* iterator);
  static intptr_t positionInClass(CNeoClass* node, int32_t offset, NeoID parentClassID, void* data);
  static NeoID findFilterClass(NeoID rootClassID, NeoID ownerID, NeoID indexClassID, int16_t useCount);
  static void initEntryField(NeoID classID, int32_t value);

  // --- Registration and index maintenance ---
  static bool addClass(CNeoMetaClass* meta);
  static bool checkIndexes(NeoID classID, bool deep);

  CNeoClassEntry fEntry[kNeoMaxClassEntries];

 private:
  const CNeoIndexDescriptor& descriptor(int32_t aOffset, int32_t aWhich) const {
    if (aOffset < 0 || aOffset >= fCount || aWhich < 0 || aWhich >= fEntry[aOffset].fIndexCount ||
        aWhich >= kNeoMaxIndices)
      RaiseFailure(kAssertionFailed);
    return fEntry[aOffset].fIndexes[aWhich];
  }
  // Takes descriptor `aWhich` out of the entry (later ones move down).
  void removeDescriptor(int32_t aOffset, int32_t aWhich);
  // Removes the descriptor's tree from the file and from memory.
  void dropIndexTree(int32_t aOffset, int32_t aWhich);
  // The steps of checkIndexes.
  enum class DescriptorMatch { kKept, kDropped, kTakenOut };
  // Matches descriptor aWhich with the registered description: kept (its
  // use count taken over), its tree dropped for a rebuild, or taken out
  // when it names another index class.
  DescriptorMatch matchDescriptor(int32_t aOffset, int32_t aWhich, const CNeoIndexDesc& desc);
  // Sets descriptor aWhich from the description with a freshly built tree
  // (nil when the class and its sharers have no objects); a descriptor
  // added at the end raises limit.
  void installIndexTree(int32_t aOffset, int32_t aWhich, NeoID classID, const CNeoIndexDesc& desc, CNeoNode* root,
                        int32_t& limit);
  // Drops the trees of descriptors from `registered` up to limit and cuts
  // the entry's descriptors to the registered count; true when anything
  // changed.
  bool dropUnregisteredIndexes(int32_t aOffset, int32_t registered, int32_t limit);
  // Stores a new root in an entry slot (subclass root or index root): an
  // empty root, unless kept, leaves the file and memory and clears the slot.
  void storeRoot(CNeoNode*& slot, NeoMark& mark, CNeoNode* aRoot, bool keepEmpty);
  // The entry slot (subclass root or index root) holding a child.
  bool findChildSlot(const CNeoPersist* child, CNeoNode**& slot, NeoMark*& mark, CNeoIndexDescriptor*& descriptor);
};

// Gives a new node file space; a failure drops the node and passes on.
template <class Node>
Node* NeoWithFileSpace(Node* node) {
  try {
    node->addToFile();
  } catch (...) {
    node->fParent = nullptr;
    node->decRefCnt();
    throw;
  }
  return node;
}
