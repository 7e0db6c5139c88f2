// The primer data windows, the structure window and the interim results
// windows as the program's start-up makes them from their descriptions: a
// small document of each kind (results made by hand over the kind kit's
// template, so every text below is worked out from the oligos' places and
// the figures given) registered with its window's view as a primer list
// registers it.
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/OVDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/drawing/SecondaryStructure.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/tests/KindResultsKit.h"
#include "converter/notebook/InfoWindows.h"
#include "converter/notebook/InterimWindows.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TScroller.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/QuickDraw.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kind_kit::Make;
using kind_kit::Oligo;
using kind_kit::WithFigures;

// An assay document that holds results made by hand.
class TResultsDocument : public TOVDocument {
 public:
  explicit TResultsDocument(CPCRResults* results) : fResults(results) {}
  CPCRResults* GetPCRResults() const override { return fResults; }
  CPCRResults* fResults;
};

using Texts = std::map<std::string, std::string>;

std::string Code(IDType id) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((id >> (8 * (3 - i))) & 0xFF);
  return s;
}

// Every static text of a view that has an identifier of its own.
Texts FieldTexts(TView* view) {
  Texts texts;
  for (int32_t i = 0; i < view->CountSubViews(); ++i) {
    TView* sub = view->SubViewAt(i);
    if (dynamic_cast<TStaticText*>(sub) && sub->GetIdentifier() != FourCharCode("????"))
      texts[Code(sub->GetIdentifier())] = sub->GetText();
    for (auto& [id, text] : FieldTexts(sub)) texts[id] = text;
  }
  return texts;
}

// The same fields, every one empty.
Texts Emptied(const Texts& texts) {
  Texts empty;
  for (const auto& [id, text] : texts) empty[id] = "";
  return empty;
}

const std::string kForward = "GATTACAGATTACAGATTAC";  // 101..120
const std::string kProbe = "CAGTCAGTCAGTCAGTCAGT";    // 131..150
const std::string kReverse = "TTTTTAAAAACCCCCGGGGG";  // 161..180, reverse complement

const Texts kForwardTexts = {{"PRM5", kForward}, {"TM5 ", "61"}, {"GC5 ", "35"}, {"STR5", "101"}, {"LEN5", "20"}};
const Texts kReverseTexts = {{"PRM3", kReverse}, {"TM3 ", "63"}, {"GC3 ", "50"}, {"STR3", "180"}, {"LEN3", "20"}};

Texts Join(std::initializer_list<Texts> parts) {
  Texts all;
  for (const Texts& part : parts) all.insert(part.begin(), part.end());
  return all;
}

CPrimerCandidate* Forward() { return Oligo(101, 120, 61.2, 35.0); }
CPrimerCandidate* Reverse() { return Oligo(161, 180, 62.6, 50.0); }

struct InfoWindows : StartedProgram {
  using StartedProgram::StartedProgram;
  TView* Content(int16_t entry) { return gFloatingWndMgr->GetEntry(entry).contentView; }
  TWindow* Window(int16_t entry) { return gFloatingWndMgr->GetEntry(entry).window; }
  // A new design document of the kind made by command `kind`, its Tools
  // palette (entry `tools`) and its data window (entry `data`) shown: none
  // of them covers the document's window.
  void ExpectNewDocumentClearOf(CommandNumber kind, int16_t tools, int16_t data) {
    const auto structure = [](TWindow* window) { return WindowStructureRect(window->GetWindowRecord()); };
    app->OpenNew(kind);
    app->RunPendingCommands();
    auto* document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
    ASSERT_NE(document, nullptr) << kind;
    gFloatingWndMgr->DoShow(tools, true, true);
    gFloatingWndMgr->DoShow(data, true, true);
    const Rect mine = structure(document->GetNotebook()->GetWindow());
    for (int16_t entry : {tools, data}) {
      const Rect floating = structure(Window(entry));
      Rect common;
      EXPECT_FALSE(SectRect(&mine, &floating, &common)) << kind << " under entry " << entry;
    }
  }
  // The window's update run, then the pixels of the field that are not
  // the window's white.
  static int InkAfterUpdate(TWindow* window, TView* field) {
    window->UpdateNow();
    EXPECT_TRUE(field->Focus());
    const Rect r = field->ViewToQDRect(field->GetExtent());
    int count = 0;
    RGBColor colour;
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t h = r.left; h < r.right; ++h)
        count += GetCPixel(h, v, &colour) && (colour.red != 0xFFFF || colour.green != 0xFFFF || colour.blue != 0xFFFF);
    return count;
  }
};

TEST_F(InfoWindows, StartUpMakesEveryWindowHiddenAndPlaced) {
  const std::vector<std::string>& log = app->GetStartupLog();
  for (const char* step : {"information and secondary-structure windows", "CreateSearchSummaryWindows"})
    EXPECT_NE(std::find(log.begin(), log.end(), step), log.end()) << step;
  const struct {
    int16_t entry;
    std::string window, content;
    bool closedByUser;
  } kEntries[] = {
      {3, "TPPInfoWindow", "TPrimerPairInfoView", false},
      {5, "TNestedPCRPPInfoWindow", "TNestedPCRPPInfoView", false},
      {6, "TSequencingPInfoWindow", "TSequencingPInfoView", false},
      {7, "TTaqManPPInfoWindow", "TTaqManPPInfoView", false},
      {8, "TTaqManMGBPPInfoWindow", "TTaqManMGBPPInfoView", false},
      {9, "TMultiplexInfoWindow", "TMultiplexInfoView", false},
      {16, "TSecondaryStructureWindow", "TSecondaryStructureView", true},
      {10, "TInterimResultsWindow", "TPrimerSearchSummaryView", true},
      {11, "TInterimResultsWindow", "TPrimerSearchSummaryView", true},
      {12, "TInterimResultsWindow", "TTaqManSearchSummaryView", true},
      {13, "TInterimResultsWindow", "TTaqManSearchSummaryView", true},
      {14, "TInterimResultsWindow", "TNestedSearchSummaryView", true},
      {15, "TInterimResultsWindow", "TMultiplexSearchSummaryView", true},
  };
  const Rect screen = GetScreenRect(), client = GetMainFrameClientRect();
  const int16_t bottom = std::min(screen.bottom, client.bottom), right = std::min(screen.right, client.right);
  for (const auto& e : kEntries) {
    SCOPED_TRACE(e.entry);
    TWindow* window = Window(e.entry);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetClassName(), e.window);
    EXPECT_EQ(Content(e.entry)->GetClassName(), e.content);
    EXPECT_EQ(gFloatingWndMgr->GetEntry(e.entry).hiddenByUser, e.closedByUser);
    EXPECT_FALSE(window->IsShown());
    const VRect& f = window->GetFrame();
    if (e.entry == 5) {
      EXPECT_EQ(f.bottom, screen.bottom);  // its own alignment, not kept in the client area
    } else if (e.entry <= 9) {
      EXPECT_EQ(f.bottom, bottom);
    } else {
      EXPECT_EQ(f.right, right);
      EXPECT_EQ(f.bottom == bottom, e.entry == 16);
    }
    if (e.entry >= 10 && e.entry <= 15) {
      EXPECT_EQ(static_cast<TInterimResultsWindow*>(window)->fFloatingId, e.entry);
    }
    // Every field starts empty.
    const Texts texts = FieldTexts(Content(e.entry));
    EXPECT_EQ(texts, Emptied(texts));
  }
  // The sequencing summary's frame is 6 pixels taller above and 4 below
  // than its description (8 .. 152).
  const VRect stat = Window(11)->FindSubView(FourCharCode("stat"))->GetFrame();
  EXPECT_EQ(stat.top, 2);
  EXPECT_EQ(stat.bottom, 156);
}

