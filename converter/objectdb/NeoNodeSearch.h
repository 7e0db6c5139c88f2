// The search of a tree, written once for every way of comparing an entry
// with a key: the key's select (CNeoNode::findEntry and the inner nodes'
// override) or a comparison of the leaf's own entries that gives the same
// codes without the select's virtual steps (the ID index, NeoIDIndex.h, and
// the indexes whose key managers answer kNeoFindPlace).
// Both take the same probes in the same order, so they answer the same leaf,
// offset and codes, and load the same nodes on the way.
#pragma once

#include "converter/objectdb/NeoInode.h"
#include "converter/objectdb/NeoSelect.h"

#include <typeinfo>
#include <utility>

// A search touches nodes scattered over the heap: a child's lines (as many
// as an inner node takes; leaves are smaller) are asked for ahead of its
// probe, so that the misses of the probes to come overlap.
inline void NeoPrefetchNode(const CNeoNode* node) {
  if (!node) return;
  const char* p = reinterpret_cast<const char*>(node);
  for (size_t at = 0; at < sizeof(CNeoInode); at += 64) __builtin_prefetch(p + at);
}

// The middle search of both node kinds: `step(at, low, high)` probes offset
// `at`, the upper middle of [low, high], and answers its comparison code;
// the search goes on to the right after 1 (the entry lies below the key),
// stops at 0 (the key lies inside) or 2 (equal), goes to the left after any
// other code, and ends when the range closes. Answers the offset probed
// last and its code.
template <class Step>
std::pair<int16_t, int32_t> NeoBisect(int16_t low, int16_t high, Step&& step) {
  int16_t mid = low;
  int32_t probed = kNeoNone;
  while (low <= high) {
    mid = int16_t(low + (high - low + 1) / 2);
    probed = step(mid, low, high);
    if (probed == kNeoNone || probed == kNeoEqual) break;
    if (probed == kNeoLess)
      low = int16_t(mid + 1);
    else
      high = int16_t(mid - 1);
  }
  return {mid, probed};
}

// Searches a leaf. `probe(offset, &comparison)` compares entry `offset`
// with the key: it answers the entry's match and sets its comparison code.
// Answers as CNeoNode::findEntry: nil for an empty leaf (comparison and
// match 1), else the leaf, with in `offset` the equal entry (comparison 2)
// or the insertion place.
template <class Probe>
CNeoNode* NeoSearchLeaf(CNeoNode* leaf, Probe&& probe, int16_t* offset, int32_t* comparison, int32_t* match) {
  *offset = 0;
  if (leaf->fCount == 0) {
    *comparison = kNeoLess;
    *match = kNeoLess;
    return nullptr;
  }
  *match = probe(int16_t(0), comparison);
  if (*comparison != kNeoLess) return leaf;
  if (leaf->fCount == 1) {
    *offset = 1;
    *comparison = kNeoLess;
    return leaf;
  }
  const int16_t last = int16_t(leaf->fCount - 1);
  *match = probe(last, comparison);
  if (*comparison == kNeoEqual) {
    *offset = last;
    return leaf;
  }
  if (*comparison != kNeoGreater) {  // 1 or 0: beyond the last entry
    *offset = leaf->fCount;
    return leaf;
  }
  *comparison = kNeoNone;
  *match = kNeoNone;
  if (leaf->fCount == 2) {
    *offset = 1;
    return leaf;
  }
  // The probes answer into a cell of their own: the answer keeps
  // comparison 0 unless an equal entry is met, so that 1 always means
  // "beyond the last entry of this leaf".
  const auto [mid, probed] = NeoBisect(int16_t(1), int16_t(leaf->fCount - 2), [&](int16_t at, int16_t, int16_t) {
    int32_t code = kNeoNone;
    probe(at, &code);
    return code;
  });
  if (probed == kNeoEqual) {
    *comparison = kNeoEqual;
    *match = kNeoEqual;
  }
  *offset = (probed == kNeoLess) ? int16_t(mid + 1) : mid;
  return leaf;
}

