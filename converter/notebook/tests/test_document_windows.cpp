// The windows of the documents that keep no notebook, made from their view
// descriptions by class name and drawn: the request queue's table that
// follows the queue, the primer test window whose figures follow what is
// typed (keys filtered, the trim command undone), and the batch window that
// takes dropped files and deletes members with undo.
#include "converter/documents/BatchDocument.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/PrimerTestDocument.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/import/FileTypes.h"
#include "converter/notebook/BatchWindow.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/tests/PageRegistration.h"
#include "converter/notebook/PreferencesWindow.h"
#include "converter/notebook/PrimerTestWindow.h"
#include "converter/notebook/QueueWindow.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/Display.h"
#include "platform/managers/Dialogs.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pixel at a window point (the port's own buffer).
uint32_t PixelAt(TWindow* window, int h, int v) {
  const PixMap& pm = window->GetGrafPort()->portBits;
  return pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] & 0xFFFFFF;
}

// Pixels darker than mid grey inside a window rectangle.
int DarkPixels(TWindow* window, const Rect& r) {
  int n = 0;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) {
      const uint32_t p = PixelAt(window, h, v);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x80) ++n;
    }
  return n;
}

void OfferWindows() {
  RegisterLibraryViewClasses();
  OfferNotebookViewClasses();
  Register3DControlClasses();
  // The pages' fields, as the start-up installs them.
  RegisterClass<TValidatedNumberText>();
  RegisterClass<TFloatNumberText>();
  RegisterClass<TTaskHeaderView>();
  RegisterClass<TTaskGridView>();
  RegisterPrimerTestViewClasses();
  RegisterClass<TBatchView>();
  RegisterClass<TDocListHeaderView>();
  RegisterClass<TDocListView>();
  RegisterPreferenceViews();
  // The pages the notebook shows.
  RegisterPageClassesAsAtStartUp();
}

// Frees the application's documents (with their windows) before it goes.
void FreeDocuments(TApplication& app) {
  while (app.GetDocumentCount() > 0) app.DocumentAt(app.GetDocumentCount())->Free();
}

// The preference document of a file in `dir` (it becomes the program's).
TOVPreferenceDocument* MakePreferences(TempDir& dir, TApplication& app) {
  auto* preferences = new TOVPreferenceDocument;
  const FSSpec spec = MakeFSSpec(dir.File("prefs.ovp"));
  FSpCreateResFile(&spec, FourCharCode("PCR "), FourCharCode("OVPr"));
  auto* file = new TFile(FourCharCode("OVPr"), FourCharCode("PCR "));
  file->Specify(spec);
  preferences->IOVPreferenceDocument(file);
  app.AddDocument(preferences);
  return preferences;
}

EventRecord Key(char c) {
  EventRecord e;
  e.what = keyDown;
  e.message = uint8_t(c);
  return e;
}

}  // namespace

// ---- the request queue ------------------------------------------------------------------

TEST(QueueWindowView, ShowsOneRowPerTaskAndFollowsTheQueue) {
  StartDrawnManagers();
  RequestBench bench;
  OfferWindows();
  TSchedulerDocument& queue = *bench.fQueue;
  // Nothing is made until the window is asked for.
  EXPECT_EQ(queue.CountWindows(), 0);
  queue.ShowQueueWindow();
  ASSERT_EQ(queue.CountWindows(), 1);
  TWindow* window = queue.WindowAt(0);
  EXPECT_TRUE(window->IsShown());
  EXPECT_TRUE(queue.IsWindowOpened());
  auto* header = dynamic_cast<TTaskHeaderView*>(window->FindSubView(FourCharCode("HEAD")));
  auto* grid = dynamic_cast<TTaskGridView*>(window->FindSubView(FourCharCode("GRID")));
  ASSERT_NE(header, nullptr);
  ASSERT_NE(grid, nullptr);
  const int16_t widths[] = {180, 120, 70, 70, 100};
  for (int16_t column = 1; column <= 5; ++column) {
    EXPECT_EQ(header->GetColWidth(column), widths[column - 1]);
    EXPECT_EQ(grid->GetColWidth(column), widths[column - 1]);
  }
  // An empty queue: the headings and no rows.
  EXPECT_EQ(header->GetNumRows(), 1);
  EXPECT_EQ(grid->GetNumRows(), 0);
  std::string text;
  header->GetCellText(GridCell{.v = 5, .h = 2}, text);  // whatever the row
  EXPECT_EQ(text, "Sequence");
  window->UpdateNow();
  EXPECT_GT(DarkPixels(window, Rect{0, 0, 16, 180}), 10);   // "User"
  EXPECT_EQ(DarkPixels(window, Rect{17, 0, 80, 540}), 0);   // no rows

  // Three requests: three rows, each with its task's texts, drawn.
  std::vector<std::unique_ptr<TTestRequester>> docs;
  for (uint32_t seed : {31u, 32u, 33u}) docs.push_back(std::make_unique<TTestRequester>(RandomTemplate(seed, 400)));
  for (auto& d : docs) d->FindPrimers();
  bench.fApp.RunPendingCommands();
  ASSERT_EQ(queue.GetTaskCount(), 3);
  EXPECT_EQ(grid->GetNumRows(), 3);
  for (int16_t row = 1; row <= 3; ++row) {
    Str255 name;
    queue.TaskAt(row)->GetSequenceName(name);
    text.clear();
    grid->GetCellText(GridCell{.v = row, .h = 2}, text);
    EXPECT_EQ(text, PStrToString(name));
    EXPECT_EQ(grid->GetRowHeight(row), 16);
  }
  text.clear();
  grid->GetCellText(GridCell{.v = 2, .h = 3}, text);
  EXPECT_EQ(text, "0");
  window->UpdateNow();
  for (int row = 0; row < 3; ++row)
    EXPECT_GT(DarkPixels(window, Rect{int16_t(17 + 16 * row), 370, int16_t(33 + 16 * row), 440}), 10) << row;

  // The searches end and their answers take the tasks out: the rows go.
  std::vector<TOVDocument*> all{docs[0].get(), docs[1].get(), docs[2].get()};
  ASSERT_TRUE(bench.DriveUntil(all, [&] { return queue.GetTaskCount() == 0; }));
  EXPECT_EQ(grid->GetNumRows(), 0);

  // Closing the window leaves the queue; the command shows a new one.
  window->Close();
  EXPECT_EQ(queue.CountWindows(), 0);
  queue.ShowQueueWindow();
  ASSERT_EQ(queue.CountWindows(), 1);
  EXPECT_TRUE(queue.WindowAt(0)->IsShown());
}

