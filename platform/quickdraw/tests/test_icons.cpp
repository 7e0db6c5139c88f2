#include "platform/display/OffscreenDisplay.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Resources.h"

#include <algorithm>
#include <iterator>

namespace {

// Resources the tests enter in the program's own resource file, taken out
// again after each test.
class IconTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& [type, id] : fAdded) RemoveBuiltInResource(type, id);
  }
  void Add(const char (&type)[5], int16_t id, std::vector<uint8_t> bytes) {
    RegisterBuiltInResource(FourCharCode(type), id, "", std::move(bytes));
    fAdded.push_back({FourCharCode(type), id});
  }

 private:
  std::vector<std::pair<ResType, int16_t>> fAdded;
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

// A 1-bit member of w x h: the image all set on its left half, the mask all
// set.
std::vector<uint8_t> OneBit(int w, int h) {
  std::vector<uint8_t> b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 8; ++x) b.push_back(x < w / 16 ? 0xFF : 0x00);
  b.insert(b.end(), size_t(w / 8 * h), 0xFF);
  return b;
}

// An 8-bit member of one colour index.
std::vector<uint8_t> EightBit(int w, int h, uint8_t index) { return std::vector<uint8_t>(size_t(w * h), index); }

// A pixel map record of w x h at `depth` bits, with its table field.
void PutPixMap(std::vector<uint8_t>& b, int w, int h, int depth, uint32_t table) {
  Put32(b, 0);
  Put16(b, 0x8000 | uint32_t(w * depth / 8));
  Put16(b, 0), Put16(b, 0), Put16(b, uint32_t(h)), Put16(b, uint32_t(w));
  Put16(b, 0), Put16(b, 0), Put32(b, 0), Put32(b, 0x480000), Put32(b, 0x480000);
  Put16(b, 0), Put16(b, uint32_t(depth)), Put16(b, 1), Put16(b, uint32_t(depth)), Put32(b, 0);
  Put32(b, table), Put32(b, 0);
}

void PutColorTable(std::vector<uint8_t>& b, const std::vector<uint32_t>& colours) {
  Put32(b, 0), Put16(b, 0), Put16(b, uint32_t(colours.size() - 1));
  for (size_t i = 0; i < colours.size(); ++i) {
    Put16(b, uint32_t(i));
    Put16(b, (colours[i] >> 16 & 0xFF) * 0x101), Put16(b, (colours[i] >> 8 & 0xFF) * 0x101),
        Put16(b, (colours[i] & 0xFF) * 0x101);
  }
}

// A 16 x 16 'cicn' of 8 bits: colour 1 (red) on the top half, colour 0
// (blue) below, the mask the left 8 columns, the 1-bit image all black.
std::vector<uint8_t> ColourIcon() {
  std::vector<uint8_t> b;
  PutPixMap(b, 16, 16, 8, 0);
  Put32(b, 0), Put16(b, 2), Put16(b, 0), Put16(b, 0), Put16(b, 16), Put16(b, 16);  // mask
  Put32(b, 0), Put16(b, 2), Put16(b, 0), Put16(b, 0), Put16(b, 16), Put16(b, 16);  // image
  Put32(b, 0);
  for (int y = 0; y < 16; ++y) b.push_back(0xFF), b.push_back(0x00);
  for (int y = 0; y < 16; ++y) b.push_back(0xFF), b.push_back(0xFF);
  PutColorTable(b, {0x0000FF, 0xFF0000});
  for (int y = 0; y < 16; ++y) b.insert(b.end(), 16, y < 8 ? 1 : 0);
  return b;
}

// A 'crsr' of 16 x 16 at 2 bits: colour 3 (green) where the mask is set
// (the top-left 4 x 4), hot spot (2, 3).
std::vector<uint8_t> ColourCursor() {
  std::vector<uint8_t> b;
  Put16(b, 0x8001), Put32(b, 96), Put32(b, 96 + 50);
  b.insert(b.end(), 10, 0);
  for (int y = 0; y < 16; ++y) Put16(b, 0);
  for (int y = 0; y < 16; ++y) Put16(b, y < 4 ? 0xF000 : 0);
  Put16(b, 3), Put16(b, 2);
  b.insert(b.end(), 8, 0);
  PutPixMap(b, 16, 16, 2, 96 + 50 + 64);
  for (int y = 0; y < 16; ++y) Put32(b, 0xFFFFFFFF);
  PutColorTable(b, {0xFFFFFF, 0, 0, 0x00FF00});
  return b;
}

