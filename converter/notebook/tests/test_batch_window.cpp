// The batch window as the program makes it (File > New > Batch): its member
// table scrolls inside its frame however many members there are, and a row
// past 32,767 is selected, deleted and opened like the first; what another
// program drops there that the batch does not take, or not whole, is said
// in one alert for the drop, the source told first. A list of more files
// than a drop holds says so on a design and on Find and Exclude Similar's
// list too, and a drop that no view takes is answered without a look at
// its files.
#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/editor/EditorViews.h"
#include "converter/notebook/BatchWindow.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/base/Failure.h"
#include "platform/display/Display.h"
#include "platform/managers/Dialogs.h"
#include "platform/managers/Drag.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/ScrollEvents.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"
#include "platform/toolbox/tests/OwnerModes.h"
#include "platform/toolbox/tests/PersonAtDisplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }
constexpr int32_t kRow = 16;

// Pixels darker than mid grey inside a window rectangle (its port's
// buffer).
int DarkPixels(TWindow* window, const Rect& r) {
  const PixMap& pm = window->GetGrafPort()->portBits;
  int n = 0;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) {
      const uint32_t p = pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)];
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x80) ++n;
    }
  return n;
}

// A global point of a view (the view's own coordinates).
Point GlobalOf(const TView* view, const VPoint& p) {
  const VPoint at = view->GetOffsetInWindow();
  const VRect& frame = view->GetWindow()->GetFrame();
  return Point{int16_t(frame.top + at.v + p.v), int16_t(frame.left + at.h + p.h)};
}

// The one alert recorded since the alerts were cleared: its id and its
// parameter texts ^0 .. ^2; "none" or "several" else.
std::vector<std::string> TheAlert() {
  const std::vector<RecordedAlert>& alerts = GetRecordedAlerts();
  if (alerts.size() != 1) return {alerts.empty() ? "none" : "several"};
  return {std::to_string(alerts[0].id), alerts[0].params[0], alerts[0].params[1], alerts[0].params[2]};
}

// The drop's alert as the error alert shows it: the error, the words, what
// could not be done (Mac Roman quotes around a name).
std::vector<std::string> DropAlert(const std::string& error, const std::string& words, const std::string& what) {
  return {std::to_string(kErrorAlertID), error, words, what};
}
std::string Quoted(const std::string& name) { return "\xD2" + name + "\xD3"; }
// What the error alert says could not be done when a member's store
// failed.
std::string NotStored(const std::string& member) { return "store " + Quoted(member) + ", a member of the batch"; }

// A FASTA file of a few bases.
std::string WriteFasta(const std::string& path) {
  std::ofstream(path) << ">" << path.substr(path.find_last_of('/') + 1) << "\nACGTACGTACGTACGTACGT\n";
  return path;
}

// Counts the files the program opens.
struct CountedOpens : FileFaultHook {
  CountedOpens() { SetFileFaultHook(this); }
  ~CountedOpens() override { SetFileFaultHook(nullptr); }
  OSErr BeforeWrite(int16_t) override { return noErr; }
  OSErr BeforeFlush(int16_t) override { return noErr; }
  int BeforeOpen(const std::string&, bool) override {
    ++opens;
    return 0;
  }
  int opens = 0;
};

// A full disk for as long as it lives: every write, flush and new file
// fails.
struct FullDisk : FileFaultHook {
  FullDisk() { SetFileFaultHook(this); }
  ~FullDisk() override { SetFileFaultHook(nullptr); }
  OSErr BeforeWrite(int16_t) override { return dskFulErr; }
  OSErr BeforeFlush(int16_t) override { return dskFulErr; }
  OSErr BeforeMake(const std::string&) override { return dskFulErr; }
};

