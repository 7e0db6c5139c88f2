// The drawn dialogs of the sequence tools, the server chooser and the
// memory monitor, as the program's start-up installs them: the documents'
// find, target and find-and-exclude tools read what the user left in the
// controls; the remembered sites live in the preference file; the list of
// sequences to exclude, its buttons and the scan's progress and stop; the
// chooser offers the other copies and makes the target record; the memory
// monitor's figures; new documents take their untitled names; training
// wheels and the archive's command.
#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationCommands.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/ToolDialogViews.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Files.h"
#include "platform/managers/Drag.h"
#include "platform/classlib/DragDrop.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TargetRecord.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"
#include "platform/toolbox/tests/TempDir.h"
#include "platform/display/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

// The program started (StartedProgram); the copy lister and the clock
// go back to the program's own.
struct ToolDialogs : StartedProgram {
  ~ToolDialogs() override {
    SetServerCopyLister(nullptr);
    SetTickSource(nullptr);
  }

  template <class T>
  static T* Sub(TView* view, const char (&code)[5]) {
    auto* found = dynamic_cast<T*>(view->FindSubView(Id(code)));
    EXPECT_NE(found, nullptr) << code;
    return found;
  }
  // Turns the cluster's radio `place` (1-based) on, as a click does.
  static void ChooseInCluster(TView* dialog, int32_t place) {
    TView* cluster = dialog->FindSubView(Id("STRT"));
    ASSERT_NE(cluster, nullptr);
    static_cast<TRadio*>(cluster->SubViewAt(place - 1))->DoHit();
  }
};

int32_t CountSearchHits(const CDNAObj& sequence) {
  int32_t n = 0;
  for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) n += sequence.GetFeatureAt(i)->IsSearchHit() ? 1 : 0;
  return n;
}

TEST_F(ToolDialogs, StartUpInstallsEveryDialogView) {
  const struct {
    int16_t viewID;
    const char* className;
  } cases[] = {
      {kFindDialogViewID, "TFindDialogView"},
      {kTargetDialogViewID, "TTargetDialogView"},
      {kFindAndExcludeDialogViewID, "TFindAndExcludeDialog"},
      {kServerChooserViewID, "TServerChooserView"},
  };
  for (const auto& c : cases) {
    TView* dialog = nullptr;
    TWindow* window = MakeToolDialog(c.viewID, dialog);
    ASSERT_NE(window, nullptr) << c.viewID;
    EXPECT_STREQ(dialog->GetClassName(), c.className);
    EXPECT_TRUE(dialog->IsMemberClass(TDialogView::kClassName));
    window->Close();
  }
}

// Fills the find dialog's controls as the user would and answers OK.
DialogScript FindWith(const std::string& pattern, const std::string& name, bool clear, bool all, bool fromStart) {
  return [=](TWindow& window) -> IDType {
    auto* view = dynamic_cast<TFindDialogView*>(window.FindSubView(kDialogViewID));
    EXPECT_NE(view, nullptr);
    if (!view) return kCancelItem;
    static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText(pattern, false);
    static_cast<TEditText*>(view->FindSubView(Id("LABL")))->SetText(name, false);
    static_cast<TControl*>(view->FindSubView(Id("DEL ")))->SetValue(clear ? 1 : 0, false);
    static_cast<TControl*>(view->FindSubView(Id("ALL ")))->SetValue(all ? 1 : 0, false);
    ToolDialogs::ChooseInCluster(view, fromStart ? 2 : 1);
    return kOKItem;
  };
}

TEST_F(ToolDialogs, TheFindToolReadsTheDrawnDialogAndRefusesShortPatterns) {
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  CDNAObj& sequence = *doc->GetPCRResults()->GetSequenceObject();
  const std::string pattern = DesignTemplate().substr(200, 8);

  // "ACG": alert 1004, nothing marked.
  ScriptModalDialog(FindWith("ACG", "short", false, true, true));
  doc->FindSequencePattern();
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1004);
  EXPECT_EQ(CountSearchHits(sequence), 0);
  EXPECT_FALSE(doc->IsBusy());

  ClearRecordedAlerts();
  ScriptModalDialog(FindWith(pattern, "hit", false, true, true));
  doc->FindSequencePattern();
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_GE(CountSearchHits(sequence), 1);

  // A pattern that is nowhere: alert 1002 with the pattern; earlier marks
  // removed first when asked.
  ScriptModalDialog(FindWith("TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", "none", true, true, true));
  doc->FindSequencePattern();
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1002);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT");
  EXPECT_EQ(CountSearchHits(sequence), 0);

  // Cancel changes nothing.
  ClearRecordedAlerts();
  ScriptModalDialog([](TWindow&) { return kCancelItem; });
  doc->FindSequencePattern();
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_FALSE(doc->IsBusy());
}

