// Robustness helpers shared by the corruption sweep, the I/O failure loop
// and the fuzzer: a sample database with a free-space list (records and
// blobs removed in a second session), the places of its structures as the
// engine itself finds them, a complete walk with a step budget, and seeded
// mutations of the file's bytes aimed at those structures. Nothing here
// uses the test framework.
#pragma once

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/tests/NeoSampleDatabase.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Builds the sample at `path` (see BuildSampleDatabase), then, in a second
// session, removes every seventh record and every third blob and adds a
// few more records, so that the file also carries a free-space list.
// Files of the formats before 769 cannot store an index inherited by a
// subclass: they hold records of class 70 only.
inline void BuildRobustDatabase(const std::string& path, int32_t records, int32_t blobs, int32_t format = 0) {
  const bool inherited = format == 0 || format >= kNeoFormat769;
  BuildSampleDatabase(path, records, blobs, format, inherited ? 5 : 0);
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdWrPerm);
  std::vector<CNeoPersist*> doomed;
  for (NeoID classID : {kSampleID, kSampleSubID, kNeoBlobID}) {
    std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, nullptr, false, true));
    int32_t n = 0;
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject(), ++n) {
      if (n % (classID == kNeoBlobID ? 3 : 7) == 1)
        doomed.push_back(object);
      else
        object->decRefCnt();
    }
  }
  for (CNeoPersist* object : doomed) {
    db.removeObject(object);
    object->decRefCnt();
  }
  for (int32_t i = 0; i < records / 20; ++i) {
    auto* record = new CSample(kSampleID, records + i, (i * 11) % 50);
    db.addObject(record);
    record->decRefCnt();
  }
  db.commit(false);
  db.close(false);
}

// The changes of a commit under test: the value of every changeEvery-th
// record changed, every removeEvery-th object (records and blobs) removed,
// the `removeNewest` records of class 70 with the highest IDs removed,
// `adds` new records and, with blobBytes, a new blob (0 for any of them:
// none).
struct SampleChanges {
  int32_t changeEvery = 9;
  int32_t removeEvery = 11;
  int32_t removeNewest = 0;
  int32_t adds = 40;
  int32_t blobBytes = 700;
};

inline void MakeSampleChanges(CNeoDatabase& db, const SampleChanges& what = {}) {
  std::vector<CNeoPersist*> objects;
  for (NeoID classID : {kSampleID, kSampleSubID, kNeoBlobID}) {
    std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, nullptr, false, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) objects.push_back(object);
  }
  int32_t blobs = 0;
  for (CNeoPersist* object : objects) blobs += object->getClassID() == kNeoBlobID;
  int32_t n = 0, blob = 0;
  for (CNeoPersist* object : objects) {
    ++n;
    const bool newest = object->getClassID() == kNeoBlobID && ++blob > blobs - what.removeNewest;
    if (auto* record = dynamic_cast<CSample*>(object); record && what.changeEvery && n % what.changeEvery == 2) {
      record->fValue += 1000;
      record->setDirty(kNeoChanged);
    } else if (newest || (what.removeEvery && n % what.removeEvery == 5)) {
      db.removeObject(object);
    }
    object->decRefCnt();
  }
  for (int32_t i = 0; i < what.adds; ++i) {
    auto* record = new CSample(i % 4 ? kSampleID : kSampleSubID, 5000 + i, (i * 3) % 50);
    db.addObject(record);
    record->decRefCnt();
  }
  if (what.blobBytes) {
    auto* blob = new CNeoBlob;
    db.guarded(kNeoWriteLock, [&] { blob->fID = db.getNextID(); });
    Handle h = NewHandle(what.blobBytes);
    for (int32_t b = 0; b < what.blobBytes; ++b) (*h)[b] = char(SampleBlobByte(blob->fID, b));
    blob->field().setData(h, what.blobBytes);
    db.addObject(blob);
    blob->decRefCnt();
  }
}

// Puts `bytes` back as the file at `path`, without a journal beside it.
inline void ResetDatabaseFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::remove((path + "-journal").c_str());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The kinds of structure a file holds.
enum class NeoRegionKind { kHeader, kClassTable, kIndexNode, kFreeList, kRecord, kBlobData, kCount };

