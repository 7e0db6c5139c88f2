// The sequence editor's edits of the bases through the Edit menu and the
// keys: Cut, Copy, Copy Complement, Paste, Clear, typing runs, and their
// Undo and Redo, checked on the bases, the selection, the features and
// the clipboard after each step.
#include "converter/editor/SeqCommands.h"
#include "converter/editor/tests/EditingFixture.h"

#include "converter/documents/ProgramResources.h"
#include "platform/classlib/MenuResources.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/Display.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Sel = std::pair<int32_t, int32_t>;

TEST_F(EditingTest, CutPutsTheLettersOnTheClipboardAndUndoRedoRestoreBasesAndSelection) {
  SetBases("ACGTACGTAC");
  SetClipboardText("before");
  Select(2, 7);
  Menu(kCutCommand);
  EXPECT_EQ(ClipboardText(), "GTACG");
  EXPECT_EQ(Bases(), "ACTAC");
  EXPECT_EQ(Selection(), Sel(2, 2));
  SetClipboardText("other");
  Undo();
  EXPECT_EQ(Bases(), "ACGTACGTAC");
  EXPECT_EQ(Selection(), Sel(2, 7));
  Undo();  // Redo
  EXPECT_EQ(Bases(), "ACTAC");
  // Undo and Redo leave the clipboard alone.
  EXPECT_EQ(ClipboardText(), "other");
}

TEST_F(EditingTest, CopyAndCopyComplementChangeNothing) {
  SetBases("GGAACGTT");
  const struct {
    Sel selection;
    CommandNumber command;
    const char* clipboard;
  } cases[] = {
      {{2, 6}, kCopyCommand, "AACG"},
      {{2, 6}, kCopyComplementCommand, "CGTT"},
      {{3, 3}, kCopyCommand, ""},
      {{3, 3}, kCopyComplementCommand, ""},
  };
  for (const auto& c : cases) {
    SetClipboardText("x");
    Select(c.selection.first, c.selection.second);
    Menu(c.command);
    EXPECT_EQ(ClipboardText(), c.clipboard) << c.command;
    EXPECT_EQ(Bases(), "GGAACGTT");
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(one.document->GetChangeCount(), 0);
    EXPECT_EQ(app.GetLastCommand(), nullptr);
  }
}

// A design just saved (its change count 0) stays unchanged through Select
// All and Copy, a selection and a copy that its views are told of, so that
// closing it asks nothing; a base typed over them changes it.
TEST_F(EditingTest, SelectAllAndCopyLeaveASavedDesignUnchanged) {
  SetBases("GGAACGTT");
  one.document->SetChangeCount(0);
  Menu(kSelectAllCommand);
  Menu(kCopyCommand);
  EXPECT_EQ(Selection(), Sel(0, 8));
  EXPECT_EQ(ClipboardText(), "GGAACGTT");
  EXPECT_FALSE(one.document->IsChanged());
  Type("A");
  EXPECT_EQ(Bases(), "A");
  EXPECT_TRUE(one.document->IsChanged());
}

// The reverse complement of every IUPAC letter, worked out from the sets of
// bases the letters stand for (A <-> T, C <-> G), not from the program's
// table.
std::string ReverseComplementBySets(const std::string& bases) {
  static const std::string kLetters = "-ACMGRSVTWYHKDBN";  // index = bit set of A1 C2 G4 T8
  auto set = [](char c) {
    switch (c) {
      case 'A': return 1;
      case 'C': return 2;
      case 'G': return 4;
      case 'T': return 8;
      case 'M': return 1 | 2;
      case 'R': return 1 | 4;
      case 'W': return 1 | 8;
      case 'S': return 2 | 4;
      case 'Y': return 2 | 8;
      case 'K': return 4 | 8;
      case 'V': return 1 | 2 | 4;
      case 'H': return 1 | 2 | 8;
      case 'D': return 1 | 4 | 8;
      case 'B': return 2 | 4 | 8;
      case 'N': return 15;
      default: return 0;
    }
  };
  const std::string bySet = "-ACMGRSVTWYHKDBN";
  std::string letterOf(16, '-');
  for (char c : kLetters) letterOf[size_t(set(c))] = c;
  std::string out;
  for (auto it = bases.rbegin(); it != bases.rend(); ++it) {
    const int s = set(*it);
    const int complement = (s & 1) << 3 | (s & 8) >> 3 | (s & 2) << 1 | (s & 4) >> 1;
    out += letterOf[size_t(complement)];
  }
  return out;
}

