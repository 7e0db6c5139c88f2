// The program's menu bar, as its start-up builds it from the menus'
// description: every command the program offers has its one item, the
// items are enabled by the objects that handle them (no document, a DNA
// PCR document, a text document, a batch), and choices made in the drawn
// bar or by key run their commands; the Windows and Font menus are filled
// by the program.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/TextDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/WindowBase.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MenuResources.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/Menus.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The batch made last.
TBatchPCRDocument* LastBatch(TAmpliScribeApplication& app) {
  for (ArrayIndex i = app.GetDocumentCount(); i >= 1; --i)
    if (auto* batch = dynamic_cast<TBatchPCRDocument*>(app.DocumentAt(i))) return batch;
  return nullptr;
}

// The program started; a batch of one sequence file made on demand.
struct MenuBar : StartedProgram {
  TempDir files;

  TBatchPCRDocument* NewBatchOfOne() {
    std::ofstream(files.File("one.txt")) << ">one\n" << DesignTemplate(300) << "\n";
    app->OpenNewForCommand(10008);
    TBatchPCRDocument* batch = LastBatch(*app);
    if (batch) batch->AddMembersForFiles({MakeFSSpec(files.File("one.txt"))});
    return batch;
  }

  // Whether the item of `command` is enabled once the menus are set up for
  // the front window's target chain.
  bool Enabled(CommandNumber command) {
    app->SetupTheMenus();
    return app->GetMenuBar().IsEnabled(command);
  }
  const Menu& MenuOf(int16_t id) {
    const Menu* menu = FindMenu(app->GetMenuBar(), id);
    EXPECT_NE(menu, nullptr) << id;
    static const Menu none;
    return menu ? *menu : none;
  }
};

// Presses on a menu's title in the drawn bar and lets go over item `n`.
void Choose(int16_t menuID, int16_t n) {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  const Rect title = MenuTitleRect(menuID);
  ASSERT_FALSE(EmptyRect(&title)) << menuID;
  const Point press{8, int16_t(title.left + 4)};
  const Point release{int16_t(kMenuBarHeight + (n - 1) * kMenuItemHeight + 8), int16_t(title.left + 20)};
  display->MoveMouse(press);
  display->Post(EventRecord{mouseDown, 0, 1, press, 0});
  display->Post(EventRecord{mouseUp, 0, 1, release, 0});
}

// The place (1-based) of a command's item in its menu.
int16_t PlaceOf(const Menu& menu, CommandNumber command) {
  for (size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].command == command) return int16_t(i + 1);
  return 0;
}

// Every command the program's objects handle from a menu: the
// application's, the documents' and windows', the design documents',
// the sequence editor's, the batch's, the primer test's, the text
// document's and the print handler's.
std::vector<CommandNumber> OfferedCommands() {
  std::vector<CommandNumber> commands = {
      1,    20,   10200, 10202, 31,   30,   32,   33,   10201, 176,  177,  178,  201,  36,   // File, About
      101,  103,  104,   4400,  105,  106,  110,  4401, 35,                                  // Edit
      10001, 10002, 10003, 10004, 10005, 10012, 10016, 10013, 10006, 10008, 10015, 10017,  // New
      4002, 4003, 4004,  4500,                                                               // Sequence
      8009, 1994, 1992,  1991,  1990, 1993,                                                  // View
      8200, 8201, 4000,  4001,  8100, 8101, 1999,                                            // Options
      898,  899,  720,   708,   709,  710,  711,  761,  762,                                 // text
  };
  for (CommandNumber c = 8000; c <= 8006; ++c) commands.push_back(c);
  for (CommandNumber c = 701; c <= 707; ++c) commands.push_back(c);
  for (CommandNumber c = 721; c <= 727; ++c) commands.push_back(c);
  for (CommandNumber c : {809, 810, 812, 814, 818, 824, 836, 848, 872}) commands.push_back(c);
  return commands;
}