struct NeoRegion {
  NeoRegionKind kind;
  uint32_t mark;
  uint32_t length;
};

namespace neo_robust_detail {
// Every node of a tree: (mark, rounded record length).
inline void CollectTree(CNeoNode* root, NeoID kind, NeoRegionKind regionKind, std::vector<NeoRegion>& out) {
  if (!root) return;
  CNeoSysClassScope scope(kind);
  std::vector<CNeoNode*> stack{root};
  while (!stack.empty()) {
    CNeoNode* node = stack.back();
    stack.pop_back();
    out.push_back({regionKind, node->fMark, uint32_t(NeoFileLengthUnder(*node, gNeoDatabase->getFormat()))});
    for (int16_t i = 0; !node->fLeaf && i < node->fCount; ++i)
      stack.push_back(static_cast<CNeoNode*>(node->getEntryObject(i)));
  }
}
}  // namespace neo_robust_detail

// The places of the header, every node of the class table, of every index
// and subclass list and of the free-space list, every record and every
// blob's data, as the engine finds them in an intact file.
inline std::vector<NeoRegion> LocateRegions(const std::string& path) {
  using neo_robust_detail::CollectTree;
  std::vector<NeoRegion> out{{NeoRegionKind::kHeader, 0, 24}};
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdPerm);
  db.guarded(kNeoReadLock, [&] {
    CollectTree(db.getClassRoot(false), kNeoClassID, NeoRegionKind::kClassTable, out);
    CollectTree(db.getFreeListRoot(), kNeoFreeListID, NeoRegionKind::kFreeList, out);
    CNeoSysClassScope scope(kNeoClassID);
    CNeoNode* root = db.getClassRoot(false);
    for (CNeoNode* leaf = root ? root->getFirstLeaf() : nullptr; leaf; leaf = leaf->getNextLeaf()) {
      auto* node = static_cast<CNeoClass*>(leaf);
      for (int32_t offset = 0; offset < node->fCount; ++offset) {
        for (int32_t which = 0; which < node->fEntry[offset].fIndexCount; ++which)
          CollectTree(node->getIndexRoot(offset, which, false), node->fEntry[offset].fIndexes[which].fID,
                      NeoRegionKind::kIndexNode, out);
        CollectTree(node->getSubclassRoot(offset), kNeoSubclassID, NeoRegionKind::kIndexNode, out);
      }
    }
  });
  for (NeoID classID : {kSampleID, kSampleSubID, kNeoBlobID}) {
    std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, nullptr, false, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      const int32_t length = db.guarded(kNeoReadLock, [&] { return NeoFileLengthUnder(*object, db.getFormat()); });
      out.push_back({NeoRegionKind::kRecord, object->fMark, uint32_t(length)});
      if (auto* blob = dynamic_cast<CNeoBlob*>(object); blob && blob->field().getLength() > 0)
        out.push_back({NeoRegionKind::kBlobData, blob->field().getMark(), uint32_t(blob->field().getLength())});
      object->decRefCnt();
    }
  }
  db.close(false);
  return out;
}

// Thrown by the walk when it takes more steps than the file could hold
// entries: a loop in the file's structures.
struct NeoStepBudgetExceeded {
  int64_t steps;
};

// What a complete walk saw.
struct NeoWalkSummary {
  SampleContents contents;
  std::vector<NeoID> classes;   // class IDs in class-table order
  int64_t steps = 0;            // objects, entries and leaves visited
  int32_t idMismatches = 0;     // objects that their ID did not find again
  bool operator==(const NeoWalkSummary& other) const {
    return contents == other.contents && classes == other.classes && idMismatches == other.idMismatches;
  }
};

namespace neo_robust_detail {
inline intptr_t CollectClass(CNeoClass* node, int32_t offset, NeoID, void* data) {
  static_cast<std::vector<NeoID>*>(data)->push_back(node->fEntry[offset].fID);
  return 0;
}
}  // namespace neo_robust_detail

