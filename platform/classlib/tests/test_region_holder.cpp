#include "platform/classlib/RegionHolder.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionHolder, OwnsOrBorrowsARectangleRegion) {
  CRegionHolder a;
  a.SetRect(10, 20, 110, 70);
  EXPECT_EQ(a.GetBounds(), (Rect{20, 10, 70, 110}));
  a.Offset(-5, 3);
  EXPECT_EQ(a.GetBounds(), (Rect{23, 5, 73, 105}));

  RgnHandle borrowed = NewRgn();
  {
    CRegionHolder b(borrowed);
    b.CopyFrom(a);
    EXPECT_EQ(b.GetRegion(), borrowed);
  }  // not disposed: the holder does not own it
  EXPECT_EQ(borrowed->bounds, (Rect{23, 5, 73, 105}));
  DisposeRgn(borrowed);
}

}  // namespace
