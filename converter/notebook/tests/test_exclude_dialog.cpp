// The find-and-exclude dialog: its list of sequences to exclude with its
// buttons in step, files chosen or dropped on it, the scan's progress and
// its stop button, and the Start button drawn dimmed while the list is
// empty.
#include "converter/notebook/tests/ToolDialogTestKit.h"
#include "platform/classlib/TScroller.h"
#include "platform/toolbox/tests/OwnerModes.h"

#include <sys/stat.h>

namespace {

using namespace tool_dialogs_kit;

struct ExcludeDialog : ToolDialogs {
  // The dialog made, its list set up, its window open and drawn.
  TFindAndExcludeDialog* Opened() {
    TView* view = nullptr;
    window = MakeToolDialog(kFindAndExcludeDialogViewID, view);
    auto* dialog = static_cast<TFindAndExcludeDialog*>(view);
    dialog->SetUpExcludeList();
    window->Open();
    app->RunUntilIdle();
    return dialog;
  }
  TWindow* window = nullptr;
};

TEST_F(ExcludeDialog, TheExcludeListKeepsItsButtonsAndRowsInStep) {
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

// A drag of files from outside the program, each item one file, as the
// display's report of another program's drag makes it.
DragRef DragOfFiles(const std::vector<std::string>& paths) { return MakeForeignDrag({false, paths, ""}); }

TEST_F(ExcludeDialog, FilesAndFoldersDroppedOnTheDialogJoinItsList) {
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
  // A drop that gives no sequence (a picture alone) is refused.
  drag = DragOfFiles({files.File("folder/picture.dat")});
  EXPECT_EQ(DropOnViewsFromOutside(drag, overList, 0), dragNotAcceptedErr);
  DisposeDrag(drag);
  EXPECT_EQ(dialog->CountSequences(), 2);

  // A drag of text is refused.
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, "ACGT", 4, 0);
  EXPECT_NE(DropOnViewsFromOutside(drag, overList, 0), noErr);
  DisposeDrag(drag);
  EXPECT_EQ(dialog->CountSequences(), 2);
  window->Close();
}

// What a drop on the list does not take (files the user may not read, a
// picture) is said in one alert for the whole drop, naming the first file
// refused; the files it takes join the list.
TEST_F(ExcludeDialog, WhatADropDoesNotTakeIsSaidInOneAlert) {
  TempDir files;
  const std::string good = files.File("a.fasta"), secret = files.File("secret.fasta"),
                    hidden = files.File("hidden.fasta"), picture = files.File("picture.png");
  for (const std::string& path : {good, secret, hidden})
    std::ofstream(path) << ">s\nACGTACGTACGTACGTACGT\n";
  std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  ASSERT_EQ(::chmod(secret.c_str(), 0000), 0);
  ASSERT_EQ(::chmod(hidden.c_str(), 0000), 0);
  TFindAndExcludeDialog* dialog = Opened();
  const Point overList{80 + 60, 80 + 100};
  OwnerModes modes;
  ClearRecordedAlerts();
  EXPECT_TRUE(GetForeignDropReceiver()->Drop(ForeignDrag{false, {secret, good, hidden, picture}, ""}, overList));
  EXPECT_EQ(dialog->CountSequences(), 1);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kErrorAlertID);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-54");
  EXPECT_EQ(GetRecordedAlerts()[0].params[1], "The file cannot be imported: it may not be read (permission denied).");
  EXPECT_EQ(GetRecordedAlerts()[0].params[2], "take 3 of the 4 dropped files, the first \xD2secret.fasta\xD3");
  // Nothing taken: the drop is refused, in one alert all the same.
  ClearRecordedAlerts();
  EXPECT_FALSE(GetForeignDropReceiver()->Drop(ForeignDrag{false, {picture, secret}, ""}, overList));
  EXPECT_EQ(dialog->CountSequences(), 1);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-50");
  EXPECT_EQ(GetRecordedAlerts()[0].params[2], "take 2 of the 2 dropped files, the first \xD2picture.png\xD3");
  window->Close();
}

