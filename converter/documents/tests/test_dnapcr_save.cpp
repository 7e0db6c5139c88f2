// Saving a DNA PCR document into the archive: Save (30) overwrites the
// attached record, Save As (32) asks for names and makes a new record, a
// taken name is refused, a batch save names the record itself; the record
// is re-indexed under a changed name, and a reset document lets its record
// go for good; a design without bases is refused in words; a reopened design has its search parameters back, and its
// kind's reaction defaults.
#include "converter/archive/tests/ArchiveHostKit.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/params/RXNParams.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/tests/TempDir.h"
#include "converter/documents/ProgramResources.h"
#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A document whose names dialog answers from a script.
class TScriptedDocument : public TDNAPCRDocument {
 public:
  bool PoseNamesDialog(StringPtr documentName, StringPtr userName) override {
    shown.push_back(PStrToString(documentName) + "/" + PStrToString(userName));
    if (answers.empty()) return false;
    auto [name, user] = answers.front();
    answers.erase(answers.begin());
    if (name == "<cancel>") return false;
    PStrFromBytes(documentName, name);
    PStrFromBytes(userName, user);
    return true;
  }
  std::vector<std::pair<std::string, std::string>> answers;
  std::vector<std::string> shown;
};

std::unique_ptr<TScriptedDocument> NewScriptedDocument(const std::string& sequenceName, int32_t length = 200) {
  auto document = std::make_unique<TScriptedDocument>();
  document->IDNAPCRDocument();
  CPCRResults& results = *document->GetPCRResults();
  const std::string bases = DesignTemplate(length);
  results.SetSequenceText(bases.data(), length);
  Str255 name;
  PStrFromBytes(name, sequenceName);
  results.SetFileName(name);
  return document;
}

class DNAPCRSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    std::filesystem::create_directory(host.fFolder);
    PStrFromBytes(gUserName, "Ann");
    ClearRecordedAlerts();
    archive = std::make_unique<TOVDatabaseDocument>();
    archive->IOVDatabaseDocument(nullptr);
  }
  void TearDown() override {
    archive->Close();
    archive.reset();
  }
  std::vector<std::string> storedNames() {
    archive->SortByKey(kSortByName);
    std::vector<std::string> names;
    Str255 name;
    for (int32_t row = 1; row <= archive->CountDocuments(); ++row) {
      archive->GetRowDocumentName(row, name);
      names.push_back(PStrToString(name));
    }
    return names;
  }

  // Control+S (30) or Save As (32) as the program's loop runs it: the
  // document's command, and a failure said in the application's error
  // alert.
  void pressSave(TDNAPCRDocument& document, int32_t command) {
    try {
      document.DoMenuCommand(command);
    } catch (const Failure& failure) {
      app.ShowError(failure.GetError(), failure.GetMessage());
    }
  }
  // The document names of the archive's file, sorted, as a reader that
  // opens the file afresh lists them.
  std::vector<std::string> namesInFile() {
    const std::string path = archive->GetArchiveSpec().path;
    std::unique_ptr<TExportDocument> reader(
        TExportDocument::MakeExportDocument(MakeFileFor(path, kArchiveFileType), true));
    std::vector<std::string> names;
    Str255 name;
    for (int32_t row = 1; row <= reader->CountDocuments(); ++row) {
      static_cast<COVDocData*>(reader->GetNthDocument(row))->GetDocumentName(name);
      names.push_back(PStrToString(name));
    }
    reader->Close();
    archive->MakeDatabaseCurrent();
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  TestHost host{dir.File("prefs")};
  TestArchiveHost archiveHost;
  // The engine of the databases, as the application starts it.
  CNeoAppMA app{FourCharCode("PCR "), FourCharCode("PCR ")};
  std::unique_ptr<TOVDatabaseDocument> archive;
};

