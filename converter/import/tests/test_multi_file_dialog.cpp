// The multi-file Open dialog, headless: a scripted table of the user's
// actions and what the dialog hands back, the filter list it builds, and
// where its frame goes; and drawn for a person at the display, driven by
// keys and clicks.
#include "converter/import/MultiFileOpenDialog.h"

#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/Display.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Action = CMultiFileAction;
using Strings = std::vector<std::string>;

const std::string kDNAFilters("DNA files (*.dna)\0*.DNA\0Text files\0*.txt\0\0", 42);

Action Of(Action::Kind kind) {
  Action a;
  a.kind = kind;
  return a;
}
Action Drop(Strings paths) {
  Action a = Of(Action::kDrop);
  a.paths = std::move(paths);
  return a;
}
Action Add(std::string folder, Strings names) {
  Action a = Of(Action::kAddSelection);
  a.folder = std::move(folder);
  a.paths = std::move(names);
  return a;
}
Action Remove(std::vector<int32_t> items) {
  Action a = Of(Action::kRemoveSelected);
  a.items = std::move(items);
  return a;
}
Action AddAll(std::string folder, int16_t filterIndex) {
  Action a = Of(Action::kAddAll);
  a.folder = std::move(folder);
  a.filterIndex = filterIndex;
  return a;
}
Action Fail(int32_t error) {
  Action a = Of(Action::kFail);
  a.error = error;
  return a;
}
const Action kConfirm = Of(Action::kConfirm);
const Action kCancel = Of(Action::kCancel);
const Action kClear = Of(Action::kClear);

Strings Messages() {
  Strings texts;
  for (const RecordedAlert& alert : GetRecordedAlerts())
    if (alert.kind == RecordedAlert::kAlert && alert.id == kMultiFileAlertID) texts.push_back(alert.params[0]);
  return texts;
}

Strings ChosenPaths() {
  Strings paths;
  std::string path;
  for (int32_t index = -1; CMultiFileOpenDialog::GetNextFile(index, path) >= 0;) paths.push_back(path);
  return paths;
}

TEST(MultiFileDialog, ScriptedActionsAndWhatTheDialogHandsBack) {
  TempDir dir;
  for (const char* name : {"a.dna", "b.DNA", "c.txt", "d.fa", "e.dna.bak"}) std::ofstream(dir.File(name)) << "ACGT";
  const std::string folder = dir.File("");
  const std::string x = "/one/x.dna", y = "/one/y.dna", z = "/one/z.dna";
  struct Case {
    const char* name;
    std::vector<Action> actions;
    int32_t result;
    Strings paths;
    Strings messages;
    int32_t showings;
  };
  const std::string warning = kUnsupportedExtensionText;
  const std::vector<Case> cases = {
      {"confirm hands the paths back in the reverse order of adding", {Drop({x, y}), Drop({z}), kConfirm}, 1,
       {z, y, x}, {}, 1},
      {"cancel hands back nothing", {Drop({x}), kCancel}, 0, {}, {}, 1},
      {"a script that runs dry is a cancel", {Drop({x})}, 0, {}, {}, 1},
      {"confirm is disabled while the list is empty", {kConfirm, Drop({x}), kClear, kConfirm, kCancel}, 0, {}, {}, 1},
      {"the extension is compared upper-cased; a later '.' refuses; one warning per arming",
       {Drop({"/f/x.dna", "/f/x.dna.bak", "/f/noext", "/f/y.TXT"}), Add("", {"/g/q.fa"}), Drop({"/g/r.fa"}), kConfirm},
       1, {"/f/y.TXT", "/f/x.dna"}, {warning, warning}, 1},
      {"the same file dropped twice is listed once; of two of one name only the first",
       {Drop({x, x, "/two/x.dna"}), kConfirm}, 1, {x}, {}, 1},
      {"a folder and several names add each under the folder",
       {Add("/f", {"a.dna", "b.txt"}), kConfirm}, 1, {"/f/b.txt", "/f/a.dna"}, {}, 1},
      {"removing the selected items", {Drop({x, y, z}), Remove({0, 2}), kConfirm}, 1, {y}, {}, 1},
      {"add all takes the selected filter's pattern",
       {AddAll(folder, 1), kConfirm}, 1, {folder + "/b.DNA", folder + "/a.dna"}, {}, 1},
      {"add all with the pair for every file", {AddAll(folder, 3), kConfirm}, 1,
       {folder + "/c.txt", folder + "/b.DNA", folder + "/a.dna"}, {warning}, 1},
      {"too many files: the message, then the dialog again with an empty list",
       {Drop({x}), Fail(kBufferTooSmallError), Drop({y}), kConfirm}, 1, {y}, {kTooManyFilesText}, 2},
      {"any other error ends the dialog", {Drop({x}), Fail(1)}, 0, {}, {kOpenDialogErrorText}, 1},
  };
  for (const Case& c : cases) {
    ClearRecordedAlerts();
    ClearMultiFileDialogShowings();
    {
      CMultiFileOpenDialog dialog("Choose", kDNAFilters);
      ScriptMultiFileDialog(c.actions);
      EXPECT_EQ(dialog.Run(), c.result) << c.name;
      EXPECT_EQ(ChosenPaths(), c.paths) << c.name;
      EXPECT_EQ(Messages(), c.messages) << c.name;
      EXPECT_EQ(CountMultiFileDialogShowings(), c.showings) << c.name;
    }
    // The dialog's end empties the chosen files.
    EXPECT_EQ(ChosenPaths(), Strings{}) << c.name;
  }
}

