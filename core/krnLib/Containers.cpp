/*
 * Implements a doubly linked list with a cursor, two typed lists on top of it, a pair of strings,
 * and a hash table whose buckets are chains of the same nodes. Linker moves untyped data pointers
 * and knows nothing of their type; the typed lists cast them and supply deleteDatum. LinkedList
 * stores copies of what it is given, while pLinkedList and the hash table take over the caller's
 * pointers. The hash table links its nodes through its own Chain and wraps each key and data
 * string in a HashCntr, whose destructor frees both.
 */
#include "core/krnLib/Containers.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "core/krnLib/KrnTerminate.h"

namespace {

// isA compares pointers, so the address of this array identifies the class; the same text stored
// elsewhere does not match.
const char kLinkerName[] = "Linker";

// Byte equality of two strings, a missing text reading as empty.
bool sameBytes(const MString* a, const MString* b) {
  const char* x = a && a->c_str() ? a->c_str() : "";
  const char* y = b && b->c_str() ? b->c_str() : "";
  return std::strcmp(x, y) == 0;
}

}  // namespace

// --- Linker

Linker::Linker()
    : fHead(nullptr), fTail(nullptr), fCursor(nullptr), fPrevious(nullptr), fSavedNode(nullptr),
      fSavedPrevious(nullptr), fChange(0) {}

Linker::~Linker() {
  // Nodes left here belong to a list whose derived destructor has already
  // deleted their data; only the nodes are freed.
  for (Node* n = fHead; n;) {
    Node* next = n->next;
    delete n;
    n = next;
  }
}

const char* Linker::className() const { return kLinkerName; }

bool Linker::isA(const char* name) const { return name == className(); }

void Linker::toHead() {
  fCursor = fHead;
  fPrevious = nullptr;
}

void Linker::toTail() {
  fCursor = fTail;
  fPrevious = fTail ? fTail->prev : nullptr;
}

bool Linker::atTail() const { return fCursor && fCursor == fTail; }

bool Linker::atHead() const { return fCursor && fCursor == fHead; }

// From off left the cursor enters at the head. Stepping past the tail leaves the cursor null and
// the previous pointer on the tail, which is the off right state, and further calls stay there.
void Linker::next() {
  if (offLeft()) {
    fCursor = fHead;
    return;
  }
  if (!fCursor) return;  // off right
  fPrevious = fCursor;
  fCursor = fCursor->next;
}

// In a list A, B the pair (cursor, previous) runs from off right as (null, B), (B, A), (A, null),
// (null, null). The last is off left, where further calls do nothing.
void Linker::prev() {
  if (offLeft()) return;
  fCursor = fPrevious;
  fPrevious = fPrevious ? fPrevious->prev : nullptr;
}

int32_t Linker::count() const {
  int32_t n = 0;
  for (const Node* p = fHead; p; p = p->next) ++n;
  return n;
}

bool Linker::insertRightDatum(void* datum) {
  if (!fCursor && fPrevious) {
    KRN_REPORT("insertRight: offRight in non-empty list");
    return false;
  }
  fChange = 0;
  // The cursor stays off left after this insert, so repeated calls build the list in reverse:
  // inserting A and then B gives B, A.
  if (!fCursor) {  // off left or empty: in front of the head
    Node* n = new Node{fHead, nullptr, datum};
    if (fHead) fHead->prev = n;
    fHead = n;
    if (!fTail) fTail = n;
    return true;
  }
  Node* n = new Node{fCursor->next, fCursor, datum};
  if (fCursor->next) fCursor->next->prev = n;
  fCursor->next = n;
  if (fTail == fCursor) fTail = n;
  return true;
}

bool Linker::insertLeftDatum(void* datum) {
  if (!fCursor && !fPrevious && fHead) {
    KRN_REPORT("insertLeft: offLeft in a non-empty list");
    return false;
  }
  fChange = 0;
  // With the previous pointer on the new tail the list is off right, even if it was empty before,
  // so repeated calls append in order.
  if (!fCursor) {  // off right or empty: after the tail, cursor stays off right
    Node* n = new Node{nullptr, fTail, datum};
    if (fTail) fTail->next = n;
    fTail = n;
    if (!fHead) fHead = n;
    fPrevious = n;
    return true;
  }
  Node* n = new Node{fCursor, fCursor->prev, datum};
  if (fCursor->prev) fCursor->prev->next = n;
  fCursor->prev = n;
  if (fHead == fCursor) fHead = n;
  // The cursor stays on its node, whose left neighbour is now the new one; prev relies on the
  // previous pointer following that change.
  fPrevious = n;
  return true;
}

