// The database document base over an archive of document records of every
// kind: opening with verification, the seven sort keys in both directions,
// rows, add, remove, re-save, commit and reopen, hidden mode.
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/archive/tests/RecordSamples.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/tests/NeoFileCheck.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class DatabaseDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    path = dir.File("Archive.PCR");
  }
  void TearDown() override {
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  // A document open on the archive at `path`.
  std::unique_ptr<TSortedParent> open(bool hidden = false) {
    auto document = std::make_unique<TSortedParent>();
    document->initDocument(MakeFileFor(path, FourCharCode("PCR ")), FourCharCode("PCR "), FourCharCode("PCR "),
                           FourCharCode("PCR "));
    if (hidden) document->SetHidden();
    document->OpenDatabase(document->getDatabase());
    return document;
  }
  // The key of a record under a sort key, as a comparable pair.
  static int CompareRows(int16_t sortKey, CNeoPersist* a, CNeoPersist* b) {
    int c = 0;
    switch (sortKey) {
      case kSortByName: c = ArchiveCompareKeys(CDocumentNameIndex::keyOf(a), CDocumentNameIndex::keyOf(b)); break;
      case kSortBySequence: c = ArchiveCompareKeys(CDNAFileNameIndex::keyOf(a), CDNAFileNameIndex::keyOf(b)); break;
      case kSortByLength:
        c = ArchiveCompareKeys(static_cast<COVDocData*>(a)->GetLength(), static_cast<COVDocData*>(b)->GetLength());
        break;
      case kSortByNumPP: c = ArchiveCompareKeys(CNumPPIndex::keyOf(a), CNumPPIndex::keyOf(b)); break;
      case kSortByType: c = ArchiveCompareKeys(CTypeIndex::keyOf(a), CTypeIndex::keyOf(b)); break;
      case kSortByUser: c = ArchiveCompareKeys(CUserNameIndex::keyOf(a), CUserNameIndex::keyOf(b)); break;
      case kSortByModDate: c = ArchiveCompareKeys(CModDateIndex::keyOf(a), CModDateIndex::keyOf(b)); break;
    }
    return c ? c : (a->fID < b->fID ? -1 : 1);
  }
  // Reads every row in the current order and checks it.
  void expectRowsInOrder(TSortedParent& document, int32_t count) {
    CNeoPersist* previous = nullptr;
    for (int32_t row = 1; row <= count; ++row) {
      CNeoPersist* record = document.GetNthDocument(row);
      ASSERT_NE(record, nullptr) << row;
      if (previous) {
        const int c = CompareRows(document.fSortKey, previous, record);
        ASSERT_EQ(c, document.IsAscending() ? -1 : 1) << "key " << document.fSortKey << " row " << row;
        previous->decRefCnt();
      }
      record->incRefCnt();
      previous = record;
    }
    if (previous) previous->decRefCnt();
  }

  TempDir dir;
  TestHost host{std::string()};
  std::string path;
};