TEST_F(DNAPCRSaveTest, SaveOverwritesSaveAsAsksAndTheIndexFollowsTheName) {
  auto document = NewScriptedDocument("a sequence named with thirty ch");
  // Save without a record asks for names: the export name is offered.
  document->answers = {{"first", "Bob"}};
  document->Changed(kFeaturesChange, nullptr);
  document->SaveToArchive(30);
  ASSERT_EQ(document->shown.size(), 1u);
  EXPECT_EQ(document->shown[0], "a sequence named wit Primers/Ann");
  EXPECT_EQ(document->GetChangeCount(), 0);
  CPCRDocData* record = document->GetStoredRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOpenDocument(), static_cast<MOpenDocument*>(document.get()));
  EXPECT_EQ(storedNames(), std::vector<std::string>{"first"});

  // Save (30) with the record attached overwrites it without asking.
  document->GetPCRResults()->SetStatus(CStatus::eShouldCalculate);
  document->SaveToArchive(30);
  EXPECT_EQ(document->shown.size(), 1u);
  EXPECT_EQ(document->GetStoredRecord(), record);
  EXPECT_EQ(archive->CountDocuments(), 1);
  EXPECT_EQ(record->GetDocStatus(), CStatus::eShouldCalculate);

  // A changed name: the name index follows the stored record.
  Str255 name;
  PStrFromBytes(name, "zz renamed");
  record->SetDocumentName(name);
  document->SaveToArchive(30);
  PStrFromBytes(name, "a renamed");
  record->SetDocumentName(name);
  document->SaveToArchive(30);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"a renamed"});

  // Save As (32) always asks and makes a new record; a taken name (case
  // ignored) shows alert 1016 and saves nothing.
  document->answers = {{"A RENAMED", "Bob"}};
  document->SaveToArchive(32);
  EXPECT_EQ(archive->CountDocuments(), 1);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1016);
  const NeoID firstID = record->fID;
  document->answers = {{"second", "Bob"}};
  document->SaveToArchive(32);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"a renamed", "second"}));
  EXPECT_NE(document->GetStoredRecord()->fID, firstID);
  // The old record was let go: it no longer names the document.
  auto* first = dynamic_cast<COVDocData*>(archive->FindDocument(firstID));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetOpenDocument(), nullptr);
  first->decRefCnt();
}

// Save in the close's question saves as Save (30) does: into the attached
// record, or under the names asked for. A save that does not happen (the
// names cancelled, a name taken, no archive) stops the close with a cancel,
// the document open and still changed. Save with the close command (31)
// does the same and closes once saved.
TEST_F(DNAPCRSaveTest, TheClosesSaveSavesAsSaveDoesOrTheCloseStops) {
  {
    auto other = NewScriptedDocument("other");
    other->answers = {{"taken", "Bob"}};
    ASSERT_TRUE(other->SaveToArchive(32));
  }
  const struct {
    const char* name;
    bool attached;  // saved before under "kept ..."
    std::pair<std::string, std::string> answer;
    bool archive;
    bool saves;
    int16_t alert;  // 0: none
  } kCases[] = {
      {"reopened: into its record", true, {}, true, true, 0},
      {"new: under the names asked for", false, {"named", "Bob"}, true, true, 0},
      {"names dialog cancelled", false, {"<cancel>", ""}, true, false, 0},
      {"a name taken", false, {"TAKEN", "Bob"}, true, false, 1016},
      {"no archive", false, {"unused", "Bob"}, false, false, 0},
  };
  auto stillOpen = [this](TDocument* document) {
    for (ArrayIndex i = 1; i <= app.GetDocumentCount(); ++i)
      if (app.DocumentAt(i) == document) return true;
    return false;
  };
  auto storedLength = [this](const std::string& name) {
    Str255 stored;
    for (int32_t row = 1;; ++row) {
      auto* record = dynamic_cast<CPCRDocData*>(archive->GetNthDocument(row));
      if (!record) return int32_t(-1);
      record->GetDocumentName(stored);
      if (PStrToString(stored) == name) return record->GetLength();
    }
  };
  for (const bool closeCommand : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (closeCommand ? ", Save (31)" : ", the close's question"));
      const std::string tag = closeCommand ? " 31" : " question";
      auto document = NewScriptedDocument("gene");
      if (c.attached) {
        document->answers = {{"kept" + tag, "Bob"}};
        ASSERT_TRUE(document->SaveToArchive(32));
      }
      const std::string bases = DesignTemplate(150);
      document->GetPCRResults()->SetSequenceText(bases.data(), 150);
      document->Changed(kFeaturesChange, nullptr);
      ASSERT_TRUE(document->IsChanged());
      if (!c.attached) document->answers = {{c.answer.first == "named" ? "named" + tag : c.answer.first, c.answer.second}};
      ClearRecordedAlerts();
      TOVDatabaseDocument* const archiveDocument = gDatabaseDocument;
      if (!c.archive) gDatabaseDocument = nullptr;
      TScriptedDocument* closing = document.release();
      OSErr error = noErr;
      try {
        if (closeCommand) {
          closing->Save(31);
        } else {
          ScriptAlertAnswer(kSaveChangesSave);
          auto* close = new TCloseDocCommand;
          close->ICloseDocCommand(cClose, closing);
          app.PerformCommand(close);
        }
      } catch (const Failure& failure) {
        error = failure.GetError();
      }
      gDatabaseDocument = archiveDocument;
      EXPECT_EQ(error, c.saves ? noErr : userCanceledErr);
      EXPECT_EQ(stillOpen(closing), !c.saves);
      if (stillOpen(closing)) {
        EXPECT_TRUE(closing->IsChanged());
        delete closing;
      }
      const size_t question = closeCommand ? 0 : 1;
      ASSERT_EQ(GetRecordedAlerts().size(), question + (c.alert ? 1 : 0));
      if (c.alert) {
        EXPECT_EQ(GetRecordedAlerts().back().id, c.alert);
      }
      if (c.saves) {
        EXPECT_EQ(storedLength(c.attached ? "kept" + tag : "named" + tag), 150);
      }
    }
  }
  EXPECT_EQ(archive->CountDocuments(), 5);  // "taken", and "kept" and "named" of each way
}