bool Linker::insertAtEndDatum(void* datum) {
  // Moving off right first makes insertLeftDatum append. It cannot refuse here: a non-empty list
  // has a tail for the previous pointer, and an empty list is accepted as it is. The caller's
  // cursor position is lost.
  fCursor = nullptr;
  fPrevious = fTail;
  return insertLeftDatum(datum);
}

bool Linker::replaceDatum(void* datum) {
  if (!fCursor) {
    KRN_REPORT("Replace: Cursor points to 0");
    return false;
  }
  fChange = 0;
  deleteDatum(fCursor->datum);
  fCursor->datum = datum;
  return true;
}

void* Linker::itemDatum() const {
  if (!fCursor) {
    KRN_REPORT("Item: Attempted access through null pointer.");
    return nullptr;
  }
  return fCursor->datum;
}

// Leaves the cursor and previous pointer alone, so the caller must move them off the node first,
// as unlinkNode does.
void Linker::detach(Node* node) {
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (fHead == node) fHead = node->next;
  if (fTail == node) fTail = node->prev;
  if (fSavedNode == node) fSavedNode = fSavedPrevious = nullptr;
  node->next = node->prev = nullptr;
}

void* Linker::unlinkNode() {
  if (!fCursor) {
    KRN_REPORT("unlinkNode: Unlink with NULL node.");
    return nullptr;
  }
  Node* node = fCursor;
  // Both neighbours are read before detach clears the node's links. The cursor lands on the
  // following node; removing the tail leaves the list off right, and removing the only node leaves
  // it empty.
  fCursor = node->next;
  fPrevious = node->prev;
  detach(node);
  void* datum = node->datum;
  delete node;
  fChange = 0;
  return datum;
}

void* Linker::unlinkDatum() {
  // With no current node this reports, and unlinkNode then reports again and returns null.
  if (!fCursor) KRN_REPORT("Unlink: Unlink with NULL node pointer.");
  return unlinkNode();
}

void Linker::remove() {
  // Gives the same two reports as unlinkDatum, but returns before deleteDatum could be handed a
  // null datum.
  if (!fCursor) {
    KRN_REPORT("Unlink: Unlink with NULL node pointer.");
    KRN_REPORT("unlinkNode: Unlink with NULL node.");
    return;
  }
  deleteDatum(unlinkNode());
}

void Linker::clear() {
  for (Node* n = fHead; n;) {
    Node* next = n->next;
    deleteDatum(n->datum);
    delete n;
    n = next;
  }
  fHead = fTail = fCursor = fPrevious = fSavedNode = fSavedPrevious = nullptr;
  fChange = 0;
}

// --- LinkedList

template <class T>
LinkedList<T>::LinkedList() = default;

template <class T>
LinkedList<T>::LinkedList(const LinkedList& other) : Linker() {
  // The source is walked by its nodes, so its cursor does not move. The copy starts with its
  // cursor on the head, whatever the source's position was.
  for (const Node* n = other.head(); n; n = n->next) insertAtEndDatum(new T(*static_cast<T*>(n->datum)));
  toHead();
}

template <class T>
LinkedList<T>::~LinkedList() {
  // The data must be deleted here, while deleteDatum still resolves to this class; in the base
  // destructor it would be pure virtual.
  clear();
}

template <class T>
LinkedList<T>& LinkedList<T>::operator=(const LinkedList& other) {
  deepCopy(other);
  return *this;
}

template <class T>
void LinkedList<T>::deleteDatum(void* datum) {
  delete static_cast<T*>(datum);
}

template <class T>
bool LinkedList<T>::same(const LinkedList& other) const {
  // Lists do not share nodes, so equal heads mean the same list, or two empty ones whose heads are
  // both null.
  return head() == other.head();
}

