/*
 * Exercises TOVDocument's state and its traffic with the objects around it: dependents told of
 * changes, a remote job, a batch owner, windows, and commands waiting in the application's queue.
 * Where a test needs to see what leaves the document, it uses a subclass that overrides the
 * virtual hooks with counters and canned answers, and logs change numbers in the order they
 * arrive. Tests of windows or queued commands build a TApplication first, because documents are
 * counted by it and commands run only when it is told to run them. Two further groups cover how
 * the name of a saved primer table is formed and where that file goes.
 */
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/OVDocument.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Records every change its dependents are told of.
class TRecordingDocument : public TOVDocument {
 public:
  // The recorder gets its pointer before it is registered, because DoUpdate writes through it
  // without testing for null. Though recorder is declared ahead of changes, both are already
  // constructed when this body runs.
  TRecordingDocument() {
    recorder.changes = &changes;
    AddDependent(&recorder);
  }
  CStatus* GetStatusObject() const override { return hasStatus ? const_cast<CStatus*>(&status) : nullptr; }
  void RequestPrimers() override { ++primerRequests; }
  void GetSequenceName(StringPtr name) const override { PStrFromBytes(name, sequenceName); }
  // The handle holds the bytes alone, with no terminating zero, so its size is what marks the end:
  // the default table gives 5 bytes.
  Handle ExportPrimerTable() override {
    Handle h = NewHandle(Size(table.size()));
    std::memcpy(*h, table.data(), table.size());
    return h;
  }
  struct Recorder : TObject {
    std::vector<int32_t>* changes = nullptr;
    void DoUpdate(ChangeID change, TObject*, TObject*) override { changes->push_back(change); }
  } recorder;
  std::vector<int32_t> changes;
  CStatus status;
  bool hasStatus = true;
  int primerRequests = 0;
  std::string sequenceName = "gene";
  std::string table = "1\t2\r\n";
};

// Keeps bare pointers for comparison and owns none of the documents.
struct Batch : MBatchOwner {
  void MemberWindowClosed(TOVDocument* member) override { closed.push_back(member); }
  std::vector<TOVDocument*> closed;
};

TEST(OVDocument, FieldsAfterConstruction) {
  TOVDocument doc;
  EXPECT_FALSE(doc.IsClosing());
  EXPECT_EQ(doc.GetSearchSerial(), 1);
  EXPECT_EQ(doc.GetIgnoredChange(), int32_t(FourCharCode("????")));
  EXPECT_FALSE(doc.IsInBatch());
  EXPECT_EQ(doc.GetMapScale(), 1);
  EXPECT_EQ(doc.GetJobID(), -1);
  EXPECT_EQ(doc.GetMaxImportFiles(), 1);
  EXPECT_EQ(doc.GetSequenceFileAlias(), nullptr);
}

TEST(OVDocument, IgnoredChangeAndMapScale) {
  TRecordingDocument doc;
  doc.SetMapScale(1);
  EXPECT_TRUE(doc.changes.empty());  // the same scale announces nothing
  doc.SetMapScale(4);
  EXPECT_EQ(doc.GetMapScale(), 4);
  // While 2001 is ignored it neither reaches the dependents nor adds to the change count. The list
  // below therefore holds 2009 from the new scale, then 2003, then the 2001 sent after clearing;
  // the count of 2 comes from the last two.
  doc.SetIgnoredChange(2001);
  doc.Changed(2001, nullptr);
  doc.Changed(2003, nullptr);
  doc.ClearIgnoredChange();
  doc.Changed(2001, nullptr);
  EXPECT_EQ(doc.changes, (std::vector<int32_t>{2009, 2003, 2001}));
  // The map's scale is no part of the design a save keeps.
  EXPECT_EQ(doc.GetChangeCount(), 2);
}