TEST(QueueWindowView, ADescriptionWithoutTheGridIsAFailure) {
  StartDrawnManagers();
  RequestBench bench;
  OfferWindows();
  RegisterBuiltInResource(kViewResourceType, TSchedulerDocument::kQueueWindowViewID, "",
                          MakeViewResource({{0, "TWindow", kNoIdentifier, Rect{0, 0, 100, 100}, false, "Q"},
                                            {1, "TTaskHeaderView", FourCharCode("HEAD"), Rect{0, 0, 16, 100}, true, ""}}));
  EXPECT_THROW(bench.fQueue->ShowQueueWindow(), Failure);
  EXPECT_EQ(bench.fQueue->CountWindows(), 0);
}

// ---- the primer test window -------------------------------------------------------------

struct PrimerTestWindow : ::testing::Test {
  PrimerTestWindow() {
    StartDrawnManagers();
    OfferWindows();
    Open(new TPrimerTestDocument);
  }
  ~PrimerTestWindow() override {
    FreeDocuments(app);
    SetProbeTmTCorrection(0);
  }
  void Open(TPrimerTestBase* newDocument) {
    document = newDocument;
    app.AddDocument(document);
    document->MakeWindows();
    window = document->WindowAt(0);
    window->Open();
    view = dynamic_cast<TPrimerTestView*>(window->FindSubView(FourCharCode("PTVW")));
  }

  // Types the keys into a field as the user would.
  void Type(TEditText* field, const std::string& keys) {
    field->BecomeTarget();
    for (char c : keys) window->GetTarget()->HandleKeyEvent(Key(c));
    app.RunPendingCommands();
  }
  std::string Shown(const char (&id)[5]) { return window->FindSubView(FourCharCode(id))->GetText(); }

  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TPrimerTestBase* document = nullptr;
  TWindow* window = nullptr;
  TPrimerTestView* view = nullptr;
};

TEST_F(PrimerTestWindow, TypingShowsTheFiguresAndTheStructures) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetForwardField(), nullptr);
  ASSERT_NE(view->GetReverseField(), nullptr);
  window->UpdateNow();
  const Rect firstBlock{196, 0, 316, 460};
  const int emptyBlock = DarkPixels(window, firstBlock);
  ClearRecordedAlerts();
  Type(view->GetForwardField(), "acgtx");
  // x was refused with a beep; the rest upper-cased.
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].kind, RecordedAlert::kBeep);
  EXPECT_EQ(view->GetForwardField()->GetEditText(), "ACGT");
  EXPECT_EQ(Shown("LEN5"), "4");
  EXPECT_EQ(Shown("GC5 "), "50");
  Str255 tm;
  document->GetForwardTmText(tm);
  EXPECT_EQ(Shown("TM5 "), PStrToString(tm));
  EXPECT_EQ(Shown("LEN3"), "0");
  window->UpdateNow();
  // The structure view writes the typed primer under its title.
  EXPECT_GT(DarkPixels(window, firstBlock), emptyBlock + 20);

  // A figure that changes is drawn on a clean background: "1" after
  // "10" leaves none of the "0".
  const Rect length = ToRect(window->FindSubView(FourCharCode("LEN5"))->GetExtent().Offset(50, 272));
  Type(view->GetForwardField(), "acgtac");  // 10 letters
  window->UpdateNow();
  EXPECT_EQ(Shown("LEN5"), "10");
  const int ten = DarkPixels(window, length);
  std::string backspaces(9, char(8));
  Type(view->GetForwardField(), backspaces);
  window->UpdateNow();
  EXPECT_EQ(Shown("LEN5"), "1");
  EXPECT_LT(DarkPixels(window, length), ten / 2 + 2);
  Type(view->GetForwardField(), "CGT");

  // The T correction box: one degree per T once it is ticked.
  const double before = document->GetForwardTm();
  TCheckBox* box = view->GetSwitchBox();
  ASSERT_NE(box, nullptr);
  box->DoHit();  // ticked
  app.RunPendingCommands();
  EXPECT_EQ(GetProbeTmTCorrection(), 1);
  EXPECT_NEAR(document->GetForwardTm() - before, 1.0, 1e-9);
}