std::vector<uint8_t> BWCursor() {
  std::vector<uint8_t> b;
  for (int y = 0; y < 16; ++y) Put16(b, y == 0 ? 0x8000 : 0);
  for (int y = 0; y < 16; ++y) Put16(b, y < 2 ? 0xC000 : 0);
  Put16(b, 1), Put16(b, 1);
  return b;
}

}  // namespace

// GetIconSuite loads the selector's members; PlotIconSuite draws the size
// nearest the rectangle in the deepest colour the port shows.
TEST_F(IconTest, SuiteMembersBySelectorSizeAndDepth) {
  Add("ICN#", 500, OneBit(32, 32));
  Add("icl8", 500, EightBit(32, 32, 5));  // a cube colour: 0xFFFF00
  Add("ics#", 500, OneBit(16, 16));
  Add("ics8", 500, EightBit(16, 16, 215));  // the first red ramp level: 0xEE0000

  IconSuiteRef small = nullptr, large = nullptr, all = nullptr;
  ASSERT_EQ(GetIconSuite(&small, 500, kSelectorAllSmallData), noErr);
  ASSERT_EQ(GetIconSuite(&large, 500, kSelectorAllLargeData), noErr);
  ASSERT_EQ(GetIconSuite(&all, 500, kSelectorSmall1Bit | kSelectorLarge1Bit), noErr);
  EXPECT_EQ(small->members.size(), 2u);
  EXPECT_EQ(large->members.size(), 2u);
  EXPECT_EQ(all->members.size(), 2u);

  struct Case {
    IconSuiteRef suite;
    int16_t depth;
    Rect rect;
    uint32_t inside;  // a pixel of the right half of the drawn icon
  };
  for (const Case& c : {Case{small, 32, Rect{0, 0, 16, 16}, 0xEE0000}, Case{large, 32, Rect{0, 0, 32, 32}, 0xFFFF00},
                        Case{large, 1, Rect{0, 0, 32, 32}, 0xFFFFFF}, Case{all, 32, Rect{0, 0, 16, 16}, 0xFFFFFF}}) {
    TestWorld w(c.depth, Rect{0, 0, 40, 40});
    ASSERT_EQ(PlotIconSuite(&c.rect, kAlignNone, kTransformNone, c.suite), noErr);
    const int32_t right = c.rect.right - 2;
    EXPECT_EQ(w.At(right, 1), c.inside) << c.depth;
    if (c.inside == 0xFFFFFF) {
      EXPECT_EQ(w.At(1, 1), 0u);  // the 1-bit image's left half
    }
    EXPECT_EQ(w.At(c.rect.right + 1, 1), 0xFFFFFFu);
  }
  // Centred in a larger rectangle, the icon keeps its size.
  {
    TestWorld w(32, Rect{0, 0, 40, 40});
    const Rect r{0, 0, 40, 40};
    ASSERT_EQ(PlotIconSuite(&r, kAlignAbsoluteCenter, kTransformNone, small), noErr);
    EXPECT_EQ(w.At(11, 11), 0xFFFFFFu);
    EXPECT_EQ(w.At(12 + 15, 12), 0xEE0000u);
    EXPECT_EQ(w.At(28, 28), 0xFFFFFFu);
  }
  // Selected darkens, disabled lightens.
  for (const auto& [transform, expect] : {std::pair{kTransformSelected, 0x770000u}, std::pair{kTransformDisabled, 0xF67F7Fu}}) {
    TestWorld w(32, Rect{0, 0, 40, 40});
    const Rect r{0, 0, 16, 16};
    ASSERT_EQ(PlotIconSuite(&r, kAlignNone, transform, small), noErr);
    EXPECT_EQ(w.At(14, 1), expect);
  }
  for (IconSuiteRef s : {small, large, all}) DisposeIconSuite(s, true);

  IconSuiteRef none = nullptr;
  ASSERT_EQ(GetIconSuite(&none, 501, kSelectorAllAvailableData), noErr);
  const Rect r{0, 0, 16, 16};
  EXPECT_EQ(PlotIconSuite(&r, kAlignNone, kTransformNone, none), noMaskFoundErr);
  DisposeIconSuite(none, true);
}

