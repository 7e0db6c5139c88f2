#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"

#include <array>

namespace {

using BitsTest = ::testing::Test;

// A 16 x 16 small icon, 2 bytes a row: a frame with a diagonal.
std::array<uint8_t, 32> SmallIcon() {
  std::array<uint8_t, 32> bits{};
  for (int v = 0; v < 16; ++v) {
    uint16_t row = (v == 0 || v == 15) ? 0xFFFF : 0x8001;
    row |= uint16_t(0x8000 >> v);
    bits[size_t(2 * v)] = uint8_t(row >> 8);
    bits[size_t(2 * v + 1)] = uint8_t(row);
  }
  return bits;
}

bool IconBit(const std::array<uint8_t, 32>& bits, int h, int v) {
  return (bits[size_t(2 * v + h / 8)] >> (7 - h % 8)) & 1;
}

constexpr uint32_t kTeal = 0x336699;

}  // namespace

// A 1-bit small icon copied with srcOr onto colour draws its set bits in
// the foreground colour and leaves the pixels under its clear bits as they
// were; srcCopy paints those in the background colour; srcBic clears.
TEST_F(BitsTest, SmallIconModesOnColour) {
  const std::array<uint8_t, 32> icon = SmallIcon();
  BitMap bm;
  bm.baseAddr = icon.data();
  bm.rowBytes = 2;
  bm.bounds = Rect{0, 0, 16, 16};
  const Rect src{0, 0, 16, 16}, dst{4, 6, 20, 22};
  struct Case {
    int16_t mode;
    uint32_t set, clear;
  };
  for (const Case& c : {Case{srcOr, 0x000000, kTeal}, Case{srcCopy, 0x000000, 0xFFFFFF},
                        Case{srcBic, 0xFFFFFF, kTeal}, Case{srcXor, kTeal ^ 0xFFFFFF, kTeal}}) {
    TestWorld w(32, Rect{0, 0, 30, 30});
    const RGBColor teal{0x3333, 0x6666, 0x9999};
    RGBForeColor(&teal);
    const Rect all{0, 0, 30, 30};
    PaintRect(&all);
    ForeColor(blackColor);
    CopyBits(&bm, &w.world()->portBits, &src, &dst, c.mode, nullptr);
    for (int v = 0; v < 30; ++v)
      for (int h = 0; h < 30; ++h) {
        const bool inside = h >= 6 && h < 22 && v >= 4 && v < 20;
        const uint32_t expect = !inside ? kTeal : IconBit(icon, h - 6, v - 4) ? c.set : c.clear;
        ASSERT_EQ(w.At(h, v), expect) << "mode " << c.mode << " at " << h << "," << v;
      }
  }
}

// A copy into a larger rectangle repeats pixels; the mask region and the
// port's clip both limit it; a source rectangle past the source's bounds
// copies only what exists.
TEST_F(BitsTest, ScalingMaskAndClip) {
  TestWorld source(32, Rect{0, 0, 2, 2});
  source.Set(0, 0, 0x111111);
  source.Set(1, 0, 0x222222);
  source.Set(0, 1, 0x333333);
  source.Set(1, 1, 0x444444);
  TestWorld w(32, Rect{0, 0, 10, 10});
  const Rect src{0, 0, 2, 2}, dst{0, 0, 4, 4};
  CopyBits(&source.world()->portBits, &w.world()->portBits, &src, &dst, srcCopy, nullptr);
  EXPECT_EQ(w.At(0, 0), 0x111111u);
  EXPECT_EQ(w.At(1, 1), 0x111111u);
  EXPECT_EQ(w.At(2, 0), 0x222222u);
  EXPECT_EQ(w.At(3, 3), 0x444444u);
  EXPECT_EQ(w.At(4, 4), 0xFFFFFFu);

  RgnHandle mask = NewRgn();
  SetRectRgn(mask, 6, 6, 7, 10);
  const Rect dst2{6, 6, 8, 8};
  CopyBits(&source.world()->portBits, &w.world()->portBits, &src, &dst2, srcCopy, mask);
  EXPECT_EQ(w.At(6, 6), 0x111111u);
  EXPECT_EQ(w.At(6, 7), 0x333333u);
  EXPECT_EQ(w.At(7, 6), 0xFFFFFFu);
  DisposeRgn(mask);

  const Rect clip{0, 0, 10, 9};
  ClipRect(&clip);
  const Rect dst3{8, 8, 10, 10}, wide{-5, -5, 2, 2}, dst4{0, 0, 7, 7};
  CopyBits(&source.world()->portBits, &w.world()->portBits, &src, &dst3, srcCopy, nullptr);
  EXPECT_EQ(w.At(8, 8), 0x111111u);
  EXPECT_EQ(w.At(9, 8), 0xFFFFFFu);
  // Source rows and columns before the source's first are not read.
  CopyBits(&source.world()->portBits, &w.world()->portBits, &wide, &dst4, srcCopy, nullptr);
  EXPECT_EQ(w.At(4, 4), 0xFFFFFFu);
  EXPECT_EQ(w.At(5, 5), 0x111111u);
  EXPECT_EQ(w.At(6, 6), 0x444444u);
}

// A copy within one world reads the source as it was before the copy.
TEST_F(BitsTest, OverlappingCopy) {
  TestWorld w(32, Rect{0, 0, 1, 6});
  for (int h = 0; h < 6; ++h) w.Set(h, 0, uint32_t(h));
  const Rect src{0, 0, 1, 4}, dst{0, 2, 1, 6};
  CopyBits(&w.world()->portBits, &w.world()->portBits, &src, &dst, srcCopy, nullptr);
  for (int h = 0; h < 6; ++h) EXPECT_EQ(w.At(h, 0), uint32_t(h < 2 ? h : h - 2)) << h;
}
