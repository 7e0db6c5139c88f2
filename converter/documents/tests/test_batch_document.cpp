// The batch: members made from files on demand, searched one after another,
// finished into the archive, listed with their texts, deleted and dropped
// with undo, and summarised into text documents.
#include "converter/archive/DocRecords.h"
#include "converter/archive/tests/ArchiveHostKit.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/TextDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/documents/tests/GoldenFiles.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/SequenceImport.h"
#include "converter/import/trace/tests/HandWrittenTrace.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A design document whose search the test answers: the find request is
// recorded, and Answer runs the engine and announces the primers as a
// queue's answer would.
class TTestDesignDocument : public TDNAPCRDocument {
 public:
  void FindPrimers() override {
    // A document without bases is answered at once, as the real request
    // does (no search is sent).
    if (!HasSequence()) return TDNAPCRDocument::FindPrimers();
    finds.push_back(this);
    GetPCRResults()->SetStatus(CStatus::eCalculating);
  }
  void Answer() {
    RunPrimerSearch(*this, false);
    Changed(kPrimersReceivedChange, this);
  }
  static inline std::vector<TTestDesignDocument*> finds;
};

// The program's application, making test design documents for the kind
// commands and the real documents for the others.
class TBatchTestApplication : public CNeoAppMA {
 public:
  TBatchTestApplication() : CNeoAppMA(FourCharCode("PCR "), FourCharCode("PCR ")) {}
  TDocument* DoMakeDocument(CommandNumber command, TFile* file) override {
    if (command >= 10001 && command <= 10013 && command != 10008) {
      commands.push_back(command);
      auto* document = new TTestDesignDocument;
      document->IDNAPCRDocument();
      return document;
    }
    return MakeDocumentForCommand(command, file);
  }
  std::vector<CommandNumber> commands;
};

std::string Text(void (TBatchPCRDocument::*get)(int32_t, StringPtr) const, const TBatchPCRDocument& batch,
                 int32_t row) {
  Str255 text;
  (batch.*get)(row, text);
  return PStrToString(text);
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    InstallFileTypeTable();
    RegisterImportClasses();
    std::filesystem::create_directory(host.fFolder);
    PStrFromBytes(gUserName, "Ann");
    ClearRecordedAlerts();
    RegisterProgramResources();
    gImportFiles = new TList;
    gBatchUntitledCount = 1;
    TTestDesignDocument::finds.clear();
    auto* preferences = new TOVPreferenceDocument;
    preferences->IOVPreferenceDocument(new TFile(kPreferenceFileType, FourCharCode("PCR ")));
    preferences->GetFile()->Specify(MakeFSSpec(dir.File("prefs.ovp")));
    archive = std::make_unique<TOVDatabaseDocument>();
    archive->IOVDatabaseDocument(nullptr);
    batch = static_cast<TBatchPCRDocument*>(app.DoMakeDocument(10008, nullptr));
  }
  void TearDown() override {
    app.RunUntilIdle();
    if (batch) batch->Free();
    if (archive) archive->Close();
    archive.reset();
    // The preference and text documents.
    while (app.GetDocumentCount() > 0) app.DocumentAt(app.GetDocumentCount())->Free();
    EmptyFurtherEntries();
    delete gImportFiles;
    gImportFiles = nullptr;
    if (gOrderText) DisposeHandle(gOrderText);
    gOrderText = nullptr;
  }
  // A FASTA file of one or more named sequences.
  FSSpec SequenceFile(const std::string& name, const std::vector<std::string>& entries, int32_t length = 300) {
    std::string text;
    for (const std::string& entry : entries) {
      text += ">" + entry + ", made by the test\n";
      // Each sequence of the test its own stretch of the template.
      const std::string bases = DesignTemplate(length + 2000).substr(size_t(97 * fSequences++), size_t(length));
      for (size_t i = 0; i < bases.size(); i += 60) text += bases.substr(i, 60) + "\n";
    }
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return MakeFSSpec(path);
  }

  TempDir dir;
  TestHost host{dir.File("archive")};
  TestArchiveHost archiveHost;
  TBatchTestApplication app;
  std::unique_ptr<TOVDatabaseDocument> archive;
  TBatchPCRDocument* batch = nullptr;
  int fSequences = 0;
};

}  // namespace

