// The room of a design document's window for its pages, as the started
// program opens the windows: staggered windows stay tall enough for their
// pages while the frame has room, and a window larger than its view
// description lays its pages out for its size when it is made, as a resize
// to that size does.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/drawing/ThreeDLook.h"
#include "converter/editor/EditorViews.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/TScroller.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <ostream>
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

// Every view of a page with its frame in the window, depth first.
struct Placed {
  std::string className;
  IDType id;
  VRect frame;
  bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& p, std::ostream* os) {
  *os << p.className << " '" << std::string{char(p.id >> 24), char(p.id >> 16), char(p.id >> 8), char(p.id)} << "' "
      << p.frame.top << " " << p.frame.left << " " << p.frame.bottom << " " << p.frame.right;
}

// The field editor that a field lends its text to while it has the focus
// comes and goes with the focus; it is left out.
void Collect(const TView* view, std::vector<Placed>& out) {
  if (view->IsMemberClass("TFloatingTEView")) return;
  out.push_back({view->GetClassName(), view->GetIdentifier(), InWindow(view)});
  for (int32_t i = 0; i < view->CountSubViews(); ++i) Collect(view->SubViewAt(i), out);
}

std::vector<Placed> Layout(const TView* page) {
  std::vector<Placed> out;
  if (page) Collect(page, out);
  return out;
}

// The pairs of the page's own views that overlap, each as their classes
// and places in the page: a view that grows with the page must not run
// into one that stays where it was.
std::vector<std::string> Overlapping(const TView* page) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < page->CountSubViews(); ++i)
    for (int32_t j = i + 1; j < page->CountSubViews(); ++j)
      if (const TView *a = page->SubViewAt(i), *b = page->SubViewAt(j); !a->GetFrame().Sect(b->GetFrame()).IsEmpty())
        out.push_back(std::string(a->GetClassName()) + " " + std::to_string(i) + " over " + b->GetClassName() + " " +
                      std::to_string(j));
  return out;
}

// In a frame kept at 1250 x 980 (its client area 1242 x 953) a new design's
// window reaches v 840, where its pages kept the size of their
// descriptions (a page container and a page 470 high, the editor's
// scroller ending 300 pixels above the status bar). The DNA PCR pages, the
// allele-specific alignment page and the multiplex pages.
struct KeptLargeFrame : PageRoom {
  KeptLargeFrame() : PageRoom([] { SetScreenSize(1242, 953); }) {}
};

