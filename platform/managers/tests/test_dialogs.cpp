#include "ManagerTestKit.h"

#include "platform/managers/Dialogs.h"
#include "platform/managers/Menus.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Item {
  uint8_t type;
  Rect rect;
  std::string data;
};

void Put16(std::vector<uint8_t>& b, int32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

std::vector<uint8_t> ItemList(const std::vector<Item>& items) {
  std::vector<uint8_t> b;
  Put16(b, int32_t(items.size()) - 1);
  for (const Item& item : items) {
    b.insert(b.end(), {0, 0, 0, 0});
    for (int16_t v : {item.rect.top, item.rect.left, item.rect.bottom, item.rect.right}) Put16(b, v);
    b.push_back(item.type);
    b.push_back(uint8_t(item.data.size()));
    b.insert(b.end(), item.data.begin(), item.data.end());
    if (item.data.size() & 1) b.push_back(0);
  }
  return b;
}

// OK, Cancel, a text with a parameter, a check box and a disabled text.
const std::vector<Item> kItems = {
    {ctrlItem + btnCtrl, {70, 190, 90, 260}, "OK"},
    {ctrlItem + btnCtrl, {70, 100, 90, 170}, "Cancel"},
    {statText, {10, 10, 40, 260}, "Delete ^0?"},
    {ctrlItem + chkCtrl, {45, 10, 61, 150}, "Keep a copy"},
    {statText + itemDisable, {95, 10, 110, 100}, "note"},
};

std::vector<uint8_t> DialogResource(const Rect& bounds, int16_t procID, int16_t itemsID, const std::string& title) {
  std::vector<uint8_t> b;
  for (int16_t v : {bounds.top, bounds.left, bounds.bottom, bounds.right}) Put16(b, v);
  Put16(b, procID);
  b.insert(b.end(), {1, 0, 0, 0, 0, 0, 0, 0});
  Put16(b, itemsID);
  b.push_back(uint8_t(title.size()));
  b.insert(b.end(), title.begin(), title.end());
  return b;
}

// 'DLOG' 500 over 'DITL' 500 (the items above); removed after the test.
class DialogResources : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBuiltInResource(FourCharCode("DITL"), 500, "", ItemList(kItems));
    RegisterBuiltInResource(FourCharCode("DLOG"), 500, "",
                            DialogResource(Rect{200, 300, 320, 580}, movableDBoxProc, 500, "Delete"));
  }
  void TearDown() override {
    for (OSType type : {FourCharCode("DITL"), FourCharCode("DLOG"), FourCharCode("ALRT")})
      for (int16_t id : {500, 501, 502, 503, 504}) RemoveBuiltInResource(type, id);
  }
};

// Runs the front dialog modally and answers the item.
int16_t RunModal(ModalFilterProcPtr filter = nullptr) {
  int16_t item = -1;
  ModalDialog(filter, &item);
  return item;
}

Point ItemPoint(DialogPtr d, int16_t item) {
  Rect r;
  GetDialogItem(d, item, nullptr, nullptr, &r);
  return Point{int16_t(d->place.v + (r.top + r.bottom) / 2), int16_t(d->place.h + (r.left + r.right) / 2)};
}

void Key(char ch, uint16_t modifiers = 0) {
  Offscreen().Post(EventRecord{keyDown, uint8_t(ch), 1, Point{}, modifiers});
}

void Click(Point press, Point release) {
  Offscreen().MoveMouse(press);
  Offscreen().Post(EventRecord{mouseDown, 0, 1, press, 0});
  Offscreen().Post(EventRecord{mouseUp, 0, 1, release, 0});
}

bool gFilterSawNull = false;
bool AnswerSeven(DialogPtr, EventRecord* event, int16_t* item) {
  if (event->what == nullEvent) gFilterSawNull = true;
  if (event->what != keyDown || (event->message & charCodeMask) != 'x') return false;
  *item = 7;
  return true;
}

