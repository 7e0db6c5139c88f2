// The archive document: the backup's name and copy, the archive of an
// earlier run opened again, deletions with their new selected rows, the
// results list and its sort keys, and the kind names.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ResultRecords.h"
#include "converter/archive/tests/ArchiveHostKit.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Runs an archive document against real files in a temporary folder, and checks the backup-name
// and kind-name functions by table. In the fixture, open() builds and initializes the document,
// add() hands it records, and a commit comes before rows and counts are read back. The test host
// keeps the questions asked, the kinds posted or opened and the file aliases, and the tests
// compare these with what they expect. Tests that reopen the archive end the first document's
// scope before they build the next, because both use the same file and the global
// gDatabaseDocument.
std::string P(ConstStr255Param s) { return PStrToString(s); }

TEST(MakeBackupName, Table) {
  // The last two rows test the length limit: 251 characters plus the four of ".bak" fill a Str255
  // exactly (255), so a name of 253 loses its last two characters first. A name that already ends
  // in ".bak", in either case, gets ".bac", since its backup would otherwise have the name of the
  // archive itself. The two-character ending of "a.b" is not replaced but kept.
  struct Case {
    std::string name, backup;
  } cases[] = {
      {"archive.pcr", "archive.bak"},
      {"archive", "archive.bak"},
      {"old.bak", "old.bac"},
      {"OLD.BAK", "OLD.bac"},
      {"a.b", "a.b.bak"},
      {".pcr", ".bak"},
      {std::string(251, 'x'), std::string(251, 'x') + ".bak"},
      {std::string(253, 'x'), std::string(251, 'x') + ".bak"},
  };
  for (const Case& c : cases) {
    Str255 name;
    PStrFromBytes(name, c.name);
    MakeBackupName(name);
    EXPECT_EQ(P(name), c.backup) << c.name;
  }
}

TEST(ArchiveKindNames, Table) {
  EXPECT_EQ(DocumentKindName(10101), "DNA PCR");
  EXPECT_EQ(DocumentKindName(10104), "A-S PCR");
  EXPECT_EQ(ResultsKindName(10104), "Allele Specific");
  // \xA8 is the registered sign in Mac Roman. The space after it also ends the hex escape, which
  // would otherwise take in any hex digits that follow.
  EXPECT_EQ(DocumentKindName(10112), "TaqMan\xA8 Probe");
  EXPECT_EQ(ResultsKindName(10114), "TaqMan\xA8 MGB Probe");
  EXPECT_EQ(DocumentKindName(10115), "");
  EXPECT_EQ(ResultsKindName(0), "");
}

// Fails every write to files made after it is installed.
struct FailWrites : FileFaultHook {
  FailWrites() { SetFileFaultHook(this); }
  // Clears the hook instead of restoring an earlier one, so two of these must not be nested: the
  // end of the inner one would switch off the outer one as well.
  ~FailWrites() override { SetFileFaultHook(nullptr); }
  OSErr BeforeWrite(int16_t) override { return dskFulErr; }
  // Flushing succeeds, so an error seen under this hook comes from a write.
  OSErr BeforeFlush(int16_t) override { return noErr; }
};

class ArchiveDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    // The archive and its backup are made inside this folder, so it has to exist before a test
    // calls open().
    std::filesystem::create_directory(host.fFolder);
    PStrFromBytes(gUserName, "Ann");
    // Recorded alerts outlive a single test; one left over would upset the test that expects
    // exactly one.
    ClearRecordedAlerts();
  }
  // Construction and IOVDatabaseDocument are separate steps, and the document is usable only after
  // the second. With no file given, the document finds or creates the archive itself, as the
  // reopening tests rely on.
  std::unique_ptr<TOVDatabaseDocument> open(TFile* file = nullptr) {
    auto document = std::make_unique<TOVDatabaseDocument>();
    document->IOVDatabaseDocument(file);
    return document;
  }
  // Gives up the caller's reference once the archive has the record, so a test must not use the
  // pointer after this call. The release has to come second, or the record could be gone before it
  // is added.
  void add(TOVDatabaseDocument& archive, CNeoPersist* record) {
    archive.AddRecord(record);
    record->decRefCnt();
  }
  std::string archivePath() { return host.fFolder + "/REZezazad.PCR"; }
  std::string backupPath() { return host.fFolder + "/REZezazad.bak"; }

  TempDir dir;
  // Takes its path from dir and so must be declared after it; members are destroyed in reverse
  // order, which keeps the folder in place until the host is gone.
  TestHost host{dir.File("prefs")};
  TestArchiveHost archiveHost;
};