template <class T>
void LinkedList<T>::insertLeft(const T& s) {
  T* copy = new T(s);
  // A refused insert has not taken the copy, so it is freed here; the other copying inserts and
  // replace follow the same rule.
  if (!insertLeftDatum(copy)) delete copy;
}
template <class T>
void LinkedList<T>::insertLeft(const T* s) {
  // A null pointer is stored as a default-constructed element, so the list holds no null datum
  // from this call.
  insertLeft(s ? *s : T());
}
template <class T>
void LinkedList<T>::insertRight(const T& s) {
  T* copy = new T(s);
  if (!insertRightDatum(copy)) delete copy;
}
template <class T>
void LinkedList<T>::insertRight(const T* s) {
  insertRight(s ? *s : T());
}
template <class T>
void LinkedList<T>::insertAtEnd(const T& s) {
  T* copy = new T(s);
  if (!insertAtEndDatum(copy)) delete copy;
}
template <class T>
void LinkedList<T>::insertAtEnd(const T* s) {
  insertAtEnd(s ? *s : T());
}

template <class T>
void LinkedList<T>::replace(const T& s) {
  // The copy is made before replaceDatum deletes the old element, so s may refer to the very
  // string being replaced.
  T* copy = new T(s);
  if (!replaceDatum(copy)) delete copy;
}
template <class T>
void LinkedList<T>::replace(const T* s) {
  replace(s ? *s : T());
}

template <class T>
T* LinkedList<T>::item() const {
  return static_cast<T*>(itemDatum());
}

template <class T>
T* LinkedList<T>::unlink() {
  return static_cast<T*>(unlinkDatum());
}

template <class T>
LinkedList<T> LinkedList<T>::deepCopy() const {
  return LinkedList(*this);
}

template <class T>
void LinkedList<T>::deepCopy(const LinkedList& other) {
  // Without this test, assigning a list to itself would clear the source before it is copied.
  if (same(other)) return;
  clear();
  for (const Node* n = other.head(); n; n = n->next) insertAtEndDatum(new T(*static_cast<T*>(n->datum)));
  toHead();
}

// Compares the elements in order by their text; cursor positions play no part, and a string
// without text equals an empty one.
template <class T>
bool LinkedList<T>::operator==(const LinkedList& other) const {
  if (count() != other.count()) return false;
  if (same(other)) return true;
  for (const Node *a = head(), *b = other.head(); a && b; a = a->next, b = b->next) {
    if (!sameBytes(static_cast<const T*>(a->datum), static_cast<const T*>(b->datum))) return false;
  }
  return true;
}

// Finds the first match from the head. When nothing matches, the cursor stays where it was.
template <class T>
bool LinkedList<T>::member(const T& s) {
  for (const Node* n = head(); n; n = n->next) {
    if (sameBytes(static_cast<const T*>(n->datum), &s)) {
      placeCursor(const_cast<Node*>(n));
      return true;
    }
  }
  return false;
}

// --- HashCntr

HashCntr::HashCntr() : fKey(nullptr), fData(nullptr) {}

HashCntr::HashCntr(MString* key, MString* data) : fKey(key), fData(data) {}

HashCntr::~HashCntr() {
  delete fKey;
  delete fData;
}

bool HashCntr::operator==(const HashCntr& other) const {
  return sameBytes(fKey, other.fKey) && sameBytes(fData, other.fData);
}

MString* HashCntr::unlinkKey() {
  MString* k = fKey;
  fKey = nullptr;
  return k;
}

MString* HashCntr::unlinkData() {
  MString* d = fData;
  fData = nullptr;
  return d;
}

void HashCntr::replaceData(MString* data) {
  // Handing back the pointer already held must not delete the string that is to be kept.
  if (data == fData) return;
  delete fData;
  fData = data;
}

std::ostream& operator<<(std::ostream& out, const HashCntr& pair) {
  if (pair.key()) out << *pair.key();
  out << '\n';
  if (pair.data()) out << *pair.data();
  return out;
}

// --- pLinkedList

template <class T>
pLinkedList<T>::pLinkedList() = default;

template <class T>
pLinkedList<T>::~pLinkedList() {
  clear();
}

template <class T>
void pLinkedList<T>::deleteDatum(void* datum) {
  delete static_cast<T*>(datum);
}

template <class T>
bool pLinkedList<T>::same(const pLinkedList& other) const {
  return head() == other.head();
}

template <class T>
void pLinkedList<T>::insertLeft(T* pair) {
  if (!insertLeftDatum(pair)) delete pair;
}
template <class T>
void pLinkedList<T>::insertRight(T* pair) {
  if (!insertRightDatum(pair)) delete pair;
}
template <class T>
void pLinkedList<T>::insertAtEnd(T* pair) {
  if (!insertAtEndDatum(pair)) delete pair;
}
template <class T>
void pLinkedList<T>::replace(T* pair) {
  if (!replaceDatum(pair)) delete pair;
}
template <class T>
T* pLinkedList<T>::item() const {
  return static_cast<T*>(itemDatum());
}
template <class T>
T* pLinkedList<T>::unlink() {
  return static_cast<T*>(unlinkDatum());
}

