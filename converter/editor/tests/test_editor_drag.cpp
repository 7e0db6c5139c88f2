// Bases dragged as text from one document's editor into another's: the
// letters arrive at the point under the mouse, Undo in the target takes
// them out again, and the source keeps its bases.
#include "converter/editor/tests/EditingFixture.h"

#include <gtest/gtest.h>

namespace {

EventRecord Moved(Point global) {
  EventRecord e;
  e.what = osEvt;
  e.message = kMouseMovedMessage << 24;
  e.where = global;
  return e;
}

class EditorDrag : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    two.Open(Rect{40, 660, 440, 1010});
  }
  void TearDown() override {
    two.Close();
    EditingTest::TearDown();
  }
  EditorWindow two;
};

TEST_F(EditorDrag, TheLettersArriveUnderTheMouseAndUndoInTheTargetTakesThemOut) {
  one.SetBases("AAAACCCCGGGG");
  one.Sequence()->SetSelection(4, 8);
  one.editor->UpdateHighlightRegion();
  two.SetBases("TTTTTTTTTT");
  const Point from = one.Global(one.BaseCell(6));
  const Point to = two.Global(two.BaseCell(4));
  PostEventRecord(MouseEvent(mouseDown, from));
  PostEventRecord(Moved(Point{int16_t(from.v + 5), int16_t(from.h + 40)}));
  PostEventRecord(Moved(Point{to.v, int16_t(to.h - 20)}));
  PostEventRecord(Moved(to));
  PostEventRecord(MouseEvent(mouseUp, to));
  app.RunUntilIdle();
  EXPECT_EQ(two.Bases(), "TTTCCCCTTTTTTT");
  EXPECT_EQ(two.Selection(), (std::pair<int32_t, int32_t>{3, 7}));
  EXPECT_EQ(one.Bases(), "AAAACCCCGGGG");
  EXPECT_EQ(one.Selection(), (std::pair<int32_t, int32_t>{4, 8}));
  Undo();
  EXPECT_EQ(two.Bases(), "TTTTTTTTTT");
  EXPECT_EQ(one.Bases(), "AAAACCCCGGGG");
  Undo();  // Redo
  EXPECT_EQ(two.Bases(), "TTTCCCCTTTTTTT");
}

TEST_F(EditorDrag, ALockedTargetRefusesTheDrop) {
  one.SetBases("AAAACCCCGGGG");
  one.Sequence()->SetSelection(4, 8);
  one.editor->UpdateHighlightRegion();
  two.SetBases("TTTTTTTTTT");
  two.Sequence()->SetLocked(true);
  const Point from = one.Global(one.BaseCell(6));
  const Point to = two.Global(two.BaseCell(4));
  PostEventRecord(MouseEvent(mouseDown, from));
  PostEventRecord(Moved(Point{int16_t(from.v + 5), int16_t(from.h + 40)}));
  PostEventRecord(Moved(to));
  PostEventRecord(MouseEvent(mouseUp, to));
  app.RunUntilIdle();
  EXPECT_EQ(two.Bases(), "TTTTTTTTTT");
  EXPECT_EQ(one.Bases(), "AAAACCCCGGGG");
  EXPECT_EQ(app.GetLastCommand(), nullptr);
}

}  // namespace