TEST_F(PrimerTestWindow, TrimMakesTheSelectionThePrimerAndUndoBringsItBack) {
  Menu tools;
  tools.menuID = 200;
  tools.title = "Primer";
  tools.items = {{TPrimerTestView::kTrimCommand, "Trim to Selection"}};
  app.GetMenuBar().AddMenu(tools);
  Type(view->GetForwardField(), "ATGGCCTA");
  TPTDNAEditText* field = view->GetForwardField();
  field->SetSelection(2, 6, false);
  // The menus' set-up: 4401 enabled, the figures those of the selection.
  view->DoSetupMenus();
  EXPECT_TRUE(GetMenuBar().IsEnabled(TPrimerTestView::kTrimCommand));
  EXPECT_EQ(Shown("LEN5"), "4");
  EXPECT_EQ(Shown("GC5 "), "100");
  ASSERT_TRUE(view->DoMenuCommand(TPrimerTestView::kTrimCommand));
  app.RunPendingCommands();
  EXPECT_EQ(field->GetEditText(), "GGCC");
  app.HandleMenuCommand(cUndo);
  app.RunPendingCommands();
  EXPECT_EQ(field->GetEditText(), "ATGGCCTA");
  int32_t start = 0, end = 0;
  field->GetSelection(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 6);
  // One character selected: the whole primer, and no trim.
  field->SetSelection(3, 4, false);
  view->DoSetupMenus();
  EXPECT_FALSE(GetMenuBar().IsEnabled(TPrimerTestView::kTrimCommand));
  view->CalculateFromFields();
  EXPECT_EQ(Shown("LEN5"), "8");
}

// The structures of what is typed, in blocks of 120 below the fields (the
// recorder gives the structure view's own coordinates): the titles at h 4,
// ten below their block's top, and the brackets of AAAAGCTTTT's fold (five
// above and five below, three lines each). The MGB twin draws the probes'
// two blocks, no dimer.
TEST_F(PrimerTestWindow, TheStructuresFollowWhatIsTyped) {
  const auto titleTops = [](const std::vector<RecordedCall>& calls) {
    std::vector<int32_t> tops;
    for (const RecordedCall& c : calls)
      if (c.name == "DrawText" && c.args[0] == 4) tops.push_back(c.args[1] - 10);
    return tops;
  };
  const auto lines = [](const std::vector<RecordedCall>& calls) {
    return std::count_if(calls.begin(), calls.end(), [](const RecordedCall& c) { return c.name == "LineTo"; });
  };
  for (const bool mgb : {false, true}) {
    if (mgb) {
      FreeDocuments(app);
      Open(new TPrimerTestMGBDocument);
    }
    ASSERT_NE(view, nullptr);
    window->UpdateNow();
    Type(view->GetForwardField(), "aaaagctttt");
    StartCallRecorder();
    window->UpdateNow();
    auto calls = StopCallRecorder();
    EXPECT_EQ(titleTops(calls), std::vector<int32_t>{0}) << mgb;
    EXPECT_EQ(lines(calls), 30) << mgb;
    Type(view->GetReverseField(), "gggtaggat");
    StartCallRecorder();
    window->UpdateNow();
    calls = StopCallRecorder();
    const std::vector<int32_t> tops = mgb ? std::vector<int32_t>{0, 120} : std::vector<int32_t>{0, 120, 240};
    EXPECT_EQ(titleTops(calls), tops) << mgb;
  }
}

// A field shows its text in one face, monaco 9, edited or not: the
// editor's record has that font, and the text drawn once the field is left
// is six pixels a letter.
TEST_F(PrimerTestWindow, AFieldKeepsItsFaceWhenItLosesTheFocus) {
  TPTDNAEditText* fields[] = {view->GetForwardField(), view->GetReverseField()};
  for (int i = 0; i < 2; ++i) {
    TPTDNAEditText* field = fields[i];
    Type(field, "acgtac");
    ASSERT_NE(field->GetFloatingEditor(), nullptr);
    const TEHandle te = field->GetFloatingEditor()->GetHTE();
    EXPECT_EQ(te->txFont, monaco) << i;
    EXPECT_EQ(te->txSize, 9) << i;
    fields[1 - i]->BecomeTarget();
    ASSERT_EQ(field->GetFloatingEditor(), nullptr);
    field->ForceRedraw();
    StartCallRecorder();
    window->UpdateNow();
    const auto calls = StopCallRecorder();
    std::vector<int32_t> widths;
    for (const RecordedCall& c : calls)
      if (c.name == "DrawText" && c.args[2] > 0 && c.args[1] < 120) widths.push_back(c.args[2]);
    EXPECT_NE(std::find(widths.begin(), widths.end(), 6 * 6), widths.end()) << i;
  }
}

