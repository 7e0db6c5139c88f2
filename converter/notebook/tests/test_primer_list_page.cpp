// The Primers page as the program's start-up makes it from its description,
// over a DNA PCR document designed in the test (a sequence, a search run
// with the engine): the status line, sorting by a heading, the headings'
// widths, selecting a row, the column dialog, and the printed table.
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/notebook/InfoWindows.h"
#include "converter/notebook/PrimerListPage.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Printing.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr IDType kOK = 0x4F4B2020;      // 'OK  '
constexpr IDType kCancel = 0x434E434C;  // 'CNCL'

struct PrimerListPage : StartedProgram {
  TDNAPCRDocument* document = nullptr;
  TWindow* window = nullptr;
  TPrimerPairsView* page = nullptr;

  // A document of the kind's New command, its window open on the Primers
  // page; a DNA PCR document has a search run over the design template.
  void Open(int32_t newCommand = 10001) {
    document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(newCommand, nullptr));
    ASSERT_NE(document, nullptr);
    app->AddDocument(document);
    if (newCommand == 10001) {
      CPCRResults& results = *document->GetPCRResults();
      NameTemplateWithSite(results, DesignTemplate());
      results.SetTarget(250, 320);
      RunPrimerSearch(*document, false);
      ASSERT_GT(results.GetPairCount(), 3);
    }
    document->MakeWindows();
    window = document->GetNotebook()->GetWindow();
    window->Open();
    document->GetNotebook()->ShowPage(3);
    app->RunPendingCommands();
    page = dynamic_cast<TPrimerPairsView*>(document->GetNotebook()->GetPageView(3));
    ASSERT_NE(page, nullptr);
  }
  CPrimerPairsData& Data() { return *document->GetPrimerPairsData(); }
  TPPDataSortedList& Rows() { return *document->GetPCRResults()->GetSortedRowList(); }
  std::vector<int32_t> Order() {
    std::vector<int32_t> order;
    for (ArrayIndex i = 1; i <= Rows().GetSize(); ++i) order.push_back(Rows().GetRowAt(i));
    return order;
  }
  std::string Status() {
    Str255 text;
    document->GetNotebook()->GetStatusText(text);
    return PStrToString(text);
  }
  std::string LongHeading(int16_t c) {
    Str255 name;
    Data().GetLongColumnHeading(c, name);
    return PStrToString(name);
  }
  bool PreferenceShows(const std::string& column, int16_t kind) {
    Str255 name;
    PStrFromBytes(name, column);
    return TOVPreferenceDocument::IsColumnShown(name, kind);
  }
  // Runs the column dialog with a script that answers `answer`.
  void RunColumns(const std::function<void(TCustomizeView&)>& edit, IDType answer) {
    ScriptModalDialog([&](TWindow& dialog) {
      auto* view = dynamic_cast<TCustomizeView*>(dialog.FindSubView(FourCharCode("dlog")));
      EXPECT_NE(view, nullptr);
      if (view) edit(*view);
      // OK dismisses through its own event, which saves the states.
      if (view && answer == kOK) view->DoEvent(mDismiss, view->FindSubView(kOK), nullptr);
      return answer;
    });
    page->RunColumnDialog();
    ClearScriptedDialogs();
  }
};

}  // namespace

