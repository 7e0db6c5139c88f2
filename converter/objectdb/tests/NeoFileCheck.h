// A structural check of a database file: opens it read-only and reads every
// record the header leads to (class table, subclass lists, every index tree
// and every object of the primary indexes, the free-space list). Checks that
// every record and free extent lies in the file after the header without
// overlapping another, that the IDs of every primary index ascend and match
// their objects, and that the counts of the class table match the trees.
#pragma once

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoSubclass.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct NeoFileSummary {
  int64_t objects = 0;  // objects in the primary indexes
  int64_t records = 0;  // records and free extents
};

inline NeoFileSummary CheckFileStructure(const std::string& path) {
  NeoFileSummary summary;
  CNeoDatabase check;
  check.setFileSpec(MakeFSSpec(path));
  check.open(fsRdPerm);
  CNeoFormat* format = check.getFormat();
  std::vector<std::pair<uint64_t, uint64_t>> extents;
  auto addRecord = [&](const CNeoPersist* p) {
    extents.emplace_back(p->fMark, (NeoFileLengthUnder(*p, format) + 7) & ~7);
  };
  // Visits every node of a tree (loading it), leaves in order.
  std::function<void(CNeoNode*, const std::function<void(CNeoNode*)>&)> walk =
      [&](CNeoNode* node, const std::function<void(CNeoNode*)>& leaf) {
        addRecord(node);
        if (node->fLeaf) {
          leaf(node);
          return;
        }
        for (int16_t i = 0; i < node->fCount; ++i) walk(static_cast<CNeoNode*>(node->getEntryObject(i)), leaf);
      };
  check.guarded(kNeoReadLock, [&] {
    CNeoMetaClass::FSysClassID = kNeoClassID;
    if (CNeoNode* classRoot = check.getClassRoot(false)) {
      walk(classRoot, [&](CNeoNode* leaf) {
        auto* node = static_cast<CNeoClass*>(leaf);
        for (int32_t offset = 0; offset < node->fCount; ++offset) {
          const NeoID classID = node->fEntry[offset].fID;
          if (node->fEntry[offset].fScMark) {
            CNeoSysClassScope sys(kNeoSubclassID);
            int32_t subclasses = 0;
            walk(node->getSubclassRoot(offset), [&](CNeoNode* l) { subclasses += l->fCount; });
            EXPECT_EQ(subclasses, node->fEntry[offset].fSubclassCount) << classID;
          }
          for (int32_t which = 0; which < node->fEntry[offset].fIndexCount; ++which) {
            const CNeoIndexDescriptor& d = node->fEntry[offset].fIndexes[which];
            CNeoSysClassScope sys(d.fID);
            CNeoObjClassScope obj(classID);
            CNeoNode* root = node->getIndexRoot(offset, which, false);
            if (which != kNeoPrimaryIndex) {
              if (root) walk(root, [](CNeoNode* l) { l->verify(0); });
              continue;
            }
            int32_t count = 0;
            NeoID last = 0;
            if (root) {
              walk(root, [&](CNeoNode* l) {
                auto* ids = static_cast<CNeoIDIndex*>(l);
                for (int16_t i = 0; i < ids->fCount; ++i) {
                  EXPECT_LT(last, ids->fEntry[i].fID);
                  last = ids->fEntry[i].fID;
                  CNeoPersist* object = ids->getEntryObject(i);
                  EXPECT_EQ(object->fID, last);
                  EXPECT_EQ(object->getClassID(), classID);
                  addRecord(object);
                  ++count;
                }
              });
            }
            EXPECT_EQ(count, node->fEntry[offset].fCount) << classID;
            summary.objects += count;
          }
        }
      });
    }
    CNeoMetaClass::FSysClassID = kNeoFreeListID;
    if (CNeoNode* freeRoot = check.getFreeListRoot()) {
      walk(freeRoot, [&](CNeoNode* leaf) {
        auto* list = static_cast<CNeoFreeList*>(leaf);
        for (int16_t i = 0; i < list->fCount; ++i)
          extents.emplace_back(list->fEntry[i].fMark, uint64_t(list->fEntry[i].fLength));
      });
    }
  });
  const uint64_t length = check.getLength();
  check.close(false);
  std::sort(extents.begin(), extents.end());
  uint64_t end = 256;
  for (auto& [mark, size] : extents) {
    EXPECT_GE(mark, end) << "record at " << mark << " overlaps the one before";
    end = mark + size;
  }
  EXPECT_LE(end, length);
  summary.records = int64_t(extents.size());
  return summary;
}
