// The allele-specific document's alignment page, built in its notebook from
// its view description: the page's texts and status line before and after
// an import, the aligned bases drawn in their colours on the scroller's
// grey, and the clicks on the include boxes and the columns.
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/editor/AlleleSpecificViews.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/ViewServer.h"
#include "platform/managers/Dialogs.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

uint32_t PixelAt(TWindow* window, int h, int v) {
  const PixMap& pm = window->GetGrafPort()->portBits;
  return pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] & 0xFFFFFF;
}

uint32_t Pixel(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

// How many pixels of a window rectangle have the colour.
int CountColour(TWindow* window, const Rect& r, uint32_t colour) {
  int n = 0;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) n += PixelAt(window, h, v) == colour;
  return n;
}

// Four sequences by hand; "s1" has a gap at 7.
const std::string kHandFasta =
    ">s1,x\nACGTAC-T\n"
    ">s2,x\nGCGTTCAT\n"
    ">s3,x\nCCGTACAT\n"
    ">s4,x\nTTGAACAT\n";

struct AlignmentPage : DesignDocumentTest {
  void SetUp() override {
    DesignDocumentTest::SetUp();
    StartDrawnManagers();
    RegisterLibraryViewClasses();
    OfferNotebookViewClasses();
    RegisterClass<TNotebookView>();
    RegisterClass<TNoteBookWindow>();
    Register3DControlClasses();
    RegisterASPViewClasses();
    document.reset(dynamic_cast<TAlleleSpecificPCRDocument*>(MakeDocumentForCommand(10004, nullptr)));
    ASSERT_NE(document, nullptr);
    document->MakeWindows();
    window = document->WindowAt(0);
    window->Open();
    page = dynamic_cast<TAlleleSpecificPCRView*>(window->FindSubView(FourCharCode("ASPV")));
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    document.reset();
    DesignDocumentTest::TearDown();
  }
  std::string Text(const char (&id)[5]) { return page->FindSubView(FourCharCode(id))->GetText(); }
  void Import() {
    const std::string path = dir.File("hand.fasta");
    std::ofstream(path, std::ios::binary) << kHandFasta;
    FSSpec spec = MakeFSSpec(path);
    AliasHandle alias = nullptr;
    ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
    document->ImportAlignmentFile(alias);
    DisposeHandle(alias);
  }
  // Where a view's point lies in the window.
  static Point InWindow(TView* view, int32_t h, int32_t v) {
    const VPoint o = view->GetOffsetInWindow();
    return Point{int16_t(o.v + v), int16_t(o.h + h)};
  }

  std::unique_ptr<TAlleleSpecificPCRDocument> document;
  TWindow* window = nullptr;
  TAlleleSpecificPCRView* page = nullptr;
};

}  // namespace

TEST_F(AlignmentPage, TextsAndStatusFollowTheImport) {
  Str255 status;
  document->GetNotebook()->GetStatusText(status);
  EXPECT_EQ(PStrToString(status), "To load a alignment file, click the 'Import Alignment File' button.");
  EXPECT_FALSE(page->FindSubView(FourCharCode("HELP"))->IsShown());
  auto* import = dynamic_cast<TControl*>(page->FindSubView(FourCharCode("OPEN")));
  ASSERT_NE(import, nullptr);
  EXPECT_FALSE(import->IsDimmed());
  EXPECT_EQ(Text("TOTL"), "0");

  Import();
  EXPECT_EQ(Text("TOTL"), "4");
  EXPECT_EQ(Text("IN  "), std::to_string(document->GetIncludedCount()));
  EXPECT_EQ(Text("OUT "), std::to_string(document->GetExcludedCount()));
  EXPECT_EQ(Text("DISC"), std::to_string(document->GetDifferenceCount()));
  EXPECT_TRUE(import->IsDimmed());  // one alignment a document
  // The views hold every row and column (at least their least sizes).
  TAlignmentView* alignment = page->GetAlignmentView();
  EXPECT_EQ(alignment->GetFrame().bottom - alignment->GetFrame().top, 218);
  EXPECT_EQ(alignment->GetFrame().right - alignment->GetFrame().left, 328);
}

TEST_F(AlignmentPage, BasesAreDrawnInTheirColoursOnTheGrey) {
  Import();
  window->UpdateNow();
  TAlignmentView* alignment = page->GetAlignmentView();
  const int32_t w = alignment->GetColumnWidth(), rowHeight = alignment->GetRowHeight();
  RGBColor a, t, other;
  document->GetAColor(a);
  document->GetTColor(t);
  document->GetOtherColor(other);
  // Row 1 is "s1" (sorted by name): A at column 1, the gap at column 7 in
  // the other colour, T at column 8.
  const auto cell = [&](int32_t row, int32_t column) {
    const Point o = InWindow(alignment, (column - 1) * w + 3, (row - 1) * rowHeight + 1);
    return Rect{o.v, o.h, int16_t(o.v + rowHeight), int16_t(o.h + w)};
  };
  EXPECT_GT(CountColour(window, cell(1, 1), Pixel(a)), 5);
  EXPECT_GT(CountColour(window, cell(1, 8), Pixel(t)), 5);
  EXPECT_GT(CountColour(window, cell(1, 7), Pixel(other)), 2);
  EXPECT_EQ(CountColour(window, cell(1, 7), Pixel(a)), 0);
  // Right of the last column: the scroller's grey.
  const Point beyond = InWindow(alignment, 8 * w + 20, 5);
  EXPECT_EQ(PixelAt(window, beyond.h, beyond.v), Pixel(GetScrollerBackground()));
  // The names in white, row 1 with its box crossed (included).
  TAlignmentNamesView* names = page->GetNamesView();
  const Point box = InWindow(names, 2, rowHeight - 8);
  EXPECT_EQ(PixelAt(window, box.h, box.v), 0xFFFFFFu);
}

TEST_F(AlignmentPage, ClicksFlipTheBoxesAndSortByTheColumn) {
  Import();
  TAlignmentNamesView* names = page->GetNamesView();
  TAlignmentView* alignment = page->GetAlignmentView();
  const int32_t rowHeight = names->GetRowHeight();
  ASSERT_TRUE(document->IsAlignedSequenceIncluded(2));
  const std::string in = Text("IN  ");
  names->DoMouseCommand(VPoint{rowHeight + 1, 5}, EventRecord{});
  EXPECT_FALSE(document->IsAlignedSequenceIncluded(2));
  EXPECT_EQ(Text("IN  "), std::to_string(std::stoi(in) - 1));
  names->DoMouseCommand(VPoint{rowHeight + 1, 20}, EventRecord{});  // right of the boxes
  EXPECT_FALSE(document->IsAlignedSequenceIncluded(2));
  // The margin sorts by column 1; beyond the last column nothing changes.
  alignment->DoMouseCommand(VPoint{5, 3 + alignment->GetColumnWidth() * 2}, EventRecord{});
  EXPECT_EQ(document->GetSortColumn(), 3);
  alignment->DoMouseCommand(VPoint{5, 1}, EventRecord{});
  EXPECT_EQ(document->GetSortColumn(), 1);
  alignment->DoMouseCommand(VPoint{5, 3 + alignment->GetColumnWidth() * 20}, EventRecord{});
  EXPECT_EQ(document->GetSortColumn(), 1);
}
