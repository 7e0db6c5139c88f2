#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/tests/ArchiveWindowsKit.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/display/Display.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"
#include "platform/toolbox/tests/PersonAtDisplay.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

std::vector<int16_t> gOpened;

// A floating window that notes when it is opened.
struct TNotingWindow : TQVFloatWindow {
  int16_t id = 0;
  void Open() override {
    gOpened.push_back(id);
    TQVFloatWindow::Open();
  }
};

struct TCountingView : TFloatingView {
  int refreshes = 0;
  std::vector<TObject*> items;
  int32_t Refresh() override { return ++refreshes; }
  void RegisterItem(TObject* item, bool registering) override {
    if (registering) items.push_back(item);
  }
};

struct FloatFixture : ::testing::Test {
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TNotingWindow* windows[kFloatingWindowCount] = {};
  FloatFixture() {
    gOpened.clear();
    ClearDebuggerMessages();
    gFloatingWndMgr = new TFloatingWndMgr;
    for (int16_t id = 0; id < kFloatingWindowCount; ++id) {
      if (id == 4) continue;  // entry 4 holds no window
      auto* w = new TNotingWindow;
      w->id = id;
      w->IWindow(nullptr, "float", {0, 0, 100, 200});
      auto* content = new TCountingView;
      content->IView(nullptr, w, FourCharCode("view"), {0, 0, 100, 200});
      gFloatingWndMgr->SetEntry(id, w, content);
      windows[id] = w;
    }
  }
  ~FloatFixture() override {
    delete gFloatingWndMgr;
    gFloatingWndMgr = nullptr;
    for (TNotingWindow* w : windows) delete w;
  }
};

TEST_F(FloatFixture, OppositeRequestsWithinOneEventCancelOut) {
  gFloatingWndMgr->ShowFloatingWindow(3, true, false);
  gFloatingWndMgr->ShowFloatingWindow(3, false, false);
  EXPECT_EQ(app.GetPendingCommandCount(), 1);
  app.RunUntilIdle();
  EXPECT_FALSE(gFloatingWndMgr->IsShown(3));
  EXPECT_TRUE(gOpened.empty());
  EXPECT_EQ(gFloatingWndMgr->GetEntry(3).pending, nullptr);

  // Show, hide, show: the pending command is active again and shows.
  gFloatingWndMgr->ShowFloatingWindow(3, true, false);
  gFloatingWndMgr->ShowFloatingWindow(3, false, false);
  gFloatingWndMgr->ShowFloatingWindow(3, true, false);
  EXPECT_EQ(app.GetPendingCommandCount(), 1);
  app.RunUntilIdle();
  EXPECT_TRUE(gFloatingWndMgr->IsShown(3));
  EXPECT_EQ(gOpened, std::vector<int16_t>{3});

  // Later shows only show: the window is opened once.
  gFloatingWndMgr->ShowFloatingWindow(3, false, false);
  app.RunUntilIdle();
  EXPECT_FALSE(gFloatingWndMgr->IsShown(3));
  gFloatingWndMgr->ShowFloatingWindow(3, true, false);
  app.RunUntilIdle();
  EXPECT_TRUE(gFloatingWndMgr->IsShown(3));
  EXPECT_EQ(gOpened, std::vector<int16_t>{3});
  EXPECT_TRUE(GetDebuggerMessages().empty());
}

TEST_F(FloatFixture, AWindowTheUserClosedShowsOnlyOnAForcedRequest) {
  gFloatingWndMgr->MarkClosedByUser(16);
  gFloatingWndMgr->ShowFloatingWindow(16, true, false);
  app.RunUntilIdle();
  EXPECT_FALSE(gFloatingWndMgr->IsShown(16));
  gFloatingWndMgr->ShowFloatingWindow(16, true, true);
  app.RunUntilIdle();
  EXPECT_TRUE(gFloatingWndMgr->IsShown(16));
  EXPECT_FALSE(gFloatingWndMgr->GetEntry(16).hiddenByUser);
  gFloatingWndMgr->ShowFloatingWindow(16, false, true);  // a forced hide sets the mark
  app.RunUntilIdle();
  EXPECT_FALSE(gFloatingWndMgr->IsShown(16));
  EXPECT_TRUE(gFloatingWndMgr->GetEntry(16).hiddenByUser);
  gFloatingWndMgr->ShowFloatingWindow(16, true, false);
  app.RunUntilIdle();
  EXPECT_FALSE(gFloatingWndMgr->IsShown(16));
}

