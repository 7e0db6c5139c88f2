// The Map page as the program builds it from its view descriptions in a
// new document's notebook: the start-up's registrations, the page of each
// kind, the zoom (buttons and menu), the status texts and the check boxes.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/model/tests/KindResultsKit.h"
#include "converter/notebook/IconButtons.h"
#include "converter/notebook/MapViews.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Printing.h"
#include "platform/classlib/TApplication.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr CommandNumber kNewDNAPCR = 10001, kNewMultiplex = 10005, kNewTaqMan = 10012;
constexpr int16_t kMapTab = 4;

struct MapPage : StartedProgram {
  TDNAPCRDocument* document = nullptr;
  TMapView* page = nullptr;

  void Open(CommandNumber kind) {
    app->OpenNew(kind);
    document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
    ASSERT_NE(document, nullptr);
    auto* notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
    ASSERT_NE(notebook, nullptr);
    notebook->ShowPage(kMapTab);
    app->RunPendingCommands();
    page = dynamic_cast<TMapView*>(notebook->GetPageView(kMapTab));
    ASSERT_NE(page, nullptr);
  }
  TView* Sub(const char (&id)[5]) const { return page->FindSubView(FourCharCode(id)); }
  std::string Label() const { return Sub("LABL")->GetText(); }
  // Presses the mouse on the middle of the view and releases it there.
  void Click(TView* view) {
    const VPoint o = view->GetOffsetInWindow();
    const VRect& f = view->GetWindow()->GetFrame();
    const VRect extent = view->GetExtent();
    EventRecord e{};
    e.where = Point{int16_t(f.top + o.v + extent.Height() / 2), int16_t(f.left + o.h + extent.Width() / 2)};
    for (const int16_t what : {mouseDown, mouseUp}) {
      e.what = what;
      PostEventRecord(e);
    }
    app->RunUntilIdle();
  }
};

TEST_F(MapPage, StartUpRegistersTheClassesAndEachKindGetsItsPage) {
  const auto& log = app->GetStartupLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "RegisterMapViewClasses"), log.end());
  for (const char* name : {"TMapView", "TMultiplexMapView", "TFeatureMapView", "TTmAxisView", "TGCAxisView",
                           "TPPMapView", "TScaleControl", "TMapPrintHandler"})
    EXPECT_NE(FindClassInfo(name), nullptr) << name;
  Open(kNewDNAPCR);
  EXPECT_EQ(page->GetClassName(), std::string("TMapView"));
  EXPECT_TRUE(Sub("OPT ")->IsShown());
  EXPECT_FALSE(Sub("HELP")->IsShown());
  ASSERT_NE(page->GetPairMap()->GetDrawObject(), nullptr);
  Open(kNewTaqMan);
  EXPECT_FALSE(Sub("OPT ")->IsShown());
  EXPECT_NE(dynamic_cast<CTaqManPPMapDrawObj*>(page->GetPairMap()->GetDrawObject()), nullptr);
  Open(kNewMultiplex);
  EXPECT_EQ(page->GetClassName(), std::string("TMultiplexMapView"));
}

TEST_F(MapPage, ZoomButtonsMenuAndWidths) {
  Open(kNewDNAPCR);
  TScaleControl* zoom = page->GetScaleControl();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(Label(), "1 X");
  zoom->ZoomOut();  // at 1: nothing
  EXPECT_EQ(document->GetMapScale(), 1);
  zoom->ZoomIn();
  EXPECT_EQ(document->GetMapScale(), 2);
  const int32_t features = page->GetFeatureMap()->GetFrame().Width(), pairs = page->GetPairMap()->GetFrame().Width();
  zoom->ZoomIn();
  EXPECT_EQ(Label(), "4 X");
  EXPECT_EQ(page->GetFeatureMap()->GetFrame().Width(), 2 * features);
  EXPECT_EQ(page->GetPairMap()->GetFrame().Width(), 2 * pairs);
  // Menu 3001: item 4 is 8 X; a dismissed menu keeps the scale.
  int16_t marked = 0;
  SetPopupChooser([&](const std::vector<std::string>& items, int16_t current, Point) {
    EXPECT_EQ(items.size(), 7u);
    marked = current;
    return int16_t(4);
  });
  zoom->ChooseScale(VPoint{5, 5});
  EXPECT_EQ(marked, 3);
  EXPECT_EQ(document->GetMapScale(), 8);
  SetPopupChooser([](const std::vector<std::string>&, int16_t, Point) { return int16_t(0); });
  zoom->ChooseScale(VPoint{5, 5});
  EXPECT_EQ(document->GetMapScale(), 8);
  document->SetMapScale(64);
  zoom->ZoomIn();
  EXPECT_EQ(document->GetMapScale(), 64);
  SetPopupChooser(nullptr);
}

