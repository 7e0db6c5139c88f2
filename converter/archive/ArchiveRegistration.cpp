/*
 * Enters the archive's persistent classes in the engine's class registry from one static table.
 * RegisterArchiveSchema walks the table from top to bottom and treats a row in one of three ways:
 * the engine's length index goes through the engine's own call, a row without a factory becomes an
 * index class, and a row with one becomes a record class with index links. The superclass chain in
 * the registry decides which set of indexes a record class gets, so a class has to be registered
 * before that question is asked, and its superclass before it.
 */
#include "converter/archive/ArchiveRegistration.h"

#include "converter/archive/ArchiveIndexClasses.h"
#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/DocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/objectdb/NeoLengthIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoRegister.h"

#include <iterator>

namespace {

// One row of the schema table. A record class links the document indexes
// (or the result indexes) to offsets 1 and on, owned by `owner`.
struct SchemaRow {
  NeoID id;
  NeoID parent;
  const char* name;
  NeoGetOneProc getOne;  // nil: an index class (from ArchiveIndexClasses)
  NeoID owner;           // 0 and no links for index classes
};

// The position gives the offset: entry i is linked at offset i + 1, so kDNAFileNameIndexID, third
// here, sits at offset 3. Reordering the list or inserting in its middle moves the links of the
// document classes.
constexpr NeoID kDocumentIndexes[] = {kNeoLengthIndexID, kDocumentNameIndexID, kUserNameIndexID,
                                      kDNAFileNameIndexID, kModDateIndexID, kNumPPIndexID, kTypeIndexID};
// Also in offset order. The ids need not run on: kRAmpliconIndexID (34) takes offset 4 and
// kRDTypeIndexID (36) offset 5.
constexpr NeoID kResultIndexes[] = {kRDateIndexID, kRUserNameIndexID, kRYieldIndexID, kRAmpliconIndexID,
                                    kRDTypeIndexID};

// A superclass stands above its subclasses, and index classes above the record classes that link
// to them. A new row must keep to both.
const SchemaRow kSchema[] = {
    {kNeoLengthIndexID, 0, "CNeoLengthIndex", &CNeoLengthIndex::getOne, 0},
    {kDocumentNameIndexID, 0, "CDocumentNameIndex", nullptr, 0},
    {kUserNameIndexID, 0, "CUserNameIndex", nullptr, 0},
    {kDNAFileNameIndexID, 0, "CDNAFileNameIndex", nullptr, 0},
    {kModDateIndexID, 0, "CModDateIndex", nullptr, 0},
    {kNumPPIndexID, 0, "CNumPPIndex", nullptr, 0},
    {kTypeIndexID, 0, "CTypeIndex", nullptr, 0},
    // Class 20 passes owner 0: its own indexes.
    {kOVDocDataID, kNeoPersistID, "COVDocData", &COVDocData::getOne, kNeoNullClassID},
    {kPCRDocDataID, kOVDocDataID, "CPCRDocData", &CPCRDocData::getOne, kOVDocDataID},
    {kTaqManDBDataID, kPCRDocDataID, "CTaqManDBData", &CTaqManDBData::getOne, kOVDocDataID},
    {kTaqManMGBDBDataID, kPCRDocDataID, "CTaqManMGBDBData", &CTaqManMGBDBData::getOne, kOVDocDataID},
    {kNestedPCRDBDataID, kPCRDocDataID, "CNestedPCRDBData", &CNestedPCRDBData::getOne, kOVDocDataID},
    {kRTPCRDBDataID, kPCRDocDataID, "CRTPCRDBData", &CRTPCRDBData::getOne, kOVDocDataID},
    {kASPDBDataID, kPCRDocDataID, "CASPDBData", &CASPDBData::getOne, kOVDocDataID},
    {kSequencingPrimerDBDataID, kPCRDocDataID, "CSequencingPrimerDBData", &CSequencingPrimerDBData::getOne,
     kOVDocDataID},
    {kCycleSequencingPrimerDBDataID, kPCRDocDataID, "CCycleSequencingPrimerDBData",
     &CCycleSequencingPrimerDBData::getOne, kOVDocDataID},
    {kMultiplexPCRDBDataID, kPCRDocDataID, "CMultiplexPCRDBData", &CMultiplexPCRDBData::getOne, kOVDocDataID},
    {kRDateIndexID, 0, "CRDateIndex", nullptr, 0},
    {kRUserNameIndexID, 0, "CRUserNameIndex", nullptr, 0},
    {kRYieldIndexID, 0, "CRYieldIndex", nullptr, 0},
    {kRAmpliconIndexID, 0, "CRAmpliconIndex", nullptr, 0},
    {kRDTypeIndexID, 0, "CRDTypeIndex", nullptr, 0},
    // Class 30 passes its own id.
    {kResultsDataID, kNeoPersistID, "CResultsData", &CResultsData::getOne, kResultsDataID},
    {kTaqManResultsDataID, kResultsDataID, "CTaqManResultsData", &CTaqManResultsData::getOne, kResultsDataID},
    {kTaqManMGBResultsDataID, kResultsDataID, "CTaqManMGBResultsData", &CTaqManMGBResultsData::getOne,
     kResultsDataID},
    {kNestedPCRResultsDataID, kResultsDataID, "CNestedPCRResultsData", &CNestedPCRResultsData::getOne,
     kResultsDataID},
    {kRTPCRResultsDataID, kResultsDataID, "CRTPCRResultsData", &CRTPCRResultsData::getOne, kResultsDataID},
    {kASPResultsDataID, kResultsDataID, "CASPResultsData", &CASPResultsData::getOne, kResultsDataID},
    {kSequencingPrimerResultsDataID, kResultsDataID, "CSequencingPrimerResultsData",
     &CSequencingPrimerResultsData::getOne, kResultsDataID},
    {kCycleSequencingPrimerResultsDataID, kSequencingPrimerResultsDataID, "CCycleSequencingPrimerResultsData",
     &CCycleSequencingPrimerResultsData::getOne, kResultsDataID},
    {kMultiplexPCRResultsDataID, kResultsDataID, "CMultiplexPCRResultsData", &CMultiplexPCRResultsData::getOne,
     kResultsDataID},
};

// Follows the superclass chain rather than comparing ids: 22 leads through 21 to 20 and is a
// document record, while 46 leads through 44 to 30 and is not. The class must already be in the
// registry, since the result of the lookup is used unchecked.
bool IsDocumentRecord(NeoID id) {
  auto* meta = CNeoMetaClass::getMetaClass(id);
  return meta->isA(kOVDocDataID);
}

}  // namespace

