// Changes of the archive that fail on the way, on the roads a person takes
// in the program: results stored from a design's results page, a document
// and results deleted from the archive's two windows. Each fails on a full
// disk and on a write that fails once the commit has begun to write the
// file (a change that runs out of memory is the last test); the failure is
// said in words naming what was not done and that the archive is as
// before; the archive's file keeps
// its bytes, the archive lists what it listed, and a design open on a
// record holds it still (the one whose deletion failed too). The next save,
// of another design, stores that design alone (nothing of the failed change
// with it, in the file read afresh too), and the same change then works.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ExportDocument.h"
#include "converter/archive/ResultRecords.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/ApplicationArchiveHost.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/notebook/ArchiveBrowser.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/ResultsPages.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/base/Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

// What the archive holds, as it lists it or as a reader of its file finds
// it: the document names and the results' names, each sorted.
struct Held {
  std::vector<std::string> documents, results;
  bool operator==(const Held&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Held& held) {
  out << "documents:";
  for (const std::string& name : held.documents) out << " [" << name << "]";
  out << " results:";
  for (const std::string& name : held.results) out << " [" << name << "]";
  return out;
}

// Counts the file layer's steps and fails them as a full disk does (from
// the first on) or as a disk that refuses one write once the commit has
// begun to write the file (the commit's mark, after its journal).
struct FailingDisk : FullDiskFrom {
  explicit FailingDisk(bool once) {
    fFailFrom = once ? kFirstWriteIntoTheFile : 1;
    fOnce = once;
  }
  // The journal made, written, flushed with its folder; then the mark.
  static constexpr int kFirstWriteIntoTheFile = 5;
};

// The program started with its archive, and a design stored there open on
// its results page.
struct FailedArchiveChanges : StartedProgram {
  FailedArchiveChanges() {
    app->OpenStartupDocuments();
    archive = gDatabaseDocument;
    shown.reset(StoredDesign("shown"));
    shown->MakeWindows();
    auto* notebook = dynamic_cast<TNotebookView*>(shown->GetNotebook());
    if (notebook && notebook->ShowResultsPage(false, false)) {
      app->RunPendingCommands();
      page = dynamic_cast<TGrandParentResultsView*>(notebook->GetPageView(notebook->GetCurrentPage()));
    }
    archive->ShowDocumentsWindow();
    archive->ShowResultsWindow();
    documents = archive->GetDocumentsWindow()->FindSubViewAs<TArchiveDialogView>(Id("DLOG"));
    results = archive->GetResultsWindow()->FindSubViewAs<TArchiveDialogView>(Id("DLOG"));
    ClearRecordedAlerts();
  }
  ~FailedArchiveChanges() override {
    for (auto& design : designs) design.reset();
    shown.reset();
  }

  // A design of its own bases named `name`, stored in the archive (as a
  // batch stores it, under "<name> Primers Batch") and left open.
  TDNAPCRDocument* StoredDesign(const std::string& name) {
    TDNAPCRDocument* design = DesignedDocument(false);
    Str255 text;
    PStrFromBytes(text, name);
    design->GetPCRResults()->SetFileName(text);
    design->SaveToArchive(kRecordForBatch);
    return design;
  }
  // Runs a person's action as the program's loop does: a failure is said
  // in the application's error alert.
  void AsTheLoopDoes(const std::function<void()>& action) {
    try {
      action();
    } catch (const Failure& failure) {
      app->ShowError(failure.GetError(), failure.GetMessage());
    }
  }
  // The results page's Save, its name field holding `name`.
  void StoreResults(const std::string& name) {
    page->FindSubViewAs<TEditText>(Id("NAME"))->SetText(name);
    TView* save = page->FindSubView(Id("SAVE"));
    AsTheLoopDoes([&] { save->HandleEvent(mButtonHit, save, nullptr); });
  }
  // A click on the row of the window's list that shows `name` (in its
  // first column), then on Delete, answered Delete.
  void Delete(TArchiveDialogView* window, const std::string& name) {
    const bool isDocuments = window == documents;
    const int32_t count = isDocuments ? archive->CountDocuments() : archive->CountResults();
    for (int32_t row = 1; row <= count; ++row) {
      Str255 text;
      if (isDocuments) {
        archive->GetRowDocumentName(row, text);
      } else {
        archive->GetNthResults(row)->GetSequenceName(text);
      }
      if (PStrToString(text) != name) continue;
      auto* grid = dynamic_cast<TArchiveGridView*>(window->fGrid);
      grid->SelectRow(row);
      ScriptModalDialog([](TWindow&) -> IDType { return kDeleteItem; });
      AsTheLoopDoes([&] { window->HandleEvent(mButtonHit, window->fDeleteButton, nullptr); });
      return;
    }
    ADD_FAILURE() << name << " is not listed";
  }