TEST_F(ArchiveDocumentTest, ASecondStartOpensTheArchiveOfTheFirst) {
  {
    auto archive = open();
    EXPECT_EQ(gDatabaseDocument, archive.get());
    EXPECT_EQ(archive->GetArchiveSpec().path, archivePath());
    add(*archive, MakeDocumentRecord(kPCRDocDataID, 1));
    add(*archive, MakeDocumentRecord(kPCRDocDataID, 2));
    archive->CommitChanges();
    archive->Close();
  }
  // The global is null again once the document is closed and destroyed, so the next open() starts
  // without a current archive.
  EXPECT_EQ(gDatabaseDocument, nullptr);
  // The argument picks the alias: true for the archive, false for its backup.
  EXPECT_EQ(archiveHost.AliasPath(true), archivePath());
  // Through the alias the preference file keeps.
  {
    auto archive = open();
    EXPECT_EQ(archive->CountDocuments(), 2);
    archive->Close();
  }
  // Without an alias: the archive of the default name beside the
  // preference file is opened, not replaced.
  archiveHost.WriteDatabaseAlias(nullptr, true);
  {
    auto archive = open();
    EXPECT_EQ(archive->CountDocuments(), 2);
    archive->Close();
  }
}

TEST_F(ArchiveDocumentTest, EachOpenMakesABackupAndAFailingCopyKeepsThePreviousOne) {
  {
    auto archive = open();
    add(*archive, MakeDocumentRecord(kPCRDocDataID, 1));
    archive->CommitChanges();
    archive->Close();
  }
  EXPECT_TRUE(std::filesystem::exists(backupPath()));
  { open()->Close(); }  // the backup now holds the record
  EXPECT_EQ(archiveHost.AliasPath(false), backupPath());
  // Size of a copy that holds one record. The next open copies the same one-record archive again,
  // so this size still holds when the failing backup starts.
  const auto backupSize = std::filesystem::file_size(backupPath());
  {
    auto archive = open();
    add(*archive, MakeDocumentRecord(kPCRDocDataID, 2));
    archive->CommitChanges();
    // Declared after the archive and therefore destroyed before it, so writes work again by the
    // time the archive's destructor runs. The commit above must stay ahead of this line, or it
    // would fail too.
    FailWrites failing;
    EXPECT_EQ(archive->MakeBackup(), dskFulErr);
    EXPECT_EQ(archive->CountDocuments(), 2);  // the archive stays open
  }
  EXPECT_TRUE(std::filesystem::exists(backupPath()));
  EXPECT_EQ(std::filesystem::file_size(backupPath()), backupSize);
  EXPECT_EQ(archiveHost.AliasPath(false), backupPath());
  // The failed copy must leave no partial file under the temporary name either.
  EXPECT_FALSE(std::filesystem::exists(backupPath() + ".tmp"));
}

TEST_F(ArchiveDocumentTest, DeletingSelectsTheRowBeforeOrNone) {
  auto archive = open();
  for (uint32_t i = 1; i <= 3; ++i) add(*archive, MakeDocumentRecord(kPCRDocDataID, i));
  archive->CommitChanges();
  archive->SortByKey(kSortByName);
  archive->SetSelectedRow(1);
  Str255 name;
  // The name is read before the deletion, because row 1 shows another record afterwards and the
  // question could no longer be compared.
  archive->GetRowDocumentName(1, name);
  archiveHost.fConfirm = false;
  archive->DeleteSelectedDocument();
  EXPECT_EQ(archive->CountDocuments(), 3);
  archiveHost.fConfirm = true;
  archive->DeleteSelectedDocument();  // row 1 of several: row 1
  EXPECT_EQ(archiveHost.fAsked.back(), "document:" + P(name));
  EXPECT_EQ(archive->CountDocuments(), 2);
  EXPECT_EQ(archive->GetSelectedRow(), 1);
  archive->SetSelectedRow(2);
  archive->DeleteSelectedDocument();  // row 2: row 1
  EXPECT_EQ(archive->GetSelectedRow(), 1);
  archive->DeleteSelectedDocument();  // the only record: row 0
  EXPECT_EQ(archive->CountDocuments(), 0);
  EXPECT_EQ(archive->GetSelectedRow(), 0);
  archive->DeleteSelectedDocument();  // nothing selected: nothing asked
  // One refused question and three confirmed ones make four; the last call, with row 0 selected,
  // adds none.
  EXPECT_EQ(archiveHost.fAsked.size(), 4u);
  archive->Close();
}