TEST_F(ToolDialogs, TheFindDialogsControlsGiveItsAnswers) {
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindDialogViewID, view);
  auto* find = static_cast<TFindDialogView*>(view);
  // As made: nothing checked, from the selection.
  EXPECT_FALSE(find->IsFindAllChecked());
  EXPECT_FALSE(find->IsClearPreviousChecked());
  EXPECT_FALSE(find->IsSearchFromStart());
  ChooseInCluster(find, 2);
  EXPECT_TRUE(find->IsSearchFromStart());
  ChooseInCluster(find, 1);
  EXPECT_FALSE(find->IsSearchFromStart());
  // A text longer than a string holds is cut at 255 characters.
  Sub<TEditText>(find, "SEQ ")->SetText(std::string(300, 'A'), false);
  Str255 pattern, name;
  find->GetSearchTexts(pattern, name);
  EXPECT_EQ(pattern[0], 255);
  EXPECT_EQ(name[0], 0);
  window->Close();
}

TEST_F(ToolDialogs, RememberedSitesComeFromThePreferenceFile) {
  ASSERT_NE(gPreferenceDocument, nullptr);
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindDialogViewID, view);
  auto* find = static_cast<TFindDialogView*>(view);
  auto* sites = Sub<TPopup>(find, "SITE");
  auto* name = Sub<TEditText>(find, "LABL");
  auto* pattern = Sub<TEditText>(find, "SEQ ");
  // Item 1 is the pop-up's title; the program's first sites follow.
  ASSERT_EQ(sites->GetItems().size(), 5u);
  EXPECT_EQ(sites->GetItems()[1], "Target");
  EXPECT_EQ(sites->GetCurrentItem(), 1);

  // Choosing item 1 changes nothing; item 3 fills both fields.
  sites->SetCurrentItem(1, false);
  sites->DoHit();
  EXPECT_EQ(name->GetEditText(), "");
  sites->SetCurrentItem(3, false);
  sites->DoHit();
  EXPECT_EQ(name->GetEditText(), "Exon");
  EXPECT_EQ(pattern->GetEditText(), "GGATCC");
  EXPECT_EQ(sites->GetCurrentItem(), 1);

  // 'ADD ' with an empty field remembers nothing; with both it appends to
  // the file's two lists and the pop-up.
  auto* add = Sub<TControl>(find, "ADD ");
  name->SetText("", false);
  add->DoHit();
  EXPECT_EQ(sites->GetItems().size(), 5u);
  name->SetText("EcoRV", false);
  pattern->SetText("GATATC", false);
  add->DoHit();
  ASSERT_EQ(sites->GetItems().size(), 6u);
  EXPECT_EQ(sites->GetItems()[5], "EcoRV");
  std::vector<std::string> names, sequences;
  gPreferenceDocument->GetRememberedSites(names, sequences);
  ASSERT_EQ(names.size(), 6u);
  ASSERT_EQ(sequences.size(), 6u);
  EXPECT_EQ(names[5], "EcoRV");
  EXPECT_EQ(sequences[5], "GATATC");
  window->Close();
}

