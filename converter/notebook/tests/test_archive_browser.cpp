// The archive's windows over a small archive of three documents and two
// results: the browser's cell texts (a name too wide for its column cut
// with the ellipsis, the fixed date forms, the yield words), sorting by each
// column both ways from header clicks with the selected record kept, the
// sort heading underlined in pixels, the rows following deletions and the
// buttons dimmed while no row is selected; a result's report window (its
// source document opened, the picture part taken out, printed pages); the
// names dialog of saving into the archive.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ResultRecords.h"
#include "converter/archive/tests/ArchiveHostKit.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/archive/ResultsDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/notebook/ArchiveBrowser.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/UnsavableWindow.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/MouserScrollBar.h"
#include "converter/notebook/ResultsViews.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Printing.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TTEView.h"
#include "platform/toolbox/Memory.h"
#include "platform/classlib/ViewServer.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// 2001-01-01 at 00:00, 01:00 and 02:00.
constexpr uint32_t kHour = 3600;

struct StoredDocument {
  char label;
  NeoID classID;
  const char* name;
  const char* sequence;
  int32_t length;
  int32_t pairs;
  const char* user;
  uint32_t modified;
};

const std::string kLongName = "alpha, a name far too wide for the column it is shown in";

const StoredDocument kDocuments[] = {
    {'A', kNestedPCRDBDataID, "beta", "s1", 1200, 1, "adam", kDate2001 + 2 * kHour},
    {'B', kTaqManDBDataID, kLongName.c_str(), "s3", 300, 3, "carol", kDate2001},
    {'C', kPCRDocDataID, "gamma", "s2", 50, 5, "bob", kDate2001 + kHour},
};

void RegisterBrowserClasses() {
  RegisterLibraryViewClasses();
  OfferNotebookViewClasses();
  RegisterClass<TDocDBDialogView>();
  RegisterClass<TDocDBHeaderView>();
  RegisterClass<TDocDBGridView>();
  RegisterClass<TResultsDialogView>();
  RegisterClass<TResultsHeaderView>();
  RegisterClass<TResultsGridView>();
  RegisterClass<TResultsDocumentView>();
  RegisterClass<TDBSaveView>();
  RegisterClass<TUnsavableWindow>();
  Register3DControlClasses();
  RegisterMouserScrollBarClass();
}

CResultsData* NewResult(const char* user, int16_t yield, int32_t source) {
  auto* result = static_cast<CResultsData*>(CNeoMetaClass::getMetaClass(kResultsDataID)->getOne());
  Str255 text;
  PStrFromBytes(text, "seq");
  result->SetSequenceName(text);
  PStrFromBytes(text, user);
  result->SetUserName(text);
  result->SetDate(kDate2001);
  PStrFromBytes(text, "ACGTACGTAC");
  result->SetForwardPrimer(text);
  result->SetForwardPrimerStart(10);
  result->SetForwardPrimerStop(19);
  PStrFromBytes(text, "GTTGCAAGGT");
  result->SetReversePrimer(text);
  result->SetReversePrimerStart(300);
  result->SetReversePrimerStop(281);
  result->SetYield(yield);
  result->SetSourceDocumentID(source);
  return result;
}

class ArchiveBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    std::filesystem::create_directory(host.fFolder);
    RegisterBrowserClasses();
    archive = std::make_unique<TOVDatabaseDocument>();
    archive->IOVDatabaseDocument(nullptr);
    for (const StoredDocument& d : kDocuments) {
      CPCRDocData* record = MakeDocumentRecord(d.classID, 1);
      Str255 text;
      PStrFromBytes(text, d.name);
      record->SetDocumentName(text);
      PStrFromBytes(text, d.sequence);
      record->SetDNAFileName(text);
      PStrFromBytes(text, d.user);
      record->SetUserName(text);
      record->SetLength(d.length);
      record->SetNumPrimerPairs(d.pairs);
      record->fModificationDate = d.modified;
      archive->AddRecord(record);
      record->decRefCnt();
    }
    archive->CommitChanges();
    for (CResultsData* result : {NewResult("zoe", 2, 0), NewResult("abe", 0, 0)}) {
      archive->AddRecord(result);
      result->decRefCnt();
    }
    archive->CommitResults();
    archive->MakeWindows();
    documents = archive->GetDocumentsWindow();
    results = archive->GetResultsWindow();
    ASSERT_NE(documents, nullptr);
    ASSERT_NE(results, nullptr);
    dialog = dynamic_cast<TDocDBDialogView*>(documents->FindSubView(FourCharCode("DLOG")));
    header = dynamic_cast<TDocDBHeaderView*>(documents->FindSubView(FourCharCode("HEAD")));
    grid = dynamic_cast<TDocDBGridView*>(documents->FindSubView(FourCharCode("GRID")));
    ASSERT_TRUE(dialog && header && grid);
  }
  void TearDown() override {
    if (archive) archive->Close();
  }

  // The labels of the documents in the grid's order.
  std::string Order() {
    std::string order;
    for (int16_t row = 1; row <= grid->GetNumRows(); ++row) {
      const std::string name = DocumentCellText(*archive, row, 1);
      for (const StoredDocument& d : kDocuments)
        if (name == d.name) order += d.label;
    }
    return order;
  }
  char SelectedLabel() {
    const int32_t row = archive->GetSelectedRow();
    if (row == 0) return '-';
    const std::string name = DocumentCellText(*archive, row, 1);
    for (const StoredDocument& d : kDocuments)
      if (name == d.name) return d.label;
    return '?';
  }
  // A click in a column of a header or in a cell of a grid.
  static void ClickCell(TGridView& view, int16_t row, int16_t column) {
    const VRect cell = view.GetCellRect(GridCell{row, column});
    EventRecord event;
    event.what = mouseDown;
    event.when = 1000;
    view.DoMouseCommand({cell.top + 2, cell.left + 2}, event);
  }

  TempDir dir;
  TestHost host{dir.File("prefs")};
  TestArchiveHost archiveHost;
  // The database engine's application: its classes go with it.
  CNeoAppMA app{FourCharCode("PCR "), FourCharCode("PCR ")};
  std::unique_ptr<TOVDatabaseDocument> archive;
  TWindow* documents = nullptr;
  TWindow* results = nullptr;
  TDocDBDialogView* dialog = nullptr;
  TDocDBHeaderView* header = nullptr;
  TDocDBGridView* grid = nullptr;
};

TEST(ArchiveBrowserColumns, HeadingsAndWidths) {
  std::string documents, results;
  int32_t documentsWidth = 0, resultsWidth = 0;
  for (const BrowserColumn& c : DocumentColumns()) documents += std::string(c.heading) + "|", documentsWidth += c.width;
  for (const BrowserColumn& c : ResultsColumns()) results += std::string(c.heading) + "|", resultsWidth += c.width;
  EXPECT_EQ(documents, "Name|Sequence|Length|NumPP|Type|User|Mod Date|");
  EXPECT_EQ(documentsWidth, 140 + 100 + 40 + 40 + 75 + 90 + 100);
  EXPECT_EQ(results, "User|Date|Amplicon|Yield|Type|");
  EXPECT_EQ(resultsWidth, 100 + 60 + 170 + 50 + 80);
}

// A modification date shows whole in its column, in its widest form (two
// digits of month, day, year and hour; "AM" and "PM"), with the room the
// fitting keeps.
TEST(ArchiveBrowserColumns, TheWidestModificationDateShowsWhole) {
  TestWorld world;
  TextFont(geneva);
  TextSize(9);
  TextFace(normal);
  const BrowserColumn& modified = DocumentColumns()[6];
  ASSERT_STREQ(modified.heading, "Mod Date");
  for (const char* stamp : {"12/28/26 12:58 PM", "10/30/26 10:40 AM", "11/22/99 11:44 PM"}) {
    std::string text = stamp;
    FitCellText(text, modified.width);
    EXPECT_EQ(text, stamp);
  }
}