// The list holds every sequence however many there are: its rows count in
// 32 bits and scroll in their scroller beside the bar, the last one
// selected and shown; a click selects a row past 32,767, which Remove
// takes out.
TEST_F(ExcludeDialog, TheListShowsAndSelectsEverySequencePast32767) {
  TFindAndExcludeDialog* dialog = Opened();
  auto* list = Sub<TExcludeListView>(dialog, "LIST");
  constexpr int32_t kCount = 33000, kRow = 16;
  for (int32_t i = 1; i <= kCount; ++i) dialog->AddSequence(SequenceOf("ACGTACGTAC", "s" + std::to_string(i)));
  dialog->UpdateButtons(true);
  ASSERT_EQ(list->GetNumRows(), kCount);
  EXPECT_EQ(list->FirstSelectedCell().v, kCount);
  std::string text;
  list->GetCellText({kCount, 1}, text);
  EXPECT_EQ(text, "s33000");
  auto* rows = Sub<TScroller>(dialog, "LSCR");
  auto* bar = Sub<TScrollBar>(dialog, "LBAR");
  ASSERT_TRUE(rows && bar);
  EXPECT_EQ(list->GetSuperView(), rows);
  const int32_t limit = kCount * kRow - rows->GetExtent().Height();
  EXPECT_EQ(rows->GetScrollLimit().v, limit);
  EXPECT_EQ(rows->GetTranslation().v, limit);
  EXPECT_EQ(bar->GetValue(), limit);

  rows->ScrollTo({32760 * kRow, 0}, true);
  list->DoMouseCommand(VPoint{32767 * kRow + 4, 20}, EventRecord{});
  EXPECT_EQ(list->FirstSelectedCell().v, 32768);
  dialog->RemoveSelectedSequence();
  EXPECT_EQ(dialog->CountSequences(), kCount - 1);
  EXPECT_EQ(list->GetNumRows(), kCount - 1);
  list->GetCellText({32768, 1}, text);
  EXPECT_EQ(text, "s32769");
  EXPECT_EQ(list->FirstSelectedCell().v, kCount - 1);
  window->Close();
}

// 'ADD ' chooses at most ten files with the application's file choosing
// marked busy, under a prompt that says so; a file that cannot be read is
// shown and skipped while the others join the list; the busy mark and the
// limit are gone after the choice, also when the chooser fails.
TEST_F(ExcludeDialog, AddChoosesAtMostTenFilesWhileTheChoosingIsBusy) {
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

TEST_F(ExcludeDialog, ProgressShowsAtMostEveryTenTicksAndOnlyWhenItChanges) {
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

TEST_F(ExcludeDialog, TheStopButtonEndsTheScanAfterTheFirstSequence) {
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

// Find and Exclude Similar in a new design's window with the default window
// of 20 bases: every window of the chosen sequence is compared, its last
// too, and so is a chosen sequence one window long.
TEST_F(ExcludeDialog, EveryWindowOfTheChosenSequenceIsCompared) {
  const std::string bases = DesignTemplate(100);
  const std::string elsewhere(20, 'T');
  const struct {
    const char* what;
    std::string design, chosen;
    int32_t percent;
    std::vector<std::pair<int32_t, int32_t>> ignored;
  } cases[] = {
      {"one window: bases 41..60", bases, bases.substr(40, 20), 80, {{41, 60}}},
      {"bases 41..61", bases, bases.substr(40, 21), 80, {{41, 61}}},
      {"41..60 ending a longer sequence", bases, elsewhere + bases.substr(40, 20), 100, {{41, 60}}},
      {"the design itself, one window", bases.substr(0, 20), bases.substr(0, 20), 80, {{1, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDNAPCRDocument* design = NewDesignOf(*app, c.design);
    ASSERT_NE(design, nullptr);
    ClearRecordedAlerts();
    ScriptModalDialog([&](TWindow& window) -> IDType {
      auto* dialog = dynamic_cast<TFindAndExcludeDialog*>(window.FindSubView(kDialogViewID));
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return kCancelItem;
      dialog->AddSequence(SequenceOf(c.chosen, "chosen"));
      static_cast<TNumberText*>(dialog->FindSubView(Id("%SIM")))->SetValue(c.percent, false);
      return kOKItem;
    });
    ChooseInWindow(*design, kExcludeSimilarCommand);
    EXPECT_TRUE(GetRecordedAlerts().empty());
    std::vector<std::pair<int32_t, int32_t>> ignored;
    const CDNAObj& sequence = *design->GetSequence();
    for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i)
      if (sequence.GetFeatureAt(i)->GetKind() == kIgnoreFeatureKind)
        ignored.emplace_back(sequence.GetFeatureAt(i)->GetStart(), sequence.GetFeatureAt(i)->GetStop());
    EXPECT_EQ(ignored, c.ignored);
  }
}

// The Start button ('ok  ') drawn without black while it is dimmed, and
// with it once a sequence is listed (probed on the composed screen).
TEST_F(ExcludeDialog, TheStartButtonIsDrawnDimmedUntilASequenceIsListed) {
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

}  // namespace
