// The sequence editor's annotation tools, trackers and draggers through
// the mouse, with Undo and Redo after each: the bases stay, the features
// are checked as "kind:start-stop" in list order; features moved past the
// sequence's ends stay on its bases through an export and its import.
#include "converter/archive/ExportDocument.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/editor/FeatureCommands.h"
#include "converter/editor/SeqCommands.h"
#include "converter/editor/tests/EditingFixture.h"
#include "converter/model/params/PCRParamRecord.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

namespace {

using Sel = std::pair<int32_t, int32_t>;

std::string Bases100() {
  std::string s;
  for (int i = 0; i < 100; ++i) s += "ACGT"[i % 4];
  return s;
}

class FeatureEditing : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    SetBases(Bases100());
  }
  void UseTool(int32_t tool) { one.editor->SetCurrentTool(tool); }
  // Over the bases a .. b with the current tool.
  void DragOver(int32_t a, int32_t b) { Drag(one, one.BaseCell(a), one.BaseCell(b)); }
  TFeature* Make(uint32_t kind, int32_t start, int32_t stop) {
    TFeature* f = Sequence()->CreateFeature(kind, start, stop);
    one.editor->Relayout();
    return f;
  }
  VPoint HandleOf(TFeature* f, bool begin) {
    const TLineFeature* lf = one.LineFeatureOf(f, begin ? f->GetStart() : f->GetStop());
    EXPECT_NE(lf, nullptr);
    if (!lf) return {};
    const VRect r = begin ? lf->GetRects().begin : lf->GetRects().end;
    return VPoint{(r.top + r.bottom) / 2, (r.left + r.right) / 2};
  }
  void SetMaxPrimerLength(int32_t m) {
    one.document->GetParamRecord()->fMaxPrimerLength = m;
    ASSERT_EQ(one.document->GetSearchParams()->GetMaxPrimerLength(), m);
  }
  std::string Annotations() const { return one.Annotations(); }
  // The very object is in the sequence's list.
  bool Holds(const TFeature* feature) const {
    for (int32_t i = 1; i <= Sequence()->GetFeatureCount(); ++i)
      if (Sequence()->GetFeatureAt(i) == feature) return true;
    return false;
  }
};

TEST_F(FeatureEditing, RangeToolsMakeTheirFeaturesOverTheBasesPassed) {
  SetMaxPrimerLength(30);
  const struct {
    int32_t tool;
    int32_t from, to;
    const char* made;
  } cases[] = {
      // From the gap before the first base to the gap before the last.
      {3, 11, 21, "3:11-20"},
      {9, 21, 11, "9:11-20"},  // dragged leftwards
      {8, 11, 21, "8:11-20"},
      // At most the maximum primer length from the first base passed.
      {4, 11, 50, "4:11-40"},
      {6, 11, 50, "6:11-40"},
      {6, 11, 21, "6:11-20"},
  };
  for (const auto& c : cases) {
    UseTool(c.tool);
    DragOver(c.from, c.to);
    EXPECT_EQ(Annotations(), c.made) << c.tool;
    EXPECT_EQ(Bases(), Bases100());
    Undo();
    EXPECT_EQ(Annotations(), "") << c.tool;
    Undo();  // Redo
    EXPECT_EQ(Annotations(), c.made) << c.tool;
    Undo();
    app.CommitLastCommand();
  }
}

// A Shift-click with the select tool extends the selection; the tool's
// drag after it starts from its own press, not from that selection.
TEST_F(FeatureEditing, AToolDragAfterAShiftClickStartsFromItsOwnPress) {
  for (const int32_t tool : {8, 9}) {
    UseTool(0);
    Click(one, one.BaseCell(20));
    Click(one, one.BaseCell(30), shiftKey);
    ASSERT_EQ(Selection(), Sel(19, 29));
    UseTool(tool);
    DragOver(65, 76);
    EXPECT_EQ(Annotations(), std::to_string(tool) + ":65-75") << tool;
    Undo();
    app.CommitLastCommand();
  }
}

TEST_F(FeatureEditing, TheOrfToolReadsTheReverseStrandWhenDraggedLeftwards) {
  UseTool(2);
  DragOver(10, 30);
  auto* forward = dynamic_cast<TOrfFeature*>(Sequence()->GetSelectedFeature());
  ASSERT_NE(forward, nullptr);
  EXPECT_TRUE(forward->IsForward());
  DragOver(70, 50);
  auto* reverse = dynamic_cast<TOrfFeature*>(Sequence()->GetSelectedFeature());
  ASSERT_NE(reverse, nullptr);
  EXPECT_FALSE(reverse->IsForward());
}

TEST_F(FeatureEditing, AStillClickWithTheTargetToolMakesNoTarget) {
  UseTool(8);
  Click(one, one.BaseCell(15));
  EXPECT_EQ(Annotations(), "");
  EXPECT_EQ(Selection(), Sel(14, 14));
}

