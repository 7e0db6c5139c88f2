// The floating primer data windows and the secondary-structure window.
//
// One data window per family of assay kinds, made once at start-up and
// shared by the documents of those kinds; a document registers with its
// window while its primer list is in front and the window's content view
// then shows the numbers of the document's selected pair (or probe set,
// nested set, sequencing primer, multiplex set), refilled whenever the
// document announces that its pairs (2001) or its selection (2003)
// changed. The windows are entries of the floating-window manager:
//
//   entry  window                     template  content ('PANL' / 'STRC')
//   3      TPPInfoWindow              2015      TPrimerPairInfoView
//   5      TNestedPCRPPInfoWindow     2017      TNestedPCRPPInfoView
//   6      TSequencingPInfoWindow     2018      TSequencingPInfoView
//   7      TTaqManPPInfoWindow        2016      TTaqManPPInfoView
//   8      TTaqManMGBPPInfoWindow     2021      TTaqManMGBPPInfoView
//   9      TMultiplexInfoWindow       2019      TMultiplexInfoView
//   16     TSecondaryStructureWindow  13000     TSecondaryStructureView
//
// Closing one of them by its close box marks its entry closed by the user:
// the window stays hidden (it lives as long as the program) until its menu
// command shows it again.
//
// Registration accepts assay documents only: anything else is reported
// with the view's debugger message and not registered, so the fields stay
// empty instead of the view calling document operations on an object that
// is none.
#pragma once

#include "converter/documents/FloatingWindows.h"
#include "platform/classlib/TGridView.h"

#include <memory>

class CPCRResults;
class CStructureDrawBase;
class TOVDocument;
class TStaticText;

// ---- the windows --------------------------------------------------------------------------

// The close box (the close command) of an information window: its entry is
// marked closed by the user and the window hidden.
bool CloseInfoWindowByUser(TWindow* window, int16_t entry, CommandNumber command);

#define AMPLI_INFO_WINDOW(Class, Entry)                                          \
  class Class : public TQVFloatWindow {                                          \
    CL_DECLARE_CLASS(Class, TQVFloatWindow)                                      \
                                                                                 \
   public:                                                                       \
    static constexpr int16_t kEntry = Entry;                                     \
    Class() = default;                                                           \
    ~Class() override;                                                           \
    bool DoMenuCommand(CommandNumber command) override {                         \
      return CloseInfoWindowByUser(this, kEntry, command) || Inherited::DoMenuCommand(command); \
    }                                                                            \
  };

AMPLI_INFO_WINDOW(TPPInfoWindow, 3)
AMPLI_INFO_WINDOW(TNestedPCRPPInfoWindow, 5)
AMPLI_INFO_WINDOW(TSequencingPInfoWindow, 6)
AMPLI_INFO_WINDOW(TTaqManPPInfoWindow, 7)
AMPLI_INFO_WINDOW(TTaqManMGBPPInfoWindow, 8)
AMPLI_INFO_WINDOW(TMultiplexInfoWindow, 9)
#undef AMPLI_INFO_WINDOW

// The structure window: its grow region is the square of 16 pixels at its
// content's bottom-right corner, where colour icon 3000 is drawn.
class TSecondaryStructureWindow : public TQVFloatWindow {
  CL_DECLARE_CLASS(TSecondaryStructureWindow, TQVFloatWindow)

 public:
  static constexpr int16_t kEntry = 16;
  static constexpr int16_t kGrowIconID = 3000;
  TSecondaryStructureWindow() = default;
  ~TSecondaryStructureWindow() override;
  bool DoMenuCommand(CommandNumber command) override;
  // The scroll bar steers the scroller of the structures.
  void DoPostCreate(TDocument* document) override;
  // The scroller and its bar follow the window's size; the structures'
  // view is measured again.
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;

  // The window part under a point of the window's content (window
  // coordinates) as the Window Manager names it: inGrow within 16 pixels
  // of the bottom-right corner, else inContent.
  int16_t FindPart(Point where) const;
  // A press in the grow region grows the window; others go to the views.
  void HandleContentClick(Point where, const EventRecord& event) override;
  // The window's own area (the corner beside the scroll bar): the grow box.
  void Draw(const VRect& area) override;
  // Colour icon 3000 in the 15 x 15 square at the content's bottom-right
  // corner, drawn only inside the current clip, which is then restored.
  void DrawGrowIcon();

  bool fHasGrowBox = true;
};

// ---- the data views -----------------------------------------------------------------------