TEST_F(DNAPCRSaveTest, EmptyNamesAskAgainAndCancelSavesNothing) {
  auto document = NewScriptedDocument("gene");
  document->answers = {{"", "Bob"}, {"<cancel>", ""}};
  document->SaveToArchive(32);
  EXPECT_EQ(archive->CountDocuments(), 0);
  EXPECT_EQ(document->shown.size(), 2u);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1012);
  EXPECT_EQ(document->GetStoredRecord(), nullptr);
}

// What a design holds is checked before a save writes anything: a design
// without bases (its typed bases all deleted) is refused in words, never
// with the stream's or the record's -32768, the archive as it was and no
// names asked; a sequence name past the 254 characters a stored string
// holds (none of the program's roads gives one) is stored cut to them.
TEST_F(DNAPCRSaveTest, WhatADesignHoldsIsStoredOrRefusedInWords) {
  RegisterProgramResources();
  auto empty = NewScriptedDocument("emptied", 0);
  empty->answers = {{"empty", "Bob"}};
  empty->Changed(kFeaturesChange, nullptr);
  pressSave(*empty, cSave);
  EXPECT_TRUE(empty->shown.empty());
  EXPECT_EQ(archive->CountDocuments(), 0);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-50");
  EXPECT_EQ(GetRecordedAlerts()[0].params[1],
            "The design was not saved: it holds no bases, which a stored design needs. It is still open as it was, "
            "and the archive is as before.");
  ClearRecordedAlerts();

  auto named = NewScriptedDocument(std::string(255, 'n'));
  named->answers = {{"long", "Bob"}};
  named->Changed(kFeaturesChange, nullptr);
  pressSave(*named, cSave);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  ASSERT_NE(named->GetStoredRecord(), nullptr);
  Str255 stored;
  named->GetStoredRecord()->GetDNAFileName(stored);
  EXPECT_EQ(PStrToString(stored), std::string(254, 'n'));
  EXPECT_EQ(namesInFile(), std::vector<std::string>{"long"});
}

TEST_F(DNAPCRSaveTest, ABatchSaveNamesTheRecordItself) {
  auto document = NewScriptedDocument("a very long sequence name indeed");
  document->SaveToArchive(11000);
  EXPECT_TRUE(document->shown.empty());
  // "a very long sequence" + " Primers" + " Batch", cut to 25.
  EXPECT_EQ(storedNames(), std::vector<std::string>{"a very long sequence Prim"});
}