// A preference file whose lists were removed (or one of them damaged): the
// first site remembered goes under the lists' titles, so that it is item 2
// of the pop-up and can be chosen; a list that exists keeps its strings.
TEST_F(ToolDialogs, TheFirstRememberedSiteGoesUnderTheListsTitles) {
  ASSERT_NE(gPreferenceDocument, nullptr);
  enum Damage { kBothRemoved, kSequencesRemoved, kBothDamaged };
  for (Damage damage : {kBothRemoved, kSequencesRemoved, kBothDamaged}) {
    gPreferenceDocument->InstallFindLists();
    gPreferenceDocument->WithResourceAccess([&] {
      for (int16_t id : {kFindNamesListID, kFindSequencesListID}) {
        Handle list = Get1Resource(FourCharCode("STR#"), id);
        if (!list) continue;
        if (damage == kBothRemoved || (damage == kSequencesRemoved && id == kFindSequencesListID)) {
          RemoveResource(list);
          DisposeHandle(list);
        } else if (damage == kBothDamaged) {
          SetHandleSize(list, 1);  // a count with no room for it
          ChangedResource(list);
        }
      }
    });
    gPreferenceDocument->AddRememberedSite("GATATC", "EcoRV");
    std::vector<std::string> names, sequences;
    gPreferenceDocument->GetRememberedSites(names, sequences);
    if (damage == kSequencesRemoved) {
      EXPECT_EQ(names, (std::vector<std::string>{"Sites", "Target", "Exon", "Intron", "Promoter", "EcoRV"}));
      EXPECT_EQ(sequences, (std::vector<std::string>{"-", "GATATC"}));
      continue;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Sites", "EcoRV"})) << damage;
    EXPECT_EQ(sequences.size(), 2u) << damage;
    TView* view = nullptr;
    TWindow* window = MakeToolDialog(kFindDialogViewID, view);
    auto* sites = Sub<TPopup>(view, "SITE");
    ASSERT_EQ(sites->GetItems().size(), 2u);
    sites->SetCurrentItem(2, false);
    sites->DoHit();
    EXPECT_EQ(Sub<TEditText>(view, "LABL")->GetEditText(), "EcoRV");
    EXPECT_EQ(Sub<TEditText>(view, "SEQ ")->GetEditText(), "GATATC");
    window->Close();
  }
}

TEST_F(ToolDialogs, TheTargetToolReadsTheDrawnDialog) {
  std::unique_ptr<TDNAPCRDocument> doc(NewDNAPCRDocument());
  const std::string bases = DesignTemplate(200) + "CACACACACACACACACACA" + DesignTemplate(100);
  doc->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
  auto target = [](const std::string& motif, int32_t repeats) {
    return [=](TWindow& window) -> IDType {
      auto* view = dynamic_cast<TTargetDialogView*>(window.FindSubView(kDialogViewID));
      EXPECT_NE(view, nullptr);
      if (!view) return kCancelItem;
      static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText(motif, false);
      static_cast<TNumberText*>(view->FindSubView(Id("NMBR")))->SetValue(repeats, false);
      ChooseInCluster(view, 2);
      return kOKItem;
    };
  };
  ScriptModalDialog(target("GT", 9));
  doc->TargetRepeat();
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1002);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "GTGTGTGTGTGTGTGTGT");  // the motif nine times
  ClearRecordedAlerts();
  ScriptModalDialog(target("CA", 8));
  doc->TargetRepeat();
  EXPECT_TRUE(GetRecordedAlerts().empty());
  int32_t start = 0, stop = 0;
  doc->GetSequence()->GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 201);
  EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  EXPECT_FALSE(doc->IsBusy());
}

// An import document holding `bases` under `title`.
TTempDNADocument* SequenceOf(const std::string& bases, const std::string& title) {
  auto* other = new TTempDNADocument;
  Handle h = NewHandle(Size(bases.size()));
  for (size_t k = 0; k < bases.size(); ++k) (*h)[k] = char(GetIUPACIndex(static_cast<unsigned char>(bases[k])));
  other->SetBases(h, int32_t(bases.size()));
  Str255 name;
  PStrFromBytes(name, title);
  other->SetTitle(name);
  return other;
}

TEST_F(ToolDialogs, TheExcludeListKeepsItsButtonsAndRowsInStep) {
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindAndExcludeDialogViewID, view);
  auto* dialog = static_cast<TFindAndExcludeDialog*>(view);
  dialog->SetUpExcludeList();
  auto* ok = Sub<TControl>(dialog, "ok  ");
  auto* remove = Sub<TControl>(dialog, "RMOV");
  auto* list = Sub<TExcludeListView>(dialog, "LIST");
  EXPECT_TRUE(ok->IsDimmed());
  EXPECT_TRUE(remove->IsDimmed());
  EXPECT_EQ(list->GetNumRows(), 0);

  // A FASTA file read into the list, and one without a name.
  TempDir files;
  const std::string fasta = files.File("other.fasta");
  std::ofstream(fasta) << ">other entry\nACGTACGTACGTACGTACGTAAAACCCCGGGG\n";
  dialog->AddSequenceFile(MakeFSSpec(fasta));
  dialog->AddSequence(SequenceOf("ACGTACGTAC", ""));
  dialog->UpdateButtons(false);
  ASSERT_EQ(dialog->CountSequences(), 2);
  EXPECT_EQ(dialog->SequenceAt(1)->GetBaseCount(), 32);
  EXPECT_FALSE(ok->IsDimmed());
  EXPECT_FALSE(remove->IsDimmed());
  ASSERT_EQ(list->GetNumRows(), 2);
  std::string text;
  list->GetCellText({1, 1}, text);  // row 1 (a cell is {row, column})
  EXPECT_FALSE(text.empty());
  list->GetCellText({2, 1}, text);
  EXPECT_EQ(text, "oops");
  // The last row is selected; removing it leaves the first.
  EXPECT_EQ(list->FirstSelectedCell().v, 2);
  dialog->RemoveSelectedSequence();
  EXPECT_EQ(dialog->CountSequences(), 1);
  EXPECT_EQ(list->GetNumRows(), 1);
  // A file that is no sequence fails and leaves the list as it was.
  const std::string empty = files.File("empty.txt");
  std::ofstream(empty) << "";
  EXPECT_THROW(dialog->AddSequenceFile(MakeFSSpec(files.File("missing.txt"))), Failure);
  EXPECT_EQ(dialog->CountSequences(), 1);

  // The similarity settings: percent / 100 and the window length.
  Sub<TNumberText>(dialog, "%SIM")->SetValue(85, false);
  Sub<TNumberText>(dialog, "NMBR")->SetValue(25, false);
  double fraction = 0;
  int32_t length = 0;
  dialog->GetSimilaritySettings(fraction, length);
  EXPECT_DOUBLE_EQ(fraction, 0.85);
  EXPECT_EQ(length, 25);
  window->Close();
}