TEST_F(DialogResources, AModalDialogAnswersTheItemChosenAndCancelWhenNobodyAnswers) {
  DialogPtr d = GetNewDialog(500, nullptr, InFront());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CountDITL(d), 5);
  EXPECT_EQ(d->title, "Delete");
  EXPECT_EQ(FrontWindow(), d);
  int16_t type;
  ControlHandle control;
  GetDialogItem(d, 4, &type, &control, nullptr);
  EXPECT_EQ(type, ctrlItem + chkCtrl);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->procID, checkBoxProc);
  GetDialogItem(d, 3, &type, &control, nullptr);
  EXPECT_EQ(control, nullptr);

  struct Case {
    const char* what;
    void (*user)(DialogPtr);
    int16_t answer;
  };
  const Case cases[] = {
      {"nothing in the queue", [](DialogPtr) {}, 2},
      {"a click on OK", [](DialogPtr d) { Click(ItemPoint(d, 1), ItemPoint(d, 1)); }, 1},
      {"a click on Cancel released on OK", [](DialogPtr d) { Click(ItemPoint(d, 2), ItemPoint(d, 1)); }, 2},
      {"a click on the check box", [](DialogPtr d) { Click(ItemPoint(d, 4), ItemPoint(d, 4)); }, 4},
      {"a click on the disabled text", [](DialogPtr d) { Click(ItemPoint(d, 5), ItemPoint(d, 5)); }, 2},
      {"Return", [](DialogPtr) { Key(13); }, 1},
      {"Escape", [](DialogPtr) { Key(27); }, 2},
      {"command-period", [](DialogPtr) { Key('.', cmdKey); }, 2},
      {"a plain period", [](DialogPtr) { Key('.'); }, 2},
  };
  for (const Case& c : cases) {
    c.user(d);
    EXPECT_EQ(RunModal(), c.answer) << c.what;
  }
  SetDialogCancelItem(d, 4);
  EXPECT_EQ(RunModal(), 4) << "the cancel item set";
  SetDialogDefaultItem(d, 2);
  Key(3);
  EXPECT_EQ(RunModal(), 2) << "Enter chooses the default item set";
  // The filter sees the events first, and the null event of a dry queue.
  Key('x');
  EXPECT_EQ(RunModal(AnswerSeven), 7);
  gFilterSawNull = false;
  EXPECT_EQ(RunModal(AnswerSeven), 4);
  EXPECT_TRUE(gFilterSawNull);
  DisposeDialog(d);
  EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(DialogResources, DamagedItemListsAndMissingResourcesAreRefused) {
  EXPECT_EQ(GetNewDialog(501, nullptr, InFront()), nullptr) << "no such dialog";
  RegisterBuiltInResource(FourCharCode("DLOG"), 501, "", DialogResource(Rect{0, 0, 50, 50}, dBoxProc, 501, ""));
  EXPECT_EQ(GetNewDialog(501, nullptr, InFront()), nullptr) << "no item list";
  const std::vector<uint8_t> whole = ItemList(kItems);
  std::vector<std::vector<uint8_t>> damaged;
  for (size_t cut : {size_t(1), size_t(10), whole.size() - 1}) damaged.emplace_back(whole.begin(), whole.begin() + long(cut));
  std::vector<uint8_t> tooMany = whole;
  tooMany[1] = 40;  // 41 items in the bytes of 5
  damaged.push_back(tooMany);
  damaged.push_back(ItemList({{ctrlItem + resCtrl, {0, 0, 20, 20}, "abc"}}));  // a 'CNTL' id of 3 bytes
  damaged.push_back(ItemList({{ctrlItem + resCtrl, {0, 0, 20, 20}, std::string("\x01\xF4", 2)}}));  // no 'CNTL' 500
  for (const auto& bytes : damaged) {
    RegisterBuiltInResource(FourCharCode("DITL"), 501, "", bytes);
    EXPECT_EQ(GetNewDialog(501, nullptr, InFront()), nullptr) << bytes.size() << " bytes";
  }
  EXPECT_EQ(GetWindowList(), nullptr) << "nothing is left behind";
}

// The pixels of a window's content.
std::vector<uint32_t> ContentPixels(WindowPtr w) { return std::vector<uint32_t>(w->pixels.begin(), w->pixels.end()); }

