// The export document: new export files named from gExportFileName,
// written beside the file of their name and replacing it once closed (an
// unfinished one leaving it as it was), hidden opening for the converter
// (the kind of each of the nine kinds, the file unchanged, also in format
// 768 and when read-only), refused records and files, and the clean-up
// after a failure.
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/tests/NeoFileCheck.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/Alerts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace {

class ExportDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    ClearRecordedAlerts();
  }
  void TearDown() override {
    gExportFileName[0] = 0;
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  // Writes a new export file named `name` holding `records` (taken over);
  // answers the file (once closed, the document's file names its place).
  std::string writeExport(const std::string& name, std::vector<CNeoPersist*> records) {
    SetText(gExportFileName, name);
    std::unique_ptr<TExportDocument> document(TExportDocument::MakeExportDocument(nullptr, false));
    for (CNeoPersist* record : records) {
      document->AddRecord(record);
      record->decRefCnt();
    }
    document->CommitChanges();
    document->Close();
    return document->getDatabase()->GetFileSpec().path;
  }
  // Opens an export file hidden, as the converter does, and answers the
  // kind of its first document record.
  int16_t kindOf(const std::string& file) {
    std::unique_ptr<TExportDocument> document(
        TExportDocument::MakeExportDocument(MakeFileFor(file, kExportFileType), true));
    document->SetSelectedRow(1);
    const int16_t kind = document->GetSelectedDocumentType();
    document->Close();
    return kind;
  }

  TempDir dir;
  TestHost host{dir.File("prefs")};
};

TEST_F(ExportDocumentTest, TheConverterLearnsTheKindOfEveryKindAndTheFileStaysAsItWas) {
  std::filesystem::create_directory(host.fFolder);
  for (auto [classID, kind] : DocumentKinds()) {
    const std::string file = writeExport("kind" + std::to_string(kind), {MakeDocumentRecord(classID, uint32_t(kind))});
    EXPECT_EQ(file, host.fFolder + "/kind" + std::to_string(kind) + ".PCR");
    const std::vector<uint8_t> before = ReadFileBytes(file);
    host.fDatabaseIsOpen.clear();
    EXPECT_EQ(kindOf(file), kind);
    EXPECT_EQ(ReadFileBytes(file), before) << kind;
    EXPECT_EQ(host.fDatabaseIsOpen, "0");  // hidden: set to '0' on close only
  }
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

TEST_F(ExportDocumentTest, AnOlderFormatAndAReadOnlyFileAreReadInPlace) {
  std::filesystem::create_directory(host.fFolder);
  // A file of format 768, written by the engine in that format.
  const std::string old = dir.File("old.ovx");
  {
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(old));
    db.createFile();
    db.open(fsRdWrPerm);
    CNeoFormat* format = NeoGetFormat(kNeoFormat768, 0);
    db.getStream(false)->fInputFormat = format;
    db.getStream(false)->fOutputFormat = format;
    CPCRDocData* record = MakeDocumentRecord(kTaqManDBDataID, 3);
    db.addObject(record);
    record->decRefCnt();
    db.commit(false);
    db.close(false);
  }
  const std::vector<uint8_t> oldBytes = ReadFileBytes(old);
  ASSERT_EQ(oldBytes[23], 0x00);  // version 0x0300
  EXPECT_EQ(kindOf(old), kTaqManKind);
  EXPECT_EQ(ReadFileBytes(old), oldBytes);

  const std::string locked = writeExport("locked", {MakeDocumentRecord(kRTPCRDBDataID, 9)});
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  const std::vector<uint8_t> lockedBytes = ReadFileBytes(locked);
  EXPECT_EQ(kindOf(locked), kRTPCRKind);
  EXPECT_EQ(ReadFileBytes(locked), lockedBytes);
}

TEST_F(ExportDocumentTest, FilesWithoutADesignRecordAreRefused) {
  std::filesystem::create_directory(host.fFolder);
  // No record at all.
  const std::string empty = writeExport("empty", {});
  EXPECT_EQ(FailureOf([&] { kindOf(empty); }), kRefusedArchiveErr);
  // A bare class-20 record, valid but holding no design document.
  auto* bare = static_cast<COVDocData*>(CNeoMetaClass::getMetaClass(kOVDocDataID)->getOne());
  Str255 text;
  SetText(text, "bare");
  bare->SetDocumentName(text);
  bare->SetUserName(text);
  bare->fCreationDate = bare->fModificationDate = kDate2001;
  const std::string bareFile = writeExport("bare", {bare});
  EXPECT_EQ(FailureOf([&] { kindOf(bareFile); }), kRefusedArchiveErr);
  // Several records: the first of the iterator's order (class 21 before its
  // subclasses) is the one read.
  const std::string several = writeExport(
      "several", {MakeDocumentRecord(kNestedPCRDBDataID, 1), MakeDocumentRecord(kPCRDocDataID, 2)});
  EXPECT_EQ(kindOf(several), kDNAPCRKind);
}