TEST_F(BatchTest, ThreeMembersRunOneAfterAnotherAndTheRunEnds) {
  Str255 title;
  batch->GetTitle(title);
  EXPECT_EQ(PStrToString(title), "Batch #1");
  batch->AddMembersForFiles({SequenceFile("a.txt", {"alpha"}), SequenceFile("b.txt", {"beta"}),
                             SequenceFile("c.txt", {"gamma"})});
  ASSERT_EQ(batch->CountMembers(), 3);
  for (int32_t row = 1; row <= 3; ++row) {
    EXPECT_TRUE(batch->IsMemberUnopened(row));
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberStatusText, *batch, row), "Waiting");
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberPrimersText, *batch, row), " - ");
  }
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 2), "b.txt");  // the file, before its import
  EXPECT_EQ(batch->CountWaiting(), 3);

  batch->ToggleRunning();
  for (int step = 0; step < 3; ++step) {
    app.RunUntilIdle();
    // Exactly one search is out: the next member's, after the previous
    // one finished.
    ASSERT_EQ(TTestDesignDocument::finds.size(), size_t(step + 1));
    TTestDesignDocument* running = TTestDesignDocument::finds.back();
    EXPECT_EQ(batch->GetRunningDocument(), running);
    EXPECT_EQ(batch->GetRunningMember(), batch->GetMemberAt(step + 1));
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberStatusText, *batch, step + 1), "Calculating");
    EXPECT_TRUE(batch->IsRunning());
    running->Answer();
    // The member, stored, is closed by a close-document command posted
    // through the application: the document whose answer is being handled
    // stays until the command runs.
    bool closing = false;
    for (int32_t i = 0; i < app.GetPendingCommandCount(); ++i) {
      TCommand* command = app.GetPendingCommand(i);
      if (command->IsMemberClass("TCloseDocumentCommand") && command->GetContext() == running) closing = true;
    }
    EXPECT_TRUE(closing) << step;
  }
  app.RunUntilIdle();
  EXPECT_FALSE(batch->IsRunning());
  EXPECT_EQ(batch->CountWaiting(), 0);
  EXPECT_TRUE(batch->HasDoneMember());
  for (int32_t row = 1; row <= 3; ++row) {
    TDocumentFuture* member = batch->GetMemberAt(row);
    EXPECT_EQ(member->GetOpenDocument(), nullptr) << row;  // stored and closed
    EXPECT_NE(member->GetRecordID(), -1) << row;
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberStatusText, *batch, row), "Done");
    EXPECT_NE(Text(&TBatchPCRDocument::GetMemberPrimersText, *batch, row), " - ");
  }
  // Names and targets now come from the stored records.
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 1), "alpha");
  EXPECT_EQ(app.commands, (std::vector<CommandNumber>{10001, 10001, 10001}));

  // The summary and the order, as text documents made by command 10014.
  batch->MakeSummary();
  EXPECT_EQ(PStrToString(gOrderTitle), "Batch #1 Summary");
  const std::string summary(*gOrderText, size_t(GetHandleSize(gOrderText)));
  app.RunUntilIdle();  // the text document takes the text over
  batch->MakeBatchOrder();
  EXPECT_EQ(PStrToString(gOrderTitle), "Batch #1 Order");
  const std::string order(*gOrderText, size_t(GetHandleSize(gOrderText)));
  app.RunUntilIdle();
  // Golden files: the summary is the three members' results reports in
  // list order; the order is the greeting, each member's best pair as
  // order text, the thanks and the user name. Written by this test's first
  // run, read through against those rules, and kept.
  EXPECT_EQ(summary, GoldenFile("batch_summary.txt", summary));
  EXPECT_EQ(order, GoldenFile("batch_order.txt", order));
  // Lines worked out by hand from the fixture, whatever the files hold.
  // alpha is the template's bases 1 to 300, beta 98 to 397, gamma 195 to
  // 494. alpha's best pair: bases 54 to 72 forward, and the reverse
  // complement of bases 85 to 104; 12 of the 19 forward bases are G or C
  // (63 %); the amplicon runs from 54 to 104 (51 bases).
  const std::string alpha = DesignTemplate(2300).substr(0, 300);
  ASSERT_EQ(alpha.substr(53, 19), "GTGGACTGTCCCCCAAGGA");
  ASSERT_EQ(alpha.substr(84, 20), "ATCTGGTGTGGGGGAAGGTT");
  EXPECT_NE(summary.find("\r     Forward Primer:  GTGGACTGTCCCCCAAGGA (54 - 72)\r"
                         "                    Tm = 59\xA1  %GC = 63  Length = 19 nt\r"
                         "     Reverse Primer:  AACCTTCCCCCACACCAGAT (104 - 85)\r"),
            std::string::npos);
  EXPECT_NE(summary.find("\r     Amplicon Length =  51 bp"), std::string::npos);
  // gamma starts 97 bases after beta, and the best pair is the same
  // stretch of the template: beta's 130 to 149 is gamma's 33 to 52, beta's
  // 180 is gamma's 83. The order names each primer by its sequence and
  // the base its 5' end lies on.
  EXPECT_NE(order.find("\rName:      beta-130F\rSequence:  CCCAAGCTGTTAAGACCCCA\r"), std::string::npos);
  EXPECT_NE(order.find("\rName:      gamma-33F\rSequence:  CCCAAGCTGTTAAGACCCCA\r\r"
                       "Name:      gamma-83R\rSequence:  ACGTGCGGAAGAGTGCAAC\r"),
            std::string::npos);
  std::vector<std::string> titles;
  for (ArrayIndex i = 1; i <= app.GetDocumentCount(); ++i)
    if (auto* text = dynamic_cast<TTEDocument*>(app.DocumentAt(i))) {
      text->GetTitle(title);
      titles.push_back(PStrToString(title));
    }
  EXPECT_EQ(titles, (std::vector<std::string>{"Batch #1 Summary", "Batch #1 Order"}));
}