TEST_F(MenuBar, EveryOfferedCommandHasExactlyOneItem) {
  std::map<CommandNumber, int> count;
  const TMenuBar& bar = app->GetMenuBar();
  for (int32_t m = 0; m < bar.CountMenus(); ++m)
    for (const MenuItem& item : bar.MenuAt(m).items)
      if (!item.IsSeparator()) ++count[item.command];
  const std::vector<CommandNumber> offered = OfferedCommands();
  for (CommandNumber c : offered) EXPECT_EQ(count[c], 1) << c;
  // Nothing else but the program's own items (negative: the fonts).
  const std::set<CommandNumber> known(offered.begin(), offered.end());
  for (const auto& [command, n] : count) {
    if (command > 0) {
      EXPECT_TRUE(known.count(command)) << "an item no one handles: " << command;
    }
  }
  // Training wheels went at start-up, with the separator above it.
  EXPECT_EQ(count[kTrainingWheelsCommand], 0);
  EXPECT_FALSE(MenuOf(1).items.back().IsSeparator());
  // The bar's menus in order; the Font menu lists the fonts there are.
  std::vector<std::string> titles;
  for (int32_t m = 0; m < bar.CountMenus(); ++m) titles.push_back(bar.MenuAt(m).title);
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "New", "Sequence", "View", "Options", "Font", "Size",
                                              "Style", "Layout", "Windows", "Help"}));
  std::vector<std::string> fonts;
  for (const MenuItem& item : MenuOf(kFontMenuID).items) fonts.push_back(item.text);
  EXPECT_EQ(fonts, (std::vector<std::string>{"Chicago", "Geneva", "Monaco"}));
  // The registered sign of "TaqMan®" is the Mac Roman byte 0xA8.
  EXPECT_EQ(bar.GetCmdName(10012), "TaqMan\xA8 Probe");
}

// Which items are enabled: with no document; with a DNA PCR document whose
// sequence page is in front; with a text document; with a batch of one
// member.
TEST_F(MenuBar, ItemsAreEnabledByTheObjectsThatHandleThem) {
  enum State { kNone, kDNAPCR, kText, kBatch };
  struct Case {
    CommandNumber command;
    bool enabled[4];
  };
  const std::vector<Case> cases = {
      // The application's: always, or with the preference document (here).
      {10001, {true, true, true, true}},
      {10017, {true, true, true, true}},
      {4000, {true, true, true, true}},
      {4001, {true, true, true, true}},
      {1999, {true, true, true, true}},
      {10200, {true, true, true, true}},
      {8100, {true, true, true, true}},
      {8101, {true, true, true, true}},
      {1, {true, true, true, true}},
      {36, {true, true, true, true}},
      // No archive is open: its two windows are not offered.
      {20, {false, false, false, false}},
      {10202, {false, false, false, false}},
      // The design document's.
      {8000, {false, true, false, false}},
      {8006, {false, true, false, false}},
      {8200, {false, true, false, false}},
      {8201, {false, true, false, false}},
      {1994, {false, true, false, false}},
      {4002, {false, true, false, false}},
      {4500, {false, true, false, false}},
      {10201, {false, true, false, false}},
      {1992, {false, true, false, false}},
      // The tools over a batch's members.
      {4003, {false, true, false, true}},
      {4004, {false, true, false, true}},
      // A batch is never saved.
      {30, {false, false, false, false}},
      {32, {false, true, false, false}},
      // The text document's.
      {720, {false, false, true, false}},
      {722, {false, false, true, false}},
      {709, {false, false, true, false}},
      {702, {false, false, true, false}},
      {812, {false, false, true, false}},
      {898, {false, false, true, false}},
      {761, {false, false, true, false}},
      {762, {false, false, true, false}},
      {MenuItemCommand(kFontMenuID, 1), {false, false, true, false}},
      // Only a primer field with a selection trims.
      {4401, {false, false, false, false}},
  };
  auto check = [&](State state) {
    for (const Case& c : cases) EXPECT_EQ(Enabled(c.command), c.enabled[state]) << "state " << state << ": " << c.command;
  };
  check(kNone);

  app->OpenNewForCommand(10001);
  auto* design = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
  ASSERT_NE(design, nullptr);
  NameTemplateWithSite(*design->GetPCRResults(), DesignTemplate());
  design->SetAutoFind(false);
  check(kDNAPCR);
  // AutoFind on: the item says so and "Find Primers Now" goes.
  design->SetAutoFind(true);
  EXPECT_FALSE(Enabled(8201));
  EXPECT_EQ(app->GetMenuBar().GetCmdName(8200), "Turn AutoFind OFF");
  design->Close();

  gOrderText = NewHandle(4);
  std::memcpy(*gOrderText, "text", 4);
  app->OpenNewForCommand(10014);
  auto* text = dynamic_cast<TTEDocument*>(app->DocumentAt(app->GetDocumentCount()));
  ASSERT_NE(text, nullptr);
  check(kText);
  // The document's font is checked in the Font menu; justification 709.
  EXPECT_TRUE(app->GetMenuBar().FindItem(MenuItemCommand(kFontMenuID, 3))->checked);  // Monaco
  EXPECT_FALSE(app->GetMenuBar().FindItem(MenuItemCommand(kFontMenuID, 2))->checked);
  text->Close();

  TBatchPCRDocument* batch = NewBatchOfOne();
  ASSERT_NE(batch, nullptr);
  check(kBatch);
}