TEST_F(FeatureEditing, SingleClickToolsMarkTheBaseUnderTheMouse) {
  const struct {
    int32_t tool;
    const char* made;
  } cases[] = {
      {1, "1:15-16"},   // a site at the gap 14
      {5, "4:15-16"},   // required forward end: the base and the next
      {7, "6:15-16"},   // required reverse end: the same two bases
      {10, "10:15-16"},  // a junction made over the insertion point's s + 1 .. e
  };
  for (const auto& c : cases) {
    UseTool(c.tool);
    Click(one, one.BaseCell(15));
    EXPECT_EQ(Annotations(), c.made) << c.tool;
    TFeature* made = c.tool == 1 ? Sequence()->GetSelectedFeature() : nullptr;
    Undo();
    EXPECT_EQ(Annotations(), "") << c.tool;
    Undo();
    EXPECT_EQ(Annotations(), c.made) << c.tool;
    // The site command brings the same object back.
    if (made) {
      EXPECT_TRUE(Holds(made));
    }
    Undo();
    app.CommitLastCommand();
  }
}

TEST_F(FeatureEditing, TheEraseToolDeletesUndoablyButNotAnUnnamedSite) {
  TFeature* underline = Make(kUnderlineFeatureKind, 11, 20);
  TFeature* site = Make(kSiteFeatureKind, 31, 32);
  Str255 empty = {0};
  site->SetName(empty);
  one.editor->Relayout();
  UseTool(11);
  Click(one, HandleOf(underline, true));
  EXPECT_EQ(Annotations(), "1:31-32");
  Undo();
  EXPECT_EQ(Annotations(), "3:11-20 1:31-32");
  EXPECT_TRUE(Holds(underline));
  Click(one, one.BaseCell(31));
  EXPECT_EQ(Annotations(), "3:11-20 1:31-32");
}

TEST_F(FeatureEditing, ACommittedUndoneDeleteLeavesTheFeatureToTheSequence) {
  TFeature* underline = Make(kUnderlineFeatureKind, 11, 20);
  one.editor->DeleteFeatureNow(underline);
  app.RunPendingCommands();
  EXPECT_EQ(Annotations(), "");
  Undo();
  EXPECT_EQ(Annotations(), "3:11-20");
  // The next command commits the undone delete: the feature stays the
  // sequence's, and stays usable.
  Select(30, 30);
  Type("a");
  EXPECT_EQ(Annotations(), "3:11-20");
  Str255 name;
  PStrFromBytes(name, "kept");
  underline->Rename(name);
  app.CommitLastCommand();
  one.editor->Relayout();
  // A delete committed while in effect frees the feature with the command
  // (the sanitizer would report a leak otherwise).
  one.editor->DeleteFeatureNow(underline);
  app.RunPendingCommands();
  app.CommitLastCommand();
  EXPECT_EQ(Annotations(), "");
}

TEST_F(FeatureEditing, ACreatedFeatureUndoneAndCommittedIsFreed) {
  UseTool(3);
  DragOver(11, 20);
  Undo();
  // Freed with the command (a leak under the sanitizer otherwise).
  app.CommitLastCommand();
  EXPECT_EQ(Annotations(), "");
  UseTool(1);
  Click(one, one.BaseCell(15));
  Undo();
  app.CommitLastCommand();
  EXPECT_EQ(Annotations(), "");
}

TEST_F(FeatureEditing, RenamesAreUndoable) {
  TFeature* site = Make(kSiteFeatureKind, 31, 32);
  Str255 name, read;
  PStrFromBytes(name, "EcoRI");
  auto* rename = new TRenameFeatureCommand;
  rename->IRenameFeatureCommand(one.editor, site, name);
  app.PostCommand(rename);
  app.RunPendingCommands();
  site->GetName(read);
  EXPECT_EQ(PStrToString(read), "EcoRI");
  Undo();
  site->GetName(read);
  EXPECT_EQ(PStrToString(read), PStrToString(kSiteName));
  Undo();
  site->GetName(read);
  EXPECT_EQ(PStrToString(read), "EcoRI");
}