TEST_F(KeptLargeFrame, PagesAreLaidOutForTheWindowsSizeWhenItIsMade) {
  // The main scroller of the pages that hold an editor, a list or the
  // maps, as far above the status bar as the descriptions place it: the
  // page container 10 pixels, and below the scroller the editor's 8, the
  // primer list's 78 (its bar and buttons), the pair map's 50 (its bar,
  // zoom and switches), the alignment's 76 (its bar and the consensus).
  const struct {
    CommandNumber kind;
    int16_t page;
    const char* scroller;
    int32_t above;
  } kScrollers[] = {{10001, 0, "SCRL", 18}, {10001, 3, "RSCR", 88}, {10001, 4, "SCRL", 60},
                    {10004, 0, "SCRL", 86}, {10005, 0, "SCRL", 18}, {10005, 4, "SCRL", 60}};
  for (CommandNumber kind : {10001, 10004, 10005}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    TDNAPCRDocument* made = OpenDesign(kind);
    ASSERT_NE(made, nullptr);
    TWindow* window = WindowOf(made);
    const VRect size = window->GetExtent();
    ASSERT_GT(size.Height(), 700);
    TNotebookView* notebook = NotebookOf(made);
    const VRect status = StatusBarOf(window);
    EXPECT_EQ(status.bottom, size.bottom);
    EXPECT_EQ(status.top - InWindow(notebook->GetPageContainer()).bottom, 10);
    for (const auto& c : kScrollers) {
      if (c.kind != kind) continue;
      SCOPED_TRACE("page " + std::to_string(c.page));
      TView* page = ShowPage(made, c.page);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(InWindow(page), InWindow(notebook->GetPageContainer()));
      const auto* scroller = page->FindSubViewAs<TScroller>(Id(c.scroller));
      ASSERT_NE(scroller, nullptr);
      EXPECT_EQ(status.top - InWindow(scroller).bottom, c.above);
      // The editor fills its scroller: no band of the page's grey below it.
      if (const auto* editor = page->FindSubViewAs<TDNAEditor>(Id("DNA "))) {
        EXPECT_GE(InWindow(editor).bottom, InWindow(scroller).bottom);
        EXPECT_EQ(InWindow(editor).right, InWindow(scroller).right);
      }
    }

    // A second design, each page shown while its window has its
    // description's size (520 x 720), then resized to the first one's
    // size: every view of the page lies where it lies in the window made
    // at that size, and no two of its views overlap that did not before.
    // Made smaller than the description, the page keeps its size, cut by
    // the window, and grown back it is as before.
    TDNAPCRDocument* resized = OpenDesign(kind);
    ASSERT_NE(resized, nullptr);
    TWindow* other = WindowOf(resized);
    const VRect at = other->GetFrame();
    const auto resize = [&](int32_t height, int32_t width) {
      other->SetFrame(VRect{at.top, at.left, at.top + height, at.left + width}, true);
    };
    for (int16_t i = 0; i < 7; ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      resize(520, 720);
      TView* page = ShowPage(resized, i);
      ASSERT_NE(page, nullptr);
      const std::vector<Placed> described = Layout(page);
      const std::vector<std::string> overlapping = Overlapping(page);
      resize(size.Height(), size.Width());
      EXPECT_EQ(Overlapping(page), overlapping);
      EXPECT_EQ(Layout(page), Layout(ShowPage(made, i)));
      resize(420, 620);
      EXPECT_EQ(Layout(page), described);
      resize(520, 720);
      EXPECT_EQ(Layout(page), described);
    }
    CloseAll();
  }
}

// In the frame kept at 1250 x 980 a second design opens over the first, 16
// pixels shorter, whose grow box shows below it: a press there brings the
// first design forward, and the drag resizes it.
TEST_F(KeptLargeFrame, APressOnTheGrowBoxOfTheDesignBehindBringsItForward) {
  TDNAPCRDocument* first = OpenDesign(10001);
  TDNAPCRDocument* second = OpenDesign(10001);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  app->RunUntilIdle();
  TWindow* behind = WindowOf(first);
  ASSERT_EQ(app->FrontWindow(), WindowOf(second));
  const VRect f = behind->GetFrame();
  ASSERT_EQ(WindowOf(second)->GetFrame().bottom, f.bottom - 16);
  const Point box{int16_t(f.bottom - 4), int16_t(f.right - 4)};
  PostEventRecord(EventRecord{mouseDown, 0, 0, box, 0});
  PostEventRecord(EventRecord{mouseUp, 0, 0, {int16_t(box.v + 20), int16_t(box.h + 30)}, 0});
  app->RunUntilIdle();
  EXPECT_EQ(app->FrontWindow(), behind);
  EXPECT_EQ(FrontNonFloatingWindow(), behind->PeekWindowRecord());
  EXPECT_EQ(behind->GetFrame(), (VRect{f.top, f.left, f.bottom + 20, f.right + 30}));
  CloseAll();
}

// The views of a page with their frames in the page itself.
std::vector<Placed> LayoutInPage(const TView* page) {
  std::vector<Placed> out = Layout(page);
  const VRect at = InWindow(page);
  for (Placed& p : out) p.frame = p.frame.Offset(-at.top, -at.left);
  return out;
}