TEST(ArchiveBrowserColumns, YieldWords) {
  const std::pair<int16_t, const char*> cases[] = {{0, ""},        {1, "Very Good"},    {2, "Average"}, {3, "Poor"},
                                                   {4, "Undetectable"}, {5, ""}, {-1, ""}};
  for (auto [yield, text] : cases) EXPECT_EQ(YieldText(yield), text) << yield;
}

TEST(ArchiveBrowserColumns, FittingCutsToTheColumnLessFiveAndOneMore) {
  TestWorld world;
  TextFont(geneva);
  TextSize(9);
  TextFace(normal);
  const auto width = [](const std::string& s) { return TextWidth(s.data(), 0, int16_t(s.size())); };
  const std::string ellipsis(1, char(0xC9));
  const std::string wide = "a name far too wide for its column";
  for (int16_t column : {40, 75, 100, 140}) {
    std::string text = wide;
    FitCellText(text, column);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(uint8_t(text.back()), 0xC9) << column;
    const std::string kept = text.substr(0, text.size() - 1);
    EXPECT_EQ(wide.compare(0, kept.size(), kept), 0) << column;
    EXPECT_LE(width(text), column - 5) << column;
    // The longest beginning that fits the column less 5 loses one more
    // character; more go only when the ellipsis would not fit after it.
    size_t fits = 0;
    while (fits < wide.size() && width(wide.substr(0, fits + 1)) <= column - 5) ++fits;
    ASSERT_GE(fits, 1u);
    EXPECT_LE(kept.size(), fits - 1) << column;
    if (width(wide.substr(0, fits - 1) + ellipsis) <= column - 5) {
      EXPECT_EQ(kept.size(), fits - 1) << column;
    }
  }
  std::string fits = "gamma";
  FitCellText(fits, 140);
  EXPECT_EQ(fits, "gamma");
}

// A re-sort keeps the selected record selected at its new row, beyond the
// rows a 16-bit number holds too: a list of 40,000 records (in memory, as
// the archive's side of a window sees it) that each sort turns round.
TEST(ArchiveBrowserColumns, ASortKeepsTheSelectedRecordAtAnyRow) {
  static std::vector<int32_t> ids;
  static int32_t selected = 0;
  ids.resize(40000);
  std::iota(ids.begin(), ids.end(), 1);
  BrowserSide side = DocumentsSide();
  side.count = [](TOVDatabaseDocument&) { return int32_t(ids.size()); };
  side.selectedRow = [](TOVDatabaseDocument&) { return selected; };
  side.setSelectedRow = [](TOVDatabaseDocument&, int32_t row) { selected = row; };
  side.sortByKey = [](TOVDatabaseDocument&, int16_t) { std::reverse(ids.begin(), ids.end()); };
  side.toggleOrder = [](TOVDatabaseDocument&) { std::reverse(ids.begin(), ids.end()); };
  side.recordID = [](TOVDatabaseDocument&, int32_t row) { return ids[size_t(row - 1)]; };
  TOVDatabaseDocument unopened;
  for (const int32_t row : {1, 32767, 32768, 40000}) {
    selected = row;
    SortBrowserColumn(unopened, side, kSortByLength, row % 2 == 0);
    EXPECT_EQ(selected, 40001 - row) << row;
  }
}