// A new batch of the started program, its window at the front.
struct BatchOfTheProgram : StartedProgram {
  BatchOfTheProgram() {
    app->OpenNewForCommand(10008);
    app->RunUntilIdle();
    window = app->FrontWindow();
    batch = window ? dynamic_cast<TBatchPCRDocument*>(window->GetDocument()) : nullptr;
    view = window ? window->FindSubViewAs<TBatchView>(Id("BVEW")) : nullptr;
    table = view ? view->GetDocList() : nullptr;
    rows = window ? window->FindSubViewAs<TScroller>(Id("DSCR")) : nullptr;
    bar = window ? window->FindSubViewAs<TScrollBar>(Id("DBAR")) : nullptr;
  }
  // Inside the table's frame, below its heading.
  Point OnTable() const {
    TView* frame = window->FindSubView(Id("FRAM"));
    return GlobalOf(frame, {100, 50});
  }
  // Files another program holds over the table, or drops there, as the
  // display reports them.
  bool Over(const std::vector<std::string>& paths) {
    return GetForeignDropReceiver()->DragOver(ForeignDrag{false, paths, ""}, OnTable());
  }
  bool Drop(const std::vector<std::string>& paths) {
    const bool taken = GetForeignDropReceiver()->Drop(ForeignDrag{false, paths, ""}, OnTable());
    app->RunPendingCommands();
    return taken;
  }
  std::string Name(int32_t row) const {
    Str255 name;
    batch->GetMemberName(row, name);
    return PStrToString(name);
  }
  std::string Status(int32_t row) const {
    Str255 status;
    batch->GetMemberStatusText(row, status);
    return PStrToString(status);
  }
  // A click on a row of the table (in the table's coordinates, 20 pixels
  // in), at a time in ticks.
  void Click(int32_t row, uint32_t when) {
    EventRecord event{};
    event.what = mouseDown;
    event.when = when;
    table->DoMouseCommand(VPoint{(row - 1) * kRow + 5, 20}, event);
  }
  // Go, with no alert recorded yet: runs the program's loop until the
  // batch's run is off and nobody waits, for at most 20 s (it waits for an
  // event a tenth of a second at most, so that a run that stalls fails the
  // test instead of holding it).
  void GoToTheEnd() {
    ClearRecordedAlerts();
    batch->ToggleRunning();
    const uint32_t start = TickCount();
    while ((batch->IsRunning() || batch->CountWaiting() > 0) && TickCount() - start < 1200)
      if (!app->RunOnce()) WaitForDisplayEvent(std::min<uint32_t>(app->TicksToWait(TickCount()), 6));
    app->RunUntilIdle();
  }
  // The run is over and nobody waits: the button reads Go, dimmed.
  void ExpectTheRunEnded() {
    EXPECT_FALSE(batch->IsRunning());
    TControl* go = view->GetButton(Id("GO  "));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetText(), "Go");
    EXPECT_TRUE(go->IsDimmed());
  }
  // Go on a full disk with a.fasta and b.fasta: both are searched and
  // neither is stored, their designs shown; then the batch is brought
  // forward, as a person does to read its rows. No alert or dialog is left
  // recorded.
  void LeaveTwoMembersNotStored() {
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(Drop({WriteFasta(config.File("a.fasta")), WriteFasta(config.File("b.fasta"))}));
    {
      FullDisk full;
      GoToTheEnd();
    }
    ASSERT_EQ(GetRecordedAlerts().size(), 2u);
    ASSERT_TRUE(ShownNotStored(1));
    ASSERT_TRUE(ShownNotStored(2));
    window->Select();
    app->RunUntilIdle();
    ASSERT_EQ(app->FrontWindow(), window);
    ClearRecordedAlerts();
    ClearRecordedDialogs();
  }
  // Whether the member of the row has its design open and shown, not
  // stored.
  bool ShownNotStored(int32_t row) const {
    TDocumentFuture* member = batch->GetMemberAt(row);
    TDNAPCRDocument* design = member ? member->GetOpenDocument() : nullptr;
    return design && design->CountWindows() == 1 && design->WindowAt(0)->IsShown() && member->GetRecordID() == -1;
  }
  // The person closes the batch's window (its close box), as the program's
  // loop runs it: a failure is said, a cancel is not.
  void CloseTheBatch() {
    try {
      window->HandleMenuCommand(cClose);
    } catch (const Failure& failure) {
      app->ShowError(failure.GetError(), failure.GetMessage(), OperationOf(failure));
    }
    app->RunUntilIdle();
  }
  bool BatchOpen() const {
    for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i)
      if (app->DocumentAt(i) == batch) return true;
    return false;
  }
  // The names of the sequences the program's archive holds, read by the
  // program started again, in alphabetical order.
  std::vector<std::string> StoredSequences() {
    delete app;
    app = StartAmpliScribeApplication();
    app->OpenStartupDocuments();
    std::vector<std::string> names;
    Str255 name;
    for (int32_t row = 1; gDatabaseDocument && row <= gDatabaseDocument->CountDocuments(); ++row) {
      gDatabaseDocument->GetRowDNAFileName(row, name);
      names.push_back(PStrToString(name));
    }
    batch = nullptr;
    window = nullptr;
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whether the row lies inside what the table's scroller shows.
  bool Shows(int32_t row) const {
    const int32_t top = (row - 1) * kRow, shown = rows->GetTranslation().v;
    return top >= shown && top + kRow <= shown + rows->GetExtent().Height();
  }

  TWindow* window = nullptr;
  TBatchPCRDocument* batch = nullptr;
  TBatchView* view = nullptr;
  TDocListView* table = nullptr;
  TScroller* rows = nullptr;
  TScrollBar* bar = nullptr;
};

struct TheProgram : StartedProgram {};

// The titles the save-changes questions named, in the order asked.
std::vector<std::string> Questions() {
  std::vector<std::string> titles;
  for (const RecordedAlert& alert : GetRecordedAlerts())
    if (alert.id == kSaveChangesAlertID) titles.push_back(alert.params[0]);
  return titles;
}

}  // namespace

// Thirty members: the rows past the sixteenth scroll inside the table's
// frame (nothing of them drawn between the frame and the buttons), the
// last one added selected and shown, the bar following the scroller; Home
// takes the table back to its first row.
TEST_F(BatchOfTheProgram, TheTableScrollsItsRowsInsideItsFrame) {
  ASSERT_NE(table, nullptr);
  const std::string file = WriteFasta(config.File("a.fasta"));
  window->UpdateNow();
  const Rect belowFrame{300, 10, 308, 526};
  EXPECT_EQ(DarkPixels(window, belowFrame), 0);
  EXPECT_TRUE(Drop(std::vector<std::string>(30, file)));
  ASSERT_EQ(batch->CountMembers(), 30);
  EXPECT_EQ(table->GetNumRows(), 30);
  window->UpdateNow();
  EXPECT_EQ(DarkPixels(window, belowFrame), 0);
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(table->GetSuperView(), rows);
  const int32_t limit = 30 * kRow - rows->GetExtent().Height();
  EXPECT_EQ(rows->GetScrollLimit().v, limit);
  EXPECT_EQ(table->GetSelectedRow(), 30);
  EXPECT_TRUE(Shows(30));
  EXPECT_EQ(rows->GetTranslation().v, limit);
  EXPECT_EQ(bar->GetMaximum(), limit);
  EXPECT_EQ(bar->GetValue(), limit);
  // The last row is drawn inverted at the bottom of the scroller, inside
  // the frame: its cells are dark but for their text.
  const VPoint scroller = rows->GetOffsetInWindow();
  const int16_t lastTop = int16_t(scroller.v + rows->GetExtent().Height() - kRow);
  EXPECT_GT(DarkPixels(window, Rect{lastTop, 12, int16_t(lastTop + kRow), 508}), 14 * 400);
  EXPECT_TRUE(rows->ScrollForWindowKey(kHomeChar));
  EXPECT_EQ(rows->GetTranslation().v, 0);
  EXPECT_EQ(bar->GetValue(), 0);
  EXPECT_TRUE(Shows(1));
}