TEST_F(PrimerListPage, TheStatusLineFollowsTheSearch) {
  Open();
  CPCRResults& results = *document->GetPCRResults();
  // Twelve optimal pairs among the pairs found.
  std::vector<CPrimerPair*> pairs;
  for (int32_t i = 1; i <= results.GetPairCount(); ++i) pairs.push_back(new CPrimerPair(*results.GetPair(i)));
  results.ClearPairs();
  for (size_t i = 0; i < pairs.size(); ++i) {
    results.AddPair(pairs[i]);
    if (i < 12) results.AddOptimalPair(pairs[i]);
  }
  ASSERT_GT(pairs.size(), 12u);
  const std::string done = " primer pairs found.  Click any entry in the list to select it.  Details in Primer Data window.";
  Str255 ready, progress;
  document->GetReadyMessage(ready);
  PStrFromBytes(progress, "Step 3 of 7");
  document->SetProgressText(progress);
  const struct {
    int32_t status;
    bool optimal, empty;
    std::string text;
    bool order, save;
  } cases[] = {
      {0, false, false, "You need a DNA sequence for primers to be found.  Return to the Sequence page to enter one.",
       false, false},
      {1, false, false, "Waiting", false, false},
      {2, false, false, PStrToString(ready), false, false},
      {3, false, false, "Step 3 of 7", false, false},
      {4, true, false, "A total of 12 optimal" + done, true, true},
      {4, false, false, "A total of " + std::to_string(pairs.size()) + done, true, true},
      {4, false, true,
       "No Acceptable Primer Pairs Found.  To determine why the search failed, use the 'Interim Results' window.",
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    results.SetShowOptimalPairs(c.optimal);
    if (c.empty) results.ClearPairs();
    results.SetStatus(c.status);
    page->SetStatusLine(false);
    EXPECT_EQ(Status(), c.text);
    EXPECT_EQ(page->GetOrderButton()->IsDimmed(), !c.order);
    EXPECT_EQ(page->GetSaveButton()->IsDimmed(), !c.save);
  }
  // Any other status leaves the buttons as they are.
  results.SetStatus(9);
  page->SetStatusLine(false);
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(page->GetSaveButton()->IsDimmed());
}

TEST_F(PrimerListPage, AHeadingSortsAndTwiceOnTheSortColumnGivesTheFirstOrder) {
  Open();
  document->SetChangeCount(0);  // as a save leaves it
  TPrimerPairsHeaderView* header = page->GetHeader();
  const std::vector<int32_t> first = Order();
  const int16_t sortColumn = Rows().GetSortColumn();
  EXPECT_EQ(header->GetSortColumn(), sortColumn);
  // Clicks in the heading row: another column sorts by it ascending.
  auto click = [&](int16_t c) {
    EventRecord event;
    event.what = mouseDown;
    const VRect cell = header->GetCellRect({1, c});
    header->DoMouseCommand(VPoint{cell.top + 2, cell.left + 2}, event);
  };
  const int16_t tm = 3;  // the forward primer's Tm
  click(tm);
  EXPECT_EQ(header->GetSortColumn(), tm);
  for (ArrayIndex i = 2; i <= Rows().GetSize(); ++i)
    EXPECT_LE(Data().GetCellValue(Rows().GetRowAt(i - 1), tm), Data().GetCellValue(Rows().GetRowAt(i), tm));
  // The grid shows the rows in their new order.
  std::string cell, expected;
  page->GetGrid()->GetCellText({1, tm}, cell);
  Str255 text;
  Data().GetCellText(Rows().GetRowAt(1), tm, text);
  EXPECT_EQ(cell, PStrToString(text));
  click(sortColumn);
  click(sortColumn);
  click(sortColumn);
  EXPECT_EQ(Order(), first) << "sorted by the first column again and reversed twice";
  // A sort changes nothing a save keeps: closing asks nothing.
  EXPECT_EQ(document->GetChangeCount(), 0);
}

TEST_F(PrimerListPage, AHeadingWiderThanItsColumnWidensItInHeadingAndGrid) {
  Open();
  TPrimerPairsHeaderView* header = page->GetHeader();
  Data().SetColumnWidth(2, 6);
  Data().ShowColumn(7, false);
  page->SetUpTable(false);
  Str255 heading;
  Data().GetColumnHeading(2, heading);
  TextFont(header->fFont);
  TextSize(header->fSize);
  TextFace(bold);
  const int16_t wanted = int16_t(StringWidth(heading) + kHeadingSlack);
  EXPECT_EQ(header->GetColWidth(2), wanted);
  EXPECT_EQ(Data().GetColumnWidth(2), wanted);
  EXPECT_EQ(page->GetGrid()->GetColWidth(2), wanted);
  EXPECT_EQ(header->GetColWidth(7), 0);
  EXPECT_EQ(page->GetGrid()->GetColWidth(7), 0);
  // A column wider than its heading keeps its width.
  EXPECT_EQ(page->GetGrid()->GetColWidth(5), Data().GetDefaultColumnWidth(5));
}

TEST_F(PrimerListPage, ATaqManPageHasNoOptimalPairsBox) {
  Open(10012);
  EXPECT_FALSE(page->GetOptimalCheckBox()->IsShown());
}

TEST_F(PrimerListPage, AClickSelectsTheEntry) {
  Open();
  TPrimerPairsGridView* grid = page->GetGrid();
  EventRecord event;
  event.what = mouseDown;
  const VRect cell = grid->GetCellRect({3, 1});
  grid->DoMouseCommand(VPoint{cell.top + 2, cell.left + 2}, event);
  EXPECT_EQ(Data().GetSelectedRow(), Rows().GetRowAt(3));
  EXPECT_EQ(grid->GetSelectedRow(), 3);
  for (int32_t c = 1; c <= grid->GetNumCols(); ++c) EXPECT_TRUE(grid->IsCellSelected({3, c})) << c;
  EXPECT_FALSE(grid->IsCellSelected({2, 1}));
  EXPECT_TRUE(page->IsActive());
}

TEST_F(PrimerListPage, TheHighlightedRowPassesSixteenBits) {
  Open();
  CPCRResults& results = *document->GetPCRResults();
  const CPrimerPair model = *results.GetPair(1);
  results.ClearPairs();
  constexpr int32_t kEntries = 40000;
  for (int32_t i = 0; i < kEntries; ++i) results.AddPair(new CPrimerPair(model));
  results.RebuildRows();
  document->Changed(kPairListsChange, document);
  TPrimerPairsGridView* grid = page->GetGrid();
  ASSERT_EQ(grid->GetNumRows(), kEntries);
  grid->SelectPosition(kEntries - 1);
  EXPECT_EQ(grid->GetSelectedRow(), kEntries - 1);
  EXPECT_TRUE(grid->IsCellSelected({kEntries - 1, 1}));
  EXPECT_FALSE(grid->IsCellSelected({kEntries, 1}));
}

TEST_F(PrimerListPage, HideAllThenOKHidesEveryColumnForTheKind) {
  Open();
  RunColumns([](TCustomizeView& view) { view.GetList()->HideAll(); }, kOK);
  for (int16_t c = 1; c <= Data().GetNumColumns(); ++c) {
    EXPECT_EQ(Data().GetColumnWidth(c), 0) << c;
    EXPECT_EQ(page->GetGrid()->GetColWidth(c), 0) << c;
    EXPECT_FALSE(PreferenceShows(LongHeading(c), 1)) << LongHeading(c);
    // Another kind's list is its own.
    EXPECT_TRUE(PreferenceShows(LongHeading(c), 6)) << LongHeading(c);
  }
  // Show All then Cancel changes nothing; Show All then OK brings them back.
  RunColumns([](TCustomizeView& view) { view.GetList()->ShowAll(); }, kCancel);
  EXPECT_EQ(Data().GetColumnWidth(1), 0);
  RunColumns([](TCustomizeView& view) { view.GetList()->ShowAll(); }, kOK);
  EXPECT_EQ(Data().GetColumnWidth(1), Data().GetDefaultColumnWidth(1));
  EXPECT_TRUE(PreferenceShows(LongHeading(1), 1));
}

TEST_F(PrimerListPage, TheColumnListTogglesAndMovesByKey) {
  Open(10012);
  auto key = [](uint8_t code) {
    EventRecord event;
    event.what = keyDown;
    event.message = code;
    return event;
  };
  RunColumns(
      [&](TCustomizeView& view) {
        TCustomListView* list = view.GetList();
        ASSERT_EQ(list->CountItems(), Data().GetNumColumns());
        EXPECT_EQ(list->GetSelectedItem(), 0);
        // Up with no selection selects the first item, and stays there.
        view.DoKeyEvent(key(30));
        view.DoKeyEvent(key(30));
        EXPECT_EQ(list->GetSelectedItem(), 1);
        // Toggled twice: as it was.
        view.DoKeyEvent(key(28));
        view.DoKeyEvent(key(29));
        EXPECT_TRUE(list->ItemAt(1)->fShown);
        for (int32_t i = 0; i < list->CountItems() + 2; ++i) view.DoKeyEvent(key(31));
        EXPECT_EQ(list->GetSelectedItem(), list->CountItems());
        // The last column hidden by a key.
        view.DoKeyEvent(key(29));
        EXPECT_FALSE(list->ItemAt(list->CountItems())->fShown);
      },
      kOK);
  const int16_t last = Data().GetNumColumns();
  EXPECT_TRUE(PreferenceShows(LongHeading(1), 6));
  EXPECT_FALSE(PreferenceShows(LongHeading(last), 6));
  EXPECT_EQ(Data().GetColumnWidth(last), 0);
  // The DNA PCR documents' list is untouched.
  EXPECT_TRUE(PreferenceShows(LongHeading(last), 1));
}

TEST_F(PrimerListPage, APrintedTableBreaksBetweenGroupsWithBothHeadingRowsOnEachPage) {
  Open();
  TPPGridPrintHandler* printer = page->GetPrintHandler();
  ASSERT_NE(printer, nullptr);
  SetPrintDestination(config.File("print"));
  printer->Print();
  const Rect in = printer->fPageInterior;
  // The interior leaves room for the two heading rows and a wider bottom.
  EXPECT_EQ(in.top, 36 + kPrintTopExtra);
  EXPECT_EQ(in.bottom, 792 - 36 - kPrintBottomExtra);
  // Down the table by whole rows; across it at whole groups only (the
  // table is wider than a page).
  const std::vector<int32_t> rows = printer->BreaksAlong(true), columns = printer->BreaksAlong(false);
  for (int32_t b : rows) EXPECT_TRUE(b % 14 == 0 || b == page->GetGrid()->GetExtent().bottom) << b;
  ASSERT_GT(columns.size(), 2u);
  int32_t edge = 0;
  std::vector<int32_t> groupEnds{0};
  std::vector<int16_t> groupStarts{1};
  for (int16_t c = 1; c <= Data().GetNumColumns(); ++c) {
    edge += Data().GetColumnWidth(c);
    if (!Data().IsGroupEndColumn(c) && c != Data().GetNumColumns()) continue;
    groupEnds.push_back(edge);
    groupStarts.push_back(int16_t(c + 1));
  }
  for (int32_t b : columns) EXPECT_NE(std::find(groupEnds.begin(), groupEnds.end(), b), groupEnds.end()) << b;
  // Each page begins its two heading rows with its first column and group,
  // the column headings standing on the interior's top, the groups above.
  const size_t rowPages = rows.size() - 1, pages = rowPages * (columns.size() - 1);
  ASSERT_EQ(printer->GetPrintedPages().size(), pages);
  std::vector<std::string> firstHeadings, firstGroups, expectedHeadings, expectedGroups;
  for (const DrawnText& t : printer->GetPort().GetTexts()) {
    if (t.box.left != in.left) continue;
    if (t.box.bottom == in.top) firstHeadings.push_back(t.text);
    if (t.box.bottom == in.top - 16) firstGroups.push_back(t.text);
  }
  for (size_t p = 0; p < pages; ++p) {
    const int32_t left = columns[p / rowPages];
    const size_t group = size_t(std::find(groupEnds.begin(), groupEnds.end(), left) - groupEnds.begin());
    Str255 text;
    Data().GetColumnHeading(groupStarts[group], text);
    expectedHeadings.push_back(PStrToString(text));
    Data().GetColumnGroupHeading(int16_t(group + 1), text);
    expectedGroups.push_back(PStrToString(text));
  }
  EXPECT_EQ(firstHeadings, expectedHeadings);
  EXPECT_EQ(firstGroups, expectedGroups);
  // The line under the headings: black along the interior's top.
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ReadPNG(printer->GetPrintedPages()[0], &width, &height, &pixels));
  int black = 0;
  for (int32_t h = in.left; h < in.left + 300; ++h) black += (pixels[size_t((in.top - 1) * width + h)] & 0xFFFFFF) == 0;
  EXPECT_EQ(black, 300);
}

