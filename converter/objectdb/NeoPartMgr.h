// Part lists: an ordered set of persistent objects (the parts) that belongs
// to one persistent object (the container), kept as a B-tree of its own
// whose leaf class is normally CNeoIDList.
//
//   ENeoPartMgr           the manager of one list, embedded in its container;
//                         the container is marked changed whenever the
//                         manager's stored fields change.
//   CNeoPartMgr (10)      a persistent object made of a manager whose
//                         container is the object itself.
//   CNeoPartListIterator  walks a part list and hands out the parts.
//   CNeoIDListIterator    walks an ID list and also answers the IDs.
//
// Stored fields of a manager, after the container's own fields (big-endian
// longs): count ('NPTc'), mark of the list's root node, 0 when none
// ('NPTm'), list class ID ('NPTl'), part class ID ('NPTo'): 16 bytes.
// A CNeoPartMgr record is the persistent header and these fields: 22 bytes
// (18 without versions).
//
// The manager holds one reference on its list's root while it is loaded.
#pragma once

#include "converter/objectdb/NeoIDList.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoPersistMA.h"

class CNeoDatabase;
class CNeoPartListIterator;

constexpr NeoID kNeoPartMgrID = 10;

class ENeoPartMgr {
 public:
  ENeoPartMgr(CNeoPersist* container, NeoID listClassID, NeoID partClassID);
  ENeoPartMgr(const ENeoPartMgr&) = delete;
  ENeoPartMgr& operator=(const ENeoPartMgr&) = delete;
  virtual ~ENeoPartMgr();

  virtual void resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat);
  virtual void verify();

  // The list's root: the loaded one, else the stored one loaded, else (with
  // create) a new empty leaf; nil when there is none.
  CNeoNode* getList(bool create);
  // Records a new root of the list (nil: the list emptied itself).
  void replaceRoot(CNeoNode* oldRoot, CNeoNode* newRoot);
  // Enters the object unless it is a part already.
  void addPart(CNeoPersist* object);
  void removePart(CNeoPersist* object);
  // Drops the whole list (its records too); the parts stay.
  void clear();
  // A new iterator over the parts that the select accepts, positioned on the
  // first; the caller deletes it.
  CNeoPartListIterator* newIterator(CNeoSelect* select, bool forward);
  CNeoPersist* doUntil(NeoNodeCallback function, void* data);

  bool commit(CNeoStream* stream, bool force, bool allowMove, bool deep);
  void addToFile();
  void removeFromFile();
  bool revert();
  // Takes over the other manager's list and count; the other is left empty.
  void copyState(ENeoPartMgr& other);
  bool isPurgeable(int32_t amount);
  // Purges the loaded list; true when no list stays in memory.
  bool purge(int32_t& amount);
  void readObject(CNeoStream& stream);
  void writeObject(CNeoStream& stream);
  static int32_t getFileLength() { return 16; }
  NeoID getPartClass() const { return fPartClassID; }
  int32_t getCount() const { return fCount; }
  bool setChangingID(bool changing);
  void containerChanged();
  // The container lets go of a child that is going away.
  void releaseList(CNeoPersist* child);
  // One entry left the list (newRoot: the list's new root, or nil).
  void partRemoved(CNeoNode* newRoot);

  bool fChangingID = false;
  NeoID fPartClassID;
  int32_t fCount = 0;
  NeoMark fMark = 0;
  NeoID fListClassID;
  CNeoNode* fList = nullptr;
  CNeoPersist* fContainer;
  CNeoDatabase* fDatabase = nullptr;

 private:
  // The object's entry in the list: its leaf and offset; true when found.
  bool findPart(CNeoNode* root, CNeoPersist* object, CNeoNode*& leaf, int16_t& offset);
  // Enters (add) or removes the object's entry; false when it already is
  // (or is not) a part. A new root of the list goes to newRoot.
  bool editPart(CNeoPersist* object, bool add, CNeoNode*& newRoot);
  void dropList();
};

class CNeoPartMgr : public CNeoPersistMA {
  CL_DECLARE_CLASS(CNeoPartMgr, CNeoPersistMA)

 public:
  CNeoPartMgr(NeoID listClassID = kNeoIDListID, NeoID partClassID = kNeoPersistID);
  CNeoPartMgr(const CNeoPartMgr&) = delete;
  CNeoPartMgr& operator=(const CNeoPartMgr&) = delete;
  static CNeoPersist* getOne();

  NeoID getClassID() const override { return kNeoPartMgrID; }
  int32_t getFileLength() const override { return CNeoPersistMA::getFileLength() + ENeoPartMgr::getFileLength(); }
  bool commit(CNeoStream* stream, bool force, bool allowMove, bool deep) override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  void releaseChild(CNeoPersist* child) override;
  void replaceChild(CNeoPersist* oldChild, CNeoPersist* newChild) override;
  void addToFile() override;
  void removeFromFile() override;
  bool revert() override;
  // In the file, the list keeps its records while the ID changes.
  void setID(NeoID newID) override;
  void copyState(const CNeoPersist& other) override;
  NeoMark resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) override;
  bool isPurgeable(int32_t amount) const override;
  bool purge(int32_t& amount) override;
  NeoID verify(uint32_t size) override;

  ENeoPartMgr& parts() { return fParts; }

 private:
  ENeoPartMgr fParts;
};

class CNeoPartListIterator : public CNeoIteratorMA {
 public:
  // `owner` receives the objects inserted through the iterator (nil: none).
  CNeoPartListIterator(CNeoDatabase* database, NeoID listClassID, CNeoNode* listRoot, CNeoSelect* select,
                       bool forward, NeoID partClassID, ENeoPartMgr* owner, bool resetNow);
  // The factory: an unpositioned forward iterator with no database, list,
  // select or owner, list class 0 and part class kNeoPartMgrID.
  static CNeoPartListIterator* getOne();

  OSType getType() const override { return FourCharCode("Iprt"); }
  // Hands the next object out and answers whether there was one.
  bool More() override;
  // Adds the object to the owner's list (first to the database when the
  // list is in the file and the object is not).
  CNeoNode* insert(CNeoPersist* object) override;
  bool step(int16_t direction) override;
  CNeoPersist* currentObject() override;
  CNeoPersist* doUntil(NeoNodeCallback function, void* data) override;
  bool move(int32_t n) override;
  CNeoPersist* nextObject() override;
  CNeoPersist* previousObject() override;
  // Removes the current entry from the list; the manager of the list (when
  // the iterator knows it) records a new root and counts one part less.
  CNeoNode* remove() override;
  void reset() override;

  bool isPositioned() const { return fPositioned; }
  // The manager whose list the iterator walks.
  void setManager(ENeoPartMgr* manager) { fManager = manager; }

  NeoID fPartClassID;
  NeoID fListClassID;
  ENeoPartMgr* fOwner;

 protected:
  // Runs `work` with the part class and the list class as the class-wide
  // object and tree classes.
  template <class Work>
  auto inClasses(Work&& work) -> decltype(work());

  bool fPositioned = false;
  ENeoPartMgr* fManager = nullptr;
};

class CNeoIDListIterator : public CNeoPartListIterator {
 public:
  CNeoIDListIterator(CNeoDatabase* database, CNeoNode* listRoot, CNeoSelect* select, bool forward, NeoID partClassID);

  // The current ID, or 0 when not standing on an entry.
  NeoID currentID();
  NeoID nextID();
  NeoID previousID();
};