// The primer test window, a dialog that is not modal, brought forward by a
// click on a bare part of it keeps the keys in the field it had them in,
// the text typed there going on; brought forward by a click on its other
// field, that field takes them.
TEST_F(PrimerTestWindow, AClickBringingItForwardLeavesTheKeysInItsField) {
  TPTDNAEditText* forward = view->GetForwardField();
  TPTDNAEditText* reverse = view->GetReverseField();
  Type(forward, "ACG");
  auto* front = new TWindow;
  front->IWindow(nullptr, "Front", {500, 600, 560, 700});
  const auto click = [&](VPoint inWindow) {
    front->Open();
    app.RunUntilIdle();
    ASSERT_EQ(app.FrontWindow(), front);
    const VRect& f = window->GetFrame();
    const Point at{int16_t(f.top + inWindow.v), int16_t(f.left + inWindow.h)};
    PostEventRecord(EventRecord{mouseDown, 0, 0, at, 0});
    PostEventRecord(EventRecord{mouseUp, 0, 0, at, 0});
    app.RunUntilIdle();
    ASSERT_EQ(app.FrontWindow(), window);
  };
  click(VPoint{2, 2});  // the window's top-left corner, no field
  EXPECT_EQ(app.GetTarget(), forward);
  app.GetTarget()->HandleKeyEvent(Key('t'));
  EXPECT_EQ(forward->GetEditText(), "ACGT");
  const VPoint r = reverse->GetOffsetInWindow();
  click(VPoint{r.v + 5, r.h + 5});
  EXPECT_EQ(app.GetTarget(), reverse);
  front->Close();
}

TEST_F(PrimerTestWindow, CommandsPostedByAClosedWindowDoNothing) {
  Type(view->GetForwardField(), "ACGT");
  view->PostCalculateCommand();
  view->PostStripBadCharsCommand();
  window->Close();
  EXPECT_NO_THROW(app.RunPendingCommands());
}

// Control+W given while a primer or a concentration is typed in travels
// from the field through its behaviour and closes the window, freeing both
// on the way: neither is touched afterwards.
TEST_F(PrimerTestWindow, ClosingWhileAFieldIsTypedInGoesOn) {
  const char ids[][5] = {"FPRI", "DNAC"};
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    auto* field = window->FindSubViewAs<TEditText>(FourCharCode(id));
    ASSERT_NE(field, nullptr);
    Type(field, "25");
    ASSERT_NE(field->GetFloatingEditor(), nullptr);
    EXPECT_TRUE(window->GetTarget()->HandleMenuCommand(cClose));
    EXPECT_NO_THROW(app.RunPendingCommands());
    EXPECT_EQ(app.GetDocumentCount(), 0u);
    Open(new TPrimerTestDocument);
  }
}

// A calculator is never stored: typed into, it counts changes, yet Save is
// never offered and Control+W closes it without asking to save.
TEST_F(PrimerTestWindow, NeitherCalculatorAsksToSaveWhenClosed) {
  Open(new TPrimerTestMGBDocument);
  for (TWindow* shown : {app.DocumentAt(1)->WindowAt(0), window}) {
    window = shown;
    view = dynamic_cast<TPrimerTestView*>(window->FindSubView(FourCharCode("PTVW")));
    ASSERT_NE(view, nullptr);
    SCOPED_TRACE(view->GetClassName());
    Type(view->GetForwardField(), "ACGTACGT");
    window->Select();
    ASSERT_TRUE(window->GetDocument()->IsChanged());
    app.SetupTheMenus();
    EXPECT_FALSE(app.GetMenuBar().IsEnabled(cSave));
    ClearRecordedAlerts();
    const ArrayIndex open = app.GetDocumentCount();
    EXPECT_TRUE(window->GetTarget()->HandleMenuCommand(cClose));
    app.RunPendingCommands();
    EXPECT_TRUE(GetRecordedAlerts().empty());
    EXPECT_EQ(app.GetDocumentCount(), open - 1);
  }
}

// ---- the batch window -------------------------------------------------------------------

struct BatchWindow : ::testing::Test {
  BatchWindow() {
    StartDrawnManagers();
    OfferWindows();
    InstallFileTypeTable();
    gBatchUntitledCount = 1;
    MakePreferences(dir, app);
    batch = new TBatchPCRDocument;
    batch->IBatchPCRDocument();
    app.AddDocument(batch);
    batch->MakeWindows();
    window = batch->WindowAt(0);
    window->Open();
    view = dynamic_cast<TBatchView*>(window->FindSubView(FourCharCode("BVEW")));
  }
  ~BatchWindow() override {
    // The batch first: it frees its own preferences.
    batch->Free();
    FreeDocuments(app);
    SetPopupChooser(nullptr);
  }
  bool Dimmed(const char (&id)[5]) { return view->GetButton(FourCharCode(id))->IsDimmed(); }
  // Files and folders dropped from another program at the table, as the
  // display reports them.
  bool Drop(const std::vector<std::string>& paths) {
    const bool taken = GetForeignDropReceiver()->Drop(ForeignDrag{false, paths, ""}, OnTable());
    app.RunPendingCommands();
    return taken;
  }
  // Whether the batch takes such a drag held over the table.
  bool Over(const std::vector<std::string>& paths) {
    return GetForeignDropReceiver()->DragOver(ForeignDrag{false, paths, ""}, OnTable());
  }
  Point OnTable() {
    const VPoint at = view->GetDocList()->GetOffsetInWindow();
    const VRect& frame = window->GetFrame();
    return Point{int16_t(frame.top + at.v + 100), int16_t(frame.left + at.h + 50)};
  }
  std::string Cell(int16_t row, int16_t column) {
    std::string text;
    view->GetDocList()->GetCellText(GridCell{.v = row, .h = column}, text);
    return text;
  }