TEST_F(EditingTest, CopyComplementOfEveryLetterMatchesTheComplementOfItsBaseSet) {
  const std::string all = "ACMGRSVTWYHKDBNNAACGTTGCA";
  SetBases(all);
  Select(0, int32_t(all.size()));
  Menu(kCopyComplementCommand);
  EXPECT_EQ(ClipboardText(), ReverseComplementBySets(all));
}

TEST_F(EditingTest, PasteAndDropKeepOnlyTheLettersAndReadUAsT) {
  // "acg t-u" and a line end: a, c, g, t and u (as T); the blank, the dash
  // and the line end are skipped.
  int32_t count = 0;
  auto codes = FilterIUPACLetters("acg t-u\r", count);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(std::string(codes.get(), codes.get() + count), std::string({1, 2, 4, 8, 8}));
  FilterIUPACLetters("12 -.\n", count);
  EXPECT_EQ(count, 0);

  SetBases("AAAAAA");
  Select(2, 4);
  SetClipboardText("acg t-u\r");
  Menu(kPasteCommand);
  EXPECT_EQ(Bases(), "AAACGTTAA");
  EXPECT_EQ(Selection(), Sel(2, 7));
  Undo();
  EXPECT_EQ(Bases(), "AAAAAA");
  EXPECT_EQ(Selection(), Sel(2, 4));
  // A clipboard without a letter only removes the selection.
  SetClipboardText("123 \r");
  Menu(kPasteCommand);
  EXPECT_EQ(Bases(), "AAAA");
  EXPECT_EQ(Selection(), Sel(2, 2));
}

// Control+V of another program's text that was refused whole (over
// 16 MiB, not given whole, its program gone before it gave it whole, or no
// memory to take it)
// changes nothing and says why in the error alert, in the program's words;
// Paste stays offered, and each paste says so again.
TEST_F(EditingTest, APasteOfATextRefusedWholeSaysWhyAndChangesNothing) {
  RegisterProgramResources();
  AddMenusFromResource(app.GetMenuBar(), 128);
  ASSERT_TRUE(one.editor->BecomeTarget());
  SetBases("ACGTACGTAC");
  Select(2, 4);
  const struct {
    TransferRefusal why;
    const char* error;
    const char* words;
  } cases[] = {
      {TransferRefusal::kTooLarge, "-108",
       "The text is too large: a dropped or pasted text may hold at most 16 MiB (16,777,216 bytes). None of it was "
       "taken."},
      {TransferRefusal::kNotWhole, "-36",
       "The text did not arrive whole from the program that gave it. None of it was taken."},
      {TransferRefusal::kGone, "-600",
       "The program that offered the text went away before it gave the text whole. None of it was taken."},
      {TransferRefusal::kNoMemory, "-108",
       "There was not enough memory to take what the other program gave. None of it was taken; the program goes on, "
       "with its documents as they are."},
  };
  for (const auto& c : cases) {
    CurrentDisplay()->SetClipboard(ClipboardContents{"", {}, c.why});
    for (int paste = 0; paste < 2; ++paste) {
      ClearRecordedAlerts();
      PostEventRecord(KeyEvent('v', cmdKey));
      app.RunUntilIdle();
      EXPECT_EQ(Bases(), "ACGTACGTAC") << c.error;
      EXPECT_EQ(Selection(), Sel(2, 4)) << c.error;
      ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.error;
      const RecordedAlert& alert = GetRecordedAlerts()[0];
      EXPECT_EQ(alert.id, kErrorAlertID) << c.error;
      EXPECT_EQ(alert.params[0], c.error);
      EXPECT_EQ(alert.params[1], c.words);
    }
  }
  EXPECT_EQ(app.GetLastCommand(), nullptr);
}