TEST_F(ArchiveDocumentTest, OpeningAStoredDocumentAndAMissingOne) {
  auto archive = open();
  add(*archive, MakeDocumentRecord(kTaqManDBDataID, 1));
  archive->CommitChanges();
  archive->SetSelectedRow(1);
  archive->OpenSelectedDocument();
  EXPECT_EQ(archiveHost.fPosted, std::vector<int32_t>{10112});
  const NeoID id = archive->GetSelectedDocument()->fID;
  archive->OpenStoredDocument(id);
  // A single entry after both calls shows that OpenSelectedDocument only posted the kind, and that
  // the document was opened by the call with its ID.
  EXPECT_EQ(archiveHost.fOpened, std::vector<int16_t>{10112});
  archive->OpenStoredDocument(id + 100);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1015);
  archive->Close();
}

// What a browser view of the archive hears as its dependent: each change of
// the lists and selected rows once, with the archive as the changed object.
struct ChangeListener : TObject {
  void DoUpdate(ChangeID change, TObject* changed, TObject*) override { heard.emplace_back(change, changed); }
  std::vector<std::pair<ChangeID, TObject*>> heard;
};

TEST_F(ArchiveDocumentTest, DependentsHearEveryChangeOfTheListsAndSelectedRows) {
  auto archive = open();
  add(*archive, MakeDocumentRecord(kPCRDocDataID, 1));
  ChangeListener view;
  archive->AddDependent(&view);
  TOVDatabaseDocument& a = *archive;
  // The cases run in this order on one document: the commit comes first so that row 1 exists when
  // it is selected. No results are stored, yet committing, sorting and selecting row 0 there must
  // still be heard.
  const struct {
    const char* what;
    std::function<void()> change;
    ChangeID heard;
  } cases[] = {
      {"commit", [&] { a.CommitChanges(); }, kDocumentListChanged},
      {"sort", [&] { a.SortByKey(kSortByName); }, kDocumentListChanged},
      {"toggle order", [&] { a.ToggleSortOrder(); }, kDocumentListChanged},
      {"select row", [&] { a.SetSelectedRow(1); }, kSelectedDocumentChanged},
      {"commit results", [&] { a.CommitResults(); }, kResultsListChanged},
      {"sort results", [&] { a.SortResultsByKey(kSortResultsByUser); }, kResultsListChanged},
      {"toggle results order", [&] { a.ToggleResultsSortOrder(); }, kResultsListChanged},
      {"select results row", [&] { a.SetSelectedResultsRow(0); }, kSelectedResultsChanged},
  };
  for (const auto& c : cases) {
    // Emptied before each step, so that comparing the whole list also catches a second notice or
    // one of another kind.
    view.heard.clear();
    c.change();
    EXPECT_EQ(view.heard, (std::vector<std::pair<ChangeID, TObject*>>{{c.heard, archive.get()}})) << c.what;
  }
  // The listener is declared after the archive and is destroyed first, so it must leave the
  // dependents before then.
  archive->RemoveDependent(&view);
  archive->Close();
}

TEST_F(ArchiveDocumentTest, WindowsAreMadeOnceHideOnCloseAndSaveIsNeverEnabled) {
  // Plain windows stand for the browser's views (offered by the layers
  // above at start-up); each has a help button.
  RegisterLibraryViewClasses();
  for (int16_t id : {kDocumentsWindowView, kResultsWindowView})
    RegisterBuiltInResource(kViewResourceType, id, "",
                            MakeViewResource({{0, "TWindow", kNoIdentifier, {40, 40, 240, 440}, false, "Archive"},
                                              {1, "TButton", FourCharCode("HELP"), {170, 10, 190, 70}, true, "Help"}}));
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  auto archive = open();
  archive->MakeWindows();
  TWindow* documents = archive->GetDocumentsWindow();
  ASSERT_NE(documents, nullptr);
  ASSERT_NE(archive->GetResultsWindow(), nullptr);
  EXPECT_FALSE(documents->IsShown());
  EXPECT_FALSE(documents->FindSubView(FourCharCode("HELP"))->IsShown());
  archive->ShowDocumentsWindow();
  EXPECT_TRUE(archive->WasDocumentsWindowOpened());
  EXPECT_TRUE(documents->IsShown());
  // The close command (the close box sends it too) hides the window.
  EXPECT_TRUE(documents->HandleMenuCommand(cClose));
  EXPECT_FALSE(documents->IsShown());
  // The pointer taken before closing must still be the window's, so code that holds it can go on
  // using it after a close.
  EXPECT_EQ(archive->GetDocumentsWindow(), documents);
  archive->ShowDocumentsWindow();
  EXPECT_EQ(archive->GetDocumentsWindow(), documents);
  EXPECT_TRUE(documents->IsShown());
  EXPECT_FALSE(archive->IsCommandEnabled(30));
  EXPECT_FALSE(archive->IsCommandEnabled(32));
  EXPECT_TRUE(archive->IsCommandEnabled(20));
  // A change notice sent to the archive must not count as an unsaved edit.
  archive->Changed(2007, nullptr);
  EXPECT_EQ(archive->GetChangeCount(), 0);
  archive->Close();
}

}  // namespace