TEST_F(BatchTest, ToggleWithoutWaitingMembersStopsAtOnce) {
  batch->ToggleRunning();
  EXPECT_FALSE(batch->IsRunning());
  app.RunUntilIdle();
  EXPECT_TRUE(TTestDesignDocument::finds.empty());
  // The summary of a batch without done members is an empty text.
  batch->MakeSummary();
  EXPECT_EQ(GetHandleSize(gOrderText), 0);
  EXPECT_EQ(PStrToString(gOrderTitle), "Batch #1 Summary");
}

TEST_F(BatchTest, FileOfSeveralSequencesAddsDNAPCRMembersForTheOthers) {
  batch->AddMembersForFiles({SequenceFile("three.txt", {"first", "second", "third"})});
  batch->SetMemberKind(4, 1);  // TaqMan
  ASSERT_NE(batch->GetMemberAt(1)->GetDocument(), nullptr);
  ASSERT_EQ(batch->CountMembers(), 3);
  EXPECT_EQ(app.commands, (std::vector<CommandNumber>{10012, 10001, 10001}));
  const char* names[] = {"first", "second", "third"};
  const char* kinds[] = {"TaqMan\xA8", "DNA PCR", "DNA PCR"};
  for (int32_t row = 1; row <= 3; ++row) {
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, row), names[row - 1]);
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberKindName, *batch, row), kinds[row - 1]);
    EXPECT_FALSE(batch->IsMemberUnopened(row));
  }
  EXPECT_EQ(gImportFiles->GetSize(), 0);  // the further entries were used up
  EXPECT_EQ(batch->CountWaiting(), 3);
}