TEST_F(DialogResources, AlertsAreDrawnWithTheirParameterTexts) {
  // The alert's text with ^0 draws as the same text written out.
  std::vector<Item> literal = kItems;
  literal[2].data = "Delete Primer 7?";
  RegisterBuiltInResource(FourCharCode("DITL"), 502, "", ItemList(literal));
  ParamText(P(Pas("Primer 7")));
  const Rect bounds{100, 100, 220, 380};
  DialogPtr withParam = NewDialogFromItems(nullptr, &bounds, nullptr, true, dBoxProc, InFront(), false, 0, ItemList(kItems));
  DialogPtr written = NewDialogFromItems(nullptr, &bounds, nullptr, true, dBoxProc, InFront(), false, 0, ItemList(literal));
  DrawDialog(withParam);
  DrawDialog(written);
  EXPECT_EQ(ContentPixels(withParam), ContentPixels(written));
  ParamText(P(Pas("Primer 8")));
  DrawDialog(withParam);
  EXPECT_NE(ContentPixels(withParam), ContentPixels(written));
  DisposeDialog(withParam);
  DisposeDialog(written);

  // An alert shown by the drawn presenter: nobody answers, so it is
  // cancelled, and it leaves no window behind.
  std::vector<uint8_t> alert;
  for (int16_t v : {100, 100, 220, 380, 500, 0}) Put16(alert, v);
  RegisterBuiltInResource(FourCharCode("ALRT"), 500, "", alert);
  DrawnAlertPresenter presenter;
  SetAlertPresenter(&presenter);
  EXPECT_EQ(ShowAlert(500, P(Pas("Primer 9"))), 2);
  Key(13);
  EXPECT_EQ(Alert(500), 1);
  SetAlertPresenter(nullptr);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(GetWindowList(), nullptr);
  // Without a person at the display the start-up keeps alerts recorded.
  StartDrawnManagers();
  EXPECT_EQ(GetAlertPresenter(), nullptr);
}

// An alert shown after the program waited on another program (a paste's
// transfer) takes no key or click given during that wait: the person had
// not seen it. Nobody answering, it is cancelled. A Return given before or
// after the wait answers it, and so does one typed ahead when there was no
// wait, or when the program took a key of its own after the wait.
TEST_F(DialogResources, AnAlertTakesNoKeyOrClickGivenWhileTheProgramWaitedOnAnotherProgram) {
  std::vector<uint8_t> alert;
  for (int16_t v : {100, 100, 220, 380, 500, 0}) Put16(alert, v);
  RegisterBuiltInResource(FourCharCode("ALRT"), 500, "", alert);
  DrawnAlertPresenter presenter;
  SetAlertPresenter(&presenter);
  const auto key = [](char ch, uint32_t when) { Offscreen().Post(EventRecord{keyDown, uint8_t(ch), when, Point{}, 0}); };
  // The wait: ticks 1000 to 1180.
  constexpr uint32_t kFrom = 1000, kTo = 1180;
  const struct {
    const char* what;
    bool waited, tookAKey;
    int16_t given;  // 13: Return, 1: a click on OK
    uint32_t when;
    int16_t answer;
  } cases[] = {
      {"a Return typed ahead, no wait", false, false, 13, 1060, 1},
      {"a Return given while the program waited", true, false, 13, 1060, 2},
      {"a click on OK given while the program waited", true, false, 1, 1060, 2},
      {"a Return given before the wait", true, false, 13, kFrom - 1, 1},
      {"a Return given after the wait", true, false, 13, kTo + 1, 1},
      {"a Return given after the program took a key", true, true, 13, 1060, 1},
  };
  for (const auto& c : cases) {
    if (c.waited) NoteWaitOnOtherProgram(kFrom, kTo);
    if (c.tookAKey) {
      key('x', kTo + 1);
      EventRecord taken;
      ASSERT_TRUE(GetNextEvent(everyEvent, &taken)) << c.what;
    }
    if (c.given == 13) {
      key(13, c.when);
    } else {
      Offscreen().Post(EventRecord{mouseDown, 0, c.when, Point{175, 295}, 0});
      Offscreen().Post(EventRecord{mouseUp, 0, c.when, Point{175, 295}, 0});
    }
    EXPECT_EQ(Alert(500), c.answer) << c.what;
    FlushEvents(everyEvent);
  }
  SetAlertPresenter(nullptr);
}