namespace {

// Hands out four static buffers in turn, so a result holds only until the fourth call after it:
// call five overwrites the text of call one. Keep no pointer longer than that, and do not call it
// from several threads.
const unsigned char* P255(const char* text) {
  static Str255 buffers[4];
  static int next = 0;
  unsigned char* out = buffers[next++ % 4];
  PStrFromBytes(out, text);
  return out;
}

TEST_F(ArchiveDocumentTest, ResultsFollowTheirSortKeysAndDeleteLikeDocuments) {
  auto archive = open();
  EXPECT_EQ(archive->CountResults(), 0);
  EXPECT_EQ(archive->GetNthResults(1), nullptr);  // none stored yet
  // The last one named as long as a record stores: the question asked
  // before its deletion names it whole, with its positions.
  const struct {
    const char* user;
    int16_t yield;
    std::string name;
  } rows[] = {{"carl", 2, "seq"}, {"anna", 3, "seq"}, {"bert", 1, std::string(254, 's')}};
  for (const auto& row : rows) {
    auto* result = static_cast<CResultsData*>(CNeoMetaClass::getMetaClass(kResultsDataID)->getOne());
    result->SetSequenceName(P255(row.name.c_str()));
    result->SetDate(kDate2001);
    result->SetForwardPrimer(P255("ACGTACGTAC"));
    result->SetForwardPrimerStart(10);
    result->SetForwardPrimerStop(19);
    result->SetForwardPrimerTm(60);
    result->SetReversePrimer(P255("GTTGCAAGGT"));
    result->SetReversePrimerStart(300);
    result->SetReversePrimerStop(281);
    result->SetReversePrimerTm(62);
    result->SetNumSteps(3);
    result->SetHotStart(true);
    result->SetNumCycles(35);
    result->SetDenatureTemp(94);
    result->SetDenatureTime(30);
    result->SetAnnealTemp(55);
    result->SetAnnealTime(45);
    result->SetExtendTemp(72);
    result->SetExtendTime(60);
    result->SetTemplateConc(10.5);
    result->SetPrimerConc(0.2);
    result->SetSaltConc(50.0);
    result->SetMagnesiumConc(1.5);
    // Overwritten by the row's own yield further down, so the stored yields are 2, 3 and 1.
    result->SetYield(1);
    result->SetSourceDocumentID(7);
    Str255 text;
    PStrFromBytes(text, row.user);
    result->SetUserName(text);
    result->SetDate(kDate2001);
    result->SetYield(row.yield);
    archive->AddRecord(result);
    result->decRefCnt();
  }
  archive->CommitResults();
  // Spells the current row order as the first letter of each user name, which works because the
  // three initials differ and no name is empty. Rows count from 1.
  const auto users = [&] {
    std::string order;
    Str255 name;
    for (int32_t row = 1; row <= archive->CountResults(); ++row) {
      archive->GetResultsRowUserName(row, name);
      order += PStrToString(name)[0];
    }
    return order;
  };
  EXPECT_EQ(users(), "cab");  // object-ID order before a column is picked
  archive->SortResultsByKey(kSortResultsByUser);
  EXPECT_EQ(users(), "abc");
  archive->ToggleResultsSortOrder();
  EXPECT_EQ(users(), "cba");
  archive->SortResultsByKey(kSortResultsByYield);  // ascending again
  // The yields 1, 2 and 3 belong to bert, carl and anna.
  EXPECT_EQ(users(), "bca");
  archive->SortResultsByKey(kSortResultsByType);  // no select: object-ID order
  EXPECT_EQ(users(), "cab");
  EXPECT_EQ(archive->GetResultsRowKindName(1), "DNA PCR");

  archive->SetSelectedResultsRow(3);
  archive->DeleteSelectedResults();
  // In object-ID order row 3 is bert's record, the one with the long name. The positions are the
  // starts of the two primers, 10 forward and 300 reverse.
  EXPECT_EQ(archiveHost.fAsked.back(), "results:" + std::string(254, 's') + " (10-300)");
  EXPECT_EQ(archive->CountResults(), 2);
  // Deleting row 3 of 3 selects the row before it, by the same rule as for documents.
  EXPECT_EQ(archive->GetSelectedResultsRow(), 2);
  archive->Close();
}

}  // namespace