// A drag of files from outside the program, each item one file.
DragRef DragOfFiles(const std::vector<std::string>& paths) {
  DragRef drag = nullptr;
  EXPECT_EQ(NewDrag(&drag), noErr);
  ItemReference item = 1;
  for (const std::string& path : paths) {
    HFSFlavor file;
    file.fileSpec = MakeFSSpec(path);
    bool folder = false;
    if (FSpGetCatInfo(&file.fileSpec, &folder) == noErr && folder) file.fileType = FourCharCode("fold");
    const std::vector<uint8_t> bytes = FlattenHFSFlavor(file);
    AddDragItemFlavor(drag, item++, kFlavorTypeHFS, bytes.data(), Size(bytes.size()), 0);
  }
  return drag;
}

TEST_F(ToolDialogs, FilesAndFoldersDroppedOnTheDialogJoinItsList) {
  TempDir files;
  std::filesystem::create_directories(files.File("folder/inner"));
  std::ofstream(files.File("a.fasta")) << ">a\nACGTACGTACGTACGTACGT\n";
  std::ofstream(files.File("folder/b.fasta")) << ">b\nGGGGCCCCAAAATTTTGGGG\n";
  std::ofstream(files.File("folder/inner/c.fasta")) << ">c\nACGTACGTACGTACGTACGT\n";
  // A file of a kind the program does not import.
  std::ofstream(files.File("folder/picture.dat")) << "ACGTACGTACGTACGTACGT\n";
  FInfo picture;
  picture.fdType = FourCharCode("PICT");
  const FSSpec pictureSpec = MakeFSSpec(files.File("folder/picture.dat"));
  ASSERT_EQ(FSpSetFInfo(&pictureSpec, &picture), noErr);

  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindAndExcludeDialogViewID, view);
  auto* dialog = static_cast<TFindAndExcludeDialog*>(view);
  dialog->SetUpExcludeList();
  window->Open();
  app->RunUntilIdle();
  // Over the list (the window's content starts at (80, 80)).
  const Point overList{80 + 60, 80 + 100};
  DragRef drag = DragOfFiles({files.File("a.fasta"), files.File("folder")});
  EXPECT_EQ(DropOnViewsFromOutside(drag, overList, 0), noErr);
  DisposeDrag(drag);
  // The file, and the folder's one sequence file: not the picture, not the
  // inner folder's file (files from this platform carry no type).
  ASSERT_EQ(dialog->CountSequences(), 2);
  EXPECT_EQ(dialog->SequenceAt(2)->GetBaseCount(), 20);
  EXPECT_FALSE(Sub<TControl>(dialog, "ok  ")->IsDimmed());
  EXPECT_EQ(Sub<TExcludeListView>(dialog, "LIST")->GetNumRows(), 2);

  // A drag of text is refused.
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, "ACGT", 4, 0);
  EXPECT_NE(DropOnViewsFromOutside(drag, overList, 0), noErr);
  DisposeDrag(drag);
  EXPECT_EQ(dialog->CountSequences(), 2);
  window->Close();
}

