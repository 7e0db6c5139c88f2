// The drawing objects' small icons, which live in the notebook's built-in
// resources: each icon drawn from them, and a missing one drawn as nothing.
#include "converter/drawing/DrawObject.h"
#include "converter/notebook/NotebookView.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"

#include <gtest/gtest.h>

namespace {

class CBoxDrawObj : public CDrawObject {
 public:
  using CDrawObject::CDrawObject;
  void ChangeHighlight(uint8_t, uint8_t) override {}
};

// The five small icons are built-in resources the start-up enters; each
// draws its image with source-or (white leaves the background).
TEST(DrawObject, SmallIconsFromTheBuiltInResources) {
  OfferNotebookViewClasses();
  TView view;
  view.IView(nullptr, nullptr, kNoIdentifier, Rect{0, 0, 16, 100});
  CBoxDrawObj icons(&view);
  TestWorld world(32, Rect{0, 0, 16, 100});
  world.Set(0, 0, 0x123456);
  icons.DrawSiteIcon(Rect{0, 0, 16, 16});
  icons.DrawForwardEndIcon(Rect{0, 20, 16, 36});
  icons.DrawReverseEndIcon(Rect{0, 40, 16, 56});
  icons.DrawForwardPointIcon(Rect{0, 60, 16, 76});
  icons.DrawReversePointIcon(Rect{0, 80, 16, 96});
  EXPECT_EQ(world.At(0, 0), 0x123456u);  // a clear pixel leaves the background
  EXPECT_EQ(world.At(7, 4), 0u);         // the site's head
  EXPECT_EQ(world.At(20 + 8, 7), 0u);    // the forward end's bar
  EXPECT_EQ(world.At(40 + 7, 7), 0u);    // the reverse end's bar
  EXPECT_EQ(world.At(60 + 5, 7), 0u);
  EXPECT_EQ(world.At(80 + 10, 7), 0u);
  // A missing icon draws nothing.
  world.Set(5, 5, 0x123456);
  icons.PlotSmallIcon(999, Rect{0, 0, 16, 16}, srcOr);
  EXPECT_EQ(world.At(5, 5), 0x123456u);
}

}  // namespace