// A static text of a data view and what it shows: the text of the selected
// entry of the results.
using FieldFiller = void (*)(CPCRResults& results, int32_t entry, StringPtr out);
struct InfoField {
  IDType id;
  FieldFiller fill;
};

// What the registration of a data view shares: the registered document,
// the dependency on it and the fields it fills.
class CInfoRegistration {
 public:
  // Registers or unregisters `item` for `view`; an item that is no assay
  // document gets `message` as a debugger message and is not registered.
  void Register(TView* view, TObject* item, bool registering, const char* message);
  TOVDocument* GetDocument() const { return fDocument; }
  // The registered document as the floating-window manager knows it.
  TObject* GetItem() const;
  // The document's results, or null without a document or results.
  CPCRResults* GetResults() const;
  // The selected entry of the results (0 for none or without results).
  int32_t GetSelectedEntry() const;
  // Sets each field's text from the selected entry, or empties them all.
  static void FillFields(TView* view, const std::vector<InfoField>& fields, CPCRResults* results, int32_t entry,
                         bool redraw);

 private:
  TOVDocument* fDocument = nullptr;
};

class TParentInfoView : public TFloatingView {
  CL_DECLARE_CLASS(TParentInfoView, TFloatingView)

 public:
  TParentInfoView() = default;
  void RegisterItem(TObject* item, bool registering) override;
  // 2001 and 2003 refill the fields with redrawing.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // Fills the fields from the registered document's selected entry, every
  // field empty without a document, results or selection.
  virtual void UpdateFields(bool redraw);
  TOVDocument* GetRegisteredDocument() const { return fRegistration.GetDocument(); }
  TObject* GetRegisteredItem() const override { return fRegistration.GetItem(); }

 protected:
  // The frame adjustment at registration; nothing for the data views.
  virtual void AdjustFrame() {}
  // The fields of the view's kind.
  virtual const std::vector<InfoField>& Fields() const;
  CInfoRegistration fRegistration;
};

// The forward primer: 'PRM5', 'TM5 ', 'GC5 ', 'STR5', 'LEN5'.
class TPrimerInfoView : public TParentInfoView {
  CL_DECLARE_CLASS(TPrimerInfoView, TParentInfoView)

 public:
  TPrimerInfoView() = default;

 protected:
  const std::vector<InfoField>& Fields() const override;
};

// The pair: the forward fields, the reverse ones ('PRM3', 'TM3 ', 'GC3 ',
// 'STR3', 'LEN3') and the amplicon's ('TMA ', 'GCA ', 'LENA', 'TAA ').
class TPrimerPairInfoView : public TPrimerInfoView {
  CL_DECLARE_CLASS(TPrimerPairInfoView, TPrimerInfoView)

 public:
  TPrimerPairInfoView() = default;

 protected:
  const std::vector<InfoField>& Fields() const override;
};

// The outer pair as above, then the inner pair ('PRMF' ... 'TAAI').
class TNestedPCRPPInfoView : public TPrimerPairInfoView {
  CL_DECLARE_CLASS(TNestedPCRPPInfoView, TPrimerPairInfoView)

 public:
  TNestedPCRPPInfoView() = default;

 protected:
  const std::vector<InfoField>& Fields() const override;
};

// The entry's one primer, forward or reverse, in the five primer fields,
// and 'DIR ': "Forward Primer", "Reverse Primer", "No Primer" without one.
class TSequencingPInfoView : public TPrimerInfoView {
  CL_DECLARE_CLASS(TSequencingPInfoView, TPrimerInfoView)

 public:
  TSequencingPInfoView() = default;
  void UpdateFields(bool redraw) override;

 protected:
  const std::vector<InfoField>& Fields() const override;
};

// The probe set: forward and reverse primers and the probe ('TAQ ', 'TMT ',
// 'GCT ', 'STRT', 'LENT'). A view of its own (no TParentInfoView) with the
// same registration and change handling under its own message.
class TTaqManPPInfoView : public TFloatingView {
  CL_DECLARE_CLASS(TTaqManPPInfoView, TFloatingView)

 public:
  TTaqManPPInfoView() = default;
  void RegisterItem(TObject* item, bool registering) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  virtual void UpdateFields(bool redraw);
  TOVDocument* GetRegisteredDocument() const { return fRegistration.GetDocument(); }
  TObject* GetRegisteredItem() const override { return fRegistration.GetItem(); }

 protected:
  virtual const char* RegistrationMessage() const;
  CInfoRegistration fRegistration;
};