TEST_F(FloatFixture, ModalModeRunsPendingCommandsInIdOrderAndLaterRequestsAtOnce) {
  for (int16_t id : {9, 2, 15, 5}) gFloatingWndMgr->ShowFloatingWindow(id, true, false);
  gFloatingWndMgr->ShowFloatingWindow(4, true, false);  // no window: nothing to open
  gFloatingWndMgr->SetModal(true);
  EXPECT_EQ(gOpened, (std::vector<int16_t>{2, 5, 9, 15}));
  gFloatingWndMgr->ShowFloatingWindow(0, true, false);
  EXPECT_TRUE(gFloatingWndMgr->IsShown(0));
  gFloatingWndMgr->SetModal(false);
  app.RunUntilIdle();  // the commands already run do nothing more
  EXPECT_EQ(gOpened, (std::vector<int16_t>{2, 5, 9, 15, 0}));
  EXPECT_TRUE(GetDebuggerMessages().empty());
}

TEST_F(FloatFixture, ACommandThatFindsAnotherRegisteredReportsIt) {
  gFloatingWndMgr->ShowFloatingWindow(7, true, false);
  auto* stray = new TFloatingWndCmd;
  stray->IFloatingWndCmd(7, true, false);
  app.PerformCommand(stray);
  EXPECT_EQ(GetDebuggerMessages(), std::vector<std::string>{"Problem ShowCmdDone"});
  EXPECT_NE(gFloatingWndMgr->GetEntry(7).pending, nullptr);  // left unchanged
  app.RunUntilIdle();
  EXPECT_EQ(gFloatingWndMgr->GetEntry(7).pending, nullptr);
}

TEST_F(FloatFixture, RegisterAndRefreshReachFloatingViewsOnly) {
  TObject item;
  gFloatingWndMgr->Register(3, &item, true);
  auto* content = static_cast<TCountingView*>(gFloatingWndMgr->GetEntry(3).contentView);
  EXPECT_EQ(content->items, std::vector<TObject*>{&item});
  EXPECT_EQ(gFloatingWndMgr->RefreshView(3), 1);
  // Entry 4 has no content view.
  gFloatingWndMgr->Register(4, &item, true);
  EXPECT_EQ(gFloatingWndMgr->RefreshView(4), 0);
  TFloatingView plain;
  plain.RegisterItem(&item, true);
  EXPECT_EQ(GetDebuggerMessages(), (std::vector<std::string>{"TFloatingWndMgr.Register called, but not handled",
                                                              "TFloatingView.RegisterItem called. Should be subclassed"}));
}

