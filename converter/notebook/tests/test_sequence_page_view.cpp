// The Sequence page in the started program: its fields follow the
// document (the empty sequence, an insertion point, a selection), the
// status line's text for each status, the name typed becomes the
// sequence's (at most the 254 characters a stored name holds; an emptied
// field shows the kept name again at once), the ruler's
// markers set the line and block lengths, the lock commits the undo
// history, leaving the page starts a search only after changes, the
// annotation tools follow the page and its menu command, what Find and the
// other tools select comes into view (clear of the floating windows) and
// its highlight moves with the text, the multiplex page lists its sequences
// and switches them, and each template paints the kit's grey behind its
// views.
#include "converter/archive/DocRecords.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/drawing/ThreeDLook.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/FeatureCommands.h"
#include "converter/editor/ToolPanel.h"
#include "converter/editor/MarginRuler.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/SequencePage.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "converter/notebook/tests/ViewTextCheck.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/TDialogView.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/tests/ScriptEvents.h"
#include "platform/display/Display.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/managers/TextEdit.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/StandardFile.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

// The press of the key of character `c`, without modifiers.
EventRecord KeyDown(char c) {
  EventRecord key;
  key.what = keyDown;
  key.message = uint8_t(c);
  key.modifiers = 0;
  return key;
}

struct SequencePageView : StartedProgram {
  std::unique_ptr<TDNAPCRDocument> document;
  TDocumentNotebook* notebook = nullptr;

  SequencePageView() = default;
  // `beforeStart` runs first (a screen of another size, say).
  template <class Step>
  explicit SequencePageView(Step beforeStart) : StartedProgram(beforeStart) {}

  void Make(int32_t kindCommand) {
    document.reset(dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kindCommand, nullptr)));
    ASSERT_NE(document, nullptr);
    document->MakeWindows();
    notebook = document->GetNotebook();
    ASSERT_NE(notebook, nullptr);
    document->WindowAt(0)->Open();
    notebook->ShowPage(0);
    app->RunPendingCommands();
    ASSERT_NE(Page(), nullptr);
  }
  ~SequencePageView() override {
    if (document) document->Close();
    document.release();
  }
  TSequenceView* Page() const { return dynamic_cast<TSequenceView*>(notebook->GetPageView(0)); }
  std::string Shown(const char (&id)[5]) const {
    TView* view = Page()->FindSubView(Id(id));
    if (auto* field = dynamic_cast<TEditText*>(view)) return field->GetEditText();
    return view ? view->GetText() : "?";
  }
  bool Dimmed(const char (&id)[5]) const {
    auto* control = dynamic_cast<TControl*>(Page()->FindSubView(Id(id)));
    return control && control->IsDimmed();
  }
  std::string Status() const {
    Str255 text;
    notebook->GetStatusText(text);
    return PStrToString(text);
  }
  CDNAObj& Sequence() const { return *document->GetSequence(); }
  void SetBases(int32_t n) {
    std::string bases(size_t(n), 'A');
    for (int32_t i = 0; i < n; ++i) bases[size_t(i)] = "ACGT"[i % 4];
    document->GetPCRResults()->SetSequenceText(bases.data(), n);
    document->Changed(kResultsInvalidatedChange, document.get());
  }
  void Select(int32_t s, int32_t e) {
    Sequence().SetSelection(s, e);
    document->SelectionChanged();
  }
  // `n` bases of a linear congruential generator's top two bits (seed
  // 12345), so that 25 of them in a row lie only where they were taken.
  static std::string SeededBases(int32_t n) {
    std::string bases(size_t(n), 'A');
    uint32_t seed = 12345;
    for (char& b : bases) {
      seed = seed * 1103515245u + 12345u;
      b = "ACGT"[seed >> 30];
    }
    return bases;
  }
  TScroller* EditorScroller() const { return dynamic_cast<TScroller*>(Page()->GetEditView()->GetSuperView()); }
  // Whether the selected bases' lines lie whole within the first `rows`
  // rows of what the editor's scroller shows.
  bool SelectionShownWithin(int32_t rows) const {
    const std::vector<VRect> lines = Page()->GetEditView()->GetDrawObject()->SelectionRects(
        &Sequence(), Sequence().GetSelectionStart() + 1, Sequence().GetSelectionEnd());
    const int32_t top = EditorScroller()->GetTranslation().v;
    for (const VRect& line : lines)
      if (line.top < top || line.bottom > top + rows) return false;
    return !lines.empty();
  }
  // The design's bases become `bases`, nothing selected, the editor at
  // its top and the window's target.
  void Load(const std::string& bases) {
    document->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
    document->Changed(kResultsInvalidatedChange, document.get());
    Select(0, 0);
    ASSERT_NE(EditorScroller(), nullptr);
    EditorScroller()->ScrollTo({0, 0}, true);
    ASSERT_TRUE(Page()->GetEditView()->BecomeTarget());
  }
  // `command` (Find, the target's repeat search) chosen from the menu, its
  // dialog given `sequence` (the repeat search `repeats` times, its hits
  // named "hit"), and the window updated.
  void Search(const std::string& sequence, CommandNumber command, int32_t repeats = 1) {
    ScriptModalDialog([sequence, repeats](TWindow& window) -> IDType {
      TView* view = window.FindSubView(kDialogViewID);
      if (!view) return kCancelItem;
      static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText(sequence, false);
      if (auto* label = dynamic_cast<TEditText*>(view->FindSubView(Id("LABL")))) label->SetText("hit", false);
      if (auto* times = dynamic_cast<TNumberText*>(view->FindSubView(Id("NMBR")))) times->SetValue(repeats, false);
      return kOKItem;
    });
    EXPECT_TRUE(app->MenuCommand(command));
    app->RunPendingCommands();
    notebook->GetWindow()->UpdateNow();
  }
  // Search for the `length` bases of `bases` from `at` (1-based).
  void FindBases(const std::string& bases, int32_t at, int32_t length, CommandNumber command) {
    Search(bases.substr(size_t(at - 1), size_t(length)), command);
  }
  // Find as a person at the display uses it: its dialog drawn in front of
  // the design's window, the `length` bases of `bases` from `at` (1-based)
  // typed into it and Return; then the loop's events (the design's window
  // active again) and the window updated.
  void FindByKeys(const std::string& bases, int32_t at, int32_t length) {
    auto* display = static_cast<OffscreenDisplay*>(CurrentDisplay());
    display->SetInteractive(true);
    for (const char c : bases.substr(size_t(at - 1), size_t(length)) + "\r") PostEventRecord(KeyDown(c));
    EXPECT_TRUE(app->MenuCommand(kFindPatternCommand));
    display->SetInteractive(false);
    app->RunUntilIdle();
    notebook->GetWindow()->UpdateNow();
  }
};

TEST_F(SequencePageView, FieldsFollowTheSequenceAndItsSelection) {
  Make(TDNAPCRDocument::kNewCommand);
  // The empty sequence: no selection, length 0, the import button usable,
  // the import hint in the status line.
  EXPECT_EQ(Shown("SELS"), "");
  EXPECT_EQ(Shown("SELE"), "");
  EXPECT_EQ(Shown("LENG"), "0");
  EXPECT_FALSE(Dimmed("OPEN"));
  EXPECT_EQ(Status(),
            "To load a DNA file, click the 'Import DNA File' button.  To enter data from the keyboard, begin typing.");
  EXPECT_EQ(Shown("LOCK"), "4001");

  SetBases(120);
  EXPECT_EQ(Shown("LENG"), "120");
  EXPECT_TRUE(Dimmed("OPEN"));
  const struct {
    int32_t s, e;
    const char* first;
    const char* last;
  } selections[] = {{0, 0, "1", "1"}, {10, 30, "11", "30"}, {120, 120, "121", "121"}, {0, 120, "1", "120"}};
  for (const auto& c : selections) {
    Select(c.s, c.e);
    EXPECT_EQ(Shown("SELS"), c.first) << c.s << "-" << c.e;
    EXPECT_EQ(Shown("SELE"), c.last) << c.s << "-" << c.e;
  }

  // The name typed becomes the sequence's when it is not empty.
  auto* name = dynamic_cast<TEditText*>(Page()->FindSubView(Id("NAME")));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetClassName(), "TSeqNameEditText");
  ASSERT_TRUE(name->BecomeTarget());
  name->GetFloatingEditor()->SetText("pUC19");
  ASSERT_TRUE(Page()->BecomeTarget() || notebook->BecomeTarget());
  Str255 stored;
  Sequence().GetFileName(stored);
  EXPECT_EQ(PStrToString(stored), "pUC19");
  name->SetText("", false);
  Page()->CommitSequenceName();
  Sequence().GetFileName(stored);
  EXPECT_EQ(PStrToString(stored), "pUC19");
  // The field holds no more than a stored design's name: 254 characters.
  ASSERT_TRUE(name->BecomeTarget());
  name->GetFloatingEditor()->SetText(std::string(300, 'x'));
  ASSERT_TRUE(Page()->BecomeTarget() || notebook->BecomeTarget());
  Sequence().GetFileName(stored);
  EXPECT_EQ(PStrToString(stored), std::string(254, 'x'));
}