  TempDir dir;
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TBatchPCRDocument* batch = nullptr;
  TWindow* window = nullptr;
  TBatchView* view = nullptr;
};

TEST_F(BatchWindow, ADroppedFolderGivesItsSequenceAndTraceFiles) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetDocList(), nullptr);
  EXPECT_EQ(window->GetTitle(), "Batch #1");
  // An empty batch: nothing to delete, run or report.
  EXPECT_TRUE(Dimmed("DEL "));
  EXPECT_TRUE(Dimmed("GO  "));
  EXPECT_TRUE(Dimmed("SUM "));
  EXPECT_TRUE(Dimmed("ORDR"));
  EXPECT_FALSE(Dimmed("ADD "));
  EXPECT_EQ(view->GetDocList()->GetNumRows(), 0);

  const std::string folder = dir.File("drop");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/seq.txt") << ">s\nACGTACGTAC\n";
  std::ofstream(folder + "/trace.nr1") << "trace";
  // A picture: its type is stored with it.
  std::ofstream(folder + "/picture.png") << "png";
  const FSSpec picture = MakeFSSpec(folder + "/picture.png");
  const FInfo pictureType{FourCharCode("PICT"), 0, 0};
  ASSERT_EQ(FSpSetFInfo(&picture, &pictureType), noErr);
  EXPECT_TRUE(Drop({folder}));
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(view->GetDocList()->GetNumRows(), 2);
  EXPECT_EQ(view->GetDocList()->GetSelectedRow(), 2);
  EXPECT_EQ(Cell(1, 1), "seq.txt");
  EXPECT_EQ(Cell(2, 1), "trace.nr1");
  EXPECT_EQ(Cell(1, 2), "DNA PCR");
  EXPECT_EQ(Cell(1, 3), "Waiting");
  EXPECT_FALSE(Dimmed("DEL "));
  EXPECT_FALSE(Dimmed("GO  "));
  EXPECT_TRUE(Dimmed("SUM "));
  window->UpdateNow();
  // Row 1 drawn with its name; row 2 selected (inverted).
  EXPECT_GT(DarkPixels(window, Rect{27, 10, 43, 150}), 10);
  EXPECT_GT(DarkPixels(window, Rect{43, 10, 59, 150}), 16 * 100);

  // Undoing the drop takes both out; redoing puts them back.
  app.HandleMenuCommand(cUndo);
  EXPECT_EQ(batch->CountMembers(), 0);
  EXPECT_EQ(view->GetDocList()->GetNumRows(), 0);
  EXPECT_TRUE(Dimmed("DEL "));
  app.HandleMenuCommand(cUndo);
  EXPECT_EQ(batch->CountMembers(), 2);
  // A drag that is not all files is refused.
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, "ACGT", 4, 0);
  EXPECT_FALSE(view->CanAcceptDrag(drag));
  DisposeDrag(drag);
}

// A file whose extension the program's file-type table does not know is a
// text file, dropped alone or in a folder: its type comes with the drag.
TEST_F(BatchWindow, FastaFilesDroppedAloneOrInAFolderBecomeMembers) {
  const std::string folder = dir.File("fasta");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/a.fasta") << ">a\nACGTACGTAC\n";
  std::ofstream(dir.File("b.fasta")) << ">b\nGGGGCCCCAA\n";
  EXPECT_TRUE(Drop({folder, dir.File("b.fasta")}));
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(Cell(1, 1), "a.fasta");
  EXPECT_EQ(Cell(2, 1), "b.fasta");
  // A drop that gives no member (an empty folder) is refused.
  std::filesystem::create_directories(dir.File("empty"));
  EXPECT_FALSE(Drop({dir.File("empty")}));
  EXPECT_EQ(batch->CountMembers(), 2);
}

// A drag held over the table is answered by its items' flavour alone: no
// file is looked up or typed by its first block until the drop, so that a
// list as long as a drag holds is answered at once. A list with a file
// that is not there, a FIFO or a device is taken while it is held there;
// its drop looks every file up and is refused whole, adding nothing. A file
// written after the drag came over is taken by the drop.
TEST_F(BatchWindow, ADragOverTheTableIsAnsweredByItsFlavourAndTheDropLooksTheFilesUp) {
  const std::string fasta = dir.File("a.fasta"), fifo = dir.File("fifo.fasta");
  std::ofstream(fasta) << ">a\nACGTACGTAC\n";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::vector<std::string> paths;
  } cases[] = {
      {"a file that is not there", {fasta, dir.File("gone.fasta")}},
      {"a FIFO", {fasta, fifo}},
      {"a device", {fasta, "/dev/zero"}},
      {"as many files as a drag holds, none there", std::vector<std::string>(kMaxDragItems, dir.File("gone.fasta"))},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Over(c.paths)) << c.what;
    EXPECT_FALSE(Drop(c.paths)) << c.what;
    EXPECT_EQ(batch->CountMembers(), 0) << c.what;
  }
  const std::string late = dir.File("late.fasta");
  EXPECT_TRUE(Over({late, fasta}));
  std::ofstream(late) << ">late\nGGGGCCCCAA\n";
  EXPECT_TRUE(Drop({late, fasta}));
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(Cell(1, 1), "late.fasta");
  EXPECT_EQ(Cell(2, 1), "a.fasta");
}