TEST_F(FloatFixture, WindowsAreBuiltFromViewResourcesAndPlaced) {
  RegisterClass<TQVFloatWindow>();
  RegisterClass<TFloatingView>();
  RegisterBuiltInResource(kViewResourceType, 12000, "",
                          MakeViewResource({{0, "TQVFloatWindow", FourCharCode("wind"), {40, 50, 140, 250}, true, "Summary"},
                                            {1, "TFloatingView", FourCharCode("view"), {0, 0, 100, 200}, true, ""}}));
  CreateFloatingWindow(gFloatingWndMgr, 10, 12000, FourCharCode("view"));
  TWindow* w = gFloatingWndMgr->GetEntry(10).window;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetTitle(), "Summary");
  EXPECT_TRUE(gFloatingWndMgr->GetEntry(10).contentView->IsMemberClass(TFloatingView::kClassName));
  EXPECT_FALSE(w->IsActive());

  // Placed for the screen the frame shows when the window is placed: a
  // frame of 1242 x 953 (enlarged by its user, or kept so) has the window
  // at its bottom right; one made smaller after that leaves it there.
  SetScreenSize(1242, 953);
  PlaceFloatingWindow(w, true, true);
  EXPECT_EQ(w->GetLocation(), (Point{853, 1042}));
  EXPECT_EQ(w->GetSize(), (Point{100, 200}));
  SetScreenSize(1016, 711);
  EXPECT_EQ(w->GetLocation(), (Point{853, 1042}));
  PlaceFloatingWindow(w, false, true);
  EXPECT_EQ(w->GetLocation(), (Point{853, 816}));
  delete w;

  // The rule itself: a screen taller and wider than the frame window's
  // client area has the window end at the client area's bottom and right;
  // within the client area at the screen's edges; unaligned sides stay.
  struct {
    Rect screen, client;
    bool bottom, right;
    Point where;
  } const cases[] = {
      {{0, 0, 900, 1200}, {20, 0, 800, 1100}, true, true, {700, 900}},
      {{0, 0, 900, 1200}, {0, 0, 900, 1200}, false, true, {40, 1000}},
      {{0, 0, 900, 1200}, {0, 0, 900, 1200}, true, false, {800, 50}},
      {{0, 0, 900, 1200}, {20, 0, 800, 1100}, false, false, {40, 50}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatingWindowPlace(c.screen, c.client, Point{100, 200}, Point{40, 50}, c.bottom, c.right), c.where)
        << c.bottom << c.right;
  RemoveBuiltInResource(kViewResourceType, 12000);
}

// A document's window with a view printed by the program's print handler.
struct PrintBench {
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TDocument* doc = new TDocument;
  TWindow* window = new TWindow;
  TView* view = new TView;
  TKTWStdPrintHandler* handler = new TKTWStdPrintHandler;
  // `interiors` page interiors (720 points each) tall.
  explicit PrintBench(int32_t interiors) {
    window->IWindow(doc, "Window title", {});
    view->IView(doc, window, FourCharCode("prnt"), {0, 0, 720 * interiors, 540});
    handler->IStdPrintHandler(doc, view);
  }
  ~PrintBench() { delete doc; }
};

TEST(PrintHandler, PageHeaderAndPageBreakItem) {
  PrintBench bench(12);
  TApplication& app = bench.app;
  TDocument* doc = bench.doc;
  TView* view = bench.view;
  TKTWStdPrintHandler* handler = bench.handler;
  const char* scratch = std::getenv("AMPLI_TEST_TMP");
  SetPrintDestination(std::string(scratch ? scratch : "/tmp") + "/print-header");
  Str255 title;
  PStrFromBytes(title, "Assay 7");
  doc->SetTitle(title);
  handler->Print();
  const auto& texts = handler->GetPort().GetTexts();
  ASSERT_EQ(texts.size(), 36u);
  uint32_t now = 0;
  GetDateTime(&now);
  Str255 date;
  IUDateString(now, shortDate, date);
  ASSERT_EQ(handler->fPageCount, 12);
  // Page 12: baseline 8 points above the interior (top 36), ascent 9 and
  // descent 3 for the header's font at size 9.
  const Rect line{19, 36, 31, 576};
  const DrawnText& number = texts[33];
  EXPECT_EQ(number.text, "-12-");
  EXPECT_EQ(number.justification, teJustCenter);
  EXPECT_EQ(number.box, line);
  EXPECT_EQ(number.font, 21);
  EXPECT_EQ(number.size, 9);
  EXPECT_EQ(number.face, 0);
  EXPECT_EQ(texts[34].text, "Assay 7");
  EXPECT_EQ(texts[34].justification, teJustLeft);
  EXPECT_EQ(texts[35].text, PStrToString(date));
  EXPECT_EQ(texts[35].justification, teJustRight);
  EXPECT_EQ(texts[0].text, "-1-");
  // Without a document title, the window's.
  title[0] = 0;
  doc->SetTitle(title);
  view->SetFrame({0, 0, 720, 540});
  handler->Print();
  EXPECT_EQ(handler->GetPort().GetTexts()[1].text, "Window title");

  // Menus: printing commands unless printing is busy; 201 always.
  TMenuBar& bar = app.GetMenuBar();
  Menu file;
  file.items = {{cPageSetup, "Page Setup"}, {cPrint, "Print"}, {cPrintOne, "Print One"}, {cShowBreaks, "?"}};
  bar.AddMenu(file);
  bar.DisableAll();
  view->HandleSetupMenus();
  EXPECT_TRUE(bar.IsEnabled(cPrint) && bar.IsEnabled(cPageSetup) && bar.IsEnabled(cPrintOne));
  EXPECT_EQ(bar.GetCmdName(cShowBreaks), "Show Page Breaks");
  view->HandleMenuCommand(cShowBreaks);
  SetPrintingBusy(true);
  bar.DisableAll();
  view->HandleSetupMenus();
  SetPrintingBusy(false);
  EXPECT_FALSE(bar.IsEnabled(cPrint));
  EXPECT_TRUE(bar.IsEnabled(cShowBreaks));
  EXPECT_EQ(bar.GetCmdName(cShowBreaks), "Hide Page Breaks");
}

