// The unsavable window: its close marks the document unchanged, so that
// the document's close asks nothing.
#include "converter/notebook/UnsavableWindow.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

namespace {

struct UnsavableWindow : ::testing::Test {
  UnsavableWindow() { ClearRecordedAlerts(); }
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};

  TWindow* NewWindow(TDocument* document, bool unsavable) {
    TWindow* window = unsavable ? new TUnsavableWindow : new TWindow;
    window->IWindow(document, "window", Rect{0, 0, 100, 100});
    return window;
  }
};

TEST_F(UnsavableWindow, ClosingLeavesTheDocumentUnchangedWithoutAQuestion) {
  auto* document = new TDocument;
  NewWindow(document, false);
  TWindow* unsavable = NewWindow(document, true);
  document->SetChangeCount(3);
  // One window of two: the window closes alone, the document stays.
  unsavable->DoMenuCommand(cClose);
  EXPECT_EQ(document->CountWindows(), 1);
  EXPECT_EQ(document->GetChangeCount(), 0);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  document->CloseAndFree();
}

TEST_F(UnsavableWindow, TheLastWindowClosesItsDocumentWithoutTheSaveQuestion) {
  for (bool unsavable : {false, true}) {
    ClearRecordedAlerts();
    ScriptAlertAnswer(kSaveChangesDiscard);
    auto* document = new TDocument;
    TWindow* window = NewWindow(document, unsavable);
    document->SetChangeCount(3);
    window->DoMenuCommand(cClose);
    EXPECT_EQ(app.GetDocumentCount(), 0);
    // An ordinary window asks whether to save; the unsavable one does not.
    EXPECT_EQ(GetRecordedAlerts().size(), unsavable ? 0u : 1u);
    ClearScriptedAlertAnswers();
  }
}

// It is one of the program's document windows: opened, it has its item in
// the Window menu and is the current document window; its close takes both
// away, the document closing without a question.
TEST_F(UnsavableWindow, IsADocumentWindowOfTheWindowMenu) {
  Str255 title;
  PStrFromBytes(title, "Window");
  MenuHandle menu = NewMenu(kWindowMenuID, title);
  InsertMenu(menu, 0);
  auto* document = new TDocument;
  auto* window = static_cast<TUnsavableWindow*>(NewWindow(document, true));
  window->Open();
  EXPECT_EQ(CountMItems(menu), 1);
  EXPECT_EQ(GetCurrentDocumentWindow(), window);
  document->SetChangeCount(2);
  window->DoMenuCommand(cClose);
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(CountMItems(menu), 0);
  EXPECT_EQ(GetCurrentDocumentWindow(), nullptr);
  DeleteMenu(kWindowMenuID);
}

}  // namespace