TEST_F(BatchWindow, DeleteAndUndoPutsTheMemberAtTheEnd) {
  std::vector<FSSpec> files;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    std::ofstream(dir.File(name)) << ">" << name << "\nACGTACGTAC\n";
    FSSpec spec;
    FSMakeFSSpec(dir.File(name), &spec);
    files.push_back(spec);
  }
  batch->AddMembersForFiles(files);
  EXPECT_EQ(view->GetDocList()->GetSelectedRow(), 3);
  view->GetDocList()->SelectRow(1);
  view->GetButton(FourCharCode("DEL "))->DoHit();
  app.RunPendingCommands();
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(Cell(1, 1), "b.txt");
  app.HandleMenuCommand(cUndo);
  ASSERT_EQ(batch->CountMembers(), 3);
  EXPECT_EQ(Cell(3, 1), "a.txt");
  // Removing the last member moves the selection to the new last row.
  view->GetDocList()->SelectRow(3);
  view->GetButton(FourCharCode("DEL "))->DoHit();
  app.RunPendingCommands();
  EXPECT_EQ(view->GetDocList()->GetSelectedRow(), 2);
  EXPECT_EQ(view->GetDocList()->GetNumRows(), 2);
}

TEST_F(BatchWindow, TheKindHeadingShowsItsMarkAndSetsUnopenedMembers) {
  std::ofstream(dir.File("a.txt")) << ">a\nACGTACGTAC\n";
  FSSpec spec;
  FSMakeFSSpec(dir.File("a.txt"), &spec);
  batch->AddMembersForFiles({spec});
  window->UpdateNow();
  // The mark (a triangle 7 pixels wide at its top) lies after the title
  // "Doc Type" in the heading's second column (150 .. 250 in the window),
  // 9 pixels down: the one run of 7 dark pixels on that row.
  TDocListHeaderView* header = dynamic_cast<TDocListHeaderView*>(window->FindSubView(FourCharCode("HEAD")));
  ASSERT_NE(header, nullptr);
  int markLeft = -1;
  for (int h = 150; h + 7 <= 250 && markLeft < 0; ++h)
    if (DarkPixels(window, Rect{19, int16_t(h), 20, int16_t(h + 7)}) == 7 &&
        DarkPixels(window, Rect{19, int16_t(h + 7), 20, int16_t(h + 8)}) == 0)
      markLeft = h;
  EXPECT_GT(markLeft, 150 + 30);  // after the title
  EXPECT_EQ(DarkPixels(window, Rect{20, int16_t(markLeft + 1), 21, int16_t(markLeft + 6)}), 5);
  // The heading's pop-up: the kind chosen goes to every unopened member.
  std::vector<std::string> offered;
  SetPopupChooser([&](const std::vector<std::string>& items, int16_t, Point) {
    offered = items;
    return int16_t(5);
  });
  header->DoMouseCommand(VPoint{2, 150}, EventRecord{});  // the "Doc Type" cell
  EXPECT_EQ(offered, MemberKindItems());
  EXPECT_EQ(offered.size(), 6u);
  EXPECT_EQ(batch->GetMemberKind(1), 5);
  EXPECT_EQ(Cell(1, 2), "Cycle Sequ\xC9");  // cut to the column's width
}

// ---- the preferences dialog -------------------------------------------------------------

struct PreferencesWindow : ::testing::Test {
  PreferencesWindow() {
    StartDrawnManagers();
    OfferWindows();
    delete gStockSolutions;
    gStockSolutions = new CStockSolutions;
    preferences = MakePreferences(dir, app);
    gLastDocumentKind = 10001;
    ClearScriptedDialogs();
  }
  ~PreferencesWindow() override {
    FreeDocuments(app);
    ClearScriptedDialogs();
    delete gStockSolutions;
    gStockSolutions = nullptr;
  }
  static TPreferencesView* DialogView(TWindow& dialog) {
    return dynamic_cast<TPreferencesView*>(dialog.FindSubView(FourCharCode("dlog")));
  }
  static TNumberText* Number(TPreferencesView* view, const char (&id)[5]) {
    return dynamic_cast<TNumberText*>(view->GetCurrentPage()->FindSubView(FourCharCode(id)));
  }
  // What Return in the dialog did with TEXT typed into the field ID of page
  // PAGE, once SET gave the page's other fields their values: whether it
  // dismissed the dialog, the alerts shown, the dialog's target and the
  // field. The dialog is then hidden (a scripted OK).
  struct Returned {
    bool dismissed = true;
    std::vector<RecordedAlert> alerts;
    TEventHandler* selected = nullptr;
    TView* field = nullptr;
  };
  Returned ReturnAfterTyping(int16_t page, const char (&id)[5], const char* text,
                             const std::function<void(TPreferencesView*)>& set) {
    Returned returned;
    ScriptModalDialog([&](TWindow& dialog) {
      TPreferencesView* view = DialogView(dialog);
      if (view->GetCurrentKind() != page) {
        auto* pages = dynamic_cast<TPopup*>(view->FindSubView(FourCharCode("DOCS")));
        pages->SetCurrentItem(page, false);
        pages->DoHit();
      }
      set(view);
      returned.field = Number(view, id);
      dialog.SetTarget(returned.field);
      returned.field->SetText(text);
      ClearRecordedAlerts();
      view->DoKeyEvent(Key(13));
      returned.dismissed = view->IsDismissed();
      returned.alerts = GetRecordedAlerts();
      returned.selected = dialog.GetTarget();
      return kOKItem;
    });
    EXPECT_EQ(ShowPreferencesDialog(preferences), kCancelItem);
    return returned;
  }
  // The field's text refused at Return: the validation alert says WORDS,
  // the field stays selected and the dialog open.
  static void ExpectRefused(const Returned& returned, const char* words) {
    EXPECT_FALSE(returned.dismissed);
    ASSERT_EQ(returned.alerts.size(), 1u);
    EXPECT_EQ(returned.alerts[0].id, kValidationAlertID);
    EXPECT_EQ(returned.alerts[0].params[0], words);
    EXPECT_EQ(returned.selected, returned.field);
  }