// File > Print and Print One Copy say where the pages went: the alert
// names how many pages were printed and the folder that holds them, whole
// however long its path.
TEST(PrintHandler, PrintingNamesThePagesFolder) {
  PrintBench bench(1);
  TempDir scratch;
  const std::string folder = scratch.File("printed");
  const std::string deep = scratch.File(std::string(200, 'd')) + "/" + std::string(100, 'p');
  const struct {
    CommandNumber command;
    int32_t interiors;
    const char* pages;
    std::string folder;
  } cases[] = {{cPrint, 1, "page was", folder}, {cPrintOne, 3, "3 pages were", folder}, {cPrint, 1, "page was", deep}};
  for (const auto& c : cases) {
    SetPrintDestination(c.folder);
    bench.view->SetFrame({0, 0, 720 * c.interiors, 540});
    ClearRecordedAlerts();
    EXPECT_TRUE(bench.view->HandleMenuCommand(c.command));
    EXPECT_EQ(int32_t(bench.handler->GetPrintedPages().size()), c.interiors);
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.pages;
    EXPECT_EQ(GetRecordedAlerts()[0].id, kPrintedPagesAlert);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], c.pages);
    EXPECT_EQ(GetRecordedAlerts()[0].params[1], c.folder);
  }
  ClearRecordedAlerts();
}

// A design of any title prints: each page's file is named by the title cut
// at a character's end so that "<title>-page-<n>.png" holds the 255 bytes
// a file's name may (the title's characters in UTF-8: an e acute of Mac
// Roman takes 2), its page number whole. A page that still cannot be
// written (a folder standing at its name) is said with the file and why.
TEST(PrintHandler, PagesOfALongTitlePrintAndAFailureNamesItsFile) {
  PrintBench bench(12);
  TempDir scratch;
  const std::string folder = scratch.File("printed");
  SetPrintDestination(folder);
  const auto acutes = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "\xC3\xA9";
    return text;
  };
  const struct {
    std::string title;
    std::string first, twelfth;  // the files' names before "-page-<n>.png" (UTF-8)
  } cases[] = {
      {std::string(243, 't'), std::string(243, 't'), std::string(243, 't')},
      {std::string(244, 't'), std::string(244, 't'), std::string(243, 't')},
      {std::string(255, 't'), std::string(244, 't'), std::string(243, 't')},
      {std::string(200, '\x8E'), acutes(122), acutes(121)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.size());
    Str255 title;
    PStrFromBytes(title, c.title);
    bench.doc->SetTitle(title);
    ClearRecordedAlerts();
    EXPECT_TRUE(bench.view->HandleMenuCommand(cPrint));
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kPrintedPagesAlert);
    const std::vector<std::string>& pages = bench.handler->GetPrintedPages();
    ASSERT_EQ(pages.size(), 12u);
    EXPECT_EQ(pages.front(), folder + "/" + c.first + "-page-1.png");
    EXPECT_EQ(pages.back(), folder + "/" + c.twelfth + "-page-12.png");
    for (const std::string& page : pages) EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
  }
  // A folder where the first page's file goes: nothing printed, and said.
  const std::string blocked = folder + "/" + PageFileName(std::string(250, 't'), 1);
  ASSERT_EQ(blocked, folder + "/" + std::string(244, 't') + "-page-1.png");
  std::filesystem::remove(blocked);
  std::filesystem::create_directory(blocked);
  Str255 title;
  PStrFromBytes(title, std::string(250, 't'));
  bench.doc->SetTitle(title);
  ClearRecordedAlerts();
  EXPECT_TRUE(bench.view->HandleMenuCommand(cPrint));
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kPrintFailedAlert);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], blocked);
  EXPECT_EQ(GetRecordedAlerts()[0].params[1], std::to_string(notAFileErr));
  EXPECT_EQ(GetRecordedAlerts()[0].params[2], "A folder stands in its place.");
  ClearRecordedAlerts();
}