// The zoom's buttons are the kit's icon buttons in push mode, each with
// the program's own icon family (the small and mini members at 1, 4 and 8
// bits); a click on one zooms, 'PLUS' never past 64 and 'MINS' never below
// 1, and leaves the button up.
TEST_F(MapPage, ZoomIconButtonsZoomByAClickWithinTheScales) {
  for (const CommandNumber kind : {kNewDNAPCR, kNewMultiplex}) {
    SCOPED_TRACE(kind);
    Open(kind);
    auto* plus = dynamic_cast<T3DIconButton*>(Sub("PLUS"));
    auto* minus = dynamic_cast<T3DIconButton*>(Sub("MINS"));
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(minus, nullptr);
    for (const auto& [button, family] : {std::pair{plus, 3110}, std::pair{minus, 3111}}) {
      EXPECT_EQ(button->GetMode(), kPushButtonMode);
      EXPECT_EQ(button->GetResourceID(), family);
      ASSERT_NE(button->GetSuite(), nullptr);
      for (const ResType member : {FourCharCode("ics#"), FourCharCode("ics4"), FourCharCode("ics8"),
                                   FourCharCode("icm#"), FourCharCode("icm4"), FourCharCode("icm8")})
        EXPECT_EQ(button->GetSuite()->members.count(member), 1u) << family << " " << member;
    }
    const struct {
      int32_t scale;
      T3DIconButton* button;
      int32_t after;
    } clicks[] = {{1, minus, 1}, {1, plus, 2}, {2, plus, 4}, {4, minus, 2}, {32, plus, 64}, {64, plus, 64}, {2, minus, 1}};
    for (const auto& c : clicks) {
      document->SetMapScale(c.scale);
      Click(c.button);
      EXPECT_EQ(document->GetMapScale(), c.after) << c.scale << (c.button == plus ? " +" : " -");
      EXPECT_EQ(Label(), std::to_string(c.after) + " X");
      EXPECT_FALSE(c.button->IsOn());
    }
  }
}

// Each printed page carries the feature map's band over its own stretch of
// the map and both scales: the recorder shows where each was placed (a
// view drawn on a page has its origin at minus its place). From the top of
// the printable area (half an inch in) come the page header, the band (the
// feature map's height and 5) and the pair map; on the page's picture the
// header's texts keep their ink and the Tm scale its top tick.
TEST_F(MapPage, PrintedPagesCarryTheirStretchOfTheFeatureMapAndBothScales) {
  Open(kNewDNAPCR);
  document->GetPCRResults()->SetShowGCPlot(true);
  document->GetPCRResults()->SetShowTmPlot(true);
  document->SetMapScale(2);
  TMapPrintHandler* printer = page->GetPrintHandler();
  ASSERT_NE(printer, nullptr);
  SetPrintDestination(config.File("pages"));
  StartCallRecorder();
  printer->Print();
  const std::vector<RecordedCall> calls = StopCallRecorder();
  const Rect in = printer->fPageInterior;
  const int32_t printableTop = printer->fPaperRect.top + 36;
  const int32_t band = in.top - page->GetFeatureMap()->GetFrame().Height() - 5;
  const std::vector<DrawnText>& header = printer->GetPort().GetTexts();
  ASSERT_GE(header.size(), 3u);
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ReadPNG(printer->GetPrintedPages()[0], &width, &height, &pixels));
  const auto at = [&](int32_t h, int32_t v) { return pixels[size_t(v) * size_t(width) + size_t(h)]; };
  for (size_t k = 0; k < 3; ++k) {
    const Rect& box = header[k].box;
    EXPECT_GE(box.top, printableTop) << header[k].text;
    EXPECT_LE(box.bottom, band) << header[k].text;
    int32_t ink = 0;
    for (int32_t v = box.top; v < box.bottom; ++v)
      for (int32_t h = box.left; h < box.right; ++h) ink += at(h, v) == 0x000000;
    EXPECT_GT(ink, 0) << header[k].text;
  }
  // The Tm scale's top tick (value 100, 10 below the band's top) left of
  // its axis at 25 - 3.
  EXPECT_EQ(at(in.left - 30 + 21, band + 10), 0xF20884u);
  const int32_t across = in.right - in.left, mapWidth = page->GetPairMap()->GetFrame().Width();
  const size_t pages = size_t((mapWidth + across - 1) / across);
  ASSERT_GT(pages, 1u);
  EXPECT_EQ(printer->GetPrintedPages().size(), pages);
  std::vector<std::vector<int32_t>> origins;
  for (const RecordedCall& c : calls)
    if (c.name == "SetOrigin") origins.push_back(c.args);
  const auto placed = [&](int32_t h, int32_t v) {
    return int32_t(std::count(origins.begin(), origins.end(), std::vector<int32_t>{-h, -v}));
  };
  for (size_t k = 0; k < pages; ++k) EXPECT_GE(placed(in.left - int32_t(k) * across, band), 1) << k;
  EXPECT_GE(placed(in.left - 30, band), int32_t(pages));       // the Tm scale
  EXPECT_GE(placed(in.right + 30 - 35, band), int32_t(pages));  // the %GC scale
}

