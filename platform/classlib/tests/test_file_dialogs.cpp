// The file dialogs drawn for a person at the display: the program's
// start-up installs them only then, the name field takes a name in the
// folder or a whole path (as long as the system takes one, a longer one
// refused in words), a folder opens in place, and the standard-file
// folder follows the dialog.
#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/display/Display.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/FileTypeTable.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

EventRecord Key(char c) {
  EventRecord e;
  e.what = keyDown;
  e.message = uint8_t(c);
  return e;
}

EventRecord Mouse(int16_t what, Point global, uint32_t when) {
  EventRecord e;
  e.what = what;
  e.where = global;
  e.when = when;
  return e;
}

void Type(const std::string& keys) {
  for (char c : keys) PostEventRecord(Key(c));
}

struct DrawnFileDialog : ::testing::Test {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  TempDir dir;
  std::string folder;
  void SetUp() override {
    static_cast<OffscreenDisplay*>(CurrentDisplay())->SetInteractive(true);
    StartDrawnFileDialogs();
    folder = dir.File("");
    folder.pop_back();
    std::filesystem::create_directory(folder + "/sub");
    std::ofstream(folder + "/a.txt") << "a";
    std::ofstream(folder + "/sub/b.txt") << "b";
    SetStandardFileFolder(folder);
    ClearRecordedAlerts();
  }
  // The Open dialog in a window of its own, opened and drawn, and its view.
  static std::pair<std::unique_ptr<TWindow, void (*)(TWindow*)>, TFileDialogView*> OpenDialog() {
    auto* window = new TWindow;
    std::unique_ptr<TWindow, void (*)(TWindow*)> owner(window, [](TWindow* w) { w->Free(); });
    window->IWindow(nullptr, "Open", {40, 40, int16_t(40 + TFileDialogView::kStandardHeight), 480});
    auto* view = new TFileDialogView;
    view->IView(nullptr, window, 0x646C6F67, {0, 0, TFileDialogView::kStandardHeight, TFileDialogView::kWidth});
    view->IFileDialogView(FileDialogRequest{});
    window->Open();
    window->UpdateNow();
    return {std::move(owner), view};
  }
  int Beeps() const {
    int beeps = 0;
    for (const RecordedAlert& alert : GetRecordedAlerts()) beeps += alert.kind == RecordedAlert::kBeep;
    return beeps;
  }
};

TEST(DrawnFileDialogStart, OnlyAPersonAtTheDisplayGetsDrawnFileDialogs) {
  StartDrawnFileDialogs();
  EXPECT_FALSE(HasFileDialogPresenter());
  FileDialogRequest request;
  EXPECT_TRUE(RunFileDialog(request).empty());
  ASSERT_EQ(GetRecordedFileDialogs().size(), 1u);
  EXPECT_FALSE(GetRecordedFileDialogs()[0].scripted);
}