TEST_F(ArchiveBrowser, CellTextsOfTheDocumentsWindow) {
  archive->SortByKey(kSortByLength);
  // Rows by length: C, B, A. "TaqMan\xA8 Probe" is wider than its column.
  const char* expected[3][7] = {
      {"gamma", "s2", "50", "5", "DNA PCR", "bob", "1/1/01 1:00 AM"},
      {nullptr, "s3", "300", "3", "TaqMan\xA8 Pr\xC9", "carol", "1/1/01 12:00 AM"},
      {"beta", "s1", "1200", "1", "Nested PCR", "adam", "1/1/01 2:00 AM"},
  };
  ASSERT_EQ(grid->GetNumRows(), 3);
  for (int16_t row = 1; row <= 3; ++row) {
    for (int16_t column = 1; column <= 7; ++column) {
      std::string text;
      grid->GetCellText(GridCell{row, column}, text);
      if (const char* want = expected[row - 1][column - 1]) {
        EXPECT_EQ(text, want) << row << "," << column;
      }
    }
  }
  // The long name ends with the ellipsis and fits its column.
  std::string name;
  grid->GetCellText(GridCell{2, 1}, name);
  EXPECT_EQ(uint8_t(name.back()), 0xC9);
  EXPECT_EQ(kLongName.compare(0, name.size() - 1, name.substr(0, name.size() - 1)), 0);
  TestWorld world;
  TextFont(grid->fFont);
  TextSize(grid->fSize);
  EXPECT_LE(TextWidth(name.data(), 0, int16_t(name.size())), 140 - 5);
  EXPECT_GT(TextWidth(kLongName.data(), 0, int16_t(kLongName.size())), 140);
}

TEST_F(ArchiveBrowser, HeaderClicksSortEachColumnBothWaysAndKeepTheSelectedRecord) {
  // Ascending orders that the sort keys give for the three documents.
  const char* ascending[] = {"BAC", "ACB", "CBA", "ABC", "CAB", "ACB", "BCA"};
  ClickCell(*grid, 2, 3);  // select the second row
  for (int16_t column = 1; column <= 7; ++column) {
    const char selected = SelectedLabel();
    ClickCell(*header, 1, column);
    if (column == 1) {
      // Column 1 was the sort column already: the click reverses it.
      ClickCell(*header, 1, column);
    }
    EXPECT_EQ(header->GetSortColumn(), column);
    EXPECT_EQ(archive->GetSortKey(), column);
    EXPECT_TRUE(archive->IsAscending()) << column;
    EXPECT_EQ(Order(), ascending[column - 1]) << column;
    EXPECT_EQ(SelectedLabel(), selected) << column;
    EXPECT_EQ(grid->GetSelectedRow(), archive->GetSelectedRow());
    EXPECT_TRUE(grid->IsCellSelected(GridCell{grid->GetSelectedRow(), 7}));
    ClickCell(*header, 1, column);
    std::string descending(ascending[column - 1]);
    std::reverse(descending.begin(), descending.end());
    EXPECT_FALSE(archive->IsAscending()) << column;
    EXPECT_EQ(Order(), descending) << column;
    EXPECT_EQ(SelectedLabel(), selected) << column;
  }
}

TEST_F(ArchiveBrowser, TheSortHeadingIsUnderlinedInPixels) {
  // A header outside any window draws in its own coordinates, those of the
  // test's port.
  TDocDBHeaderView row;
  row.IView(nullptr, nullptr, FourCharCode("HEAD"), Rect{0, 0, 16, 575});
  row.DoPostCreate(archive.get());
  TestWorld world(32, Rect{0, 0, 16, 600});
  const auto underlined = [&](int16_t column) {
    // Text baseline at 10 (ascent 9 and one); the underline one row below.
    const VRect cell = row.GetCellRect(GridCell{1, column});
    int black = 0;
    for (int32_t h = cell.left + 3; h < cell.left + 20; ++h) black += world.At(h, 11) == 0 ? 1 : 0;
    return black > 10;
  };
  row.Draw(row.GetExtent());
  EXPECT_TRUE(underlined(1));
  EXPECT_FALSE(underlined(3));
  ClickCell(row, 1, 3);
  EXPECT_EQ(archive->GetSortKey(), kSortByLength);
  row.Draw(row.GetExtent());
  EXPECT_FALSE(underlined(1));
  EXPECT_TRUE(underlined(3));
}

