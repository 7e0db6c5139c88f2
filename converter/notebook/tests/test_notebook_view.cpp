// The design document's window and its notebook: the kind's pages, the
// current page that the menus test, the swapped parameter pages, the
// status bar, the window brought forward, and a window that goes.
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/drawing/ThreeDLook.h"
#include "converter/notebook/MapViews.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/tests/PageRegistration.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A design document's window with the notebook installed as the program's
// start-up installs it.
struct DNAPCRWindows : ::testing::Test {
  DNAPCRWindows() {
    OfferNotebookViewClasses();
    // The Map tab's page classes, which the start-up registers.
    RegisterMapViewClasses();
    RegisterPageClassesAsAtStartUp();
    RegisterClass<TNotebookView>();
    RegisterClass<TNoteBookWindow>();
    RegisterClass<TNotebookAdorner>();
  }
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
};

// The view description of the page shown.
int16_t PageShown(TDocumentNotebook& notebook) {
  auto* view = dynamic_cast<TNotebookView*>(&notebook);
  return view ? view->GetCurrentPageViewID() : 0;
}

TEST_F(DNAPCRWindows, TheWindowHoldsANotebookOfTheKindsPages) {
  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  Str255 title;
  PStrFromBytes(title, "Gene");
  document->SetTitle(title);
  EXPECT_EQ(document->GetNotebook(), nullptr);
  document->MakeWindows();
  ASSERT_EQ(document->CountWindows(), 1);
  TWindow* window = document->WindowAt(0);
  EXPECT_EQ(window->GetTitle(), "Gene");
  EXPECT_FALSE(window->IsShown());
  auto* notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
  ASSERT_NE(notebook, nullptr);
  EXPECT_EQ(notebook->GetWindow(), window);
  EXPECT_EQ(notebook->GetPageTable(), document->GetNotebookPages());

  // Page 0 first; the menus' conditions follow the page shown.
  EXPECT_TRUE(document->TestCondition(0));
  EXPECT_EQ(PageShown(*notebook), 3002);
  document->SetCurrentPage(4);
  for (int16_t page = 0; page < 7; ++page) {
    EXPECT_EQ(document->TestCondition(page), page == 4) << page;
    // Only the page shown exists.
    EXPECT_EQ(notebook->GetPageView(page) != nullptr, page == 4) << page;
  }
  EXPECT_EQ(PageShown(*notebook), 3008);
  document->SetCurrentPage(7);  // no such page: nothing changes
  EXPECT_EQ(document->GetCurrentPage(), 4);
  // Each page is built from its view description; the eighth stands in for
  // the parameters page while the pages are swapped.
  const struct {
    int16_t page, id;
  } pages[] = {{0, 3002}, {1, 3004}, {6, 3006}};
  for (const auto& c : pages) {
    document->SetCurrentPage(c.page);
    EXPECT_EQ(PageShown(*notebook), c.id) << c.page;
  }
  notebook->SwapParameterPages();
  EXPECT_EQ(document->GetCurrentPage(), 1);
  EXPECT_EQ(PageShown(*notebook), 3001);
  notebook->SwapParameterPages();
  EXPECT_EQ(PageShown(*notebook), 3004);

  PStrFromBytes(title, "Ready to Calculate");
  document->SetStatusText(title);
  Str255 shown;
  notebook->GetStatusText(shown);
  EXPECT_EQ(PStrToString(shown), "Ready to Calculate");

  document->ShowDocumentWindow();
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(app.FrontWindow(), window);
  PStrFromBytes(title, "Gene #2");
  document->SetTitle(title);
  EXPECT_EQ(window->GetTitle(), "Gene #2");

  // A closed window takes its notebook along; the document asks no freed
  // view.
  window->Close();
  EXPECT_EQ(document->GetNotebook(), nullptr);
  EXPECT_FALSE(document->TestCondition(4));
  document->ShowDocumentWindow();
  document->SetStatusText(title);
}

TEST_F(DNAPCRWindows, ADescriptionWithoutTheNotebookFailsAndLeavesNoWindow) {
  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  RegisterBuiltInResource(kViewResourceType, kDocumentWindowViewID, "",
                          MakeViewResource({{0, TWindow::kClassName, kNoIdentifier, Rect{0, 0, 100, 100}, false, ""}}));
  try {
    document->MakeWindows();
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), memFullErr);
  }
  EXPECT_EQ(document->CountWindows(), 0);
  EXPECT_EQ(app.CountWindows(), 0);
  // Without a description the program's own serves again.
  RemoveBuiltInResource(kViewResourceType, kDocumentWindowViewID);
  document->MakeWindows();
  EXPECT_NE(document->GetNotebook(), nullptr);
}

}  // namespace