TEST_F(ExportDocumentTest, AFailedOpenClosesTheDatabaseAndAlertsOnlyWhenShown) {
  std::filesystem::create_directory(host.fFolder);
  const std::string file = writeExport("damaged", {MakeDocumentRecord(kPCRDocDataID, 4)});
  // A record whose creation date is 1990 fails its check.
  {
    std::unique_ptr<TExportDocument> document(
        TExportDocument::MakeExportDocument(MakeFileFor(file, kExportFileType), false));
    auto* record = static_cast<COVDocData*>(document->GetNthDocument(1));
    record->fCreationDate = kDate2001 - 20u * 365u * 86400u;
    record->setDirty(kNeoChanged);
    document->CommitChanges();
    document->Close();
  }
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  host.fDatabaseIsOpen.clear();
  EXPECT_EQ(FailureOf([&] { TExportDocument::MakeExportDocument(MakeFileFor(file, kExportFileType), true); }),
            kAssertionFailed);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_EQ(gNeoDatabase, nullptr);
  // Not an archive at all: hidden, the failure only; shown, alert 1011 too.
  const std::string junk = dir.File("junk.ovx");
  WriteFileBytes(junk, std::vector<uint8_t>(600, 0x5A));
  EXPECT_NE(FailureOf([&] { TExportDocument::MakeExportDocument(MakeFileFor(junk, kExportFileType), true); }), 0);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_NE(FailureOf([&] { TExportDocument::MakeExportDocument(MakeFileFor(junk, kExportFileType), false); }), 0);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1011);
  EXPECT_EQ(host.fDatabaseIsOpen, "");
}

TEST_F(ExportDocumentTest, NewExportFileNamesAreSafe) {
  std::filesystem::create_directory(host.fFolder);
  static const FileTypeEntry kTable[] = {{FourCharCode("OVEX"), "ovx", "Export"}, {0, "", ""}};
  gFileTypeTable = kTable;
  std::string acutes;
  for (int i = 0; i < 125; ++i) acutes += "\xC3\xA9";
  struct Case {
    std::string name;
    std::string file;  // empty: refused as a bad name
  } cases[] = {
      {"", ".ovx"},
      {"a/b\x01" "c\x7F", "a-b-c-.ovx"},
      {"..", ""},
      {".", ""},
      {"\x8E" "t\xE9", "\xC3\xA9t\xC3\x88.ovx"},  // Mac Roman e acute, E grave
      {std::string(254, 'n'), std::string(251, 'n') + ".ovx"},
      {std::string(200, '\x8E'), acutes + ".ovx"},  // cut at a whole character
  };
  for (const Case& c : cases) {
    Str255 name;
    SetText(name, c.name);
    if (c.file.empty()) {
      EXPECT_EQ(FailureOf([&] { SafeFileName(name, ".ovx"); }), bdNamErr) << c.name;
    } else {
      EXPECT_EQ(SafeFileName(name, ".ovx"), c.file);
    }
  }

  gFileTypeTable = nullptr;
}


TEST_F(ExportDocumentTest, ANewExportIsWrittenBesideTheFileOfItsNameAndThenReplacesIt) {
  std::filesystem::create_directory(host.fFolder);
  const std::string file = writeExport("twice", {MakeDocumentRecord(kPCRDocDataID, 1)});
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  // The new export is written and committed while the file of its name
  // still holds the earlier one; nobody is asked.
  SetText(gExportFileName, "twice");
  std::unique_ptr<TExportDocument> document(TExportDocument::MakeExportDocument(nullptr, false));
  CPCRDocData* record = MakeDocumentRecord(kTaqManDBDataID, 3);
  document->AddRecord(record);
  record->decRefCnt();
  document->CommitChanges();
  EXPECT_EQ(ReadFileBytes(file), bytes);
  document->Close();
  // Closed, it has taken the earlier file's place, and its document names
  // that place; nothing else is left in the folder.
  EXPECT_EQ(document->getDatabase()->GetFileSpec().path, file);
  EXPECT_NE(ReadFileBytes(file), bytes);
  EXPECT_EQ(kindOf(file), kTaqManKind);
  EXPECT_EQ(FolderNames(host.fFolder), std::vector<std::string>{"twice.PCR"});
  EXPECT_TRUE(GetRecordedAlerts().empty());
  // A third export of the same name replaces the second.
  const std::vector<uint8_t> second = ReadFileBytes(file);
  EXPECT_EQ(writeExport("twice", {MakeDocumentRecord(kRTPCRDBDataID, 9)}), file);
  EXPECT_NE(ReadFileBytes(file), second);
  EXPECT_EQ(kindOf(file), kRTPCRKind);
  EXPECT_EQ(FolderNames(host.fFolder), std::vector<std::string>{"twice.PCR"});
}


// A new export that cannot be finished, or is let go of unfinished,
// leaves nothing of itself: its close fails on a full disk (the database
// closed, the preference flag back to '0'), or the document goes without
// a close; either way the earlier file of its name is as it was.
TEST_F(ExportDocumentTest, AnUnfinishedExportLeavesTheFileOfItsNameAsItWas) {
  std::filesystem::create_directory(host.fFolder);
  const std::string file = writeExport("kept", {MakeDocumentRecord(kPCRDocDataID, 1)});
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  for (bool closed : {true, false}) {
    SetText(gExportFileName, "kept");
    host.fDatabaseIsOpen.clear();
    std::unique_ptr<TExportDocument> document(TExportDocument::MakeExportDocument(nullptr, false));
    CPCRDocData* record = MakeDocumentRecord(kTaqManDBDataID, 3);
    document->AddRecord(record);
    record->decRefCnt();
    EXPECT_FALSE(document->IsFileInPlace());
    if (closed) {
      FullDiskFrom full;
      full.fFailFrom = 1;
      EXPECT_EQ(FailureOf([&] { document->Close(); }), dskFulErr);
      EXPECT_EQ(host.fDatabaseIsOpen, "10");
    }
    document.reset();
    EXPECT_EQ(ReadFileBytes(file), bytes) << closed;
    EXPECT_EQ(FolderNames(host.fFolder), std::vector<std::string>{"kept.PCR"}) << closed;
  }
  EXPECT_EQ(gNeoDatabase, nullptr);
}

}  // namespace
