// The Sequence page of the design documents: the sequence editor in a
// scroller draws the document's sequence, lays it out again when the
// document changes, sets the cursor of what lies under the mouse as the
// application asks it (the ruler's markers too, and again when the
// sequence or its layout changes under a resting mouse), and scrolls a
// long sequence to its last base.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/editor/EditorViews.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/tests/PageRegistration.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/Display.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Cursors.h"
#include "platform/managers/Dialogs.h"
#include "platform/quickdraw/Icons.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/tests/OwnerModes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

bool Showing(const CursorImage& want) {
  return std::memcmp(CurrentCursorImage().pixels, want.pixels, sizeof want.pixels) == 0;
}

CursorImage ImageOf(const Cursor* cursor) {
  SetCursor(cursor);
  return CurrentCursorImage();
}

CursorImage ImageOfColour(int16_t id) {
  CCrsrHandle cursor = GetCCursor(id);
  SetCCursor(cursor);
  DisposeCCursor(cursor);
  return CurrentCursorImage();
}

// The centre of base p's cell on the editor's first line (50 bases in
// blocks of 10).
VPoint BaseCellOf(TDNAEditor* editor, int32_t p) {
  const CDNALine* line = editor->GetDrawObject()->GetFirstLine();
  const int32_t w = editor->GetParams()->GetCharWidth(), d = p - 1;
  return VPoint{line->GetTop() + line->GetRowsAbove() * editor->GetParams()->GetLineHeight() + 5,
                2 + (d + d / 10) * w + w / 2};
}

struct SequencePage : DesignDocumentTest {
  void SetUp() override {
    DesignDocumentTest::SetUp();
    StartDrawnManagers();
    RegisterProgramResources();
    RegisterLibraryViewClasses();
    OfferNotebookViewClasses();
    RegisterClass<TNotebookView>();
    RegisterClass<TNoteBookWindow>();
    RegisterPageClassesAsAtStartUp();
    document.reset(dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr)));
    ASSERT_NE(document, nullptr);
    document->MakeWindows();
    window = document->WindowAt(0);
    window->Open();
    editor = dynamic_cast<TDNAEditor*>(window->FindSubView(FourCharCode("DNA ")));
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    document.reset();
    DesignDocumentTest::TearDown();
  }
  void SetBases(int32_t n) {
    std::string bases(size_t(n), 'A');
    for (int32_t i = 0; i < n; ++i) bases[size_t(i)] = "ACGT"[i % 4];
    document->GetPCRResults()->SetSequenceText(bases.data(), n);
    document->GetPCRResults()->SetInsertionPoint(0);
  }
  // The mouse to a point of a view (the editor unless named), and the
  // passes that follow.
  void MoveTo(const VPoint& inView, TView* view = nullptr) {
    const VPoint origin = (view ? view : editor)->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    static_cast<OffscreenDisplay*>(CurrentDisplay())
        ->MoveMouse({int16_t(f.top + origin.v + inView.v), int16_t(f.left + origin.h + inView.h)});
    app.RunUntilIdle();
  }
  VPoint BaseCell(int32_t p) const { return BaseCellOf(editor, p); }

  std::unique_ptr<TDNAPCRDocument> document;
  TWindow* window = nullptr;
  TDNAEditor* editor = nullptr;
};

TEST_F(SequencePage, TheEditorInItsScrollerShowsTheDocumentsSequence) {
  EXPECT_NE(dynamic_cast<TScroller*>(editor->GetSuperView()), nullptr);
  // No sequence: no line.
  EXPECT_EQ(editor->GetDrawObject()->GetFirstLine(), nullptr);
  SetBases(120);
  document->Changed(kFeaturesChange, document.get());
  int32_t lines = 0;
  for (const CDNALine* l = editor->GetDrawObject()->GetFirstLine(); l; l = l->GetNext()) ++lines;
  EXPECT_EQ(lines, 3);
  // The letters are drawn: dark pixels in the first line's text row.
  window->UpdateNow();
  const PixMap& pm = window->GetGrafPort()->portBits;
  const VPoint origin = editor->GetOffsetInWindow();
  int dark = 0;
  for (int v = 0; v < 14; ++v)
    for (int h = 2; h < 100; ++h)
      dark += (pm.baseAddr[size_t(origin.v + v) * size_t(pm.rowWords) + size_t(origin.h + h)] & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 20);
}