// Opens the file and walks it whole: every class of the class table, every
// object of each by iterator and again by its ID, every byte of every blob,
// the records of class 70 through the length index, the object counts and
// the free-space list. A damaged file fails with a Failure; a walk longer
// than `stepBudget` steps (0: the file's length in bytes plus 1000) throws
// NeoStepBudgetExceeded. The database is closed on every path.
inline NeoWalkSummary WalkDatabaseWhole(const std::string& path, int8_t permission = fsRdPerm,
                                        int64_t stepBudget = 0) {
  NeoWalkSummary out;
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(permission);
  if (stepBudget <= 0) stepBudget = int64_t(db.getLength()) + 1000;
  auto step = [&] {
    if (++out.steps > stepBudget) throw NeoStepBudgetExceeded{out.steps};
  };
  auto drop = [](CNeoPersist* p) { p->decRefCnt(); };
  try {
    db.guarded(kNeoReadLock,
               [&] { CNeoClass::forEachClass(0, 0, true, false, &neo_robust_detail::CollectClass, &out.classes); });
    for (NeoID classID : out.classes) {
      step();
      (void)db.getObjectCount(classID, false);
      (void)db.getObjectCount(classID, true);
      std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, nullptr, false, true));
      for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
        std::unique_ptr<CNeoPersist, decltype(drop)> held(object, drop);
        step();
        int32_t a = 0, b = 0;
        if (auto* sample = dynamic_cast<CSample*>(object)) {
          a = sample->fValue;
          b = sample->fLength;
        } else if (auto* blob = dynamic_cast<CNeoBlob*>(object)) {
          CNeoBlobField& field = blob->field();
          a = field.getLength();
          auto* data = static_cast<Handle>(field.getData());
          for (int32_t i = 0; data && i < field.getLength(); ++i) b += uint8_t((*data)[i]);
          uint8_t last = 0;
          if (field.getLength() > 0 && field.readBytes(field.getLength() - 1, 1, &last)) b += last;
          field.freeData();
        }
        out.contents.objects.emplace_back(classID, object->fID, a, b);
        CNeoPersist* again = CNeoDatabase::findByID(&db, classID, object->fID, false);
        if (again != object) ++out.idMismatches;
        if (again) again->decRefCnt();
      }
    }
    // Deep from the sample class, backwards, and through the length index.
    {
      std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(kSampleID, nullptr, true, false));
      for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
        step();
        object->decRefCnt();
      }
    }
    CNeoLongSelect anyLength(kNeoLengthTag, 0);
    std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(kSampleID, &anyLength, false, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      step();
      out.contents.byLength.push_back(object->fID);
      object->decRefCnt();
    }
    it.reset();
    db.guarded(kNeoReadLock, [&] {
      CNeoSysClassScope kind(kNeoFreeListID);
      CNeoNode* root = db.getFreeListRoot();
      for (CNeoNode* leaf = root ? root->getFirstLeaf() : nullptr; leaf; leaf = leaf->getNextLeaf()) {
        step();
        out.contents.freeExtents += leaf->fCount;
      }
    });
  } catch (...) {
    try {
      db.close(false);
    } catch (...) {
    }
    throw;
  }
  db.close(false);
  return out;
}

// ---------------------------------------------------------------------------
// Seeded mutations