  // What the archive lists.
  Held Listed() {
    Held held;
    Str255 name;
    for (int32_t row = 1; row <= archive->CountDocuments(); ++row) {
      archive->GetRowDocumentName(row, name);
      held.documents.push_back(PStrToString(name));
    }
    for (int32_t row = 1; row <= archive->CountResults(); ++row) {
      archive->GetNthResults(row)->GetSequenceName(name);
      held.results.push_back(PStrToString(name));
    }
    std::sort(held.documents.begin(), held.documents.end());
    std::sort(held.results.begin(), held.results.end());
    return held;
  }
  // What a reader that opens the archive's file afresh finds there.
  Held InFile() {
    std::unique_ptr<TExportDocument> reader(
        TExportDocument::MakeExportDocument(MakeFileFor(archive->GetArchiveSpec().path, kArchiveFileType), true));
    Held held;
    Str255 name;
    for (int32_t row = 1; row <= reader->CountDocuments(); ++row) {
      static_cast<COVDocData*>(reader->GetNthDocument(row))->GetDocumentName(name);
      held.documents.push_back(PStrToString(name));
    }
    CNeoDatabase* database = reader->getDatabase();
    database->findObjects(
        nullptr, kResultsClassID, kNeoPrimaryIndex, true,
        [](CNeoNode* node, int16_t offset, int16_t, void* names) -> CNeoPersist* {
          CNeoPersist* object = node->getEntryObject(offset);
          Str255 text;
          static_cast<CResultsData*>(object)->GetSequenceName(text);
          static_cast<std::vector<std::string>*>(names)->push_back(PStrToString(text));
          object->decRefCnt();
          return nullptr;
        },
        &held.results);
    reader->Close();
    archive->MakeDatabaseCurrent();
    std::sort(held.documents.begin(), held.documents.end());
    std::sort(held.results.begin(), held.results.end());
    return held;
  }