// A page the file-size limit cuts (1,000 bytes) leaves no file: the print
// is said with the page's file and why, and the folder holds no part of
// it; the pages of an earlier print of the same name stay byte for byte.
TEST(PrintHandler, APageNotWrittenWholeLeavesNoFile) {
  PrintBench bench(2);
  TempDir scratch;
  const std::string folder = scratch.File("printed");
  SetPrintDestination(folder);
  Str255 title;
  PStrFromBytes(title, "Cut");
  bench.doc->SetTitle(title);
  // Each file of the folder: its name, size and a hash of its bytes.
  const auto contents = [&] {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      files.push_back(entry.path().filename().string() + " " + std::to_string(bytes.size()) + " " +
                      std::to_string(std::hash<std::string>{}(bytes)));
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  // The program's entry ignores the limit's signal: a write past it fails.
  IgnoreFileSizeLimitSignal();
  const auto printUnderTheLimit = [&] {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlimit limit{1000, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    ClearRecordedAlerts();
    const bool handled = bench.view->HandleMenuCommand(cPrint);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_TRUE(handled);
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kPrintFailedAlert);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], folder + "/Cut-page-1.png");
    EXPECT_EQ(GetRecordedAlerts()[0].params[1], std::to_string(ioErr));
    EXPECT_EQ(GetRecordedAlerts()[0].params[2], "The file would pass the file-size limit set for the program.");
  };
  std::filesystem::create_directories(folder);
  printUnderTheLimit();
  EXPECT_TRUE(contents().empty());

  ClearRecordedAlerts();
  EXPECT_TRUE(bench.view->HandleMenuCommand(cPrint));
  const auto printed = contents();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].rfind("Cut-page-1.png ", 0), 0u);
  EXPECT_GT(std::stoul(printed[0].substr(15)), 1000u);
  printUnderTheLimit();
  EXPECT_EQ(contents(), printed);
  ClearRecordedAlerts();
}