TEST(DrawnFileDialogStart, TypedNamesResolveAgainstTheFolder) {
  const struct {
    const char* folder;
    const char* typed;
    const char* path;
  } cases[] = {
      {"/data", "x.txt", "/data/x.txt"}, {"/data", "/tmp/y", "/tmp/y"},   {"/data", "../z", "/z"},
      {"/data", "sub/", "/data/sub"},    {"/data/", "./a/./b", "/data/a/b"}, {"/", "..", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveTypedPath(c.folder, c.typed), c.path) << c.typed;
}

// Each case types its keys into a fresh dialog (Return opens, Escape
// cancels) and expects the chosen file, the beeps for names that lead
// nowhere, and where the standard-file folder is left.
TEST_F(DrawnFileDialog, TypedNamesOpenFilesAndFolders) {
  const struct {
    FileDialogKind kind;
    std::string keys;
    std::string chosen;  // relative to the folder; empty for none
    int beeps;
    std::string leftIn;
  } cases[] = {
      {FileDialogKind::kGetFile, "a.txt\r", "a.txt", 0, ""},
      {FileDialogKind::kGetFile, "sub\rb.txt\r", "sub/b.txt", 0, "sub"},
      {FileDialogKind::kGetFile, folder + "/sub/b.txt\r", "sub/b.txt", 0, "sub"},
      {FileDialogKind::kGetFile, "missing.txt\r\x1b", "", 1, ""},
      {FileDialogKind::kGetFile, "sub\r\x1b", "", 0, "sub"},
      {FileDialogKind::kGetFiles, "sub/../a.txt\r", "a.txt", 0, ""},
      {FileDialogKind::kPutFile, "new.txt\r", "new.txt", 0, ""},
      {FileDialogKind::kPutFile, "nowhere/new.txt\r\x1b", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SetStandardFileFolder(folder);
    ClearRecordedAlerts();
    Type(c.keys);
    FileDialogRequest request;
    request.kind = c.kind;
    const std::vector<FSSpec> chosen = RunFileDialog(request);
    if (c.chosen.empty()) {
      EXPECT_TRUE(chosen.empty());
    } else {
      ASSERT_EQ(chosen.size(), 1u);
      EXPECT_EQ(chosen[0].path, folder + "/" + c.chosen);
    }
    EXPECT_EQ(Beeps(), c.beeps);
    EXPECT_EQ(GetStandardFileFolder(), c.leftIn.empty() ? folder : folder + "/" + c.leftIn);
    EXPECT_FALSE(EventAvail(everyEvent, nullptr));
  }
  // The suggested name stands in the field of a save dialog.
  Type("\r");
  FileDialogRequest save;
  save.kind = FileDialogKind::kPutFile;
  save.suggestedName = "suggested.txt";
  const std::vector<FSSpec> saved = RunFileDialog(save);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].path, folder + "/suggested.txt");
}

// The name field takes a whole path as long as the system takes one: a
// file of a 250-character name two folders down, its path typed whole
// (well past 255 characters), opens. A path with a name past a name's
// limit (255 bytes) is no file there: the error alert says so in words
// (bad name, -37), not a beep, and the dialog waits for another; so is a
// path past the system's limit (4,095 bytes; judged here from the path
// alone, not typed key by key).
TEST_F(DrawnFileDialog, TheNameFieldTakesAWholePathUpToTheSystemsLimit) {
  const std::string deep = folder + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  std::filesystem::create_directories(deep);
  const std::string file = deep + "/" + std::string(244, 'f') + ".fasta";
  std::ofstream(file) << ">f\nACGT\n";
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  ASSERT_GT(file.size(), 500u);
  const struct {
    std::string keys;
    bool chosen;
    int refusals;  // error alerts
  } cases[] = {
      {file + "\r", true, 0},
      {folder + "/" + std::string(256, 'n') + "\r\x1b", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    SetStandardFileFolder(folder);
    ClearRecordedAlerts();
    Type(c.keys);
    const std::vector<FSSpec> chosen = RunFileDialog(FileDialogRequest{});
    EXPECT_EQ(chosen.size(), c.chosen ? 1u : 0u);
    if (c.chosen && !chosen.empty()) {
      EXPECT_EQ(chosen[0].path, file);
    }
    EXPECT_EQ(Beeps(), 0);
    int refusals = 0;
    for (const RecordedAlert& alert : GetRecordedAlerts()) {
      if (alert.kind == RecordedAlert::kBeep) continue;
      ++refusals;
      EXPECT_EQ(alert.id, kErrorAlertID);
      EXPECT_EQ(alert.params[0], "-37");
    }
    EXPECT_EQ(refusals, c.refusals);
    EXPECT_FALSE(EventAvail(everyEvent, nullptr));
  }
  EXPECT_FALSE(PathTooLongWords(file));
  const std::string longest(PATH_MAX - 1, '/'), tooLong = longest + "p";
  EXPECT_FALSE(PathTooLongWords(longest));
  EXPECT_TRUE(PathTooLongWords(tooLong));
}

// A double click on an entry opens it: the folder 'sub/' (the first entry,
// folders before files), then its file.
TEST_F(DrawnFileDialog, DoubleClickedEntriesOpen) {
  const Rect frame = FileDialogFrame(TFileDialogView::kStandardHeight);
  const Rect list = FileDialogItemFrame(kFileEntriesListID);
  const Point firstRow{int16_t(frame.top + list.top + 6), int16_t(frame.left + list.left + 20)};
  for (uint32_t when : {100u, 110u, 300u, 310u}) {
    PostEventRecord(Mouse(mouseDown, firstRow, when));
    PostEventRecord(Mouse(mouseUp, firstRow, when));
  }
  FileDialogRequest request;
  const std::vector<FSSpec> chosen = RunFileDialog(request);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].path, folder + "/sub/b.txt");
}