TEST_F(InfoWindows, DataViewsFillEveryFieldAtOnceWhenTheSelectionChanges) {
  // Amplicon 101..180: 80 bases, its figures those of WithFigures.
  const Texts amplicon = {{"TMA ", "80"}, {"GCA ", "52"}, {"LENA", "80"}, {"TAA ", "59"}};
  const Texts probe = {{"TAQ ", kProbe}, {"TMT ", "66"}, {"GCT ", "60"}, {"STRT", "131"}, {"LENT", "20"}};
  auto pcr = Make(&CPCRResults::IPCRResults);
  pcr->AddPair(WithFigures(new CPrimerPair(Forward(), Reverse(), nullptr), 1.0));
  auto taqMan = Make(&CTaqManResults::ITaqManResults);
  taqMan->AddPair(new CTaqManSet(Forward(), Reverse(), Oligo(131, 150, 65.5, 60.0), nullptr));
  auto mgb = Make(&CTaqManMGBResults::ITaqManMGBResults);
  mgb->AddPair(new CTaqManMGBSet(Forward(), Reverse(), Oligo(131, 150, 65.5, 60.0), nullptr));
  auto nested = Make(&CNestedPCRResults::INestedPCRResults);
  {
    // Inner pair 131..150 and 151..160 (AAAAAAAAAA, reverse TTTTTTTTTT).
    const CPrimerPair outer(Forward(), Reverse(), nullptr);
    CPrimerPair inner(Oligo(131, 150, 58.0, 60.0), Oligo(151, 160, 20.4, 0.0), nullptr);
    inner.SetAmpliconTm(75.2);
    inner.SetAmpliconGC(40.4);
    inner.SetAnnealingTemp(50.6);
    auto* set = new CNestedPCRSet(outer, inner);
    set->SetAmpliconTm(80.4);
    set->SetAmpliconGC(51.6);
    set->SetAnnealingTemp(58.5);
    nested->AddPair(set);
  }
  const Texts inner = {{"PRMF", kProbe},       {"TM5I", "58"}, {"GC5I", "60"}, {"ST5I", "131"}, {"LN5I", "20"},
                       {"PRMR", "TTTTTTTTTT"}, {"TM3I", "20"}, {"GC3I", "0"},  {"ST3I", "151"}, {"LN3I", "10"},
                       {"TMAI", "75"},         {"GCAI", "40"}, {"LENI", "30"}, {"TAAI", "51"}};
  const struct {
    int16_t entry;
    CPCRResults* results;
    Texts filled;
  } kCases[] = {
      {3, pcr.get(), Join({kForwardTexts, kReverseTexts, amplicon})},
      {7, taqMan.get(), Join({kForwardTexts, kReverseTexts, probe})},
      {8, mgb.get(), Join({kForwardTexts, kReverseTexts, probe})},
      {5, nested.get(), Join({kForwardTexts, kReverseTexts, amplicon, inner})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    TResultsDocument document(c.results);
    gFloatingWndMgr->Register(c.entry, &document, true);
    EXPECT_EQ(FieldTexts(Content(c.entry)), Emptied(c.filled));
    c.results->SelectPair(1);
    document.Changed(kSelectedPairChange, nullptr);
    EXPECT_EQ(FieldTexts(Content(c.entry)), c.filled);
    // A pair index outside the results (the list emptied under it): empty.
    c.results->ClearPairs();
    document.Changed(kPairListsChange, nullptr);
    EXPECT_EQ(FieldTexts(Content(c.entry)), Emptied(c.filled));
    gFloatingWndMgr->Register(c.entry, &document, false);
  }
}

TEST_F(InfoWindows, SequencingViewShowsTheEntrysOwnPrimerAndDirection) {
  auto results = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  results->AddPair(new CSequencingPrimer(Forward(), nullptr, nullptr));
  results->AddPair(new CSequencingPrimer(nullptr, Reverse(), nullptr));
  TResultsDocument document(results.get());
  gFloatingWndMgr->Register(6, &document, true);
  const Texts none = {{"DIR ", "No Primer"}, {"PRM5", ""}, {"TM5 ", ""}, {"GC5 ", ""}, {"STR5", ""}, {"LEN5", ""}};
  EXPECT_EQ(FieldTexts(Content(6)), none);
  const struct {
    int32_t entry;
    Texts texts;
  } kCases[] = {
      {1, Join({{{"DIR ", "Forward Primer"}}, kForwardTexts})},
      // The reverse primer's bases, Tm, %GC, 5' end and length.
      {2, {{"DIR ", "Reverse Primer"}, {"PRM5", kReverse}, {"TM5 ", "63"}, {"GC5 ", "50"}, {"STR5", "180"},
           {"LEN5", "20"}}},
  };
  for (const auto& c : kCases) {
    results->SelectPair(c.entry);
    document.Changed(kSelectedPairChange, nullptr);
    EXPECT_EQ(FieldTexts(Content(6)), c.texts) << c.entry;
  }
  gFloatingWndMgr->Register(6, &document, false);
}

// A multiplex set of n amplicons, pair j (0-based) at 101 + 10 j .. 180.
std::unique_ptr<CMultiplexPCRResults> MultiplexResults(int16_t n) {
  auto results = Make(&CMultiplexPCRResults::IMultiplexPCRResults);
  results->SetNumAmplicons(n);
  CMultiplexPrimerSet working(n);
  std::vector<std::unique_ptr<CMultiplexPrimerPair>> pairs;
  for (int16_t j = 0; j < n; ++j) {
    pairs.push_back(std::make_unique<CMultiplexPrimerPair>(Oligo(101 + 10 * j, 120 + 10 * j, 60.0 + j),
                                                           Reverse(), nullptr, 0, j));
    working.InsertByAmpliconIndex(pairs.back().get());
  }
  results->AddPair(new CMultiplexPrimerSet(working));
  results->SelectPair(1);
  return results;
}

TEST_F(InfoWindows, MultiplexGridHasARowPerAmpliconAndHeadingsFollowSideways) {
  auto* view = static_cast<TMultiplexInfoView*>(Content(9));
  TMultiInfoGridView* grid = view->GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetNumRows(), 0);
  auto three = MultiplexResults(3);
  TResultsDocument first(three.get());
  gFloatingWndMgr->Register(9, &first, true);
  ASSERT_EQ(grid->GetNumRows(), 3);
  EXPECT_EQ(grid->GetRowHeight(3), 16);
  std::vector<std::string> row3;
  for (int16_t col = 1; col <= 6; ++col) {
    std::string text;
    grid->GetCellText({3, col}, text);
    row3.push_back(text);
  }
  EXPECT_EQ(row3, (std::vector<std::string>{"3", "121", "62", "180", "63", "60"}));
  gFloatingWndMgr->Register(9, &first, false);

  auto five = MultiplexResults(5);
  TResultsDocument second(five.get());
  gFloatingWndMgr->Register(9, &second, true);
  EXPECT_EQ(grid->GetNumRows(), 5);
  std::string text;
  grid->GetCellText({5, 1}, text);
  EXPECT_EQ(text, "5");
  // Nothing selected: every cell empty.
  five->SelectPair(0);
  grid->GetCellText({1, 1}, text);
  EXPECT_EQ(text, "");

  // The headings: one row as high as their band, over the grid's columns.
  auto* heading = view->FindSubViewAs<TMultiInfoHeaderView>(FourCharCode("HEAD"));
  ASSERT_NE(heading, nullptr);
  ASSERT_EQ(heading->GetNumRows(), 1);
  EXPECT_EQ(heading->GetRowHeight(1), 16);
  EXPECT_EQ(heading->GetFrame().Height(), 16);
  ASSERT_EQ(heading->GetNumCols(), grid->GetNumCols());
  for (int16_t col = 1; col <= 6; ++col) EXPECT_EQ(heading->GetColWidth(col), grid->GetColWidth(col)) << col;

  // The grid scrolls both ways; the headings follow it sideways only.
  auto* headings = view->FindSubViewAs<TScroller>(FourCharCode("SCR1"));
  auto* rows = view->FindSubViewAs<TScroller>(FourCharCode("SCR2"));
  rows->SetScrollLimits({100, 100}, false);
  headings->SetScrollLimits({100, 100}, false);
  rows->ScrollTo({32, 40}, false);
  EXPECT_EQ(headings->GetTranslation(), (VPoint{0, 40}));
  gFloatingWndMgr->Register(9, &second, false);
}

