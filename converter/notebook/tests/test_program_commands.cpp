// The program's commands around the tool dialogs: every dialog view made
// by the start-up's classes, the batch's file choice, the memory monitor's
// figures, new documents' untitled names, training wheels and the
// archive's command.
#include "converter/notebook/tests/ToolDialogTestKit.h"
#include "platform/classlib/Controls.h"
#include "platform/quickdraw/Text.h"

#include <string>
#include <vector>

namespace {

using namespace tool_dialogs_kit;

struct ProgramCommands : ToolDialogs {
  // The memory monitor opened by its command, measuring `free` bytes.
  TMemMonitorView* OpenMemoryMonitor(int32_t free) {
    SetFreeMemFigure(free);
    if (!app->DoMenuCommand(kMemoryMonitorCommand) || !app->FrontWindow()) return nullptr;
    return dynamic_cast<TMemMonitorView*>(app->FrontWindow()->FindSubView(Id("MEMV")));
  }
};

TEST_F(ProgramCommands, StartUpInstallsEveryDialogView) {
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

// The batch's own file choice holds at most as many files as the batch has
// room for (48 members in all): the chooser shows that number, takes the
// first files of a longer choice, and is not shown for a full batch.
TEST_F(ProgramCommands, BatchAddChoosesAtMostTheRoomLeft) {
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

TEST_F(ProgramCommands, TheMemoryMonitorMeasuresWhenOpenedAndWhenAsked) {
  TMemMonitorView* monitor = OpenMemoryMonitor(500000);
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
  monitor->GetWindow()->Close();
  SetFreeMemFigure(0x7FFFFFFF);
}

// Every figure the monitor can show is shown whole in its column, in the
// field's own face: the largest free memory a 32-bit figure holds
// (2,147,483,647, what the program measures on a machine with more than 2
// GiB free), whose last digit the columns of 70 pixels cut, and a change
// of as much the other way, a sign and ten digits. The three columns
// stand apart inside the monitor.
TEST_F(ProgramCommands, TheMemoryMonitorShowsEveryFigureWhole) {
  TMemMonitorView* monitor = OpenMemoryMonitor(0x7FFFFFFF);
  ASSERT_NE(monitor, nullptr);
  SetFreeMemFigure(0);
  Sub<TControl>(monitor, "GET ")->DoHit();
  // Each figure with the widest its column can show: a count of bytes
  // now or before, or a change, a sign and ten digits.
  const std::string count = "2147483647", change = "-2147483647";
  const struct {
    IDType id;
    std::string text;
    const std::string& widest;
  } shown[] = {
      {Id("CURM"), "0", count}, {Id("LASM"), count, count}, {Id("DELM"), change, change},
      {Id("CURF"), "0", count}, {Id("LASF"), count, count}, {Id("DELF"), change, change},
  };
  for (const auto& c : shown) {
    auto* field = monitor->FindSubViewAs<TStaticText>(c.id);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), c.text);
    ASSERT_TRUE(field->Focus());
    TextFont(field->fFont);
    TextSize(field->fSize);
    TextFace(field->fFace);
    EXPECT_LE(TextWidth(c.widest.data(), 0, int16_t(c.widest.size())), field->GetExtent().Width()) << c.text;
  }
  // Each column (the largest block's figure above the free memory's)
  // ends before the next begins, the last inside the monitor.
  const IDType columns[3][2] = {{Id("CURM"), Id("CURF")}, {Id("LASM"), Id("LASF")}, {Id("DELM"), Id("DELF")}};
  for (int i = 0; i < 3; ++i) {
    const VRect top = monitor->FindSubView(columns[i][0])->GetFrame();
    const VRect below = monitor->FindSubView(columns[i][1])->GetFrame();
    EXPECT_EQ(top.left, below.left);
    EXPECT_EQ(top.right, below.right);
    EXPECT_LE(top.right, i < 2 ? monitor->FindSubView(columns[i + 1][0])->GetFrame().left : monitor->GetFrame().Width());
  }
  monitor->GetWindow()->Close();
  SetFreeMemFigure(0x7FFFFFFF);
}

// A measure draws each figure in place of the last: the monitor's pixels
// after a measure that took the figures from 2147483647 to 0 (the changes
// to -2147483647) are those of the monitor drawn afresh on its white
// window, where each text was drawn over the last and the digits of
// 2147483647 stood around each new 0.
TEST_F(ProgramCommands, AMeasureDrawsEachFigureInPlaceOfTheLast) {
  TMemMonitorView* monitor = OpenMemoryMonitor(0x7FFFFFFF);
  ASSERT_NE(monitor, nullptr);
  TWindow* window = monitor->GetWindow();
  window->UpdateNow();
  SetFreeMemFigure(0);
  Sub<TControl>(monitor, "GET ")->DoHit();
  window->UpdateNow();
  const PixMap& pm = window->GetGrafPort()->portBits;
  const auto at = [&](int32_t v, int32_t h) -> uint32_t& {
    return pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)];
  };
  const int32_t height = pm.bounds.bottom - pm.bounds.top, width = pm.bounds.right - pm.bounds.left;
  std::vector<uint32_t> measured;
  for (int32_t v = 0; v < height; ++v)
    for (int32_t h = 0; h < width; ++h) measured.push_back(at(v, h) & 0xFFFFFF);
  for (int32_t v = 0; v < height; ++v)
    for (int32_t h = 0; h < width; ++h) at(v, h) = 0xFFFFFF;
  monitor->ForceRedraw();
  window->UpdateNow();
  int32_t differing = 0;
  for (int32_t v = 0; v < height; ++v)
    for (int32_t h = 0; h < width; ++h) differing += (at(v, h) & 0xFFFFFF) != measured[size_t(v * width + h)];
  EXPECT_EQ(differing, 0);
  window->Close();
  SetFreeMemFigure(0x7FFFFFFF);
}

TEST_F(ProgramCommands, NewDocumentsTakeTheirKindsUntitledNames) {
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

TEST_F(ProgramCommands, TrainingWheelsShowTheNewDesignsHelp) {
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

TEST_F(ProgramCommands, TheArchiveCommandOpensOneArchiveOrEndsTheProgram) {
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

TEST_F(ProgramCommands, AnArchiveThatCannotBeMadeEndsTheProgramAsAFailedStart) {
  RegisterDocumentMaker(kNewArchiveCommand, [](CommandNumber, TFile*) -> TDocument* { RaiseFailure(dskFulErr); });
  app->OpenStartupDocuments();
  EXPECT_EQ(gDatabaseDocument, nullptr);
  EXPECT_TRUE(app->IsDone());
  // The failure is kept for the program's entry, which says it once, as a
  // failed start; nothing is shown on the way.
  ASSERT_NE(app->GetFailedStart(), nullptr);
  EXPECT_EQ(app->GetFailedStart()->GetError(), dskFulErr);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  // Nothing after it is opened: not the request queue either.
  EXPECT_EQ(gSchedulerDocument, nullptr);
}

}  // namespace