// Choices in the drawn bar run their commands: the memory monitor, a new
// DNA PCR document, the Windows menu's titles, the Font menu, and the
// batch's target tool, which asks with its dialog.
TEST_F(MenuBar, ChoicesInTheDrawnBarRunTheirCommands) {
  SetFreeMemFigure(500000);
  app->RunUntilIdle();
  const int32_t documents = int32_t(app->GetDocumentCount());
  Choose(4, PlaceOf(MenuOf(4), 10001));
  Choose(4, PlaceOf(MenuOf(4), 10001));
  app->RunUntilIdle();
  ASSERT_EQ(int32_t(app->GetDocumentCount()), documents + 2);
  TDocument* firstMade = app->DocumentAt(documents + 1);
  TDocument* secondMade = app->DocumentAt(documents + 2);
  ASSERT_TRUE(dynamic_cast<TDNAPCRDocument*>(firstMade) && dynamic_cast<TDNAPCRDocument*>(secondMade));
  ASSERT_GT(firstMade->CountWindows(), 0);
  const std::string firstTitle = firstMade->WindowAt(0)->GetTitle();
  const std::string secondTitle = secondMade->WindowAt(0)->GetTitle();
  EXPECT_NE(firstTitle, secondTitle);
  ASSERT_NE(app->FrontWindow(), nullptr);
  EXPECT_EQ(app->FrontWindow()->GetTitle(), secondTitle);

  // The Windows menu lists the shown windows, the front one checked;
  // choosing the first document's brings it forward.
  app->SetupTheMenus();
  std::vector<std::string> titles;
  for (const MenuItem& item : MenuOf(kWindowsMenuID).items) {
    titles.push_back(item.text);
    EXPECT_EQ(item.checked, item.text == secondTitle) << item.text;
  }
  const auto at = std::find(titles.begin(), titles.end(), firstTitle);
  ASSERT_NE(at, titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), secondTitle), titles.end());
  Choose(kWindowsMenuID, int16_t(at - titles.begin() + 1));
  app->RunUntilIdle();
  EXPECT_EQ(app->FrontWindow()->GetTitle(), firstTitle);

  // Options > Memory Monitor opens its window.
  Choose(7, PlaceOf(MenuOf(7), kMemoryMonitorCommand));
  app->RunUntilIdle();
  ASSERT_NE(app->FrontWindow(), nullptr);
  EXPECT_NE(app->FrontWindow()->FindSubView(FourCharCode("MEMV")), nullptr);
  app->FrontWindow()->Close();

  // A batch with a member: Sequence > Target Repeat asks with the target
  // dialog; a cancel changes nothing and closes it.
  TBatchPCRDocument* batch = NewBatchOfOne();
  ASSERT_NE(batch, nullptr);
  ClearRecordedDialogs();
  ScriptModalDialog([](TWindow&) { return kCancelItem; });
  Choose(6, PlaceOf(MenuOf(6), 4003));
  app->RunUntilIdle();
  ASSERT_EQ(GetRecordedDialogs().size(), 1u);
  EXPECT_TRUE(batch->IsMemberUnopened(1));
  EXPECT_TRUE(GetRecordedAlerts().empty());
  SetFreeMemFigure(0x7FFFFFFF);
}