TEST_F(InfoWindows, ClosingADataWindowKeepsItHiddenUntilItsCommand) {
  TWindow* window = Window(7);
  gFloatingWndMgr->DoShow(7, true, false);  // the primer list comes in front
  ASSERT_TRUE(window->IsShown());
  window->HandleMenuCommand(cClose);  // its close box
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(Window(7), window);  // kept for the next time
  gFloatingWndMgr->DoShow(7, false, false);
  gFloatingWndMgr->DoShow(7, true, false);  // the next TaqMan primer list
  EXPECT_FALSE(window->IsShown());
  gFloatingWndMgr->DoShow(7, true, true);  // Show Primer Data
  EXPECT_TRUE(window->IsShown());
  // The same through a TaqMan document: its primer list's activation after
  // the close box leaves the window hidden, View > Show Primer Data (1992)
  // shows it.
  auto* taqMan = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(10012, nullptr));
  ASSERT_NE(taqMan, nullptr);
  app->AddDocument(taqMan);
  window->HandleMenuCommand(cClose);
  taqMan->ShowPrimerDataWindow(true);
  app->RunPendingCommands();
  EXPECT_FALSE(window->IsShown());
  taqMan->DoMenuCommand(kPrimerDataCommand);
  app->RunPendingCommands();
  EXPECT_TRUE(window->IsShown());
  taqMan->ShowPrimerDataWindow(false);
  app->RunPendingCommands();
  EXPECT_FALSE(window->IsShown());
  // The structure and interim windows wait for the user the same way.
  for (int16_t entry : {16, 12}) {
    gFloatingWndMgr->DoShow(entry, true, false);
    EXPECT_FALSE(Window(entry)->IsShown()) << entry;
  }
  // An interim window's close box marks its own entry.
  gFloatingWndMgr->DoShow(12, true, true);
  Window(12)->HandleMenuCommand(cClose);
  EXPECT_TRUE(gFloatingWndMgr->GetEntry(12).hiddenByUser);
  EXPECT_FALSE(Window(12)->IsShown());
}

