/*
 * Maps an index class ID to the pair of functions the schema registration asks for. Both public
 * functions go through one linear search of a table filled in at compile time.
 */
#include "converter/archive/ArchiveIndexClasses.h"

#include "converter/archive/ArchiveIndexes.h"
#include "converter/archive/ArchiveSchema.h"

namespace {

struct IndexClass {
  NeoID id;
  NeoGetOneProc getOne;
  NeoKeyManager keyManager;
};

template <class Index>
constexpr IndexClass Row() {
  // The key manager is the leaf class's own, which hides its base's and adds the place search.
  return {Index::Kind::kClassID, &Index::getOne, &Index::keyManager};
}

constexpr IndexClass kIndexClasses[] = {
    Row<CDocumentNameIndex>(), Row<CUserNameIndex>(),  Row<CDNAFileNameIndex>(), Row<CModDateIndex>(),
    Row<CNumPPIndex>(),        Row<CTypeIndex>(),      Row<CRDateIndex>(),       Row<CRUserNameIndex>(),
    Row<CRYieldIndex>(),       Row<CRAmpliconIndex>(), Row<CRDTypeIndex>(),
};

// An ID outside the table fails the assertion.
const IndexClass& Find(NeoID id) {
  for (const IndexClass& row : kIndexClasses)
    if (row.id == id) return row;
  FailAssert(false, "an archive index class");
  return kIndexClasses[0];
}

}  // namespace

NeoGetOneProc ArchiveIndexFactory(NeoID indexClassID) { return Find(indexClassID).getOne; }
NeoKeyManager ArchiveIndexKeyManager(NeoID indexClassID) { return Find(indexClassID).keyManager; }
