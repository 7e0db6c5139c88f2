// Reading frames edited in the sequence editor: the range a frame is left
// with by typing, a paste, a drop or a deletion, after Undo and Redo too, is
// the range its scripting properties read, and the one it has when the
// design is saved into the archive and opened again: whole codons, the
// bases of a command counted together.
#include "converter/archive/tests/ArchiveHostKit.h"
#include "converter/editor/SeqCommands.h"
#include "converter/editor/tests/EditingFixture.h"

#include "platform/toolbox/AppleEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three reading frames of the imported design the fault was seen in:
// 29, 46 and 94 codons, all holding gap 120.
constexpr int32_t kFrames[][2] = {{76, 162}, {81, 218}, {99, 380}};

// A scripting property of a feature, as a script reads it.
int32_t PropertyOf(const TFeature& feature, DescType property) {
  AEDesc reply;
  int32_t value = 0;
  EXPECT_EQ(feature.GetProperty(reply, property), noErr);
  EXPECT_EQ(AEGetLong(reply, &value), noErr);
  return value;
}

// The reading frames of a sequence as their scripting reads them,
// "start..stop" in list order.
std::string Frames(const CDNAObj& sequence) {
  std::string out;
  for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
    const TFeature* f = sequence.GetFeatureAt(i);
    if (f->GetKind() != kOrfFeatureKind) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(PropertyOf(*f, kFeatureStartProperty)) + ".." +
           std::to_string(PropertyOf(*f, kFeatureStopProperty));
  }
  return out;
}

class ReadingFrameEdits : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    archive = std::make_unique<TOVDatabaseDocument>();
    archive->IOVDatabaseDocument(nullptr);
  }
  void TearDown() override {
    other.Close();
    archive->Close();
    archive.reset();
    EditingTest::TearDown();
  }
  // A fresh design window: 600 bases and the three frames.
  void NewDesign() {
    other.Close();
    one.Close();
    one.Open(Rect{40, 40, 440, 640});
    SetBases(DesignTemplate(600));
    for (const auto& frame : kFrames) Sequence()->CreateFeature(kOrfFeatureKind, frame[0], frame[1]);
    one.editor->Relayout();
  }
  // The frames of the design saved into the archive (its only record) and
  // opened again; the record goes afterwards.
  std::string SavedAndReopened() {
    EXPECT_TRUE(one.document->SaveToArchive(kRecordForBatch));
    std::string frames;
    {
      archive->SetSelectedRow(1);
      std::unique_ptr<TDNAPCRDocument> opened(NewDNAPCRDocument());
      opened->LoadFromCurrentArchiveRecord(0);
      frames = Frames(*opened->GetPCRResults());
    }
    archive->SetSelectedRow(1);
    archive->DeleteSelectedDocument();
    return frames;
  }

  void TypeAt(int32_t gap, const std::string& keys) {
    Select(gap, gap);
    Type(keys);
  }
  void PasteAt(int32_t from, int32_t to, const std::string& text) {
    SetClipboardText(text);
    Select(from, to);
    Menu(kPasteCommand);
  }

  // Bases dragged from a second design's editor onto base p's cell: they
  // go in at the gap before it.
  void DropAt(int32_t p, const std::string& bases) {
    other.Open(Rect{40, 660, 440, 1010});
    other.SetBases(bases);
    other.Sequence()->SelectAll();
    other.editor->UpdateHighlightRegion();
    const Point from = other.Global(other.BaseCell(1));
    const Point to = one.Global(one.BaseCell(p));
    PostEventRecord(MouseEvent(mouseDown, from));
    for (const Point& at : {Point{int16_t(from.v + 5), int16_t(from.h + 40)}, Point{to.v, int16_t(to.h - 20)}, to}) {
      EventRecord moved = MouseEvent(osEvt, at);
      moved.message = kMouseMovedMessage << 24;
      PostEventRecord(moved);
    }
    PostEventRecord(MouseEvent(mouseUp, to));
    app.RunUntilIdle();
  }

  TestArchiveHost archiveHost;
  std::unique_ptr<TOVDatabaseDocument> archive;
  EditorWindow other;
};

// Each edit inside the three frames: the ranges read by script right after
// it, after Undo (those before), after Redo, and once the design is saved
// and opened again, are those of whole codons cut from the frame as the
// edit made it, the bases of one command (a run of keys) counted together.
TEST_F(ReadingFrameEdits, AnEditedFrameReadsAsItIsSavedAndOpenedAgain) {
  const std::string before = "76..162 81..218 99..380";
  const struct {
    const char* edit;
    std::function<void()> make;
    std::string after;
  } cases[] = {
      // Four keys: a codon and a base left over.
      {"ACGT typed", [this] { TypeAt(120, "ACGT"); }, "76..165 81..221 99..383"},
      {"GG typed", [this] { TypeAt(120, "GG"); }, before},
      {"ACG typed", [this] { TypeAt(120, "ACG"); }, "76..165 81..221 99..383"},
      // Keys typed and taken back in one run: three bases left.
      {"ACGTA and two backspaces", [this] { TypeAt(120, "ACGTA\b\b"); }, "76..165 81..221 99..383"},
      // Keys right after the last base of the first frame grow it.
      {"ACGT typed after base 162", [this] { TypeAt(162, "ACGT"); }, "76..165 81..221 99..383"},
      // Two runs of two keys: each is cut on its own, as it would be with
      // the design saved between them.
      {"GG typed twice",
       [this] {
         TypeAt(120, "GG");
         app.CommitLastCommand();
         TypeAt(120, "GG");
       },
       before},
      // Bases 121 and 122 cleared: 85 bases, cut to 28 codons.
      {"two bases cleared",
       [this] {
         Select(120, 122);
         Menu(kClearCommand);
       },
       "76..159 81..215 99..377"},
      {"ACGTA pasted", [this] { PasteAt(120, 120, "ACGTA"); }, "76..165 81..221 99..383"},
      // Two bases replaced by five: three more, a codon, though the
      // deletion alone cut one.
      {"ACGTA pasted over two bases", [this] { PasteAt(120, 122, "ACGTA"); }, "76..165 81..221 99..383"},
      {"ACGTA dropped from another design", [this] { DropAt(121, "ACGTA"); }, "76..165 81..221 99..383"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    NewDesign();
    ASSERT_EQ(Frames(*Sequence()), before);
    c.make();
    const std::string after = Frames(*Sequence());
    EXPECT_EQ(after, c.after);
    Undo();
    EXPECT_EQ(Frames(*Sequence()), before);
    Undo();  // Redo
    EXPECT_EQ(Frames(*Sequence()), after);
    EXPECT_EQ(SavedAndReopened(), after);
  }
}

// A frame left with fewer than three bases holds no codon: the edit
// removes it, as it removes any feature whose bases all went, and Undo
// gives it back.
TEST_F(ReadingFrameEdits, AFrameLeftWithoutACodonGoes) {
  NewDesign();
  Sequence()->CreateFeature(kOrfFeatureKind, 500, 505);
  Select(500, 504);
  Menu(kClearCommand);
  EXPECT_EQ(Frames(*Sequence()), "76..162 81..218 99..380");
  Undo();
  EXPECT_EQ(Frames(*Sequence()), "76..162 81..218 99..380 500..505");
}

}  // namespace