TEST_F(ArchiveBrowser, ButtonsAreDimmedWithoutASelectedRow) {
  EXPECT_EQ(archive->GetSelectedRow(), 0);
  EXPECT_TRUE(dialog->fOpenButton->IsDimmed());
  EXPECT_TRUE(dialog->fDeleteButton->IsDimmed());
  EXPECT_FALSE(dialog->fHelpButton->IsShown());
  ClickCell(*grid, 1, 2);
  EXPECT_EQ(archive->GetSelectedRow(), 1);
  EXPECT_FALSE(dialog->fOpenButton->IsDimmed());
  EXPECT_FALSE(dialog->fDeleteButton->IsDimmed());
  // Open: a stored document without an open design document is asked of
  // the application by its kind.
  dialog->HandleEvent(mButtonHit, dialog->fOpenButton, nullptr);
  ASSERT_EQ(archiveHost.fPosted.size(), 1u);
  // A second click on the row soon after opens it too.
  EventRecord event;
  event.what = mouseDown;
  event.when = 2000;
  const VRect cell = grid->GetCellRect(GridCell{1, 1});
  grid->DoMouseCommand({cell.top + 2, cell.left + 2}, event);
  EXPECT_EQ(archiveHost.fPosted.size(), 1u);  // the first click of a pair
  event.when = 2010;
  grid->DoMouseCommand({cell.top + 2, cell.left + 2}, event);
  EXPECT_EQ(archiveHost.fPosted.size(), 2u);
}

TEST_F(ArchiveBrowser, DeletionsRemoveRowsAndKeepASensibleSelection) {
  ClickCell(*grid, 2, 1);
  const std::string second = DocumentCellText(*archive, 2, 1);
  dialog->HandleEvent(mButtonHit, dialog->fDeleteButton, nullptr);
  EXPECT_EQ(grid->GetNumRows(), 2);
  EXPECT_EQ(archive->GetSelectedRow(), 1);
  EXPECT_EQ(grid->GetSelectedRow(), 1);
  for (int16_t row = 1; row <= 2; ++row) EXPECT_NE(DocumentCellText(*archive, row, 1), second);
  EXPECT_FALSE(dialog->fDeleteButton->IsDimmed());
  // The user declines: nothing goes.
  archiveHost.fConfirm = false;
  dialog->HandleEvent(mButtonHit, dialog->fDeleteButton, nullptr);
  EXPECT_EQ(grid->GetNumRows(), 2);
  archiveHost.fConfirm = true;
  dialog->HandleEvent(mButtonHit, dialog->fDeleteButton, nullptr);
  EXPECT_EQ(grid->GetNumRows(), 1);
  EXPECT_EQ(archive->GetSelectedRow(), 1);
  dialog->HandleEvent(mButtonHit, dialog->fDeleteButton, nullptr);
  EXPECT_EQ(grid->GetNumRows(), 0);
  EXPECT_EQ(archive->GetSelectedRow(), 0);
  EXPECT_EQ(grid->GetSelectedRow(), 0);
  EXPECT_TRUE(dialog->fOpenButton->IsDimmed());
  EXPECT_TRUE(dialog->fDeleteButton->IsDimmed());
}