TEST_F(FeatureEditing, DraggingAHandleMovesThatEdge) {
  SetMaxPrimerLength(30);
  const struct {
    const char* what;
    uint32_t kind;
    int32_t start, stop;
    bool begin;
    int32_t to;  // the base the handle is let go over (0: no move)
    uint16_t modifiers;
    const char* after;
  } cases[] = {
      {"begin left", kUnderlineFeatureKind, 11, 20, true, 5, 0, "3:5-20"},
      {"begin onto the last base", kIgnoreFeatureKind, 11, 20, true, 20, 0, "9:20-20"},
      {"begin past the last base", kIgnoreFeatureKind, 11, 20, true, 21, 0, ""},
      {"a site's begin past it", kSiteFeatureKind, 11, 12, true, 30, 0, "1:30-31"},
      {"end right", kUnderlineFeatureKind, 11, 20, false, 30, 0, "3:11-30"},
      {"end onto the second base", kUnderlineFeatureKind, 11, 20, false, 12, 0, ""},
      {"end onto the first base", kUnderlineFeatureKind, 11, 20, false, 11, 0, ""},
      {"end before the first base", kUnderlineFeatureKind, 11, 20, false, 10, 0, ""},
      {"end onto the third base", kUnderlineFeatureKind, 11, 20, false, 13, 0, "3:11-13"},
      {"shift: the whole feature", kIgnoreFeatureKind, 11, 20, true, 41, shiftKey, "9:41-50"},
      // Moved whole past an end: back on the bases, its length kept.
      {"shift end: the whole feature", kIgnoreFeatureKind, 11, 20, false, 5, shiftKey, "9:1-10"},
      {"shift begin past the last base", kIgnoreFeatureKind, 11, 20, true, 95, shiftKey, "9:91-100"},
      {"shift end of a target past base 1", kTargetFeatureKind, 11, 20, false, 3, shiftKey, "8:1-10"},
      {"a site moved whole onto the last base", kSiteFeatureKind, 11, 12, true, 100, shiftKey, "1:100-101"},
      {"a forward region stops at m", kRequiredForwardFeatureKind, 31, 55, true, 11, 0, "4:26-55"},
  };
  for (const auto& c : cases) {
    TFeature* f = Make(c.kind, c.start, c.stop);
    ASSERT_NE(f, nullptr) << c.what;
    if (!f->IsAutoListed()) {
      one.document->AddFeature(f);
      one.editor->Relayout();
    }
    const std::string before = Annotations();
    Drag(one, HandleOf(f, c.begin), one.BaseCell(c.to), c.modifiers);
    EXPECT_EQ(Annotations(), c.after) << c.what;
    EXPECT_EQ(Bases(), Bases100());
    Undo();
    EXPECT_EQ(Annotations(), before) << c.what;
    Undo();
    EXPECT_EQ(Annotations(), c.after) << c.what;
    Undo();
    app.CommitLastCommand();
    Sequence()->ClearAnnotations();
    one.editor->Relayout();
  }
}

// Features moved whole past either end of the sequence are saved on its
// bases: the exported design opens again with the same features.
TEST_F(FeatureEditing, FeaturesMovedPastTheEndsAreSavedAndOpenAgainTheSame) {
  Str255 name;
  PStrFromBytes(name, "moved");
  Sequence()->SetFileName(name);
  TFeature* ignore = Make(kIgnoreFeatureKind, 11, 20);
  TFeature* target = Make(kTargetFeatureKind, 81, 90);
  one.document->AddFeature(target);
  one.editor->Relayout();
  Drag(one, HandleOf(ignore, false), one.BaseCell(5), shiftKey);
  Drag(one, HandleOf(target, true), one.BaseCell(95), shiftKey);
  app.CommitLastCommand();
  const std::string moved = Annotations();
  EXPECT_EQ(moved, "9:1-10 8:91-100");

  one.document->DoExport();
  const std::string path = host.fFolder + "/moved Primers.ovx";
  ReadFileData(MakeFSSpec(path));
  TExportDocument* exported = TExportDocument::MakeExportDocument(MakeFileFor(path, kExportFileType), true);
  exported->SetSelectedRow(1);
  std::unique_ptr<TDNAPCRDocument> copy(NewDNAPCRDocument());
  try {
    copy->ImportFromExportDocument(exported);
    exported->Close();
    delete exported;
  } catch (const Failure& f) {
    // The import closed and freed the export document.
    ADD_FAILURE() << "the saved design did not open: " << f.GetError();
  }
  EXPECT_EQ(AnnotationsOf(*copy->GetPCRResults()), moved);
}

TEST_F(FeatureEditing, AStillClickOnAHandleChangesNothingAndLeavesNoCommand) {
  for (const bool begin : {true, false}) {
    for (const uint32_t kind : {kUnderlineFeatureKind, kIgnoreFeatureKind, kSiteFeatureKind}) {
      TFeature* f = Make(kind, 21, kind == kSiteFeatureKind ? 22 : 30);
      Type("");
      const std::string before = Annotations();
      Click(one, HandleOf(f, begin));
      EXPECT_EQ(Annotations(), before) << kind << (begin ? " begin" : " end");
      EXPECT_EQ(app.GetLastCommand(), nullptr) << kind;
      Sequence()->ClearAnnotations();
      one.editor->Relayout();
    }
  }
}

}  // namespace
