// The free-space list: file space for records is handed out in extents
// (a start mark and a length, a multiple of 8). Allocation is first fit in
// ascending mark order; a released extent is merged with free neighbours,
// or cut off the file when it reaches the end. The list is a B-tree of
// CNeoFreeList leaves (class 5) and inner nodes, stored in the file; the
// database header names its root.
//
// Leaf record, after the node header (object header and the 2-byte count):
//
//   offset (after the count)  size  field
//   8 * i                     4     entry i mark, big-endian
//   8 * i + 4                 4     entry i length, big-endian
//
// Only the counted entries are written; the record is sized for all 32
// (264 bytes, 260 without versions). Entries are in ascending mark order
// across the whole tree, and no two free extents touch (they are always
// merged). Entries read from a file are checked: each lies inside the file
// behind the header, is a non-empty multiple of 8, and follows the one
// before it with a gap.
#pragma once

#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/NeoSelect.h"

#include <memory>

class CNeoFileSpace;

class CNeoFreeList : public CNeoNode {
  CL_DECLARE_CLASS(CNeoFreeList, CNeoNode)

 public:
  struct Entry {
    NeoMark fMark;    // first byte of the free extent
    int32_t fLength;  // its length, a multiple of 8
  };

  CNeoFreeList();

  // File space for length bytes in the current file space; 0 for length 0.
  static NeoMark allocate(int32_t length);
  // A free extent taken from the list, first fit (below aBefore when it is
  // not 0), or 0.
  static NeoMark allocateFrom(int32_t length, NeoMark aBefore);
  // Gives an extent back.
  static void release(NeoMark mark, int32_t length);

  static int32_t roundLength(int32_t length) { return (length + 7) & ~7; }
  static CNeoPersist* getOne();

  NeoID getClassID() const override { return kNeoFreeListID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  // Locates the released extent of a CNeoFreeSpaceSelect in this leaf: 4
  // (before the first entry, not touching), 1 (after the last, not
  // touching), or 2 when the leaf has merged, inserted, cut or deferred the
  // extent itself.
  CNeoNode* findEntry(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) override;
  int32_t getEntrySize() const override { return int32_t(sizeof(Entry)); }

  Entry fEntry[kNeoDefaultNodeEntryCount] = {};

 private:
  void checkEntries(uint32_t size) const;
  // The steps of findEntry once it knows where the extent goes.
  // The free entry on the far side of the extent from entry `mid` (before:
  // the one ahead of it), in this leaf or the next one over, or nil.
  CNeoFreeList* farNeighbour(int16_t mid, bool before, int16_t& neighbour);
  // Merges the extent into entry `mid`, which it touches (before: the
  // extent ends where the entry starts), with the far neighbour when that
  // touches too; cut off when the merged space ends the file, deferred when
  // a leaf is busy.
  void mergeExtent(CNeoFileSpace& database, int16_t mid, NeoMark mark, int32_t length, bool before, int16_t* offset);
  // Inserts an extent that touches no free entry at `place`; cut off when
  // it ends the file, deferred when the leaf is busy.
  void insertExtent(CNeoFileSpace& database, int16_t place, NeoMark mark, int32_t length, int16_t* offset);
};

// The key with which a released extent is located: 'mark' and 'plen'.
class CNeoFreeSpaceSelect : public CNeoComplexSelect {
 public:
  CNeoFreeSpaceSelect(NeoMark mark, int32_t length);
  ~CNeoFreeSpaceSelect() override;

  NeoMark getMark() const;
  int32_t getLength() const;
};

// A deferred job that the application runs once at idle time and then
// deletes.
class CNeoChore {
 public:
  CNeoChore() = default;
  CNeoChore(const CNeoChore&) = delete;
  CNeoChore& operator=(const CNeoChore&) = delete;
  virtual ~CNeoChore() = default;
  virtual void doChore() = 0;
};

// Where chores go: the application adapter installs its chore list here.
class CNeoChoreList {
 public:
  virtual ~CNeoChoreList() = default;
  // Takes over the chore.
  virtual void addChore(CNeoChore* chore) = 0;
};
extern CNeoChoreList* gNeoChoreList;

// A release of file space that met a busy node, performed at idle time; it
// is dropped (does nothing) once the opening of the file it was made in has
// closed.
class CNeoFreeSpace : public CNeoChore {
 public:
  CNeoFreeSpace(CNeoFileSpace* database, NeoMark mark, int32_t length);
  void doChore() override;
  static void schedule(CNeoFileSpace* database, NeoMark mark, int32_t length);

  CNeoFileSpace* fDatabase;
  std::weak_ptr<const char> fOpening;
  NeoMark fMark;
  int32_t fLength;
};