TEST_F(ArchiveBrowser, TheResultsWindowStartsSortedByItsFirstHeading) {
  auto* resultsHeader = dynamic_cast<TResultsHeaderView*>(results->FindSubView(FourCharCode("HEAD")));
  auto* resultsGrid = dynamic_cast<TResultsGridView*>(results->FindSubView(FourCharCode("GRID")));
  auto* resultsDialog = dynamic_cast<TResultsDialogView*>(results->FindSubView(FourCharCode("DLOG")));
  ASSERT_TRUE(resultsHeader && resultsGrid && resultsDialog);
  EXPECT_EQ(resultsHeader->GetSortColumn(), 1);
  EXPECT_EQ(archive->GetResultsSortKey(), kSortResultsByUser);
  EXPECT_FALSE(resultsDialog->fHelpButton->IsShown());
  ASSERT_EQ(resultsGrid->GetNumRows(), 2);
  const char* expected[2][5] = {{"abe", "1/1/01", nullptr, "", "DNA PCR"}, {"zoe", "1/1/01", nullptr, "Average", "DNA PCR"}};
  for (int16_t row = 1; row <= 2; ++row)
    for (int16_t column = 1; column <= 5; ++column) {
      std::string text;
      resultsGrid->GetCellText(GridCell{row, column}, text);
      if (const char* want = expected[row - 1][column - 1]) {
        EXPECT_EQ(text, want) << row << "," << column;
      }
    }
  EXPECT_TRUE(resultsDialog->fOpenButton->IsDimmed());
  ClickCell(*resultsGrid, 2, 3);
  EXPECT_EQ(archive->GetSelectedResultsRow(), 2);
  EXPECT_FALSE(resultsDialog->fOpenButton->IsDimmed());
  ClickCell(*resultsHeader, 1, 1);  // reversed: zoe first, still selected
  EXPECT_EQ(archive->GetSelectedResultsRow(), 1);
  EXPECT_EQ(ResultsCellText(*archive, 1, 1), "zoe");
  resultsDialog->HandleEvent(mButtonHit, resultsDialog->fDeleteButton, nullptr);
  EXPECT_EQ(resultsGrid->GetNumRows(), 1);
  EXPECT_EQ(archive->GetSelectedResultsRow(), 1);
}

// ---- a result's report ----------------------------------------------------------------

// A picture of 32 x 48 pixels (its size and frame; the drawing is never
// asked for).
Handle SmallPicture() {
  const uint8_t bytes[] = {0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x30,
                           0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0x00, 0xFF};
  Handle h = NewHandle(sizeof bytes);
  std::memcpy(*h, bytes, sizeof bytes);
  return h;
}

class ResultsReport : public ArchiveBrowser {
 protected:
  // Stores a result made from `source` and selects it.
  void SelectNewResult(int32_t source, Handle picture) {
    CResultsData* result = NewResult("kim", 1, source);
    if (picture) result->SetPicture(picture);
    archive->AddRecord(result);
    result->decRefCnt();
    archive->CommitResults();
    for (int16_t row = 1; row <= archive->CountResults(); ++row)
      if (ResultsCellText(*archive, row, 1) == "kim") archive->SetSelectedResultsRow(row);
  }
  NeoID DocumentID(const char* name) {
    for (int16_t row = 1; row <= archive->CountDocuments(); ++row)
      if (DocumentCellText(*archive, row, 1) == name) return archive->GetNthDocument(row)->fID;
    return 0;
  }
  std::unique_ptr<TResultsDocument> MakeReport() {
    std::unique_ptr<TResultsDocument> report(dynamic_cast<TResultsDocument*>(MakeDocumentForCommand(9992, nullptr)));
    EXPECT_NE(report, nullptr);
    report->MakeWindows();
    EXPECT_EQ(report->CountWindows(), 1);
    return report;
  }
};

