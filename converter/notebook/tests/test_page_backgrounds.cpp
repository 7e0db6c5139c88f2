// The protocol, results and Primers pages paint their own background:
// whatever the window held before a page is shown (the previous page's
// pixels) is covered by the kit's grey where the page draws no view, and
// the Primers page's table by white where it has no rows.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/TApplication.h"
#include "converter/drawing/ThreeDLook.h"
#include "platform/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

namespace {

uint32_t Pixel(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

struct PageBackground : StartedProgram {
  // The window's pixels set to a colour no page uses, then the page drawn
  // again.
  static void DrawOverMarker(TWindow* window, TView* page) {
    window->UpdateNow();
    const PixMap& pm = window->GetGrafPort()->portBits;
    for (int32_t v = 0; v < pm.bounds.bottom - pm.bounds.top; ++v)
      for (int32_t h = 0; h < pm.bounds.right - pm.bounds.left; ++h)
        pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] = kMarker;
    page->ForceRedraw();
    window->UpdateNow();
  }
  // The colour at a point of the page.
  static uint32_t PagePixel(TWindow* window, TView* page, int32_t v, int32_t h) {
    const PixMap& pm = window->GetGrafPort()->portBits;
    const VPoint o = page->GetOffsetInWindow();
    EXPECT_LT(o.v + v, pm.bounds.bottom - pm.bounds.top);
    EXPECT_LT(o.h + h, pm.bounds.right - pm.bounds.left);
    return pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF;
  }
  static constexpr uint32_t kMarker = 0xFF00FF;
};

// Each kind's recipe and results tabs: the window's pixels are first set
// to a colour no page uses, then the page is drawn; a point of the page
// away from its views shows the grey.
TEST_F(PageBackground, ProtocolAndResultsPagesCoverWhatWasBelow) {
  const struct {
    CommandNumber kind;
    int16_t page;  // the notebook's tab: 5 the recipe, 6 the results
    const char* pageClass;
  } cases[] = {
      {10001, 5, "TProtocolView"},         {10013, 5, "TSequencingPrimerProtocolView"},
      {10006, 5, "TCycleSequencingProtocolView"}, {10001, 6, "TResultsView"},
      {10012, 6, "TTaqManResultsView"},    {10003, 6, "TNestedPCRResultsView"},
      {10013, 6, "TSequencingPrimerResultsView"}, {10005, 6, "TMultiResultsView"},
  };
  for (const auto& c : cases) {
    app->OpenNew(c.kind);
    auto* document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
    ASSERT_NE(document, nullptr) << c.kind;
    auto* notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
    ASSERT_TRUE(notebook->ShowPageAt(c.page, false, false)) << c.pageClass;
    app->RunPendingCommands();
    TView* page = notebook->GetPageView(notebook->GetCurrentPage());
    ASSERT_NE(page, nullptr) << c.pageClass;
    EXPECT_EQ(page->GetClassName(), std::string(c.pageClass));
    TWindow* window = notebook->GetWindow();
    DrawOverMarker(window, page);
    // Below the last row of fields and buttons, in the middle of the page.
    EXPECT_EQ(PagePixel(window, page, 420, 350), Pixel(GetMenuBackgroundColor())) << c.pageClass;
    document->Close();
  }
}

}  // namespace

// The Primers page of a new document (no pairs yet): the table's scroller
// is white below its rows and the heading rows white beside their
// headings; the page is grey beside its scroll bars and below its panel.
TEST_F(PageBackground, ThePrimersPageCoversWhatWasBelow) {
  app->OpenNew(10001);
  auto* document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
  ASSERT_NE(document, nullptr);
  auto* notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
  ASSERT_TRUE(notebook->ShowPageAt(3, false, false));
  app->RunPendingCommands();
  TView* page = notebook->GetPageView(3);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetClassName(), std::string("TPrimerPairsView"));
  TWindow* window = notebook->GetWindow();
  DrawOverMarker(window, page);
  const uint32_t grey = Pixel(GetMenuBackgroundColor()), white = 0xFFFFFF;
  // Points of the page's description (470 x 702); those near its bottom or
  // right edge keep their distance from it in a page grown with its
  // window.
  const int32_t dv = page->GetFrame().Height() - 470, dh = page->GetFrame().Width() - 702;
  const struct {
    int32_t v, h;
    bool fromBottom, fromRight;
    uint32_t colour;
  } probes[] = {{200, 300, false, false, white}, {380, 660, true, true, white}, {20, 670, false, true, white},
                {36, 670, false, true, white},   {400, 684, true, true, grey},  {466, 350, true, false, grey},
                {4, 350, false, false, grey}};
  for (const auto& p : probes)
    EXPECT_EQ(PagePixel(window, page, p.v + (p.fromBottom ? dv : 0), p.h + (p.fromRight ? dh : 0)), p.colour)
        << p.v << ", " << p.h;
  document->Close();
}