TEST_F(EditingTest, TypingRunsAreOneUndoStepEach) {
  const struct {
    const char* what;
    Sel caret;
    std::string keys;
    const char* typed;
    Sel afterTyping;
    const char* undone;
    Sel afterUndo;
  } cases[] = {
      {"A, C, backspace, G", {5, 5}, "ac\bg", "ACGTAAGCGTAC", {7, 7}, "ACGTACGTAC", {5, 5}},
      {"backspace with no typed bases", {5, 5}, "\b", "ACGTCGTAC", {4, 4}, "ACGTACGTAC", {4, 5}},
      {"backspace at the start", {0, 0}, "\b", "ACGTACGTAC", {0, 0}, "ACGTACGTAC", {0, 0}},
      {"a letter over a selection", {2, 4}, "t", "ACTACGTAC", {3, 3}, "ACGTACGTAC", {2, 4}},
      {"? as N, U as T", {0, 0}, "?u", "NTACGTACGTAC", {2, 2}, "ACGTACGTAC", {0, 0}},
      // Two backspaces take bases 5 and 4 before the run: Undo puts them
      // back where they were and takes the G out, Redo does it again.
      {"backspaces past the run's start", {5, 5}, "\b\bg", "ACGGCGTAC", {4, 4}, "ACGTACGTAC", {3, 5}},
  };
  for (const auto& c : cases) {
    SetBases("ACGTACGTAC");
    Select(c.caret.first, c.caret.second);
    Type(c.keys);
    EXPECT_EQ(Bases(), c.typed) << c.what;
    EXPECT_EQ(Selection(), c.afterTyping) << c.what;
    Undo();
    EXPECT_EQ(Bases(), c.undone) << c.what;
    EXPECT_EQ(Selection(), c.afterUndo) << c.what;
    Undo();  // Redo
    EXPECT_EQ(Bases(), c.typed) << c.what;
    app.CommitLastCommand();
  }
}

// A character key that the editor does not take beeps, as a refused key of
// the primer fields does (the system beep of length 7), and changes
// nothing: a letter that is no base, a digit, a blank, or any character
// (backspace and delete among them) while the sequence is locked. The
// arrows, Home, End, the page keys, Tab, Return and shortcuts do not beep.
TEST_F(EditingTest, ACharacterKeyTheEditorRefusesBeeps) {
  const struct {
    const char* what;
    bool locked;
    uint8_t key;
    uint16_t modifiers;
    bool beeps;
    const char* bases;
  } cases[] = {
      {"a base", false, 'g', 0, false, "ACGTGACGTAC"},
      {"a letter that is no base", false, 'x', 0, true, "ACGTACGTAC"},
      {"a digit", false, '5', 0, true, "ACGTACGTAC"},
      {"a blank", false, ' ', 0, true, "ACGTACGTAC"},
      {"a letter beyond ASCII", false, 0x8E, 0, true, "ACGTACGTAC"},
      {"a base, locked", true, 'g', 0, true, "ACGTACGTAC"},
      {"backspace, locked", true, 8, 0, true, "ACGTACGTAC"},
      {"delete, locked", true, 127, 0, true, "ACGTACGTAC"},
      {"the left arrow", false, 28, 0, false, "ACGTACGTAC"},
      {"the down arrow, locked", true, 31, 0, false, "ACGTACGTAC"},
      {"Home", false, 1, 0, false, "ACGTACGTAC"},
      {"End, locked", true, 4, 0, false, "ACGTACGTAC"},
      {"Page Up", false, 11, 0, false, "ACGTACGTAC"},
      {"Page Down", false, 12, 0, false, "ACGTACGTAC"},
      {"Tab", false, 9, 0, false, "ACGTACGTAC"},
      {"Return, locked", true, 13, 0, false, "ACGTACGTAC"},
      {"a shortcut", false, 'x', cmdKey, false, "ACGTACGTAC"},
      {"a shortcut, locked", true, 'k', cmdKey, false, "ACGTACGTAC"},
  };
  for (const auto& c : cases) {
    SetBases("ACGTACGTAC");
    Select(4, 4);
    Sequence()->SetLocked(c.locked);
    ClearRecordedAlerts();
    one.editor->HandleKeyEvent(KeyEvent(c.key, c.modifiers));
    app.RunPendingCommands();
    int32_t beeps = 0;
    for (const RecordedAlert& a : GetRecordedAlerts()) beeps += a.kind == RecordedAlert::kBeep && a.id == 7;
    EXPECT_EQ(beeps, c.beeps ? 1 : 0) << c.what;
    EXPECT_EQ(GetRecordedAlerts().size(), size_t(beeps)) << c.what;
    EXPECT_EQ(Bases(), c.bases) << c.what;
    Sequence()->SetLocked(false);
    app.CommitLastCommand();
  }
}