// The loop runs as the program's does, so that the window's activation
// reaches the page: a page built before its window shows is activated with
// the window. Without it, the show of the page entered only cancels the
// pending hide of the page left (the Sequence page, never active), and the
// window stays as it was, hidden.
TEST_F(PrimerListPage, EnteringThePageShowsTheDataWindowAndLeavingHidesIt) {
  Open();
  app->RunUntilIdle();
  const TFloatingWndMgr::Entry& data = gFloatingWndMgr->GetEntry(3);
  ASSERT_NE(data.window, nullptr);
  EXPECT_TRUE(data.window->IsShown());
  EXPECT_EQ(static_cast<TParentInfoView*>(data.contentView)->GetRegisteredDocument(), document);
  // The structure and interim windows start closed by the user.
  EXPECT_FALSE(gFloatingWndMgr->IsShown(16));
  EXPECT_FALSE(gFloatingWndMgr->IsShown(10));
  // The parameters page does not show the data window.
  document->GetNotebook()->ShowPage(1);
  app->RunUntilIdle();
  EXPECT_FALSE(data.window->IsShown());
  EXPECT_EQ(static_cast<TParentInfoView*>(data.contentView)->GetRegisteredDocument(), nullptr);
  document->GetNotebook()->ShowPage(3);
  app->RunUntilIdle();
  EXPECT_TRUE(data.window->IsShown());
}

// No view of the page wants to be the target, so File > Print One Copy
// reaches the table's print handler through the window while the page is
// shown, and only then.
TEST_F(PrimerListPage, PrintOneCopyPrintsTheTableWhileThePageIsShown) {
  Open();
  SetPrintDestination(config.File("print"));
  const int32_t windowBehaviours = window->CountBehaviors() - 1;
  app->SetupTheMenus();
  ASSERT_TRUE(app->GetMenuBar().IsEnabled(cPrintOne));
  EXPECT_TRUE(app->MenuCommand(cPrintOne));
  TPPGridPrintHandler* printer = page->GetPrintHandler();
  EXPECT_EQ(printer->GetPrintedPages().size(),
            (printer->BreaksAlong(true).size() - 1) * (printer->BreaksAlong(false).size() - 1));
  EXPECT_GT(printer->GetPrintedPages().size(), 2u);
  // The parameters page prints nothing; the handler left the window with
  // the page.
  document->GetNotebook()->ShowPage(1);
  app->RunPendingCommands();
  EXPECT_EQ(window->CountBehaviors(), windowBehaviours);
  app->SetupTheMenus();
  EXPECT_FALSE(app->GetMenuBar().IsEnabled(cPrintOne));
}