// A design closed while its primer list shows its pair in the Primer Data
// window: the window is hidden and forgets the design, as when the list is
// left (it went on showing the closed design's pair), also when the
// request to show it still waits. A design closed behind another leaves
// that one's window showing its own pair, which follows its selection.
TEST_F(InfoWindows, AClosedDesignLeavesItsDataWindow) {
  const auto field = [&] { return Content(3)->FindSubView(FourCharCode("STR5"))->GetText(); };
  // A new DNA PCR design, searched, its first pair selected, its window in
  // front on the Primers page.
  const auto open = [&](int32_t selected) {
    const ArrayIndex before = app->GetDocumentCount();
    app->OpenNew(10001);
    app->RunUntilIdle();
    TDNAPCRDocument* design = nullptr;
    for (ArrayIndex i = 1; i <= app->GetDocumentCount() && before < app->GetDocumentCount(); ++i)
      if (auto* d = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(i)); d && !d->HasSequence()) design = d;
    EXPECT_NE(design, nullptr);
    NameTemplateWithSite(*design->GetPCRResults(), DesignTemplate());
    RunPrimerSearch(*design, false);
    design->GetPCRResults()->SelectPair(selected);
    design->GetNotebook()->ShowPage(3);
    app->RunUntilIdle();
    design->SetChangeCount(0);
    return design;
  };
  // Closed with nothing to save (a pair selected counts as a change), so
  // that the close asks no question.
  const auto close = [&](TDNAPCRDocument* design) {
    design->SetChangeCount(0);
    design->GetNotebook()->GetWindow()->HandleMenuCommand(cClose);
    app->RunUntilIdle();
  };
  TDNAPCRDocument* only = open(1);
  ASSERT_TRUE(Window(3)->IsShown());
  ASSERT_EQ(field(), std::to_string(only->GetPCRResults()->GetForwardStartOf(1)));
  close(only);
  EXPECT_FALSE(Window(3)->IsShown());

  TDNAPCRDocument* behind = open(1);
  TDNAPCRDocument* front = open(2);
  const std::string second = std::to_string(front->GetPCRResults()->GetForwardStartOf(2));
  ASSERT_EQ(field(), second);
  close(behind);
  EXPECT_TRUE(Window(3)->IsShown());
  EXPECT_EQ(field(), second);
  front->GetPCRResults()->SelectPair(3);
  front->Changed(kSelectedPairChange, front);
  EXPECT_EQ(field(), std::to_string(front->GetPCRResults()->GetForwardStartOf(3)));
  close(front);
  EXPECT_FALSE(Window(3)->IsShown());

  // A design closed while its request to show the window still waits, as
  // after its page's activation: the request goes with it.
  TDNAPCRDocument* last = open(1);
  last->ShowPrimerDataWindow(false);
  app->RunUntilIdle();
  ASSERT_FALSE(Window(3)->IsShown());
  last->ShowPrimerDataWindow(true);
  close(last);
  EXPECT_FALSE(Window(3)->IsShown());
}

// A script's Show Interim Results (1996, 'ShIR') shows the window of the
// front design's kind with that design's search: after a DNA PCR design
// searched and closed, a sequencing design's window with its own counters,
// never the DNA PCR window with the closed design's. A window a design
// leaves keeps none of its counters.
TEST_F(InfoWindows, ScriptsShowTheInterimResultsOfTheFrontDesign) {
  const auto total = [&](int16_t entry) { return Content(entry)->FindSubView(FourCharCode("TOTL"))->GetText(); };
  const auto open = [&](CommandNumber kind, const std::string& bases) {
    app->OpenNew(kind);
    app->RunUntilIdle();
    auto* design = dynamic_cast<TDNAPCRDocument*>(app->FrontWindow()->GetDocument());
    EXPECT_NE(design, nullptr);
    design->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
    RunPrimerSearch(*design, false);
    design->GetNotebook()->ShowPage(3);
    app->RunUntilIdle();
    return design;
  };
  const auto showByScript = [&] {
    AppleEvent event, reply;
    app->DoScriptCommand(kShowInterimResultsCommand, event, reply);
    app->RunUntilIdle();
  };
  const std::string bases = DesignTemplate(2000);
  TDNAPCRDocument* dna = open(10001, bases);
  showByScript();
  ASSERT_TRUE(Window(10)->IsShown());
  const std::string dnaTotal = std::to_string(dna->GetPCRResults()->GetStatistics()->fPrimersTested);
  EXPECT_EQ(total(10), dnaTotal);
  dna->SetChangeCount(0);
  dna->GetNotebook()->GetWindow()->HandleMenuCommand(cClose);
  app->RunUntilIdle();
  EXPECT_EQ(total(10), "");

  TDNAPCRDocument* sequencing = open(10013, bases);
  const std::string sequencingTotal = std::to_string(sequencing->GetPCRResults()->GetStatistics()->fPrimersTested);
  ASSERT_NE(sequencingTotal, dnaTotal);
  showByScript();
  EXPECT_FALSE(Window(10)->IsShown());
  ASSERT_TRUE(Window(11)->IsShown());
  EXPECT_EQ(total(11), sequencingTotal);
  // On a page that does not register it the design still shows its own.
  sequencing->GetNotebook()->ShowPage(5);
  app->RunUntilIdle();
  showByScript();
  EXPECT_EQ(total(11), sequencingTotal);
  sequencing->SetChangeCount(0);
}

// A new design document's window opens where no floating window that
// comes with its pages covers it: left of the Tools palette and above its
// kind's data window, every one of them shown; a window dragged keeps its
// place when the next document opens.
TEST_F(InfoWindows, ANewDocumentOpensBesideItsFloatingWindows) {
  ExpectNewDocumentClearOf(10001, 0, 3);
  ExpectNewDocumentClearOf(10012, 1, 7);
  ExpectNewDocumentClearOf(10013, 0, 6);
  // Dragged elsewhere, the palette stays there as the next document opens.
  Window(0)->Locate(Point{300, 500}, false);
  app->OpenNew(10001);
  app->RunPendingCommands();
  EXPECT_EQ(Window(0)->GetLocation(), (Point{300, 500}));
}

// On a screen with room above it, a new design document's window opens
// clear of the structure window (bottom- and right-aligned) as of the
// Tools palette and the Primer Data window: the window, as tall as its
// room, went down behind the structure window, which covered its status
// bar and the bottom of its pages.
struct LargeScreen : InfoWindows {
  LargeScreen()
      : InfoWindows([] {
          SetScreenSize(1100, 1200);
        }) {}
};