TEST_F(DatabaseDocumentTest, TenThousandRecordsSortAddRemoveResaveCommitAndReopen) {
  host.fFolder = path.substr(0, path.rfind('/'));
  const int32_t kRecords = 10000;
  // Room for every new record until the one commit, as a quarter of a
  // desktop's free memory gives.
  BudgetScope budget(64 * 1024 * 1024);
  {
    auto document = std::make_unique<TSortedParent>();
    ASSERT_NE(document->CreateDatabaseFile(9997, FourCharCode("PCR ")), nullptr);
    document->OpenDatabase(document->getDatabase());
    std::mt19937 random(11);
    for (int32_t i = 0; i < kRecords; ++i) {
      const NeoID classID = DocumentKinds()[size_t(i) % DocumentKinds().size()].first;
      CPCRDocData* record = MakeDocumentRecord(classID, uint32_t(random()));
      document->AddRecord(record);
      record->decRefCnt();
    }
    document->CommitChanges();
    document->Close();
  }
  EXPECT_EQ(host.fDatabaseIsOpen, "10");
  EXPECT_EQ(CheckFileStructure(path).objects, kRecords);

  auto document = open();
  document->VerifyAllRecords();
  EXPECT_EQ(document->CountDocuments(), kRecords);
  for (int16_t key = kSortByName; key <= kSortByModDate; ++key) {
    document->SortByKey(key);
    expectRowsInOrder(*document, kRecords);
    document->ToggleSortOrder();
    expectRowsInOrder(*document, kRecords);
  }
  EXPECT_EQ(document->GetNthDocument(kRecords + 1), nullptr);
  // A walk that asked for the row after the last starts again from the
  // first (it stood on nothing to move back from).
  const NeoID firstID = document->GetNthDocument(1) ? document->GetNthDocument(1)->fID : 0;
  document->RebuildIterators();
  ASSERT_NE(document->GetNthDocument(1), nullptr);
  EXPECT_EQ(document->GetNthDocument(1)->fID, firstID);
  EXPECT_EQ(document->GetNthDocument(kRecords + 1), nullptr);
  ASSERT_NE(document->GetNthDocument(kRecords), nullptr);

  // Add one, remove one, re-save one under a new name that sorts first.
  document->SortByKey(kSortByName);
  CPCRDocData* added = MakeDocumentRecord(kNestedPCRDBDataID, 77);
  document->AddRecord(added);
  const NeoID addedID = added->fID;
  added->decRefCnt();
  CNeoPersist* removed = document->GetNthDocument(100);
  const NeoID removedID = removed->fID;
  document->RemoveRecord(removed);
  auto* resaved = static_cast<COVDocData*>(document->FindDocument(document->GetNthDocument(5000)->fID));
  ASSERT_NE(resaved, nullptr);
  const NeoID resavedID = resaved->fID;
  Str255 name;
  SetText(name, "!first of all");
  resaved->SetDocumentName(name);
  resaved->StampModificationDate();
  document->UpdateRecord(resaved);
  resaved->decRefCnt();
  document->CommitChanges();
  EXPECT_EQ(document->GetNthDocument(1)->fID, resavedID);
  document->Close();
  document.reset();
  EXPECT_EQ(CheckFileStructure(path).objects, kRecords);

  document = open();
  document->VerifyAllRecords();
  EXPECT_EQ(document->CountDocuments(), kRecords);
  document->SortByKey(kSortByName);
  expectRowsInOrder(*document, kRecords);
  EXPECT_EQ(document->GetNthDocument(1)->fID, resavedID);
  EXPECT_EQ(document->FindDocument(removedID), nullptr);
  CNeoPersist* found = document->FindDocument(addedID);
  ASSERT_NE(found, nullptr);
  found->decRefCnt();
  document->SortByKey(kSortByModDate);
  EXPECT_EQ(document->GetNthDocument(kRecords)->fID, resavedID);  // stamped last
  document->Close();
}

// A long add writes its records ahead of the commit and lets go of them:
// before the commit each is found again by its ID with the fields it was
// added with, and the archive the commit leaves is the same, byte for
// byte, whether that happened after every record, every few or never.
// A record of each design document kind, stored and read back from the
// file, is an object of its own class carrying its kind, and the indexes
// the kinds share (the base record's) list every one of them: sorted by
// kind they come in kind order.
TEST_F(DatabaseDocumentTest, EveryKindIsReadBackAsItsOwnClassThroughTheSharedIndexes) {
  host.fFolder = path.substr(0, path.rfind('/'));
  {
    auto document = std::make_unique<TSortedParent>();
    ASSERT_NE(document->CreateDatabaseFile(9997, FourCharCode("PCR ")), nullptr);
    document->OpenDatabase(document->getDatabase());
    uint32_t seed = 1;
    for (const auto& [classID, kind] : DocumentKinds()) {
      CPCRDocData* record = MakeDocumentRecord(classID, seed++);
      document->AddRecord(record);
      record->decRefCnt();
    }
    document->CommitChanges();
    document->Close();
  }
  auto document = open();
  const int32_t count = int32_t(DocumentKinds().size());
  ASSERT_EQ(document->CountDocuments(), count);
  document->SortByKey(kSortByType);
  std::vector<int16_t> kinds;
  std::vector<NeoID> classes;
  for (int32_t row = 1; row <= count; ++row) {
    auto* record = dynamic_cast<CPCRDocData*>(document->GetNthDocument(row));
    ASSERT_NE(record, nullptr) << row;
    kinds.push_back(record->GetDocType());
    // The object read is of the class it was stored as, with that class's
    // kind.
    const auto stored = std::find_if(DocumentKinds().begin(), DocumentKinds().end(),
                                     [record](const auto& k) { return k.first == record->getClassID(); });
    ASSERT_NE(stored, DocumentKinds().end()) << record->getClassID();
    EXPECT_EQ(record->GetDocType(), stored->second) << record->getClassID();
    classes.push_back(record->getClassID());
  }
  std::vector<int16_t> sorted = kinds;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(kinds, sorted);
  // Each class came back once: the factory of each made its own class.
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(std::adjacent_find(classes.begin(), classes.end()), classes.end());
  document->VerifyAllRecords();
}