// A design whose sequence has no name, or that holds no bases, cannot be
// stored: each save (a batch's, Save As) refuses it before anything is
// asked or written, its words saying what the design lacks, where the
// archive's own check refused it with the failed-assertion code and words
// that blamed the archive. The design and the archive stay as they were.
TEST_F(DNAPCRSaveTest, ADesignLackingANameOrBasesIsRefusedInWordsBeforeAnythingIsWritten) {
  RegisterProgramResources();
  const struct {
    const char* what;
    std::string name;
    int32_t length;
    std::string words;
  } cases[] = {
      {"no name", "", 200,
       "The design was not saved: its sequence has no name, which a stored design needs. It is still open as it "
       "was, and the archive is as before."},
      {"no bases", "gene", 0,
       "The design was not saved: it holds no bases, which a stored design needs. It is still open as it was, and "
       "the archive is as before."},
  };
  for (const auto& c : cases) {
    for (const int32_t command : {kRecordForBatch, kRecordForSaveAs}) {
      SCOPED_TRACE(testing::Message() << c.what << ", command " << command);
      auto document = NewScriptedDocument(c.name, c.length);
      document->answers = {{"stored", "Bob"}};
      ClearRecordedAlerts();
      try {
        document->SaveToArchive(command);
        ADD_FAILURE() << "stored";
      } catch (const Failure& failure) {
        app.ShowError(failure.GetError(), failure.GetMessage());
      }
      ASSERT_EQ(GetRecordedAlerts().size(), 1u);
      EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-50");
      EXPECT_EQ(GetRecordedAlerts()[0].params[1], c.words);
      EXPECT_TRUE(document->shown.empty());  // no names dialog
      EXPECT_EQ(document->GetStoredRecord(), nullptr);
      EXPECT_EQ(document->GetPCRResults()->GetLength(), c.length);
      EXPECT_EQ(archive->CountDocuments(), 0);
      EXPECT_TRUE(namesInFile().empty());
    }
  }
}

TEST_F(DNAPCRSaveTest, AResetDocumentLetsItsRecordGoAndSavesANewOne) {
  auto document = NewScriptedDocument("gene");
  document->answers = {{"kept", "Bob"}};
  document->SaveToArchive(32);
  ASSERT_NE(document->GetStoredRecord(), nullptr);
  const NeoID id = document->GetStoredRecord()->fID;
  document->ResetDocument();
  EXPECT_EQ(document->GetStoredRecord(), nullptr);
  auto* record = dynamic_cast<COVDocData*>(archive->FindDocument(id));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOpenDocument(), nullptr);
  record->decRefCnt();
  // The record may be gone now: the next save asks and makes a new one.
  const std::string bases = DesignTemplate(100);
  document->GetPCRResults()->SetSequenceText(bases.data(), 100);
  document->answers = {{"fresh", "Bob"}};
  document->SaveToArchive(30);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"fresh", "kept"}));
}

// A record saved from a document is held by the archive and by the
// document: when the archive lets go of what it may of its cache, as it
// does when memory runs short, the document's record stays in memory,
// still naming the document.
TEST_F(DNAPCRSaveTest, ASavedRecordOutlastsTheArchiveLettingGoOfItsCache) {
  for (int32_t command : {32, 11000}) {
    auto document = NewScriptedDocument("gene " + std::to_string(command));
    document->answers = {{"kept " + std::to_string(command), "Bob"}};
    document->SaveToArchive(command);
    CPCRDocData* record = document->GetStoredRecord();
    ASSERT_NE(record, nullptr) << command;
    const NeoID id = record->fID;
    int32_t bytes = 1 << 30;
    archive->getDatabase()->purge(bytes);
    auto* found = dynamic_cast<COVDocData*>(archive->FindDocument(id));
    ASSERT_NE(found, nullptr) << command;
    EXPECT_EQ(found->GetOpenDocument(), static_cast<MOpenDocument*>(document.get())) << command;
    EXPECT_EQ(found, record) << command;
    found->decRefCnt();
  }
}