// 'ADD ' chooses at most ten files with the application's file choosing
// marked busy, under a prompt that says so; a file that cannot be read is
// shown and skipped while the others join the list; the busy mark and the
// limit are gone after the choice, also when the chooser fails.
TEST_F(ToolDialogs, AddChoosesAtMostTenFilesWhileTheChoosingIsBusy) {
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindAndExcludeDialogViewID, view);
  auto* dialog = static_cast<TFindAndExcludeDialog*>(view);
  dialog->SetUpExcludeList();
  TempDir files;
  std::vector<FSSpec> twelve;
  for (int i = 1; i <= 12; ++i) {
    const std::string path = files.File("s" + std::to_string(i) + ".txt");
    // The third file is missing by the time it is read.
    if (i != 3) std::ofstream(path) << ">s" << i << "\nACGTACGTACGTACGTACGT\n";
    twelve.push_back(MakeFSSpec(path));
  }
  bool busyWhileChoosing = false;
  int32_t maxWhileChoosing = 0;
  ClearRecordedFileDialogs();
  ScriptFileDialog([&](const FileDialogRequest&) {
    busyWhileChoosing = app->IsChoosingFilesBusy();
    maxWhileChoosing = app->GetChooserMaxFiles();
    return twelve;
  });
  dialog->DoEvent(mButtonHit, Sub<TView>(dialog, "ADD "), nullptr);
  EXPECT_TRUE(busyWhileChoosing);
  EXPECT_EQ(maxWhileChoosing, 10);
  ASSERT_EQ(GetRecordedFileDialogs().size(), 1u);
  EXPECT_EQ(GetRecordedFileDialogs()[0].request.prompt,
            "You may choose up to 10 files for the Find and Exclude option.");
  // Ten files chosen; the missing one shown and left out.
  EXPECT_EQ(dialog->CountSequences(), 9);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kErrorAlertID);
  EXPECT_EQ(Sub<TExcludeListView>(dialog, "LIST")->GetNumRows(), 9);
  EXPECT_FALSE(Sub<TControl>(dialog, "ok  ")->IsDimmed());
  EXPECT_FALSE(app->IsChoosingFilesBusy());
  EXPECT_EQ(app->GetChooserMaxFiles(), 0);
  EXPECT_EQ(app->ChooserPrompt(), "");

  // A chooser that fails: the failure goes on, the settings go all the same.
  ScriptFileDialog([](const FileDialogRequest&) -> std::vector<FSSpec> { RaiseFailure(memFullErr); });
  EXPECT_THROW(dialog->AddSequenceFiles(), Failure);
  EXPECT_FALSE(app->IsChoosingFilesBusy());
  EXPECT_EQ(app->GetChooserMaxFiles(), 0);
  EXPECT_EQ(dialog->CountSequences(), 9);
  // Another caller's chooser has no limit and an empty prompt.
  ClearRecordedFileDialogs();
  ScriptFileDialog([&](const FileDialogRequest&) { return twelve; });
  TList* chosen = nullptr;
  ASSERT_TRUE(app->ChooseFiles(9896, chosen));
  EXPECT_EQ(chosen->GetSize(), 12);
  chosen->FreeAll();
  delete chosen;
  EXPECT_EQ(GetRecordedFileDialogs()[0].request.prompt, "");
  window->Close();
}

// The batch's own file choice holds at most as many files as the batch has
// room for (48 members in all): the chooser shows that number, takes the
// first files of a longer choice, and is not shown for a full batch.
TEST_F(ToolDialogs, BatchAddChoosesAtMostTheRoomLeft) {
  TempDir folder;
  std::vector<FSSpec> files;
  for (int i = 1; i <= 100; ++i) {
    const std::string path = folder.File("s" + std::to_string(i) + ".txt");
    std::ofstream(path) << ">s" << i << "\nACGTACGTACGTACGTACGT\n";
    files.push_back(MakeFSSpec(path));
  }
  struct Case {
    int32_t members;  // before the choice
    size_t offered;   // files the user picks
    int32_t after;
    std::string prompt;  // empty: no chooser shown
  };
  const Case cases[] = {
      {0, 50, 48, "You may choose up to 48 files for the batch."},
      {0, 3, 3, "You may choose up to 48 files for the batch."},
      {46, 5, 48, "You may choose up to 2 files for the batch."},
      {48, 5, 48, ""},
  };
  for (const Case& c : cases) {
    auto* batch = static_cast<TBatchPCRDocument*>(app->DoMakeDocument(10008, nullptr));
    ASSERT_NE(batch, nullptr);
    batch->AddMembersForFiles(std::vector<FSSpec>(files.begin() + 50, files.begin() + 50 + c.members));
    ClearRecordedFileDialogs();
    int32_t maxWhileChoosing = 0;
    ScriptFileDialog([&](const FileDialogRequest&) {
      maxWhileChoosing = app->GetChooserMaxFiles();
      return std::vector<FSSpec>(files.begin(), files.begin() + long(c.offered));
    });
    batch->AddMembersFromFiles();
    EXPECT_EQ(batch->CountMembers(), c.after) << c.members << " + " << c.offered;
    if (c.prompt.empty()) {
      EXPECT_TRUE(GetRecordedFileDialogs().empty());
    } else {
      ASSERT_EQ(GetRecordedFileDialogs().size(), 1u);
      EXPECT_EQ(GetRecordedFileDialogs()[0].request.prompt, c.prompt);
      EXPECT_EQ(maxWhileChoosing, 48 - c.members);
      // The first files of the choice become members after the earlier ones.
      std::set<std::string> added, expected;
      for (int32_t row = c.members + 1; row <= batch->CountMembers(); ++row) {
        Str255 name;
        batch->GetMemberName(row, name);
        added.insert(PStrToString(name));
      }
      for (int32_t i = 1; i <= c.after - c.members; ++i) expected.insert("s" + std::to_string(i) + ".txt");
      EXPECT_EQ(added, expected) << c.members << " + " << c.offered;
    }
    EXPECT_FALSE(app->IsChoosingFilesBusy());
    EXPECT_EQ(app->GetChooserMaxFiles(), 0);
    batch->Free();
  }
}