// The page's own views that meet the window's grow box (the last 16 x 16
// pixels of its content), by class.
std::vector<std::string> UnderGrowBox(const TView* page) {
  const VRect extent = page->GetWindow()->GetExtent();
  const VRect box{extent.bottom - 16, extent.right - 16, extent.bottom, extent.right};
  std::vector<std::string> out;
  for (int32_t i = 0; i < page->CountSubViews(); ++i)
    if (const TView* view = page->SubViewAt(i); !InWindow(view).Sect(box).IsEmpty())
      out.push_back(view->GetClassName());
  return out;
}

// View > Copy Page To Window on the frame the desktop program opens by
// default (1016 x 711): the copy's window opens larger than its
// description (forced to the frame's height and 762 wide), where the page
// kept its description's 470 x 702 above and beside white bands of about
// 170 and 60 pixels. The copied page fills its window but for 10 pixels of
// grey at the bottom, as a design's pages end 10 pixels above its status
// bar, so that the grow box lies clear of the page's views, and resized, the window takes the page with it as a design
// window does: each view of the copy lies in the page where it lies in a
// design's page of that size, and smaller than its description the page
// keeps that size, cut by the window, and grown back it is as before.
struct CopiedPages : PageRoom {
  CopiedPages() : PageRoom([] { SetScreenSize(1016, 711); }) {}
};

TEST_F(CopiedPages, ACopiedPageFillsItsWindowAndFollowsItsSize) {
  TDNAPCRDocument* design = OpenDesign(10001);
  ASSERT_NE(design, nullptr);
  TWindow* designWindow = WindowOf(design);
  const VRect at = designWindow->GetFrame();
  // The design's window with a page container of `height` x `width`
  // (its description: 520 x 720 for the pages' 470 x 702).
  const auto sizeDesignPages = [&](int32_t height, int32_t width) {
    designWindow->SetFrame(VRect{at.top, at.left, at.top + height + 50, at.left + width + 18}, true);
  };
  for (int16_t i = 0; i < 7; ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    sizeDesignPages(470, 702);
    const std::vector<Placed> described = LayoutInPage(ShowPage(design, i));
    const int32_t windows = design->CountWindows();
    ASSERT_TRUE(NotebookOf(design)->DoMenuCommand(cCopyPageToWindow));
    app->RunUntilIdle();
    ASSERT_EQ(design->CountWindows(), windows + 1);
    TWindow* copy = design->WindowAt(windows);
    TView* container = copy->FindSubView(kPageContainerID);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->CountSubViews(), 1);
    TView* page = container->SubViewAt(0);

    // The page's place in the window: all of it but the band below.
    const auto filled = [&] {
      const VRect extent = copy->GetExtent();
      return VRect{0, 0, extent.bottom - 10, extent.right};
    };
    const VRect opened = copy->GetExtent();
    EXPECT_GT(opened.Height(), 600);
    EXPECT_GT(opened.Width(), 702);
    EXPECT_EQ(InWindow(page), filled());
    EXPECT_EQ(UnderGrowBox(page), std::vector<std::string>{});
    sizeDesignPages(opened.Height() - 10, opened.Width());
    EXPECT_EQ(LayoutInPage(page), LayoutInPage(ShowPage(design, i)));

    const VRect f = copy->GetFrame();
    const auto resize = [&](int32_t height, int32_t width) {
      copy->SetFrame(VRect{f.top, f.left, f.top + height, f.left + width}, true);
      app->RunUntilIdle();
    };
    resize(570, 900);
    EXPECT_EQ(InWindow(page), filled());
    EXPECT_EQ(UnderGrowBox(page), std::vector<std::string>{});
    sizeDesignPages(560, 900);
    EXPECT_EQ(LayoutInPage(page), LayoutInPage(ShowPage(design, i)));
    resize(300, 400);
    EXPECT_EQ(LayoutInPage(page), described);
    resize(480, 702);
    EXPECT_EQ(LayoutInPage(page), described);
    EXPECT_EQ(InWindow(page), filled());
    EXPECT_EQ(UnderGrowBox(page), std::vector<std::string>{});
    copy->Close();
    app->RunUntilIdle();
  }
  CloseAll();
}

}  // namespace