template <class T>
bool pLinkedList<T>::member(const T& pair) {
  for (const Node* n = head(); n; n = n->next) {
    if (*static_cast<const T*>(n->datum) == pair) {
      placeCursor(const_cast<Node*>(n));
      return true;
    }
  }
  return false;
}

template <class T>
bool pLinkedList<T>::operator==(const pLinkedList& other) const {
  if (count() != other.count()) return false;
  if (same(other)) return true;
  for (const Node *a = head(), *b = other.head(); a && b; a = a->next, b = b->next) {
    if (*static_cast<const T*>(a->datum) != *static_cast<const T*>(b->datum)) return false;
  }
  return true;
}

// Pairs are moved by pointer, not copied. With a holding 1, 2, 3 and b holding 2, this list gains
// 1 and 3 and a keeps 2. Nothing moves when a is this list, or when a and b are the same list.
template <class T>
pLinkedList<T>& pLinkedList<T>::listDiff(pLinkedList& a, pLinkedList& b) {
  if (&a != this) {
    a.toHead();
    while (a.cursorNode()) {
      T* pair = static_cast<T*>(a.cursorNode()->datum);
      // member moves b's cursor to the first match. If b were also a, a repeated pair would send
      // the loop's own cursor back and it would not end, so that case skips the search.
      if (&b != &a && b.member(*pair)) {
        a.next();
      } else if (&b == &a) {
        a.next();
      } else {
        // unlinkNode has already advanced a's cursor to the next pair, so a call to next here
        // would skip one.
        insertAtEndDatum(a.unlinkNode());
      }
    }
  }
  a.toHead();
  b.toHead();
  toHead();
  return *this;
}

// --- nextPrime