  TempDir dir;
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TOVPreferenceDocument* preferences = nullptr;
};

TEST_F(PreferencesWindow, PagesShowTheSetsAndOnlyOKStoresThem) {
  CPCRParamRecord dna = *preferences->GetParams(kPrefDNAPCR);
  dna.fMaxPercentMatch = 0.29;
  preferences->SetParams(kPrefDNAPCR, dna);
  const CPCRParamRecord rtBefore = *preferences->GetParams(kPrefRTPCR);
  int drawnLabels = 0;
  ScriptModalDialog([&](TWindow& dialog) {
    TPreferencesView* view = DialogView(dialog);
    EXPECT_EQ(view->GetCurrentKind(), 1);
    EXPECT_NE(dynamic_cast<TDNAPCRPreferencesView*>(view->GetCurrentPage()), nullptr);
    // '%MCH' as a whole percent: 0.29 shows 29.
    EXPECT_EQ(Number(view, "%MCH")->GetValue(), 29);
    EXPECT_EQ(Number(view, "MINL")->GetValue(), dna.fMinPrimerLength);
    dialog.Show(true, false);
    dialog.UpdateNow();
    // The first page's labels are drawn in its left column.
    drawnLabels = DarkPixels(&dialog, Rect{50, 20, 330, 170});
    // Page 2 (RT-PCR): a new length, kept when OK is hit.
    auto* pages = dynamic_cast<TPopup*>(view->FindSubView(FourCharCode("DOCS")));
    pages->SetCurrentItem(2, false);
    pages->DoHit();
    EXPECT_EQ(view->GetCurrentKind(), 2);
    Number(view, "MAXL")->SetValue(31, false);
    return kOKItem;
  });
  EXPECT_EQ(ShowPreferencesDialog(preferences), kOKItem);
  EXPECT_GT(drawnLabels, 200);
  EXPECT_EQ(preferences->GetParams(kPrefRTPCR)->fMaxPrimerLength, 31);
  EXPECT_NE(rtBefore.fMaxPrimerLength, 31);
  // The untouched '%MCH' went back as it was, not cut to 0.28.
  EXPECT_DOUBLE_EQ(double(preferences->GetParams(kPrefDNAPCR)->fMaxPercentMatch), 0.29);

  // Cancel after an edit leaves the set as it is.
  ScriptModalDialog([&](TWindow& dialog) {
    TPreferencesView* view = DialogView(dialog);
    Number(view, "MINL")->SetValue(5, false);
    return kCancelItem;
  });
  EXPECT_EQ(ShowPreferencesDialog(preferences), kCancelItem);
  EXPECT_EQ(preferences->GetParams(kPrefDNAPCR)->fMinPrimerLength, dna.fMinPrimerLength);
  // The one dialog window is kept for the next time.
  int windows = 0;
  for (int32_t i = 0; i < preferences->CountWindows(); ++i) windows += DialogView(*preferences->WindowAt(i)) != nullptr;
  EXPECT_EQ(windows, 1);
}

TEST_F(PreferencesWindow, APageRefusesBoundsOnTheWrongSide) {
  ScriptModalDialog([&](TWindow& dialog) {
    TPreferencesView* view = DialogView(dialog);
    auto* page = view->GetCurrentPage();
    Number(view, "MING")->SetValue(60, false);
    Number(view, "MAXG")->SetValue(40, false);
    EXPECT_EQ(page->ValidateField(Number(view, "MAXG")), 2);
    EXPECT_EQ(page->ValidateField(Number(view, "MING")), 3);
    Number(view, "MAXG")->SetValue(70, false);
    EXPECT_EQ(page->ValidateField(Number(view, "MAXG")), 0);
    // The multiplex page's defaults set its three extras.
    auto* pages = dynamic_cast<TPopup*>(view->FindSubView(FourCharCode("DOCS")));
    pages->SetCurrentItem(5, false);
    pages->DoHit();
    Number(view, "SPAC")->SetValue(20, false);
    view->GetCurrentPage()->StoreFields();
    EXPECT_EQ(view->GetEditor()->fMinAmpliconSpacing, 20);
    view->RestoreDefaults();
    EXPECT_EQ(Number(view, "SPAC")->GetValue(), 8);
    EXPECT_EQ(Number(view, "DIF2")->GetValue(), 3);
    auto* threePrimeEnd = dynamic_cast<TPopup*>(view->GetCurrentPage()->FindSubView(FourCharCode("LAST")));
    EXPECT_NE(threePrimeEnd, nullptr);
    if (threePrimeEnd) {
      EXPECT_EQ(threePrimeEnd->GetItems().size(), 4u);
      EXPECT_EQ(threePrimeEnd->GetCurrentItem(), 1);
    }
    return kCancelItem;
  });
  ShowPreferencesDialog(preferences);
}