TEST(OVDocument, ProgressIsAskedOnlyForAJobWhileCalculatingAndNotTwice) {
  TRecordingDocument doc;
  doc.status.SetStatus(CStatus::eCalculating);
  // Both 0 and -1 mean that there is no job, so even a calculating status leads to no request.
  for (int32_t job : {0, -1}) {
    doc.SetJobID(job);
    doc.PollRemoteJob();
    EXPECT_FALSE(doc.IsProgressPending());
  }
  doc.ReceiveJobID(7);
  // Now there is a job but the status is not calculating, which shows that a job number alone is
  // not enough.
  doc.status.SetStatus(CStatus::eShouldCalculate);
  doc.PollRemoteJob();
  EXPECT_FALSE(doc.IsProgressPending());
  doc.status.SetStatus(CStatus::eCalculating);
  doc.PollRemoteJob();
  EXPECT_TRUE(doc.IsProgressPending());
  // The first byte is the Pascal length: 0x0b is 11, the number of characters in "Searching 5". It
  // must change with the text.
  const unsigned char text[] = "\x0bSearching 5";
  // False means the job is still running: the reply ends the pending request, stores the text and
  // announces 2022, but asks for no primers. The call with true further down makes the one primer
  // request.
  doc.ReceiveProgress(false, text);
  EXPECT_FALSE(doc.IsProgressPending());
  Str255 back;
  doc.GetProgressText(back);
  EXPECT_EQ(PStrToString(back), "Searching 5");
  EXPECT_EQ(doc.changes.back(), 2022);
  EXPECT_EQ(doc.primerRequests, 0);
  doc.ReceiveProgress(true, text);
  EXPECT_EQ(doc.primerRequests, 1);
  doc.hasStatus = false;
  doc.PollRemoteJob();  // no status object: nothing
  EXPECT_FALSE(doc.IsProgressPending());
}

// A batch member's window closed by the person (its close box, File >
// Close) is hidden, not closed: the document keeps it and stays open, and
// the batch is told; an ordinary design's window closes the design.
TEST(OVDocument, AMembersWindowCloseHidesItAndTellsTheBatch) {
  TApplication app(FourCharCode("OVtx"), FourCharCode("OVdc"));
  auto* member = new TOVDocument;
  Batch batch;
  member->SetBatch(&batch);
  EXPECT_TRUE(member->IsInBatch());
  auto* window = new TWindow;
  window->IWindow(member, "member", Rect{40, 40, 140, 240});
  window->Open();
  ASSERT_TRUE(window->HandleMenuCommand(cClose));
  EXPECT_EQ(batch.closed, std::vector<TOVDocument*>{member});
  EXPECT_FALSE(window->IsShown());
  ASSERT_EQ(member->CountWindows(), 1);
  EXPECT_EQ(member->WindowAt(0), window);
  EXPECT_EQ(app.GetDocumentCount(), 1);
  // The batch is detached before the member is closed. The member needs this explicit close
  // because closing its window only hid it.
  member->SetBatch(nullptr);
  member->CloseAndFree();

  auto* design = new TOVDocument;
  auto* own = new TWindow;
  own->IWindow(design, "design", Rect{40, 40, 140, 240});
  own->Open();
  ASSERT_TRUE(own->HandleMenuCommand(cClose));
  // Zero accounts for both documents, the member freed above and the design that went with its
  // window. Neither design nor own may be used after this point.
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_EQ(batch.closed.size(), 1u);
}

TEST(OVDocument, InteractionTimeout) {
  // Past the limit the flag picks the answer, -1 for true and -2 for false, while 300 comes back
  // unchanged.
  EXPECT_EQ(TOVDocument::InteractionTimeout(901, true), -1);
  EXPECT_EQ(TOVDocument::InteractionTimeout(901, false), -2);
  EXPECT_EQ(TOVDocument::InteractionTimeout(300, true), 300);
}