// Changes `bytes` as seed `seed` says, aimed at one of `regions` (or at
// any byte); answers a short description of what it did.
inline std::string MutateDatabase(std::vector<uint8_t>& bytes, const std::vector<NeoRegion>& regions, uint64_t seed) {
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 0x5DEECE66Dull);
  auto pick = [&](uint64_t n) { return n ? uint64_t(rng() % n) : 0; };
  std::string what;
  const int rounds = pick(4) == 0 ? 2 + int(pick(3)) : 1;
  for (int round = 0; round < rounds && !bytes.empty(); ++round) {
    // Aim: a region of a chosen kind (kinds equally likely), or anywhere.
    uint32_t start = 0, length = uint32_t(bytes.size());
    const auto kind = NeoRegionKind(pick(size_t(NeoRegionKind::kCount) + 1));
    std::vector<const NeoRegion*> ofKind;
    for (const NeoRegion& r : regions)
      if (r.kind == kind) ofKind.push_back(&r);
    if (!ofKind.empty()) {
      const NeoRegion* r = ofKind[pick(ofKind.size())];
      start = std::min<uint32_t>(r->mark, uint32_t(bytes.size() - 1));
      length = std::max<uint32_t>(1, std::min<uint32_t>(r->length, uint32_t(bytes.size()) - start));
      what += "region " + std::to_string(int(kind)) + "@" + std::to_string(r->mark) + " ";
    }
    const uint32_t at = start + uint32_t(pick(length));
    auto put = [&](uint32_t pos, uint8_t value) {
      if (pos < bytes.size()) bytes[pos] = value;
    };
    auto putLong = [&](uint32_t pos, uint32_t value) {
      for (int i = 0; i < 4; ++i) put(pos + uint32_t(i), uint8_t(value >> (24 - 8 * i)));
    };
    switch (pick(8)) {
      case 0: {  // flip 1 to 4 bits
        const int flips = 1 + int(pick(4));
        for (int i = 0; i < flips; ++i) {
          const uint32_t pos = start + uint32_t(pick(length));
          bytes[pos] ^= uint8_t(1u << pick(8));
        }
        what += "flip " + std::to_string(flips) + "@" + std::to_string(at);
        break;
      }
      case 1:  // one random byte
        put(at, uint8_t(rng()));
        what += "byte@" + std::to_string(at);
        break;
      case 2: {  // a run of random bytes
        const uint32_t n = 2 + uint32_t(pick(15));
        for (uint32_t i = 0; i < n; ++i) put(at + i, uint8_t(rng()));
        what += "run " + std::to_string(n) + "@" + std::to_string(at);
        break;
      }
      case 3: {  // a run of 0x00 or 0xFF
        const uint32_t n = 1 + uint32_t(pick(32));
        const uint8_t fill = pick(2) ? 0xFF : 0x00;
        for (uint32_t i = 0; i < n; ++i) put(at + i, fill);
        what += "fill " + std::to_string(n) + "@" + std::to_string(at);
        break;
      }
      case 4: {  // a telling value over a 16- or 32-bit field
        const uint32_t size = uint32_t(bytes.size());
        const uint32_t values[] = {0u,          1u,          0xFFFFFFFFu, 0x7FFFu,     0x8000u,      0x7FFFFFFFu,
                                   0x80000000u, size,        size - 1,    size + 8,    256u,         255u,
                                   16u,         17u,         0xFFFFu,     uint32_t(rng()), 256u + 8 * uint32_t(pick(size / 8))};
        const uint32_t value = values[pick(std::size(values))];
        const uint32_t pos = start + (uint32_t(pick(length)) & ~1u);
        if (pick(2)) {
          putLong(pos, value);
        } else {
          put(pos, uint8_t(value >> 8));
          put(pos + 1, uint8_t(value));
        }
        what += "value " + std::to_string(value) + "@" + std::to_string(pos);
        break;
      }
      case 5: {  // truncation inside the region
        bytes.resize(at);
        what += "truncate@" + std::to_string(at);
        break;
      }
      case 6: {  // bytes of another structure copied over this one
        const NeoRegion& from = regions[pick(regions.size())];
        const uint32_t n = std::min<uint32_t>(from.length, 1 + uint32_t(pick(64)));
        for (uint32_t i = 0; i < n && from.mark + i < bytes.size(); ++i) put(at + i, bytes[from.mark + i]);
        what += "copy " + std::to_string(n) + " from " + std::to_string(from.mark) + "@" + std::to_string(at);
        break;
      }
      default: {  // a mark of another structure written over a long
        const NeoRegion& to = regions[pick(regions.size())];
        const uint32_t pos = start + (uint32_t(pick(length)) & ~1u);
        putLong(pos, to.mark + uint32_t(pick(3)) * 8);
        what += "mark " + std::to_string(to.mark) + "@" + std::to_string(pos);
        break;
      }
    }
    what += "; ";
  }
  return what;
}
