// Sequence files set by a script of another process ('seqf'), in the
// started program. What a design's Undo reaches once such a file made it
// anew: its last command was committed first, so that Edit offers no Undo
// of an edit of the sequences it held and Control+Z leaves the file's bases
// and features as they came. A multiplex design whose first sequence was
// emptied (by Cut) is made anew by the file, its other sequences with it; a
// design of one sequence is made anew by every file, after each kind of
// edit made on the Sequence page. A file dropped on a design emptied by Cut
// takes the same road, and the drop's own Undo and Redo go on. And what the
// script hears of a file that gives a design of any kind no bases: the
// error and the words the person's alert says.
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/SeqCommands.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/SequencePage.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/managers/Drag.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t kTargetTool = 8;
constexpr int32_t kEraseTool = 11;

// `n` bases drawn from `letters` in turn.
std::string Bases(const std::string& letters, int32_t n) {
  std::string out;
  for (int32_t i = 0; i < n; ++i) out += letters[size_t(i) % letters.size()];
  return out;
}

using Features = std::vector<std::tuple<uint32_t, int32_t, int32_t>>;

struct ScriptImport : StartedProgram {
  TDNAPCRDocument* design = nullptr;

  // A new design of the kind, made as the New menu makes it.
  void New(CommandNumber kind) {
    ASSERT_TRUE(app->MenuCommand(kind));
    app->RunUntilIdle();
    TWindow* front = app->FrontWindow();
    design = front ? dynamic_cast<TDNAPCRDocument*>(front->GetDocument()) : nullptr;
    ASSERT_NE(design, nullptr);
  }
  TSequenceView* Page() const { return dynamic_cast<TSequenceView*>(design->GetNotebook()->GetPageView(0)); }
  TDNAEditor* Editor() const { return Page()->GetEditView(); }
  CDNAObj& Shown() const { return *design->GetShownSequence(); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = config.File(name);
    std::ofstream(path) << text;
    return path;
  }
  // The design's 'seqf' set to the file by a script of another process:
  // the event arrives as over the bus and the event loop handles it.
  // Answers the reply's error; its words, when it has any, go to `words`.
  OSErr Script(const std::string& path, std::string* words = nullptr) {
    return SetDataFromAnotherProcess(SequenceFileParams(*design, MakeFSSpec(path)), [this] { app->RunUntilIdle(); },
                                     words);
  }
  // The Undo item of the Edit menu as the menus show it.
  std::string UndoItem() {
    app->SetupTheMenus();
    return GetMenuBar().GetCmdName(cUndo);
  }
  // A key as a person presses it, through the event loop.
  void Press(char key, uint16_t modifiers = 0) {
    PostEventRecord(EventRecord{keyDown, uint8_t(key), 0, {}, modifiers});
    app->RunUntilIdle();
  }
  void Choose(int16_t entry) {
    auto* files = dynamic_cast<TPopup*>(Page()->FindSubView(FourCharCode("FILE")));
    ASSERT_NE(files, nullptr);
    files->SetCurrentItem(entry, false);
    files->DoHit();
    app->RunUntilIdle();
  }
  void Unlock() {
    auto* lock = dynamic_cast<TControl*>(Page()->FindSubView(FourCharCode("LOCK")));
    ASSERT_NE(lock, nullptr);
    if (Shown().IsLocked()) lock->DoHit();
    app->RunUntilIdle();
    ASSERT_FALSE(Shown().IsLocked());
  }
  void Select(int32_t s, int32_t e) {
    Shown().SetSelection(s, e);
    design->SelectionChanged();
  }
  // The point of the window's port, in global coordinates, of the middle
  // of `local` in the editor.
  Point Global(const VPoint& local) const {
    const VPoint o = Editor()->GetOffsetInWindow();
    const VRect& f = design->WindowAt(0)->GetFrame();
    return Point{int16_t(f.top + o.v + local.v), int16_t(f.left + o.h + local.h)};
  }
  Point BaseAt(int32_t base) const {
    const VRect r = Editor()->GetDrawObject()->SelectionRects(&Shown(), base, base).at(0);
    return Global(VPoint{(r.top + r.bottom) / 2, r.left + 1});
  }
  void MouseDown(Point where) { PostEventRecord(EventRecord{mouseDown, 0, 0, where, 0}); }
  void MouseUp(Point where) {
    PostEventRecord(EventRecord{mouseUp, 0, 0, where, 0});
    app->RunUntilIdle();
  }
  // The target tool dragged from base `first` to base `last`.
  void DrawTarget(int32_t first, int32_t last) {
    Editor()->SetCurrentTool(kTargetTool);
    MouseDown(BaseAt(first));
    Point end = BaseAt(last);
    end.h = int16_t(end.h + 5);
    MouseUp(end);
    Editor()->SetCurrentTool(0);
  }
  // The eraser clicked on the first feature of the kind the editor draws.
  void Erase(uint32_t kind) {
    VRect body;
    for (const CDNALine* line = Editor()->GetDrawObject()->GetFirstLine(); line && body.IsEmpty(); line = line->GetNext())
      for (int32_t i = 0; i < line->CountLineFeatures() && body.IsEmpty(); ++i)
        if (line->LineFeatureAtIndex(i)->GetFeature()->GetKind() == kind) body = line->LineFeatureAtIndex(i)->GetRects().body;
    ASSERT_FALSE(body.IsEmpty());
    Editor()->SetCurrentTool(kEraseTool);
    const Point at = Global(VPoint{(body.top + body.bottom) / 2, (body.left + body.right) / 2});
    MouseDown(at);
    MouseUp(at);
    Editor()->SetCurrentTool(0);
  }
  // A menu command given to the editor as its key or the menus give it.
  void Command(CommandNumber command) {
    ASSERT_TRUE(Editor()->BecomeTarget());
    ASSERT_TRUE(app->MenuCommand(command)) << command;
    app->RunUntilIdle();
  }