TEST_F(ToolDialogs, ProgressShowsAtMostEveryTenTicksAndOnlyWhenItChanges) {
  uint32_t now = 100;
  SetTickSource([&now] { return now; });
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindAndExcludeDialogViewID, view);
  auto* dialog = static_cast<TFindAndExcludeDialog*>(view);
  auto* progress = Sub<TView>(dialog, "PROG");
  const struct {
    uint32_t tick;
    int32_t total;
    int32_t done;
    const char* shown;
  } steps[] = {
      {100, 3, 1, "33%"},  // 1 of 3
      {105, 3, 2, "33%"},  // within 10 ticks: nothing
      {111, 3, 1, "33%"},  // the same percentage: nothing
      {122, 3, 2, "66%"},
      {140, 3, 3, "100%"},
      {160, 0, 1, "100%"},  // no total: nothing shown, nothing divided
      {180, 40000000, 30000000, "75%"},  // done x 100 beyond 32 bits
  };
  for (const auto& s : steps) {
    now = s.tick;
    dialog->ShowProgress(s.total, s.done);
    EXPECT_EQ(progress->GetText(), s.shown) << s.tick;
  }
  window->Close();
}

TEST_F(ToolDialogs, TheStopButtonEndsTheScanAfterTheFirstSequence) {
  uint32_t now = 1000;
  SetTickSource([&now] { return now += 7; });
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  const CDNAObj& sequence = *doc->GetPCRResults()->GetSequenceObject();
  const int32_t features = sequence.GetFeatureCount();
  // The first sequence is like nothing in the document; the other two are
  // its own bases, which would be marked if they were compared.
  const std::string bases = DesignTemplate();
  ScriptModalDialog([&](TWindow& window) -> IDType {
    auto* dialog = dynamic_cast<TFindAndExcludeDialog*>(window.FindSubView(kDialogViewID));
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return kCancelItem;
    dialog->AddSequence(SequenceOf(std::string(bases.size(), 'A'), "one"));
    for (const char* title : {"two", "three"}) dialog->AddSequence(SequenceOf(bases, title));
    static_cast<TNumberText*>(dialog->FindSubView(Id("%SIM")))->SetValue(90, false);
    static_cast<TNumberText*>(dialog->FindSubView(Id("NMBR")))->SetValue(20, false);
    // The user's click on the stop button, waiting for the scan's first
    // poll: the window's content starts at (80, 80), the button at
    // (266, 270).
    EventRecord down;
    down.what = mouseDown;
    down.where = {80 + 276, 80 + 300};
    PostEventRecord(down);
    EventRecord up = down;
    up.what = mouseUp;
    PostEventRecord(up);
    return kOKItem;
  });
  doc->FindAndExcludeSimilar();
  // Stopped: no alert that nothing was found, and nothing marked.
  for (const RecordedAlert& a : GetRecordedAlerts()) EXPECT_NE(a.id, 1008);
  EXPECT_EQ(sequence.GetFeatureCount(), features);
}

// Picks a row of the chooser (0: none) and answers the item; records the
// servers offered and the row preselected.
DialogScript Choose(int32_t row, IDType answer, std::vector<std::string>* offered, int32_t* preselected) {
  return [=](TWindow& window) -> IDType {
    auto* chooser = dynamic_cast<TServerChooserView*>(window.FindSubView(kDialogViewID));
    EXPECT_NE(chooser, nullptr);
    if (!chooser) return kCancelItem;
    if (offered) *offered = chooser->GetServers();
    if (preselected) *preselected = chooser->GetSelected();
    if (row) chooser->Select(row);
    return answer;
  };
}