TEST_F(EditingTest, AKeyAfterAnUndoOrAnArrowStartsANewRun) {
  SetBases("AAAA");
  Select(2, 2);
  Type("cc");
  Key(29);  // right arrow
  Type("g");
  EXPECT_EQ(Bases(), "AACCAGA");
  Undo();
  EXPECT_EQ(Bases(), "AACCAA");
  Type("t");
  EXPECT_EQ(Bases(), "AACCATA");
  Undo();
  EXPECT_EQ(Bases(), "AACCAA");
}

// 100 kb (2,000 lines of 50) with a site "EcoRI" every 500 bases, laid
// out again; a line with a site's label is taller than a plain one.
class LongSequenceTest : public EditingTest {
 protected:
  void SetLongSequenceWithSites() {
    std::string bases(100000, 'A');
    for (size_t i = 0; i < bases.size(); ++i) bases[i] = "ACGT"[(i * 7 + i / 3) % 4];
    SetBases(bases);
    Str255 name;
    PStrFromBytes(name, "EcoRI");
    for (int32_t at = 250; at < 100000; at += 500) Sequence()->CreateFeature(kSiteFeatureKind, at, at + 5)->Rename(name);
    one.editor->Relayout();
  }
};

TEST_F(LongSequenceTest, AKeyInALongSequenceLaysOutAgainOnlyTheLinesItMovesThatShow) {
  // 100 kb (2,000 lines of 50) with a named site every 500 bases; a key at
  // the middle. The lines before it stay, and of the lines after it only
  // those the window shows (and a screenful more at most) are laid out at
  // once; the others wait for idle time, after which the editor is as tall
  // as the whole layout.
  SetLongSequenceWithSites();
  Sequence()->SetInsertionPoint(50000);
  one.editor->RefreshHighlight();
  one.editor->RevealSelection(true);
  one.window->UpdateNow();
  CDNAEditorDrawObj* lines = one.editor->GetDrawObject();
  while (lines->HasLinesToLayOut()) one.editor->LayOutWaitingLines();
  const int64_t before = lines->GetLinesLaidOut();
  Key('G');
  one.window->UpdateNow();
  EXPECT_EQ(Sequence()->GetLength(), 100001);
  EXPECT_LE(lines->GetLinesLaidOut() - before, 64);
  EXPECT_TRUE(lines->HasLinesToLayOut());
  while (lines->HasLinesToLayOut()) one.editor->LayOutWaitingLines();
  EXPECT_EQ(one.editor->GetFrame().Height(), lines->GetLastLineBottom());
  EXPECT_LE(lines->GetLinesLaidOut() - before, 1000 + 64);
}

TEST_F(LongSequenceTest, LinesLaidOutBeforeIdleTimeStillMakeTheEditorAsTallAsTheWholeLayout) {
  // 100 kb with a named site every 500 bases, so that a line is taller
  // than the estimate the waiting lines count at. The caret's rectangle at
  // the end lays out every line at once; the next idle time gives the
  // editor the exact height, and the last line can be scrolled to.
  SetLongSequenceWithSites();
  CDNAEditorDrawObj* lines = one.editor->GetDrawObject();
  ASSERT_TRUE(lines->HasLinesToLayOut());
  ASSERT_FALSE(lines->SelectionRects(Sequence(), 100000, 100000).empty());
  ASSERT_FALSE(lines->HasLinesToLayOut());
  one.editor->LayOutWaitingLines();
  EXPECT_EQ(one.editor->GetFrame().Height(), lines->GetLastLineBottom());
}

