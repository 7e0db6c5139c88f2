// The Map page of a design document's notebook: the feature map with its
// Tm and %GC scales on top, the primer-pair map below it, a zoom control,
// three check boxes (optimal pairs only, the Tm curve, the %GC curve) and
// the document's status line kept current. Multiplex documents add a
// pop-up of their sequences ('FILE') that chooses the one shown.
//
//   TNotebookBaseView
//    └ TMapView               'FEAT' 'PMAP' 'SCAL' 'TMPT' 'GCPT' 'STAT'
//       │                     'OPT ' 'Tm  ' 'GC  ', and 'HELP' (hidden),
//       │                     'SCRL' (the pair map's scroller) with its
//       │                     bars 'scrl' and 'scrh', 'FSCR' (the feature
//       │                     map's, tied to 'SCRL' sideways)
//       └ TMultiplexMapView   'FILE'
//   TView
//    ├ TFeatureMapView, TTmAxisView, TGCAxisView, TPPMapView: each owns its
//    │  drawing object (FeatureMap.h, PairMap.h)
//    └ TScaleControl          'PLUS', 'MINS' (icon buttons), 'LABL'
//                             ("4 X"); a click on it pops up menu 3001
//                             (item k: 2^(k - 1) X)
//
// Every view here is a dependent of the document and follows its changes
// by number (OVDocument.h and PairMapMaker.h): 2000 results invalidated,
// 2001 pair list, 2003 selected pair, 2004 features, 2005 a curve
// switched, 2009 map scale, 2017 sort, 2022 search progress.
#pragma once

#include "converter/documents/FloatingWindows.h"
#include "converter/drawing/FeatureMap.h"
#include "converter/drawing/PairMap.h"
#include "converter/notebook/NotebookView.h"

#include <memory>
#include <string>

class TDNAPCRDocument;
class TScroller;

// The map scales the zoom offers: 1, 2, 4, ... 64.
constexpr int32_t kLargestMapScale = 64;
constexpr int16_t kMapScaleMenuID = 3001;

// The status line's text for a document's calculation status and its
// entries (UpdateStatusText).
std::string MapStatusText(TDNAPCRDocument& document);

class TFeatureMapView : public TView {
  CL_DECLARE_CLASS(TFeatureMapView, TView)

 public:
  TFeatureMapView() = default;
  void DoPostCreate(TDocument* document) override;
  // Width: the enclosing scroller's times the map scale.
  void ComputeFrame();
  void Draw(const VRect& area) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  void Activate(bool entering) override;
  void UpdateHighlight();
  void Refresh();
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  CFeatureMapDrawObj* GetDrawObject() const { return fDrawObject.get(); }

 private:
  std::unique_ptr<CFeatureMapDrawObj> fDrawObject;
};

// A scale beside the feature map: its drawing made with the document's
// sequence and parameters and the view's size, which it keeps.
class TProfileAxisView : public TView {
  CL_DECLARE_CLASS(TProfileAxisView, TView)

 public:
  TProfileAxisView() = default;
  void DoPostCreate(TDocument* document) override;
  void Draw(const VRect& area) override;

 protected:
  virtual CProfileAxisDrawObj* MakeDrawObject(CPCRResults*, const CPCRParams*) { return nullptr; }

 private:
  std::unique_ptr<CProfileAxisDrawObj> fDrawObject;
};

class TTmAxisView : public TProfileAxisView {
  CL_DECLARE_CLASS(TTmAxisView, TProfileAxisView)

 public:
  TTmAxisView() = default;

 protected:
  CProfileAxisDrawObj* MakeDrawObject(CPCRResults* results, const CPCRParams* params) override {
    return new CTmAxisDrawObj(this, results, params);
  }
};

class TGCAxisView : public TProfileAxisView {
  CL_DECLARE_CLASS(TGCAxisView, TProfileAxisView)

 public:
  TGCAxisView() = default;

 protected:
  CProfileAxisDrawObj* MakeDrawObject(CPCRResults* results, const CPCRParams* params) override {
    return new CGCAxisDrawObj(this, results, params);
  }
};

class TPPMapView : public TView {
  CL_DECLARE_CLASS(TPPMapView, TView)