TEST_F(DNAPCRSaveTest, OpeningAStoredRecordAttachesItLockedAndUnchanged) {
  auto saved = NewScriptedDocument("gene");
  saved->answers = {{"stored", "Bob"}};
  saved->SaveToArchive(32);
  saved.reset();  // lets the record go
  archive->SetSelectedRow(1);
  std::unique_ptr<TDNAPCRDocument> opened(NewDNAPCRDocument());
  opened->LoadFromCurrentArchiveRecord(0);
  ASSERT_NE(opened->GetStoredRecord(), nullptr);
  EXPECT_EQ(opened->GetStoredRecord()->GetOpenDocument(), static_cast<MOpenDocument*>(opened.get()));
  EXPECT_TRUE(opened->GetPCRResults()->IsLocked());
  EXPECT_EQ(opened->GetPCRResults()->GetLength(), 200);
  Str255 user;
  opened->GetRecordName(user);
  EXPECT_EQ(PStrToString(user), "Bob");
  app.RunPendingCommands();
  EXPECT_EQ(opened->GetChangeCount(), 0);
  // Deleting the record detaches the document first.
  archive->SetSelectedRow(1);
  archive->DeleteSelectedDocument();
  EXPECT_EQ(opened->GetStoredRecord(), nullptr);
}