TEST_F(EditingTest, FiveHundredTypedBasesAreAllKeptInOneRun) {
  SetBases("GG");
  Select(1, 1);
  std::string run;
  for (int i = 0; i < 600; ++i) run += "acgt"[i % 4];
  Type(run);
  auto* typing = dynamic_cast<TSeqTypingCommand*>(app.GetLastCommand());
  ASSERT_NE(typing, nullptr);
  EXPECT_EQ(typing->GetNewCount(), 600);
  EXPECT_EQ(typing->GetCapacity(), 1000);
  std::string upper;
  for (char c : run) upper += char(c - 32);
  EXPECT_EQ(Bases(), "G" + upper + "G");
  Undo();
  EXPECT_EQ(Bases(), "GG");
  Undo();
  EXPECT_EQ(Bases(), "G" + upper + "G");
}

// A long typing run keeps its bases in a buffer that grows as the
// sequence's does, by half its size past the first steps of 500 bytes:
// 20,000 keys grow it a handful of times, where steps of 500 grew it 40
// times, each copying every base typed so far.
TEST_F(EditingTest, ALongTypingRunGrowsItsBufferByHalfItsSize) {
  SetBases("GG");
  Select(1, 1);
  auto* typing = new TSeqTypingCommand;
  typing->ISeqTypingCommand(nullptr, one.document.get(), 'a');
  typing->DoIt();
  int growths = 0;
  for (int i = 1; i < 20'000; ++i) {
    const int32_t before = typing->GetCapacity();
    typing->AddKey(uint8_t("acgt"[i % 4]));
    growths += typing->GetCapacity() != before;
  }
  EXPECT_EQ(typing->GetNewCount(), 20'000);
  EXPECT_LE(growths, 9);
  EXPECT_EQ(Sequence()->GetLength(), 20'002);
  EXPECT_EQ(Bases().substr(0, 6), "GACGTA");
  typing->Free();
}

// Everything the sequence keeps of its features, one line a feature in
// list order: the class, the stored record, the flags, an ORF's strand, a
// required region's form, the owner and the container; then which features
// the targets, the required lists, the requests and the primer display
// features name, by their place in the list.
std::vector<std::string> FeatureState(const CDNAObj& s) {
  std::vector<std::string> out;
  const TFeatureList* list = s.GetFeatureList();
  for (int32_t i = 1; i <= s.GetFeatureCount(); ++i) {
    const TFeature* f = s.GetFeatureAt(i);
    TStoredFeatureRecord r;
    f->GetStoredFields(r);
    std::string line = std::string(f->GetClassName()) + ' ' + std::to_string(r.start) + ".." +
                       std::to_string(r.stop) + " kind " + std::to_string(r.kind) + " rgb " +
                       std::to_string(r.color.red) + '/' + std::to_string(r.color.green) + '/' +
                       std::to_string(r.color.blue) + " #" + std::to_string(r.id) + " '" + PStrToString(r.name) +
                       "' flags ";
    for (bool flag : {f->IsAnnotation(), f->AffectsSearch(), f->IsSearchHit(), f->IsStored(), f->IsAutoListed(),
                      f->IsDragDeletable(), f->StacksAbove(), f->StacksBelow(), f->IsDeleted()})
      line += flag ? '1' : '0';
    if (const auto* orf = dynamic_cast<const TOrfFeature*>(f)) line += orf->IsForward() ? " forward" : " reverse";
    if (const auto* region = dynamic_cast<const TRequiredPrimerRegion*>(f))
      line += region->IsEndPointForm() ? " end form" : " region form";
    line += f->GetOwner() == &s ? " owned" : " stray";
    line += f->GetContainer() == nullptr ? "" : " contained";
    out.push_back(line);
  }
  auto place = [&](const TFeature* f) { return f ? std::to_string(list->GetIdentityItemNo(f)) : std::string("-"); };
  auto places = [&](const char* what, const TFeatureList* named) {
    std::string line = what;
    for (ArrayIndex i = 1; i <= named->GetSize(); ++i) line += ' ' + place(named->FeatureAt(i));
    out.push_back(line);
  };
  places("targets", s.GetTargetList());
  places("required forward", s.GetRequiredForwardList());
  places("required reverse", s.GetRequiredReverseList());
  for (int32_t i = 1; i <= s.CountAmpliconRequests(); ++i) {
    const TAmpliconRequest* r = s.GetRequestAt(i);
    out.push_back("request " + place(r->GetTarget()) + ' ' + place(r->GetRequiredForward()) + ' ' +
                  place(r->GetRequiredReverse()));
  }
  out.push_back("primers " + place(s.GetForwardPrimerFeature()) + ' ' + place(s.GetReversePrimerFeature()));
  return out;
}

// "" when both states are alike, else the first line that differs.
std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    const std::string g = i < got.size() ? got[i] : "(none)", w = i < want.size() ? want[i] : "(none)";
    if (g != w) return "line " + std::to_string(i + 1) + ": got " + g + ", want " + w;
  }
  return "";
}