namespace {

bool isPrime(int64_t n) {
  if (n <= 1) return false;
  if (n == 2) return true;
  if (n % 2 == 0) return false;
  // The odd numbers left below 9 are 3, 5 and 7, all prime.
  if (n < 9) return true;
  for (int64_t d = 3; d * d <= n; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

}  // namespace

int32_t nextPrime(int32_t n) {
  // The search runs in 64 bits so the increment cannot overflow. INT32_MAX is itself prime, so a
  // start within 32 bits ends there at the latest.
  int64_t p = std::max<int64_t>(n, 2);
  while (!isPrime(p)) ++p;
  return p > INT32_MAX ? INT32_MAX : int32_t(p);
}

// --- MHashTable

namespace {
const MString* keyOf(const Linker::Node* n) { return static_cast<const HashCntr*>(n->datum)->key(); }
const char* textOf(const MString* s) { return s && s->c_str() ? s->c_str() : ""; }
}  // namespace

template <class K, class D>
void MHashTable<K, D>::Chain::clear() {
  for (Linker::Node* n = head; n;) {
    Linker::Node* next = n->next;
    // Deleting the pair also deletes its key and data strings; the node itself holds only a
    // pointer to the pair.
    delete static_cast<HashCntr*>(n->datum);
    delete n;
    n = next;
  }
  head = tail = nullptr;
}

template <class K, class D>
int32_t MHashTable<K, D>::Chain::count() const {
  int32_t c = 0;
  for (const Linker::Node* n = head; n; n = n->next) ++c;
  return c;
}

template <class K, class D>
MHashTable<K, D>::MHashTable() : MHashTable(25) {}

template <class K, class D>
MHashTable<K, D>::MHashTable(int32_t size)
    : fBuckets(nullptr), fKeys(nullptr), fKeyCount(0), fStatus(kHashOk), fCount(0), fEntries(0), fResizes(0) {
  build(size);
}

template <class K, class D>
MHashTable<K, D>::~MHashTable() {
  release();
}

template <class K, class D>
void MHashTable<K, D>::build(int32_t size) {
  // A size of 10 is raised to 25 and then to the prime 29; a size of 100 gives 101. The old
  // buckets must be released before this call, since the pointer is overwritten.
  fCount = nextPrime(std::max(size, 25));
  fBuckets = new Chain[size_t(fCount)];
  fEntries = 0;
  fResizes = 0;
  fStatus = kHashOk;
}

template <class K, class D>
void MHashTable<K, D>::release() {
  for (int32_t i = 0; fBuckets && i < fCount; ++i) fBuckets[i].clear();
  delete[] fBuckets;
  // The pointers are cleared so that a second release, or a lookup before the next build, finds no
  // table instead of freed memory.
  fBuckets = nullptr;
  delete[] fKeys;
  fKeys = nullptr;
  fKeyCount = 0;
  fEntries = 0;
}

template <class K, class D>
void MHashTable<K, D>::newTable(int32_t size) {
  release();
  build(size);
}

// The hash must be the key's own hashCode and must not be negative, because its remainder is used
// as an array index. Keys match by exact text.
template <class K, class D>
Linker::Node* MHashTable<K, D>::findNode(const K& key, int32_t hash) const {
  if (!fBuckets) return nullptr;
  const char* k = textOf(&key);
  for (Linker::Node* n = fBuckets[hash % fCount].head; n; n = n->next) {
    const MString* stored = keyOf(n);
    if (stored && std::strcmp(textOf(stored), k) == 0) return n;
  }
  return nullptr;
}

template <class K, class D>
void MHashTable<K, D>::grow() {
  // 29 buckets give 43.5, cut to 43, which is prime; 43 buckets give 64, raised to 67.
  int32_t count = nextPrime(int32_t(fCount * 1.5));
  if (count <= fCount) KRN_REPORT("Resize must create larger hash table.");
  Chain* fresh = new Chain[size_t(count)];
  ++fResizes;
  // Old buckets in index order, each from its head: every pair goes to the
  // end of its new bucket.
  for (int32_t i = 0; i < fCount; ++i) {
    for (Linker::Node* n = fBuckets[i].head; n;) {
      // append overwrites the node's next pointer, so the rest of the old chain must be remembered
      // first.
      Linker::Node* next = n->next;
      const MString* key = keyOf(n);
      fresh[(key ? key->hashCode() : 0) % count].append(n);
      n = next;
    }
  }
  // Frees only the old heads and tails. The nodes now hang in the new buckets, so data pointers
  // obtained from item stay valid across a resize.
  delete[] fBuckets;
  fBuckets = fresh;
  fCount = count;
}

template <class K, class D>
void MHashTable<K, D>::insertElement(const K& key, D* data) {
  if (key.isEmpty()) KRN_REPORT("Insert with empty key value.");
  int32_t hash = key.hashCode();
  // The duplicate test comes before the growth test, so a rejected insert does not resize the
  // table.
  if (findNode(key, hash)) {
    fStatus = kHashDuplicate;
    return;
  }
  // With 29 buckets the limit is 23.2, cut to 23, so the 24th pair makes the table grow first. The
  // bucket index below must be computed after this, since the bucket count may have changed.
  if (fEntries + 1 > int32_t(float(fCount) * 0.8f)) grow();
  fBuckets[hash % fCount].append(new Linker::Node{nullptr, nullptr, new HashCntr(new K(key), data)});
  ++fEntries;
  fStatus = kHashOk;
}

template <class K, class D>
void MHashTable<K, D>::deleteElement(const K& key) {
  if (key.isEmpty()) KRN_REPORT("Delete with empty key.");
  int32_t hash = key.hashCode();
  Linker::Node* n = findNode(key, hash);
  if (!n) {
    fStatus = kHashNotFound;
    return;
  }
  // The chain is relinked through the node's own neighbours, so this must come before the node is
  // deleted. The table does not shrink.
  fBuckets[hash % fCount].unlink(n);
  delete static_cast<HashCntr*>(n->datum);
  delete n;
  --fEntries;
  fStatus = kHashDeleted;
}

template <class K, class D>
void MHashTable<K, D>::replaceData(const K& key, D* data) {
  if (key.isEmpty()) KRN_REPORT("Replace with empty key value.");
  Linker::Node* n = findNode(key, key.hashCode());
  if (!n) {
    fStatus = kHashNotFound;
    return;
  }
  // The pair keeps its node and key, so its place in the chain is unchanged.
  static_cast<HashCntr*>(n->datum)->replaceData(data);
  fStatus = kHashReplaced;
}

template <class K, class D>
D* MHashTable<K, D>::item(const K& key) {
  Linker::Node* n = findNode(key, key.hashCode());
  // A pair may hold null data, so a null result alone does not mean the key is absent; the status
  // tells the two apart.
  fStatus = n ? kHashFound : kHashNotFound;
  return n ? static_cast<HashCntr*>(n->datum)->data() : nullptr;
}

template <class K, class D>
bool MHashTable<K, D>::keyExists(const K& key) const {
  return findNode(key, key.hashCode()) != nullptr;
}

// Unlike newTable, this keeps the bucket array, the resize count and the last array from
// currentKeys.
template <class K, class D>
void MHashTable<K, D>::wipeOut() {
  for (int32_t i = 0; fBuckets && i < fCount; ++i) fBuckets[i].clear();
  fEntries = 0;
  fStatus = kHashOk;
}

template <class K, class D>
K* MHashTable<K, D>::currentKeys() {
  // Each call frees the array handed out before, so a caller must not keep the old pointer. The
  // result is a snapshot: later inserts change length but not keySize.
  delete[] fKeys;
  fKeys = nullptr;
  fKeyCount = fEntries;
  if (fEntries <= 0) return nullptr;
  fKeys = new K[size_t(fEntries)];
  int32_t k = 0;
  for (int32_t i = 0; i < fCount; ++i) {
    for (const Linker::Node* n = fBuckets[i].head; n && k < fEntries; n = n->next) {
      const MString* key = keyOf(n);
      fKeys[k++] = key ? *key : K();
    }
  }
  return fKeys;
}

template <class K, class D>
bool MHashTable<K, D>::operator==(const MHashTable& other) const {
  // Equal bucket counts let one index serve both arrays below. They also make the comparison
  // depend on layout: tables with the same pairs but different sizes are unequal.
  if (fCount != other.fCount || fEntries != other.fEntries) return false;
  if (same(other)) return true;
  for (int32_t i = 0; i < fCount; ++i) {
    const Linker::Node *a = fBuckets[i].head, *b = other.fBuckets[i].head;
    // Pairs are compared in chain order, so the same pairs appended to a bucket in another order
    // count as different.
    for (; a && b; a = a->next, b = b->next) {
      if (*static_cast<const HashCntr*>(a->datum) != *static_cast<const HashCntr*>(b->datum)) return false;
    }
    // A node left over on one side means that chain is longer.
    if (a || b) return false;
  }
  return true;
}

template <class K, class D>
void MHashTable<K, D>::stats(const char* title, int32_t indent, std::ostream& out) const {
  int32_t collisions = 0, longest = 0;
  for (int32_t i = 0; fBuckets && i < fCount; ++i) {
    int32_t n = fBuckets[i].count();
    // A chain of three pairs counts as two collisions, the first being in its rightful place.
    if (n > 1) collisions += n - 1;
    longest = std::max(longest, n);
  }
  std::string pad(size_t(std::max(indent, 0)), ' ');
  out << '\n';
  out << pad << "Object type: MHashTable\n";
  // The rule shrinks as the indent grows, so it ends at column 75: an indent of 4 leaves 71
  // dashes. Both widths are held at zero or above, as a negative one would become a huge size_t.
  out << pad << std::string(size_t(std::max(75 - indent, 0)), '-') << '\n';
  if (title && *title) out << pad << title << '\n';
  out << pad << "Table entries: " << fEntries << '\n';
  out << pad << "Table size:    " << fCount << '\n';
  out << pad << "Collisions:    " << collisions << '\n';
  out << pad << "Longest chain: " << longest << '\n';
  out << pad << "Resize count:  " << fResizes << '\n';
  out << '\n';
}

template <class K, class D>
void MHashTable<K, D>::dump(const char* title, int32_t indent, std::ostream& out) const {
  stats(title, indent, out);
  std::string pad(size_t(std::max(indent, 0)), ' ');
  for (int32_t i = 0; fBuckets && i < fCount; ++i) {
    // Empty buckets are left out, so the printed indexes may have gaps.
    if (!fBuckets[i].head) continue;
    out << pad << "Hash Table Index(hash code): " << i << '\n';
    out << pad << std::string(60, '-') << '\n';
    for (const Linker::Node* n = fBuckets[i].head; n; n = n->next) {
      const HashCntr* pair = static_cast<const HashCntr*>(n->datum);
      out << pad << textOf(pair->key()) << '\n';
      out << textOf(pair->data()) << '\n';
    }
  }
  out << '\n';
}

// The template bodies are visible only in this file, and the header declares these three instances
// extern. Another element type needs its own instantiation here, or its users will not link.
template class LinkedList<MString>;
template class pLinkedList<HashCntr>;
template class MHashTable<MString, MString>;
