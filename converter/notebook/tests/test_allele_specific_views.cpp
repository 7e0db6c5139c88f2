// The allele-specific document's alignment page, built in its notebook from
// its view description: the page's texts and status line before and after
// an import, the aligned bases drawn in their colours on the scroller's
// grey, and the clicks on the include boxes and the columns.
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/editor/AlleleSpecificViews.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/ViewServer.h"
#include "platform/managers/Dialogs.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Regions.h"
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

TEST_F(AlignmentPage, ConsensusIsAOneLineEditorThatPushesTheScrollerDown) {
  TConsensusView* consensus = page->GetConsensusView();
  ASSERT_NE(consensus, nullptr);
  ASSERT_NE(dynamic_cast<TDNAEditor*>(consensus), nullptr);
  ASSERT_EQ(consensus->GetDrawObject(), consensus->GetConsensusDrawObject());
  const auto frameOf = [&](const char(&id)[5]) { return page->FindSubView(FourCharCode(id))->GetFrame(); };
  // The page's description places the views in 470 x 702; the page grew
  // with its window by dv and dh, the consensus and the horizontal bar
  // moving down by dv, the vertical bar right by dh, the scroller growing
  // by both.
  const int32_t dv = page->GetFrame().Height() - 470, dh = page->GetFrame().Width() - 702;
  // Empty: the least height, 30.
  EXPECT_EQ(consensus->GetFrame(), (VRect{418 + dv, 162, 448 + dv, 490}));
  Import();
  // One line of 8 bases (monaco 12: rows of 14, columns of 7): the line's
  // bottom is 28, so the view is 33 high, 3 more than before; the scroller
  // and its vertical bar start 3 lower and keep their bottoms, the
  // horizontal bar's bottom moves 3 down. The width stays at its least,
  // 328 (7 x 8 + 4 is less).
  EXPECT_EQ(consensus->GetDrawObject()->GetContentSize(*document->GetEditorParams()), (VPoint{28, 60}));
  EXPECT_EQ(consensus->GetFrame(), (VRect{418 + dv, 162, 451 + dv, 490}));
  EXPECT_EQ(frameOf("SCRL"), (VRect{91, 162, 394 + dv, 676 + dh}));
  EXPECT_EQ(frameOf("scrl"), (VRect{91, 676 + dh, 394 + dv, 692 + dh}));
  EXPECT_EQ(frameOf("scrh"), (VRect{394 + dv, 162, 413 + dv, 676 + dh}));
  // Growing back does the reverse.
  consensus->SetFrame(VRect{418 + dv, 162, 448 + dv, 490}, false);
  EXPECT_EQ(frameOf("SCRL"), (VRect{88, 162, 394 + dv, 676 + dh}));
  EXPECT_EQ(frameOf("scrh"), (VRect{394 + dv, 162, 410 + dv, 676 + dh}));
}

// The feature window shows while the page is active, with the consensus
// editor as its item, and hides when the page stops being active.
TEST_F(AlignmentPage, ActivationShowsTheFeatureWindowForTheConsensus) {
  struct TItemView : TFloatingView {
    TObject* item = nullptr;
    void RegisterItem(TObject* i, bool registering) override { item = registering ? i : nullptr; }
  };
  TFloatingWndMgr* const saved = gFloatingWndMgr;
  gFloatingWndMgr = new TFloatingWndMgr;
  gFloatingWndMgr->SetModal(true);  // requests are carried out at once
  auto* floating = new TQVFloatWindow;
  floating->IWindow(nullptr, "features", {0, 0, 100, 200});
  auto* tools = new TItemView;
  tools->IView(nullptr, floating, FourCharCode("FEAT"), {0, 0, 100, 200});
  gFloatingWndMgr->SetEntry(0, floating, tools);
  page->Activate(true);
  EXPECT_TRUE(gFloatingWndMgr->IsShown(0));
  EXPECT_EQ(tools->item, page->GetConsensusView());
  page->Activate(false);
  EXPECT_FALSE(gFloatingWndMgr->IsShown(0));
  EXPECT_EQ(tools->item, nullptr);
  delete gFloatingWndMgr;
  gFloatingWndMgr = saved;
  delete floating;
}