TEST_F(ToolDialogs, TheChooserOffersTheOtherCopiesAndMakesATargetRecord) {
  std::vector<std::string> copies = {"org.ampliscribe.Copy.p101", "org.ampliscribe.Copy.p202"};
  SetServerCopyLister([&copies] { return copies; });
  std::vector<std::string> offered;
  int32_t preselected = -1;
  ScriptModalDialog(Choose(2, kOKItem, &offered, &preselected));
  AEAddressDesc address;
  ASSERT_TRUE(app->ChooseServer(address));
  EXPECT_EQ(offered, copies);
  EXPECT_EQ(preselected, 0);
  EXPECT_EQ(address.descriptorType, typeTargetID);
  ASSERT_EQ(address.data.size(), kTargetRecordSize);
  EXPECT_EQ(TargetRecordPortName(address.data.data()), "org.ampliscribe.Copy.p202");
  // Zero-filled but for the port's name and type.
  std::vector<uint8_t> expected;
  ASSERT_EQ(MakeTargetRecord("org.ampliscribe.Copy.p202", "OV Server", &expected), noErr);
  EXPECT_EQ(address.data, expected);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(address.data[i], 0);
  for (size_t i = kTargetLocationOffset; i < kTargetRecordSize; ++i) EXPECT_EQ(address.data[i], 0) << i;
  EXPECT_EQ(gServerChosen, 1);

  // Choosing again preselects the first choice; a cancel keeps it.
  ScriptModalDialog(Choose(0, kCancelItem, nullptr, &preselected));
  AEAddressDesc again = address;
  EXPECT_FALSE(app->ChooseServer(again));
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(again.data, address.data);

  // Through the menu: the choice becomes the requests' target.
  ScriptModalDialog(Choose(1, kOKItem, nullptr, nullptr));
  EXPECT_TRUE(app->DoMenuCommand(kChooseServerCommand));
  EXPECT_EQ(TargetRecordPortName(gTargetAddress.data.data()), "org.ampliscribe.Copy.p101");

  // A copy that is gone by the time it is chosen is refused, and the
  // target stays.
  ScriptModalDialog([&](TWindow& window) -> IDType {
    auto* chooser = dynamic_cast<TServerChooserView*>(window.FindSubView(kDialogViewID));
    chooser->Select(2);
    copies.pop_back();
    return kOKItem;
  });
  AEAddressDesc third;
  try {
    app->ChooseServer(third);
    ADD_FAILURE() << "a copy that is gone was accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), procNotFound);
  }
  EXPECT_EQ(third.data.size(), 0u);
}

TEST_F(ToolDialogs, TheMemoryMonitorMeasuresWhenOpenedAndWhenAsked) {
  SetFreeMemFigure(500000);
  ASSERT_TRUE(app->DoMenuCommand(kMemoryMonitorCommand));
  TWindow* window = app->FrontWindow();
  ASSERT_NE(window, nullptr);
  auto* monitor = dynamic_cast<TMemMonitorView*>(window->FindSubView(Id("MEMV")));
  ASSERT_NE(monitor, nullptr);
  const auto shown = [&](const char (&code)[5]) { return monitor->FindSubView(Id(code))->GetText(); };
  EXPECT_EQ(shown("CURF"), "500000");
  EXPECT_EQ(shown("LASF"), "0");
  EXPECT_EQ(shown("DELF"), "500000");
  EXPECT_EQ(shown("CURM"), std::to_string(MaxBlock()));

  SetFreeMemFigure(420000);
  Sub<TControl>(monitor, "GET ")->DoHit();
  EXPECT_EQ(shown("CURF"), "420000");
  EXPECT_EQ(shown("LASF"), "500000");
  EXPECT_EQ(shown("DELF"), "-80000");
  EXPECT_EQ(shown("LASM"), "500000");
  window->Close();
  SetFreeMemFigure(0x7FFFFFFF);
}

TEST_F(ToolDialogs, NewDocumentsTakeTheirKindsUntitledNames) {
  app->OpenNewForCommand(10001);
  app->OpenNewForCommand(10001);
  app->OpenNewForCommand(10003);
  std::vector<std::string> titles;
  for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i) {
    auto* design = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(i));
    if (!design) continue;
    Str255 title;
    design->GetTitle(title);
    titles.push_back(PStrToString(title));
    ASSERT_GT(design->CountWindows(), 0);
    EXPECT_EQ(design->WindowAt(0)->GetTitle(), PStrToString(title));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"DNA PCR #1", "DNA PCR #2", "Nested PCR #1"}));
}