  static std::string Letters(const CDNAObj& sequence) {
    static const char kLetters[] = "-ACMGRSVTWYHKDBN";
    std::string out;
    for (int32_t i = 0; i < sequence.GetLength(); ++i) out += kLetters[sequence.GetCodes()[i] & 15];
    return out;
  }
  // The (kind, start, stop) of the sequence's features that lie on it.
  static Features On(const CDNAObj& sequence) {
    Features out;
    for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
      const TFeature* f = sequence.GetFeatureAt(i);
      if (f->GetStart() > 0) out.emplace_back(f->GetKind(), f->GetStart(), f->GetStop());
    }
    return out;
  }
};

// The person's steps: New > Multiplex PCR, a file of three entries by a
// script; the first entry emptied (Select All, Cut); the second chosen and
// a target drawn on it with the Tools palette's tool. Then a script's file
// of three entries whose second holds a target makes the design anew: Edit
// offers no Undo, and Control+Z leaves the new second entry its target.
TEST_F(ScriptImport, AMultiplexDesignMadeAnewByAFileOffersNoUndoOfItsOldSequences) {
  New(TMultiplexPCRDocument::kNewCommand);
  auto& multiplex = dynamic_cast<TMultiplexPCRDocument&>(*design);
  const std::string three =
      Write("three.fasta", ">first, a\n" + Bases("AC", 60) + "\n>second, b\n" + Bases("GT", 100) + "\n>third, c\n" +
                               Bases("ACGT", 140) + "\n");
  const std::string second = Bases("TTAGC", 30) + "[" + Bases("GGCCA", 20) + "]" + Bases("CATTG", 50);
  const std::string targeted = Write("targeted.fasta", ">one, x\n" + Bases("AAC", 80) + "\n>two, y\n" + second +
                                                           "\n>three, z\n" + Bases("TGCA", 90) + "\n");
  ASSERT_EQ(Script(three), noErr);
  ASSERT_EQ(multiplex.GetSequenceCount(), 3);

  Choose(1);
  Unlock();
  Command(kSelectAllCommand);
  Command(kCutCommand);
  ASSERT_EQ(Shown().GetLength(), 0);
  Choose(2);
  DrawTarget(21, 40);
  ASSERT_EQ(On(Shown()), (Features{{kTargetFeatureKind, 21, 40}}));
  ASSERT_EQ(UndoItem(), "Undo New Feature");

  ASSERT_EQ(Script(targeted), noErr);
  ASSERT_EQ(multiplex.GetSequenceCount(), 3);
  const CDNAObj& two = multiplex.MultiplexResults().GetSequenceAt(1);
  ASSERT_EQ(On(two), (Features{{kTargetFeatureKind, 31, 50}}));
  EXPECT_EQ(UndoItem(), "Undo");
  Press('z', cmdKey);
  EXPECT_EQ(On(two), (Features{{kTargetFeatureKind, 31, 50}}));
  EXPECT_EQ(Letters(two), Bases("TTAGC", 30) + Bases("GGCCA", 20) + Bases("CATTG", 50));
  EXPECT_EQ(UndoItem(), "Undo");
}