// With 33,000 members (a drop), a click on row 32,999 selects that row and
// shows it; Delete takes its member out; a double click on the row then
// opens its member's design.
TEST_F(BatchOfTheProgram, RowsPast32767AreSelectedDeletedAndOpened) {
  ASSERT_NE(table, nullptr);
  const std::string a = WriteFasta(config.File("a.fasta")), b = WriteFasta(config.File("b.fasta")),
                    c = WriteFasta(config.File("c.fasta")), d = WriteFasta(config.File("d.fasta"));
  std::vector<std::string> paths(32997, a);
  paths.insert(paths.end(), {b, c, d});
  EXPECT_TRUE(Drop(paths));
  ASSERT_EQ(batch->CountMembers(), 33000);
  ASSERT_EQ(table->GetNumRows(), 33000);
  EXPECT_EQ(table->GetSelectedRow(), 33000);
  Click(32999, 1000);
  EXPECT_EQ(table->GetSelectedRow(), 32999);
  for (int32_t column = 1; column <= kBatchColumnCount; ++column)
    EXPECT_TRUE(table->IsCellSelected({32999, column})) << column;
  EXPECT_FALSE(table->IsCellSelected({33000, 1}));
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(Shows(32999));

  view->GetButton(Id("DEL "))->DoHit();
  app->RunPendingCommands();
  ASSERT_EQ(batch->CountMembers(), 32999);
  EXPECT_EQ(Name(32998), "b.fasta");
  EXPECT_EQ(Name(32999), "d.fasta");
  EXPECT_EQ(table->GetNumRows(), 32999);

  Click(32999, 2000);
  Click(32999, 2001);
  ASSERT_NE(batch->GetMemberAt(32999), nullptr);
  EXPECT_TRUE(batch->GetMemberAt(32999)->IsWindowShown());
  EXPECT_FALSE(batch->GetMemberAt(32998)->IsWindowShown());
}

// What the batch does not take of a drop is said in one alert for the
// drop: the file refused (the first, when several were), why, and its
// error; the source heard whether any was taken. The hover of each is
// answered by the items' flavour alone (accepted), but for a list longer
// than a drop holds.
TEST_F(BatchOfTheProgram, WhatTheBatchDoesNotTakeIsSaidInOneAlertForTheDrop) {
  ASSERT_NE(batch, nullptr);
  const std::string good = WriteFasta(config.File("a.fasta"));
  const std::string fifo = config.File("fifo.fasta");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Named as long as a file's name can be: the alert names it whole.
  const std::string longName = std::string(249, 'f') + ".fasta";
  const std::string longFifo = config.File(longName);
  ASSERT_EQ(::mkfifo(longFifo.c_str(), 0600), 0);
  const std::string loop = config.File("loop.fasta");
  std::filesystem::create_symlink(loop, loop);
  // 2 GiB of zeros (a hole), of no name the program knows.
  const std::string zeros = config.File("zeros");
  std::ofstream(zeros).close();
  std::filesystem::resize_file(zeros, std::uintmax_t(2) << 30);
  const std::string secret = WriteFasta(config.File("secret.fasta"));
  ASSERT_EQ(::chmod(secret.c_str(), 0000), 0);
  const std::string picture = config.File("picture.png");
  std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string empty = config.File("empty");
  std::filesystem::create_directories(empty);
  const std::string notAFile = "The file is a device, FIFO or socket, not a regular file.";
  const std::string noSequence = "The file holds no sequence the program can import.";
  const struct {
    const char* what;
    std::vector<std::string> paths;
    bool over, taken;
    int32_t added;
    std::vector<std::string> alert;
  } cases[] = {
      {"a FIFO", {fifo}, true, false, 0, DropAlert("-1302", notAFile, "take the dropped file " + Quoted("fifo.fasta"))},
      {"a FIFO of a long name", {longFifo}, true, false, 0,
       DropAlert("-1302", notAFile, "take the dropped file " + Quoted(longName))},
      {"a device", {"/dev/zero"}, true, false, 0,
       DropAlert("-1302", notAFile, "take the dropped file " + Quoted("zero"))},
      {"a loop of links",
       {good, loop},
       true,
       false,
       0,
       DropAlert("-36",
                 "The file cannot be looked up: its path leads through a loop of symbolic links, or the disk could "
                 "not be read.",
                 "take the 2 dropped files, as " + Quoted("loop.fasta") + " is one of them")},
      {"a file not there",
       {good, config.File("gone.fasta"), good},
       true,
       false,
       0,
       DropAlert("-43", "The file is not there: it was moved or deleted.",
                 "take the 3 dropped files, as " + Quoted("gone.fasta") + " is one of them")},
      {"2 GiB of zeros", {zeros}, true, false, 0,
       DropAlert("-50", noSequence, "take the dropped file " + Quoted("zeros"))},
      {"a file it may not read",
       {secret},
       true,
       false,
       0,
       DropAlert("-54", "The file cannot be imported: it may not be read (permission denied).",
                 "take the dropped file " + Quoted("secret.fasta"))},
      {"a folder without a sequence file",
       {empty},
       true,
       false,
       0,
       DropAlert("-50", "The folder holds no sequence file the program can import.",
                 "take the dropped file " + Quoted("empty"))},
      {"a sequence file and a picture",
       {good, picture},
       true,
       true,
       1,
       DropAlert("-50", noSequence, "take 1 of the 2 dropped files, the first " + Quoted("picture.png"))},
      {"two files it may not read and one it takes",
       {secret, good, secret},
       true,
       true,
       1,
       DropAlert("-54", "The file cannot be imported: it may not be read (permission denied).",
                 "take 2 of the 3 dropped files, the first " + Quoted("secret.fasta"))},
      {"more files than a drop holds",
       std::vector<std::string>(kMaxDragItems + 1, good),
       false,
       false,
       0,
       DropAlert("-1851", "The program takes at most 65,535 files in one drop.", "take the 65,536 dropped files")},
  };
  OwnerModes modes;
  for (const auto& c : cases) {
    const int32_t before = batch->CountMembers();
    ClearRecordedAlerts();
    EXPECT_EQ(Over(c.paths), c.over) << c.what;
    EXPECT_EQ(Drop(c.paths), c.taken) << c.what;
    EXPECT_EQ(batch->CountMembers(), before + c.added) << c.what;
    EXPECT_EQ(TheAlert(), c.alert) << c.what;
  }
  // What it takes whole says nothing.
  ClearRecordedAlerts();
  EXPECT_TRUE(Drop({good, good}));
  EXPECT_EQ(TheAlert(), std::vector<std::string>{"none"});
}