TEST_F(ResultsReport, ShowsTheReportOpensItsSourceAndPrintsPagesWithTheHeader) {
  SelectNewResult(int32_t(DocumentID("beta")), SmallPicture());
  auto report = MakeReport();
  Str255 title;
  report->GetTitle(title);
  EXPECT_EQ(PStrToString(title), "seq 1/1/01");
  EXPECT_EQ(archive->FindOpenResultsDocument(report->GetResultsID()), report.get());
  // The picture is the document's own copy.
  ASSERT_NE(report->GetPicture(), nullptr);
  EXPECT_NE(report->GetPicture(), archive->GetSelectedResults()->GetPicture());
  EXPECT_EQ(GetHandleSize(report->GetPicture()), 18);

  TWindow* window = report->WindowAt(0);
  EXPECT_EQ(window->GetTitle(), "seq 1/1/01");
  auto* view = dynamic_cast<TResultsDocumentView*>(window->FindSubView(FourCharCode("RDOC")));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetOpenButton(), nullptr);
  EXPECT_FALSE(view->GetOpenButton()->IsDimmed());
  // The report text went to the text view.
  auto* text = dynamic_cast<TTEView*>(window->FindSubView(FourCharCode("TEXT")));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(report->GetReportText(), nullptr);
  EXPECT_NE(text->GetTEText().find("ACGTACGTAC"), std::string::npos);
  // The picture part is out: its views hidden, the picture view sized to
  // the picture, the window ending where the picture's scroller began.
  auto* picture = dynamic_cast<TPictureView*>(window->FindSubView(FourCharCode("PICT")));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetPicture(), report->GetPicture());
  EXPECT_EQ(picture->GetExtent().Height(), 32);
  EXPECT_EQ(picture->GetExtent().Width(), 48);
  for (IDType id : {FourCharCode("sta0"), FourCharCode("PICT"), FourCharCode("scr0")})
    EXPECT_FALSE(window->FindSubView(id)->IsShown()) << id;
  EXPECT_EQ(window->GetSize().h, 448);

  view->HandleEvent(mButtonHit, view->GetOpenButton(), nullptr);
  EXPECT_EQ(archiveHost.fOpened, std::vector<int16_t>{10103});

  // Printing prints the report text under the program's page header.
  TKTWStdPrintHandler* printing = nullptr;
  for (int32_t i = 0; i < text->CountBehaviors(); ++i)
    if (auto* p = dynamic_cast<TKTWStdPrintHandler*>(text->BehaviorAt(i))) printing = p;
  ASSERT_NE(printing, nullptr);
  EXPECT_EQ(window->GetTarget(), text);
  SetPrintDestination(dir.File("print"));
  // A shown window's text prints.
  window->Open();
  printing->Print();
  ASSERT_GE(printing->GetPrintedPages().size(), 1u);
  // The page holds the report below the header (made by this test from the
  // result above and looked at once: the header line, then the report's
  // lines from "Sequence Name:  seq" down).
  int32_t pageWidth = 0, pageHeight = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ReadPNG(printing->GetPrintedPages()[0], &pageWidth, &pageHeight, &pixels));
  int dark = 0;
  for (int32_t v = 36; v < 120; ++v)
    for (int32_t h = 36; h < 300; ++h) dark += (pixels[size_t(v * pageWidth + h)] & 0xFFFFFF) < 0x808080 ? 1 : 0;
  EXPECT_GT(dark, 200);
  std::string header;
  for (const DrawnText& t : printing->GetPort().GetTexts()) header += t.text + "|";
  EXPECT_EQ(header.substr(0, 15), "-1-|seq 1/1/01|");

  const NeoID shown = report->GetResultsID();
  report.reset();
  EXPECT_EQ(archive->FindOpenResultsDocument(shown), nullptr);
}

TEST_F(ResultsReport, WithoutItsSourceTheOpenButtonIsDimmedAndDoesNothing) {
  // No source; a source whose record was deleted.
  for (int32_t source : {0, 9999}) {
    SelectNewResult(source, nullptr);
    auto report = MakeReport();
    TWindow* window = report->WindowAt(0);
    auto* view = dynamic_cast<TResultsDocumentView*>(window->FindSubView(FourCharCode("RDOC")));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetOpenButton()->IsDimmed()) << source;
    // Without a picture the picture view keeps its size; the window is
    // narrowed all the same.
    EXPECT_EQ(window->FindSubView(FourCharCode("PICT"))->GetExtent().Height(), 100);
    EXPECT_EQ(window->GetSize().h, 448);
    // The view follows the window's width; the button strip below the
    // report, whose size rule the view turned from following the window to
    // a page's, keeps its own width.
    EXPECT_EQ(view->GetExtent().Width(), 448);
    TView* strip = window->FindSubView(FourCharCode("cntl"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetSizeDeterminer(kHorizontal), kSizePage);
    EXPECT_EQ(strip->GetSizeDeterminer(kVertical), kSizeFixed);
    EXPECT_EQ(strip->GetExtent().Width(), 448);
    // The report is never offered for saving when its window closes.
    EXPECT_TRUE(window->IsMemberClass("TUnsavableWindow"));
    view->HandleEvent(mButtonHit, view->GetOpenButton(), nullptr);
    EXPECT_TRUE(archiveHost.fOpened.empty()) << source;
    archive->DeleteSelectedResults();
  }
}