TEST_F(LargeScreen, ANewDocumentOpensClearOfTheStructureWindow) {
  const auto structure = [](TWindow* window) { return WindowStructureRect(window->GetWindowRecord()); };
  app->OpenNew(10001);
  app->RunPendingCommands();
  auto* document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
  ASSERT_NE(document, nullptr);
  const Rect mine = structure(document->GetNotebook()->GetWindow());
  for (int16_t entry : {0, 3, 16}) {
    gFloatingWndMgr->DoShow(entry, true, true);
    const Rect floating = structure(Window(entry));
    Rect common;
    EXPECT_FALSE(SectRect(&mine, &floating, &common)) << "under entry " << entry;
  }
}

// On the frame the desktop program opens by default (1016 x 711), a new
// design document opens clear of its kind's floating windows, the
// Multiplex Set Data window among them: taller than the other data
// windows, it covered the left half of the multiplex window's status bar,
// which now ends above it a few rows shorter, its pages still whole.
struct DefaultFrame : InfoWindows {
  DefaultFrame() : InfoWindows([] { SetScreenSize(1016, 711); }) {}
};

TEST_F(DefaultFrame, ANewDocumentOfEachKindOpensClearOfItsFloatingWindows) {
  ExpectNewDocumentClearOf(10005, 0, 9);
  auto* multiplex = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
  ASSERT_NE(multiplex, nullptr);
  TWindow* window = multiplex->GetNotebook()->GetWindow();
  const auto* notebook = window->FindSubViewAs<TNotebookView>(kNotebookID);
  ASSERT_NE(notebook, nullptr);
  EXPECT_GE(window->GetSize().v, notebook->WholePagesHeight());
  ExpectNewDocumentClearOf(10001, 0, 3);
  ExpectNewDocumentClearOf(10012, 1, 7);
  ExpectNewDocumentClearOf(10016, 2, 8);
  ExpectNewDocumentClearOf(10006, 0, 6);
}

// An interim results window kept outside the floating layer.
class TDocumentLayerInterim : public TInterimResultsWindow {
 public:
  bool IsFloating() const override { return false; }
};

// Shown the first time, every window lies whole on the screen, its frame
// and caption included: the right-aligned ones are moved in by their frame's
// width, and showing them keeps that place (the close box stays reachable).
TEST_F(InfoWindows, EveryWindowShowsWhollyOnTheScreen) {
  const Rect screen = GetScreenRect();
  for (int16_t entry : {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
    SCOPED_TRACE(entry);
    gFloatingWndMgr->DoShow(entry, true, true);
    const Rect outer = WindowStructureRect(Window(entry)->GetWindowRecord());
    EXPECT_LE(outer.right, screen.right);
    EXPECT_LE(outer.bottom, screen.bottom);
    EXPECT_GE(outer.left, screen.left);
    gFloatingWndMgr->DoShow(entry, false, true);
  }
}

TEST_F(InfoWindows, InterimWindowKeepsItsPlaceAndComesBeforeDocumentWindows) {
  // Moved on the screen behind the class library's back: hiding and
  // showing again keep the new place.
  TWindow* window = Window(10);
  gFloatingWndMgr->DoShow(10, true, true);
  MoveWindow(window->GetWindowRecord(), 300, 200, false);
  for (bool state : {false, true}) {
    window->Show(state, false);
    EXPECT_EQ(window->GetLocation(), (Point{200, 300})) << state;
  }
  // Outside the floating layer: highlighted, and in front of a document
  // window opened after it.
  auto* interim = new TDocumentLayerInterim;
  interim->IWindow(nullptr, "Interim", Rect{100, 100, 200, 300});
  WindowPtr record = interim->GetWindowRecord();
  auto* other = new TWindow;
  other->IWindow(nullptr, "Document", Rect{120, 120, 300, 400});
  other->Open();
  // Whether the window list holds a before b (front to back).
  const auto before = [](WindowPtr a, WindowPtr b) {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
      if (w == a) return true;
      if (w == b) return false;
    }
    return false;
  };
  ASSERT_TRUE(before(other->GetWindowRecord(), record));
  interim->Show(true, false);
  EXPECT_TRUE(before(record, other->GetWindowRecord()));
  EXPECT_TRUE(record->hilited);
  interim->Show(false, false);
  EXPECT_FALSE(record->hilited);
  other->Close();
  interim->Close();
}

TEST_F(InfoWindows, StructureWindowGrowsFromItsCornerAndDrawsItsGrowIcon) {
  auto* window = static_cast<TSecondaryStructureWindow*>(Window(16));
  const Point size = window->GetSize();
  const struct {
    Point where;
    int16_t part;
  } kParts[] = {
      {{int16_t(size.v - 1), int16_t(size.h - 1)}, inGrow},
      {{int16_t(size.v - 16), int16_t(size.h - 16)}, inGrow},
      {{int16_t(size.v - 17), int16_t(size.h - 1)}, inContent},
      {{int16_t(size.v - 1), int16_t(size.h - 17)}, inContent},
      {{10, 10}, inContent},
  };
  for (const auto& p : kParts) EXPECT_EQ(window->FindPart(p.where), p.part) << p.where.v << "," << p.where.h;

  // Icon 3000 at the corner's 15 x 15 square, 32 x 32, the clip limited to
  // the square while it is plotted and given back after.
  gFloatingWndMgr->DoShow(16, true, true);
  ASSERT_TRUE(window->Focus());
  RgnHandle before = NewRgn();
  GetClip(before);
  StartCallRecorder();
  window->DrawGrowIcon();
  std::vector<RecordedCall> calls = StopCallRecorder();
  const int16_t top = int16_t(size.v - 15), left = int16_t(size.h - 15);
  const RecordedCall plot{"PlotCIcon", {top, left, int16_t(top + 32), int16_t(left + 32)}};
  EXPECT_EQ(std::count(calls.begin(), calls.end(), plot), 1);
  RgnHandle after = NewRgn();
  GetClip(after);
  EXPECT_TRUE(EqualRgn(before, after));
  // Drawn with the window: an update of the whole window plots it, one that
  // misses the corner does not.
  const auto plots = [&](const Rect& invalid) {
    window->InvalidateWindowRect(invalid);
    StartCallRecorder();
    window->UpdateNow();
    const std::vector<RecordedCall> drawn = StopCallRecorder();
    return std::count(drawn.begin(), drawn.end(), plot);
  };
  EXPECT_EQ(plots({0, 0, size.v, size.h}), 1);
  EXPECT_EQ(plots({0, 0, 20, 20}), 0);
  DisposeRgn(before);
  DisposeRgn(after);
}

