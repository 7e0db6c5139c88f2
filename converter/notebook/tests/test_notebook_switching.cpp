// Switching the notebook's pages: a field that does not validate keeps
// its page, a page that cannot be built leaves the previous one, tab
// clicks and arrow keys, copies of pages in windows of their own, the
// status bar, the window's minimum size, and the activation posted for
// the page shown.
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/drawing/ThreeDLook.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/FieldText.h"
#include "converter/notebook/MapViews.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/tests/PageRegistration.h"
#include "converter/notebook/Validation.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A field whose validation code the test sets.
class TCheckedField : public TView, public MValidatedView {
  CL_DECLARE_CLASS(TCheckedField, TView)

 public:
  TCheckedField() = default;
  bool WantsToBeTarget() override { return true; }
  int16_t Validate() override { return code; }
  int16_t code = kValid;
};

struct Switching : ::testing::Test {
  Switching() {
    OfferNotebookViewClasses();
    // The Map tab's page classes, which the start-up registers.
    RegisterMapViewClasses();
    RegisterPageClassesAsAtStartUp();
    RegisterClass<TNotebookView>();
    RegisterClass<TNoteBookWindow>();
    RegisterClass<TNotebookAdorner>();
    RegisterClass<TCheckedField>();
    ClearRecordedAlerts();
    document.reset(NewDNAPCRDocument());
    Str255 title;
    PStrFromBytes(title, "Gene");
    document->SetTitle(title);
    document->MakeWindows();
    notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
    window = notebook->GetWindow();
  }
  ~Switching() override { ClearRecordedAlerts(); }

  // A page of the kind's table whose description holds a field.
  void GiveFieldPage(int16_t id) {
    RegisterBuiltInResource(kViewResourceType, id, "",
                            MakeViewResource({{0, "TNotebookBaseView", FourCharCode("PAGE"), Rect{0, 0, 400, 600}, true, ""},
                                              {1, "TCheckedField", FourCharCode("FELD"), Rect{10, 10, 30, 100}, true, ""}}));
  }
  TCheckedField* FieldShown() const {
    TView* page = notebook->GetPageView(notebook->GetCurrentPage());
    return page ? dynamic_cast<TCheckedField*>(page->FindSubView(FourCharCode("FELD"))) : nullptr;
  }
  EventRecord Key(uint8_t ch) const {
    EventRecord event;
    event.what = keyDown;
    event.message = ch;
    return event;
  }

  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  std::unique_ptr<TDNAPCRDocument> document;
  TNotebookView* notebook = nullptr;
  TWindow* window = nullptr;
};

TEST_F(Switching, AFieldThatDoesNotValidateKeepsItsPage) {
  GiveFieldPage(3004);  // the parameters page
  window->Open();
  notebook->ShowPage(1);
  app.RunPendingCommands();
  TCheckedField* field = FieldShown();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->IsTarget());  // the posted activation gave it the focus
  for (int16_t code : {kBelowMinimum, kAboveMaximum, kNotANumber}) {
    field->code = code;
    EXPECT_FALSE(notebook->ShowPageAt(3, false, true)) << code;
    EXPECT_EQ(notebook->GetCurrentPage(), 1);
    EXPECT_EQ(notebook->GetCurrentPageViewID(), 3004);
    ASSERT_FALSE(GetRecordedAlerts().empty());
    EXPECT_EQ(GetRecordedAlerts().back().params[0], std::to_string(code));
  }
  field->code = kValid;
  EXPECT_TRUE(notebook->ShowPageAt(3, false, true));
  EXPECT_EQ(notebook->GetCurrentPageViewID(), 3005);
  window->Close();
}

// A real number field of the page that holds no number blocks the
// switch with the entry fields' alert; once it holds one the page goes.
TEST_F(Switching, ARealFieldThatHoldsNoNumberKeepsItsPage) {
  RegisterClass<TFloatNumberText>();
  RegisterBuiltInResource(kViewResourceType, 3004, "",
                          MakeViewResource({{0, "TNotebookBaseView", FourCharCode("PAGE"), Rect{0, 0, 400, 600}, true, ""},
                                            {1, "TFloatNumberText", FourCharCode("REAL"), Rect{10, 10, 30, 100}, true, ""}}));
  window->Open();
  notebook->ShowPage(1);
  app.RunPendingCommands();
  auto* field = dynamic_cast<TFloatNumberText*>(notebook->GetPageView(1)->FindSubView(FourCharCode("REAL")));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->IsTarget());
  ASSERT_NE(field->GetFloatingEditor(), nullptr);
  field->SetText("12.5 ");
  EXPECT_FALSE(notebook->ShowPageAt(3, false, true));
  EXPECT_EQ(notebook->GetCurrentPageViewID(), 3004);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
  field->SetText("12.5");
  EXPECT_TRUE(notebook->ShowPageAt(3, false, true));
  EXPECT_EQ(notebook->GetCurrentPageViewID(), 3005);
  window->Close();
}

