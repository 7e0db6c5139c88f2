// The containers Kestrix exports to the desktop application's other native
// modules: a cursor-based doubly linked list (`Linker`, with the instances
// `LinkedList<MString>`, which owns copies of its strings, and
// `pLinkedList<HashCntr>`, which owns the pairs put into it), the key/data
// pair `HashCntr`, and the chained hash table `MHashTable<MString, MString>`.
//
// Cursor states of a list: on a node (cursor set); off left (cursor and
// previous both null); off right (cursor null, previous set). An empty list
// counts as both off left and off right.
//
// Misuse (an insert off the wrong end, access with no current node, an empty
// key) is reported through krnTerminate and leaves the container intact.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/krnLib/KrnExport.h"
#include "core/krnLib/MString.h"

class KRN_EXPORT Linker {
 public:
  struct Node {
    Node* next;
    Node* prev;
    void* datum;
  };

  Linker();
  Linker(const Linker&) = delete;
  Linker& operator=(const Linker&) = delete;
  // A derived list clears itself: deleting the data needs its deleteDatum.
  virtual ~Linker();
  virtual const char* className() const;
  // True when `name` is the very pointer className returns.
  virtual bool isA(const char* name) const;
  virtual void toHead();
  virtual void toTail();
  virtual bool atTail() const;
  virtual bool atHead() const;
  virtual void deleteDatum(void* datum) = 0;

  void next();
  void prev();
  bool isEmpty() const { return fHead == nullptr; }
  int32_t count() const;
  bool offLeft() const { return !fCursor && !fPrevious; }
  bool offRight() const { return !fCursor && (fPrevious || !fHead); }
  // Removes the current element, deleting its datum.
  void remove();
  // Removes every element, deleting every datum.
  void clear();
  int32_t changeStatus() const { return fChange; }

 protected:
  // False (after a report) when the cursor's state refuses the insert; the
  // datum was then not taken.
  bool insertRightDatum(void* datum);
  bool insertLeftDatum(void* datum);
  bool insertAtEndDatum(void* datum);
  // False (after a report) when there is no current node.
  bool replaceDatum(void* datum);
  void* itemDatum() const;
  void* unlinkDatum();
  void* unlinkNode();
  const Node* head() const { return fHead; }
  Node* cursorNode() const { return fCursor; }
  void placeCursor(Node* node) {
    fCursor = node;
    fPrevious = node ? node->prev : nullptr;
  }
  // Takes the node at the cursor out of the list without freeing it.
  void detach(Node* node);

 private:
  Node* fHead;
  Node* fTail;
  Node* fCursor;
  Node* fPrevious;
  Node* fSavedNode;  // no operation sets the saved position; removing its node clears it
  Node* fSavedPrevious;
  int32_t fChange;
};

template <class T>
class KRN_EXPORT LinkedList : public Linker {
 public:
  LinkedList();
  LinkedList(const LinkedList& other);
  ~LinkedList() override;
  LinkedList& operator=(const LinkedList& other);

  void deleteDatum(void* datum) override;
  // True when both lists share their head node.
  virtual bool same(const LinkedList& other) const;

  void insertLeft(const T& s);
  void insertLeft(const T* s);
  void insertRight(const T& s);
  void insertRight(const T* s);
  void insertAtEnd(const T& s);
  void insertAtEnd(const T* s);
  void replace(const T& s);
  void replace(const T* s);
  // The list's own string at the cursor, or null (after a report).
  T* item() const;
  // Hands the current string over to the caller, or null (after a report).
  T* unlink();

  LinkedList deepCopy() const;
  void deepCopy(const LinkedList& other);
  bool operator==(const LinkedList& other) const;
  bool operator!=(const LinkedList& other) const { return !(*this == other); }
  // True when an equal string is in the list; the cursor is then on it.
  bool member(const T& s);
};

// A key/data pair of strings; it owns both.
class KRN_EXPORT HashCntr {
 public:
  HashCntr();
  HashCntr(MString* key, MString* data);
  HashCntr(const HashCntr&) = delete;
  HashCntr& operator=(const HashCntr&) = delete;
  virtual ~HashCntr();

  bool operator==(const HashCntr& other) const;
  bool operator!=(const HashCntr& other) const { return !(*this == other); }
  MString* key() const { return fKey; }
  MString* data() const { return fData; }
  // Set the pointers without deleting the old strings.
  void key(MString* key) { fKey = key; }
  void data(MString* data) { fData = data; }
  MString* unlinkKey();
  MString* unlinkData();
  // Deletes the old data string and keeps the new one.
  void replaceData(MString* data);