// A folder's list is drawn whole in its box over the list before it: from a
// folder of eight entries, opening its sub-folder of seven leaves the
// eighth row white; the box keeps its white ground and frame whatever it
// holds; a folder of more entries than the box shows scrolls inside it,
// nothing drawn below the box.
TEST_F(DrawnFileDialog, AFolderIsListedWholeInItsBox) {
  for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"})
    std::ofstream(folder + "/" + name) << "x";
  for (const char* name : {"h.txt", "i.txt", "j.txt", "k.txt", "l.txt"})
    std::ofstream(folder + "/sub/" + name) << "x";
  std::filesystem::create_directory(folder + "/sub/many");
  for (int i = 0; i < 14; ++i) std::ofstream(folder + "/sub/many/n" + std::to_string(i) + ".txt") << "x";
  auto [owner, view] = OpenDialog();
  TWindow* window = owner.get();
  auto* list = view->FindSubViewAs<TFileEntriesView>(kFileEntriesListID);
  ASSERT_EQ(list->fEntries.size(), 8u);
  const PixMap& pm = window->GetGrafPort()->portBits;
  const Rect box = FileDialogItemFrame(kFileEntriesListID);
  // The black pixels from v `top` to `bottom` left of the scroll bar: of
  // the list's rows `first` to `last` (from 1), and of the band between the
  // box and the name field; and of the frame around the box.
  auto ink = [&](int32_t top, int32_t bottom) {
    int32_t n = 0;
    for (int32_t v = top; v < bottom; ++v)
      for (int32_t h = box.left; h < box.right - 16; ++h)
        n += (pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] & 0xFFFFFF) == 0;
    return n;
  };
  auto inkOfRows = [&](int16_t first, int16_t last) { return ink(box.top + 16 * (first - 1), box.top + 16 * last); };
  const Rect field = FileDialogItemFrame(kFileNameFieldID);
  auto framed = [&] {
    for (int32_t h = box.left - 1; h <= box.right; ++h)
      for (int32_t v : {box.top - 1, int32_t(box.bottom)})
        if ((pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] & 0xFFFFFF) != 0) return false;
    return true;
  };
  EXPECT_GT(inkOfRows(8, 8), 0);
  EXPECT_TRUE(framed());
  view->EntryClicked(0, true);  // a double click on "sub/"
  window->UpdateNow();
  ASSERT_EQ(list->fEntries.size(), 7u);
  EXPECT_GT(inkOfRows(7, 7), 0);
  EXPECT_EQ(inkOfRows(8, 10), 0);
  EXPECT_TRUE(framed());
  view->ShowFolder(folder + "/sub/many");
  window->UpdateNow();
  ASSERT_EQ(list->fEntries.size(), 14u);
  EXPECT_GT(inkOfRows(10, 10), 0);
  EXPECT_EQ(ink(box.bottom + 1, field.top), 0);
  EXPECT_TRUE(framed());
  auto* scroller = dynamic_cast<TScroller*>(list->GetSuperView());
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(scroller->GetScrollLimit().v, 16 * (14 - 10));
}