void RegisterArchiveSchema() {
  // Classes 20 and 30 name kNeoPersistID as superclass, so the engine's classes must be there
  // first. The test keeps them from being registered a second time.
  if (!CNeoMetaClass::IsValidID(kNeoPersistID)) NeoRegisterClasses();
  for (const SchemaRow& row : kSchema) {
    // Must come before the test of getOne: this row has a factory and would otherwise be taken for
    // a record class and given the result index links.
    if (row.id == kNeoLengthIndexID) {
      // The engine's own length index, registered once for every schema.
      NeoRegisterLengthIndex();
      continue;
    }
    if (!row.getOne) {
      new CNeoMetaClass(row.id, row.parent, row.name, ArchiveIndexFactory(row.id), ArchiveIndexKeyManager(row.id));
      continue;
    }
    auto* meta = new CNeoMetaClass(row.id, row.parent, row.name, row.getOne, nullptr);
    // Looks the class up by id, which works here because the line above has just registered it.
    if (IsDocumentRecord(row.id)) {
      for (int32_t i = 0; i < int32_t(std::size(kDocumentIndexes)); ++i) meta->setIndex(i + 1, kDocumentIndexes[i], row.owner);
    } else {
      for (int32_t i = 0; i < int32_t(std::size(kResultIndexes)); ++i) meta->setIndex(i + 1, kResultIndexes[i], row.owner);
    }
  }
}