TEST_F(BatchTest, MemberTextsFollowTheirCondition) {
  batch->AddMembersForFiles({SequenceFile("x.txt", {"x"})});
  TDocumentFuture* member = batch->GetMemberAt(1);
  struct Case {
    int16_t kind;
    const char* name;
  } kinds[] = {{1, "DNA PCR"},          {2, "RT PCR"}, {3, "Nested PCR"}, {4, "TaqMan\xA8"},
               {5, "Cycle Sequencing"}, {6, "Sequencing Primer"}, {7, ""},     {0, ""}};
  for (const Case& c : kinds) {
    member->SetKind(c.kind);
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberKindName, *batch, 1), c.name) << c.kind;
    EXPECT_EQ(member->GetKindCommand(), FindBatchMemberKind(c.kind) ? FindBatchMemberKind(c.kind)->command : 10001);
  }
  member->SetKind(1);
  // Without a target (the range -1) " - "; a target from 1 on its range.
  TDNAPCRDocument* document = member->GetDocument();
  CDNAObj* sequence = document->GetSequence();
  ASSERT_EQ(sequence->CountTargets(), 0);
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberTargetText, *batch, 1), " - ");
  sequence->SetTarget(12, 40);
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberTargetText, *batch, 1), "12-40");
  // A row outside the table has no text.
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 2), "");
}

// A batch owns its member documents and its own preferences, all of them
// in the application's list after it: freeing what is left open (as the
// application does when it goes) frees each once.
TEST_F(BatchTest, OpenDocumentsAreFreedOnceWithTheBatchThatOwnsSome) {
  batch->AddMembersForFiles({SequenceFile("m.txt", {"m"}), SequenceFile("n.txt", {"n"})});
  ASSERT_NE(batch->GetMemberAt(1)->GetDocument(), nullptr);
  ASSERT_NE(batch->GetMemberAt(2)->GetDocument(), nullptr);
  archive->Close();
  archive.reset();
  ASSERT_GE(app.GetDocumentCount(), 5);  // the preferences, the batch, its preferences, two members
  FreeOpenDocuments(app);
  batch = nullptr;
  EXPECT_EQ(app.GetDocumentCount(), 0);
}

// Finishing needs the archive; without one the member stays open and
// nothing is stored into nothing; the alert says why in words.
TEST_F(BatchTest, FinishWithoutArchiveFailsClearly) {
  batch->AddMembersForFiles({SequenceFile("y.txt", {"y"})});
  TDocumentFuture* member = batch->GetMemberAt(1);
  ASSERT_NE(member->GetDocument(), nullptr);
  archive->Close();
  archive.reset();
  ASSERT_EQ(gDatabaseDocument, nullptr);
  try {
    member->Finish();
    FAIL() << "finished without an archive";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), kBatchNeedsArchiveErr);
    EXPECT_EQ(failure.GetMessage(), kBatchNeedsArchiveMessage);
  }
  // The error alert's words for it are the program's.
  Str255 words;
  app.GetErrorMessageText(kBatchNeedsArchiveMessage, words);
  EXPECT_EQ(PStrToString(words), "No archive is open to store the batch's members in.");
  EXPECT_NE(member->GetOpenDocument(), nullptr);
  EXPECT_EQ(member->GetRecordID(), -1);
}

TEST_F(BatchTest, DeleteUndoPutsTheMemberAtTheEnd) {
  batch->AddMembersForFiles({SequenceFile("1.txt", {"one"}), SequenceFile("2.txt", {"two"}),
                             SequenceFile("3.txt", {"three"})});
  TDocumentFuture* second = batch->GetMemberAt(2);
  auto* remove = new TBatchDeleteCommand;
  remove->IBatchDeleteCommand(batch, 2);
  app.PostCommand(remove);
  app.RunUntilIdle();
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 2), "3.txt");
  app.DoMenuCommand(cUndo);
  ASSERT_EQ(batch->CountMembers(), 3);
  EXPECT_EQ(batch->GetMemberAt(3), second);
  app.DoMenuCommand(cUndo);  // redo
  EXPECT_EQ(batch->CountMembers(), 2);
}