 private:
  MString* fKey;
  MString* fData;
};

KRN_EXPORT std::ostream& operator<<(std::ostream& out, const HashCntr& pair);

template <class T>
class KRN_EXPORT pLinkedList : public Linker {
 public:
  pLinkedList();
  ~pLinkedList() override;

  void deleteDatum(void* datum) override;
  virtual bool same(const pLinkedList& other) const;

  // The list owns the pair from then on; a pair whose insert or replace is
  // refused (after the report) is deleted.
  void insertLeft(T* pair);
  void insertRight(T* pair);
  void insertAtEnd(T* pair);
  void replace(T* pair);
  T* item() const;
  T* unlink();

  // True when a pair with equal key and data is in the list; the cursor is
  // then on it.
  bool member(const T& pair);
  bool operator==(const pLinkedList& other) const;
  bool operator!=(const pLinkedList& other) const { return !(*this == other); }
  // Moves every pair of `a` that `b` does not hold to the end of this list;
  // then a, b and this list are moved to their heads.
  pLinkedList& listDiff(pLinkedList& a, pLinkedList& b);
};

// The smallest prime at least n.
int32_t nextPrime(int32_t n);

// Status codes of the hash table.
enum : int32_t {
  kHashOk = 1,          // constructed, emptied or inserted
  kHashFound = 2,       // found by item
  kHashDeleted = 3,
  kHashReplaced = 4,
  kHashDuplicate = -2,  // key already present on insert
  kHashNotFound = -3,   // key absent on delete, replace or item
};

// A chained hash table of string keys and string data. Bucket of a key:
// hashCode of the key modulo the bucket count (always a prime, at least 29).
// The table grows when an insert would take the entries above 80% of the
// buckets. Each bucket is a chain of list nodes (head and tail), each holding
// a pair, in the order the pairs were appended.
template <class K, class D>
class KRN_EXPORT MHashTable {
 public:
  MHashTable();
  explicit MHashTable(int32_t size);
  MHashTable(const MHashTable&) = delete;
  MHashTable& operator=(const MHashTable&) = delete;
  virtual ~MHashTable();
  virtual void dump(const char* title, int32_t indent, std::ostream& out) const;
  virtual void stats(const char* title, int32_t indent, std::ostream& out) const;

  void newTable(int32_t size);
  // Takes `data` when the key is absent; a present key leaves it the caller's.
  void insertElement(const K& key, D* data);
  void deleteElement(const K& key);
  // Takes `data` when the key is present, deleting the old data.
  void replaceData(const K& key, D* data);
  // The table's own data of the key, or null.
  D* item(const K& key);
  bool keyExists(const K& key) const;
  bool empty() const { return fEntries == 0; }
  int32_t length() const { return fEntries; }
  int32_t status() const { return fStatus; }
  int32_t bucketCount() const { return fCount; }
  int32_t resizeCount() const { return fResizes; }
  void wipeOut();
  // Copies of every key, bucket by bucket and head to tail within a bucket,
  // owned by the table until the next currentKeys, newTable or destruction;
  // null when there are no entries.
  K* currentKeys();
  int32_t keySize() const { return fKeyCount; }
  bool same(const MHashTable& other) const { return fBuckets == other.fBuckets; }
  bool operator==(const MHashTable& other) const;
  bool operator!=(const MHashTable& other) const { return !(*this == other); }

 private:
  struct Chain {
    Linker::Node* head = nullptr;
    Linker::Node* tail = nullptr;
    void append(Linker::Node* n) {
      n->next = nullptr;
      n->prev = tail;
      (tail ? tail->next : head) = n;
      tail = n;
    }
    void unlink(Linker::Node* n) {
      (n->prev ? n->prev->next : head) = n->next;
      (n->next ? n->next->prev : tail) = n->prev;
    }
    // Deletes every pair and node.
    void clear();
    int32_t count() const;
  };
  void build(int32_t size);
  void release();
  Linker::Node* findNode(const K& key, int32_t hash) const;
  void grow();

  Chain* fBuckets;
  K* fKeys;
  int32_t fKeyCount;
  int32_t fStatus;
  int32_t fCount;
  int32_t fEntries;
  int32_t fResizes;
};

extern template class LinkedList<MString>;
extern template class pLinkedList<HashCntr>;
extern template class MHashTable<MString, MString>;

using StringTable = MHashTable<MString, MString>;