// Buttons of the batch view (its coordinates are the window's).
const Rect kDeleteButton{308, 88, 328, 158}, kGoButton{308, 278, 328, 340};

// Alerts drawn and run modally as with a person at the display, while it
// lives (nobody answers: each is cancelled once its events are handled).
struct DrawnAlerts {
  DrawnAlertPresenter presenter;
  DrawnAlerts() { SetAlertPresenter(&presenter); }
  ~DrawnAlerts() { SetAlertPresenter(nullptr); }
  DrawnAlerts(const DrawnAlerts&) = delete;
  DrawnAlerts& operator=(const DrawnAlerts&) = delete;
};

// A drop that takes two files and refuses one: its alert runs while the
// batch window waits to draw the new rows and the buttons they enable;
// both are drawn behind the alert, nothing left waiting.
TEST_F(BatchOfTheProgram, WhatADropTakesIsDrawnBehindItsAlert) {
  ASSERT_NE(rows, nullptr);
  const std::string a = WriteFasta(config.File("a.fasta")), b = WriteFasta(config.File("b.fasta"));
  const std::string picture = config.File("picture.png");
  std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  window->UpdateNow();
  const VPoint at = rows->GetOffsetInWindow();
  const auto row = [&](int32_t r) {
    const int16_t top = int16_t(at.v + (r - 1) * kRow);
    return Rect{top, int16_t(at.h + 2), int16_t(top + kRow), int16_t(at.h + 498)};
  };
  ASSERT_EQ(DarkPixels(window, row(1)), 0);
  ASSERT_EQ(DarkPixels(window, kDeleteButton), 0);  // dimmed: grey
  {
    DrawnAlerts alerts;
    EXPECT_TRUE(Drop({a, picture, b}));
  }
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_TRUE(EmptyRgn(window->GetUpdateRegion()));
  EXPECT_GT(DarkPixels(window, row(1)), 20);        // a.fasta's texts
  EXPECT_GT(DarkPixels(window, row(2)), 14 * 400);  // selected: inverted
  EXPECT_GT(DarkPixels(window, kDeleteButton), 0);
  EXPECT_GT(DarkPixels(window, kGoButton), 0);
}

// A member's window closed by the person (File > Close or Control+W
// through the menus, or its close box) is hidden, not closed: its design
// stays open in the batch, stored in the archive, and may still be
// searched; showing the member again (a double click on its row) shows the
// same window in front.
TEST_F(BatchOfTheProgram, AMembersWindowCloseHidesItAndItsRowShowsItAgain) {
  ASSERT_NE(batch, nullptr);
  const std::string a = WriteFasta(config.File("a.fasta"));
  EXPECT_TRUE(Drop({a}));
  ASSERT_EQ(batch->CountMembers(), 1);
  batch->ShowMemberAt(1);
  app->RunUntilIdle();
  TDocumentFuture* member = batch->GetMemberAt(1);
  TDNAPCRDocument* design = member->GetOpenDocument();
  ASSERT_NE(design, nullptr);
  TWindow* shown = app->FrontWindow();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->GetDocument(), design);
  const std::function<void()> closes[] = {
      [&] { EXPECT_TRUE(app->MenuCommand(cClose)); },         // File > Close, Control+W
      [&] { EXPECT_TRUE(shown->HandleMenuCommand(cClose)); },  // the close box
  };
  for (const auto& close : closes) {
    ASSERT_EQ(app->FrontWindow(), shown);
    close();
    app->RunUntilIdle();
    EXPECT_FALSE(shown->IsShown());
    EXPECT_NE(app->FrontWindow(), shown);
    EXPECT_EQ(member->GetOpenDocument(), design);
    ASSERT_EQ(design->CountWindows(), 1);
    EXPECT_EQ(design->WindowAt(0), shown);
    EXPECT_TRUE(design->IsInBatch());
    EXPECT_FALSE(design->IsClosing());
    EXPECT_NE(member->GetRecordID(), -1);
    batch->ShowMemberAt(1);
    app->RunUntilIdle();
    EXPECT_TRUE(shown->IsShown());
  }
}

