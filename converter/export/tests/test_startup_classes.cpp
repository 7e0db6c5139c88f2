// What the program's own start-up makes available by name (no test
// registers these classes here): the design documents' commands and the
// classes the program's view descriptions name; and the script command
// that saves a design document's primer pairs, as the started program
// receives it.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/tests/StartedConverter.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/tests/ScriptEvents.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The start-up registers every command class of the design documents and
// every class that the program's view descriptions name (no test registers
// them here): each is made by its name.
TEST_F(StartedConverter, CommandAndViewDescriptionClassesAreMadeByTheirNames) {
  CHeadlessConverter converter;
  const char* const names[] = {
      "TZeroChangeCountCommand", "TChangedCommand", "TSwapParamPagesCommand", "TSavePrimerPairsAsTextCommand",
      "TDropIconCommand", "TClearAnnotationsCommand", "TCloseDocumentCommand", "TRedrawCommand",
      "TFindPrimerPairCommand",
      // The 3-D kit's adorners and controls, the scroll bar, the report's
      // and the archive save dialog's views.
      "TGrayBackgroundAdorner", "TGrayRgnBackgroundAdorner", "TWhiteBackgroundAdorner", "T3DGrayBackgroundAdorner",
      "T3DFrameAdorner", "T3DLineTopAdorner", "T3DLineBottomAdorner", "T3DLineRightAdorner", "T3DLineLeftAdorner",
      "TCellEmbossedAdorner", "T3DCheckBox", "T3DRadio", "T3DButton", "T3DIconAdorner", "TIconSuite",
      "T3DIconButton", "T3DPictButton", "T3DEditText", "T3DNumberText", "T3DPopup", "T3DCluster", "T3DStaticText",
      "T3DSmallIcon", "TKTWPopup", "TResizeableFrameView", "TNotebookAdorner", "TMouserScrollBar",
      "TResultsDocumentView", "TDBSaveView"};
  for (const char* name : names) {
    TObject* made = NewObjectByClassName(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_STREQ(made->GetClassName(), name);
    made->Free();
  }
  // The redraw command, made by its name, redraws the view it was made for.
  struct TCountingView : TView {
    void Draw(const VRect&) override { ++draws; }
    int draws = 0;
  };
  auto* redraw = dynamic_cast<TRedrawCommand*>(NewObjectByClassName("TRedrawCommand"));
  ASSERT_NE(redraw, nullptr);
  auto* window = new TWindow;
  window->IWindow(nullptr, "Redrawn", Rect{60, 60, 160, 260});
  auto* view = new TCountingView;
  view->IView(nullptr, window, FourCharCode("view"), Rect{10, 20, 30, 60});
  window->Open();
  window->UpdateNow();
  const int drawn = view->draws;
  window->UpdateNow();
  EXPECT_EQ(view->draws, drawn);  // nothing waits
  redraw->IRedrawCommand(view);
  App().PostCommand(redraw);
  App().RunPendingCommands();
  window->UpdateNow();
  EXPECT_EQ(view->draws, drawn + 1);
  window->Close();
}

// The program's own view descriptions use every adorner of the 3-D look,
// the continuously stepping scroll bar, the unsavable window, and the
// report's and the archive save dialog's views; each class they name is
// one the start-up made available.
TEST_F(StartedConverter, TheProgramsViewDescriptionsUseTheirClasses) {
  CHeadlessConverter converter;
  std::set<std::string> used;
  const int16_t saved = CurResFile();
  UseResFile(kBuiltInResFile);
  const int16_t count = Count1Resources(kViewResourceType);
  for (int16_t i = 1; i <= count; ++i) {
    Handle h = Get1IndResource(kViewResourceType, i);
    ASSERT_NE(h, nullptr) << i;
    for (const ViewDescription& view :
         ReadViewResource(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)))) {
      used.insert(view.className);
      for (const AdornerDescription& adorner : view.adorners) used.insert(adorner.className);
    }
  }
  UseResFile(saved);
  for (const char* name :
       {"TWhiteBackgroundAdorner", "TGrayBackgroundAdorner", "T3DGrayBackgroundAdorner", "TGrayRgnBackgroundAdorner",
        "TNotebookAdorner", "T3DLineTopAdorner", "T3DLineBottomAdorner", "T3DLineLeftAdorner", "T3DLineRightAdorner",
        "T3DFrameAdorner", "TCellEmbossedAdorner", "TMouserScrollBar", "TUnsavableWindow", "TResultsDocumentView",
        "TDBSaveView"})
    EXPECT_TRUE(used.count(name)) << name;
  for (const std::string& name : used) EXPECT_NE(FindClassInfo(name), nullptr) << name;
}

// Script command 8007, sent to a design document, saves its primer table
// beside its sequence file once the search is done; before, nothing is
// written.
TEST_F(StartedConverter, ScriptedSaveOfThePrimerPairsWaitsForTheSearch) {
  CHeadlessConverter converter;
  TempDir dir;
  std::ofstream(dir.File("gene.txt")) << "ACGTACGTACGT";
  auto* document = dynamic_cast<TDNAPCRDocument*>(App().DoMakeDocument(TDNAPCRDocument::kNewCommand, nullptr));
  ASSERT_NE(document, nullptr);
  FSSpec spec = MakeFSSpec(dir.File("gene.txt"));
  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
  document->SetSequenceFileAlias(alias);
  const auto files = [&dir] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File(""))) names.push_back(entry.path().string());
    return names;
  };
  AppleEvent reply;
  for (int32_t status : {CStatus::eCalculating, CStatus::eDoneCalculating}) {
    document->GetStatusObject()->SetStatus(status);
    ASSERT_EQ(SendToSelf(FourCharCode("PCRS"), FourCharCode("SvPr"), {{keyDirectObject, document->GetObjectSpecifier()}},
                         reply),
              noErr);
    App().RunPendingCommands();
    EXPECT_EQ(files().size(), status == CStatus::eDoneCalculating ? 2u : 1u) << status;
  }
  Handle table = document->ExportPrimerTable();
  const std::string expected(*table, size_t(GetHandleSize(table)));
  DisposeHandle(table);
  for (const std::string& path : files()) {
    if (path == dir.File("gene.txt")) continue;
    EXPECT_NE(path.find(" Primers "), std::string::npos) << path;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
  }
  document->CloseAndFree();
}

}  // namespace