class TTaqManMGBPPInfoView : public TFloatingView {
  CL_DECLARE_CLASS(TTaqManMGBPPInfoView, TFloatingView)

 public:
  TTaqManMGBPPInfoView() = default;
  void RegisterItem(TObject* item, bool registering) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  virtual void UpdateFields(bool redraw);
  TOVDocument* GetRegisteredDocument() const { return fRegistration.GetDocument(); }
  TObject* GetRegisteredItem() const override { return fRegistration.GetItem(); }

 private:
  CInfoRegistration fRegistration;
};

// ---- the multiplex view -------------------------------------------------------------------

// One row of six centred headings: "Amp#", "F Start", "F Tm", "R Start",
// "R Tm", "Amp Len".
class TMultiInfoHeaderView : public TTextGridView {
  CL_DECLARE_CLASS(TMultiInfoHeaderView, TTextGridView)

 public:
  TMultiInfoHeaderView() = default;
  void DoPostCreate(TDocument* document) override;
  void GetCellText(GridCell cell, std::string& text) override;
  void DrawCell(GridCell cell, const VRect& rect) override;
};

// One 16-pixel row per amplicon of the selected set, right-aligned: the
// amplicon's number, then its forward start and Tm, reverse primer's 5'
// position and Tm and amplicon length. Every cell is empty without a
// registered document, results or selected set.
class TMultiInfoGridView : public TTextGridView {
  CL_DECLARE_CLASS(TMultiInfoGridView, TTextGridView)

 public:
  static constexpr int16_t kRowHeight = 16;
  TMultiInfoGridView() = default;
  void DoPostCreate(TDocument* document) override;
  void GetCellText(GridCell cell, std::string& text) override;
  void DrawCell(GridCell cell, const VRect& rect) override;
  // Rows added or removed at the end to match the amplicons, the scroller
  // adjusted, the grid redrawn when asked.
  void Refresh(bool redraw);

  TView* fPanel = nullptr;  // the window's 'PANL'
};

class TMultiplexInfoView : public TParentInfoView {
  CL_DECLARE_CLASS(TMultiplexInfoView, TParentInfoView)

 public:
  TMultiplexInfoView() = default;
  // Ties the heading's scroller to the grid's, horizontally only.
  void DoPostCreate(TDocument* document) override;
  void UpdateFields(bool redraw) override;
  TMultiInfoGridView* GetGrid() const { return fGrid; }

 private:
  TMultiInfoGridView* fGrid = nullptr;
};

// ---- the structure view -------------------------------------------------------------------

class TSecondaryStructureView : public TParentInfoView {
  CL_DECLARE_CLASS(TSecondaryStructureView, TParentInfoView)

 public:
  TSecondaryStructureView();
  ~TSecondaryStructureView() override;
  TSecondaryStructureView(const TSecondaryStructureView&) = delete;
  TSecondaryStructureView& operator=(const TSecondaryStructureView&) = delete;

  // Takes the drawing (the previous one is freed) and adjusts the frame.
  void SetDrawObject(CStructureDrawBase* drawing);
  CStructureDrawBase* GetDrawObject() const { return fDrawObject.get(); }
  // The frame as made, its bottom the drawing's height with a document
  // and a drawing; then at least as large as the superview each way.
  VRect GetMinimumFrame() const;
  void Draw(const VRect& area) override;
  // Redraws the whole view when asked.
  void UpdateFields(bool redraw) override;
  // Measures the view again (its superview changed size).
  void UpdateFrame();

 protected:
  void AdjustFrame() override;

 private:
  std::unique_ptr<CStructureDrawBase> fDrawObject;
};

// ---- start-up -----------------------------------------------------------------------------

// Each makes its window from its template with no document, places it
// (bottom-aligned; the structure window bottom- and right-aligned; the
// nested window by its own bottom alignment), empties its fields and
// stores it as its entry; the structure window's entry starts closed by
// the user. A missing template or content view fails.
void CreatePrimerPairInfoWindow();
void CreateTaqManInfoWindow();
void CreateTaqManMGBInfoWindow();
void CreateNestedPCRInfoWindow();
void CreateSequencingPrimerInfoWindow();
void CreateMultiplexInfoWindow();
void CreateSecondaryStructureWindow();

// The kind's structure drawing for a document type (1 DNA PCR ... 9
// sequencing primers), for the view and the results.
CStructureDrawBase* MakeKindStructureDrawing(int16_t documentType, TView* view, CPCRResults* results);

// Offers the classes and the start-up step of the windows above.
void OfferInfoWindowClasses();