// A stored design's Name field emptied as a person empties it (every
// character selected, Delete) is not taken, and shows the name the design
// keeps again at once: at Control+S, which stores the design under that
// name, and as the field is left, where it showed nothing until the page
// was drawn again.
TEST_F(SequencePageView, AnEmptiedNameShowsTheNameKeptAgainAtOnce) {
  app->OpenStartupDocuments();
  Make(TDNAPCRDocument::kNewCommand);
  SetBases(120);
  Str255 gene;
  PStrFromBytes(gene, "gene");
  Sequence().SetFileName(gene);
  document->SaveToArchive(kRecordForBatch);
  app->RunUntilIdle();
  auto* name = dynamic_cast<TEditText*>(Page()->FindSubView(Id("NAME")));
  ASSERT_NE(name, nullptr);
  auto press = [&](char c, uint16_t modifiers) {
    PostEventRecord(EventRecord{keyDown, uint8_t(c), 0, {}, modifiers});
    app->RunUntilIdle();
  };
  const struct {
    const char* what;
    std::function<void()> leave;
  } ways[] = {
      {"Control+S", [&] { press('s', cmdKey); }},
      {"Tab", [&] { press('\t', 0); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_TRUE(name->IsTarget() || name->BecomeTarget());
    ASSERT_NE(name->GetFloatingEditor(), nullptr);
    name->GetFloatingEditor()->SetSelection(0, 32767, false);
    press(8, 0);  // Delete
    ASSERT_EQ(name->GetEditText(), "");
    ClearRecordedAlerts();
    way.leave();
    EXPECT_TRUE(GetRecordedAlerts().empty());
    EXPECT_EQ(name->GetEditText(), "gene");
    Str255 kept;
    Sequence().GetFileName(kept);
    EXPECT_EQ(PStrToString(kept), "gene");
    ASSERT_NE(document->GetStoredRecord(), nullptr);
    document->GetStoredRecord()->GetDNAFileName(kept);
    EXPECT_EQ(PStrToString(kept), "gene");
  }
}

// Every figure of the page shows whole with room beside it up to 99,999,999
// bases, and the caret after the last of them at 100,000,000: the length
// field and both selection fields draw the number as it draws alone in
// their font, no pixel of it cut off, and every text of the page keeps its
// room from the views beside it (lines of 120 bases, the longest, make the
// editor's lines fewer).
TEST_F(SequencePageView, TheFiguresShowWholeWithRoomUpToNineDigits) {
  Make(TDNAPCRDocument::kNewCommand);
  document->GetEditorParams()->SetResiduesPerLine(120);
  TWindow* window = notebook->GetWindow();
  const PixMap& pm = window->GetGrafPort()->portBits;
  // The black pixels of a view as the window draws it.
  auto inkOf = [&](const TView* view) {
    const VPoint o = view->GetOffsetInWindow();
    int32_t ink = 0;
    for (int32_t v = 0; v < view->GetExtent().bottom; ++v)
      for (int32_t h = 0; h < view->GetExtent().right; ++h)
        ink += (pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF) == 0;
    return ink;
  };
  // The black pixels of a figure drawn alone in the fields' font.
  auto aloneInk = [](const std::string& figure) {
    int32_t alone = 0;
    TestWorld world(32, Rect{0, 0, 20, 120});
    TextFont(systemFont);
    TextSize(12);
    Str255 text;
    PStrFromBytes(text, figure);
    MoveTo(0, 15);
    DrawString(text);
    for (int32_t v = 0; v < 20; ++v)
      for (int32_t h = 0; h < 120; ++h) alone += world.At(h, v) == 0;
    return alone;
  };
  const struct {
    int32_t length, start, end;  // the sequence and its selection
    const char* selection;       // what both selection fields show
  } cases[] = {
      {10'000'000, 10'000'000 - 1, 10'000'000, "10000000"},
      {99'999'999, 99'999'999 - 1, 99'999'999, "99999999"},
      {99'999'999, 99'999'999, 99'999'999, "100000000"},  // the caret after the last base
  };
  for (const auto& c : cases) {
    CDNAObj& sequence = Sequence();
    if (sequence.GetLength() != c.length) {
      sequence.SetSequenceText("A", 1);
      sequence.SetInsertionPoint(0);
      sequence.InsertCodes(std::vector<uint8_t>(size_t(c.length - 1), GetIUPACIndex('A')).data(), c.length - 1);
      document->Changed(kResultsInvalidatedChange, document.get());
    }
    Select(c.start, c.end);
    window->UpdateNow();
    const std::pair<IDType, std::string> figures[] = {
        {Id("LENG"), std::to_string(c.length)}, {Id("SELS"), c.selection}, {Id("SELE"), c.selection}};
    for (const auto& [id, figure] : figures) {
      const TView* field = Page()->FindSubView(id);
      EXPECT_EQ(field->GetText(), figure) << id;
      EXPECT_EQ(inkOf(field), aloneInk(figure)) << id << " " << figure;
    }
    const std::vector<std::string> faults = view_text_check::TextFaults(view_text_check::FromViews(Page()));
    EXPECT_TRUE(faults.empty()) << c.selection << "\n" << view_text_check::Joined(faults);
  }
}

TEST_F(SequencePageView, StatusTextForEachStatus) {
  Make(TDNAPCRDocument::kNewCommand);
  CPCRResults* results = document->GetPCRResults();
  Str255 progress;
  PStrFromBytes(progress, "Searching 40%");
  document->SetProgressText(progress);
  Str255 ready;
  document->GetReadyMessage(ready);
  const struct {
    int32_t status;
    bool bases;
    std::string text;
  } cases[] = {
      {CStatus::eNotReady, false,
       "To load a DNA file, click the 'Import DNA File' button.  To enter data from the keyboard, begin typing."},
      {CStatus::eNotReady, true, "Additional Parameters Required"},
      {CStatus::eWaiting, true, "Waiting"},
      {CStatus::eShouldCalculate, true, PStrToString(ready)},
      {CStatus::eCalculating, true, "Searching 40%"},
      {CStatus::eDoneCalculating, true,
       "No Acceptable Primer Pairs Found.  To determine why the search failed, use the 'Interim Results' window."},
  };
  for (const auto& c : cases) {
    if (c.bases != (Sequence().GetLength() > 0)) SetBases(c.bases ? 60 : 0);
    results->SetStatus(c.status);
    document->Changed(kRemoteProgressChange, document.get());
    EXPECT_EQ(Status(), c.text) << c.status;
  }
}

// Find Primers Now again on a design whose last search found pairs, on
// each page that keeps the status line: after each pass of the program's
// loop until the new search is done, the status bar shows no outcome of a
// search (neither the last one's count nor "No Acceptable ..."); then the
// new count.
TEST_F(SequencePageView, ARepeatedSearchShowsNoOutcomeBeforeItEnds) {
  Make(TDNAPCRDocument::kNewCommand);
  const std::string bases = DesignTemplate();
  document->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
  document->GetPCRResults()->SetTarget(250, 320);
  document->SetAutoFind(false);
  const auto done = [&] { return document->GetPCRResults()->GetStatus() == CStatus::eDoneCalculating; };
  // Control-R, then the loop's passes until the search is done: the status
  // texts shown meanwhile.
  const auto search = [&] {
    std::vector<std::string> shown;
    EXPECT_TRUE(document->HandleMenuCommand(kFindNowMenuCommand));
    const uint32_t start = TickCount();
    do {
      if (!app->RunOnce()) WaitForDisplayEvent(app->TicksToWait(TickCount()));
      if (!done()) shown.push_back(Status());
    } while (!done() && TickCount() - start < 1200);
    app->RunPendingCommands();
    return shown;
  };
  search();
  ASSERT_GT(document->GetPCRResults()->GetPairCount(), 0);
  for (int16_t tab : {0, 3, 4}) {
    notebook->ShowPage(tab);
    app->RunPendingCommands();
    const std::vector<std::string> shown = search();
    ASSERT_TRUE(done()) << tab;
    EXPECT_FALSE(shown.empty()) << tab;
    for (const std::string& text : shown)
      EXPECT_FALSE(text.starts_with("A total of ") || text.starts_with("No Acceptable")) << tab << ": " << text;
    EXPECT_TRUE(Status().starts_with("A total of ")) << tab << ": " << Status();
  }
}

// The status bar shows one text: a shorter text after a longer one leaves
// nothing of the longer one right of it (the import hint, then the text of
// a document with a sequence, as after an import).
TEST_F(SequencePageView, AShorterStatusCoversTheLongerOneBeforeIt) {
  Make(TDNAPCRDocument::kNewCommand);
  TWindow* window = notebook->GetWindow();
  TView* bar = window->FindSubView(Id("STAT"));
  ASSERT_NE(bar, nullptr);
  const PixMap& pm = window->GetGrafPort()->portBits;
  const VPoint o = bar->GetOffsetInWindow();
  // Dark pixels of the bar from h `from` to its end.
  auto darkFrom = [&](int32_t from) {
    int32_t dark = 0;
    for (int32_t v = 0; v < bar->GetExtent().bottom; ++v)
      for (int32_t h = from; h < bar->GetExtent().right; ++h)
        dark += (pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF) == 0;
    return dark;
  };
  window->UpdateNow();
  ASSERT_GT(darkFrom(300), 100);
  SetBases(60);
  ASSERT_EQ(Status(), "Additional Parameters Required");
  window->UpdateNow();
  EXPECT_EQ(darkFrom(300), 0);
  EXPECT_GT(darkFrom(0), 100);
}

TEST_F(SequencePageView, RulerMarkersSetTheLengths) {
  Make(TDNAPCRDocument::kNewCommand);
  SetBases(300);
  auto* ruler = dynamic_cast<TSeqMarginControl*>(Page()->FindSubView(Id("MARG")));
  ASSERT_NE(ruler, nullptr);
  CDNAEditorParameters& params = *document->GetEditorParams();
  ASSERT_EQ(params.GetCharWidth(), 7);
  ASSERT_EQ(params.GetResiduesPerLine(), 50);
  ASSERT_EQ(params.GetResiduesPerBlock(), 10);
  auto release = [&](const VRect& area, int32_t h) {
    ASSERT_TRUE(ruler->StartDrag({area.top, area.left + 1}));
    ruler->ReleaseAt(h);
    app->RunPendingCommands();
  };
  // The line marker to the column of base 52 (blocks of 10): 50, nothing
  // changes; beyond 120: 120; back to the column of base 42: 40.
  release(ruler->LineMarkerArea(), 56 * 7);
  EXPECT_EQ(params.GetResiduesPerLine(), 50);
  release(ruler->LineMarkerArea(), 200 * 7);
  EXPECT_EQ(params.GetResiduesPerLine(), 120);
  release(ruler->LineMarkerArea(), 45 * 7);
  EXPECT_EQ(params.GetResiduesPerLine(), 40);
  // The block marker beyond the line: the line's length; left of the
  // ruler: no blocks. Each is a layout change the page counts.
  const int32_t counted = Page()->GetChangeCount();
  release(ruler->BlockMarkerArea(), 90 * 7);
  EXPECT_EQ(params.GetResiduesPerBlock(), 40);
  release(ruler->BlockMarkerArea(), -20);
  EXPECT_EQ(params.GetResiduesPerBlock(), 0);
  EXPECT_GT(Page()->GetChangeCount(), counted);
  // A press outside both markers drags nothing.
  EXPECT_FALSE(ruler->StartDrag({12, 300}));

  // The drawing at w = 7, L = 40 without blocks: 120 ticks (every tenth
  // from v 4, the others from v 6, down to v 9), the base line, then the
  // two markers.
  release(ruler->BlockMarkerArea(), 10 * 7);
  ASSERT_EQ(params.GetResiduesPerBlock(), 10);
  ASSERT_TRUE(ruler->Focus());
  StartCallRecorder();
  ruler->Draw(ruler->GetExtent());
  const std::vector<RecordedCall> calls = StopCallRecorder();
  std::vector<std::vector<int32_t>> lines;
  std::vector<std::vector<int32_t>> icons;
  for (const RecordedCall& c : calls) {
    if (c.name == "LineTo") lines.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
    if (c.name == "CopyBits") icons.push_back(c.args);
  }
  ASSERT_EQ(lines.size(), 121u);
  const Point origin = ruler->ViewToQDPt({0, 0});
  auto at = [&](int32_t h, int32_t v) { return std::vector<int32_t>{origin.h + h, origin.v + v}; };
  auto line = [&](int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    std::vector<int32_t> l = at(h1, v1), to = at(h2, v2);
    l.insert(l.end(), to.begin(), to.end());
    return l;
  };
  EXPECT_EQ(lines[0], line(4, 4, 4, 9));
  EXPECT_EQ(lines[1], line(11, 6, 11, 9));
  EXPECT_EQ(lines[10], line(74, 4, 74, 9));
  EXPECT_EQ(lines[119], line(119 * 7 + 4, 6, 119 * 7 + 4, 9));
  EXPECT_EQ(lines[120], line(4, 9, 124 * 7 - 24, 9));
  ASSERT_EQ(icons.size(), 2u);
  // The destination rectangles: the block marker at 10 w, the line
  // marker at (40 + 4 - 1) w.
  auto rect = [&](int32_t left) {
    return std::vector<int32_t>{origin.v + 1, origin.h + left, origin.v + 17, origin.h + left + 16};
  };
  EXPECT_EQ(std::vector<int32_t>(icons[0].begin() + 4, icons[0].begin() + 8), rect(70));
  EXPECT_EQ(std::vector<int32_t>(icons[1].begin() + 4, icons[1].begin() + 8), rect(43 * 7));
}

// Measures taken while no port was current are those of another font (the
// page is laid out before its window shows): the ruler draws at the
// editor font's width all the same, its ticks 7 pixels apart and its
// block marker at 10 columns.
TEST_F(SequencePageView, TheRulerMeasuresTheEditorsFontInItsOwnPort) {
  Make(TDNAPCRDocument::kNewCommand);
  auto* ruler = dynamic_cast<TSeqMarginControl*>(Page()->FindSubView(Id("MARG")));
  ASSERT_NE(ruler, nullptr);
  CDNAEditorParameters& params = *document->GetEditorParams();
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(nullptr);
  params.ApplyFont();
  SetPort(saved);
  ASSERT_NE(params.GetCharWidth(), 7);
  ASSERT_TRUE(ruler->Focus());
  StartCallRecorder();
  ruler->Draw(ruler->GetExtent());
  const std::vector<RecordedCall> calls = StopCallRecorder();
  std::vector<int32_t> ticks, icons;
  for (const RecordedCall& c : calls) {
    if (c.name == "LineTo") ticks.push_back(c.args[0]);
    if (c.name == "CopyBits") icons.push_back(c.args[5]);
  }
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_EQ(ticks[1] - ticks[0], 7);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0] - ruler->ViewToQDPt({0, 0}).h, 70);
  EXPECT_EQ(params.GetCharWidth(), 7);
}