// A capped list takes files until it is full, whichever way they come;
// removing or clearing makes room again.
TEST(MultiFileDialog, ACappedListTakesNoMoreThanItsMaximum) {
  TempDir dir;
  for (const char* name : {"a.dna", "b.dna", "c.dna"}) std::ofstream(dir.File(name)) << "ACGT";
  const std::string folder = dir.File("");
  Strings twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("/f/s" + std::to_string(i) + ".dna");
  const Strings firstTen(twelve.rbegin() + 2, twelve.rend());
  struct Case {
    const char* name;
    int32_t maxFiles;
    std::vector<Action> actions;
    Strings paths;
  };
  const std::vector<Case> cases = {
      {"twelve dropped on a list of ten give the first ten", 10, {Drop(twelve), kConfirm}, firstTen},
      {"twelve added from a folder give ten", 10, {Add("/f", {"s1.dna", "s2.dna", "s3.dna", "s4.dna", "s5.dna",
                                                               "s6.dna", "s7.dna", "s8.dna", "s9.dna", "s10.dna",
                                                               "s11.dna", "s12.dna"}), kConfirm}, firstTen},
      {"add all stops when the list is full", 2, {AddAll(folder, 1), kConfirm},
       {folder + "/b.dna", folder + "/a.dna"}},
      {"removing makes room", 2, {Drop({"/x/1.dna", "/x/2.dna", "/x/3.dna"}), Remove({0}), Drop({"/x/4.dna"}), kConfirm},
       {"/x/4.dna", "/x/1.dna"}},
      {"clearing makes room", 1, {Drop({"/x/1.dna"}), kClear, Drop({"/x/2.dna"}), kConfirm}, {"/x/2.dna"}},
      {"no maximum: every file", 0, {Drop(twelve), kConfirm}, Strings(twelve.rbegin(), twelve.rend())},
  };
  for (const Case& c : cases) {
    CMultiFileOpenDialog dialog("Choose", kDNAFilters);
    dialog.SetMaxFiles(c.maxFiles);
    ScriptMultiFileDialog(c.actions);
    EXPECT_EQ(dialog.Run(), 1) << c.name;
    EXPECT_EQ(ChosenPaths(), c.paths) << c.name;
  }
}

TEST(MultiFileDialog, GetNextFileWalksFromTheStart) {
  CMultiFileOpenDialog dialog("", kDNAFilters);
  ScriptMultiFileDialog({Drop({"/a.dna", "/b.dna", "/c.dna"}), kConfirm});
  ASSERT_EQ(dialog.Run(), 1);
  std::string path;
  int32_t index = -1;
  EXPECT_EQ(CMultiFileOpenDialog::GetNextFile(index, path), 1);
  EXPECT_EQ(path, "/c.dna");
  EXPECT_EQ(CMultiFileOpenDialog::GetNextFile(index, path), 2);
  EXPECT_EQ(CMultiFileOpenDialog::GetNextFile(index, path), 3);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(CMultiFileOpenDialog::GetNextFile(index, path), -1);
  EXPECT_EQ(path, "");
}