TEST_F(SequencePage, TheCursorFollowsWhatLiesUnderTheMouse) {
  SetBases(100);
  TFeature* underline = document->GetPCRResults()->CreateFeature(kUnderlineFeatureKind, 20, 30);
  ASSERT_NE(underline, nullptr);
  document->Changed(kFeaturesChange, document.get());
  const CursorImage iBeam = ImageOf(GetStandardCursor(iBeamCursor));
  const CursorImage handle = ImageOf(*GetCursor(1000));
  const CursorImage target = ImageOfColour(1000);
  const CursorImage arrow = ImageOf(&ArrowCursor());
  InitCursor();
  const CDNALine* last = editor->GetDrawObject()->GetLastLine();
  const struct {
    const char* what;
    VPoint at;
    const CursorImage* shows;
  } moves[] = {
      {"a base", BaseCell(5), &iBeam},
      {"the underline's begin handle", BaseCell(20), &handle},
      {"another base", BaseCell(45), &iBeam},
      {"below the last line", VPoint{last->GetBottom() + 20, 30}, &arrow},
      {"a base again", BaseCell(6), &iBeam},
  };
  for (const auto& m : moves) {
    MoveTo(m.at);
    EXPECT_TRUE(Showing(*m.shows)) << m.what;
  }
  // A tool set: its colour cursor; the cursor region emptied makes the
  // application ask at once, without a move.
  editor->SetCurrentTool(8);
  editor->SetCursorID(1000);
  app.EmptyCursorRegion();
  app.RunUntilIdle();
  EXPECT_TRUE(Showing(target));
  // The select tool again: the text cursor, asked again at once.
  editor->SetCurrentTool(0);
  editor->ResetCursor();
  EXPECT_TRUE(Showing(iBeam));
}

// Over the selected bases, where a press drags them, the drag cursor; the
// text cursor beside them, and the arrow over them with a Shift press
// (which extends) or a locked sequence (nothing to drag).
TEST_F(SequencePage, TheDragCursorShowsWhereAPressDragsTheSelection) {
  SetBases(100);
  document->Changed(kFeaturesChange, document.get());
  document->GetPCRResults()->SetSelection(10, 20);
  editor->UpdateHighlightRegion();
  const CursorImage drag = ImageOf(*GetCursor(370));
  const CursorImage iBeam = ImageOf(GetStandardCursor(iBeamCursor));
  const CursorImage arrow = ImageOf(&ArrowCursor());
  InitCursor();
  const struct {
    const char* what;
    VPoint at;
    const CursorImage* shows;
  } moves[] = {
      {"a selected base", BaseCell(15), &drag},
      {"a base before the selection", BaseCell(5), &iBeam},
      {"the selection's first base", BaseCell(11), &drag},
      {"the base after it", BaseCell(21), &iBeam},
  };
  for (const auto& m : moves) {
    MoveTo(m.at);
    EXPECT_TRUE(Showing(*m.shows)) << m.what;
    EXPECT_EQ(editor->CanDragAt(m.at), m.shows == &drag) << m.what;
  }
  document->GetPCRResults()->SetLocked(true);
  MoveTo(BaseCell(16));
  EXPECT_TRUE(Showing(arrow));
}