TEST_F(InfoWindows, StructureViewIsAsTallAsItsDrawing) {
  auto* view = static_cast<TSecondaryStructureView*>(Content(16));
  auto results = Make(&CNestedPCRResults::INestedPCRResults);
  results->AddPair(new CNestedPCRSet(CPrimerPair(Forward(), Reverse(), nullptr),
                                     CPrimerPair(Oligo(131, 150), Oligo(151, 160), nullptr)));
  results->SelectPair(1);
  TResultsDocument document(results.get());
  // The drawing of each document type, as the start-up installed them.
  const struct {
    int16_t type;
    const char* kind;
    int32_t height;
  } kKinds[] = {{1, "PCR", 255},       {2, "PCR", 255},       {3, "nested", 510}, {4, "PCR", 255},
                {6, "TaqMan", 340},    {7, "TaqMan MGB", 340}, {8, "sequencing", 170}, {9, "sequencing", 170}};
  for (const auto& k : kKinds) {
    std::unique_ptr<CDrawObject> drawing(MakeSecondaryStructureDrawing(k.type, view, results.get()));
    auto* structure = dynamic_cast<CStructureDrawBase*>(drawing.get());
    ASSERT_NE(structure, nullptr) << k.type;
    EXPECT_EQ(structure->GetHeight(), k.height) << k.kind;
  }
  EXPECT_NE(dynamic_cast<CTaqManMGBSecondaryStructureDrawObj*>(
                std::unique_ptr<CDrawObject>(MakeSecondaryStructureDrawing(7, view, results.get())).get()),
            nullptr);
  // Handed over and registered: 510 high (six blocks of 85), however short
  // the scroller around it; no document: the scroller's height.
  CDrawObject* nestedDrawing = MakeSecondaryStructureDrawing(3, view, results.get());
  GiveSecondaryStructureDrawing(view, nestedDrawing);
  EXPECT_EQ(view->GetDrawObject(), nestedDrawing);
  const int32_t scrollerHeight = view->GetSuperView()->GetExtent().Height();
  EXPECT_EQ(view->GetExtent().Height(), scrollerHeight);
  gFloatingWndMgr->Register(16, &document, true);
  EXPECT_EQ(view->GetMinimumFrame().bottom - view->GetMinimumFrame().top, 510);
  EXPECT_EQ(view->GetExtent().Height(), 510);
  gFloatingWndMgr->Register(16, &document, false);
}

// Each time a design document shows the structure window, the view gets a
// new drawing of the document's kind and the document is registered.
template <class Drawing>
bool Is(const CStructureDrawBase* drawing) {
  return dynamic_cast<const Drawing*>(drawing) != nullptr;
}

TEST_F(InfoWindows, DocumentsHandTheStructureViewADrawingOfTheirKind) {
  auto* view = static_cast<TSecondaryStructureView*>(Content(16));
  const struct {
    const char* kind;
    std::function<TDNAPCRDocument*()> make;
    bool (*drawn)(const CStructureDrawBase*);
  } kKinds[] = {
      {"DNA PCR", [] { auto* d = new TDNAPCRDocument; d->IDNAPCRDocument(); return d; },
       [](const CStructureDrawBase* d) { return Is<CSecondaryStructureDrawObj>(d) && d->GetHeight() == 255; }},
      {"nested", [] { auto* d = new TNestedPCRDocument; d->INestedPCRDocument(); return d; },
       &Is<CNestedSecondaryStructureDrawObj>},
      {"TaqMan", [] { auto* d = new TTaqManDocument; d->ITaqManDocument(); return static_cast<TDNAPCRDocument*>(d); },
       [](const CStructureDrawBase* d) { return Is<CTaqManSecondaryStructureDrawObj>(d); }},
      {"TaqMan MGB",
       [] { auto* d = new TTaqManMGBDocument; d->ITaqManMGBDocument(); return static_cast<TDNAPCRDocument*>(d); },
       &Is<CTaqManMGBSecondaryStructureDrawObj>},
      {"sequencing",
       [] { auto* d = new TSequencingPrimerDocument; d->ISequencingPrimerDocument(); return static_cast<TDNAPCRDocument*>(d); },
       &Is<CSequencingPrimerSecondaryStructureDrawObj>},
      {"multiplex",
       [] { auto* d = new TMultiplexPCRDocument; d->IMultiplexPCRDocument(); return static_cast<TDNAPCRDocument*>(d); },
       &Is<CMultiplexSecondaryStructureDrawObj>},
  };
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.kind);
    TDNAPCRDocument* document = k.make();
    document->ShowSecondaryStructureWindow(true);
    EXPECT_TRUE(k.drawn(view->GetDrawObject()));
    EXPECT_EQ(view->GetRegisteredDocument(), document);
    document->ShowSecondaryStructureWindow(false);
    EXPECT_EQ(view->GetRegisteredDocument(), nullptr);
    document->Free();
  }
}

// A statistics record whose counter at byte offset k holds 1000 + k.
CSearchStatistics* Counters() {
  auto* statistics = new CSearchStatistics;
  std::array<uint8_t, CSearchStatistics::kSize> block{};
  for (int32_t offset = 0; offset < int32_t(block.size()); offset += 4) {
    const int32_t value = 1000 + offset;
    std::memcpy(block.data() + offset, &value, 4);
  }
  statistics->SetFromBlock(block.data(), block.size());
  return statistics;
}

Texts CounterTexts(std::initializer_list<std::pair<const char*, int32_t>> fields) {
  Texts texts;
  for (const auto& [id, offset] : fields) texts[id] = std::to_string(1000 + offset);
  return texts;
}