// A design of one sequence, after each kind of edit on its Sequence page,
// given another file by a script: no Undo is offered, and Control+Z leaves
// the file's bases and target.
TEST_F(ScriptImport, EveryEditOfADesignOfOneSequenceEndsWhereAFileMakesItAnew) {
  const std::string first = Write("first.fasta", ">first\n" + Bases("ACGGT", 120) + "\n");
  const std::string fileBases = Bases("TTGCA", 40) + Bases("CAGTC", 20) + Bases("AGTTC", 40);
  const std::string next = Write("next.fasta", ">next\n" + Bases("TTGCA", 40) + "[" + Bases("CAGTC", 20) + "]" +
                                                   Bases("AGTTC", 40) + "\n");
  const Features nextTarget = {{kTargetFeatureKind, 41, 60}};
  struct Edit {
    const char* what;
    const char* undo;  // the Edit menu's Undo item after it
    std::function<void()> make;
  } edits[] = {
      {"typing", "Undo Typing", [&] {
         Select(10, 10);
         ASSERT_TRUE(Editor()->BecomeTarget());
         for (const char c : std::string("gattaca")) Press(c);
       }},
      {"paste", "Undo Paste", [&] {
         Select(0, 30);
         Command(kCopyCommand);
         Select(60, 60);
         Command(kPasteCommand);
       }},
      {"the whole sequence cut", "Undo Cut", [&] {
         Command(kSelectAllCommand);
         Command(kCutCommand);
       }},
      {"a target drawn", "Undo New Feature", [&] { DrawTarget(81, 100); }},
      {"a target erased", "Undo Delete Feature", [&] {
         DrawTarget(81, 100);
         Erase(kTargetFeatureKind);
       }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    New(TDNAPCRDocument::kNewCommand);
    ASSERT_EQ(Script(first), noErr);
    Unlock();
    edit.make();
    ASSERT_EQ(UndoItem(), edit.undo);

    ASSERT_EQ(Script(next), noErr);
    EXPECT_EQ(UndoItem(), "Undo");
    Press('z', cmdKey);
    EXPECT_EQ(Letters(Shown()), fileBases);
    EXPECT_EQ(On(Shown()), nextTarget);
    design->Close();
    app->RunUntilIdle();
  }
}

// A file dropped on a design emptied by Cut, with automatic search off and
// on: the drop commits the Cut, and its own Undo and Redo go on (the Redo
// takes the file again, the drop still the command Edit offers).
TEST_F(ScriptImport, AFileDroppedOnADesignEmptiedByCutTakesTheSameRoad) {
  const std::string first = Write("first.fasta", ">first\n" + Bases("ACGGT", 120) + "\n");
  const std::string next = Write("next.fasta", ">next\n" + Bases("TTGCA", 40) + "[" + Bases("CAGTC", 20) + "]\n");
  const std::string nextBases = Bases("TTGCA", 40) + Bases("CAGTC", 20);
  const Features target = {{kTargetFeatureKind, 41, 60}};
  FSSpec file;
  ASSERT_EQ(FSMakeFSSpec(next, &file), noErr);
  HFSFlavor flavor;
  flavor.fileType = FourCharCode("TEXT");
  flavor.fileCreator = FourCharCode("ttxt");
  flavor.fileSpec = file;
  const std::vector<uint8_t> bytes = FlattenHFSFlavor(flavor);
  // With automatic search on, the search the file starts commits the last
  // command as well.
  for (const bool autoFind : {false, true}) {
    SCOPED_TRACE(autoFind ? "automatic search on" : "automatic search off");
    New(TDNAPCRDocument::kNewCommand);
    design->SetAutoFind(autoFind);
    ASSERT_EQ(Script(first), noErr);
    Unlock();
    Command(kSelectAllCommand);
    Command(kCutCommand);
    ASSERT_EQ(Shown().GetLength(), 0);

    DragRef drag = nullptr;
    NewDrag(&drag);
    CScopeExit dispose([drag] { DisposeDrag(drag); });
    AddDragItemFlavor(drag, 1, kFlavorTypeHFS, bytes.data(), Size(bytes.size()), 0);
    ASSERT_TRUE(design->CanAcceptDrag(drag));
    app->PerformCommand(design->DoMakeDropCommand(351, drag));
    app->RunUntilIdle();
    ASSERT_EQ(Letters(Shown()), nextBases);
    ASSERT_EQ(On(Shown()), target);
    const std::string dropUndo = UndoItem();
    EXPECT_NE(dropUndo, "Undo Cut");
    ASSERT_NE(app->GetLastCommand(), nullptr);
    EXPECT_EQ(app->GetLastCommand()->GetCommandNumber(), TDropIconCommand::kCommandNumber);
    // Undo unlocks the file's bases and leaves them; Redo takes the file
    // again.
    Press('z', cmdKey);
    EXPECT_FALSE(Shown().IsLocked());
    EXPECT_EQ(Letters(Shown()), nextBases);
    Press('z', cmdKey);
    EXPECT_TRUE(Shown().IsLocked());
    EXPECT_EQ(Letters(Shown()), nextBases);
    EXPECT_EQ(On(Shown()), target);
    EXPECT_EQ(UndoItem(), dropUndo);
    ASSERT_NE(app->GetLastCommand(), nullptr);
    EXPECT_EQ(app->GetLastCommand()->GetCommandNumber(), TDropIconCommand::kCommandNumber);
    design->Close();
    app->RunUntilIdle();
  }
}

// A file that gives a design no bases, set by a script on a design of
// each kind that holds a sequence: the answer carries -20006 and the words
// of the person's alert, naming the file by its path; nothing is said on
// standard error, no alert is shown, and the design keeps its sequence. A
// multiplex design takes the entries that hold bases of a file whose first
// is empty; a design of one sequence says that it takes the first alone.
TEST_F(ScriptImport, AFileThatGivesADesignNoBasesIsAnsweredInWordsOnEveryKind) {
  const std::string kept = Write("kept.fasta", ">kept\n" + Bases("ACGGT", 50) + "\n");
  const std::string empty = Write("empty.fasta", ">only entry\n");
  const std::string none = Write("none.fasta", ">x,\n>y,\n>z,\n");
  const std::string firstEmpty = Write("first-empty.fasta", ">empty\n>b\n" + Bases("TTGCA", 40) + "\n");
  const auto said = [](const std::string& path, const std::string& why) {
    return "Could not import the file " + path + " (" + why + ").";
  };
  const std::string noSequence = "it did not contain a sequence";
  const struct Kind {
    const char* name;
    CommandNumber command;
  } kinds[] = {
      {"DNA PCR", TDNAPCRDocument::kNewCommand},
      {"RT-PCR", TRTPCRDocument::kNewCommand},
      {"nested PCR", TNestedPCRDocument::kNewCommand},
      {"multiplex PCR", TMultiplexPCRDocument::kNewCommand},
      {"TaqMan", TTaqManDocument::kNewCommand},
      {"TaqMan MGB", TTaqManMGBDocument::kNewCommand},
      {"sequencing primer", TSequencingPrimerDocument::kNewCommand},
      {"cycle sequencing primer", TCycleSequencingPrimerDocument::kNewCommand},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const bool multiplex = kind.command == TMultiplexPCRDocument::kNewCommand;
    const struct Row {
      std::string file;
      OSErr error;
      std::string words;
    } rows[] = {
        {empty, kNoBasesImportedErr, said(empty, noSequence)},
        {none, kNoBasesImportedErr, said(none, multiplex ? "none of its 3 entries holds bases" : noSequence)},
        {firstEmpty, multiplex ? OSErr(noErr) : kNoBasesImportedErr,
         multiplex ? "" : said(firstEmpty, "its first entry holds no bases, and this design takes a file's first entry alone")},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.file);
      New(kind.command);
      ASSERT_EQ(Script(kept), noErr);
      ClearRecordedAlerts();
      std::string words;
      testing::internal::CaptureStderr();
      EXPECT_EQ(Script(row.file, &words), row.error);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(words, row.words);
      EXPECT_TRUE(GetRecordedAlerts().empty());
      EXPECT_EQ(Letters(*design->GetSequenceAt(0)), Bases("ACGGT", 50));
      design->Close();
      app->RunUntilIdle();
    }
  }
}

}  // namespace