// With a person at the display the start-up's drawn presenter sounds each
// beep as the display's bell, whatever its length; without one, as before
// the start-up, beeps are recorded and ring nothing.
TEST(DrawnAlerts, ABeepRingsTheBellOfTheDisplayAPersonIsAt) {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  StartDrawnManagers();
  SysBeep(7);
  display->SetInteractive(true);
  StartDrawnManagers();
  SysBeep(7);
  SysBeep(1);
  EXPECT_EQ(display->BellCount(), 2);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].kind, RecordedAlert::kBeep);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 7);
}

// The null events an alert's loop took while it waited, and when it began.
int gAlertWakes = 0;
uint32_t gAlertSince = 0;
// Answers OK once the alert has waited 12 ticks.
bool AnswerAfterTwelveTicks(DialogPtr, EventRecord* event, int16_t* item) {
  if (event->what != nullEvent) return false;
  ++gAlertWakes;
  if (TickCount() - gAlertSince < 12) return false;
  *item = 1;
  return true;
}

// An alert waiting for a person's answer while a call arrives for a wait
// source the program's loop serves (the bus): the alert's loop wakes only
// every wait's time, not at once again and again, and what arrived waits
// for the loop's turn.
TEST_F(DialogResources, AnAlertWaitsAtRestWhileInputWaitsForTheProgramsLoop) {
  struct LoopServed : WaitSource {
    int fds[2] = {-1, -1};
    int WaitDescriptor() override { return fds[0]; }
    bool Serve() override {
      char c;
      return ::read(fds[0], &c, 1) == 1;
    }
  } bus;
  ASSERT_EQ(::pipe2(bus.fds, O_NONBLOCK | O_CLOEXEC), 0);
  ASSERT_EQ(::write(bus.fds[1], "x", 1), 1);
  AddWaitSource(&bus);
  std::vector<uint8_t> alert;
  for (int16_t v : {100, 100, 220, 380, 500, 0}) Put16(alert, v);
  RegisterBuiltInResource(FourCharCode("ALRT"), 500, "", alert);
  Offscreen().SetInteractive(true);
  DrawnAlertPresenter presenter;
  SetAlertPresenter(&presenter);
  SetAlertFilter(AnswerAfterTwelveTicks);
  gAlertWakes = 0;
  gAlertSince = TickCount();
  EXPECT_EQ(Alert(500), 1);
  EXPECT_LE(gAlertWakes, 4) << "12 ticks in waits of 6";
  SetAlertFilter(nullptr);
  SetAlertPresenter(nullptr);
  EXPECT_TRUE(ServeWaitSources()) << "the call waited for the loop";
  RemoveWaitSource(&bus);
  ::close(bus.fds[0]);
  ::close(bus.fds[1]);
}

// What the drawn presenter showed: the dialog's pixels once drawn, and the
// answer of its first event.
std::vector<uint32_t> gShownPixels;
bool LookAtTheAlert(DialogPtr d, EventRecord*, int16_t*) {
  if (gShownPixels.empty()) {
    DrawDialog(d);
    gShownPixels = ContentPixels(d);
  }
  return false;
}

// An alert the resources do not hold, hold without its item list or hold
// damaged still says what it has to say: a plain message of its parameter
// texts that say something (in order), or a line naming it when none does,
// with an OK button that Return answers; nothing is left behind.
TEST_F(DialogResources, AnAlertTheResourcesLackShowsAsAPlainMessage) {
  std::vector<uint8_t> withoutItems;
  for (int16_t v : {100, 100, 220, 380, 509, 0}) Put16(withoutItems, v);
  RegisterBuiltInResource(FourCharCode("ALRT"), 501, "", withoutItems);
  RegisterBuiltInResource(FourCharCode("ALRT"), 502, "", {0, 100, 0});
  // What a person should see, drawn from items written out.
  auto expected = [](const std::string& text) {
    DialogPtr d = NewDialogFromItems(nullptr, &kPlainMessageBounds, nullptr, true, dBoxProc, InFront(), false, 0,
                                     ItemList({{ctrlItem + btnCtrl, kPlainMessageOK, "OK"},
                                               {statText, kPlainMessageText, text}}));
    DrawDialog(d);
    std::vector<uint32_t> pixels = ContentPixels(d);
    DisposeDialog(d);
    return pixels;
  };
  DrawnAlertPresenter presenter;
  SetAlertPresenter(&presenter);
  SetAlertFilter(LookAtTheAlert);
  for (int16_t id : {503, 501, 502}) {
    gShownPixels.clear();
    ParamText(P(Pas("Primer 9")), nullptr, P(Pas("was not found.")));
    Key(13);
    EXPECT_EQ(Alert(id), 1) << id;
    EXPECT_EQ(gShownPixels, expected("Primer 9 was not found.")) << id;
    EXPECT_EQ(GetWindowList(), nullptr) << id;
  }
  gShownPixels.clear();
  ParamText(nullptr);
  EXPECT_EQ(Alert(503), 1) << "nobody answers: OK, the only item to choose";
  EXPECT_EQ(gShownPixels, expected("The program has message 503 for you, but its text is missing."));
  SetAlertFilter(nullptr);
  SetAlertPresenter(nullptr);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(GetWindowList(), nullptr);
}