// A dropped folder gives its importable files (one level deep); the drop
// can be undone and redone.
TEST_F(BatchTest, DroppedFolderAddsItsImportableFilesWithUndo) {
  const std::string folder = dir.File("drop");
  std::filesystem::create_directories(folder + "/inner");
  std::ofstream(folder + "/seq.txt") << ">s\nACGTACGTAC\n";
  std::ofstream(folder + "/trace.nr1") << "trace";
  // A picture: its type is stored with it.
  std::ofstream(folder + "/picture.png") << "png";
  const FSSpec picture = MakeFSSpec(folder + "/picture.png");
  const FInfo pictureType{FourCharCode("PICT"), 0, 0};
  ASSERT_EQ(FSpSetFInfo(&picture, &pictureType), noErr);
  std::ofstream(folder + "/inner/deeper.txt") << ">d\nACGT\n";
  HFSFlavor droppedFolder, loose;
  droppedFolder.fileType = kFolderFileType;
  droppedFolder.fileSpec = MakeFSSpec(folder);
  loose.fileType = FourCharCode("TEXT");
  loose.fileSpec = SequenceFile("loose.txt", {"loose"});
  auto* drop = new TBatchDropCommand;
  drop->IBatchDropCommand(batch, {droppedFolder, loose});
  ASSERT_EQ(batch->CountMembers(), 3);  // added while the command is made
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 1), "seq.txt");
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 2), "trace.nr1");
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 3), "loose.txt");
  app.PostCommand(drop);
  app.RunUntilIdle();
  app.DoMenuCommand(cUndo);
  EXPECT_EQ(batch->CountMembers(), 0);
  app.DoMenuCommand(cUndo);  // redo
  EXPECT_EQ(batch->CountMembers(), 3);
  // The header's kind menu changes only the unopened members.
  ASSERT_NE(batch->GetMemberAt(1)->GetDocument(), nullptr);
  batch->SetKindOfUnopenedMembers(5);
  EXPECT_EQ(batch->GetMemberKind(1), 1);
  EXPECT_EQ(batch->GetMemberKind(2), 5);
  EXPECT_EQ(batch->GetMemberKind(3), 5);
}

// A dropped folder holding a text file, a trace file and a picture file
// adds two members: a file of a name the program does not know is taken by
// its first bytes (text, or a trace file's header), and a picture is not.
TEST_F(BatchTest, ADroppedFolderTakesItsTextAndTraceFilesButNotAPicture) {
  const std::string folder = dir.File("mixed");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/notes", std::ios::binary) << ">notes\nACGTACGTAC\n";
  const Bytes trace = HandWrittenTrace(4, ImportTraceItems("ACGTT", 0, {}), 6);
  std::ofstream(folder + "/run.ab1", std::ios::binary).write(reinterpret_cast<const char*>(trace.data()),
                                                             std::streamsize(trace.size()));
  std::ofstream(folder + "/snapshot.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  HFSFlavor dropped;
  dropped.fileType = kFolderFileType;
  dropped.fileSpec = MakeFSSpec(folder);
  auto* drop = new TBatchDropCommand;
  drop->IBatchDropCommand(batch, {dropped});
  app.PostCommand(drop);
  app.RunUntilIdle();
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 1), "notes");
  EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, 2), "run.ab1");
}