// A design's record keeps its search parameters (the salt and the primers'
// mean concentration among them) but not its reaction record: reopened, the
// design shows the reaction defaults of its kind on the Rxn Cond and Recipe
// pages, with no template kind or buffer preset remembered.
TEST_F(DNAPCRSaveTest, AReopenedDesignKeepsItsSearchParametersButNotItsReactionValues) {
  using Field = std::pair<int16_t (CPCRRXNParams::*)() const, void (CPCRRXNParams::*)(int16_t)>;
  using X = CPCRRXNParams;
  const std::vector<Field> fields = {
      {&X::GetTemplateConc, &X::SetTemplateConc},     {&X::GetPrimer1Conc, &X::SetPrimer1Conc},
      {&X::GetPrimer2Conc, &X::SetPrimer2Conc},       {&X::GetReactionVolume, &X::SetReactionVolume},
      {&X::GetProtocolSetting1, &X::SetProtocolSetting1},  // tubes
      {&X::GetProtocolSetting2, &X::SetProtocolSetting2},  // extra volume
      {&X::GetProtocolSetting3, &X::SetProtocolSetting3},  // protocol
      {&X::GetPrimer1Stock, &X::SetPrimer1Stock},     {&X::GetTemplateStock, &X::SetTemplateStock},
      {&X::GetDATPConc, &X::SetDATPConc},             {&X::GetTaqConc, &X::SetTaqConc},
      {&X::GetUserReagent1ValueB, &X::SetUserReagent1ValueB}};
  auto saved = NewScriptedDocument("gene");
  CPCRRXNParams& reaction = *saved;
  for (const auto& [get, set] : fields) (reaction.*set)(int16_t((reaction.*get)() + 3));
  reaction.SetMgConcentration(2.5);
  saved->SetTemplateKindItem(3);
  saved->SetBufferPresetItem(2);
  saved->CPCRParams::SetSaltConcentration(75);
  saved->CPCRParams::SetDNAConcentration(120);
  saved->answers = {{"stored", "Bob"}};
  ASSERT_TRUE(saved->SaveToArchive(32));
  saved.reset();

  archive->SetSelectedRow(1);
  std::unique_ptr<TDNAPCRDocument> opened(NewDNAPCRDocument());
  opened->LoadFromCurrentArchiveRecord(0);
  ASSERT_EQ(opened->GetPCRResults()->GetLength(), 200);
  EXPECT_EQ(opened->GetSaltConcentration(), 75);
  EXPECT_EQ(opened->GetDNAConcentration(), 120);
  const CPCRRXNParams defaults;
  const CPCRRXNParams& reopened = *opened;
  for (size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ((reopened.*fields[i].first)(), (defaults.*fields[i].first)()) << "field " << i;
  EXPECT_EQ(reopened.GetMgConcentration(), defaults.GetMgConcentration());
  EXPECT_EQ(opened->GetTemplateKindItem(), 1);
  EXPECT_EQ(opened->GetBufferPresetItem(), -1);
}

// A save into the archive that fails on the way, as Control+S meets it: a
// full disk, a write that fails at any one step of the save, and an
// allocation the heap refuses. The failure is said in words; the archive's
// file stays byte for byte as it was and the archive lists what it listed;
// the design stays open as it was, changed and holding no record; a design
// opened from the archive meanwhile keeps its record; and the next save, of
// another design, stores that design alone, the file read afresh listing
// it. Then the design that failed is saved after all.
TEST_F(DNAPCRSaveTest, AFailedSaveLeavesNothingOfItselfForTheNextSave) {
  RegisterProgramResources();
  auto kept = NewScriptedDocument("s1", 100000);
  kept->answers = {{"s1", "Bob"}};
  pressSave(*kept, cSaveAs);
  ASSERT_EQ(storedNames(), std::vector<std::string>{"s1"});
  const std::string path = archive->GetArchiveSpec().path;
  const NeoID keptID = kept->GetStoredRecord()->fID;

  // The writes, flushes and files made of one save, counted.
  int steps = 0;
  {
    auto counted = NewScriptedDocument("counted", 400000);
    counted->answers = {{"counted", "Bob"}};
    FullDiskFrom count;
    pressSave(*counted, cSaveAs);
    steps = count.fSteps;
  }
  ASSERT_GT(steps, 3);
  ASSERT_TRUE(GetRecordedAlerts().empty());
  std::vector<std::string> listed{"counted", "s1"};

  struct Case {
    std::string what;
    int failFrom;  // the first failing step of the disk; 0: the save's first allocation is refused
    bool once;     // that step alone fails
    std::string words;
  };
  const std::string fullDisk =
      "The design was not saved: the disk is full. It is still open as it was, and the archive is as before.";
  const std::string noMemory =
      "The design was not saved: there was not enough memory. It is still open as it was, and the archive is as "
      "before.";
  // A full disk refuses the save's first write (its journal) and every
  // later one; a failing write at any one step of the save lets the file
  // be rolled back.
  std::vector<Case> cases{{"a full disk", 1, false, fullDisk}};
  for (int at = 1; at <= steps; ++at)
    cases.push_back({"a failing write at step " + std::to_string(at), at, true, fullDisk});
  cases.push_back({"a refused allocation", 0, false, noMemory});
  int failed = 0;
  auto list = [&](const std::string& name) {
    listed.push_back(name);
    std::sort(listed.begin(), listed.end());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> before = ReadFileBytes(path);
    const int32_t cacheBefore = CNeoCache::FCacheUsed;
    auto failing = NewScriptedDocument("s2", 400000);
    failing->answers = {{"s2 " + c.what, "Bob"}};
    failing->Changed(kFeaturesChange, nullptr);
    ClearRecordedAlerts();
    {
      FullDiskFrom fault;
      fault.fFailFrom = c.failFrom;
      fault.fOnce = c.once;
      if (!c.failFrom) SetAllocationFailureCountdown(1);
      pressSave(*failing, cSaveAs);
      SetAllocationFailureCountdown(0);
    }
    if (GetRecordedAlerts().empty()) {
      // This save had fewer steps than the one counted: it is whole.
      ASSERT_NE(c.failFrom, 0);
      list("s2 " + c.what);
      EXPECT_EQ(namesInFile(), listed);
      continue;
    }
    ++failed;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[0], c.failFrom ? "-34" : "-108");
    EXPECT_EQ(alert.params[1], c.words);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_LE(CNeoCache::FCacheUsed, cacheBefore);
    EXPECT_EQ(storedNames(), listed);
    EXPECT_EQ(failing->GetStoredRecord(), nullptr);
    EXPECT_TRUE(failing->IsChanged());
    EXPECT_EQ(failing->GetPCRResults()->GetLength(), 400000);
    ASSERT_NE(kept->GetStoredRecord(), nullptr);
    EXPECT_EQ(kept->GetStoredRecord()->fID, keptID);
    EXPECT_EQ(kept->GetStoredRecord()->GetOpenDocument(), static_cast<MOpenDocument*>(kept.get()));

    // The next save, of another design, stores that design alone.
    auto next = NewScriptedDocument("s3", 50000);
    next->answers = {{"s3 after " + c.what, "Bob"}};
    ClearRecordedAlerts();
    pressSave(*next, cSaveAs);
    EXPECT_TRUE(GetRecordedAlerts().empty());
    list("s3 after " + c.what);
    EXPECT_EQ(storedNames(), listed);
    EXPECT_EQ(namesInFile(), listed);
  }
  EXPECT_GE(failed, steps);

  // The design kept open throughout, changed: Control+S into its record
  // on a full disk leaves the record as the file holds it, and the design
  // holding it; then it saves. The one that failed saves after all.
  const std::string bases = DesignTemplate(100100);
  kept->GetPCRResults()->SetSequenceText(bases.data(), 100100);
  kept->Changed(kFeaturesChange, nullptr);
  ClearRecordedAlerts();
  {
    FullDiskFrom fault;
    fault.fFailFrom = 1;
    pressSave(*kept, cSave);
  }
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[1], fullDisk);
  EXPECT_TRUE(kept->IsChanged());
  ASSERT_NE(kept->GetStoredRecord(), nullptr);
  EXPECT_EQ(kept->GetStoredRecord()->fID, keptID);
  EXPECT_EQ(kept->GetStoredRecord()->GetLength(), 100000);
  ClearRecordedAlerts();
  pressSave(*kept, cSave);
  auto failedBefore = NewScriptedDocument("s2", 400000);
  failedBefore->answers = {{"s2", "Bob"}};
  pressSave(*failedBefore, cSaveAs);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  list("s2");
  EXPECT_EQ(namesInFile(), listed);
  auto* reread = dynamic_cast<CPCRDocData*>(archive->FindDocument(keptID));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetLength(), 100100);
  reread->decRefCnt();

  // A disk that refuses the save's last step and then the rollback too:
  // the archive cannot be opened again at once. The failure is said all
  // the same, and once the disk takes writes again the next save opens
  // the archive, rolled back, and stores its own design alone.
  auto refused = NewScriptedDocument("s4", 400000);
  refused->answers = {{"s4", "Bob"}};
  ClearRecordedAlerts();
  {
    FullDiskFrom fault;
    fault.fFailFrom = steps;
    pressSave(*refused, cSaveAs);
  }
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[1], fullDisk);
  auto after = NewScriptedDocument("s5", 50000);
  after->answers = {{"s5", "Bob"}};
  ClearRecordedAlerts();
  pressSave(*after, cSaveAs);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  list("s5");
  EXPECT_EQ(storedNames(), listed);
  EXPECT_EQ(namesInFile(), listed);
}