TEST(MultiFileDialog, FilterListAndExtensionTable) {
  const std::string pair("All Files (*.*)\0*.*\0", 20);
  struct Case {
    const char* name;
    std::string list;
    std::string expected;
    Strings extensions;
  };
  // A list whose strings take n bytes up to its final zero.
  auto listOf = [](size_t n) {
    std::string description(n - 7, 'd');
    return description + '\0' + std::string("*.DNA\0\0", 7);
  };
  const std::vector<Case> cases = {
      {"no list: the pair alone", "", pair + '\0', {}},
      {"the pair appended", kDNAFilters, kDNAFilters.substr(0, 41) + pair + '\0', {".DNA", ".TXT"}},
      {"230 bytes and the pair's 24 fit in 254", listOf(230), listOf(230).substr(0, 230) + pair + '\0', {".DNA"}},
      {"231 bytes do not", listOf(231), listOf(231).substr(0, 231) + '\0', {".DNA"}},
      {"patterns joined by ';' add no extension", std::string("Both\0*.DNA;*.TXT\0\0", 18),
       std::string("Both\0*.DNA;*.TXT\0", 17) + pair + '\0', {}},
      {"only five-character patterns", std::string("Four\0*.NR1\0Six\0*.NRVX\0\0", 23),
       std::string("Four\0*.NR1\0Six\0*.NRVX\0", 22) + pair + '\0', {".NR1"}},
  };
  for (const Case& c : cases) {
    CMultiFileOpenDialog dialog(std::string(300, 't'), c.list);
    EXPECT_EQ(dialog.GetFilterList(), c.expected) << c.name;
    EXPECT_EQ(CMultiFileOpenDialog::GetExtensionTable(), c.extensions) << c.name;
    EXPECT_EQ(dialog.GetTitle().size(), 255u);
  }
}

TEST(MultiFileDialog, UnscriptedShowingPosesThePlatformFileDialog) {
  ClearRecordedFileDialogs();
  ScriptFileDialog([](const FileDialogRequest&) {
    return std::vector<FSSpec>{MakeFSSpec("/f/a.dna"), MakeFSSpec("/f/b.dna")};
  });
  CMultiFileOpenDialog dialog("Choose", kDNAFilters);
  ASSERT_EQ(dialog.Run(), 1);
  EXPECT_EQ(ChosenPaths(), (Strings{"/f/b.dna", "/f/a.dna"}));
  ASSERT_EQ(GetRecordedFileDialogs().size(), 1u);
  EXPECT_EQ(GetRecordedFileDialogs()[0].request.kind, FileDialogKind::kGetFiles);
  EXPECT_EQ(GetRecordedFileDialogs()[0].request.filterList, dialog.GetFilterList());
}

TEST(MultiFileDialog, CentringClampsToEachScreenEdge) {
  struct Case {
    Rect owner;
    Rect expected;
  };
  const Rect frame{0, 0, 100, 200};  // 200 wide, 100 high
  const std::vector<Case> cases = {
      {{100, 100, 500, 700}, {250, 300, 350, 500}},   // centred
      {{-300, -400, 0, 0}, {0, 0, 100, 200}},          // past the left and top: 0
      {{600, 900, 800, 1100}, {500, 824, 600, 1024}},  // past the right and bottom: ends at the edges
  };
  for (const Case& c : cases) EXPECT_EQ(CentreDialogFrame(frame, c.owner, 1024, 600), c.expected);
}