TEST_F(ToolDialogs, TrainingWheelsShowTheNewDesignsHelp) {
  // Twice leaves the mode off.
  app->DoMenuCommand(kTrainingWheelsCommand);
  app->DoMenuCommand(kTrainingWheelsCommand);
  EXPECT_EQ(gTrainingWheels, 0);
  app->OpenNewForCommand(10001);
  app->RunPendingCommands();
  EXPECT_TRUE(GetRecordedAlerts().empty());

  app->DoMenuCommand(kTrainingWheelsCommand);
  app->OpenNewForCommand(10001);
  app->OpenNewForCommand(10003);  // another kind shows nothing
  app->RunPendingCommands();
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kHelpAlertID);
  gTrainingWheels = 0;
}

TEST_F(ToolDialogs, TheArchiveCommandOpensOneArchiveOrEndsTheProgram) {
  app->OpenStartupDocuments();
  ASSERT_NE(gDatabaseDocument, nullptr);
  const ArrayIndex documents = app->GetDocumentCount();
  // With an archive open the command does nothing.
  auto* again = new TNewDBDocumentCommand;
  again->ICommand(kNewArchiveCommand, app, false, false);
  again->DoIt();
  again->Free();
  EXPECT_EQ(app->GetDocumentCount(), documents);
  EXPECT_FALSE(app->IsDone());
}

TEST_F(ToolDialogs, AnArchiveThatCannotBeMadeIsShownAndEndsTheProgram) {
  RegisterDocumentMaker(kNewArchiveCommand, [](CommandNumber, TFile*) -> TDocument* { RaiseFailure(dskFulErr); });
  app->OpenStartupDocuments();
  EXPECT_EQ(gDatabaseDocument, nullptr);
  EXPECT_TRUE(app->IsDone());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-34");
  // Nothing after it is opened: not the request queue either.
  EXPECT_EQ(gSchedulerDocument, nullptr);
}

// Black pixels of the composed screen inside a global rectangle.
int32_t CountBlack(const Rect& r) {
  const PixelSurface& screen = ComposeScreen();
  int32_t n = 0;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h) n += screen.Row(v)[h] == 0 ? 1 : 0;
  return n;
}

// The dialogs as drawn on the screen (probed on the composed screen; a
// person looked at the PNGs of the same windows, written while the dialogs
// were laid out): the default button's heavy outline, a dimmed Start
// button without black, a chosen server's row inverted.
TEST_F(ToolDialogs, TheDialogsAreDrawnAsTheirStatesSay) {
  {
    TView* view = nullptr;
    TWindow* window = MakeToolDialog(kFindDialogViewID, view);
    window->Open();
    app->RunUntilIdle();
    // The window's content starts at (80, 80): 'ok  ' at 136 290 156 368,
    // 'cncl' at 136 200 156 280; the second line of a default button is
    // black, that of another button white.
    EXPECT_EQ(CountBlack({80 + 137, 80 + 295, 80 + 138, 80 + 363}), 68);
    EXPECT_EQ(CountBlack({80 + 137, 80 + 205, 80 + 138, 80 + 275}), 0);
    EXPECT_EQ(ClusterValue(view->FindSubView(Id("STRT"))), 1);
    window->Close();
  }
  {
    TView* view = nullptr;
    TWindow* window = MakeToolDialog(kFindAndExcludeDialogViewID, view);
    auto* dialog = static_cast<TFindAndExcludeDialog*>(view);
    dialog->SetUpExcludeList();
    window->Open();
    app->RunUntilIdle();
    // Inside 'ok  ' (266 360 286 448), within its frame.
    const Rect start{80 + 269, 80 + 363, 80 + 283, 80 + 445};
    EXPECT_EQ(CountBlack(start), 0);
    dialog->AddSequence(SequenceOf("ACGTACGTAC", "one"));
    dialog->UpdateButtons(true);
    app->RunUntilIdle();
    EXPECT_GT(CountBlack(start), 20);
    window->Close();
  }
  {
    TView* view = nullptr;
    TWindow* window = MakeToolDialog(kServerChooserViewID, view);
    auto* chooser = static_cast<TServerChooserView*>(view);
    chooser->SetServers({"org.ampliscribe.Copy.p101", "org.ampliscribe.Copy.p202"});
    chooser->Select(2);
    window->Open();
    app->RunUntilIdle();
    // The list starts at (60 + 55, 60 + 13); rows are 16 pixels high: row
    // 2 is mostly black, row 1 mostly white.
    const int32_t row2 = CountBlack({60 + 55 + 16, 60 + 13, 60 + 55 + 32, 60 + 13 + 300});
    const int32_t row1 = CountBlack({60 + 55, 60 + 13, 60 + 55 + 16, 60 + 13 + 300});
    EXPECT_GT(row2, 16 * 300 * 3 / 4);
    EXPECT_LT(row1, 16 * 300 / 4);
    window->Close();
  }
}

}  // namespace