 public:
  TPPMapView() = default;
  void DoPostCreate(TDocument* document) override;
  // Width: the enclosing scroller's times the map scale; height: what the
  // rows need. The scroller's limits follow.
  void ComputeFrame();
  // Drawn only once the search is done.
  void Draw(const VRect& area) override;
  // Selects the row's pair and, on a label, sorts by its column (again:
  // reverses the order) in one click.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  void Activate(bool entering) override;
  void UpdateHighlight();
  // Shows at least min(100, its width) pixels of the selected pair and one
  // row.
  void ScrollToSelection(bool redraw);
  void Refresh(bool redraw);
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  CPPMapDrawObj* GetDrawObject() const { return fDrawObject.get(); }

 private:
  std::unique_ptr<CPPMapDrawObj> fDrawObject;
};

class TScaleControl : public TView {
  CL_DECLARE_CLASS(TScaleControl, TView)

 public:
  TScaleControl() = default;
  void DoPostCreate(TDocument* document) override;
  // 'PLUS' zooms in, 'MINS' out.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  void ZoomIn();
  void ZoomOut();
  // Menu 3001 at the click with the current scale marked; the chosen item
  // k gives 2^(k - 1); no choice keeps the scale.
  void ChooseScale(const VPoint& where);
  void UpdateLabel(bool redraw);
  void Refresh() { UpdateLabel(true); }

 private:
  int32_t GetScale() const;
  void SetScale(int32_t scale);
};

// Prints the pair map, each page with the feature map's band over the same
// stretch of the map above it, the Tm scale at its left and the %GC scale
// at its right. From the top of the printable area (the paper less the
// standard margins) a page holds the header line, the band (the feature
// map's height and 5) and then the pair map; the page area leaves 30
// pixels at each side for the scales.
class TMapPrintHandler : public TKTWStdPrintHandler {
  CL_DECLARE_CLASS(TMapPrintHandler, TKTWStdPrintHandler)

 public:
  TMapPrintHandler() = default;
  void IMapPrintHandler(TDocument* document, TPPMapView* pairMap, TFeatureMapView* featureMap, TView* tmScale,
                        TView* gcScale);
  void SetPrintMargins();
  // The margins again, then the pages.
  void Print() override;
  void DrawPageHeader() override;

 private:
  // Set by SetPrintMargins (page coordinates): the printable area, the
  // header's baseline and the band's top.
  Rect fPrintable{};
  int16_t fHeaderBaseline = 0;
  int16_t fBandTop = 0;
  TFeatureMapView* fFeatureMap = nullptr;
  TView* fTmScale = nullptr;
  TView* fGCScale = nullptr;
};

class TMapView : public TNotebookBaseView {
  CL_DECLARE_CLASS(TMapView, TNotebookBaseView)

 public:
  TMapView() = default;
  ~TMapView() override;
  void DoPostCreate(TDocument* document) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  void UpdateStatusText();
  void UpdateCheckBoxes(bool redraw);
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void Activate(bool entering) override;
  void DoSetupMenus() override;
  // The pair map, when the page is shown with a target: the page's menu
  // set-up and its print handler (a behaviour of the pair map) are then in
  // the target chain, which reaches no view of the page otherwise.
  TView* GetFirstTargetView() override;
  // The page grown or shrunk with its window: the zoom, the switches, the
  // status text and the horizontal bar keep their distance from its
  // bottom, the %GC scale and the vertical bar from its right edge; the
  // maps take their scrollers' new widths.
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;
  void RedrawAxes();

  TFeatureMapView* GetFeatureMap() const { return fFeatureMap; }
  TPPMapView* GetPairMap() const { return fPairMap; }
  TScaleControl* GetScaleControl() const { return fScale; }
  TMapPrintHandler* GetPrintHandler() const { return fPrintHandler; }

 protected:
  TDNAPCRDocument* Document() const;

  TFeatureMapView* fFeatureMap = nullptr;
  TPPMapView* fPairMap = nullptr;
  TScaleControl* fScale = nullptr;
  TView* fTmAxis = nullptr;
  TView* fGCAxis = nullptr;
  TView* fStatus = nullptr;
  TView* fOptimal = nullptr;
  TView* fTm = nullptr;
  TView* fGC = nullptr;
  TMapPrintHandler* fPrintHandler = nullptr;  // a behaviour of the pair map, which owns it
};

class TMultiplexMapView : public TMapView {
  CL_DECLARE_CLASS(TMultiplexMapView, TMapView)

 public:
  TMultiplexMapView() = default;
  void DoPostCreate(TDocument* document) override;
  // The document's sequences, the shown one chosen.
  void FillSequenceMenu(bool redraw);
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;

 private:
  TView* fSequences = nullptr;
};

// The start-up step: the Map pages' view classes and the document types'
// pair map makers (OfferMapViewClasses offers it).
void RegisterMapViewClasses();