// Drawn: the name field's Return adds (a refused extension warns once),
// Add All adds the folder's matches, a clicked item is removed, a folder
// typed in opens, and Done hands back the list from its top; an empty
// list's Done does nothing and the list's Cancel ends with nothing. The
// dialog starts in the standard-file folder and leaves it where the person
// was.
TEST(MultiFileDialog, DrawnForAPersonAtTheDisplay) {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  static_cast<OffscreenDisplay*>(CurrentDisplay())->SetInteractive(true);
  StartDrawnFileDialogs();
  TempDir dir;
  std::string folder = dir.File("");
  folder.pop_back();
  std::filesystem::create_directory(folder + "/sub");
  for (const char* name : {"x.dna", "y.DNA", "z.doc", "sub/w.dna"}) std::ofstream(folder + "/" + name) << "ACGT";
  SetStandardFileFolder(folder);
  ClearRecordedAlerts();

  const Rect screen = GetScreenBounds();
  const Rect frame = CentreDialogFrame({0, 0, MultiFileDialogHeight(), TFileDialogView::kWidth}, screen,
                                       screen.right, screen.bottom);
  auto click = [&](int32_t item, int16_t down = 6) {
    const Rect r = MultiFileDialogItemFrame(item);
    EventRecord e;
    e.where = {int16_t(frame.top + r.top + down), int16_t(frame.left + r.left + 10)};
    e.what = mouseDown;
    PostEventRecord(e);
    e.what = mouseUp;
    PostEventRecord(e);
  };
  auto type = [](const std::string& keys) {
    for (char c : keys) {
      EventRecord e;
      e.what = keyDown;
      e.message = uint8_t(c);
      PostEventRecord(e);
    }
  };
  type("x.dna\r");
  type("z.doc\r");
  type("z.doc\r");  // warned once per arming: Add re-arms it
  click(kAddAllButtonID);
  click(kChosenListID);  // the top item: y.DNA, added last
  click(kRemoveButtonID);
  type("sub\rw.dna\r");
  click(kConfirmButtonID);
  {
    CMultiFileOpenDialog dialog("", kDNAFilters);
    ASSERT_EQ(dialog.Run(), 1);
    EXPECT_EQ(ChosenPaths(), (Strings{folder + "/sub/w.dna", folder + "/x.dna"}));
  }
  EXPECT_EQ(Messages(), (Strings{kUnsupportedExtensionText, kUnsupportedExtensionText}));
  EXPECT_EQ(GetStandardFileFolder(), folder + "/sub");
  EXPECT_FALSE(EventAvail(everyEvent, nullptr));

  click(kConfirmButtonID);
  click(kCancelButtonID);
  CMultiFileOpenDialog cancelled("", kDNAFilters);
  EXPECT_EQ(cancelled.Run(), 0);
  EXPECT_TRUE(ChosenPaths().empty());
}

// Drawn, files that another program drops on the list of chosen files
// join it while the dialog waits for the person, as the drop action adds
// them (only those the filter accepts, the warning once); a drop elsewhere
// in the dialog is refused, and so is a drop of which the list takes
// nothing (a file the filter refuses, one listed already).
TEST(MultiFileDialog, DrawnTakesFilesDroppedOnItsList) {
  // The application's drag handlers and its receiver of other programs'
  // drags, as the program's start-up registers them.
  RegisterClassLibrary();
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  auto* display = static_cast<OffscreenDisplay*>(CurrentDisplay());
  display->SetInteractive(true);
  StartDrawnFileDialogs();
  TempDir dir;
  for (const char* name : {"x.dna", "z.doc"}) std::ofstream(dir.File(name)) << "ACGT";
  ClearRecordedAlerts();
  const Rect screen = GetScreenBounds();
  const Rect frame = CentreDialogFrame({0, 0, MultiFileDialogHeight(), TFileDialogView::kWidth}, screen,
                                       screen.right, screen.bottom);
  auto at = [&](int32_t item) {
    const Rect r = MultiFileDialogItemFrame(item);
    return Point{int16_t(frame.top + r.top + 6), int16_t(frame.left + r.left + 10)};
  };
  auto click = [&](int32_t item) {
    for (int16_t what : {mouseDown, mouseUp}) {
      EventRecord e;
      e.what = what;
      e.where = at(item);
      PostEventRecord(e);
    }
  };
  const ForeignDrag files{false, {dir.File("x.dna"), dir.File("z.doc")}, ""};
  display->PostDragOver(files, at(kRemoveButtonID));
  display->PostDragOver(files, at(kChosenListID));
  display->PostDrop(files, at(kChosenListID));
  display->PostDrop(ForeignDrag{false, {dir.File("z.doc")}, ""}, at(kChosenListID));
  display->PostDrop(ForeignDrag{false, {dir.File("x.dna")}, ""}, at(kChosenListID));
  click(kConfirmButtonID);
  click(kCancelButtonID);  // ends a dialog whose list stayed empty
  {
    CMultiFileOpenDialog dialog("", kDNAFilters);
    ASSERT_EQ(dialog.Run(), 1);
    EXPECT_EQ(ChosenPaths(), (Strings{dir.File("x.dna")}));
  }
  EXPECT_EQ(display->DragAnswers(), (std::vector<bool>{false, true, true, false, false}));
  EXPECT_EQ(Messages(), (Strings{kUnsupportedExtensionText}));
}

}  // namespace