// Typing runs, each begun by a click, in 3,000 bases with 300 features of
// every kind (named, some recoloured, ORFs on both strands) and a target
// whose request names both required regions. Undo of each run gives back
// every feature exactly as it was before the run, Redo exactly as it was
// after it, also for a run typed after an Undo (whose features are the
// copies an earlier run kept) and for runs whose backspaces remove
// features.
TEST_F(EditingTest, UndoAndRedoOfTypingRunsGiveBackEveryFeatureExactly) {
  std::string bases(3000, 'A');
  for (size_t i = 0; i < bases.size(); ++i) bases[i] = "ACGT"[(i * 7 + i / 5) % 4];
  SetBases(bases);
  CPCRResults* s = Sequence();
  const uint32_t kinds[] = {kSiteFeatureKind, kOrfFeatureKind, kUnderlineFeatureKind, kIgnoreFeatureKind,
                            kJunctionFeatureKind};
  for (int32_t k = 0; k < 300; ++k) {
    const int32_t at = 3 + k * 10;
    TFeature* f = s->CreateFeature(kinds[k % 5], at, at + 4 + k % 17);
    ASSERT_NE(f, nullptr);
    Str255 name;
    PStrFromBytes(name, ("F" + std::to_string(k)).c_str());
    f->Rename(name);
    if (k % 7 == 0) f->SetColor(RGBColor{uint16_t(k * 97), 4660, uint16_t(65535 - k)});
    if (auto* orf = dynamic_cast<TOrfFeature*>(f); orf && k % 2) orf->SetForward(false);
  }
  s->SetTarget(1200, 1400);
  s->SetRequiredForwardPrimer(1100, 1101, 1);
  s->SetRequiredReversePrimer(1500, 1530, 1);
  s->GetRequestAt(1)->SetRequiredForward(s->GetRequiredForwardList()->FeatureAt(1));
  s->GetRequestAt(1)->SetRequiredReverse(s->GetRequiredReverseList()->FeatureAt(1));
  s->SetForwardPrimerRange(1100, 1119);
  s->SetReversePrimerRange(1530, 1511);
  one.editor->Relayout();
  one.window->UpdateNow();

  const struct {
    int32_t base;  // the base clicked, on the first line
    const char* keys;
    size_t removed;  // features the keys remove
  } runs[] = {
      {38, "acgt", 0},
      // Backspaces past the run's start remove bases before it, and the
      // features on them.
      {30, "gg\b\b\b\b\b\b\b\b\b\b\b\b\b\b", 1},
      {45, "t", 0},
      {20, "\b\b\b\b\b\b\b\b\b\bcc", 1},
  };
  for (const auto& run : runs) {
    const std::vector<std::string> before = FeatureState(*s);
    Click(one, one.BaseCell(run.base));
    ASSERT_EQ(Selection(), Sel(run.base - 1, run.base - 1)) << run.keys;
    Type(run.keys);
    const std::vector<std::string> after = FeatureState(*s);
    EXPECT_EQ(after.size(), before.size() - run.removed) << run.keys;
    ASSERT_NE(after, before) << run.keys;
    Undo();
    EXPECT_EQ(FirstDifference(FeatureState(*s), before), "") << "Undo of " << run.keys;
    Undo();  // Redo
    EXPECT_EQ(FirstDifference(FeatureState(*s), after), "") << "Redo of " << run.keys;
    // The next run is typed after an Undo: its features are the copies.
    Undo();
    EXPECT_EQ(FirstDifference(FeatureState(*s), before), "") << "Undo again of " << run.keys;
  }
}

