/*
 * Runs a table of screen changes in order against an offscreen display that adds up the pixels it
 * receives. Each row carries a change and an upper bound for the pixels its present may send. The
 * loop works out the bound, makes the change, presents, then checks the count, the resulting frame
 * and that a second present has nothing left. Windows, menus, the control and the layer are shared
 * by the rows, so a row starts from what the earlier ones left.
 */
#include "ManagerTestKit.h"

#include "platform/managers/Controls.h"
#include "platform/managers/Menus.h"
#include "platform/quickdraw/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The offscreen back end, counting the pixels it is sent.
class CountingDisplay : public OffscreenDisplay {
 public:
  void Present(const PixelSurface& screen, std::span<const Rect> damaged) override {
    // Overlapping rectangles count twice, so damage split carelessly can exceed a row's bound.
    for (const Rect& r : damaged) pixels += int64_t(r.right - r.left) * (r.bottom - r.top);
    OffscreenDisplay::Present(screen, damaged);
  }
  int64_t pixels = 0;
};

// Looked up afresh at each call because one row installs a new display, which would leave a kept
// reference dangling. The cast throws if the current display is of another class.
CountingDisplay& Counting() { return dynamic_cast<CountingDisplay&>(*CurrentDisplay()); }

// Rect lists top, left, bottom, right: {10, 10, 30, 90} is 80 wide and 20 high, 1600 pixels.
int64_t Area(const Rect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

// Each change of the screen's content is presented with its damage only,
// and what the display shows then is the whole screen composed afresh,
// every pixel: a damaged place missed, or a damage rectangle a row or a
// column short, leaves a stale line in the frame.
TEST(Presenting, EachChangeSendsItsDamageAndTheFrameIsTheComposedScreen) {
  InstallDisplay(std::make_unique<CountingDisplay>());
  MenuHandle file = NewMenu(128, P(Pas("File")));
  MenuHandle edit = NewMenu(129, P(Pas("Edit")));
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  WindowPtr back = MakeWindow(Rect{100, 100, 400, 500}, documentProc, "Back");
  WindowPtr front = MakeWindow(Rect{200, 300, 450, 700}, documentProc, "Front");
  PaintContent(back, kGreen);
  const Rect buttonRect{10, 10, 30, 90};
  ControlHandle button = NewControl(front, &buttonRect, P(Pas("OK")), true, 0, 0, 1, pushButProc, 0);
  for (WindowPtr w : {back, front}) {
    BeginUpdate(w);
    EndUpdate(w);
  }
  const Rect screen = GetScreenBounds();
  const int64_t bar = int64_t(screen.right) * kMenuBarHeight;
  std::vector<uint32_t> layerPixels(40 * 30, 0x123456);
  // The map points into layerPixels without owning it, so the vector must neither go away nor be
  // resized while the layer rows run.
  const PixMap layer{layerPixels.data(), 40, Rect{0, 0, 30, 40}, 32};
  auto structure = [](WindowPtr w) { return Area(WindowStructureRect(w)); };
  auto inPort = [](WindowPtr w, auto draw) {
    GrafPtr saved = qd.thePort;
    SetPort(w);
    draw();
    SetPort(saved);
  };

  struct Change {
    const char* name;
    std::function<void()> make;
    std::function<int64_t()> most;  // the pixels the present may send
  };
  // Order matters: the layer is set, moved, then removed, and front is disposed of only after the
  // last row that uses it.
  const Change changes[] = {
      {"one character drawn",
       [&] {
         inPort(front, [] {
           MoveTo(120, 60);
           DrawChar('G');
         });
       },
       [] { return int64_t(40 * 20); }},  // the glyph's box
      {"a caret shown", [&] { inPort(front, [] {
         // One column by 15 rows, so the bound is exact and a single extra column fails.
         const Rect caret{40, 200, 55, 201};
         InvertRect(&caret);
       }); },
       [] { return int64_t(15); }},
      {"a window painted where another covers part of it",
       [&] {
         inPort(back, [] {
           // At global 140 to 260 down and 250 to 360 across, it has at least 60 by 60 pixels
           // under front, whose content starts at 200, 300. The bound still allows the full
           // rectangle.
           const Rect r{40, 150, 160, 260};
           RGBForeColor(&kRed);
           PaintRect(&r);
         });
       },
       [] { return int64_t(120 * 110); }},
      {"an area invalidated and drawn",
       [&] {
         inPort(front, [] {
           const Rect r{100, 20, 140, 60};
           InvalRect(&r);
         });
         BeginUpdate(front);
         // Erases the whole port, yet between BeginUpdate and EndUpdate drawing is clipped to the
         // invalidated 40 by 40 area, which is what the bound relies on.
         inPort(front, [&] { EraseRect(&front->portRect); });
         EndUpdate(front);
       },
       [] { return int64_t(40 * 40); }},
      {"a control highlighted", [&] { HiliteControl(button, inButton); }, [&] { return Area(buttonRect); }},
      {"a window moved", [&] { MoveWindow(front, 340, 230, false); },
       [&] { return 2 * structure(front); }},
      {"a window resized", [&] { SizeWindow(back, 300, 200, true); },
       [&] { return structure(back) + 400 * 300; }},
      {"a window brought to the front", [&] { SelectWindow(back); },
       [&] { return structure(back) + structure(front); }},
      {"a window retitled", [&] { SetWTitle(front, P(Pas("Renamed"))); }, [&] { return structure(front); }},
      {"a window hidden", [&] { HideWindow(back); }, [&] { return structure(back) + structure(front); }},
      {"a window shown", [&] { ShowWindow(back); }, [&] { return structure(back) + structure(front); }},
      {"a menu title disabled", [&] { DisableItem(edit, 0); }, [&] { return bar; }},
      {"a menu title highlighted", [&] { HiliteMenu(128); }, [&] { return bar; }},
      {"a menu removed from the bar", [&] { DeleteMenu(129); }, [&] { return bar; }},
      {"a layer set", [&] { SetScreenLayer(5, Rect{300, 600, 330, 640}, &layer); }, [] { return int64_t(40 * 30); }},
      {"the layer moved", [&] { SetScreenLayer(5, Rect{310, 610, 340, 650}, &layer); },
       [] { return int64_t(2 * 40 * 30); }},
      {"the layer removed", [&] { RemoveScreenLayer(5); }, [] { return int64_t(40 * 30); }},
      {"a window closed", [&] { DisposeWindow(front); }, [&] { return structure(front) + structure(back); }},
      {"a new back end", [&] { InstallDisplay(std::make_unique<CountingDisplay>()); },
       [&] { return Area(screen); }},
      {"the screen resized", [&] { SetScreenSize(800, 600); }, [] { return int64_t(800 * 600); }},
  };
  // Flushes the damage of the setup, which would otherwise be charged to the first row.
  PresentNow();
  for (const Change& c : changes) {
    const int64_t most = c.most();  // before the change: what it covers may go
    c.make();
    // Read after the change, since a newly installed display starts again from zero.
    const int64_t before = Counting().pixels;
    EXPECT_GT(PresentNow(), 0) << c.name;
    const int64_t sent = Counting().pixels - before;
    EXPECT_LE(sent, most) << c.name;
    EXPECT_TRUE(FrameIsTheComposedScreen()) << c.name;
    EXPECT_EQ(PresentNow(), 0) << c.name << ": presented once";
  }
}

}  // namespace
