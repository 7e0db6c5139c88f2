#include "converter/archive/ArchiveIndexClasses.h"

#include "converter/archive/ArchiveSchema.h"
#include "converter/objectdb/NeoLengthIndex.h"

namespace {

// A leaf of an archive index ordered by object ID: the length index's
// entries with a length of 0, under the index class's own id.
template <NeoID kID>
class CIDOrderIndex : public CNeoLengthIndex {
 public:
  static CNeoPersist* getOne() { return new CIDOrderIndex; }

  // 'ncsp': serves no select (an iterator walks the primary index);
  // 'ngky': the key (0, object ID).
  static intptr_t keyManager(NeoTag message, void* argument, bool /*relaxed*/) {
    if (message != kNeoGetKey) return 0;
    auto* object = static_cast<CNeoPersist*>(argument);
    return reinterpret_cast<intptr_t>(new CNeoLengthNIDSelect(0, object->fID));
  }

  NeoID getClassID() const override { return kID; }
  CNeoNode* insertObject(int16_t offset, CNeoPersist* object) override {
    const Entry entry{object->fID, 0};
    CNeoNode* root = nullptr;
    {
      CNeoSysClassScope sys(kID);
      root = insertEntry(offset, &entry);
    }
    if (root) root->verify(0);
    return root;
  }
};

struct IndexClass {
  NeoID id;
  NeoGetOneProc getOne;
  NeoKeyManager keyManager;
};

template <NeoID kID>
constexpr IndexClass Row() {
  return {kID, &CIDOrderIndex<kID>::getOne, &CIDOrderIndex<kID>::keyManager};
}

constexpr IndexClass kIndexClasses[] = {
    Row<kDocumentNameIndexID>(), Row<kUserNameIndexID>(), Row<kDNAFileNameIndexID>(), Row<kModDateIndexID>(),
    Row<kNumPPIndexID>(),        Row<kTypeIndexID>(),     Row<kRDateIndexID>(),       Row<kRUserNameIndexID>(),
    Row<kRYieldIndexID>(),       Row<kRAmpliconIndexID>(), Row<kRDTypeIndexID>(),
};

const IndexClass& Find(NeoID id) {
  for (const IndexClass& row : kIndexClasses)
    if (row.id == id) return row;
  FailAssert(false, "an archive index class");
  return kIndexClasses[0];
}

}  // namespace

NeoGetOneProc ArchiveIndexFactory(NeoID indexClassID) { return Find(indexClassID).getOne; }
NeoKeyManager ArchiveIndexKeyManager(NeoID indexClassID) { return Find(indexClassID).keyManager; }