TEST_F(EditingTest, UndoOfACutThatRemovedAWholeFeatureBringsItBack) {
  SetBases("ACGTACGTACGTACGTACGT");
  TFeature* underline = Sequence()->CreateFeature(kUnderlineFeatureKind, 6, 9);
  ASSERT_NE(underline, nullptr);
  TFeature* after = Sequence()->CreateFeature(kIgnoreFeatureKind, 15, 18);
  ASSERT_NE(after, nullptr);
  Select(3, 12);
  Menu(kCutCommand);
  EXPECT_EQ(one.Annotations(), "9:6-9");
  Undo();
  EXPECT_EQ(one.Annotations(), "3:6-9 9:15-18");
  Undo();
  EXPECT_EQ(one.Annotations(), "9:6-9");
}

TEST_F(EditingTest, DeleteAndBackspaceClearSelectionsAndSingleBases) {
  SetBases("ACGTACGTAC");
  const struct {
    Sel selection;
    uint8_t key;
    const char* after;
  } cases[] = {
      {{2, 5}, 8, "ACCGTAC"},      // backspace clears the selection
      {{2, 5}, 127, "ACCGTAC"},    // so does delete
      {{4, 4}, 127, "ACGTCGTAC"},  // delete takes the base after the caret
      {{10, 10}, 127, "ACGTACGTAC"},
  };
  for (const auto& c : cases) {
    SetBases("ACGTACGTAC");
    Select(c.selection.first, c.selection.second);
    Key(c.key);
    EXPECT_EQ(Bases(), c.after) << int(c.key) << " at " << c.selection.first;
    app.CommitLastCommand();
  }
}

TEST_F(EditingTest, TheEditItemsFollowTheSequenceTheSelectionTheLockAndTheClipboard) {
  RegisterProgramResources();
  TMenuBar& bar = app.GetMenuBar();
  AddMenusFromResource(bar, 128);
  const std::vector<CommandNumber> items = {kCutCommand, kCopyCommand, kPasteCommand, kClearCommand,
                                            kSelectAllCommand, kCopyComplementCommand, 4002, 4500};
  auto enabled = [&] {
    bar.DisableAll();
    one.editor->HandleSetupMenus();
    std::string out;
    for (CommandNumber c : items) out += bar.IsEnabled(c) ? '1' : '0';
    return out;
  };
  // Cut Copy Paste Clear SelectAll CopyComplement Find ClearAnnotations
  SetClipboardText("");
  EXPECT_EQ(enabled(), "00100000") << "empty sequence";
  SetBases("ACGTACGTAC");
  EXPECT_EQ(enabled(), "00101010") << "caret, an empty clipboard's text";
  Select(2, 4);
  EXPECT_EQ(enabled(), "11111110") << "selection";
  Sequence()->CreateFeature(kUnderlineFeatureKind, 2, 4);
  EXPECT_EQ(enabled(), "11111111") << "with an annotation";
  Sequence()->SetLocked(true);
  EXPECT_EQ(enabled(), "01001111") << "locked";
  // A locked sequence takes no key and changes nothing.
  EXPECT_FALSE(one.editor->TypeKey('a'));
  one.editor->HandleKeyEvent(KeyEvent('a'));
  one.editor->HandleKeyEvent(KeyEvent(8));
  app.RunPendingCommands();
  EXPECT_EQ(Bases(), "ACGTACGTAC");
  EXPECT_EQ(app.GetLastCommand(), nullptr);
}

TEST_F(EditingTest, TheUndoItemNamesTheEdit) {
  RegisterProgramResources();
  AddMenusFromResource(app.GetMenuBar(), 128);
  auto undoItem = [&] {
    app.GetMenuBar().DisableAll();
    app.HandleSetupMenus();
    return app.GetMenuBar().GetCmdName(cUndo);
  };
  SetBases("ACGTACGTAC");
  Select(2, 4);
  Type("g");
  EXPECT_EQ(undoItem(), "Undo Typing");
  Undo();
  EXPECT_EQ(undoItem(), "Redo Typing");
  Select(2, 4);
  Menu(kCutCommand);
  EXPECT_EQ(undoItem(), "Undo Cut");
}

}  // namespace