// An alert's text holds its lines whole, whatever the names put in: it
// wraps at the words (a word wider than the line breaks at the line's end),
// and a text of more lines than its place grows by as many, the button
// keeping its place below it and the window growing with it; a window that
// would pass the screen's bottom rises, and only a text taller than the
// screen is cut there.
struct SeenAlert {
  Rect window, text, button;
  std::vector<uint32_t> pixels;
};
SeenAlert gSeenAlert;
bool MeasureTheAlert(DialogPtr d, EventRecord*, int16_t*) {
  gSeenAlert.window = WindowContentRect(d);
  GetDialogItem(d, 2, nullptr, nullptr, &gSeenAlert.text);
  GetDialogItem(d, 1, nullptr, nullptr, &gSeenAlert.button);
  DrawDialog(d);
  gSeenAlert.pixels = ContentPixels(d);
  return false;
}

TEST_F(DialogResources, AnAlertGrowsToHoldItsTextWhole) {
  RegisterBuiltInResource(FourCharCode("DITL"), 504, "",
                          ItemList({{ctrlItem + btnCtrl, {86, 290, 106, 360}, "OK"},
                                    {statText, {14, 20, 76, 360}, "The results of \"^0\" were stored as \"^1\"."}}));
  std::vector<uint8_t> alert;
  for (int16_t v : {180, 318, 300, 698, 504, 0}) Put16(alert, v);
  RegisterBuiltInResource(FourCharCode("ALRT"), 504, "", alert);
  std::string words;
  for (int i = 1; words.size() < 254; ++i) words += "word" + std::to_string(i) + " ";
  words.resize(254);
  const Rect screen = GetScreenBounds();
  const struct {
    std::string title, name;
    bool grows, cut;
  } cases[] = {
      {"DNA PCR 1", "probe.fasta (12-340)", false, false},
      {"DNA PCR 1", words + " (1278-1469)", true, false},
      {std::string(255, 'T'), std::string(254, 'W') + " (1278-1469)", true, false},
      {"DNA PCR 1", std::string(20000, 'W'), true, true},
  };
  DrawnAlertPresenter presenter;
  SetAlertPresenter(&presenter);
  SetAlertFilter(MeasureTheAlert);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    gSeenAlert = {};
    Key(13);
    EXPECT_EQ(ShowAlert(504, {c.title, c.name}), 1);
    const SeenAlert seen = gSeenAlert;
    // The lines the text is drawn in, in its font: the last one holds ink
    // unless the text is cut.
    TextFont(systemFont);
    TextSize(12);
    FontInfo info;
    GetFontInfo(&info);
    const int16_t line = int16_t(info.ascent + info.descent + info.leading);
    const std::string text = "The results of \"" + c.title + "\" were stored as \"" + c.name + "\".";
    const int32_t lines = int32_t(WrapText(text, int16_t(seen.text.right - seen.text.left)).size());
    const int32_t height = seen.text.bottom - seen.text.top;
    const int32_t growth = (seen.window.bottom - seen.window.top) - 120;
    EXPECT_EQ(growth > 0, c.grows);
    EXPECT_EQ(height, 62 + growth);
    EXPECT_EQ(seen.button.top - seen.text.bottom, 10) << "the button stays below the text";
    EXPECT_GE(seen.window.top, screen.top + kMenuBarHeight);
    EXPECT_LE(seen.window.bottom, screen.bottom);
    EXPECT_EQ(height < lines * line, c.cut);
    if (!c.cut) {
      EXPECT_TRUE(!c.grows || height == lines * line) << "grown by the lines it needs, no more";
      const int32_t width = seen.window.right - seen.window.left;
      int32_t ink = 0;
      for (int32_t v = seen.text.top + (lines - 1) * line; v < seen.text.top + lines * line; ++v)
        for (int32_t h = seen.text.left; h < seen.text.right; ++h) ink += (seen.pixels[size_t(v * width + h)] & 0xFFFFFF) == 0;
      EXPECT_GT(ink, 0) << "the last line is drawn";
    }
  }
  SetAlertFilter(nullptr);
  SetAlertPresenter(nullptr);
  EXPECT_EQ(GetWindowList(), nullptr);
}