// The text document's Font menu: choosing Geneva makes it the document's
// font, and the menu then checks it; a key equivalent reaches Bold; Style >
// Text Color… asks the colour picker.
TEST_F(MenuBar, TheFontMenuSetsTheTextDocumentsFont) {
  gOrderText = NewHandle(4);
  std::memcpy(*gOrderText, "text", 4);
  app->OpenNewForCommand(10014);
  auto* text = dynamic_cast<TTEDocument*>(app->DocumentAt(app->GetDocumentCount()));
  ASSERT_NE(text, nullptr);
  app->RunUntilIdle();
  Choose(kFontMenuID, 2);
  app->RunUntilIdle();
  EXPECT_EQ(PStrToString(text->GetTextStyle().fontName), "Geneva");
  app->SetupTheMenus();
  EXPECT_TRUE(app->GetMenuBar().FindItem(MenuItemCommand(kFontMenuID, 2))->checked);
  EXPECT_FALSE(app->GetMenuBar().FindItem(MenuItemCommand(kFontMenuID, 3))->checked);
  // Command-B: bold.
  PostEventRecord(EventRecord{keyDown, 'b', 0, {}, cmdKey});
  app->RunUntilIdle();
  EXPECT_EQ(text->GetTextStyle().face & 1, 1);
  const RGBColor green{0, 0x8000, 0};
  ScriptColorPicker([green](const ColorPickerRequest&) -> std::optional<RGBColor> { return green; });
  Choose(9, PlaceOf(MenuOf(9), 761));
  app->RunUntilIdle();
  EXPECT_EQ(text->GetTextStyle().textColor, green);
  text->Close();
}

// A design brought forward, by a click on its title bar or from the
// Windows menu, is selected: in front on the screen with the only lit title
// bar, the front window of the keys and the current document window; its
// page keys and its View menu's pages act on it, not on the design made
// last.
TEST_F(MenuBar, ADesignBroughtForwardIsSelectedAndItsPagesFollowItsMenus) {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  app->RunUntilIdle();
  Choose(4, PlaceOf(MenuOf(4), 10001));
  Choose(4, PlaceOf(MenuOf(4), 10001));
  app->RunUntilIdle();
  const ArrayIndex count = app->GetDocumentCount();
  auto* first = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(count - 1));
  auto* second = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(count));
  ASSERT_TRUE(first && second && first->CountWindows() > 0 && second->CountWindows() > 0);
  ASSERT_EQ(gScriptDocument, second);
  TWindow* firstWindow = first->WindowAt(0);
  TWindow* secondWindow = second->WindowAt(0);
  const auto expectSelected = [&](TWindow* window, TWindow* other, const char* how) {
    EXPECT_EQ(FrontNonFloatingWindow(), window->PeekWindowRecord()) << how;
    EXPECT_TRUE(window->PeekWindowRecord()->hilited) << how;
    EXPECT_FALSE(other->PeekWindowRecord()->hilited) << how;
    EXPECT_EQ(app->FrontWindow(), window) << how;
    EXPECT_EQ(GetCurrentDocumentWindow(), window) << how;
  };

  // A click on the first's title bar, above the second's (staggered
  // below it).
  const Rect frame = WindowStructureRect(firstWindow->PeekWindowRecord());
  const Point bar{int16_t(frame.top + 6), int16_t((frame.left + frame.right) / 2)};
  display->MoveMouse(bar);
  display->Post(EventRecord{mouseDown, 0, 1, bar, 0});
  display->Post(EventRecord{mouseUp, 0, 1, bar, 0});
  app->RunUntilIdle();
  expectSelected(firstWindow, secondWindow, "a click on the title bar");
  display->Post(EventRecord{keyDown, '3', 1, {}, cmdKey});
  app->RunUntilIdle();
  EXPECT_EQ(first->GetCurrentPage(), 2);
  EXPECT_EQ(second->GetCurrentPage(), 0);

  // The second chosen from the Windows menu, then View > Parameters.
  app->SetupTheMenus();
  const std::vector<MenuItem>& windows = MenuOf(kWindowsMenuID).items;
  const auto item = std::find_if(windows.begin(), windows.end(),
                                 [&](const MenuItem& i) { return i.text == secondWindow->GetTitle(); });
  ASSERT_NE(item, windows.end());
  Choose(kWindowsMenuID, int16_t(item - windows.begin() + 1));
  app->RunUntilIdle();
  expectSelected(secondWindow, firstWindow, "the Windows menu");
  Choose(8, PlaceOf(MenuOf(8), 8001));
  app->RunUntilIdle();
  EXPECT_EQ(second->GetCurrentPage(), 1);
  EXPECT_EQ(first->GetCurrentPage(), 2);
}

}  // namespace