// ---- the names dialog ---------------------------------------------------------------------

TEST_F(ArchiveBrowser, TheNamesDialogCutsNamesAndTakesWhatARecordStores) {
  TView* root = DoCreateViews(nullptr, nullptr, kArchiveNamesView);
  ASSERT_NE(root, nullptr);
  auto* window = dynamic_cast<TWindow*>(root);
  auto* names = dynamic_cast<TDBSaveView*>(root->FindSubView(FourCharCode("DLOG")));
  ASSERT_TRUE(window && names);
  Str255 document, user;
  PStrFromBytes(document, std::string(30, 'd'));
  PStrFromBytes(user, std::string(20, 'u'));
  names->SetNames(document, user);
  EXPECT_EQ(document[0], 28);
  EXPECT_EQ(user[0], 18);
  Str255 shownDocument, shownUser;
  names->GetNames(shownDocument, shownUser);
  EXPECT_EQ(PStrToString(shownDocument), std::string(28, 'd'));
  EXPECT_EQ(PStrToString(shownUser), std::string(18, 'u'));

  // Typing into an empty user field: the 19th character is refused.
  PStrFromBytes(user, "");
  names->SetNames(document, user);
  window->Open();
  auto* field = dynamic_cast<TEditText*>(root->FindSubView(FourCharCode("USER")));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->BecomeTarget());
  const auto type = [&](const std::string& keys) {
    for (char c : keys) {
      EventRecord key;
      key.what = keyDown;
      key.message = uint8_t(c);
      PostEventRecord(key);
    }
    app.RunUntilIdle();
  };
  type("abcdefghijklmnopqrs");
  EXPECT_EQ(field->GetEditText(), "abcdefghijklmnopqr");
  // The document name takes as many as a stored name holds (254): the
  // 255th key is refused, where the name was cut at the save and failed.
  auto* nameField = dynamic_cast<TEditText*>(root->FindSubView(FourCharCode("DOC ")));
  ASSERT_NE(nameField, nullptr);
  nameField->SetText("", false);
  ASSERT_TRUE(nameField->BecomeTarget());
  type(std::string(255, 'n'));
  EXPECT_EQ(nameField->GetEditText(), std::string(254, 'n'));
  window->Free();
}

TEST_F(ArchiveBrowser, SavingIntoTheArchiveAsksTheNamesInTheDialog) {
  std::unique_ptr<TDNAPCRDocument> design(NewDNAPCRDocument());
  Str255 document, user;
  PStrFromBytes(document, std::string(40, 'n'));
  PStrFromBytes(user, "ann");
  std::string shown;
  ScriptModalDialog([&](TWindow& dialog) {
    auto* field = dynamic_cast<TEditText*>(dialog.FindSubView(FourCharCode("DOC ")));
    shown = field ? field->GetEditText() : "";
    if (field) field->SetText("Gene");
    return kOKItem;
  });
  EXPECT_TRUE(design->AskArchiveNames(document, user));
  EXPECT_EQ(shown, std::string(28, 'n'));
  EXPECT_EQ(PStrToString(document), "Gene");
  EXPECT_EQ(PStrToString(user), "ann");
  // Cancelled: nothing is saved.
  ScriptModalDialog([](TWindow&) { return kCancelItem; });
  EXPECT_FALSE(design->AskArchiveNames(document, user));
}

}  // namespace