TEST_F(Switching, APageThatCannotBeBuiltLeavesThePreviousOne) {
  // The primers page names a class nobody registered.
  RegisterBuiltInResource(kViewResourceType, 3005, "",
                          MakeViewResource({{0, "TNoSuchPage", FourCharCode("PAGE"), Rect{0, 0, 40, 40}, true, ""}}));
  document->SetCurrentPage(2);
  ASSERT_EQ(notebook->GetCurrentPageViewID(), 3007);
  try {
    notebook->ShowPageAt(3, false, true);
    ADD_FAILURE() << "the failure is reported";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), kViewClassUnknown);
  }
  EXPECT_EQ(notebook->GetCurrentPage(), 2);
  EXPECT_EQ(notebook->GetTabStrip()->fCurrentTab, 2);
  EXPECT_EQ(notebook->GetCurrentPageViewID(), 3007);
  ASSERT_NE(notebook->GetPageView(2), nullptr);
  EXPECT_EQ(notebook->GetPageContainer()->CountSubViews(), 1);
  // And the notebook goes on working.
  document->SetCurrentPage(4);
  EXPECT_EQ(notebook->GetCurrentPageViewID(), 3008);
}

TEST_F(Switching, TabClicksAndCopies) {
  EventRecord click;
  click.what = mouseDown;
  notebook->DoMouseCommand(VPoint{10, 100}, click);  // tab 1
  EXPECT_EQ(notebook->GetCurrentPage(), 1);
  TView* page = notebook->GetPageView(1);
  notebook->DoMouseCommand(VPoint{10, 120}, click);  // the same tab: nothing
  EXPECT_EQ(notebook->GetPageView(1), page);
  notebook->DoMouseCommand(VPoint{10, 600}, click);  // no tab
  notebook->DoMouseCommand(VPoint{3, 100}, click);
  EXPECT_EQ(notebook->GetCurrentPage(), 1);
  // Option-click: a copy of the page in a window of its own; the notebook
  // stays.
  click.modifiers = optionKey;
  notebook->DoMouseCommand(VPoint{10, 100}, click);
  EXPECT_EQ(notebook->GetPageView(1), page);
  ASSERT_EQ(document->CountWindows(), 2);
  TWindow* copy = document->WindowAt(1);
  EXPECT_EQ(copy->GetTitle(), "Copy of Gene Params");
  TView* base = copy->FindSubView(FourCharCode("BASE"));
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->CountSubViews(), 1);
  EXPECT_STREQ(base->SubViewAt(0)->GetClassName(), "TPrimerSelectionView");
  // Command 8009 copies the page shown.
  EXPECT_TRUE(notebook->DoMenuCommand(cCopyPageToWindow));
  ASSERT_EQ(document->CountWindows(), 3);
  EXPECT_EQ(document->WindowAt(2)->GetTitle(), "Copy of Gene Params");
}

TEST_F(Switching, ArrowKeysWrapWhileTheNotebookIsTheTarget) {
  window->Open();
  ASSERT_TRUE(notebook->BecomeTarget());
  const struct {
    uint8_t key;
    int16_t page;
  } steps[] = {{28, 6}, {28, 5}, {29, 6}, {29, 0}, {29, 1}};
  for (const auto& s : steps) {
    EXPECT_TRUE(notebook->DoKeyEvent(Key(s.key)));
    EXPECT_EQ(notebook->GetCurrentPage(), s.page) << int(s.key);
  }
  // Another target: the arrows are not the notebook's.
  GiveFieldPage(3007);
  notebook->ShowPage(2);
  app.RunPendingCommands();
  ASSERT_NE(FieldShown(), nullptr);
  ASSERT_TRUE(FieldShown()->IsTarget());
  EXPECT_FALSE(notebook->DoKeyEvent(Key(28)));
  EXPECT_EQ(notebook->GetCurrentPage(), 2);
  window->Close();
}