TEST_F(SequencePage, TheRulersMarkersShowTheMarkerCursorWhereTheyCanBeDragged) {
  SetBases(100);
  document->Changed(kFeaturesChange, document.get());
  TView* ruler = window->FindSubView(FourCharCode("MARG"));
  ASSERT_NE(ruler, nullptr);
  const CursorImage marker = ImageOf(*GetCursor(1001));
  const CursorImage arrow = ImageOf(&ArrowCursor());
  const CursorImage iBeam = ImageOf(GetStandardCursor(iBeamCursor));
  InitCursor();
  // Blocks of 10 and lines of 50 at 7 pixels a base: the block marker's
  // press area is (70, 1)-(79, 6), the line marker's (378, 1)-(387, 6).
  const struct {
    const char* what;
    VPoint at;
    TView* in;
    const CursorImage* shows;
  } moves[] = {
      {"a base", BaseCell(5), editor, &iBeam},
      {"the ruler's ticks", VPoint{12, 200}, ruler, &arrow},
      {"the line marker", VPoint{3, 380}, ruler, &marker},
      {"further into the line marker", VPoint{5, 386}, ruler, &marker},
      {"just below it", VPoint{8, 386}, ruler, &arrow},
      {"the block marker from the ruler", VPoint{1, 70}, ruler, &marker},
      {"left of it", VPoint{1, 69}, ruler, &arrow},
      {"a base again", BaseCell(6), editor, &iBeam},
  };
  for (const auto& m : moves) {
    MoveTo(m.at, m.in);
    EXPECT_TRUE(Showing(*m.shows)) << m.what;
  }
}

TEST_F(SequencePage, TheCursorIsAskedAgainWhenTheSequenceOrItsLayoutChanges) {
  // The mouse rests where the first line's fifth base will lie; with no
  // sequence nothing lies there.
  const CursorImage arrow = ImageOf(&ArrowCursor());
  const CursorImage iBeam = ImageOf(GetStandardCursor(iBeamCursor));
  InitCursor();
  const VPoint rest{5, 2 + 4 * 7 + 3};
  MoveTo(rest);
  ASSERT_TRUE(Showing(arrow));
  // New bases (change 2000) under the resting mouse: the text cursor
  // without a move.
  SetBases(100);
  document->Changed(kResultsInvalidatedChange, document.get());
  app.RunUntilIdle();
  EXPECT_TRUE(Showing(iBeam));
  // Below the last line the arrow; lines of 10 (change 2016) bring a line
  // under the mouse.
  const CDNALine* last = editor->GetDrawObject()->GetLastLine();
  MoveTo(VPoint{last->GetBottom() + 20, rest.h});
  ASSERT_TRUE(Showing(arrow));
  editor->GetParams()->SetResiduesPerLine(10);
  document->Changed(kEditorLayoutChange, document.get());
  app.RunUntilIdle();
  EXPECT_TRUE(Showing(iBeam));
}

