// The protocol and results pages paint their own background: whatever the
// window held before a page is shown (the previous page's pixels) is
// covered by the kit's grey where the page draws no view.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/TApplication.h"
#include "converter/drawing/ThreeDLook.h"
#include "platform/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

namespace {

uint32_t Pixel(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

struct PageBackground : StartedProgram {};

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
  const uint32_t kMarker = 0xFF00FF;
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
    window->UpdateNow();
    const PixMap& pm = window->GetGrafPort()->portBits;
    for (int32_t v = 0; v < pm.bounds.bottom - pm.bounds.top; ++v)
      for (int32_t h = 0; h < pm.bounds.right - pm.bounds.left; ++h)
        pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] = kMarker;
    page->ForceRedraw();
    window->UpdateNow();
    // Below the last row of fields and buttons, in the middle of the page.
    const VPoint o = page->GetOffsetInWindow();
    ASSERT_LT(o.v + 420, pm.bounds.bottom - pm.bounds.top);
    ASSERT_LT(o.h + 350, pm.bounds.right - pm.bounds.left);
    const uint32_t below = pm.baseAddr[size_t(o.v + 420) * size_t(pm.rowWords) + size_t(o.h + 350)] & 0xFFFFFF;
    EXPECT_EQ(below, Pixel(GetMenuBackgroundColor())) << c.pageClass;
    document->Close();
  }
}

}  // namespace