// A click that brings the notebook's window forward leaves the keys where
// the window had them, as its title bar does, unless it lands on a field:
// on the notebook's margin or a bare part of the page the page's field
// keeps them; on another field of the page that field takes them. The
// same click on the margin of the window in front gives the notebook the
// keys (its arrows step through the pages), and the window takes them
// there behind as well.
TEST_F(Switching, AClickBringingTheWindowForwardLeavesTheKeysWhereTheyWere) {
  RegisterBuiltInResource(kViewResourceType, 3004, "",
                          MakeViewResource({{0, "TNotebookBaseView", FourCharCode("PAGE"), Rect{0, 0, 400, 600}, true, ""},
                                            {1, "TCheckedField", FourCharCode("FELD"), Rect{10, 10, 30, 100}, true, ""},
                                            {1, "TCheckedField", FourCharCode("FLD2"), Rect{50, 10, 70, 100}, true, ""}}));
  window->Open();
  notebook->ShowPage(1);
  app.RunPendingCommands();
  TView* page = notebook->GetPageView(1);
  TView* first = page->FindSubView(FourCharCode("FELD"));
  TView* second = page->FindSubView(FourCharCode("FLD2"));
  ASSERT_TRUE(first->IsTarget());
  // Another window over all of it but a strip 30 pixels wide on the left:
  // the notebook's margin (9 pixels, left of the page container), then the
  // page with the fields' first pixels (from h 19 of the window; the first
  // field along v 34-54, the second along v 74-94).
  const VRect f = window->GetFrame();
  auto* front = new TWindow;
  front->IWindow(nullptr, "Front", {int16_t(f.top), int16_t(f.left + 30), int16_t(f.bottom), int16_t(f.right)});
  front->Open();
  const struct {
    const char* what;
    bool behind;
    int16_t v, h;  // in the notebook's window
    TView* target;
  } steps[] = {
      {"the margin of the window behind", true, 200, 3, first},
      {"the margin of the window in front", false, 200, 3, notebook},
      {"the margin of the window behind, the notebook its target", true, 200, 3, notebook},
      {"the second field of the window behind", true, 84, 25, second},
      {"a bare part of the page of the window behind", true, 200, 25, second},
  };
  for (const auto& s : steps) {
    if (s.behind) front->Select();
    app.RunUntilIdle();
    ASSERT_EQ(app.FrontWindow(), s.behind ? front : window) << s.what;
    const Point at{int16_t(f.top + s.v), int16_t(f.left + s.h)};
    PostEventRecord(EventRecord{mouseDown, 0, 0, at, 0});
    PostEventRecord(EventRecord{mouseUp, 0, 0, at, 0});
    app.RunUntilIdle();
    EXPECT_EQ(app.FrontWindow(), window) << s.what;
    EXPECT_EQ(app.GetTarget(), s.target) << s.what;
  }
  front->Close();
  window->Close();
}

TEST_F(Switching, StatusBarAndMinimumSize) {
  auto* ovWindow = dynamic_cast<TOVWindow*>(window);
  ASSERT_NE(ovWindow, nullptr);
  EXPECT_EQ(ovWindow->GetResizeLimits().top, 190);
  EXPECT_EQ(ovWindow->GetResizeLimits().left, 512);
  const int16_t height = int16_t(window->GetFrame().bottom - window->GetFrame().top);
  EXPECT_EQ(notebook->GetFrame().bottom, height - 16);
  notebook->ShowStatusBar(false);
  EXPECT_FALSE(notebook->IsStatusBarShown());
  EXPECT_EQ(window->GetFrame().bottom - window->GetFrame().top, height - 16);
  EXPECT_EQ(notebook->GetFrame().bottom, height - 16);  // the whole window
  notebook->ShowStatusBar(false);  // hidden already: nothing
  EXPECT_EQ(window->GetFrame().bottom - window->GetFrame().top, height - 16);
  notebook->ShowStatusBar(true);
  EXPECT_EQ(window->GetFrame().bottom - window->GetFrame().top, height);
  EXPECT_EQ(notebook->GetFrame().bottom, height - 16);
  TView* status = window->FindSubView(kStatusBarID);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetFrame().top, height - 16);
  Str255 text;
  PStrFromBytes(text, "Ready");
  notebook->SetStatusText(text);
  EXPECT_EQ(status->GetText(), "Ready");
}

TEST_F(Switching, ActivationIsPostedOrLeftAsThePendingTarget) {
  GiveFieldPage(3007);
  // Hidden window: the field becomes the window's pending target.
  notebook->ShowPage(2);
  EXPECT_EQ(window->GetTarget(), FieldShown());
  // Shown window: activation and focus come when the queue runs.
  GiveFieldPage(3005);
  window->Open();
  notebook->ShowPage(3);
  TView* page = notebook->GetPageView(3);
  EXPECT_FALSE(page->IsActive());
  app.RunPendingCommands();
  EXPECT_TRUE(page->IsActive());
  EXPECT_TRUE(FieldShown()->IsTarget());
  // A page that went before the queue ran is not touched (the old page
  // view is freed by then).
  notebook->ShowPage(4);
  notebook->ShowPage(5);
  app.RunPendingCommands();
  EXPECT_TRUE(notebook->GetPageView(5)->IsActive());
  window->Close();
}

// The page's activation runs ahead of the commands of ordinary priority
// that were waiting in the queue already.
TEST_F(Switching, ActivationRunsAheadOfWaitingCommands) {
  class TProbe : public TCommand {
   public:
    std::function<void()> run;
    void DoIt() override { run(); }
  };
  GiveFieldPage(3005);
  window->Open();
  app.RunPendingCommands();
  bool activeWhenProbed = false;
  auto* probe = new TProbe;
  probe->ICommand(cNoCommand, nullptr, false, false);
  probe->run = [&] { activeWhenProbed = notebook->GetPageView(3)->IsActive(); };
  app.PostCommand(probe);
  notebook->ShowPage(3);
  app.RunPendingCommands();
  EXPECT_TRUE(activeWhenProbed);
  EXPECT_TRUE(FieldShown()->IsTarget());
  window->Close();
}

}  // namespace