// The screen a person looks at: two document windows with text, a menu
// pulled down from the bar and a dialog in front. Written by the test
// below to $AMPLI_TEST_TMP/screen-windows-menu-dialog.png (the copy in
// docs/screens/ was made by this test and looked at once: the desktop, the
// menu bar with "File" pulled down (a check mark, a dimmed item, a
// separator, key equivalents), both document windows with inactive
// captions and their titles, and the active dialog with its parameter text,
// check box and default button in front of everything).
TEST_F(DialogResources, TheComposedScreenShowsWindowsAMenuAndADialog) {
  MenuHandle file = NewMenu(128, P(Pas("File")));
  AppendMenu(file, P(Pas("New/N;Open.../O;(Save;-;Quit/Q")));
  CheckItem(file, 2, true);
  MenuHandle edit = NewMenu(129, P(Pas("Edit")));
  AppendMenu(edit, P(Pas("Undo/Z;Cut/X;Copy/C;Paste/V")));
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  WindowPtr back = MakeWindow(Rect{80, 160, 420, 640}, documentProc, "Primer list");
  WindowPtr front = MakeWindow(Rect{380, 300, 720, 900}, documentProc, "Sequence editor");
  for (WindowPtr w : {back, front}) {
    SetPort(w);
    EraseRect(&w->portRect);
    TextFont(monaco);
    TextSize(12);
    for (int16_t line = 0; line < 12; ++line) {
      MoveTo(10, int16_t(20 + line * 16));
      const std::string text = Pas(w == back ? "ACGTTGCA  Tm 59.8  GC 50%" : "ATGGCCAAGCTTGGATCCGAATTC");
      DrawString(P(text));
    }
  }
  ParamText(P(Pas("Primer 7")));
  DialogPtr d = GetNewDialog(500, nullptr, InFront());
  ASSERT_NE(d, nullptr);
  DrawDialog(d);
  // Held on "File" for a few ticks: the picture is taken while it is open.
  const char* dir = std::getenv("AMPLI_TEST_TMP");
  const std::string path = std::string(dir ? dir : "/tmp") + "/screen-windows-menu-dialog.png";
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const Rect title = MenuTitleRect(128);
  const Point press{8, int16_t(title.left + 5)};
  PressAt(press);
  OSErr written = 1;
  uint32_t now = 0;
  SetTickSource([&]() {
    if (++now == 3) {
      written = WriteScreenPNG(path);
      ReleaseAt(press);
    }
    return now;
  });
  EXPECT_EQ(MenuSelect(press), 0);
  SetTickSource(nullptr);
  // Each caption shows its title: pixels of the caption's text colour.
  for (WindowPtr w : {back, front}) {
    int32_t text = 0;
    const Rect content = WindowContentRect(w);
    for (int16_t v = int16_t(content.top - kCaptionHeight); v < content.top; ++v)
      for (int16_t h = content.left; h < content.left + 100; ++h) text += ScreenPixel(h, v) == 0xC0C0C0;
    EXPECT_GT(text, 20) << w->title;
  }
  EXPECT_EQ(written, noErr);
  EXPECT_TRUE(std::filesystem::file_size(path) > 0);
}

}  // namespace