// A design opened from the archive has its page, and its editor laid out,
// before its window can be drawn in (no port is current): its Sequence
// page draws as it does when the page is shown again, the selected pair's
// arrows and the site over their own bases and the lines at the editor
// font's height.
TEST_F(SequencePageView, AReopenedDesignDrawsItsSequenceAsThePageShownAgain) {
  app->OpenStartupDocuments();
  {
    std::unique_ptr<TDNAPCRDocument> designed(DesignedDocument(false));
    designed->SaveToArchive(kRecordForBatch);
  }
  gDatabaseDocument->SetSelectedRow(1);
  app->PostCommandNumber(TDNAPCRDocument::kStoredCommand);
  app->RunUntilIdle();
  TDNAPCRDocument* design = nullptr;
  for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i)
    if (auto* d = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(i))) design = d;
  ASSERT_NE(design, nullptr);
  notebook = design->GetNotebook();
  ASSERT_NE(notebook, nullptr);
  ASSERT_GT(design->GetPCRResults()->GetForwardPrimerFeature()->GetStart(), 0);
  TWindow* window = notebook->GetWindow();
  // The pixels of the editor's scroller as the window draws them.
  auto drawn = [&] {
    window->UpdateNow();
    const TView* scroller = Page()->GetEditView()->GetSuperView();
    const VPoint o = scroller->GetOffsetInWindow();
    const PixMap& pm = window->GetGrafPort()->portBits;
    std::vector<uint32_t> pixels;
    for (int32_t v = 0; v < scroller->GetExtent().bottom; ++v)
      for (int32_t h = 0; h < scroller->GetExtent().right; ++h)
        pixels.push_back(pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF);
    return pixels;
  };
  const std::vector<uint32_t> opened = drawn();
  notebook->ShowPage(1);
  notebook->ShowPage(0);
  app->RunPendingCommands();
  const std::vector<uint32_t> again = drawn();
  ASSERT_EQ(opened.size(), again.size());
  int32_t differ = 0;
  for (size_t i = 0; i < opened.size(); ++i) differ += opened[i] != again[i];
  EXPECT_EQ(differ, 0);
}

// A key shows the caret's line. At the end of a sequence of 1,000,000
// bases (lines of 50) with its last line shown at the editor's bottom, a
// base typed goes onto a new line below it, which the editor scrolls to;
// only the lines the key moved are laid out again. A down arrow on the
// last line shown at the top of the sequence scrolls to the next line.
TEST_F(SequencePageView, AKeyShowsTheCaretsLine) {
  Make(TDNAPCRDocument::kNewCommand);
  constexpr int32_t n = 1'000'000;
  SetBases(n);
  TDNAEditor* editor = Page()->GetEditView();
  auto* scroller = dynamic_cast<TScroller*>(editor->GetSuperView());
  ASSERT_NE(scroller, nullptr);
  ASSERT_TRUE(editor->BecomeTarget());
  CDNAEditorDrawObj& lines = *editor->GetDrawObject();
  TWindow* window = notebook->GetWindow();
  auto key = [&](uint8_t k) {
    EventRecord e{};
    e.what = keyDown;
    e.message = k;
    editor->HandleKeyEvent(e);
    app->RunPendingCommands();
  };
  // The caret's line lies whole in the scroller's view: the line of the
  // base after the caret, or of the last base at the end.
  auto caretLineShown = [&] {
    const int32_t s = Sequence().GetSelectionStart(), b = std::min(s + 1, Sequence().GetLength());
    const std::vector<VRect> line = lines.SelectionRects(&Sequence(), b, b);
    const int32_t top = scroller->GetTranslation().v;
    return line.size() == 1 && line[0].top >= top && line[0].bottom <= top + scroller->GetExtent().Height();
  };

  Select(n, n);
  scroller->ScrollTo({scroller->GetScrollLimit().v, 0}, true);
  window->UpdateNow();
  ASSERT_TRUE(caretLineShown());
  const int64_t laidOut = lines.GetLinesLaidOut();
  key('a');
  ASSERT_EQ(Sequence().GetLength(), n + 1);
  EXPECT_LE(lines.GetLinesLaidOut() - laidOut, 2);
  EXPECT_TRUE(caretLineShown());

  scroller->ScrollTo({0, 0}, true);
  const int32_t lastShown = scroller->GetExtent().Height() / 14 - 1;
  Select(lastShown * 50 + 5, lastShown * 50 + 5);
  ASSERT_EQ(scroller->GetTranslation().v, 0);
  key(kDownArrowChar);
  EXPECT_EQ(Sequence().GetSelectionStart(), (lastShown + 1) * 50 + 5);
  EXPECT_TRUE(caretLineShown());
}