// A member's window closed (Control+W) while the disk is full: the member
// cannot be stored, and its window shows again, in front, with the error
// alert saying in words that the design was not saved and is still open;
// nothing of it is in the archive. Once the disk has room, the same close
// stores it and hides the window.
TEST_F(BatchOfTheProgram, AMemberThatCannotBeStoredShowsItsWindowAgainAndSaysWhy) {
  ASSERT_NE(batch, nullptr);
  EXPECT_TRUE(Drop({WriteFasta(config.File("a.fasta"))}));
  batch->ShowMemberAt(1);
  app->RunUntilIdle();
  TDocumentFuture* member = batch->GetMemberAt(1);
  TDNAPCRDocument* design = member->GetOpenDocument();
  TWindow* shown = app->FrontWindow();
  ASSERT_NE(design, nullptr);
  ASSERT_EQ(shown->GetDocument(), design);
  // Control+W as the program's loop runs it.
  auto closeWindow = [&] {
    try {
      app->MenuCommand(cClose);
    } catch (const Failure& failure) {
      app->ShowError(failure.GetError(), failure.GetMessage(), OperationOf(failure));
    }
    app->RunUntilIdle();
  };
  ClearRecordedAlerts();
  {
    FullDisk full;
    closeWindow();
  }
  EXPECT_EQ(TheAlert(), (std::vector<std::string>{std::to_string(kErrorAlertID), "-34",
                                                  "The design was not saved: the disk is full. It is still open as "
                                                  "it was, and the archive is as before.",
                                                  NotStored("a.fasta")}));
  EXPECT_TRUE(shown->IsShown());
  EXPECT_EQ(app->FrontWindow(), shown);
  EXPECT_EQ(member->GetOpenDocument(), design);
  EXPECT_EQ(member->GetRecordID(), -1);
  EXPECT_EQ(gDatabaseDocument->CountDocuments(), 0);

  ClearRecordedAlerts();
  closeWindow();
  EXPECT_EQ(TheAlert(), std::vector<std::string>{"none"});
  EXPECT_FALSE(shown->IsShown());
  EXPECT_NE(member->GetRecordID(), -1);
  EXPECT_EQ(gDatabaseDocument->CountDocuments(), 1);
}

// Go on a full disk: no member searched can be stored. Each is said in the
// error alert as the loop shows failures, its design stays open, unsaved,
// its window shown as a failed close shows it, its row reads "Done", and
// the run goes on to the next member; when the last is done the button
// reads Go, dimmed.
TEST_F(BatchOfTheProgram, GoOnAFullDiskSaysEachMemberNotStoredAndRunsToTheEnd) {
  ASSERT_NE(batch, nullptr);
  EXPECT_TRUE(Drop({WriteFasta(config.File("a.fasta")), WriteFasta(config.File("b.fasta"))}));
  ASSERT_EQ(batch->CountWaiting(), 2);
  {
    FullDisk full;
    GoToTheEnd();
  }
  ExpectTheRunEnded();
  const std::vector<RecordedAlert>& alerts = GetRecordedAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  for (size_t i = 0; i < alerts.size(); ++i) {
    const RecordedAlert& alert = alerts[i];
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[0], "-34");
    EXPECT_EQ(alert.params[1],
              "The design was not saved: the disk is full. It is still open as it was, and the archive is as before.");
    // Each names the member whose store failed.
    EXPECT_EQ(alert.params[2], NotStored(i == 0 ? "a.fasta" : "b.fasta"));
  }
  for (int32_t row = 1; row <= 2; ++row) {
    SCOPED_TRACE(row);
    TDocumentFuture* member = batch->GetMemberAt(row);
    TDNAPCRDocument* design = member->GetOpenDocument();
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->CountWindows(), 1);
    EXPECT_TRUE(design->WindowAt(0)->IsShown());
    EXPECT_EQ(member->GetRecordID(), -1);
    Str255 status;
    batch->GetMemberStatusText(row, status);
    EXPECT_EQ(PStrToString(status), "Done");
  }
  EXPECT_EQ(gDatabaseDocument->CountDocuments(), 0);
}

// Control+Q with two members searched and not stored, the batch in front,
// asks about each as about any changed design, naming it, where it closed
// the batch and dropped both unasked: Cancel keeps both, the batch and
// the program. b's design brought forward from its row, Save on the still
// full disk says the store failed, naming b, and keeps the program with
// both. Don't Save for b (in front) and Save for a, the disk with room,
// end the program with a stored as the batch stores its members (no
// names dialog) and b not.
TEST_F(BatchOfTheProgram, QuitAsksAboutEachMemberNotStored) {
  LeaveTwoMembersNotStored();
  ScriptAlertAnswer(kSaveChangesCancel);
  app->HandleMenuCommand(cQuit);
  app->RunUntilIdle();
  EXPECT_EQ(Questions(), std::vector<std::string>{"a.fasta"});
  ASSERT_FALSE(app->IsDone());
  ASSERT_TRUE(BatchOpen());
  EXPECT_TRUE(ShownNotStored(1));
  EXPECT_TRUE(ShownNotStored(2));

  batch->ShowMemberAt(2);
  app->RunUntilIdle();
  ASSERT_EQ(app->FrontWindow()->GetDocument(), batch->GetMemberAt(2)->GetOpenDocument());
  ClearRecordedAlerts();
  {
    FullDisk full;
    ScriptAlertAnswer(kSaveChangesSave);
    app->HandleMenuCommand(cQuit);
    app->RunUntilIdle();
  }
  const std::vector<RecordedAlert>& alerts = GetRecordedAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(Questions(), std::vector<std::string>{"b.fasta"});
  EXPECT_EQ(alerts[1].id, kErrorAlertID);
  EXPECT_EQ(alerts[1].params[0], "-34");
  EXPECT_EQ(alerts[1].params[2], NotStored("b.fasta"));
  EXPECT_TRUE(GetRecordedDialogs().empty());
  EXPECT_FALSE(app->IsDone());
  EXPECT_TRUE(ShownNotStored(1));
  EXPECT_TRUE(ShownNotStored(2));

  ClearRecordedAlerts();
  ScriptAlertAnswer(kSaveChangesDiscard);
  ScriptAlertAnswer(kSaveChangesSave);
  app->HandleMenuCommand(cQuit);
  app->RunUntilIdle();
  EXPECT_EQ(Questions(), (std::vector<std::string>{"b.fasta", "a.fasta"}));
  EXPECT_EQ(GetRecordedAlerts().size(), 2u);  // nothing else: no failure
  EXPECT_TRUE(GetRecordedDialogs().empty());
  EXPECT_TRUE(app->IsDone());
  EXPECT_EQ(StoredSequences(), std::vector<std::string>{"a.fasta"});
}