// The first save into a new archive of a design whose sequence passes the
// object cache's budget runs out of memory (-108), said in words. The
// design that failed holds nothing of the save, in memory or in the
// cache: the next save, of a smaller design, works and stores that design
// alone.
TEST_F(DNAPCRSaveTest, ASaveThatRanOutOfMemoryLeavesTheCacheForTheNextSave) {
  RegisterProgramResources();
  const int32_t budget = CNeoCache::FCacheSize;
  CNeoCache::FCacheSize = 512 * 1024;
  CScopeExit restore([budget] { CNeoCache::FCacheSize = budget; });
  const int32_t cacheBefore = CNeoCache::FCacheUsed;
  auto large = NewScriptedDocument("large", 1000000);
  large->answers = {{"large", "Bob"}};
  pressSave(*large, cSaveAs);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-108");
  EXPECT_EQ(GetRecordedAlerts()[0].params[1],
            "The design was not saved: there was not enough memory. It is still open as it was, and the archive is "
            "as before.");
  EXPECT_EQ(large->GetStoredRecord(), nullptr);
  EXPECT_LE(CNeoCache::FCacheUsed, cacheBefore);

  auto smaller = NewScriptedDocument("smaller", 100000);
  smaller->answers = {{"smaller", "Bob"}};
  ClearRecordedAlerts();
  pressSave(*smaller, cSaveAs);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(storedNames(), std::vector<std::string>{"smaller"});
  EXPECT_EQ(namesInFile(), std::vector<std::string>{"smaller"});
}

}  // namespace