// OK (here Return, as a person presses it) checks the field being typed in,
// then every working copy under the rule the start-up reads the file with,
// before anything is stored: a refusal shows the validation alert, whose
// words name the other field's value, with the field selected, and the
// dialog stays. A run that ends all the same (a scripted OK) stores
// nothing and leaves no refused text behind.
TEST_F(PreferencesWindow, OKRefusesWhatTheStartUpWouldRefuse) {
  const CPCRParamRecord before = *preferences->GetParams(kPrefDNAPCR);
  const struct {
    char field[5];
    const char* text;
    const char* words;
  } cases[] = {
      {"MINT", "12.5x", "Please enter a whole number."},
      {"MINT", "61", "Please enter a number no larger than 60."},
      {"MINL", "-5", "Please enter a number no smaller than 0."},
      {"MAXL", "15", "Please enter a number no smaller than 20."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRefused(ReturnAfterTyping(1, c.field, c.text,
                                    [](TPreferencesView* view) {
                                      Number(view, "OPTT")->SetValue(60, false);
                                      Number(view, "MAXT")->SetValue(60, false);
                                      Number(view, "MINL")->SetValue(18, false);
                                      Number(view, "OPTL")->SetValue(20, false);
                                      Number(view, "MAXL")->SetValue(24, false);
                                    }),
                  c.words);
    // Nothing stored, and the hidden dialog shows the document's set again.
    const CPCRParamRecord& now = *preferences->GetParams(kPrefDNAPCR);
    EXPECT_EQ(double(now.fMinPrimerTm), double(before.fMinPrimerTm));
    EXPECT_EQ(now.fMinPrimerLength, before.fMinPrimerLength);
    EXPECT_EQ(now.fMaxPrimerLength, before.fMaxPrimerLength);
    TPreferencesView* view = static_cast<TPreferencesView*>(preferences->fPreferencesView);
    int32_t shown = 0;
    ASSERT_TRUE(GetRecordNumber(before, FourCharCode(c.field), shown));
    EXPECT_EQ(Number(view, c.field)->GetText(), std::to_string(shown));
  }
  // Nothing is left to refuse when the documents and their windows go.
  ClearRecordedAlerts();
  FreeDocuments(app);
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

// The multiplex page's settings take what a stored multiplex design holds,
// as a multiplex design's Params page does (its defaults come from them):
// a spacing of 0 or a Tm difference of sets of 101 typed and Return are
// refused in words, the dialog stays, and nothing is stored.
TEST_F(PreferencesWindow, TheMultiplexSettingsTakeWhatAStoredDesignHolds) {
  const int32_t spacing = preferences->GetMinAmpliconSpacing();
  const int16_t tmDiff = preferences->GetMaxTmDiffBetweenSets();
  const struct {
    char field[5];
    const char* text;
    const char* words;
  } cases[] = {
      {"SPAC", "0", "Please enter a number no smaller than 1."},
      {"DIF2", "101", "Please enter a number no larger than 100."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ExpectRefused(ReturnAfterTyping(5, c.field, c.text, [](TPreferencesView*) {}), c.words);
    EXPECT_EQ(preferences->GetMinAmpliconSpacing(), spacing);
    EXPECT_EQ(preferences->GetMaxTmDiffBetweenSets(), tmDiff);
  }
}

// A working copy that breaks the rule on a page left earlier (its field set
// while another was being typed in): OK brings its page back with the
// field selected; mended, OK stores every copy.
TEST_F(PreferencesWindow, OKBringsBackThePageOfARefusedCopy) {
  int16_t kindAfterRefusal = 0;
  bool selectedOnItsPage = false;
  std::string words;
  ScriptModalDialog([&](TWindow& dialog) {
    TPreferencesView* view = DialogView(dialog);
    dialog.SetTarget(Number(view, "CLMP"));
    Number(view, "MINL")->SetValue(-5, false);
    auto* pages = dynamic_cast<TPopup*>(view->FindSubView(FourCharCode("DOCS")));
    pages->SetCurrentItem(2, false);
    pages->DoHit();
    EXPECT_EQ(view->GetCurrentKind(), 2);
    ClearRecordedAlerts();
    view->DoKeyEvent(Key(13));
    EXPECT_FALSE(view->IsDismissed());
    kindAfterRefusal = view->GetCurrentKind();
    selectedOnItsPage = dialog.GetTarget() == Number(view, "MINL");
    if (!GetRecordedAlerts().empty()) words = GetRecordedAlerts()[0].params[0];
    Number(view, "MINL")->SetText("15");
    view->DoKeyEvent(Key(13));
    EXPECT_TRUE(view->IsDismissed());
    return kOKItem;
  });
  EXPECT_EQ(ShowPreferencesDialog(preferences), kOKItem);
  EXPECT_EQ(kindAfterRefusal, 1);
  EXPECT_TRUE(selectedOnItsPage);
  EXPECT_EQ(words, "Please enter a number no smaller than 0.");
  EXPECT_EQ(preferences->GetParams(kPrefDNAPCR)->fMinPrimerLength, 15);
}
