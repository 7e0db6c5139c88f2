// The sequence editor printed to PNG pages: at font size 10, pages break
// between lines, and the last line is printed whole.
#include "converter/editor/tests/EditingFixture.h"
#include "platform/classlib/Printing.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST_F(EditingTest, APrintedSequenceBreaksBetweenLinesAndEndsWithItsLastLine) {
  std::string bases;
  for (int i = 0; i < 300; ++i) bases += "ACGT"[i % 4];
  one.document->GetEditorParams()->SetResiduesPerLine(20);
  SetBases(bases);
  const int32_t screenBottom = one.editor->GetDrawObject()->GetLastLineBottom();
  auto* printing = dynamic_cast<TStdPrintHandler*>(one.editor->BehaviorAt(one.editor->CountBehaviors() - 1));
  ASSERT_NE(printing, nullptr);
  // A small page interior: 150 pixels high.
  printing->SetMargins(Rect{36, 36, 606, 36});
  TempDir pages;
  SetPrintDestination(pages.File("pages"));

  // The lines at the printed size: 15 lines, shorter than on the screen.
  std::vector<int32_t> bottoms;
  one.editor->WithPrintLayout([&] {
    EXPECT_EQ(one.document->GetEditorParams()->GetFontSize(), 10);
    for (const CDNALine* l = one.editor->GetDrawObject()->GetFirstLine(); l; l = l->GetNext())
      bottoms.push_back(l->GetBottom());
  });
  ASSERT_EQ(bottoms.size(), 15u);
  EXPECT_LT(bottoms.back(), screenBottom);
  EXPECT_EQ(one.document->GetEditorParams()->GetFontSize(), 12);
  EXPECT_EQ(one.editor->GetDrawObject()->GetLastLineBottom(), screenBottom);

  const VRect extent = one.editor->GetPrintExtent();
  EXPECT_EQ(extent.bottom, bottoms.back());
  printing->Print();
  EXPECT_EQ(one.document->GetEditorParams()->GetFontSize(), 12);
  // Every break of the job is a line's bottom, no page holds more than the
  // interior.
  int32_t previous = 0, pageCount = 0, lastPageTop = 0;
  while (previous < extent.bottom && pageCount < 100) {
    const int32_t next = printing->BreakFollowing(true, previous);
    EXPECT_TRUE(std::find(bottoms.begin(), bottoms.end(), next) != bottoms.end()) << next;
    EXPECT_LE(next - previous, 150);
    EXPECT_GT(next, previous);
    lastPageTop = previous;
    previous = next;
    ++pageCount;
  }
  EXPECT_GE(pageCount, 2);
  EXPECT_EQ(printing->fPageCount, pageCount);
  // The last page shows the last line's letters: dark pixels in its band.
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ReadPNG(printing->GetPrintedPages().back(), &width, &height, &pixels));
  int dark = 0;
  for (int32_t v = 36 + bottoms[bottoms.size() - 2] - lastPageTop; v < 36 + bottoms.back() - lastPageTop; ++v)
    for (int32_t h = 36; h < width - 36; ++h) dark += (pixels[size_t(v * width + h)] & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 50);
}

}  // namespace