TEST_F(InfoWindows, SummariesShowTheCountersOfADoneSearch) {
  const Texts base = CounterTexts({{"TOTL", 0},  {"TST1", 4},  {"TST2", 8},  {"TST3", 12}, {"TST4", 20},
                                   {"TST5", 24}, {"TST6", 28}, {"TST7", 32}, {"TOTP", 36}, {"TST8", 40},
                                   {"TST9", 44}, {"TSTA", 48}, {"TSTB", 52}, {"TSTC", 56}, {"TSTD", 60}});
  const struct {
    int16_t entry;
    Texts texts;
  } kCases[] = {
      {10, base},
      {11, base},
      {14, Join({base, CounterTexts({{"TOTN", 68}, {"NSTF", 72}})})},
      {12, Join({base, CounterTexts({{"TOTT", 76}, {"TAQS", 80}, {"TAQT", 84}})})},
      {13, Join({base, CounterTexts({{"TOTT", 76}, {"TAQS", 80}, {"TAQT", 84}})})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    // A search that found no pair: once done, every counter shows.
    auto results = Make(&CPCRResults::IPCRResults);
    results->SetStatistics(Counters());
    results->SetStatus(CStatus::eCalculating);
    TResultsDocument document(results.get());
    gFloatingWndMgr->Register(c.entry, &document, true);
    EXPECT_EQ(FieldTexts(Content(c.entry)), Emptied(c.texts));
    results->SetStatus(CStatus::eDoneCalculating);
    document.Changed(kSelectedPairChange, nullptr);  // not a refresh of the counters
    EXPECT_EQ(FieldTexts(Content(c.entry)), Emptied(c.texts));
    document.Changed(kPairListsChange, nullptr);
    EXPECT_EQ(FieldTexts(Content(c.entry)), c.texts);
    // Negative and huge counters as their decimal numbers.
    results->GetStatistics()->fPrimersTested = -5;
    results->GetStatistics()->fPairsTested = 2147483647;
    document.Changed(kPairListsChange, nullptr);
    EXPECT_EQ(FieldTexts(Content(c.entry))["TOTL"], "-5");
    EXPECT_EQ(FieldTexts(Content(c.entry))["TOTP"], "2147483647");
    gFloatingWndMgr->Register(c.entry, &document, false);
  }
}

// A field redrawn with another text erases what it showed: the fields of
// a data window and of an interim window, drawn filled and then emptied,
// keep no pixel that is not the window's white.
TEST_F(InfoWindows, FieldsEraseTheirOldTextWhenRedrawn) {
  auto pcr = Make(&CPCRResults::IPCRResults);
  pcr->AddPair(WithFigures(new CPrimerPair(Forward(), Reverse(), nullptr), 1.0));
  pcr->SetStatistics(Counters());
  TResultsDocument document(pcr.get());
  const struct {
    int16_t entry;
    IDType field;
    std::function<void()> empty;
  } kCases[] = {
      {3, FourCharCode("PRM5"), [&] { pcr->SelectPair(0); document.Changed(kSelectedPairChange, nullptr); }},
      {10, FourCharCode("TOTL"), [&] { pcr->SetStatus(CStatus::eCalculating); document.Changed(kPairListsChange, nullptr); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    pcr->SetStatus(CStatus::eDoneCalculating);
    pcr->SelectPair(1);
    gFloatingWndMgr->Register(c.entry, &document, true);
    gFloatingWndMgr->DoShow(c.entry, true, true);
    document.Changed(kPairListsChange, nullptr);
    TView* field = Content(c.entry)->FindSubView(c.field);
    ASSERT_NE(field, nullptr);
    const auto inked = [&] { return InkAfterUpdate(Window(c.entry), field); };
    ASSERT_FALSE(field->GetText().empty());
    EXPECT_GT(inked(), 0);
    c.empty();
    ASSERT_TRUE(field->GetText().empty());
    EXPECT_EQ(inked(), 0);
    gFloatingWndMgr->Register(c.entry, &document, false);
    gFloatingWndMgr->DoShow(c.entry, false, true);
  }
}

// Whatever part of a data window no screen showed, and however long it
// was hidden, its next update erases what it redraws: a window below the
// screen's edge emptied, and one emptied while its page was left (the
// document unregistered, the window hidden), keep no ink of the pair.
TEST_F(InfoWindows, AnUpdateErasesWhatItRedrawsWhereverTheWindowWas) {
  auto pcr = Make(&CPCRResults::IPCRResults);
  pcr->AddPair(WithFigures(new CPrimerPair(Forward(), Reverse(), nullptr), 1.0));
  TResultsDocument document(pcr.get());
  const int16_t entry = 3;
  const auto empty = [&] {
    pcr->SelectPair(0);
    document.Changed(kSelectedPairChange, nullptr);
  };
  const struct {
    const char* name;
    std::function<void()> emptyFields;
  } kCases[] = {
      {"below the screen's edge",
       [&] {
         // The screen ends above the window, as a frame ends above a
         // window dragged below its bottom edge.
         ConfigureScreens({ScreenSpec{Rect{0, 0, int16_t(Window(entry)->GetFrame().top), 1024}, 32}});
         empty();
       }},
      {"emptied while hidden",
       [&] {
         gFloatingWndMgr->Register(entry, &document, false);
         gFloatingWndMgr->DoShow(entry, false, true);
         empty();
         gFloatingWndMgr->DoShow(entry, true, true);
         gFloatingWndMgr->Register(entry, &document, true);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    pcr->SelectPair(1);
    gFloatingWndMgr->Register(entry, &document, true);
    gFloatingWndMgr->DoShow(entry, true, true);
    document.Changed(kSelectedPairChange, nullptr);
    TView* field = Content(entry)->FindSubView(FourCharCode("STR3"));
    ASSERT_NE(field, nullptr);
    const auto inked = [&] { return InkAfterUpdate(Window(entry), field); };
    EXPECT_GT(inked(), 0);
    c.emptyFields();
    ASSERT_TRUE(field->GetText().empty());
    EXPECT_EQ(inked(), 0);
    gFloatingWndMgr->Register(entry, &document, false);
    gFloatingWndMgr->DoShow(entry, false, true);
    ConfigureScreens({ScreenSpec{Rect{0, 0, 768, 1024}, 32}});
  }
}

TEST_F(InfoWindows, MultiplexSummaryShowsTheChosenAmplicon) {
  auto* view = static_cast<TMultiplexSearchSummaryView*>(Content(15));
  auto* popup = view->FindSubViewAs<TPopup>(FourCharCode("AMPL"));
  ASSERT_NE(popup, nullptr);
  auto results = MultiplexResults(4);
  for (int16_t a = 0; a < 4; ++a) results->GetAmpliconStatistics(a).fPrimersTested = 100 + a;
  TResultsDocument document(results.get());
  gFloatingWndMgr->Register(15, &document, true);
  EXPECT_EQ(popup->GetItems(), (std::vector<std::string>{"Amplicon #1", "Amplicon #2", "Amplicon #3", "Amplicon #4"}));
  EXPECT_EQ(FieldTexts(view)["TOTL"], "100");
  popup->SetCurrentItem(3, false);
  view->HandleEvent(mPopupHit, popup, nullptr);
  EXPECT_EQ(view->GetAmpliconIndex(), 2);
  EXPECT_EQ(FieldTexts(view)["TOTL"], "102");
  // A new search with two amplicons.
  results->SetNumAmplicons(2);
  results->GetAmpliconStatistics(0).fPrimersTested = 7;
  document.Changed(kPairListsChange, nullptr);
  EXPECT_EQ(popup->GetItems(), (std::vector<std::string>{"Amplicon #1", "Amplicon #2"}));
  EXPECT_EQ(popup->GetCurrentItem(), 1);
  EXPECT_EQ(view->GetAmpliconIndex(), 0);
  EXPECT_EQ(FieldTexts(view)["TOTL"], "7");
  // A done search that kept no amplicon: index 0 is outside it, the fields
  // stay empty and nothing fails.
  results->SetNumAmplicons(0);
  document.Changed(kPairListsChange, nullptr);
  document.Changed(kPairListsChange, nullptr);
  EXPECT_EQ(FieldTexts(view)["TOTL"], "");
  gFloatingWndMgr->Register(15, &document, false);
}

// Every kind's interim results show each of their counters whole up to
// the largest a counter holds, 2,147,483,647: the field is as wide as the
// ten digits in its font, and no text of the window overlaps another (the
// fields were 60 pixels wide, which cut a counter of eight digits).
TEST_F(InfoWindows, EveryInterimCounterShowsTheLargestCountWhole) {
  CSearchStatistics largest;
  std::vector<uint8_t> block(CSearchStatistics::kSize);
  for (size_t i = 0; i < block.size(); i += 4) block[i] = 0xFF, block[i + 1] = 0xFF, block[i + 2] = 0xFF, block[i + 3] = 0x7F;
  largest.SetFromBlock(block.data(), block.size());
  ASSERT_EQ(largest.fPrimersTested, 2147483647);
  auto pcr = Make(&CPCRResults::IPCRResults);
  auto multiplex = MultiplexResults(2);
  for (CPCRResults* results : {pcr.get(), static_cast<CPCRResults*>(multiplex.get())}) {
    results->SetStatus(CStatus::eDoneCalculating);
    results->SetStatistics(new CSearchStatistics(largest));
  }
  for (int16_t a = 0; a < 2; ++a) multiplex->GetAmpliconStatistics(a) = largest;
  TextFont(systemFont);
  TextSize(12);
  const int16_t tenDigits = TextWidth("2147483647", 0, 10);
  for (int16_t entry = 10; entry <= 15; ++entry) {
    SCOPED_TRACE(entry);
    TResultsDocument document(entry == 15 ? multiplex.get() : pcr.get());
    gFloatingWndMgr->Register(entry, &document, true);
    std::vector<TView*> texts;
    int counters = 0;
    const std::function<void(TView*)> gather = [&](TView* view) {
      for (int32_t i = 0; i < view->CountSubViews(); ++i) {
        TView* sub = view->SubViewAt(i);
        if (auto* text = dynamic_cast<TStaticText*>(sub)) {
          texts.push_back(sub);
          const VRect f = sub->GetFrame();
          EXPECT_LE(TextWidth(text->GetText().data(), 0, int16_t(text->GetText().size())), f.right - f.left)
              << "\"" << text->GetText() << "\" is cut";
          if (text->GetText() != "2147483647") continue;
          ++counters;
          const VRect frame = sub->GetFrame();
          EXPECT_GE(frame.right - frame.left, tenDigits) << Code(sub->GetIdentifier());
        }
        gather(sub);
      }
    };
    gather(Content(entry));
    EXPECT_EQ(counters, entry == 12 || entry == 13 ? 18 : entry == 14 ? 17 : 15);
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const VRect a = texts[i]->GetFrame(), b = texts[j]->GetFrame();
        EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
            << "\"" << texts[i]->GetText() << "\" over \"" << texts[j]->GetText() << "\"";
      }
    gFloatingWndMgr->Register(entry, &document, false);
  }
}

TEST_F(InfoWindows, ANonDocumentIsReportedAndNotRegistered) {
  const struct {
    int16_t entry;
    const char* message;
  } kViews[] = {
      {3, "TParentInfoView.RegisterItem: item is not TOVDocument"},
      {7, "TTaqManPPInfoView.RegisterItem: item is not TOVDocument"},
      {8, "TTaqManMGBPPInfoView.RegisterItem: item is not TOVDocument"},
      {16, "TParentInfoView.RegisterItem: item is not TOVDocument"},
      {10, "TPrimerSearchSummaryView.RegisterItem: item is not TOVDocument"},
  };
  for (const auto& v : kViews) {
    ClearDebuggerMessages();
    TObject item;
    gFloatingWndMgr->Register(v.entry, &item, true);
    EXPECT_EQ(GetDebuggerMessages(), std::vector<std::string>{v.message});
    EXPECT_EQ(item.CountDependents(), 0) << v.entry;
    const Texts texts = FieldTexts(Content(v.entry));
    EXPECT_EQ(texts, Emptied(texts));
  }
}

}  // namespace
