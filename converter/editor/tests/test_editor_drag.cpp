// Bases dragged as text from one document's editor into another's: the
// letters arrive at the point under the mouse, Undo in the target takes
// them out again, and the source keeps its bases. A file dropped from
// another program is answered before what its import says.
#include "converter/editor/tests/EditingFixture.h"

#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/ProgramResources.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

// Notes, at each alert, what the drag's source had heard and whether the
// editor behind it showed the new sequence (its lines laid out).
class TDropAlertNotes : public AlertPresenter {
 public:
  explicit TDropAlertNotes(const TDNAEditor* editor) : fEditor(editor) {}
  int16_t PresentAlert(int16_t id, const std::string (&)[4]) override {
    ids.push_back(id);
    heard.push_back(static_cast<OffscreenDisplay*>(CurrentDisplay())->DragAnswers());
    linesShown.push_back(fEditor->GetDrawObject()->GetFirstLine() != nullptr);
    return 1;
  }
  void Beep(int16_t) override {}
  void PresentHelpTopic(int32_t) override {}
  std::vector<int16_t> ids;
  std::vector<std::vector<bool>> heard;
  std::vector<bool> linesShown;

 private:
  const TDNAEditor* fEditor;
};

// A file of more coding regions than a design holds, dropped from another
// program on an empty design's editor: the design takes it, so its source
// hears that the drop was taken before the alert says which features were
// left out, and the editor shows the new sequence behind that alert. A file
// the import cannot read is refused before its alert says why.
TEST_F(EditingTest, AFileTakenFromAnotherProgramIsAnsweredTakenBeforeTheAlertOfWhatWasLeftOut) {
  RegisterProgramResources();
  TempDir files;
  const std::string regions = files.File("regions.gb"), empty = files.File("nothing.fasta");
  std::ofstream(regions, std::ios::binary) << CodingRegionsGenBank(32768);
  std::ofstream(empty, std::ios::binary) << ">nothing\n";
  auto* display = static_cast<OffscreenDisplay*>(CurrentDisplay());
  TDropAlertNotes notes(one.editor);
  SetAlertPresenter(&notes);
  const Point at = one.Global(VPoint{100, 100});
  const auto drop = [&](const std::string& path) {
    const ForeignDrag file{false, {path}, ""};
    display->PostDragOver(file, at);
    display->PostDrop(file, at);
    app.RunUntilIdle();
  };

  drop(empty);
  ASSERT_EQ(notes.ids, std::vector<int16_t>{kErrorAlertID});
  EXPECT_EQ(notes.heard[0], (std::vector<bool>{true, false})) << "a file without bases is not taken";
  EXPECT_EQ(Sequence()->GetLength(), 0);

  drop(regions);
  SetAlertPresenter(nullptr);
  ASSERT_EQ(notes.ids, (std::vector<int16_t>{kErrorAlertID, kFeaturesLeftOutAlert}));
  EXPECT_EQ(notes.heard[1], (std::vector<bool>{true, false, true, true}));
  EXPECT_TRUE(notes.linesShown[1]) << "the editor behind the alert shows the file's bases";
  EXPECT_EQ(display->DragAnswers().size(), 4u);
  EXPECT_EQ(Sequence()->GetLength(), CodingRegionsBases(32768));
}

}  // namespace
