// The room of a design document's window for its pages, as the started
// program opens the windows: staggered windows stay tall enough for their
// pages while the frame has room.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/managers/Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A view identifier from its four characters.
IDType Id(const char* code) {
  IDType id = 0;
  for (int i = 0; i < 4; ++i) id = (id << 8) | uint8_t(code[i]);
  return id;
}

// The design kinds' commands: DNA PCR, RT-PCR, nested, allele-specific,
// multiplex, cycle sequencing, TaqMan, sequencing, TaqMan MGB.
constexpr CommandNumber kDesignKinds[] = {10001, 10002, 10003, 10004, 10005, 10006, 10012, 10013, 10016};

// A view's frame in its window's content.
VRect InWindow(const TView* view) {
  const VPoint at = view->GetOffsetInWindow();
  return view->GetExtent().Offset(at.v, at.h);
}

// The window's status bar: its own subview (the Map page has a status
// text of the same identifier, which a search of the window meets first).
VRect StatusBarOf(const TWindow* window) {
  for (int32_t i = 0; i < window->CountSubViews(); ++i)
    if (const TView* view = window->SubViewAt(i); view->GetIdentifier() == kStatusBarID) return InWindow(view);
  ADD_FAILURE() << "no status bar";
  return {};
}

struct PageRoom : StartedProgram {
  template <class Step>
  explicit PageRoom(Step beforeStart) : StartedProgram(beforeStart) {}

  TDNAPCRDocument* OpenDesign(CommandNumber kind) {
    app->OpenNew(kind);
    app->RunPendingCommands();
    auto* design = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
    if (design) opened.push_back(design);
    return design;
  }
  static TWindow* WindowOf(TDNAPCRDocument* design) { return design->GetNotebook()->GetWindow(); }
  static TNotebookView* NotebookOf(TDNAPCRDocument* design) {
    return WindowOf(design)->FindSubViewAs<TNotebookView>(kNotebookID);
  }
  TView* ShowPage(TDNAPCRDocument* design, int16_t page) {
    design->GetNotebook()->ShowPage(page);
    app->RunUntilIdle();
    return design->GetNotebook()->GetPageView(page);
  }
  // Closed with nothing to save, so that the close asks no question; the
  // last one gone, the stagger count starts from 0 again.
  void CloseAll() {
    for (TDNAPCRDocument* design : opened) {
      design->SetChangeCount(0);
      WindowOf(design)->HandleMenuCommand(cClose);
      app->RunUntilIdle();
    }
    opened.clear();
    ASSERT_EQ(StaggerCount(), 0);
  }
  std::vector<TDNAPCRDocument*> opened;
};

// On the frame the desktop program opens by default (1016 x 711), eight
// new designs of each kind: each window, 16 pixels further down and to the
// right than the one before, is forced 16 pixels shorter, and from the
// fifth on it was shorter than its pages, the Map page's zoom and its
// three switches under the status bar. The window's room now allows for
// those steps: it reaches down behind the kind's data window when the
// room above it is too short.
struct StaggeredInDefaultFrame : PageRoom {
  StaggeredInDefaultFrame() : PageRoom([] { SetScreenSize(1016, 711); }) {}
};

TEST_F(StaggeredInDefaultFrame, EveryWindowHasRoomForItsPages) {
  for (CommandNumber kind : kDesignKinds) {
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", window " + std::to_string(n));
      TDNAPCRDocument* design = OpenDesign(kind);
      ASSERT_NE(design, nullptr);
      TWindow* window = WindowOf(design);
      EXPECT_GE(window->GetSize().v, NotebookOf(design)->WholePagesHeight());
      if (n < 5) continue;
      TView* map = ShowPage(design, 4);
      ASSERT_NE(map, nullptr);
      const VRect status = StatusBarOf(window);
      for (const char* id : {"SCAL", "MINS", "PLUS", "OPT ", "Tm  ", "GC  "}) {
        const TView* view = map->FindSubView(Id(id));
        ASSERT_NE(view, nullptr) << id;
        EXPECT_LE(InWindow(view).bottom, status.top) << id;
      }
    }
    CloseAll();
  }
}

}  // namespace