TEST_F(SequencePage, AMegabaseScrollsToItsEndAndTheLastBaseLiesUnderItsLastLine) {
  SetBases(1'000'000);
  document->Changed(kFeaturesChange, document.get());
  const CDNALine* last = editor->GetDrawObject()->GetLastLine();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetLastBase(), 1'000'000);
  EXPECT_GT(last->GetBottom(), 32767);
  // The frame holds the whole text; the scroller reaches its end.
  EXPECT_EQ(editor->GetFrame().Height(), last->GetBottom());
  auto* scroller = dynamic_cast<TScroller*>(editor->GetSuperView());
  ASSERT_NE(scroller, nullptr);
  scroller->ScrollTo({scroller->GetScrollLimit().v, 0}, true);
  EXPECT_EQ(scroller->GetTranslation().v, last->GetBottom() - scroller->GetExtent().Height());
  // The last base's cell on the last line: the gap before it, and the end
  // of the line right of it.
  const int32_t w = editor->GetParams()->GetCharWidth();
  const VPoint cell{last->GetTop() + 3, 2 + 53 * w + w / 2};
  EXPECT_EQ(editor->PositionAt(cell), 999'999);
  EXPECT_EQ(editor->PositionAt(VPoint{last->GetTop() + 3, 2 + 60 * w}), 1'000'000);
  // The view under that point (window coordinates after the scroll) is
  // the editor, and its highlight region of the last base lies there.
  document->GetPCRResults()->SetSelection(999'999, 1'000'000);
  editor->UpdateHighlightRegion();
  window->UpdateNow();
  ASSERT_TRUE(editor->Focus());
  const Point inPort = editor->ViewToQDPt(cell);
  EXPECT_TRUE(PtInRgn(inPort, editor->GetHighlightRegion()));
}

// The editor's frame keeps the page's width and reaches down to its last
// line, and never less than the scroller shows: the scroller scrolls down
// over the text and not at all sideways (a wheel turned sideways moves
// nothing).
TEST_F(SequencePage, TheEditorsFrameKeepsItsWidthAndReachesItsLastLine) {
  auto* scroller = dynamic_cast<TScroller*>(editor->GetSuperView());
  ASSERT_NE(scroller, nullptr);
  const int32_t width = editor->GetFrame().Width();
  const int32_t shown = scroller->GetExtent().Height();
  for (const int32_t n : {0, 100, 2'000, 100'000, 100}) {
    SetBases(n);
    document->Changed(kFeaturesChange, document.get());
    const int32_t last = editor->GetDrawObject()->GetLastLineBottom();
    EXPECT_EQ(editor->GetFrame().Width(), width) << n;
    EXPECT_EQ(editor->GetFrame().Height(), std::max(last, shown)) << n;
    EXPECT_EQ(scroller->GetScrollLimit().h, 0) << n;
    EXPECT_EQ(scroller->GetScrollLimit().v, std::max(0, last - shown)) << n;
  }
}

// A new DNA PCR design of the started program, on its Sequence page.
struct SequencePageOfTheProgram : StartedProgram {
  SequencePageOfTheProgram() {
    app->OpenNewForCommand(10001);
    app->RunUntilIdle();
    window = app->FrontWindow();
    document = window ? dynamic_cast<TDNAPCRDocument*>(window->GetDocument()) : nullptr;
    editor = window ? dynamic_cast<TDNAEditor*>(window->FindSubView(FourCharCode("DNA "))) : nullptr;
  }
  // A point of the editor, global.
  Point OnEditor(const VPoint& inEditor) const {
    const VPoint origin = editor->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    return Point{int16_t(f.top + origin.v + inEditor.v), int16_t(f.left + origin.h + inEditor.h)};
  }
  std::string Bases() const {
    CPCRResults* sequence = document->GetPCRResults();
    std::string out;
    for (int32_t p = 1; p <= sequence->GetLength(); ++p) out += sequence->GetBaseChar(p);
    return out;
  }
  TWindow* window = nullptr;
  TDNAPCRDocument* document = nullptr;
  TDNAEditor* editor = nullptr;
};

// What another program drops on the Sequence page, as the display reports
// it: a sequence file on an empty design imports it (locked; Undo unlocks
// it and keeps the bases); two files, or a file on a design that has a
// sequence, are refused; an import that fails says why in an alert; a
// text is refused while the sequence is locked and otherwise goes in where
// it is dropped, as its IUPAC letters.
TEST_F(SequencePageOfTheProgram, FilesAndTextFromAnotherProgram) {
  ASSERT_NE(editor, nullptr);
  ForeignDropReceiver* receiver = GetForeignDropReceiver();
  ASSERT_NE(receiver, nullptr);
  const std::string fasta = config.File("design.fasta"), other = config.File("other.fasta");
  const std::string design = "ACGTACGTAAACCCGGGTTTACGTACGTAC";
  std::ofstream(fasta) << ">design\n" << design << "\n";
  std::ofstream(other) << ">other\nGGGGGGGGGG\n";
  const Point onEditor = OnEditor({20, 40});
  CPCRResults* sequence = document->GetPCRResults();

  const ForeignDrag two{false, {fasta, other}, ""};
  EXPECT_FALSE(receiver->DragOver(two, onEditor));
  EXPECT_FALSE(receiver->Drop(two, onEditor));
  // Only a regular file (or a folder) is taken: a FIFO named as a sequence
  // file, or a device, is refused where it first comes.
  const std::string fifo = config.File("fifo.fasta");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    EXPECT_FALSE(receiver->DragOver(ForeignDrag{false, {path}, ""}, onEditor)) << path;
    EXPECT_FALSE(receiver->Drop(ForeignDrag{false, {path}, ""}, onEditor)) << path;
  }
  // An import that fails (no memory for the sequence) says so in an alert,
  // and the drop counts as not taken.
  const int32_t memory = FreeMem();
  SetFreeMemFigure(100000);
  const ForeignDrag one{false, {fasta}, ""};
  EXPECT_TRUE(receiver->DragOver(one, onEditor));
  ClearRecordedAlerts();
  EXPECT_FALSE(receiver->Drop(one, onEditor));
  EXPECT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(sequence->GetLength(), 0);
  SetFreeMemFigure(memory);
  // A file the user may not read, named as a sequence file or of no name
  // the program knows (taken as text), says so in words beside its code.
  {
    OwnerModes modes;
    for (const char* name : {"unreadable.fasta", "unreadable"}) {
      const std::string path = config.File(name);
      std::ofstream(path) << ">unreadable\nACGT\n";
      ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
      const ForeignDrag unreadable{false, {path}, ""};
      EXPECT_TRUE(receiver->DragOver(unreadable, onEditor)) << name;
      ClearRecordedAlerts();
      EXPECT_FALSE(receiver->Drop(unreadable, onEditor)) << name;
      ASSERT_EQ(GetRecordedAlerts().size(), 1u) << name;
      EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-54") << name;
      EXPECT_EQ(GetRecordedAlerts()[0].params[1], "The file cannot be imported: it may not be read (permission denied).")
          << name;
      EXPECT_EQ(sequence->GetLength(), 0) << name;
    }
  }

  EXPECT_TRUE(receiver->DragOver(one, onEditor));
  EXPECT_TRUE(receiver->Drop(one, onEditor));
  app->RunUntilIdle();
  EXPECT_EQ(Bases(), design);
  EXPECT_TRUE(sequence->IsLocked());
  EXPECT_FALSE(receiver->DragOver(ForeignDrag{false, {other}, ""}, onEditor));
  receiver->DragLeft();
  const ForeignDrag text{true, {}, "gg-u\r"};
  EXPECT_FALSE(receiver->DragOver(text, onEditor));
  EXPECT_FALSE(receiver->Drop(text, onEditor));

  app->HandleMenuCommand(cUndo);
  EXPECT_FALSE(sequence->IsLocked());
  EXPECT_EQ(Bases(), design);
  // Dropped on the fifth base's cell: in before it or after it, where the
  // mouse's place in the cell says; the caret followed the mouse there.
  const Point onFifth = OnEditor(BaseCellOf(editor, 5));
  EXPECT_TRUE(receiver->DragOver(text, onFifth));
  const int32_t at = sequence->GetSelectionStart();
  EXPECT_TRUE(at == 4 || at == 5) << at;
  EXPECT_TRUE(receiver->Drop(text, onFifth));
  std::string expected = design;
  expected.insert(size_t(at), "GGT");
  EXPECT_EQ(Bases(), expected);
}

// A file of a name the program does not know is taken by its first bytes:
// a picture held over an empty design is refused at once, where a FASTA
// file without an extension is taken.
TEST_F(SequencePageOfTheProgram, APictureFromAnotherProgramIsRefusedByItsFirstBytes) {
  ASSERT_NE(editor, nullptr);
  ForeignDropReceiver* receiver = GetForeignDropReceiver();
  ASSERT_NE(receiver, nullptr);
  const std::string picture = config.File("snapshot.png"), fasta = config.File("design");
  std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  std::ofstream(fasta) << ">design\nACGTACGTAAACCCGGGTTT\n";
  const Point onEditor = OnEditor({20, 40});
  EXPECT_FALSE(receiver->DragOver(ForeignDrag{false, {picture}, ""}, onEditor));
  receiver->DragLeft();
  EXPECT_TRUE(receiver->DragOver(ForeignDrag{false, {fasta}, ""}, onEditor));
  receiver->DragLeft();
}

}  // namespace