TEST_F(SequencePageView, TheLockCommitsTheUndoHistory) {
  Make(TDNAPCRDocument::kNewCommand);
  SetBases(60);
  auto* lock = dynamic_cast<TControl*>(Page()->FindSubView(Id("LOCK")));
  ASSERT_NE(lock, nullptr);
  // An undoable command is the last one; the lock commits it.
  auto* command = new TCommand;
  command->ICommand(1, document.get(), true, true);
  app->PerformCommand(command);
  ASSERT_EQ(app->GetLastCommand(), command);
  document->GetPCRResults()->SetStatus(CStatus::eDoneCalculating);
  // With a selection in the editor, Cut and Clear are there before the
  // lock and not after it; nor Paste, nor typing.
  TDNAEditor* editor = Page()->GetEditView();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->BecomeTarget());
  Select(10, 20);
  app->SetupTheMenus();
  EXPECT_TRUE(GetMenuBar().IsEnabled(cCut));
  EXPECT_TRUE(GetMenuBar().IsEnabled(cClear));
  lock->DoHit();
  EXPECT_TRUE(Sequence().IsLocked());
  EXPECT_EQ(app->GetLastCommand(), nullptr);
  EXPECT_EQ(Shown("LOCK"), "4000");
  EXPECT_NE(document->GetPCRResults()->GetStatus(), CStatus::eDoneCalculating);
  for (CommandNumber command : {cCut, cClear, cPaste}) EXPECT_FALSE(GetMenuBar().IsEnabled(command)) << command;
  editor->DoKeyEvent(KeyDown('A'));
  app->RunPendingCommands();
  EXPECT_EQ(Sequence().GetLength(), 60);
  lock->DoHit();
  EXPECT_FALSE(Sequence().IsLocked());
  EXPECT_EQ(Shown("LOCK"), "4001");
}

bool SearchPosted(TApplication& app) {
  for (int32_t i = 0; i < app.GetPendingCommandCount(); ++i)
    if (std::string(app.GetPendingCommand(i)->GetClassName()) == "TFindPrimerPairCommand") return true;
  return false;
}

TEST_F(SequencePageView, LeavingThePageSearchesOnlyAfterChanges) {
  Make(TDNAPCRDocument::kNewCommand);
  document->SetAutoFind(true);
  SetBases(300);
  // A fresh page with nothing changed: leaving it starts nothing.
  notebook->ShowPage(1);
  notebook->ShowPage(0);
  app->RunPendingCommands();
  document->GetPCRResults()->SetStatus(CStatus::eShouldCalculate);
  ASSERT_EQ(Page()->GetChangeCount(), 0);
  Page()->Activate(false);
  EXPECT_FALSE(SearchPosted(*app));
  // A change of features counts: leaving the page starts the search.
  Page()->Activate(true);
  document->Changed(kFeaturesChange, document.get());
  EXPECT_EQ(Page()->GetChangeCount(), 1);
  document->GetPCRResults()->SetStatus(CStatus::eShouldCalculate);
  Page()->Activate(false);
  EXPECT_TRUE(SearchPosted(*app));
}

// A file chosen with the page's Import DNA File button starts the automatic
// search once the chooser is done, as a dropped file or a script's does.
TEST_F(SequencePageView, AFileChosenWithTheButtonStartsTheAutomaticSearch) {
  Make(TDNAPCRDocument::kNewCommand);
  document->SetAutoFind(true);
  const std::string path = config.File("chosen.fasta");
  std::ofstream(path) << ">chosen\n" << std::string(300, 'A') << "\n";
  FSSpec file;
  ASSERT_EQ(FSMakeFSSpec(path, &file), noErr);
  ScriptFileDialog([&](const FileDialogRequest&) { return std::vector<FSSpec>{file}; });
  auto* button = dynamic_cast<TEventHandler*>(Page()->FindSubView(FourCharCode("OPEN")));
  ASSERT_NE(button, nullptr);
  Page()->DoEvent(mButtonHit, button, nullptr);
  EXPECT_EQ(Sequence().GetLength(), 300);
  EXPECT_TRUE(SearchPosted(*app));
}

TEST_F(SequencePageView, TheToolsWindowFollowsThePageAndItsMenuCommand) {
  Make(TDNAPCRDocument::kNewCommand);
  TSequenceView* page = Page();
  ASSERT_NE(gFloatingWndMgr, nullptr);
  EXPECT_EQ(page->GetFloatingWindowID(), 0);
  page->Activate(true);
  app->RunPendingCommands();
  EXPECT_TRUE(gFloatingWndMgr->IsShown(0));
  // The panel works on the page's editor.
  TView* content = gFloatingWndMgr->GetEntry(0).contentView;
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(dynamic_cast<TFloatingView*>(content) != nullptr, true);

  // The panel works on the page's editor: the target tool makes one
  // target, and the panel is back at the select tool.
  auto* panel = dynamic_cast<TFeaturePanel*>(content);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetEditor(), page->GetEditView());
  SetBases(120);
  panel->GetButton(8)->DoMouseCommand({1, 1}, EventRecord{});
  EXPECT_EQ(page->GetEditView()->GetCurrentTool(), 8);
  Sequence().SetSelection(39, 80);
  auto* target = new TCreateGreenFeatureTracker;
  target->ICreateGreenFeatureTracker(page->GetEditView(), {0, 0});
  app->PerformCommand(target);
  int32_t start = 0, stop = 0;
  Sequence().GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 40);
  EXPECT_EQ(stop, 80);
  EXPECT_EQ(panel->GetPressedButton(), panel->GetButton(0));
  EXPECT_EQ(page->GetEditView()->GetCurrentTool(), 0);

  // 1993 hides and shows it; its title follows.
  page->DoSetupMenus();
  EXPECT_EQ(GetMenuBar().GetCmdName(cShowAnnotationTools), "Hide Annotation Tools");
  EXPECT_TRUE(GetMenuBar().IsEnabled(cShowAnnotationTools));
  EXPECT_TRUE(page->DoMenuCommand(cShowAnnotationTools));
  app->RunPendingCommands();
  EXPECT_FALSE(gFloatingWndMgr->IsShown(0));
  page->DoSetupMenus();
  EXPECT_EQ(GetMenuBar().GetCmdName(cShowAnnotationTools), "Show Annotation Tools");
  EXPECT_TRUE(page->DoMenuCommand(cShowAnnotationTools));
  app->RunPendingCommands();
  EXPECT_TRUE(gFloatingWndMgr->IsShown(0));
}

// Each Sequence page template paints the kit's grey where none of its views
// draws: the window is first filled with a colour no page uses, then the
// page is drawn again.
TEST_F(SequencePageView, EachSequencePageCoversWhatWasBelowWithTheKitsGrey) {
  const struct {
    int32_t kind;
    const char* pageClass;
  } cases[] = {{TDNAPCRDocument::kNewCommand, "TSequenceView"},
               {TTaqManMGBDocument::kNewCommand, "TSequenceView"},
               {TMultiplexPCRDocument::kNewCommand, "TMultiplexSequenceView"}};
  const RGBColor grey = GetMenuBackgroundColor();
  const uint32_t greyPixel = uint32_t(grey.red >> 8) << 16 | uint32_t(grey.green >> 8) << 8 | (grey.blue >> 8);
  for (const auto& c : cases) {
    if (document) document->Close();
    document.release();
    Make(c.kind);
    EXPECT_STREQ(Page()->GetClassName(), c.pageClass);
    TWindow* window = notebook->GetWindow();
    window->UpdateNow();
    const PixMap& pm = window->GetGrafPort()->portBits;
    for (int32_t v = 0; v < pm.bounds.bottom - pm.bounds.top; ++v)
      for (int32_t h = 0; h < pm.bounds.right - pm.bounds.left; ++h)
        pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] = 0xFF00FF;
    Page()->ForceRedraw();
    window->UpdateNow();
    // Right of the check boxes, and below the editor's scroller (4 pixels
    // above the page's bottom, wherever the window put it).
    const VPoint o = Page()->GetOffsetInWindow();
    for (const VPoint p : {VPoint{45, 650}, VPoint{Page()->GetFrame().Height() - 4, 350}}) {
      const uint32_t pixel = pm.baseAddr[size_t(o.v + p.v) * size_t(pm.rowWords) + size_t(o.h + p.h)] & 0xFFFFFF;
      EXPECT_EQ(pixel, greyPixel) << c.kind << " at " << p.v << "," << p.h;
    }
  }
}