// Damaged icons and cursors are refused, whatever byte they end at.
TEST_F(IconTest, DamagedResourcesAreRefused) {
  std::vector<uint8_t> member = OneBit(32, 32);
  member.pop_back();
  Add("ICN#", 600, member);
  IconSuiteRef suite = reinterpret_cast<IconSuiteRef>(1);
  EXPECT_EQ(GetIconSuite(&suite, 600, kSelectorAllAvailableData), iconDataErr);
  EXPECT_EQ(suite, nullptr);

  const std::vector<uint8_t> icon = ColourIcon(), cursor = ColourCursor(), bw = BWCursor();
  for (size_t n = 0; n < icon.size(); ++n) {
    Add("cicn", 601, std::vector<uint8_t>(icon.begin(), icon.begin() + long(n)));
    EXPECT_EQ(GetCIcon(601), nullptr) << n;
    RemoveBuiltInResource(FourCharCode("cicn"), 601);
  }
  for (size_t n = 0; n < cursor.size(); ++n) {
    Add("crsr", 602, std::vector<uint8_t>(cursor.begin(), cursor.begin() + long(n)));
    EXPECT_EQ(GetCCursor(602), nullptr) << n;
    RemoveBuiltInResource(FourCharCode("crsr"), 602);
  }
  Add("CURS", 603, std::vector<uint8_t>(bw.begin(), bw.end() - 1));
  EXPECT_EQ(GetCursor(603), nullptr);
  // Offsets and sizes that point outside the data.
  std::vector<uint8_t> farMap = cursor;
  farMap[2] = 0x7F;
  Add("crsr", 604, farMap);
  EXPECT_EQ(GetCCursor(604), nullptr);
  std::vector<uint8_t> wide = icon;
  wide[13] = 0x7F;  // bounds right: 0x007F -> far wider than the rows
  Add("cicn", 605, wide);
  EXPECT_EQ(GetCIcon(605), nullptr);
  EXPECT_EQ(QDError(), iconDataErr);
}

// A colour icon draws its colours inside its mask on colour ports and its
// 1-bit image on 1-bit ports.
TEST_F(IconTest, ColourIcon) {
  Add("cicn", 700, ColourIcon());
  CIconHandle icon = GetCIcon(700);
  ASSERT_NE(icon, nullptr);
  const Rect r{2, 2, 18, 18};
  {
    TestWorld w(32, Rect{0, 0, 20, 20});
    PlotCIcon(&r, icon);
    EXPECT_EQ(w.At(2, 2), 0xFF0000u);
    EXPECT_EQ(w.At(9, 17), 0x0000FFu);
    EXPECT_EQ(w.At(10, 2), 0xFFFFFFu);  // outside the mask
  }
  {
    TestWorld w(1, Rect{0, 0, 20, 20});
    PlotCIcon(&r, icon);
    EXPECT_EQ(w.At(2, 2), 0u);
    EXPECT_EQ(w.At(10, 2), 0xFFFFFFu);
  }
  DisposeCIcon(icon);
}

TEST_F(IconTest, Cursors) {
  Add("CURS", 800, BWCursor());
  Add("crsr", 801, ColourCursor());
  CursHandle c = GetCursor(800);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ((*c)->hotSpot, (Point{1, 1}));
  SetCursor(*c);
  EXPECT_EQ(CurrentCursorImage().pixels[0], 0xFF000000u);
  EXPECT_EQ(CurrentCursorImage().pixels[1], 0xFFFFFFFFu);
  EXPECT_EQ(CurrentCursorImage().pixels[2], 0u);
  // The display shows the cursor set.
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  auto shown = [&] {
    return std::equal(std::begin(CurrentCursorImage().pixels), std::end(CurrentCursorImage().pixels),
                      display->Cursor().pixels) &&
           display->Cursor().hotSpot == CurrentCursorImage().hotSpot;
  };
  EXPECT_TRUE(shown());
  CCrsrHandle cc = GetCCursor(801);
  ASSERT_NE(cc, nullptr);
  SetCCursor(cc);
  EXPECT_EQ(CurrentCursorImage().hotSpot, (Point{3, 2}));
  EXPECT_EQ(CurrentCursorImage().pixels[3 * 16 + 3], 0xFF00FF00u);
  EXPECT_EQ(CurrentCursorImage().pixels[4 * 16], 0u);
  EXPECT_TRUE(shown());
  DisposeCCursor(cc);
  InitCursor();
  EXPECT_EQ(CurrentCursorImage().hotSpot, ArrowCursor().hotSpot);
  EXPECT_EQ(CurrentCursorImage().pixels[0], 0xFF000000u);
  EXPECT_EQ(GetCursor(899), nullptr);
}
