// The interim results windows: after a search, how many candidates each
// test of the engine passed, read from the results' 88-byte statistics
// record (every counter a 32-bit integer at its byte offset). One window
// per family of assay kinds, made at start-up and hidden until the user
// asks for it:
//
//   entry  template  kinds
//   10     12000     DNA PCR, RT-PCR, allele-specific PCR
//   11     12001     sequencing primers, cycle sequencing
//   14     12002     nested PCR
//   12     12003     TaqMan
//   15     12004     multiplex PCR (a pop-up chooses the amplicon)
//   13     12005     TaqMan MGB
//
// A document registers with its kind's window while its primer list is in
// front; the counters show once its search is done (change 2001 refreshes
// them), every field is empty before.
#pragma once

#include "converter/documents/FloatingWindows.h"
#include "converter/notebook/InfoWindows.h"

struct CSearchStatistics;
class TPopup;

class TInterimResultsWindow : public TFloatWindow {
  CL_DECLARE_CLASS(TInterimResultsWindow, TFloatWindow)

 public:
  TInterimResultsWindow() = default;
  ~TInterimResultsWindow() override;
  // The close box: the entry is marked closed by the user and the window
  // hidden.
  bool DoMenuCommand(CommandNumber command) override;
  // Showing and hiding keep the place the user moved the window to. A
  // window outside the floating layer is highlighted with its state, and
  // when shown comes in front of the document windows (never of dialogs or
  // floating windows) that lie before it.
  void Show(bool state, bool redraw) override;

  int16_t fFloatingId = -1;
};

// A counter field: its identifier and the counter's byte offset in the
// statistics record.
struct CounterField {
  IDType id;
  int32_t offset;
};

class TPrimerSearchSummaryView : public TFloatingView {
  CL_DECLARE_CLASS(TPrimerSearchSummaryView, TFloatingView)

 public:
  TPrimerSearchSummaryView() = default;
  // Fills the fields (empty) once the views stand.
  void DoPostCreate(TDocument* document) override;
  void RegisterItem(TObject* item, bool registering) override;
  // 2001 refreshes; 2003 does not.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // The counters of the registered document's statistics as decimal
  // numbers once its search is done; every field empty otherwise.
  virtual void UpdateFields(bool redraw);
  TOVDocument* GetRegisteredDocument() const { return fRegistration.GetDocument(); }
  TObject* GetRegisteredItem() const override { return fRegistration.GetItem(); }

  // The fifteen counters every summary shows.
  static const std::vector<CounterField>& BaseCounters();

 protected:
  // The counters of the view's kind.
  virtual const std::vector<CounterField>& Counters() const { return BaseCounters(); }
  // The statistics shown, or null when the fields stay empty.
  virtual const CSearchStatistics* ShownStatistics();
  CInfoRegistration fRegistration;
};

// Also 'TOTN' (68) and 'NSTF' (72).
class TNestedSearchSummaryView : public TPrimerSearchSummaryView {
  CL_DECLARE_CLASS(TNestedSearchSummaryView, TPrimerSearchSummaryView)

 public:
  TNestedSearchSummaryView() = default;

 protected:
  const std::vector<CounterField>& Counters() const override;
};

// Also 'TOTT' (76), 'TAQS' (80) and 'TAQT' (84).
class TTaqManSearchSummaryView : public TPrimerSearchSummaryView {
  CL_DECLARE_CLASS(TTaqManSearchSummaryView, TPrimerSearchSummaryView)

 public:
  TTaqManSearchSummaryView() = default;

 protected:
  const std::vector<CounterField>& Counters() const override;
};

// The fifteen counters of one amplicon, chosen in the pop-up 'AMPL'
// ("Amplicon #1" ...). The pop-up is rebuilt when the number of amplicons
// changes, item 1 current; an amplicon index outside the results gives
// empty fields.
class TMultiplexSearchSummaryView : public TPrimerSearchSummaryView {
  CL_DECLARE_CLASS(TMultiplexSearchSummaryView, TPrimerSearchSummaryView)

 public:
  TMultiplexSearchSummaryView() = default;
  void UpdateFields(bool redraw) override;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  int16_t GetAmpliconIndex() const { return fAmpliconIndex; }

 protected:
  const CSearchStatistics* ShownStatistics() override;

 private:
  void RebuildPopup(bool redraw);
  int16_t fAmpliconIndex = 0;
};

// Registers the four summary view classes, then makes the six windows in
// the order 12000, 12001, 12002, 12003, 12005, 12004, each hidden and
// closed by the user, placed right-aligned. A missing template or content
// view 'view' fails.
void CreateSearchSummaryWindows();

// Offers the window class and the start-up step above.
void OfferInterimWindowClasses();