TEST(PrimerTextFileName, CutsTheNameToThirtyOneCharacters) {
  // 25 characters and a 20-character suffix (" Primers " + 4 + " " + 6).
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // The suffix takes 20 of the 31 characters and leaves 11 for the name. The 14 surplus
  // characters, K to X, are removed from just before the last one, so A to J and the final Y
  // remain.
  const std::string cut = PrimerTextFileName(name, "1/26", "1.05PM");
  EXPECT_EQ(cut.size(), 31u);
  EXPECT_EQ(cut, "ABCDEFGHIJY Primers 1/26 1.05PM");
  // Short enough: used whole, colons become full stops.
  EXPECT_EQ(PrimerTextFileName("gene", "12/5/26", "5:07 PM"), "gene Primers 12/5/26 5.07 PM");
  // A name of exactly 31 together is not cut.
  EXPECT_EQ(PrimerTextFileName("ABCDEFGHIJK", "1/26", "1.05PM").size(), 31u);
  // A suffix of 31 characters or more: nothing is deleted.
  const std::string longSuffix = PrimerTextFileName("ab", "12/12/2026", "12:59:59 PM xx");
  // The suffix here is 9 + 10 + 1 + 14 = 34 characters, which leaves no room for a name, yet "ab"
  // must survive whole.
  EXPECT_EQ(longSuffix.substr(0, 2), "ab");
}

TEST(OVDocument, SavePrimerDataBesideTheSequenceFile) {
  TempDir dir;
  const std::string sequencePath = dir.File("gene.dna");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before an alias is made to it.
  std::ofstream(sequencePath) << "ACGT";
  TRecordingDocument doc;
  FSSpec spec = MakeFSSpec(sequencePath);
  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
  doc.SetSequenceFileAlias(alias);
  doc.SavePrimerDataAsText(false);
  std::string saved;
  // The name contains the current date and time, so the file is found by its prefix. The space
  // after "gene" keeps gene.dna itself from matching.
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("")))
    if (entry.path().filename().string().starts_with("gene Primers ")) saved = entry.path().string();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.find(':'), std::string::npos);
  // Binary mode keeps the table's \r\n as it is on every platform, so the comparison is byte for
  // byte.
  std::ifstream in(saved, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), doc.table);
}

TEST(OVDocument, SavePrimerDataWithoutASequenceFileFails) {
  TRecordingDocument doc;
  EXPECT_THROW(doc.SavePrimerDataAsText(false), Failure);
  try {
    // A cancelled dialog also arrives as a Failure, told apart by its error of 0.
    doc.SavePrimerDataAsText(true);  // nobody answers the dialog: cancelled
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), 0);
  }
}

TEST(DocumentCommands, ZeroChangeCountAndChanged) {
  TApplication app(0, 0);
  TRecordingDocument doc;
  doc.Changed(2004, nullptr);
  auto* zero = new TZeroChangeCountCommand;
  zero->IZeroChangeCountCommand(&doc);
  doc.PostCommand(zero);
  auto* changed = new TChangedCommand;
  changed->IChangedCommand(&doc, 2010);
  doc.PostCommand(changed);
  // Posting has run nothing yet, so the count is still the 1 from change 2004. Afterwards it is 1
  // again by another route: zeroed, then raised by 2010. Without the zeroing it would be 2, and in
  // the opposite order 0.
  EXPECT_EQ(doc.GetChangeCount(), 1);
  app.RunPendingCommands();
  EXPECT_EQ(doc.changes, (std::vector<int32_t>{2004, 2010}));
  EXPECT_EQ(doc.GetChangeCount(), 1);  // zeroed, then the announced change
}

// The close-document command frees its document when it runs; a document
// closed before that takes the command along.
TEST(DocumentCommands, CloseDocumentFreesItsDocumentWhenItRuns) {
  TApplication app(0, 0);
  auto* first = new TRecordingDocument;
  auto* second = new TRecordingDocument;
  for (TOVDocument* document : {static_cast<TOVDocument*>(first), static_cast<TOVDocument*>(second)}) {
    auto* close = new TCloseDocumentCommand;
    close->ICloseDocumentCommand(document);
    app.PostCommand(close);
  }
  EXPECT_EQ(app.GetDocumentCount(), 2);
  // Closing the second document removes its queued command too, so one command is left and it
  // frees the first. The test must delete neither document itself.
  second->CloseAndFree();
  EXPECT_EQ(app.GetPendingCommandCount(), 1);
  EXPECT_EQ(app.RunPendingCommands(), 1);
  EXPECT_EQ(app.GetDocumentCount(), 0);
}

}  // namespace