TEST_F(DatabaseDocumentTest, RecordsWrittenAheadOfTheCommitLeaveTheSameArchive) {
  host.fFolder = path.substr(0, path.rfind('/'));
  const int32_t saved = CNeoDatabase::FEarlyWriteBytes;
  std::vector<uint8_t> reference;
  for (const int32_t threshold : {0, 1, 20000}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    CNeoDatabase::FEarlyWriteBytes = threshold;
    std::filesystem::remove(path);
    auto document = std::make_unique<TSortedParent>();
    ASSERT_NE(document->CreateDatabaseFile(9997, FourCharCode("PCR ")), nullptr);
    document->OpenDatabase(document->getDatabase());
    const size_t committed = ReadFileBytes(path).size();
    std::mt19937 random(11);
    std::vector<std::pair<NeoID, std::vector<std::string>>> added;
    for (int32_t i = 0; i < 300; ++i) {
      const NeoID classID = DocumentKinds()[size_t(i) % DocumentKinds().size()].first;
      CPCRDocData* record = MakeDocumentRecord(classID, uint32_t(random()));
      document->AddRecord(record);
      added.emplace_back(record->fID, StoredFieldValues(record));
      record->decRefCnt();
    }
    EXPECT_EQ(ReadFileBytes(path).size() > committed, threshold > 0);
    for (const auto& [id, fields] : added) {
      CNeoPersist* found = document->FindDocument(id);
      ASSERT_NE(found, nullptr) << id;
      EXPECT_EQ(StoredFieldValues(found), fields) << id;
      found->decRefCnt();
    }
    document->CommitChanges();
    document->Close();
    document.reset();
    EXPECT_EQ(CheckFileStructure(path).objects, 300);
    if (threshold) {
      EXPECT_EQ(ReadFileBytes(path), reference);
    } else {
      reference = ReadFileBytes(path);
    }
  }
  CNeoDatabase::FEarlyWriteBytes = saved;
}

// A record that fails its checks fails the verification of the archive
// (the walk in file order meets it; the walk in ID order names the
// failure), wherever it lies in the file.
TEST_F(DatabaseDocumentTest, ADamagedRecordFailsTheVerification) {
  host.fFolder = path.substr(0, path.rfind('/'));
  std::vector<std::pair<NeoMark, uint32_t>> lengthFields;  // record mark, offset of its length field
  {
    auto document = std::make_unique<TSortedParent>();
    ASSERT_NE(document->CreateDatabaseFile(9997, FourCharCode("PCR ")), nullptr);
    document->OpenDatabase(document->getDatabase());
    for (int32_t i = 0; i < 40; ++i) {
      CPCRDocData* record = MakeDocumentRecord(DocumentKinds()[size_t(i) % DocumentKinds().size()].first, 3u * i);
      document->AddRecord(record);
      // The header (6 bytes), the name, user and DNA file name strings and
      // the two dates come before the length.
      lengthFields.emplace_back(record->fMark, 6u + 8u + 3u + record->fDocumentName[0] + record->fUserName[0] +
                                                   record->fDNAFileName[0]);
      record->decRefCnt();
    }
    document->CommitChanges();
    document->Close();
  }
  const std::vector<uint8_t> original = ReadFileBytes(path);
  for (const size_t damaged : {size_t(0), size_t(17), size_t(39)}) {
    SCOPED_TRACE(damaged);
    std::vector<uint8_t> bytes = original;
    const auto [mark, field] = lengthFields[damaged];
    std::fill_n(bytes.begin() + std::ptrdiff_t(mark + field), 4, uint8_t(0));  // a length of 0
    WriteFileBytes(path, bytes);
    auto document = open();
    EXPECT_EQ(FailureOf([&] { document->VerifyAllRecords(); }), kAssertionFailed);
    document->Close();
  }
  WriteFileBytes(path, original);
  auto document = open();
  EXPECT_EQ(FailureOf([&] { document->VerifyAllRecords(); }), 0);
  document->Close();
}