// A member whose file holds no sequence (an empty file, a GenBank entry
// without bases) says so once the run has reached it, where it said "Not
// Ready" as if it could become ready; the run goes on past it.
TEST_F(BatchTest, AMemberWhoseFileHoldsNoSequenceSaysSo) {
  std::ofstream(dir.File("empty.txt")) << "";
  std::ofstream(dir.File("nobases.txt")) << "LOCUS       x\n     CDS             1..10\n";
  batch->AddMembersForFiles({MakeFSSpec(dir.File("empty.txt")), SequenceFile("a.txt", {"alpha"}),
                             MakeFSSpec(dir.File("nobases.txt"))});
  batch->ToggleRunning();
  app.RunUntilIdle();
  ASSERT_EQ(TTestDesignDocument::finds.size(), 1u);  // the empty member was passed over
  TTestDesignDocument::finds.back()->Answer();
  app.RunUntilIdle();
  EXPECT_FALSE(batch->IsRunning());
  const char* statuses[] = {"No Sequence", "Done", "No Sequence"};
  for (int32_t row = 1; row <= 3; ++row) {
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberStatusText, *batch, row), statuses[row - 1]) << row;
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberPrimersText, *batch, row) == " - ", row != 2) << row;
  }
}

// The tools run over every member (Target Repeat in All, Find and Exclude
// Similar in All) finish each: one whose file holds no bases has nothing
// to store and stays as it is, saying so, where its store failed with the
// failed-assertion code and ended the tool before the members after it;
// the others are stored.
TEST_F(BatchTest, TheToolsOverEveryMemberPassAMemberOfNoBases) {
  std::ofstream(dir.File("empty.txt")) << "";
  const std::function<void()> tools[] = {
      [&] {
        Str255 motif;
        PStrFromBytes(motif, "TTTTTTTTTTTTTTTT");
        EXPECT_EQ(batch->TargetRepeatInAll(motif, 4, true), 0);
      },
      [&] { EXPECT_EQ(batch->FindAndExcludeInAll({std::vector<uint8_t>(40, 8)}, 20, 0.95), 0); },
  };
  for (size_t i = 0; i < std::size(tools); ++i) {
    SCOPED_TRACE(i);
    batch->AddMembersForFiles({MakeFSSpec(dir.File("empty.txt")), SequenceFile("a" + std::to_string(i), {"alpha"})});
    const int32_t empty = batch->CountMembers() - 1;
    EXPECT_NO_THROW(tools[i]());
    EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberStatusText, *batch, empty), "No Sequence");
    EXPECT_EQ(batch->GetMemberAt(empty)->GetRecordID(), -1);
    EXPECT_NE(batch->GetMemberAt(empty + 1)->GetRecordID(), -1);
  }
}

