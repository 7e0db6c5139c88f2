// Every text of the program's views (its pages, dialogs and windows) is
// drawn whole with room around it: each label's lines and each pop-up's
// items are no wider, in their own face, than their box leaves for them;
// no view beside a label in the same superview (but a bare container view,
// which draws nothing) lies over its box, and none comes nearer than
// kRoom pixels to the text drawn (a label beside it by its text, any other
// view by its frame). The check reads every view description as written,
// and the views as the program makes them, where the pages widen their
// fields and fill their pop-ups: every page of every kind of design, the
// preference and penalty dialogs' pages, and the file dialogs with the
// prompts the program poses.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/notebook/PenaltyWindow.h"
#include "converter/notebook/PreferencesWindow.h"
#include "converter/notebook/ToolDialogViews.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "converter/notebook/tests/ViewTextCheck.h"
#include "platform/classlib/FileDialogs.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/StandardFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace view_text_check;

using ViewLabels = StartedProgram;

TEST_F(ViewLabels, EveryDescribedLabelFitsWithRoom) {
  TestWorld world;
  const int16_t saved = CurResFile();
  UseResFile(kBuiltInResFile);
  const int16_t count = Count1Resources(kViewResourceType);
  EXPECT_GT(count, 0);
  std::vector<std::string> faults;
  for (int16_t index = 1; index <= count; ++index) {
    Handle resource = Get1IndResource(kViewResourceType, index);
    ASSERT_NE(resource, nullptr) << index;
    int16_t id = 0;
    ResType type = 0;
    GetResInfo(resource, &id, &type, nullptr);
    const auto views = ReadViewResource(reinterpret_cast<const uint8_t*>(*resource), size_t(GetHandleSize(resource)));
    for (std::string& fault : TextFaults(FromDescription(id, views))) faults.push_back(std::move(fault));
  }
  UseResFile(saved);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST_F(ViewLabels, EveryTextOfThePagesAndDialogsAsMadeFitsWithRoom) {
  TestWorld world;
  std::vector<std::string> faults;
  const auto check = [&](const std::string& where, TView* root) {
    for (const std::string& fault : TextFaults(FromViews(root))) faults.push_back(where + ": " + fault);
  };
  // Every page of every kind of design, both selection pages.
  for (const CommandNumber kind : {10001, 10002, 10003, 10004, 10005, 10006, 10012, 10013, 10016}) {
    app->OpenNew(kind);
    auto* document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
    ASSERT_NE(document, nullptr) << kind;
    auto* notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
    ASSERT_NE(notebook, nullptr) << kind;
    for (int16_t page = 0; page < TDocumentNotebook::kPageCount; ++page) {
      ASSERT_TRUE(notebook->ShowPageAt(page, false, false)) << kind << " " << page;
      app->RunPendingCommands();
      const std::string where = "design " + std::to_string(kind) + ", page " + std::to_string(page);
      check(where, notebook->GetWindow());
      if (page != 1) continue;
      document->SwapParamPages();
      app->RunPendingCommands();
      check(where + " (the other)", notebook->GetWindow());
    }
    document->Close();
  }
  // The preference and penalty dialogs, each page of their kinds.
  for (const bool penalties : {false, true}) {
    ScriptModalDialog([&](TWindow& dialog) {
      auto* kinds = dynamic_cast<TPopup*>(dialog.FindSubView(FourCharCode("DOCS")));
      EXPECT_NE(kinds, nullptr);
      for (int16_t item = 1; kinds && item <= int16_t(kinds->GetItems().size()); ++item) {
        kinds->SetCurrentItem(item, false);
        kinds->DoHit();
        check(std::string(penalties ? "penalties" : "preferences") + ", page " + std::to_string(item), &dialog);
      }
      return kCancelItem;
    });
    if (penalties) ShowPenaltyDialog(gPreferenceDocument);
    else ShowPreferencesDialog(gPreferenceDocument);
  }
  // The drawn Open dialog: as it opens, and with the prompt of the files
  // Find and Exclude Similar asks for.
  FileDialogRequest excluded;
  ScriptFileDialog([&](const FileDialogRequest& request) {
    excluded = request;
    return std::vector<FSSpec>();
  });
  TView* view = nullptr;
  TWindow* tool = MakeToolDialog(kFindAndExcludeDialogViewID, view);
  static_cast<TFindAndExcludeDialog*>(view)->AddSequenceFiles();
  tool->Close();
  EXPECT_FALSE(excluded.prompt.empty());
  // In a folder of a short name: a folder's path is cut at the edge.
  FileDialogRequest opening;
  opening.folder = excluded.folder = "/";
  for (const FileDialogRequest& request : {opening, excluded}) {
    auto* window = new TWindow;
    std::unique_ptr<TWindow, void (*)(TWindow*)> owner(window, [](TWindow* w) { w->Free(); });
    window->IWindow(nullptr, "Open", FileDialogFrame(TFileDialogView::kStandardHeight));
    auto* dialog = new TFileDialogView;
    dialog->IView(nullptr, window, kNoIdentifier, {0, 0, TFileDialogView::kStandardHeight, TFileDialogView::kWidth});
    dialog->IFileDialogView(request);
    check("the Open dialog \"" + request.prompt + "\"", dialog);
  }
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The check itself: a label wider than its box, one a field covers by a
// pixel, one whose text comes within the room of a field or of another
// label's text, and a pop-up item wider than its box leaves are found; a
// label that fits beside its field with room is not.
TEST_F(ViewLabels, TheCheckFindsTextsTooWideCoveredOrWithoutRoom) {
  TestWorld world;
  const std::vector<ViewDescription> views = {
      {0, "TView", kNoIdentifier, {0, 0, 200, 300}, true, ""},
      {1, "TStaticText", kNoIdentifier, {10, 10, 26, 30}, true, "Mol. weight"},
      {1, "TStaticText", kNoIdentifier, {40, 10, 56, 120}, true, "Mol. weight"},
      {1, "TStaticText", kNoIdentifier, {40, 119, 56, 160}, true, ""},
      {1, "TStaticText", kNoIdentifier, {70, 10, 86, 120}, true, "Mol. weight"},
      {1, "TStaticText", kNoIdentifier, {70, 120, 86, 160}, true, ""},
  };
  std::vector<std::string> faults = TextFaults(FromDescription(1, views));
  ASSERT_EQ(faults.size(), 2u) << Joined(faults);
  EXPECT_NE(faults[0].find("10 10 26 30: the text is"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("40 10 56 120: covered by"), std::string::npos) << faults[1];

  Seen label;
  label.label = true;
  label.what = "label";
  label.texts = {"Length:"};
  label.frame = {0, 0, 16, 200};
  label.frame.right = int16_t(InkSpan(label).second + 1);
  Seen figure = label;
  figure.what = "figure";
  figure.texts = {"99999999"};
  figure.frame.left = label.frame.right;
  figure.frame.right = int16_t(figure.frame.left + 100);
  Seen popup;
  popup.popup = true;
  popup.what = "pop-up";
  popup.frame = {20, 0, 40, 100};
  popup.texts = {"No", "No C, one T at most"};
  faults = TextFaults({label, figure, popup});
  ASSERT_EQ(faults.size(), 3u) << Joined(faults);
  EXPECT_EQ(faults[0], "label: 1 pixels from figure");
  EXPECT_EQ(faults[1], "figure: 1 pixels from label");
  EXPECT_NE(faults[2].find("pop-up: the item \"No C, one T at most\""), std::string::npos) << faults[2];
}

}  // namespace