TEST_F(DatabaseDocumentTest, RowsSelectionOrderAndHiddenMode) {
  host.fFolder = path.substr(0, path.rfind('/'));
  {
    auto document = std::make_unique<TSortedParent>();
    ASSERT_NE(document->CreateDatabaseFile(9997, FourCharCode("PCR ")), nullptr);
    document->OpenDatabase(document->getDatabase());
    EXPECT_EQ(document->CountDocuments(), 0);
    EXPECT_EQ(document->GetNthDocument(1), nullptr);
    EXPECT_EQ(document->GetSelectedDocument(), nullptr);
    EXPECT_EQ(FailureOf([&] { document->GetSelectedDocumentType(); }), kRefusedArchiveErr);
    for (uint32_t i = 0; i < 40; ++i) {
      CPCRDocData* record = MakeDocumentRecord(DocumentKinds()[i % 9].first, i * 7919u);
      document->AddRecord(record);
      record->decRefCnt();
    }
    document->CommitChanges();
    document->Close();
  }
  auto document = open();
  document->fChanges.clear();
  // The held row is answered again without moving the iterator.
  CNeoPersist* third = document->GetNthDocument(3);
  EXPECT_EQ(document->fIteratorPosition, 2);
  EXPECT_EQ(document->GetNthDocument(3), third);
  EXPECT_EQ(document->GetNthDocument(1)->fID, document->GetNthDocument(1)->fID);
  EXPECT_EQ(document->GetNthDocument(3), third);
  // Sorting always ascends; toggling twice restores the order.
  document->SortByKey(kSortByUser);
  const NeoID first = document->GetNthDocument(1)->fID;
  document->ToggleSortOrder();
  EXPECT_FALSE(document->IsAscending());
  EXPECT_NE(document->GetNthDocument(1)->fID, first);
  document->ToggleSortOrder();
  EXPECT_EQ(document->GetNthDocument(1)->fID, first);
  document->ToggleSortOrder();
  document->SortByKey(kSortByUser);
  EXPECT_TRUE(document->IsAscending());
  EXPECT_EQ(document->fChanges, (std::vector<int32_t>{2007, 2007, 2007, 2007, 2007}));
  EXPECT_EQ(document->GetChangeCount(), 0);  // re-sorting changes no contents
  // Selection: row 4's kind; removing the selected record keeps the row.
  document->SetSelectedRow(4);
  EXPECT_EQ(document->fChanges.back(), 2015);
  CNeoPersist* selected = document->GetSelectedDocument();
  EXPECT_EQ(document->GetSelectedDocumentType(), static_cast<COVDocData*>(selected)->GetDocType());
  document->RemoveRecord(selected);
  document->CommitChanges();
  EXPECT_EQ(document->GetSelectedRow(), 4);
  EXPECT_EQ(document->CountDocuments(), 39);
  // Removing a record gives its blobs' space back: a record of the same
  // size stored after the removal of one with a 20 KB sequence fits in the
  // space that was freed.
  const std::vector<uint8_t> bases(20000, 1);
  auto addWithSequence = [&] {
    CPCRDocData* record = MakeDocumentRecord(kPCRDocDataID, 3);
    record->SetIsNew(true);
    record->SetSequence(bases.data(), int32_t(bases.size()));
    document->AddRecord(record);
    document->CommitChanges();
    return record;
  };
  CPCRDocData* big = addWithSequence();
  const uint64_t length = ReadFileBytes(path).size();
  document->RemoveRecord(big);
  big->decRefCnt();
  document->CommitChanges();
  addWithSequence()->decRefCnt();
  EXPECT_EQ(ReadFileBytes(path).size(), length);
  document->Close();
  document.reset();
  EXPECT_EQ(CheckFileStructure(path).objects, 40);

  // Hidden: no commit on open, on CommitChanges or on close, yet the close
  // records "DatabaseIsOpen" as '0'; the file keeps every byte.
  host.fDatabaseIsOpen.clear();
  const std::vector<uint8_t> before = ReadFileBytes(path);
  document = open(true);
  CPCRDocData* record = MakeDocumentRecord(kPCRDocDataID, 5);
  document->AddRecord(record);
  record->decRefCnt();
  document->CommitChanges();
  document->Close();
  EXPECT_EQ(host.fDatabaseIsOpen, "0");
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(DatabaseDocumentTest, NewFilesAreNamedBesideThePreferenceFile) {
  host.fFolder = path.substr(0, path.rfind('/'));
  static const FileTypeEntry kTable[] = {
      {FourCharCode("PCR "), "pcrx", "Archive"}, {FourCharCode("OVEX"), "ovx", "Export"}, {0, "", ""}};
  gFileTypeTable = kTable;
  struct Case {
    OSType type;
    const char* extension;
  } cases[] = {{FourCharCode("PCR "), ".pcr"}, {FourCharCode("OVEX"), ".ovx"}, {FourCharCode("TEXT"), ".PCR"}};
  for (const Case& c : cases) EXPECT_EQ(DatabaseFileExtension(c.type), c.extension);
  gFileTypeTable = nullptr;
  EXPECT_EQ(DatabaseFileExtension(FourCharCode("OVEX")), ".PCR");

  // No file from the application: no database.
  host.fMakeNoFile = true;
  TSortedParent document;
  EXPECT_EQ(document.CreateDatabaseFile(9997, FourCharCode("PCR ")), nullptr);
  EXPECT_EQ(host.fCommands, (std::vector<int16_t>{9997}));
}

}  // namespace