// Searches the subtree of child *offset of an inner node with
// `search(child, offset, comparison, match)`; the child's search sets
// *offset anew. The child is held while it searches (its search may load,
// and loading may purge the cache).
template <class Search>
CNeoNode* NeoSearchChild(CNeoInode* node, Search&& search, int16_t* offset, int32_t* comparison, int32_t* match) {
  NEO_ASSERT(*offset >= 0 && *offset < node->fCount);
  CNeoNode* child = node->fEntry[*offset].fNode;
  if (!child) child = NeoAsNode(node->getEntryObject(*offset));
  NEO_ASSERT(child->fRefCnt < kNeoRefCntMax);
  ++child->fRefCnt;
  CNeoNode* leaf = nullptr;
  try {
    leaf = search(child, offset, comparison, match);
  } catch (...) {
    child->decRefCnt();
    throw;
  }
  // A child of a node in memory keeps a reference besides the probe's.
  if (child->fRefCnt > 1)
    --child->fRefCnt;
  else
    child->decRefCnt();
  return leaf;
}

// Searches an inner node: each probe is a full search of one child's
// subtree with `search` (as NeoSearchChild). Answers as a leaf does. With
// kPrefetch the children a probe may reach are asked for ahead.
template <bool kPrefetch = true, class Search>
CNeoNode* NeoSearchInode(CNeoInode* node, Search&& search, int16_t* offset, int32_t* comparison, int32_t* match) {
  NEO_ASSERT(node->fCount);
  auto probe = [&](int16_t index) -> CNeoNode* {
    *offset = index;
    return NeoSearchChild(node, search, offset, comparison, match);
  };
  const int16_t last = int16_t(node->fCount - 1);
  if (kPrefetch) {
    NeoPrefetchNode(node->fEntry[0].fNode);
    NeoPrefetchNode(node->fEntry[last].fNode);
  }
  CNeoNode* leaf = probe(0);
  if (*comparison != kNeoLess || node->fCount == 1) return leaf;
  leaf = probe(last);
  if (*comparison == kNeoGreater) {
    *comparison = kNeoNone;
    *match = kNeoNone;
    if (node->fCount < 3) return leaf;
    // As in a leaf, the answer keeps comparison 0 unless an equal entry is
    // met; each probe is a full search of one child's subtree.
    const int16_t low = 1;
    const int16_t high = int16_t(node->fCount - 2);
    if (kPrefetch) NeoPrefetchNode(node->fEntry[low + (high - low + 1) / 2].fNode);
    const int32_t probed = NeoBisect(low, high, [&](int16_t at, int16_t from, int16_t to) {
      // The children the next step may probe, whichever way this one goes.
      if (kPrefetch && from < at) NeoPrefetchNode(node->fEntry[from + (at - from) / 2].fNode);
      if (kPrefetch && at < to) NeoPrefetchNode(node->fEntry[at + 1 + (to - at) / 2].fNode);
      leaf = probe(at);
      const int32_t code = *comparison;
      *comparison = kNeoNone;
      if (code == kNeoLess || code == kNeoGreater) *match = kNeoNone;
      return code;
    }).second;
    if (probed == kNeoEqual) {
      *comparison = kNeoEqual;
      *match = kNeoEqual;
    }
  } else if (*comparison == kNeoLess && leaf) {
    *offset = leaf->fCount;
  }
  return leaf;
}

// The dynamic class of a node is exactly Class (a false "no" only sends a
// search the generic way).
template <class Class>
bool NeoIsExactly(const CNeoNode* node) {
  return &typeid(*node) == &typeid(Class);
}

// The leaf at the first or last end of the subtree below `node`, loaded as
// the tree's leaves are; nil when the way meets an empty node or one of a
// class other than CNeoInode and Leaf.
template <class Leaf>
Leaf* NeoEndLeaf(CNeoNode* node, bool last) {
  while (NeoIsExactly<CNeoInode>(node)) {
    auto* inner = static_cast<CNeoInode*>(node);
    if (!inner->fCount) return nullptr;
    const int16_t at = last ? int16_t(inner->fCount - 1) : int16_t(0);
    CNeoNode* child = inner->fEntry[at].fNode;
    node = child ? child : NeoAsNode(inner->getEntryObject(at));
  }
  return NeoIsExactly<Leaf>(node) && node->fCount ? static_cast<Leaf*>(node) : nullptr;
}