// Members whose names share their first 20 characters, or whose entries
// have no name (each then named by its file), are stored under names of
// their own: the export name and " Batch" cut to 25, its end replaced by
// " #2", " #3", ... where a stored design has the name already, case
// ignored as a person's save is checked; so are the members of a file run
// a second time.
TEST_F(BatchTest, MembersOfNamesAlikeAreStoredUnderNamesOfTheirOwn) {
  const std::string cohort = "patient_cohort_2026.fasta";
  std::string unnamed;
  for (int entry = 0; entry < 4; ++entry)
    unnamed += ">\n" + DesignTemplate(2000).substr(size_t(300 * entry), 300) + "\n";
  std::ofstream(dir.File(cohort), std::ios::binary) << unnamed;
  const std::vector<std::string> stored[] = {
      {"patient_cohort_2026. Prim", "patient_cohort_2026. P #2", "patient_cohort_2026. P #3",
       "patient_cohort_2026. P #4"},
      {"gapdh_promoter_regio Prim", "GAPDH_PROMOTER_REGIO P #2"},
      {"patient_cohort_2026. P #5", "patient_cohort_2026. P #6", "patient_cohort_2026. P #7",
       "patient_cohort_2026. P #8"},
  };
  const FSSpec files[] = {MakeFSSpec(dir.File(cohort)),
                          SequenceFile("gapdh.fa", {"gapdh_promoter_region_A", "GAPDH_PROMOTER_REGION_B"}),
                          MakeFSSpec(dir.File(cohort))};
  std::vector<std::string> expected;
  for (size_t run = 0; run < std::size(files); ++run) {
    SCOPED_TRACE(run);
    batch->AddMembersForFiles({files[run]});
    batch->ToggleRunning();
    for (app.RunUntilIdle(); batch->IsRunning(); app.RunUntilIdle()) TTestDesignDocument::finds.back()->Answer();
    EXPECT_TRUE(GetRecordedAlerts().empty());
    expected.insert(expected.end(), stored[run].begin(), stored[run].end());
    std::vector<std::string> names;
    for (int32_t row = 1; auto* record = dynamic_cast<COVDocData*>(archive->GetNthDocument(row)); ++row) {
      Str255 name;
      record->GetDocumentName(name);
      names.push_back(PStrToString(name));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
  }
}

// A member of a long name orders each of its oligos by its position: the
// name is cut, never the "-<position><suffix>" after it.
TEST_F(BatchTest, TheOrderOfAMemberOfALongNameKeepsEachOligosPosition) {
  const std::string name = std::string(244, 'w') + ".fasta";
  std::ofstream(dir.File(name), std::ios::binary) << ">\n" + DesignTemplate(2000).substr(0, 300) + "\n";
  batch->AddMembersForFiles({MakeFSSpec(dir.File(name))});
  batch->ToggleRunning();
  for (app.RunUntilIdle(); batch->IsRunning(); app.RunUntilIdle()) TTestDesignDocument::finds.back()->Answer();
  batch->MakeBatchOrder();
  const std::string order(*gOrderText, size_t(GetHandleSize(gOrderText)));
  app.RunUntilIdle();
  // The template's best pair (as alpha's of ThreeMembersRunOneAfterAnother).
  const std::string kept = name.substr(0, 255 - 11 - 4);
  EXPECT_NE(order.find("\rName:      " + kept + "-54F\rSequence:  "), std::string::npos) << order;
  EXPECT_NE(order.find("\rName:      " + kept.substr(0, kept.size() - 1) + "-104R\rSequence:  "), std::string::npos)
      << order;
}

// A member's name in UTF-8 (its entry's, or its file's for an entry of no
// name) is the program's characters, a character the program lacks a "?",
// which standard error says of each such member, where nobody is asked.
TEST_F(BatchTest, MembersNamesInUTF8AreTheProgramsCharacters) {
  const std::string file = "\xCE\xB1\xC3\xA9.fasta";  // alpha, e acute
  std::ofstream(dir.File(file), std::ios::binary)
      << ">caf\xC3\xA9,x\n" << DesignTemplate(900).substr(0, 300) << "\n>\n" << DesignTemplate(900).substr(300, 300)
      << "\n>\xCE\xB2-globin,x\n" << DesignTemplate(900).substr(600, 300) << "\n";
  batch->AddMembersForFiles({MakeFSSpec(dir.File(file))});
  testing::internal::CaptureStderr();
  ASSERT_NE(batch->GetMemberAt(1)->GetDocument(), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  const char* names[] = {"caf\x8E", "?\x8E.fasta 2", "?-globin"};
  ASSERT_EQ(batch->CountMembers(), 3);
  for (int32_t row = 1; row <= 3; ++row) EXPECT_EQ(Text(&TBatchPCRDocument::GetMemberName, *batch, row), names[row - 1]);
  const std::string words = "\u201d read from \u201c?\u00e9.fasta\u201d holds \u201c?\u201d for each character this "
                            "program cannot hold.\n";
  EXPECT_EQ(said, "OVXToXML: The sequence name \u201c?\u00e9.fasta 2" + words +
                      "OVXToXML: The sequence name \u201c?-globin" + words);
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

// A member's file is imported with nobody asked: an entry of more features
// than a design holds (the first 32,767 kept) is said on standard error in
// the words the design's alert has, with no alert.
TEST_F(BatchTest, AMembersFeaturesLeftOutAreSaidOnStandardError) {
  std::ofstream(dir.File("big.gb"), std::ios::binary) << CodingRegionsGenBank(40000);
  batch->AddMembersForFiles({MakeFSSpec(dir.File("big.gb")), SequenceFile("few.fa", {"few"})});
  testing::internal::CaptureStderr();
  TDNAPCRDocument* big = batch->GetMemberAt(1)->GetDocument();
  ASSERT_NE(batch->GetMemberAt(2)->GetDocument(), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "OVXToXML: The design holds the first 32,767 of the 40,000 features of \u201cbig.gb\u201d, as many as a "
            "design can hold; the other 7,233 were left out.\n")
      << "one line, of the member that left features out";
  EXPECT_TRUE(GetRecordedAlerts().empty());
  int32_t onSequence = 0;  // the primer display features wait off it
  for (int32_t i = 1; i <= big->GetSequence()->GetFeatureCount(); ++i)
    onSequence += big->GetSequence()->GetFeatureAt(i)->GetStart() > 0;
  EXPECT_EQ(onSequence, 32767);
}

// A drop tells the batch's view of its members once, however many files it
// brings (each telling walks every member: once a member, a drop of 60,000
// files took 18.7 s); so do its undo and redo, and the files chosen by Add.
// A file the batch may not take is left out of the drop's members.
TEST_F(BatchTest, ADropTellsTheViewOnceWhateverItBrings) {
  struct CountingView : MBatchView {
    void MembersAdded() override { ++added; }
    void MembersRemoved() override { ++removed; }
    void UpdateButtons() override {}
    void UpdateRunButton() override {}
    int added = 0, removed = 0;
  } view;
  batch->SetBatchView(&view);
  const FSSpec file = SequenceFile("one.txt", {"one"});
  const FSSpec first = SequenceFile("first.txt", {"first"}), last = SequenceFile("last.txt", {"last"});
  batch->AddMembersForFiles({first});
  view.added = 0;
  std::vector<HFSFlavor> items(500);
  for (HFSFlavor& item : items) {
    item.fileType = FourCharCode("TEXT");
    item.fileSpec = file;
  }
  items[7].fileType = FourCharCode("PICT");
  auto* drop = new TBatchDropCommand;
  drop->IBatchDropCommand(batch, items);
  EXPECT_EQ(batch->CountMembers(), 500);
  EXPECT_EQ(drop->GetRefusals().CountGiven(), 500);
  EXPECT_EQ(drop->GetRefusals().CountRefused(), 1);
  EXPECT_EQ(view.added, 1);
  app.PostCommand(drop);
  app.RunUntilIdle();
  // Undone after another member came: the drop's members leave, the
  // others keep their order.
  batch->AddMembersForFiles({last});
  TDocumentFuture* firstMember = batch->GetMemberAt(1);
  TDocumentFuture* lastMember = batch->GetMemberAt(501);
  app.DoMenuCommand(cUndo);
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(batch->GetMemberAt(1), firstMember);
  EXPECT_EQ(batch->GetMemberAt(2), lastMember);
  EXPECT_EQ(view.removed, 1);
  app.DoMenuCommand(cUndo);  // redo
  EXPECT_EQ(batch->CountMembers(), 501);
  EXPECT_EQ(view.added, 3);
  batch->AddMembersForFiles(std::vector<FSSpec>(48, file));
  EXPECT_EQ(batch->CountMembers(), 549);
  EXPECT_EQ(view.added, 4);
  // One member added or removed alone is told alone.
  auto* remove = new TBatchDeleteCommand;
  remove->IBatchDeleteCommand(batch, 3);
  app.PostCommand(remove);
  app.RunUntilIdle();
  EXPECT_EQ(view.removed, 2);
  batch->SetBatchView(nullptr);
}

TEST_F(BatchTest, DragIsAcceptedOnlyWhenEveryItemIsAFile) {
  const OSType hfs = FourCharCode("hfs ");
  const OSType text = FourCharCode("TEXT");
  EXPECT_FALSE(batch->AcceptsDrag({}));
  EXPECT_TRUE(batch->AcceptsDrag({{hfs}, {text, hfs}}));
  EXPECT_FALSE(batch->AcceptsDrag({{hfs}, {text}}));
}
