#include "platform/classlib/RegionHolder.h"

#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"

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

// A copy or move that finds no memory raises memFullErr and leaves the
// region as it was.
TEST(RegionHolder, OutOfMemoryRaisesAndKeepsTheRegion) {
  CRegionHolder a, b;
  a.SetRect(0, 0, 10, 10);
  b.SetRect(5, 5, 8, 8);
  SetAllocationFailureCountdown(1);
  try {
    b.CopyFrom(a);
    FAIL() << "no failure raised";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), memFullErr);
  }
  EXPECT_EQ(b.GetBounds(), (Rect{5, 5, 8, 8}));
  SetAllocationFailureCountdown(1);
  EXPECT_THROW(b.Offset(1, 1), Failure);
  EXPECT_EQ(b.GetBounds(), (Rect{5, 5, 8, 8}));
}

}  // namespace