// The answer of a whole search of the subtree below `node` for a key that
// lies outside the subtree's two ends (its entries ascend in the order of
// `order`, which compares an entry with the key as the key's select does:
// kNeoLess when the entry lies below the key, kNeoEqual, kNeoGreater):
// above its last entry the search ends on its last leaf after its last
// entry with codes 1, below its first entry on its first leaf at offset 0
// with codes 4. Nil when the key lies between them or an end cannot be read.
template <class Leaf, class Order>
CNeoNode* NeoOutsideEnds(CNeoNode* node, const Order& order, int16_t* offset, int32_t* comparison, int32_t* match) {
  Leaf* last = NeoEndLeaf<Leaf>(node, true);
  if (!last) return nullptr;
  if (order(last->fEntry[last->fCount - 1]) == kNeoLess) {
    *offset = last->fCount;
    *comparison = *match = kNeoLess;
    return last;
  }
  Leaf* first = NeoEndLeaf<Leaf>(node, false);
  if (first && order(first->fEntry[0]) == kNeoGreater) {
    *offset = 0;
    *comparison = *match = kNeoGreater;
    return first;
  }
  return nullptr;
}

// findEntry on the tree below `node` for a select whose match on an entry
// of a leaf of class Leaf is `order(entry)` (never 0: every entry's value
// can be read) and equals its comparison code. The answer (leaf, offset and
// codes) is the same on a tree whose entries ascend in that order, as an
// index's do: the leaves' entries are compared without the select's virtual
// steps, and a subtree is passed over when the key lies outside its two
// ends (NeoOutsideEnds). Nodes of other classes are searched by
// `other(node, offset, comparison, match)`, their findEntry with the select.
template <class Leaf, class Order, class Other>
CNeoNode* NeoFindOrdered(CNeoNode* node, const Order& order, const Other& other, int16_t* offset,
                         int32_t* comparison, int32_t* match) {
  if (NeoIsExactly<CNeoInode>(node)) {
    if (CNeoNode* leaf = NeoOutsideEnds<Leaf>(node, order, offset, comparison, match)) return leaf;
    auto search = [&order, &other](CNeoNode* child, int16_t* o, int32_t* c, int32_t* m) {
      return NeoFindOrdered<Leaf>(child, order, other, o, c, m);
    };
    return NeoSearchInode<false>(static_cast<CNeoInode*>(node), search, offset, comparison, match);
  }
  if (!NeoIsExactly<Leaf>(node)) return other(node, offset, comparison, match);
  const auto* entries = static_cast<Leaf*>(node)->fEntry;
  auto probe = [entries, &order](int16_t at, int32_t* code) {
    *code = order(entries[at]);
    return *code;
  };
  return NeoSearchLeaf(node, probe, offset, comparison, match);
}

// The code of a (key, ID) select's match on an entry: `byKey` (the entry's
// key against the select's: below 0, 0, above 0) decides; between equal
// keys the entry's ID against `id` as unsigned numbers, where ID 0 matches
// any ID.
inline int32_t NeoKeyThenIDOrder(int32_t byKey, NeoID entryID, NeoID id) {
  if (byKey) return byKey < 0 ? kNeoLess : kNeoGreater;
  if (!id) return kNeoEqual;
  const uint32_t value = uint32_t(entryID);
  const uint32_t wanted = uint32_t(id);
  return value < wanted ? kNeoLess : value == wanted ? kNeoEqual : kNeoGreater;
}

// NeoFindOrdered for `key`, the ID select of `id` (not 0, relation equal),
// on a tree whose leaves are of class Leaf, whose ID property is the
// entry's fID (read as an unsigned long by the select), as an ID-keyed
// tree's are.
template <class Leaf>
CNeoNode* NeoFindID(CNeoNode* node, CNeoSelect* key, NeoID id, int16_t* offset, int32_t* comparison, int32_t* match) {
  const uint32_t wanted = uint32_t(id);
  auto order = [wanted](const auto& entry) {
    const uint32_t value = uint32_t(entry.fID);
    return value < wanted ? kNeoLess : value == wanted ? kNeoEqual : kNeoGreater;
  };
  auto other = [key](CNeoNode* n, int16_t* o, int32_t* c, int32_t* m) { return n->findEntry(key, o, c, m); };
  return NeoFindOrdered<Leaf>(node, order, other, offset, comparison, match);
}

// getExactEntry by NeoFindID: the leaf that holds the entry of `id`, with
// its offset in *offset, or nil when the tree holds none.
template <class Leaf>
CNeoNode* NeoFindExactID(CNeoNode* root, CNeoSelect* key, NeoID id, int16_t* offset) {
  int32_t comparison = 0;
  int32_t match = 0;
  CNeoNode* leaf = NeoFindID<Leaf>(root, key, id, offset, &comparison, &match);
  if (!leaf || comparison != kNeoEqual) return nullptr;
  NEO_ASSERT(*offset < leaf->fCount);
  return leaf;
}