  TOVDatabaseDocument* archive = nullptr;
  std::unique_ptr<TDNAPCRDocument> shown;
  std::vector<std::unique_ptr<TDNAPCRDocument>> designs;
  TGrandParentResultsView* page = nullptr;
  TArchiveDialogView* documents = nullptr;
  TArchiveDialogView* results = nullptr;
};

void Add(std::vector<std::string>& names, const std::string& name) {
  names.push_back(name);
  std::sort(names.begin(), names.end());
}
void Remove(std::vector<std::string>& names, const std::string& name) { std::erase(names, name); }

TEST_F(FailedArchiveChanges, NothingOfAFailedChangeIsStoredByALaterSaveAndTheFailureIsSaid) {
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(documents && results);
  const std::string path = archive->GetArchiveSpec().path;
  enum Road { kStoreResults, kDeleteDocument, kDeleteResults };
  enum Fault { kFullDisk, kFailingWrite };
  const char* kRoads[] = {"storing results", "deleting a document", "deleting results"};
  const char* kFaults[] = {"a full disk", "a write failing in the file"};
  const std::string kWords[] = {
      "The results were not stored: the disk is full. The archive is as before.",
      "The document was not deleted: the disk is full. It is still in the archive, and the archive is as before.",
      "The results were not deleted: the disk is full. They are still in the archive, and the archive is as before.",
  };
  int row = 0;
  for (Fault fault : {kFullDisk, kFailingWrite}) {
    for (Road road : {kStoreResults, kDeleteDocument, kDeleteResults}) {
      ++row;
      SCOPED_TRACE(std::string(kRoads[road]) + " on " + kFaults[fault]);
      // A design open on its record, and stored results, for the road to
      // delete.
      const std::string n = std::to_string(row);
      designs.emplace_back(StoredDesign("open " + n));
      TDNAPCRDocument* open = designs.back().get();
      const int32_t openID = open->GetArchiveRecordID();
      const int32_t shownID = shown->GetArchiveRecordID();
      StoreResults("stored " + n);
      ClearRecordedAlerts();
      const Held before = Listed();
      ASSERT_EQ(InFile(), before);
      const std::vector<uint8_t> bytes = ReadFileBytes(path);

      // The change that fails, and what it would have done.
      Held changed = before;
      auto change = [&] {
        changed = before;
        switch (road) {
          case kStoreResults:
            StoreResults("failed " + n);
            Add(changed.results, "failed " + n);
            break;
          case kDeleteDocument:
            Delete(documents, "open " + n + " Primers Batch");
            Remove(changed.documents, "open " + n + " Primers Batch");
            break;
          case kDeleteResults:
            Delete(results, "stored " + n);
            Remove(changed.results, "stored " + n);
            break;
        }
      };
      {
        FailingDisk disk(fault == kFailingWrite);
        change();
      }
      ASSERT_EQ(GetRecordedAlerts().size(), 1u);
      const RecordedAlert& alert = GetRecordedAlerts()[0];
      EXPECT_EQ(alert.id, kErrorAlertID);
      EXPECT_EQ(alert.params[0], "-34");
      EXPECT_EQ(alert.params[1], kWords[road]);
      EXPECT_EQ(ReadFileBytes(path), bytes);
      EXPECT_EQ(Listed(), before);
      EXPECT_EQ(open->GetArchiveRecordID(), openID);
      EXPECT_EQ(shown->GetArchiveRecordID(), shownID);

      // The next save stores its own design alone.
      ClearRecordedAlerts();
      designs.emplace_back(StoredDesign("next " + n));
      EXPECT_TRUE(GetRecordedAlerts().empty());
      Held after = before;
      Add(after.documents, "next " + n + " Primers Batch");
      EXPECT_EQ(Listed(), after);
      EXPECT_EQ(InFile(), after);

      // The same change works now.
      change();
      after = changed;
      Add(after.documents, "next " + n + " Primers Batch");
      EXPECT_EQ(Listed(), after);
      EXPECT_EQ(InFile(), after);
    }
  }
}

// A change left by the C++ run-time's throw (its memory ran out and the
// purge freed nothing) is put back and said as memory the heap refused;
// the next save stores its own design alone, nothing the change added.
TEST_F(FailedArchiveChanges, AChangeTheRunTimeLeftIsNotStoredByTheNextSave) {
  const std::string path = archive->GetArchiveSpec().path;
  const Held before = Listed();
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    AsTheLoopDoes([&] {
      archive->ChangeAndCommit(kResultsNotStoredWordsID, [&] {
        CRecordRef<CResultsData> record(shown->DoMakeResultsRecord());
        FailNIL(record.Get());
        Str255 name;
        PStrFromBytes(name, "half");
        record.Get()->SetSequenceName(name);
        record.Get()->SetUserName(name);
        record.Get()->SetDate(page->FindSubViewAs<TDateStaticText>(Id("DATE"))->GetDate());
        page->FillResultsRecord(*record.Get());
        archive->AddRecord(record.Get());
        record.Get()->setDirty(kNeoChanged);
        throw std::bad_alloc();
      });
    });
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "the run-time's throw went past the change: nothing said, nothing put back";
  }
  ASSERT_LE(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts().size(), 1u);
  if (!GetRecordedAlerts().empty()) {
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-108");
    EXPECT_EQ(GetRecordedAlerts()[0].params[1],
              "The results were not stored: there was not enough memory. The archive is as before.");
  }
  EXPECT_FALSE(archive->IsRevertOwed());
  EXPECT_EQ(ReadFileBytes(path), bytes);
  EXPECT_EQ(Listed(), before);

  ClearRecordedAlerts();
  designs.emplace_back(StoredDesign("next"));
  EXPECT_TRUE(GetRecordedAlerts().empty());
  Held after = before;
  Add(after.documents, "next Primers Batch");
  EXPECT_EQ(Listed(), after);
  EXPECT_EQ(InFile(), after);
}

}  // namespace