// Each Sequence page's editor scrolls with a vertical bar beside it, as the
// Map page's scroller does: lines of 80 bases lie whole between the
// editor's left edge and the bar, and the bar's thumb dragged to its bottom
// end (a press and a release through the event loop) shows the last line
// of a long sequence at the scroller's bottom.
TEST_F(SequencePageView, EachSequencePageScrollsItsEditorWithABarBesideIt) {
  for (const int32_t kind :
       {TDNAPCRDocument::kNewCommand, TTaqManMGBDocument::kNewCommand, TMultiplexPCRDocument::kNewCommand}) {
    SCOPED_TRACE(kind);
    if (document) document->Close();
    document.release();
    Make(kind);
    TDNAEditor* editor = Page()->GetEditView();
    auto* scroller = dynamic_cast<TScroller*>(editor->GetSuperView());
    ASSERT_NE(scroller, nullptr);
    auto* bar = Page()->FindSubViewAs<TScrollBar>(Id("scrl"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_EQ(bar->GetScrollers(), std::vector<TScroller*>{scroller});
    const VRect shown = scroller->GetFrame(), beside = bar->GetFrame();
    EXPECT_EQ(beside.left, shown.right);
    EXPECT_EQ(beside.top, shown.top);
    EXPECT_EQ(beside.bottom, shown.bottom);
    EXPECT_EQ(editor->GetFrame().Width(), shown.Width());

    document->GetEditorParams()->SetResiduesPerLine(80);
    SetBases(20'000);
    const CDNALine* last = editor->GetDrawObject()->GetLastLine();
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->TextRect().right + CDNALine::GetExtraWidth(), editor->GetFrame().Width());
    EXPECT_GT(scroller->GetScrollLimit().v, 0);
    EXPECT_EQ(bar->GetMaximum(), scroller->GetScrollLimit().v);

    TWindow* window = notebook->GetWindow();
    const VPoint o = bar->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    EventRecord e{};
    e.what = mouseDown;
    e.where = Point{int16_t(f.top + o.v + 24), int16_t(f.left + o.h + 8)};
    PostEventRecord(e);
    e.what = mouseUp;
    e.where.v = int16_t(f.top + o.v + beside.Height() - 20);
    PostEventRecord(e);
    app->RunUntilIdle();
    EXPECT_EQ(scroller->GetTranslation().v, scroller->GetScrollLimit().v);
    EXPECT_EQ(last->GetBottom(), scroller->GetTranslation().v + shown.Height());
  }
}

// A click on a tool button as a person makes it (a press and a release on
// the palette, through the event loop) gives the page's editor that tool.
TEST_F(SequencePageView, AClickOnAToolButtonGivesTheEditorItsTool) {
  Make(TDNAPCRDocument::kNewCommand);
  app->RunUntilIdle();
  ASSERT_TRUE(gFloatingWndMgr->IsShown(0));
  auto* panel = dynamic_cast<TFeaturePanel*>(gFloatingWndMgr->GetEntry(0).contentView);
  ASSERT_NE(panel, nullptr);
  TWindow* palette = gFloatingWndMgr->GetEntry(0).window;
  const VPoint at = panel->GetButton(8)->GetOffsetInWindow();
  const VRect& f = palette->GetFrame();
  auto* display = static_cast<OffscreenDisplay*>(CurrentDisplay());
  const Point where{int16_t(f.top + at.v + 12), int16_t(f.left + at.h + 12)};
  display->MoveMouse(where);
  EventRecord press{};
  press.what = mouseDown;
  press.where = where;
  display->Post(press);
  EventRecord release = press;
  release.what = mouseUp;
  display->Post(release);
  app->RunUntilIdle();
  EXPECT_EQ(panel->GetPressedButton(), panel->GetButton(8));
  EXPECT_EQ(Page()->GetEditView()->GetCurrentTool(), 8);
}

// A tool button released after it was pressed looks as it did before: the
// palette erases what it redraws, so that no line of the pressed look is
// left (the target tool chosen, then the select tool back).
TEST_F(SequencePageView, AReleasedToolButtonLosesItsPressedLook) {
  Make(TDNAPCRDocument::kNewCommand);
  app->RunUntilIdle();
  auto* panel = dynamic_cast<TFeaturePanel*>(gFloatingWndMgr->GetEntry(0).contentView);
  ASSERT_NE(panel, nullptr);
  TWindow* palette = gFloatingWndMgr->GetEntry(0).window;
  TView* button = panel->GetButton(8);
  auto pixels = [&] {
    palette->UpdateNow();
    const PixMap& pm = palette->GetGrafPort()->portBits;
    const VPoint o = button->GetOffsetInWindow();
    std::vector<uint32_t> seen;
    for (int32_t v = 0; v < 24; ++v)
      for (int32_t h = 0; h < 24; ++h)
        seen.push_back(pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF);
    return seen;
  };
  const std::vector<uint32_t> released = pixels();
  button->DoMouseCommand({1, 1}, EventRecord{});
  ASSERT_EQ(panel->GetPressedButton(), button);
  EXPECT_NE(pixels(), released);
  panel->Refresh();
  ASSERT_EQ(panel->GetPressedButton(), panel->GetButton(0));
  EXPECT_EQ(pixels(), released);
}

// CopyBits calls of the editor's drawing: the sites' icons among them.
int32_t IconsDrawn(TDNAEditor& editor) {
  if (!editor.Focus()) return -1;
  StartCallRecorder();
  editor.Draw(editor.GetExtent());
  int32_t n = 0;
  for (const RecordedCall& c : StopCallRecorder()) n += c.name == "CopyBits" ? 1 : 0;
  return n;
}

TEST_F(SequencePageView, FindFromTheEditorMarksTheHitsInIt) {
  Make(TDNAPCRDocument::kNewCommand);
  SetBases(120);  // ACGT repeated: GTAC at every fourth base
  TDNAEditor* editor = Page()->GetEditView();
  ASSERT_TRUE(editor->BecomeTarget());
  app->SetupTheMenus();
  for (CommandNumber command : {kFindPatternCommand, kTargetRepeatCommand, kExcludeSimilarCommand})
    EXPECT_TRUE(GetMenuBar().IsEnabled(command)) << command;
  const int32_t before = IconsDrawn(*editor);
  ScriptModalDialog([](TWindow& window) -> IDType {
    TView* view = window.FindSubView(kDialogViewID);
    if (!view) return kCancelItem;
    static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText("GTAC", false);
    static_cast<TEditText*>(view->FindSubView(Id("LABL")))->SetText("hit", false);
    static_cast<TControl*>(view->FindSubView(Id("ALL ")))->SetValue(1, false);
    return kOKItem;
  });
  EXPECT_TRUE(app->MenuCommand(kFindPatternCommand));
  app->RunPendingCommands();
  int32_t hits = 0;
  for (int32_t i = 1; i <= Sequence().GetFeatureCount(); ++i) hits += Sequence().GetFeatureAt(i)->IsSearchHit() ? 1 : 0;
  EXPECT_EQ(hits, 29);
  // The editor was laid out again with the marks: one icon more for each.
  EXPECT_EQ(IconsDrawn(*editor), before + hits);
}

// Find and the target's repeat search select what they found: the
// selection fields follow, as they follow every other selection.
TEST_F(SequencePageView, TheSelectionFieldsFollowWhatFindAndTheTargetSearchSelect) {
  Make(TDNAPCRDocument::kNewCommand);
  std::string bases;
  for (int i = 0; i < 25; ++i) bases += "ACGT";
  for (int i = 0; i < 8; ++i) bases += "CA";
  for (int i = 0; i < 5; ++i) bases += "ACGT";
  document->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
  document->Changed(kResultsInvalidatedChange, document.get());
  Select(0, 0);
  ASSERT_EQ(Shown("SELS"), "1");
  ASSERT_TRUE(Page()->GetEditView()->BecomeTarget());
  const struct {
    CommandNumber command;
    const char* sequence;
    const char* first;
    const char* last;
  } cases[] = {
      {kFindPatternCommand, "GTAC", "3", "6"},      // the first hit
      {kTargetRepeatCommand, "CA", "101", "116"},  // eight times, after it
  };
  for (const auto& c : cases) {
    Search(c.sequence, c.command, 8);
    EXPECT_EQ(Shown("SELS"), c.first) << c.command;
    EXPECT_EQ(Shown("SELE"), c.last) << c.command;
  }
}

// What Find, the target's repeat search and a pair chosen select is
// brought into view, however far down a long design it lies: the editor
// taller than 16-bit coordinates reach (150,000 bases are 3,000 lines of 14
// pixels, 1,000,000 are 20,000) scrolls to the found bases' line. The
// sequences are seeded random bases (a linear congruential generator's top
// two bits), so that what is searched for lies only where it was put.
TEST_F(SequencePageView, WhatFindAndTheOtherToolsSelectComesIntoView) {
  Make(TDNAPCRDocument::kNewCommand);
  auto selectionShown = [&] { return SelectionShownWithin(EditorScroller()->GetExtent().Height()); };

  std::string bases = SeededBases(150'000);
  Load(bases);
  for (const int32_t at : {10'001, 100'001, 149'975}) {
    SCOPED_TRACE(at);
    FindBases(bases, at, 25, kFindPatternCommand);
    EXPECT_EQ(Shown("SELS"), std::to_string(at));
    EXPECT_TRUE(selectionShown()) << EditorScroller()->GetTranslation().v;
  }
  // Back near the top: the view follows up as well.
  Select(0, 0);
  FindBases(bases, 2'001, 25, kFindPatternCommand);
  EXPECT_EQ(Shown("SELS"), "2001");
  EXPECT_TRUE(selectionShown());

  // The target's repeat search: a motif repeated once, far down.
  FindBases(bases, 120'001, 12, kTargetRepeatCommand);
  EXPECT_EQ(Shown("SELS"), "120001");
  EXPECT_TRUE(selectionShown());

  // A pair chosen elsewhere (the primer table) selects its amplicon; the
  // page shows it when it is shown again (which makes its views anew).
  notebook->ShowPage(1);
  Sequence().SetSelection(130'000, 130'200);
  document->PairSelectionChanged();
  notebook->ShowPage(0);
  app->RunPendingCommands();
  ASSERT_NE(EditorScroller(), nullptr);
  EXPECT_EQ(Shown("SELS"), "130001");
  EXPECT_TRUE(selectionShown());

  bases = SeededBases(1'000'000);
  Load(bases);
  FindBases(bases, 500'001, 25, kFindPatternCommand);
  EXPECT_EQ(Shown("SELS"), "500001");
  EXPECT_TRUE(selectionShown()) << EditorScroller()->GetTranslation().v;
}

// The selection's highlight moves with the text however far down a long
// design the editor is scrolled: the 25 bases found at 140,001 of 150,000
// (some 39,000 pixels down) and at 504,951 of 1,000,000, then six clicks on
// the bar's down arrow. The window's pixels hold the highlight colour on
// the selected bases and nowhere else the editor shows.
TEST_F(SequencePageView, TheHighlightStaysOnTheSelectedBasesAsTheTextScrolls) {
  Make(TDNAPCRDocument::kNewCommand);
  TWindow* window = notebook->GetWindow();
  RGBColor hilite;
  LMGetHiliteRGB(&hilite);
  for (const auto& [length, at] : {std::pair{150'000, 140'001}, std::pair{1'000'000, 504'951}}) {
    SCOPED_TRACE(at);
    const std::string bases = SeededBases(length);
    Load(bases);
    FindBases(bases, at, 25, kFindPatternCommand);
    ASSERT_EQ(Shown("SELS"), std::to_string(at));
    const int32_t found = EditorScroller()->GetTranslation().v;
    auto* bar = Page()->FindSubViewAs<TScrollBar>(Id("scrl"));
    ASSERT_NE(bar, nullptr);
    const VPoint o = bar->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    const VPoint arrow{bar->GetExtent().bottom - 8, bar->GetExtent().right / 2};
    ASSERT_EQ(bar->PartAt(arrow), inDownButton);
    for (int i = 0; i < 6; ++i) {
      EventRecord e{};
      e.where = Point{int16_t(f.top + o.v + arrow.v), int16_t(f.left + o.h + arrow.h)};
      for (const int16_t what : {mouseDown, mouseUp}) {
        e.what = what;
        PostEventRecord(e);
      }
      app->RunUntilIdle();
    }
    window->UpdateNow();
    ASSERT_GT(EditorScroller()->GetTranslation().v, found);

    TDNAEditor* editor = Page()->GetEditView();
    const std::vector<VRect> rects = editor->GetDrawObject()->SelectionRects(&Sequence(), at, at + 24);
    ASSERT_EQ(rects.size(), 1u);
    ASSERT_TRUE(editor->Focus());
    const Rect selected = editor->ViewToQDRect(rects[0]), shown = editor->ViewToQDRect(editor->GetVisibleRect());
    int32_t inside = 0, outside = 0;
    RGBColor colour;
    for (int16_t v = shown.top; v < shown.bottom; ++v)
      for (int16_t h = shown.left; h < shown.right; ++h)
        if (GetCPixel(h, v, &colour) && colour.red == hilite.red && colour.green == hilite.green &&
            colour.blue == hilite.blue)
          ++(PtInRect(Point{v, h}, &selected) ? inside : outside);
    // Each base's cell is 7 by 14 pixels, its letter drawn over.
    EXPECT_GT(inside, 25 * 40);
    EXPECT_EQ(outside, 0);
  }
}

// A person renames a site on the page where it is drawn: a click on its
// name opens the field over it with the name selected, the keys go to the
// field through the event loop, a click on the bases ends the rename as one
// undoable step named in the Edit menu. The same name in other letter case
// is no rename; an emptied name deletes the site, and Undo brings it back
// with its name. Return and Enter end the rename as the click does; the
// field narrowed below the old name leaves nothing of it beside it.
TEST_F(SequencePageView, ASiteRenamedInPlaceByMouseAndKeysIsOneUndoableStep) {
  Make(TDNAPCRDocument::kNewCommand);
  SetBases(120);
  TDNAEditor* editor = Page()->GetEditView();
  ASSERT_TRUE(editor->BecomeTarget());
  Str255 name;
  PStrFromBytes(name, "EcoRI");
  TFeature* site = Sequence().CreateFeature(kSiteFeatureKind, 31, 32);
  site->Rename(name);
  document->FeaturesChanged(site);
  TWindow* window = document->WindowAt(0);
  auto click = [&](const VPoint& at) {
    const VPoint o = editor->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    EventRecord e;
    e.where = Point{int16_t(f.top + o.v + at.v), int16_t(f.left + o.h + at.h)};
    e.modifiers = 0;
    for (const int16_t what : {mouseDown, mouseUp}) {
      e.what = what;
      PostEventRecord(e);
    }
    app->RunUntilIdle();
  };
  auto cellOf = [&](int32_t base) {
    const VRect r = editor->GetDrawObject()->SelectionRects(&Sequence(), base, base).at(0);
    return VPoint{(r.top + r.bottom) / 2, (r.left + r.right) / 2};
  };
  auto nameOf = [&] {
    Str255 read;
    site->GetName(read);
    return PStrToString(read);
  };
  auto undoItem = [&] {
    app->SetupTheMenus();
    return GetMenuBar().GetCmdName(cUndo);
  };
  auto annotations = [&] {
    int32_t n = 0;
    for (int32_t i = 1; i <= Sequence().GetFeatureCount(); ++i) n += Sequence().GetFeatureAt(i) == site;
    return n;
  };
  // The rectangle of the site's name on its line.
  auto label = [&] {
    VRect rect;
    const CDNALine* line = editor->LineAt(cellOf(31));
    for (int32_t i = 0; line && i < line->CountLineFeatures(); ++i)
      if (line->LineFeatureAtIndex(i)->GetFeature() == site) rect = line->LineFeatureAtIndex(i)->GetRects().body;
    return rect;
  };
  // A click on the name opens the field over it, and the keys go to the
  // field.
  auto typeInField = [&](const std::string& keys) {
    const VRect name = label();
    ASSERT_FALSE(name.IsEmpty());
    click(VPoint{(name.top + name.bottom) / 2, (name.left + name.right) / 2});
    ASSERT_TRUE(editor->IsFloatEditing());
    EXPECT_EQ(Sequence().GetSelectionStart(), 30);
    EXPECT_EQ(Sequence().GetSelectionEnd(), 30);
    for (const char c : keys) PostEventRecord(KeyDown(c));
    app->RunUntilIdle();
  };
  // The keys, then a click on the bases unless the keys ended the rename
  // themselves.
  auto renameTo = [&](const std::string& keys, bool clickAfter = true) {
    typeInField(keys);
    if (clickAfter) click(cellOf(80));
    EXPECT_FALSE(editor->IsFloatEditing()) << keys;
  };

  renameTo("BamHI");
  EXPECT_EQ(nameOf(), "BamHI");
  EXPECT_EQ(undoItem(), "Undo Rename Feature");
  EXPECT_TRUE(app->MenuCommand(cUndo));
  app->RunPendingCommands();
  EXPECT_EQ(nameOf(), "EcoRI");
  EXPECT_EQ(undoItem(), "Redo Rename Feature");
  EXPECT_TRUE(app->MenuCommand(cUndo));
  app->RunPendingCommands();
  EXPECT_EQ(nameOf(), "BamHI");

  // Opening the field committed the rename before; the same name in other
  // letter case posts none.
  renameTo("bamhi");
  EXPECT_EQ(nameOf(), "BamHI");
  EXPECT_EQ(undoItem(), "Undo");

  renameTo("\b");
  EXPECT_EQ(annotations(), 0);
  EXPECT_EQ(undoItem(), "Undo Delete Feature");
  EXPECT_TRUE(app->MenuCommand(cUndo));
  app->RunPendingCommands();
  EXPECT_EQ(annotations(), 1);
  EXPECT_EQ(nameOf(), "BamHI");
  EXPECT_EQ(Sequence().GetLength(), 120);

  // The field is one line: Return and Enter end the rename as the click
  // does, and no control character enters the name.
  const struct {
    const char* keys;
    const char* name;
  } ended[] = {{"AB\r", "AB"}, {"C\tD\x01\x03", "CD"}};
  for (const auto& c : ended) {
    renameTo(c.keys, false);
    EXPECT_EQ(nameOf(), c.name);
  }
  EXPECT_EQ(Sequence().GetLength(), 120);

  // A field narrower than the name it opened over shows nothing of that
  // name beside it: on the name's rectangle every pixel left and right of
  // the field is white.
  renameTo("ABCDEFGHIJKL\r", false);
  const VRect opened = label();
  typeInField("X");
  ASSERT_TRUE(editor->IsFloatEditing());
  const VRect field = editor->GetFloatView()->GetFrame();
  ASSERT_LT(field.Width(), opened.Width());
  window->UpdateNow();
  const PixMap& pm = window->GetGrafPort()->portBits;
  const VPoint o = editor->GetOffsetInWindow();
  int32_t inked = 0;
  for (int32_t v = opened.top; v < opened.bottom; ++v)
    for (int32_t h = opened.left; h < opened.right; ++h)
      if (h < field.left || h >= field.right)
        inked += (pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_EQ(inked, 0);
  click(cellOf(80));
  EXPECT_EQ(nameOf(), "X");
}

// The editor goes with its page: what it left open is finished first. A
// typing run in the undo history is committed while the editor can still
// be told (its command forgets the editor as it goes), and a rename still
// in its field becomes the feature's name; when the document closes, the
// rename goes with it.
TEST_F(SequencePageView, LeavingThePageFinishesTheEditorsTypingAndRename) {
  Make(TDNAPCRDocument::kNewCommand);
  SetBases(60);
  TDNAEditor* editor = Page()->GetEditView();
  ASSERT_TRUE(editor->BecomeTarget());
  Select(10, 10);
  editor->HandleKeyEvent(KeyDown('g'));
  app->RunPendingCommands();
  ASSERT_NE(editor->GetTypingCommand(), nullptr);
  notebook->ShowPage(4);
  app->RunPendingCommands();
  EXPECT_EQ(app->GetLastCommand(), nullptr);
  EXPECT_EQ(Sequence().GetLength(), 61);

  notebook->ShowPage(0);
  app->RunPendingCommands();
  editor = Page()->GetEditView();
  Str255 name;
  PStrFromBytes(name, "EcoRI");
  TFeature* site = Sequence().CreateFeature(kSiteFeatureKind, 31, 32);
  site->Rename(name);
  document->FeaturesChanged(site);
  PStrFromBytes(name, "BamHI");
  editor->SetRenamingFeature(site);
  editor->StartFloatEdit(name, VRect{0, 0, 16, 60});
  ASSERT_TRUE(editor->IsFloatEditing());
  notebook->ShowPage(4);
  app->RunPendingCommands();
  Str255 read;
  site->GetName(read);
  EXPECT_EQ(PStrToString(read), "BamHI");

  // The document closes with a rename open: what the editor posted goes
  // with the document instead of running after it.
  notebook->ShowPage(0);
  app->RunPendingCommands();
  editor = Page()->GetEditView();
  editor->SetRenamingFeature(site);
  editor->StartFloatEdit(name, VRect{0, 0, 16, 60});
  ASSERT_TRUE(editor->IsFloatEditing());
  document.release()->CloseAndFree();
  EXPECT_EQ(app->GetPendingCommandCount(), 0);
  app->RunPendingCommands();
}

TEST_F(SequencePageView, TheMultiplexPageListsItsSequencesAndSwitches) {
  Make(TMultiplexPCRDocument::kNewCommand);
  auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(document.get());
  ASSERT_NE(multiplex, nullptr);
  EXPECT_STREQ(Page()->GetClassName(), "TMultiplexSequenceView");
  auto& results = dynamic_cast<CMultiplexPCRResults&>(*document->GetPCRResults());
  auto name = [](CDNAObj& sequence, const char* title) {
    Str255 text;
    PStrFromBytes(text, title);
    sequence.SetFileName(text);
  };
  name(results.GetSequenceAt(0), "zero");
  for (const char* title : {"first", "second"}) name(*results.AddSequence(), title);
  multiplex->SetCurrentSequence(1);
  auto* files = dynamic_cast<TPopup*>(Page()->FindSubView(Id("FILE")));
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->GetItems(), (std::vector<std::string>{"zero", "first", "second"}));
  EXPECT_EQ(files->GetCurrentItem(), 2);
  EXPECT_EQ(files->GetMaximum(), 3);
  // Choosing the current item changes nothing; another one switches.
  files->SetCurrentItem(2, false);
  files->DoHit();
  EXPECT_EQ(multiplex->GetCurrentSequence(), 1);
  files->SetCurrentItem(3, false);
  files->DoHit();
  EXPECT_EQ(multiplex->GetCurrentSequence(), 2);
  EXPECT_EQ(files->GetCurrentItem(), 3);
  // No name field of its own.
  EXPECT_EQ(Page()->FindSubView(Id("NAME")), nullptr);
}


// The letters of the lines the page's editor lays out, upper case, without
// the blanks between blocks.
std::string EditorLetters(const TDNAEditor& editor) {
  std::string letters;
  for (const CDNALine* line = editor.GetDrawObject()->GetFirstLine(); line; line = line->GetNext())
    for (const char c : line->LineText(false, false))
      if (c != ' ') letters += char(std::toupper(static_cast<unsigned char>(c)));
  return letters;
}

// A multiplex design given a file of three entries by a script ('seqf')
// shows its current sequence on the Sequence page: the last one taken is
// named in the pop-up, and the length, the selection, the lock and the
// editor's letters are its. Choosing another in the pop-up brings that one
// at once. What a person does on the page then goes to it: the lock, a key
// (and its Undo), a target and an excluded region drawn with the editor's
// tools (and an Undo), Find; the first and the third sequence stay as they
// were, and the search request holds the target and the excluded region on
// the second sequence.
TEST_F(SequencePageView, AMultiplexPageShowsAndEditsTheSequenceItsPopUpNames) {
  Make(TMultiplexPCRDocument::kNewCommand);
  auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(document.get());
  ASSERT_NE(multiplex, nullptr);
  auto repeat = [](const std::string& unit, size_t n) {
    std::string text;
    while (text.size() < n) text += unit;
    return text.substr(0, n);
  };
  // Three kinds of letters; the second sequence holds TTTTCCCC once, at
  // bases 41-48.
  const std::string bases[3] = {repeat("ACGTTGCA", 60), repeat("GA", 40) + "TTTTCCCC" + repeat("GA", 52),
                                repeat("CATG", 140)};
  const std::string path = config.File("three.fasta");
  std::ofstream(path) << ">first, a\n" << bases[0] << "\n>second, b\n" << bases[1] << "\n>third, c\n" << bases[2] << "\n";
  FSSpec file;
  ASSERT_EQ(FSMakeFSSpec(path, &file), noErr);
  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &file, &alias), noErr);
  AEDesc property, value;
  CreatePropertySpecifier(document->GetObjectSpecifier(), FourCharCode("seqf"), &property);
  AECreateDesc(FourCharCode("alis"), *alias, GetHandleSize(alias), &value);
  DisposeHandle(alias);
  AppleEvent reply;
  ASSERT_EQ(SendToSelf(kAECoreSuite, kAESetData, {{keyDirectObject, property}, {keyAEData, value}}, reply), noErr);
  app->RunPendingCommands();

  auto& results = multiplex->MultiplexResults();
  ASSERT_EQ(multiplex->GetSequenceCount(), 3);
  auto letters = [&](int16_t i) {
    const int32_t n = results.GetSequenceLength(i);
    std::string text(size_t(n) + 1, '\0');  // and the text's end
    results.GetSequenceAt(i).GetBasesText(n, 1, 0, text.data());
    text.resize(size_t(n));
    return text;
  };
  TDNAEditor* editor = Page()->GetEditView();
  auto* files = dynamic_cast<TPopup*>(Page()->FindSubView(Id("FILE")));
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->GetItems(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(files->GetCurrentItem(), 3);
  EXPECT_EQ(Shown("LENG"), "140");
  EXPECT_EQ(EditorLetters(*editor), bases[2]);

  // Each sequence keeps its own selection; the second one's is shown with
  // it.
  results.GetSequenceAt(1).SetSelection(10, 20);
  files->SetCurrentItem(2, false);
  files->DoHit();
  EXPECT_EQ(multiplex->GetCurrentSequence(), 1);
  EXPECT_EQ(Shown("LENG"), "100");
  EXPECT_EQ(Shown("SELS"), "11");
  EXPECT_EQ(Shown("SELE"), "20");
  EXPECT_EQ(EditorLetters(*editor), bases[1]);

  // The lock: the import locked every sequence; the page unlocks the
  // second one alone.
  EXPECT_EQ(Shown("LOCK"), "4000");
  auto* lock = dynamic_cast<TControl*>(Page()->FindSubView(Id("LOCK")));
  ASSERT_NE(lock, nullptr);
  lock->DoHit();
  EXPECT_EQ(Shown("LOCK"), "4001");
  EXPECT_FALSE(results.GetSequenceAt(1).IsLocked());
  EXPECT_TRUE(results.GetSequenceAt(0).IsLocked());

  // A key typed after base 100 lengthens the second sequence, and Undo
  // shortens it again.
  ASSERT_TRUE(editor->BecomeTarget());
  results.GetSequenceAt(1).SetSelection(100, 100);
  multiplex->SelectionChanged();
  editor->HandleKeyEvent(KeyDown('g'));
  app->RunPendingCommands();
  EXPECT_EQ(letters(1), bases[1] + "G");
  EXPECT_EQ(Shown("LENG"), "101");
  app->HandleMenuCommand(cUndo);
  app->RunPendingCommands();
  EXPECT_EQ(letters(1), bases[1]);
  EXPECT_EQ(Shown("LENG"), "100");

  // A target over bases 41-60 and an excluded region over 71-80, each
  // dragged with its tool over the second sequence's letters; the excluded
  // region made twice, the first one taken back by Undo.
  TWindow* window = document->WindowAt(0);
  auto global = [&](int32_t base) {
    const VRect r = editor->GetDrawObject()->SelectionRects(&results.GetSequenceAt(1), base, base).at(0);
    const VPoint o = editor->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    return Point{int16_t(f.top + o.v + (r.top + r.bottom) / 2), int16_t(f.left + o.h + r.left + 1)};
  };
  auto drag = [&](int32_t tool, int32_t first, int32_t last) {
    editor->SetCurrentTool(tool);
    EventRecord e{};
    e.what = mouseDown;
    e.where = global(first);
    PostEventRecord(e);
    e.what = mouseUp;
    e.where = global(last);
    e.where.h = int16_t(e.where.h + 5);
    PostEventRecord(e);
    app->RunUntilIdle();
  };
  drag(9, 71, 80);
  app->HandleMenuCommand(cUndo);
  app->RunPendingCommands();
  drag(8, 41, 60);
  drag(9, 71, 80);
  auto ignored = [&](int16_t i) {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    const CDNAObj& sequence = results.GetSequenceAt(i);
    for (int32_t k = 1; k <= sequence.GetFeatureCount(); ++k)
      if (sequence.GetFeatureAt(k)->GetKind() == kIgnoreFeatureKind)
        ranges.emplace_back(sequence.GetFeatureAt(k)->GetStart(), sequence.GetFeatureAt(k)->GetStop());
    return ranges;
  };
  int32_t start = 0, stop = 0;
  results.GetSequenceAt(1).GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 41);
  EXPECT_EQ(stop, 60);
  EXPECT_EQ(ignored(1), (std::vector<std::pair<int32_t, int32_t>>{{71, 80}}));
  for (const int16_t other : {0, 2}) {
    EXPECT_EQ(results.GetSequenceAt(other).CountAmpliconRequests(), 0) << other;
    EXPECT_TRUE(ignored(other).empty()) << other;
  }

  // Find from the editor, from the first base, selects on the second
  // sequence, and the fields say where.
  results.GetSequenceAt(1).SetSelection(0, 0);
  multiplex->SelectionChanged();
  ScriptModalDialog([](TWindow& dialog) -> IDType {
    TView* view = dialog.FindSubView(kDialogViewID);
    if (!view) return kCancelItem;
    static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText("TTTTCCCC", false);
    static_cast<TEditText*>(view->FindSubView(Id("LABL")))->SetText("hit", false);
    return kOKItem;
  });
  EXPECT_TRUE(app->MenuCommand(kFindPatternCommand));
  app->RunPendingCommands();
  EXPECT_EQ(Shown("SELS"), "41");
  EXPECT_EQ(Shown("SELE"), "48");

  // Choosing the first sequence shows it whole again.
  files->SetCurrentItem(1, false);
  files->DoHit();
  EXPECT_EQ(Shown("LENG"), "60");
  EXPECT_EQ(EditorLetters(*editor), bases[0]);
  EXPECT_EQ(letters(0), bases[0]);
  EXPECT_EQ(letters(2), bases[2]);

  // The search request: one amplicon a sequence, the second one's over the
  // target with the excluded region left out.
  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, kFindMultiplexEvent, gTargetAddress, kAEQueueReply, kRequestTimeout);
  multiplex->WriteFindRequest(request);
  const AEDescList regions = request.ReadList(keyRegionsList);
  ASSERT_EQ(CountListItems(regions), 3);
  for (int32_t k = 1; k <= 3; ++k) {
    uint8_t block[CSearchRegions::kSize];
    ReadListBlock(regions, k, typeSearchRegions, block, CSearchRegions::kSize);
    CSearchRegions r;
    r.SetFromBlock(block, CSearchRegions::kSize);
    EXPECT_EQ(r.fSequenceIndex, k - 1);
    EXPECT_EQ(r.fTargetStart, k == 2 ? 41 : -1) << k;
    EXPECT_EQ(r.fTargetStop, k == 2 ? 60 : -1) << k;
    EXPECT_EQ(r.GetIgnoreRangeCount(), k == 2 ? 1 : 0) << k;
  }
}
// An RT-PCR design's search that found nothing says so on the status line,
// which at the window's default width passes the bar: its end is cut with
// an ellipsis (drawn as the cut text that fits), where the bar's edge used
// to cut its last character without a mark.
TEST_F(SequencePageView, AStatusPastItsBarEndsWithAnEllipsis) {
  Make(TRTPCRDocument::kNewCommand);
  SetBases(60);
  TWindow* window = document->WindowAt(0);
  TView* bar = window->FindSubView(kStatusBarID);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetFrame().Width(), 744);  // the window's default width
  // The bar's pixels as the window draws it (the bar lies in the window).
  const auto drawn = [&] {
    window->UpdateNow();
    const VRect r = bar->GetFrame();
    const PixMap& pm = window->GetGrafPort()->portBits;
    std::vector<uint32_t> pixels;
    for (int32_t v = r.top; v < r.bottom; ++v)
      for (int32_t h = r.left; h < r.right; ++h)
        pixels.push_back(pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)]);
    return pixels;
  };
  document->GetPCRResults()->SetStatus(CStatus::eDoneCalculating);
  document->Changed(kRemoteProgressChange, document.get());
  ASSERT_EQ(Status(),
            "No Acceptable Primer Pairs Found.  To determine why the search failed, use the 'Interim Results' window.");
  const std::vector<uint32_t> status = drawn();
  ASSERT_FALSE(status.empty());
  Str255 cut;
  PStrFromBytes(cut, "No Acceptable Primer Pairs Found.  To determine why the search failed, use the 'Interim Results' "
                     "windo\xC9");
  notebook->SetStatusText(cut);
  EXPECT_EQ(drawn(), status);
}

// A frame 35 pixels shorter than the default: the second design window,
// staggered 16 pixels below the first, reaches down behind the Primer Data
// window, which covers the bottom of its editor.
struct SequencePageInShortFrame : SequencePageView {
  SequencePageInShortFrame() : SequencePageView([] { SetScreenSize(1016, 676); }) {}
};

// What Find, the target's repeat search and a pair chosen select comes into
// view above the floating window that covers the editor's bottom: the
// last line too (the editor scrolls past it as far as needed), and a match
// already clear of the window is not moved.
TEST_F(SequencePageInShortFrame, WhatIsFoundComesIntoViewClearOfTheFloatingWindows) {
  app->OpenNew(TDNAPCRDocument::kNewCommand);
  app->RunPendingCommands();
  Make(TDNAPCRDocument::kNewCommand);
  Page()->Activate(true);
  app->RunPendingCommands();
  const int16_t data = document->GetPrimerDataWindowID();
  ASSERT_TRUE(gFloatingWndMgr->IsShown(data));
  // The rows of the editor's scroller above the data window.
  const Rect content = WindowContentRect(notebook->GetWindow()->GetWindowRecord());
  const int32_t clear = WindowStructureRect(gFloatingWndMgr->GetEntry(data).window->GetWindowRecord()).top -
                        (content.top + EditorScroller()->GetOffsetInWindow().v);
  ASSERT_GT(clear, 100);
  ASSERT_LT(clear, EditorScroller()->GetExtent().Height());

  const std::string bases = SeededBases(150'000);
  Load(bases);
  // Each search from the top, nothing selected.
  auto fromTop = [&] {
    Select(0, 0);
    EditorScroller()->ScrollTo({0, 0}, true);
  };
  for (const int32_t at : {10'001, 140'001, 149'951}) {
    SCOPED_TRACE(at);
    fromTop();
    FindByKeys(bases, at, 25);
    EXPECT_EQ(Shown("SELS"), std::to_string(at));
    EXPECT_TRUE(SelectionShownWithin(clear)) << EditorScroller()->GetTranslation().v;
  }
  // A match three lines above, in sight: the text stays where it is.
  fromTop();
  FindByKeys(bases, 140'001, 25);
  const int32_t shown = EditorScroller()->GetTranslation().v;
  Select(0, 0);
  FindByKeys(bases, 139'851, 25);
  EXPECT_EQ(Shown("SELS"), "139851");
  EXPECT_EQ(EditorScroller()->GetTranslation().v, shown);

  fromTop();
  FindBases(bases, 120'001, 12, kTargetRepeatCommand);
  EXPECT_EQ(Shown("SELS"), "120001");
  EXPECT_TRUE(SelectionShownWithin(clear));

  notebook->ShowPage(1);
  Sequence().SetSelection(149'700, 149'900);
  document->PairSelectionChanged();
  notebook->ShowPage(0);
  app->RunPendingCommands();
  EXPECT_EQ(Shown("SELS"), "149701");
  EXPECT_TRUE(SelectionShownWithin(clear));
}
}  // namespace