// File > Page Setup shows what printing uses: the paper and its margins,
// and where the pages go (the folder named, the program's own once made,
// else where the first print makes it, which the asking does not make);
// OK and Cancel close it, and nothing about printing changes. A folder of
// a long name is named whole, the dialog growing with its lines.
TEST(PrintHandler, PageSetupSaysWhatPrintingUses) {
  RegisterLibraryViewClasses();
  PrintBench bench(1);
  TempDir scratch;
  const std::string parent = scratch.File(std::string(200, 't'));
  std::filesystem::create_directories(parent);
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string savedTmpdir = tmpdir ? tmpdir : "";
  ::setenv("TMPDIR", parent.c_str(), 1);
  const std::string named = scratch.File("printed");
  const std::string paper = "Paper: 8.5 by 11 inches (612 by 792 points), portrait.";
  const std::string margins = "Margins: 0.5 inch at the top, 0.5 at the left, 0.5 at the bottom and 0.5 at the right; "
                              "the page header prints in the top margin.";
  const std::string own = "Printed pages are saved as PNG files, one a page, in a folder of the program's own that the "
                          "first print makes in " + parent + " (ampliscribe-print- and six characters).";
  const struct {
    std::string destination;  // empty: the program's own
    bool printedBefore;
    IDType answer;
    std::string where;
  } cases[] = {
      {"", false, kOKItem, own},
      {named, false, kCancelItem, "Printed pages are saved as PNG files, one a page, in the folder " + named + "."},
      {"", true, kOKItem, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    SetPrintDestination(c.destination);
    if (c.printedBefore) bench.handler->Print();
    const std::string where = c.printedBefore ? "Printed pages are saved as PNG files, one a page, in the folder " +
                                                    MadePrintDestination() + "."
                                              : c.where;
    std::vector<std::string> texts;
    int32_t windowHeight = 0, buttonsBelow = 0;
    ScriptModalDialog([&](TWindow& dialog) {
      for (IDType id : {FourCharCode("PAPR"), FourCharCode("MRGN"), FourCharCode("DEST"), FourCharCode("NOTE")}) {
        auto* text = dynamic_cast<TStaticText*>(dialog.FindSubView(id));
        texts.push_back(text ? text->GetText() : "");
        if (text) {
          EXPECT_GE(text->GetFrame().Height(), text->LinesHeight()) << id;
        }
      }
      windowHeight = dialog.GetFrame().Height();
      auto* note = dialog.FindSubView(FourCharCode("NOTE"));
      auto* ok = dialog.FindSubView(kOKItem);
      if (note && ok) buttonsBelow = ok->GetFrame().top - note->GetFrame().bottom;
      return c.answer;
    });
    const Rect paperBefore = bench.handler->fPaperRect, interiorBefore = bench.handler->fPageInterior;
    EXPECT_TRUE(bench.view->HandleMenuCommand(cPageSetup));
    ASSERT_FALSE(GetRecordedDialogs().empty());
    EXPECT_EQ(GetRecordedDialogs().back().title, "Page Setup");
    EXPECT_EQ(texts, (std::vector<std::string>{paper, margins, where,
                                               "Every print uses this paper: nothing here can be changed."}));
    EXPECT_GE(windowHeight, 194);
    EXPECT_EQ(buttonsBelow, 20);
    EXPECT_EQ(bench.handler->fPaperRect, paperBefore);
    EXPECT_EQ(bench.handler->fPageInterior, interiorBefore);
    if (c.destination.empty() && !c.printedBefore) {
      EXPECT_TRUE(std::filesystem::is_empty(parent)) << "the program's folder is not made for the asking";
    }
  }
  // The item stays offered.
  TMenuBar& bar = bench.app.GetMenuBar();
  Menu file;
  file.items = {{cPageSetup, "Page Setup…"}};
  bar.AddMenu(file);
  bar.DisableAll();
  bench.view->HandleSetupMenus();
  EXPECT_TRUE(bar.IsEnabled(cPageSetup));
  if (savedTmpdir.empty()) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", savedTmpdir.c_str(), 1);
  }
}

// ---- quit -------------------------------------------------------------------------

std::vector<std::string> gClosed;

struct TNamedDocument : TDocument {
  std::string name;
  bool failOnClose = false;
  explicit TNamedDocument(std::string n) : name(std::move(n)) {}
  ~TNamedDocument() override { gClosed.push_back(name); }
  void Close() override {
    if (failOnClose) RaiseFailure(-36);
    TDocument::Close();
  }
};

struct QuitFixture : ::testing::Test {
  TempDir config;
  TAmpliScribeApplication* app = nullptr;
  QuitFixture() {
    ::setenv("XDG_CONFIG_HOME", config.File("").c_str(), 1);
    ClearRecordedAlerts();
    ClearScriptedAlertAnswers();
    gClosed.clear();
    RegisterPlainArchiveWindows();
    app = StartAmpliScribeApplication();
  }
  ~QuitFixture() override {
    delete app;
    ::unsetenv("XDG_CONFIG_HOME");
  }
  TNamedDocument* WithWindow(const std::string& name) {
    auto* doc = new TNamedDocument(name);
    auto* w = new TWindow;
    w->IWindow(doc, name, {});
    w->Open();
    return doc;
  }
};