// The system's request to end (SIGTERM, a client's Quit), the batch in
// front, asks about each member not stored as Control+Q does: a stored,
// the question about b cancelled. With nobody at the display (the answers
// come unasked) it ends the program all the same.
TEST_F(BatchOfTheProgram, TheRequestToEndAsksAboutTheMembersNotStored) {
  LeaveTwoMembersNotStored();
  ScriptAlertAnswer(kSaveChangesSave);
  ScriptAlertAnswer(kSaveChangesCancel);
  app->PostEndRequest();
  app->RunUntilIdle();
  EXPECT_EQ(Questions(), (std::vector<std::string>{"a.fasta", "b.fasta"}));
  EXPECT_TRUE(app->IsDone());
  EXPECT_EQ(StoredSequences(), std::vector<std::string>{"a.fasta"});
}

// The same request answered by a person at the display: Save for a,
// Cancel for b keeps the program, the batch and b's design, not stored;
// the next request asks about b alone, and Don't Save ends the program.
TEST_F(BatchOfTheProgram, APersonsCancelKeepsTheBatchAtTheRequestToEnd) {
  LeaveTwoMembersNotStored();
  PersonAtDisplay person({kSaveChangesSave, kSaveChangesCancel});
  auto questions = [&person] {
    std::vector<std::string> titles;
    for (const PersonAtDisplay::Shown& shown : person.shown)
      if (shown.id == kSaveChangesAlertID) titles.push_back(shown.param0);
    return titles;
  };
  app->PostEndRequest();
  app->RunUntilIdle();
  EXPECT_EQ(questions(), (std::vector<std::string>{"a.fasta", "b.fasta"}));
  EXPECT_EQ(person.shown.size(), 2u);  // no error alert
  EXPECT_FALSE(app->IsDone());
  ASSERT_TRUE(BatchOpen());
  EXPECT_TRUE(ShownNotStored(2));
  EXPECT_NE(batch->GetMemberAt(1)->GetRecordID(), -1);

  person.Answer({kSaveChangesDiscard});
  app->PostEndRequest();
  app->RunUntilIdle();
  EXPECT_EQ(questions(), (std::vector<std::string>{"a.fasta", "b.fasta", "b.fasta"}));
  EXPECT_TRUE(app->IsDone());
  EXPECT_EQ(StoredSequences(), std::vector<std::string>{"a.fasta"});
}

// The batch's window closed asks about each member not stored, in the
// batch's order, and about no other (c.fasta, opened from its row and not
// searched, holds nothing its file does not): Don't Save drops a's design,
// which reads "Waiting" again from its file; Cancel keeps the batch open
// with b's design. Closed again, Save stores b and the batch closes, the
// program going on.
TEST_F(BatchOfTheProgram, ClosingTheBatchAsksAboutEachMemberNotStored) {
  LeaveTwoMembersNotStored();
  ASSERT_TRUE(Drop({WriteFasta(config.File("c.fasta"))}));
  batch->ShowMemberAt(3);
  app->RunUntilIdle();
  ASSERT_NE(batch->GetMemberAt(3)->GetOpenDocument(), nullptr);
  ScriptAlertAnswer(kSaveChangesDiscard);
  ScriptAlertAnswer(kSaveChangesCancel);
  CloseTheBatch();
  EXPECT_EQ(Questions(), (std::vector<std::string>{"a.fasta", "b.fasta"}));
  EXPECT_EQ(GetRecordedAlerts().size(), 2u);
  ASSERT_TRUE(BatchOpen());
  EXPECT_EQ(batch->GetMemberAt(1)->GetOpenDocument(), nullptr);
  EXPECT_EQ(Status(1), "Waiting");
  EXPECT_EQ(Name(1), "a.fasta");
  EXPECT_TRUE(ShownNotStored(2));
  EXPECT_NE(batch->GetMemberAt(3)->GetOpenDocument(), nullptr);

  ClearRecordedAlerts();
  ScriptAlertAnswer(kSaveChangesSave);
  CloseTheBatch();
  EXPECT_EQ(Questions(), std::vector<std::string>{"b.fasta"});
  EXPECT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_FALSE(BatchOpen());
  EXPECT_FALSE(app->IsDone());
  ASSERT_NE(gDatabaseDocument, nullptr);
  ASSERT_EQ(gDatabaseDocument->CountDocuments(), 1);
  Str255 name;
  gDatabaseDocument->GetRowDocumentName(1, name);
  EXPECT_EQ(PStrToString(name), "b.fasta Primers Batch");
}