// The Map page shown as a click on its tab shows it puts its pair map in
// the target chain, so that File > Page Setup, Print and Print One Copy
// reach the page's print handler and Print One Copy prints the maps.
TEST_F(MapPage, TheFileMenuPrintsTheMaps) {
  Open(kNewDNAPCR);
  app->SetupTheMenus();
  for (CommandNumber command : {cPageSetup, cPrint, cPrintOne})
    EXPECT_TRUE(GetMenuBar().IsEnabled(command)) << command;
  SetPrintDestination(config.File("pages"));
  ASSERT_NE(app->GetTarget(), nullptr);
  EXPECT_TRUE(app->GetTarget()->HandleMenuCommand(cPrintOne));
  EXPECT_FALSE(page->GetPrintHandler()->GetPrintedPages().empty());
}

// A dependent that records the changes it is told of.
class TChanges : public TObject {
 public:
  void DoUpdate(ChangeID change, TObject*, TObject*) override { seen.push_back(change); }
  std::vector<int32_t> seen;
};

// The multiplex page's pop-up lists the document's sequences with the shown
// one chosen; choosing that one again changes nothing.
TEST_F(MapPage, ChoosingTheShownSequenceAgainChangesNothing) {
  Open(kNewMultiplex);
  auto* design = dynamic_cast<TMultiplexPCRDocument*>(document);
  ASSERT_NE(design, nullptr);
  auto* popup = dynamic_cast<TPopup*>(Sub("FILE"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(int32_t(popup->GetItems().size()), design->GetSequenceCount());
  EXPECT_EQ(popup->GetCurrentItem(), design->GetCurrentSequence() + 1);
  TChanges changes;
  design->AddDependent(&changes);
  page->DoEvent(mPopupHit, popup, nullptr);
  design->RemoveDependent(&changes);
  EXPECT_EQ(std::count(changes.seen.begin(), changes.seen.end(), kResultsInvalidatedChange), 0);
  EXPECT_EQ(design->GetCurrentSequence(), 0);
}

// A multiplex design's feature map draws the sequence its pop-up names,
// and a choice in the pop-up draws another at once: the map spans that
// sequence's bases, its target is drawn, and another sequence's is not.
TEST_F(MapPage, TheMultiplexFeatureMapDrawsTheSequenceItsPopUpNames) {
  Open(kNewMultiplex);
  auto* design = dynamic_cast<TMultiplexPCRDocument*>(document);
  ASSERT_NE(design, nullptr);
  auto* popup = dynamic_cast<TPopup*>(Sub("FILE"));
  ASSERT_NE(popup, nullptr);
  TFeatureMapView* features = page->GetFeatureMap();
  const int32_t width = features->GetDrawObject()->GetWidth();
  // The first sequence as many bases as the map is wide, the second twice
  // as many with a target over its second quarter, the third half as many.
  CMultiplexPCRResults& results = design->MultiplexResults();
  const std::string bases(size_t(2 * width), 'A');
  results.SetSequenceText(bases.data(), width);
  CDNAObj* second = results.AddSequence();
  second->SetSequenceText(bases.data(), 2 * width);
  second->SetTarget(width / 2, width);
  results.AddSequence()->SetSequenceText(bases.data(), width / 2);
  design->SetCurrentSequence(0);
  const RGBColor& green = second->GetRequestAt(1)->GetTarget()->GetColor();
  const uint32_t targetColour = uint32_t(green.red >> 8) << 16 | uint32_t(green.green >> 8) << 8 | (green.blue >> 8);
  TWindow* window = page->GetWindow();
  // The pixels of the target's colour on the map, left and right of its
  // middle.
  const auto targetPixels = [&](int32_t from, int32_t to) {
    window->UpdateNow();
    const PixMap& pm = window->GetGrafPort()->portBits;
    const VPoint o = features->GetOffsetInWindow();
    int32_t n = 0;
    for (int32_t v = 0; v < features->GetFrame().Height(); ++v)
      for (int32_t h = from; h < to; ++h)
        n += (pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF) == targetColour;
    return n;
  };
  const struct {
    int16_t item;
    double pixelsPerBase;
    bool target;
  } choices[] = {{2, 0.5, true}, {3, 2.0, false}, {2, 0.5, true}, {1, 1.0, false}};
  for (const auto& c : choices) {
    popup->SetCurrentItem(c.item, false);
    page->DoEvent(mPopupHit, popup, nullptr);
    EXPECT_EQ(design->GetCurrentSequence(), c.item - 1);
    EXPECT_DOUBLE_EQ(features->GetDrawObject()->GetPixelsPerBase(), c.pixelsPerBase) << c.item;
    // The target spans the map's second quarter.
    EXPECT_EQ(targetPixels(width / 4 + 8, width / 2 - 8) > 0, c.target) << c.item;
    EXPECT_EQ(targetPixels(width / 2 + 16, width), 0) << c.item;
  }
}

// A click on the feature map over another pair selects it and tells the
// document's dependents, as a click on the pair map does: the band and the
// pair map's highlight move to the new pair on the window at once.
TEST_F(MapPage, AClickOnTheFeatureMapMovesTheBandAndThePairMapsHighlight) {
  Open(kNewDNAPCR);
  CPCRResults* results = document->GetPCRResults();
  // As many bases as the feature map draws pixels (626 at the page's
  // description size, more in a window that has room for more): a pixel a
  // base.
  const int32_t drawn = page->GetFeatureMap()->GetDrawObject()->GetWidth();
  ASSERT_GE(drawn, 626);
  const std::string bases = std::string(size_t(drawn / 2), 'A') + std::string(size_t(drawn - drawn / 2), 'G');
  results->SetSequenceText(bases.data(), int32_t(bases.size()));
  results->AddPair(kind_kit::WithFigures(new CPrimerPair(kind_kit::Oligo(11, 30), kind_kit::Oligo(101, 120), nullptr), 1.0));
  results->AddPair(kind_kit::WithFigures(new CPrimerPair(kind_kit::Oligo(401, 420), kind_kit::Oligo(581, 600), nullptr), 2.0));
  results->RebuildRows();
  results->SetStatus(CStatus::eDoneCalculating);
  results->SelectPair(1);
  document->Changed(kResultsInvalidatedChange, document);
  TWindow* window = page->GetWindow();
  window->UpdateNow();
  TFeatureMapView* features = page->GetFeatureMap();
  TPPMapView* pairs = page->GetPairMap();
  ASSERT_EQ(features->GetDrawObject()->GetPixelsPerBase(), 1.0);
  const VRect before = pairs->GetDrawObject()->GetSelectionRect();
  const auto pixel = [&](TView* view, int32_t v, int32_t h) {
    const PixMap& pm = window->GetGrafPort()->portBits;
    const VPoint o = view->GetOffsetInWindow();
    return pm.baseAddr[size_t(o.v + v) * size_t(pm.rowWords) + size_t(o.h + h)] & 0xFFFFFF;
  };
  const uint32_t white = 0xFFFFFF, highlighted = pixel(features, 50, 60);
  ASSERT_NE(highlighted, white);
  TChanges changes;
  document->AddDependent(&changes);
  features->DoMouseCommand(VPoint{50, 500}, EventRecord{});
  document->RemoveDependent(&changes);
  window->UpdateNow();
  EXPECT_EQ(results->GetSelectedPairIndex(), 2);
  EXPECT_EQ(std::count(changes.seen.begin(), changes.seen.end(), kSelectedPairChange), 1);
  EXPECT_EQ(pixel(features, 50, 500), highlighted);
  EXPECT_EQ(pixel(features, 50, 60), white);
  const VRect after = pairs->GetDrawObject()->GetSelectionRect();
  EXPECT_NE(after.top, before.top);
  EXPECT_EQ(pixel(pairs, after.top + 1, 500), highlighted);
  EXPECT_EQ(pixel(pairs, before.top + 1, 60), white);
}

TEST_F(MapPage, StatusTextsByCalculationStatus) {
  Open(kNewDNAPCR);
  CPCRResults* results = document->GetPCRResults();
  results->SetStatus(CStatus::eNotReady);
  EXPECT_EQ(MapStatusText(*document),
            "You need a DNA sequence for primers to be found.  Return to the Sequence page to enter one.");
  results->SetStatus(CStatus::eWaiting);
  EXPECT_EQ(MapStatusText(*document), "Waiting");
  results->SetStatus(CStatus::eDoneCalculating);
  EXPECT_EQ(MapStatusText(*document),
            "No Acceptable Primer Pairs Found.  To determine why the search failed, return to the 'Primers' view.");
  results->SetStatus(7);
  EXPECT_EQ(MapStatusText(*document), "");
}

}  // namespace