TEST_F(QuitFixture, ClosesDocumentsFrontToBackThenQuits) {
  WithWindow("back");
  WithWindow("middle");
  WithWindow("front");
  new TNamedDocument("windowless");
  auto* keeper = WithWindow("keeper");  // stays open apart from its windows
  keeper->fKeepsOpenWithoutWindows = true;
  auto* palette = new TFloatWindow;
  palette->IWindow(nullptr, "palette", {});
  palette->Open();
  app->HandleMenuCommand(cQuit);
  app->RunUntilIdle();
  EXPECT_TRUE(app->IsDone());
  EXPECT_EQ(gClosed, (std::vector<std::string>{"front", "middle", "back", "windowless", "keeper"}));
  EXPECT_EQ(app->CountWindows(), 0);
  EXPECT_EQ(gPreferenceDocument, nullptr);
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

// The roads of a quit: Control+Q, and the system's request to end
// (SIGTERM, a client's Quit) with a person at the display or with nobody
// there (the answers then come unasked: here a scripted Cancel).
struct QuitRoad {
  const char* name;
  bool endRequest;
  bool person;
  bool ends;  // after a Cancel or a failed close
};
constexpr QuitRoad kQuitRoads[] = {
    {"Control+Q", false, false, false},
    {"request to end, a person at the display", true, true, false},
    {"request to end, nobody at the display", true, false, true},
};

// Cancel in the save question stops a person's quit: the documents from
// the cancelled one back stay open, and so does the floating palette in
// front of them. So it stops the system's request to end when a person at
// the display answered it (who watches for requests is told); with nobody
// there the request ends the program all the same.
TEST_F(QuitFixture, ACancelStopsTheQuitOfAPersonAtTheDisplay) {
  for (const QuitRoad& road : kQuitRoads) {
    SCOPED_TRACE(road.name);
    gClosed.clear();
    ClearRecordedAlerts();
    app->SetDone(false);
    TNamedDocument* back = WithWindow("back");
    TNamedDocument* changed = WithWindow("changed");
    changed->SetChangeCount(1);
    WithWindow("front");
    auto* palette = new TFloatWindow;
    palette->IWindow(nullptr, "palette", {});
    palette->Open();
    int told = 0;
    TApplication::SetEndRequestStoppedProc([&told] { ++told; });
    std::optional<PersonAtDisplay> person;
    if (road.person) {
      person.emplace(std::vector<int16_t>{kSaveChangesCancel});
    } else {
      ScriptAlertAnswer(kSaveChangesCancel);
    }
    if (road.endRequest) {
      app->PostEndRequest();
    } else {
      app->HandleMenuCommand(cQuit);
    }
    app->RunUntilIdle();
    EXPECT_EQ(app->IsDone(), road.ends);
    EXPECT_EQ(told, road.endRequest && !road.ends ? 1 : 0);
    EXPECT_EQ(gClosed, std::vector<std::string>{"front"});
    // The save question, no error alert.
    if (road.person) {
      ASSERT_EQ(person->shown.size(), 1u);
      EXPECT_EQ(person->shown[0].id, kSaveChangesAlertID);
    } else {
      ASSERT_EQ(GetRecordedAlerts().size(), 1u);
      EXPECT_EQ(GetRecordedAlerts()[0].id, kSaveChangesAlertID);
    }
    std::vector<std::string> open;
    for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i)
      if (auto* named = dynamic_cast<TNamedDocument*>(app->DocumentAt(i))) open.push_back(named->name);
    EXPECT_EQ(open, (std::vector<std::string>{"back", "changed"}));
    EXPECT_EQ(changed->GetChangeCount(), 1);
    bool paletteOpen = false;
    for (int32_t i = 0; i < app->CountWindows(); ++i) paletteOpen |= app->WindowAt(i) == palette;
    EXPECT_TRUE(paletteOpen);
    if (paletteOpen) palette->Close();
    for (TNamedDocument* document : {back, changed}) document->CloseAndFree();
  }
  TApplication::SetEndRequestStoppedProc(nullptr);
}