// Don't Save for members made from a file of several entries, as the
// batch's window closes: the first goes back to its file ("Waiting"), one
// made from a further entry, which nothing can make again, leaves the
// batch; Cancel for the third keeps the batch with its design. Go then
// reads the file anew for the first member alone, adding no member.
TEST_F(BatchOfTheProgram, DroppedMembersOfAFileOfSeveralGoBackToTheFileOrLeave) {
  ASSERT_NE(batch, nullptr);
  const std::string file = config.File("three.fasta");
  std::ofstream(file) << ">e1\nACGTTGCAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTA\n"
                      << ">e2\nTTGCAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTAACG\n"
                      << ">e3\nGCAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTAACGTT\n";
  ASSERT_TRUE(Drop({file}));
  {
    FullDisk full;
    GoToTheEnd();
  }
  ASSERT_EQ(batch->CountMembers(), 3);
  for (int32_t row = 1; row <= 3; ++row) ASSERT_TRUE(ShownNotStored(row)) << row;
  ClearRecordedAlerts();
  ScriptAlertAnswer(kSaveChangesDiscard);
  ScriptAlertAnswer(kSaveChangesDiscard);
  ScriptAlertAnswer(kSaveChangesCancel);
  CloseTheBatch();
  EXPECT_EQ(Questions(), (std::vector<std::string>{"three.fasta", "three.fasta 2", "three.fasta 3"}));
  ASSERT_TRUE(BatchOpen());
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(Name(1), "three.fasta");
  EXPECT_EQ(Status(1), "Waiting");
  EXPECT_EQ(Name(2), "three.fasta 3");
  EXPECT_TRUE(ShownNotStored(2));

  GoToTheEnd();
  EXPECT_EQ(TheAlert(), std::vector<std::string>{"none"});
  ASSERT_EQ(batch->CountMembers(), 2);
  EXPECT_EQ(Status(1), "Done");
  EXPECT_NE(batch->GetMemberAt(1)->GetRecordID(), -1);
}

// A FASTA file of several entries dropped on the batch, Go: each entry
// becomes a member that is searched and stored, nothing said. An entry
// whose title line holds no comma has no name: its member is named by the
// file and the entry's number, the first by the file alone, as a design
// importing it is; an entry with a name is named by it.
TEST_F(BatchOfTheProgram, EveryEntryOfAFileOfSeveralIsAMemberThatIsStored) {
  ASSERT_NE(batch, nullptr);
  const std::string file = config.File("four.fasta");
  std::ofstream(file) << ">four_e1\nACGTTGCAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTA\n"
                      << ">four_e2\nTTGCAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTAACG\n"
                      << ">third, named\nGCAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTAACGTT\n"
                      << ">four_e4\nAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTAACGTTGC\n";
  ASSERT_TRUE(Drop({file}));
  GoToTheEnd();
  ExpectTheRunEnded();
  EXPECT_EQ(TheAlert(), std::vector<std::string>{"none"});
  const std::vector<std::string> names = {"four.fasta", "four.fasta 2", "third", "four.fasta 4"};
  ASSERT_EQ(batch->CountMembers(), 4);
  for (int32_t row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Name(row), names[size_t(row - 1)]);
    EXPECT_EQ(Status(row), "Done");
    EXPECT_NE(batch->GetMemberAt(row)->GetRecordID(), -1);
  }
  EXPECT_EQ(StoredSequences(), (std::vector<std::string>{"four.fasta", "four.fasta 2", "four.fasta 4", "third"}));
}

// Go reaches members whose files cannot be imported any more: b.fasta was
// deleted, d…d.fasta (the longest name a file can have) may not be read.
// Each is said in the error alert, which names its file whole and says
// why, and passed: its row keeps its name and reads
// "Not Ready", and the run goes on with the next member to its end, the
// button reading Go, dimmed. Once b.fasta is back, a double click on its
// row opens its design, and it waits again.
TEST_F(BatchOfTheProgram, GoPassesAMemberWhoseFileCannotBeImportedNamingItAndWhy) {
  ASSERT_NE(batch, nullptr);
  OwnerModes modes;
  const std::vector<std::string> names = {"a.fasta", "b.fasta", "c.fasta", std::string(249, 'd') + ".fasta"};
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(WriteFasta(config.File(name)));
  EXPECT_TRUE(Drop(files));
  ASSERT_EQ(batch->CountWaiting(), 4);
  std::filesystem::remove(files[1]);
  ASSERT_EQ(::chmod(files[3].c_str(), 0000), 0);
  GoToTheEnd();
  ExpectTheRunEnded();
  const std::vector<RecordedAlert>& alerts = GetRecordedAlerts();
  const std::vector<std::vector<std::string>> said = {
      {std::to_string(kErrorAlertID), "-43", "The file is not there: it was moved or deleted.",
       "import " + Quoted("b.fasta") + ", a member of the batch"},
      {std::to_string(kErrorAlertID), "-54", "The file cannot be imported: it may not be read (permission denied).",
       "import " + Quoted(names[3]) + ", a member of the batch"},
  };
  ASSERT_EQ(alerts.size(), said.size());
  for (size_t i = 0; i < said.size(); ++i)
    EXPECT_EQ((std::vector<std::string>{std::to_string(alerts[i].id), alerts[i].params[0], alerts[i].params[1],
                                        alerts[i].params[2]}),
              said[i]);
  const char* statuses[] = {"Done", "Not Ready", "Done", "Not Ready"};
  for (int32_t row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Name(row), names[row - 1]);
    Str255 status;
    batch->GetMemberStatusText(row, status);
    EXPECT_EQ(PStrToString(status), statuses[row - 1]);
    EXPECT_EQ(batch->GetMemberAt(row)->GetRecordID() != -1, row % 2 == 1);
  }
  EXPECT_EQ(gDatabaseDocument->CountDocuments(), 2);

  WriteFasta(files[1]);
  Click(2, 100);
  Click(2, 110);
  app->RunUntilIdle();
  EXPECT_NE(batch->GetMemberAt(2)->GetOpenDocument(), nullptr);
  EXPECT_EQ(batch->CountWaiting(), 1);
  Str255 status;
  batch->GetMemberStatusText(2, status);
  EXPECT_EQ(PStrToString(status), "Waiting");
}

