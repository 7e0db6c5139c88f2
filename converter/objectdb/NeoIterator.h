// Iterators over the B-trees of a database.
//
//   CNeoIterator       walks the entries of one tree in key order, forwards
//                      or backwards, handing out the objects of the entries
//                      its select accepts (2). Sequential walks visit every
//                      entry and skip rejected ones; keyed walks start at
//                      the key and end where the key no longer compares
//                      equal.
//   CNeoIteratorMA     the class library's iteration protocol: Reset stands
//                      before the first entry, so that the next
//                      nextObject (or Advance) hands out the first.
//   CNeoIndexIterator  walks the objects of one persistent class through
//                      the class's indexes, optionally with every subclass
//                      (deep), choosing an index that can serve the select
//                      as a key; in a tree shared by several classes it
//                      filters by class through an AND wrapper of its own.
//
// Done states (fDone): 0 standing on an entry; 1 ran past the end in the
// walk direction; 2 ran past the start; 3 the tree vanished.
//
// An iterator standing on a node holds one reference on it and sits in the
// node's iterator list, so the node can move it when entries move.
#pragma once

#include "converter/objectdb/NeoClassTrace.h"
#include "converter/objectdb/NeoNode.h"
#include "platform/classlib/base/Iterators.h"

class CNeoSelect;
class CNeoAndSelect;
class CNeoDatabase;
class CNeoClass;

class CNeoIterator : public CIterator, public CNeoNodeCursor {
 public:
  CNeoIterator(CNeoDatabase* database, CNeoNode* node, CNeoSelect* select, bool forward, bool resetNow);
  ~CNeoIterator() override;

  // The iterator base's walk: whether it stands on an accepted entry, back
  // to the walk's first accepted entry (reset), on to the next one.
  bool More() override { return isValid(); }
  void Reset() override { reset(); }
  void Advance() override { nextEntry(); }

  virtual OSType getType() const { return FourCharCode("9ter"); }
  virtual CNeoSelect* getSelect() const { return fSelect; }
  virtual void setSelect(CNeoSelect* select) { fSelect = select; }
  // Enters the object after the current entry; answers the node's result.
  virtual CNeoNode* insert(CNeoPersist* object);
  // Moves a deep walk on to the next class; a plain iterator has one tree.
  virtual bool nextClass(bool /*forward*/) { return false; }
  // The current object with one reference for the caller, or nil.
  virtual CNeoPersist* currentObject();
  virtual CNeoPersist* doUntil(NeoNodeCallback function, void* data);
  // Moves n accepted entries in the walk direction (against it when n < 0);
  // true when every step was made.
  virtual bool move(int32_t n);
  virtual bool isValid() { return currentEntry() != nullptr; }
  virtual CNeoPersist* nextObject();
  virtual CNeoPersist* previousObject();
  virtual CNeoNode* remove();
  virtual void reset();
  // One step (direction > 0 ascending); true when it stands on an accepted
  // entry afterwards.
  virtual bool step(int16_t direction);

  // CNeoNodeCursor
  bool leaveEntry() override;
  void setNode(CNeoNode* node, int16_t offset) override;

  void* currentEntry() const;
  bool isForward() const { return fForward; }
  // Positions on the first entry the key leads to in the walk direction:
  // the entry equal to the key, or, for a select whose relation also takes
  // greater (forward) or less (backward) keys, the first such entry.
  void positionAtKey(CNeoNode* root, bool forward);
  void seekMatch(bool forward);

  bool fForward;
  bool fSequential = true;
  bool fMatched = false;
  int32_t fIterNumber;
  CNeoSelect* fSelect;
  CNeoDatabase* fDatabase;

  static int32_t FIterCount;

 protected:
  void* nextEntry();
  void* previousEntry();
  void* moveEntry(int16_t direction, int16_t resumeState);
  void stepOnce(int16_t direction);
  int16_t doneState(int16_t direction) const { return int16_t(((direction > 0) == fForward) ? 1 : 2); }
  bool accepts(int32_t* comparison);
};

class CNeoIteratorMA : public CNeoIterator {
 public:
  using CNeoIterator::CNeoIterator;

  // Back to just before the first accepted entry: the next nextObject
  // hands out the first object.
  void Reset() override;
};

class CNeoIndexIterator : public CNeoIteratorMA {
 public:
  CNeoIndexIterator(CNeoDatabase* database, NeoID classID, CNeoSelect* select, bool deep, bool forward, bool resetNow);
  ~CNeoIndexIterator() override;

  OSType getType() const override { return FourCharCode("Indx"); }
  CNeoSelect* getSelect() const override;
  void setSelect(CNeoSelect* select) override;
  CNeoNode* insert(CNeoPersist* object) override;
  bool nextClass(bool forward) override;
  CNeoPersist* currentObject() override;
  CNeoPersist* doUntil(NeoNodeCallback function, void* data) override;
  bool move(int32_t n) override;
  CNeoPersist* nextObject() override;
  CNeoPersist* previousObject() override;
  CNeoNode* remove() override;
  void reset() override;
  bool step(int16_t direction) override;

  // Keeps objects of other classes out of a shared index (0: no filter).
  void setClassFilter(NeoID classID);
  NeoID getFilterClassID() const;
  void addIndexOwner(NeoID ownerID);
  // The class-table callback that enters a subclass during a deep walk.
  static intptr_t enterSubclass(CNeoClass* node, int32_t offset, NeoID parentClassID, void* data);

  NeoID fClassID;
  bool fDeep;
  CNeoClassTrace fTrace;
  CNeoIndexList* fIndexList = nullptr;
  bool fStartForward;
  CNeoAndSelect* fOwnSelect = nullptr;
  NeoID fIndexOwnerID = 0;
  NeoID fIndexClassID = 0;
  bool fDeepWalk;  // deep as constructed (fDeep is cleared while resetting)

 private:
  template <class Work>
  auto inContext(Work&& work) -> decltype(work());
  // The current entry's object, inside a context already entered.
  CNeoPersist* objectInContext();
};

// What the class table's positioning callback receives.
struct CNeoPositionData {
  CNeoIndexIterator* fIterator;
  bool fForward;
};