// A request to end (a client's Quit, SIGTERM) whose question would show
// in a frame a client hid (Initialize and Convert hide it) or minimised
// brings the frame forward for it, where the question waited unseen and
// the program answered nobody; after the person's Cancel the frame stays
// forward over the design kept. A quit that asks nothing leaves the frame
// as it is.
TEST_F(QuitFixture, AQuestionOfARequestToEndShowsInTheFrameBroughtForward) {
  struct FrameWatcher : PersonAtDisplay {
    using PersonAtDisplay::PersonAtDisplay;
    std::vector<FrameState> states;
    int16_t PresentAlert(int16_t alertID, const std::string (&params)[4]) override {
      states.push_back(CurrentDisplay()->GetFrameState());
      return PersonAtDisplay::PresentAlert(alertID, params);
    }
  };
  DisplayBackEnd* display = CurrentDisplay();
  ASSERT_NE(display, nullptr);
  for (const FrameState away : {FrameState::kHidden, FrameState::kMinimized}) {
    SCOPED_TRACE(int(away));
    app->SetDone(false);
    TNamedDocument* changed = WithWindow("changed");
    changed->SetChangeCount(1);
    display->SetFrameState(away);
    FrameWatcher person(std::vector<int16_t>{kSaveChangesCancel});
    app->PostEndRequest();
    app->RunUntilIdle();
    EXPECT_FALSE(app->IsDone());
    EXPECT_EQ(person.states, std::vector<FrameState>{FrameState::kNormal});
    EXPECT_EQ(display->GetFrameState(), FrameState::kNormal);
    changed->CloseAndFree();
  }
  // Nothing to ask: the request ends the program, the frame untouched.
  app->SetDone(false);
  WithWindow("saved");
  display->SetFrameState(FrameState::kHidden);
  FrameWatcher person;
  app->PostEndRequest();
  app->RunUntilIdle();
  EXPECT_TRUE(app->IsDone());
  EXPECT_TRUE(person.states.empty());
  EXPECT_EQ(display->GetFrameState(), FrameState::kHidden);
}

TEST_F(QuitFixture, AScriptedQuitPassesFailuresOnAndAsksNothing) {
  WithWindow("broken")->failOnClose = true;
  WithWindow("changed")->SetChangeCount(1);  // in front: closed without a question
  auto* quit = new TAmpliScribeQuitCommand;
  quit->IQuitCommand(cQuit, true);
  try {
    app->PerformCommand(quit);
    ADD_FAILURE() << "the failure did not reach the caller";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), -36);
  }
  EXPECT_FALSE(app->IsDone());
  EXPECT_EQ(gClosed, std::vector<std::string>{"changed"});
  EXPECT_TRUE(GetRecordedAlerts().empty());
  // The same failure with the flag clear: the error alert; a person's quit
  // stops there, and so does the system's request to end that a person at
  // the display saw fail; with nobody there it ends the program.
  for (const QuitRoad& road : kQuitRoads) {
    SCOPED_TRACE(road.name);
    ClearRecordedAlerts();
    std::optional<PersonAtDisplay> person;
    if (road.person) person.emplace();
    auto* interactive = new TAmpliScribeQuitCommand;
    interactive->IQuitCommand(cQuit, false);
    interactive->fEndRequested = road.endRequest;
    app->PerformCommand(interactive);
    EXPECT_EQ(app->IsDone(), road.ends);
    const std::vector<RecordedAlert>& recorded = GetRecordedAlerts();
    ASSERT_EQ(road.person ? person->shown.size() : recorded.size(), 1u);
    EXPECT_EQ(road.person ? person->shown[0].id : recorded[0].id, kErrorAlertID);
    EXPECT_EQ(road.person ? person->shown[0].param0 : recorded[0].params[0], "-36");
  }
}

}  // namespace