// Go while the queue refuses every search (it has no handler for the
// find): each member's refusal is said, its design is left ready to
// calculate instead of calculating with no job, its row reads "Not Ready",
// and the run goes on to its end, the button reading Go, dimmed. A member
// opened from its row whose parameters the person edits (its page
// announces the edit) waits again, and Go is enabled.
TEST_F(BatchOfTheProgram, GoPassesAMemberWhoseSearchTheQueueRefuses) {
  ASSERT_NE(batch, nullptr);
  EXPECT_TRUE(Drop({WriteFasta(config.File("a.fasta")), WriteFasta(config.File("b.fasta"))}));
  ASSERT_EQ(batch->CountWaiting(), 2);
  ASSERT_EQ(AERemoveEventHandler(kPCRSEventClass, kFindDNAPCREvent), noErr);
  GoToTheEnd();
  ExpectTheRunEnded();
  const std::vector<RecordedAlert>& alerts = GetRecordedAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  for (const RecordedAlert& alert : alerts) {
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[0], std::to_string(errAEEventNotHandled));
  }
  for (int32_t row = 1; row <= 2; ++row) {
    SCOPED_TRACE(row);
    Str255 status;
    batch->GetMemberStatusText(row, status);
    EXPECT_EQ(PStrToString(status), "Not Ready");
    TDNAPCRDocument* design = batch->GetMemberAt(row)->GetOpenDocument();
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->GetStatusObject()->GetStatus(), CStatus::eShouldCalculate);
  }

  Click(1, 100);
  Click(1, 110);
  app->RunUntilIdle();
  TDNAPCRDocument* design = batch->GetMemberAt(1)->GetOpenDocument();
  ASSERT_TRUE(batch->GetMemberAt(1)->IsWindowShown());
  design->Changed(kSearchParamsEditedChange, design->GetNotebook());
  app->RunUntilIdle();
  Str255 status;
  batch->GetMemberStatusText(1, status);
  EXPECT_EQ(PStrToString(status), "Waiting");
  EXPECT_EQ(batch->CountWaiting(), 1);
  EXPECT_FALSE(view->GetButton(Id("GO  "))->IsDimmed());
}

// More files than a drop holds, dropped on an empty design's editor or on
// Find and Exclude Similar's list: refused at the hover and at the drop,
// which says why; dropped where no view takes files (the menu bar), they
// are refused without a word. A list the design refuses at the hover (it
// takes one file) is refused at the drop without a look at its files.
TEST_F(TheProgram, ListsLongerThanADropAreRefusedInWordsWhereFilesAreTaken) {
  app->OpenNewForCommand(10001);
  app->RunUntilIdle();
  TWindow* window = app->FrontWindow();
  ASSERT_NE(window, nullptr);
  auto* editor = window->FindSubViewAs<TDNAEditor>(Id("DNA "));
  ASSERT_NE(editor, nullptr);
  const std::string file = WriteFasta(config.File("a.fasta"));
  const ForeignDrag tooMany{false, std::vector<std::string>(kMaxDragItems + 1, file), ""};
  const std::vector<std::string> refused =
      DropAlert("-1851", "The program takes at most 65,535 files in one drop.", "take the 65,536 dropped files");
  ForeignDropReceiver* receiver = GetForeignDropReceiver();
  const Point onEditor = GlobalOf(editor, {40, 40});
  ClearRecordedAlerts();
  EXPECT_FALSE(receiver->DragOver(tooMany, onEditor));
  EXPECT_FALSE(receiver->Drop(tooMany, onEditor));
  EXPECT_EQ(TheAlert(), refused);
  ClearRecordedAlerts();
  EXPECT_FALSE(receiver->Drop(tooMany, Point{5, 300}));
  EXPECT_EQ(TheAlert(), std::vector<std::string>{"none"});

  // Files of no name the program knows, each of which a look-up would open
  // to read its first block.
  std::vector<std::string> unnamed;
  for (int i = 0; i < 200; ++i) unnamed.push_back(WriteFasta(config.File("s" + std::to_string(i))));
  {
    CountedOpens counted;
    ClearRecordedAlerts();
    EXPECT_FALSE(receiver->DragOver(ForeignDrag{false, unnamed, ""}, onEditor));
    EXPECT_FALSE(receiver->Drop(ForeignDrag{false, unnamed, ""}, onEditor));
    EXPECT_EQ(counted.opens, 0);
    EXPECT_EQ(TheAlert(), std::vector<std::string>{"none"});
  }

  TView* dialogView = nullptr;
  TWindow* dialog = MakeToolDialog(kFindAndExcludeDialogViewID, dialogView);
  auto* exclude = dynamic_cast<TDocumentExcludeDialog*>(dialogView);
  ASSERT_NE(exclude, nullptr);
  exclude->SetUpExcludeList();
  dialog->Open();
  app->RunUntilIdle();
  const Point onList = GlobalOf(dialog->FindSubView(Id("LIST")), {20, 40});
  ClearRecordedAlerts();
  EXPECT_FALSE(receiver->DragOver(tooMany, onList));
  EXPECT_FALSE(receiver->Drop(tooMany, onList));
  EXPECT_EQ(TheAlert(), refused);
  EXPECT_EQ(exclude->CountSequences(), 0);
  dialog->Close();
}