TEST_F(AlignmentPage, ConsensusLettersMarksAndSelection) {
  Import();
  TConsensusView* consensus = page->GetConsensusView();
  consensus->Activate(true);
  // Columns 3, 6 and 8 are G, C and T in every sequence.
  RGBColor g, c, t;
  document->GetGColor(g);
  document->GetCColor(c);
  document->GetTColor(t);
  window->UpdateNow();
  const auto cell = [&](int32_t column) {
    const Point o = InWindow(consensus, 2 + (column - 1) * 7, 17);
    return Rect{o.v, o.h, int16_t(o.v + 12), int16_t(o.h + 7)};
  };
  EXPECT_GT(CountColour(window, cell(3), Pixel(g)), 5);
  EXPECT_GT(CountColour(window, cell(6), Pixel(c)), 5);
  EXPECT_GT(CountColour(window, cell(8), Pixel(t)), 5);
  EXPECT_EQ(CountColour(window, cell(8), Pixel(g)), 0);
  const Point above = InWindow(consensus, 30, 3);
  EXPECT_EQ(PixelAt(window, above.h, above.v), Pixel(GetScrollerBackground()));

  // Bases 3 .. 5 selected: the region runs from the view's top to 5 below
  // the line, over columns 3 to 5, and is drawn in the highlight colour.
  document->GetConsensus()->SetSelection(2, 5);
  document->SelectionChanged();
  EXPECT_EQ(consensus->GetHighlightRegion()->bounds, (Rect{0, 14, 33, 35}));
  RGBColor hilite;
  LMGetHiliteRGB(&hilite);
  const Point inside = InWindow(consensus, 20, 3);
  EXPECT_EQ(PixelAt(window, inside.h, inside.v), Pixel(hilite));
  EXPECT_EQ(PixelAt(window, above.h + 20, above.v), Pixel(GetScrollerBackground()));
  // An insertion point has no region.
  document->GetConsensus()->SetSelection(4, 4);
  document->SelectionChanged();
  EXPECT_TRUE(EmptyRgn(consensus->GetHighlightRegion()));
  EXPECT_EQ(PixelAt(window, inside.h, inside.v), Pixel(GetScrollerBackground()));

  // Sorting by column 3 frames that column (in white, like the ruler).
  page->GetAlignmentView()->DoMouseCommand(VPoint{5, 3 + 7 * 2}, EventRecord{});
  window->UpdateNow();
  const Point frameLeft = InWindow(consensus, 2 + 2 * 7 - 2, 22);
  EXPECT_EQ(PixelAt(window, frameLeft.h, frameLeft.v), 0xFFFFFFu);
}

// The in-place edit field that the editor views lend each other (built
// from its view description as the program's start-up builds it).
TEST_F(AlignmentPage, FloatingFieldOpensGrowsAndGivesItsTextBack) {
  CreateSharedFloatTEView();
  TConsensusView* owner = page->GetConsensusView();
  Str255 text;
  owner->GetFloatText(text);
  EXPECT_EQ(text[0], 0);
  owner->EndFloatEdit(text);  // nothing open: nothing happens
  EXPECT_EQ(text[0], 0);
  EXPECT_FALSE(owner->IsFloatEditing());
  EXPECT_EQ(owner->GetFloatTextStyle().tsSize, 12);

  Str255 name;
  PStrFromBytes(name, "abc");
  owner->StartFloatEdit(name, VRect{2, 20, 16, 60});
  TFloatTEView* field = owner->GetFloatView();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetSuperView(), owner);
  EXPECT_EQ(field->GetFrame(), (Rect{2, 15, 16, 65}));
  EXPECT_EQ(field->GetJustification(), teCenter);
  EXPECT_EQ(field->GetTEText(), "abc");
  int16_t start = 0, end = 0;
  field->GetSelection(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
  EXPECT_FALSE(owner->WantsToBeTarget());
  EXPECT_TRUE(owner->IsTargetOrHasTarget());

  // Three characters typed widen the field by 24, one deleted narrows it
  // by 8: it stays centred.
  field->SetSelection(3, 3, false);
  const auto key = [](char c) { return EventRecord{keyDown, uint32_t(uint8_t(c)), 0, Point{}, 0}; };
  for (char c : std::string("xyz")) field->DoKeyEvent(key(c));
  EXPECT_EQ(field->GetFrame(), (Rect{2, 3, 16, 77}));
  field->DoKeyEvent(key(8));
  EXPECT_EQ(field->GetFrame(), (Rect{2, 7, 16, 73}));

  // More than 255 characters come back as 255.
  field->SetText(std::string(300, 'q'), false);
  owner->EndFloatEdit(text);
  EXPECT_EQ(text[0], 255);
  EXPECT_FALSE(owner->IsFloatEditing());
  EXPECT_EQ(field->GetSuperView(), nullptr);
  EXPECT_TRUE(owner->WantsToBeTarget());
}