namespace {

// A design's Sequence page shown again (Control+3, then Control+1) says
// "begin typing" as on a new design, and the keys typed then are its
// editor's, also once the design is brought forward again from the Windows
// menu: the bases go into its sequence, the Name field keeps its text. A
// click in Name still puts the keys there. Each template of the page:
// DNA PCR, TaqMan MGB (its switches) and multiplex (no Name field).
TEST_F(MenuBar, KeysTypedOnTheSequencePageShownAgainGoIntoItsSequence) {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  app->RunUntilIdle();
  const auto press = [&](char key, uint16_t modifiers = 0) {
    PostEventRecord(EventRecord{keyDown, uint8_t(key), 1, {}, modifiers});
    app->RunUntilIdle();
  };
  const auto bringForward = [&](TWindow* window) {
    app->SetupTheMenus();
    const std::vector<MenuItem>& windows = MenuOf(kWindowsMenuID).items;
    const auto item = std::find_if(windows.begin(), windows.end(),
                                   [&](const MenuItem& i) { return i.text == window->GetTitle(); });
    ASSERT_NE(item, windows.end()) << window->GetTitle();
    Choose(kWindowsMenuID, int16_t(item - windows.begin() + 1));
    app->RunUntilIdle();
    ASSERT_EQ(app->FrontWindow(), window);
  };
  const struct {
    CommandNumber kind;
    bool hasName;
  } cases[] = {{TDNAPCRDocument::kNewCommand, true},
               {TTaqManMGBDocument::kNewCommand, true},
               {TMultiplexPCRDocument::kNewCommand, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Choose(4, PlaceOf(MenuOf(4), c.kind));
    Choose(4, PlaceOf(MenuOf(4), c.kind));
    app->RunUntilIdle();
    const ArrayIndex count = app->GetDocumentCount();
    auto* other = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(count - 1));
    auto* design = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(count));
    ASSERT_TRUE(other && design && other->CountWindows() > 0 && design->CountWindows() > 0);
    TDocumentNotebook* notebook = design->GetNotebook();
    ASSERT_NE(notebook, nullptr);
    press('3', cmdKey);
    ASSERT_EQ(notebook->GetCurrentPage(), 2);
    press('1', cmdKey);
    ASSERT_EQ(notebook->GetCurrentPage(), 0);
    Str255 status;
    notebook->GetStatusText(status);
    EXPECT_NE(PStrToString(status).find("begin typing"), std::string::npos) << PStrToString(status);
    auto* name = dynamic_cast<TEditText*>(notebook->GetPageView(0)->FindSubView(FourCharCode("NAME")));
    ASSERT_EQ(name != nullptr, c.hasName);
    const std::string named = name ? name->GetEditText() : "";

    // Keys at once, and after the other design came forward and went back.
    press('A');
    bringForward(other->WindowAt(0));
    bringForward(design->WindowAt(0));
    press('C');
    EXPECT_EQ(design->GetSequence()->GetLength(), 2);
    EXPECT_EQ(other->GetSequence()->GetLength(), 0);
    if (name) {
      EXPECT_EQ(name->GetEditText(), named);
    }

    // A click in Name: the keys are the field's.
    if (name) {
      const VPoint o = name->GetOffsetInWindow();
      const VRect& f = design->WindowAt(0)->GetFrame();
      const Point at{int16_t(f.top + o.v + 10), int16_t(f.left + o.h + 100)};
      display->MoveMouse(at);
      display->Post(EventRecord{mouseDown, 0, 1, at, 0});
      display->Post(EventRecord{mouseUp, 0, 1, at, 0});
      app->RunUntilIdle();
      press('G');
      EXPECT_NE(name->GetEditText(), named);
      EXPECT_NE(name->GetEditText().find('G'), std::string::npos) << name->GetEditText();
      EXPECT_EQ(design->GetSequence()->GetLength(), 2);
    }
    app->CommitLastCommand();
    for (TDNAPCRDocument* d : {design, other}) d->CloseAndFree();
    app->RunUntilIdle();
  }
}

}  // namespace