// The folder's line shows a path wider than itself as an ellipsis and the
// longest end of the path that fits after it, the folder's own name in
// view; the end starts on a whole character (é is two bytes, the cut falling
// between them for some of the ends); a folder that fits is shown whole.
TEST_F(DrawnFileDialog, ALongFolderPathShowsItsEndAfterAnEllipsis) {
  auto [owner, view] = OpenDialog();
  auto* line = view->FindSubViewAs<TStaticText>(kFileFolderTextID);
  ASSERT_NE(line, nullptr);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(owner->GetGrafPort());
  TextFont(line->fFont);
  TextSize(line->fSize);
  TextFace(line->fFace);
  const auto widthOf = [](const std::string& t) { return TextWidth(t.data(), 0, int16_t(t.size())); };
  const int32_t width = line->GetFrame().Width();
  std::string accents;
  for (int i = 0; i < 90; ++i) accents += "\xC3\xA9";
  const std::string ascii = std::string(70, 'a') + "/" + std::string(70, 'b') + "/the folder's own name";
  for (const std::string& below : {ascii, accents, accents + "a", accents + "ab", accents + "abc"}) {
    const std::string path = folder + "/" + below;
    SCOPED_TRACE(path);
    std::filesystem::create_directories(path);
    view->ShowFolder(path);
    const std::string shown = line->GetText();
    ASSERT_GT(shown.size(), 1u);
    EXPECT_EQ(uint8_t(shown[0]), 0xC9);
    EXPECT_NE(uint8_t(shown[1]) & 0xC0, 0x80);
    const std::string end = shown.substr(1);
    ASSERT_LT(end.size(), path.size());
    EXPECT_EQ(path.substr(path.size() - end.size()), end);
    EXPECT_LE(widthOf(shown), width);
    // One whole character more would not fit.
    size_t more = path.size() - end.size() - 1;
    while (more > 0 && (uint8_t(path[more]) & 0xC0) == 0x80) --more;
    EXPECT_GT(widthOf(shown.substr(0, 1) + path.substr(more)), width);
  }
  view->ShowFolder(folder + "/sub");
  EXPECT_EQ(line->GetText(), folder + "/sub");
  SetPort(saved);
}

// The entries list the sub-folders, then the files the request offers: a
// file without a stored type counts as its extension's type in the
// installed file-type table, else as text, so that sequence files of any
// name are offered for an import and export files for Open Export File.
TEST_F(DrawnFileDialog, FilesWithoutAStoredTypeAreListedByTheirExtensionElseAsText) {
  static constexpr FileTypeEntry kTable[] = {
      {FourCharCode("TEXT"), "txt", ""}, {FourCharCode("OVEX"), "ovx", ""}, {FourCharCode("DNA "), "dna", ""}, {0, "", ""}};
  gFileTypeTable = kTable;
  for (const char* name : {"seq1m.fasta", "seq600.txt", "notes.txt", "gene.DNA", "sample.ovx"})
    std::ofstream(folder + "/" + name) << ">s\nACGT\n";
  const struct {
    std::vector<OSType> types;
    std::vector<std::string> entries;
  } cases[] = {
      {{FourCharCode("DNA "), FourCharCode("TEXT"), FourCharCode("NRV1"), FourCharCode("NRVI")},
       {"sub/", "a.txt", "gene.DNA", "notes.txt", "seq1m.fasta", "seq600.txt"}},
      {{FourCharCode("OVEX")}, {"sub/", "sample.ovx"}},
      {{}, {"sub/", "a.txt", "gene.DNA", "notes.txt", "sample.ovx", "seq1m.fasta", "seq600.txt"}},
  };
  for (const auto& c : cases) {
    auto* window = new TWindow;
    window->IWindow(nullptr, "Open", FileDialogFrame(TFileDialogView::kStandardHeight));
    auto* view = new TFileDialogView;
    view->IView(nullptr, window, 0x646C6F67, {0, 0, TFileDialogView::kStandardHeight, TFileDialogView::kWidth});
    FileDialogRequest request;
    request.types = c.types;
    view->IFileDialogView(request);
    auto* list = view->FindSubViewAs<TFileEntriesView>(kFileEntriesListID);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->fEntries, c.entries) << c.types.size() << " types";
    window->Free();
  }
}

}  // namespace
