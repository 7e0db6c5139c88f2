// The preferences dialog's views (view description 10000 and its pages):
// a pop-up of the ten pages, the defaults button and the page container
// 'BASE', in which the page of the chosen kind is made from its own view
// description. Each page shows the working copy of its kind (or the stock
// copy) that the dialog's CPreferenceEditor keeps; leaving a page stores
// its fields into that copy, and only OK hands the copies to the
// preference document (PreferencesDialog.h).
//
//   TDialogView
//    └ TPreferencesView
//   TValidatingView
//    └ TPCRPreferencesViewGrandParent   loads and stores its fields
//       ├ TPCRPreferencesViewParent       the primer settings
//       │  ├ TDNAPCRPreferencesView        + the pair and amplicon settings
//       │  │  ├ TMultiplexPreferencesView  + 3' end, spacing, Tm difference
//       │  │  ├ TAlleleSpecificPreferencesView + discrimination window
//       │  │  └ TTaqManPreferencesView     + probe Tm offset, 'NO G'
//       │  └ TSequencingPrimerPreferencesView + distances from the end
//       └ TStockPreferenceView             the stock solutions
#pragma once

#include "converter/documents/PreferencesDialog.h"
#include "converter/notebook/EntryFields.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TDialogView.h"

#include <memory>

class TPreferencesView;

// The string list whose item 20 the parameter pages show in 'st15'.
constexpr int16_t kPreferenceTextsID = 5004;
constexpr int16_t kPreferencesWindowViewID = 10000;

class TPCRPreferencesViewGrandParent : public TValidatingView {
  CL_DECLARE_CLASS(TPCRPreferencesViewGrandParent, TValidatingView)

 public:
  TPCRPreferencesViewGrandParent() = default;
  // The parameter set's rule for a field, against the others as the page
  // shows them (0 valid, 2 too small, 3 too large), and its message, which
  // names the bound.
  int16_t ValidateField(TView* field) override;
  std::string FieldMessage(TView* field, int16_t code) override;
  // Keeps the working copy (null: the stock page) and the owner, then
  // shows the copy.
  void SetRecord(CPCRParamRecord* record, TPreferencesView* owner);
  // Every field of the page into the copy (and the owner's extras).
  void StoreFields();
  // The copy into every field.
  void LoadFields(bool redraw);
  TView* GetFirstField();
  // Leaving the page stores its fields while the owner commits.
  void Activate(bool entering) override;

 private:
  // The working copy with the page's number fields as they read now.
  CPCRParamRecord RecordAsShown();
  CPCRParamRecord* fRecord = nullptr;
  TPreferencesView* fOwner = nullptr;
};

class TPCRPreferencesViewParent : public TPCRPreferencesViewGrandParent {
  CL_DECLARE_CLASS(TPCRPreferencesViewParent, TPCRPreferencesViewGrandParent)

 public:
  TPCRPreferencesViewParent() = default;
};

class TDNAPCRPreferencesView : public TPCRPreferencesViewParent {
  CL_DECLARE_CLASS(TDNAPCRPreferencesView, TPCRPreferencesViewParent)

 public:
  TDNAPCRPreferencesView() = default;
};

class TSequencingPrimerPreferencesView : public TPCRPreferencesViewParent {
  CL_DECLARE_CLASS(TSequencingPrimerPreferencesView, TPCRPreferencesViewParent)

 public:
  TSequencingPrimerPreferencesView() = default;
};

class TMultiplexPreferencesView : public TDNAPCRPreferencesView {
  CL_DECLARE_CLASS(TMultiplexPreferencesView, TDNAPCRPreferencesView)

 public:
  TMultiplexPreferencesView() = default;
  // The multiplex settings' fields take what a stored design holds, as on
  // a multiplex design's Params page (kMultiplexSettingRanges).
  void DoPostCreate(TDocument* document) override;
};

class TAlleleSpecificPreferencesView : public TDNAPCRPreferencesView {
  CL_DECLARE_CLASS(TAlleleSpecificPreferencesView, TDNAPCRPreferencesView)

 public:
  TAlleleSpecificPreferencesView() = default;
};

class TTaqManPreferencesView : public TDNAPCRPreferencesView {
  CL_DECLARE_CLASS(TTaqManPreferencesView, TDNAPCRPreferencesView)

 public:
  TTaqManPreferencesView() = default;
};

class TStockPreferenceView : public TPCRPreferencesViewGrandParent {
  CL_DECLARE_CLASS(TStockPreferenceView, TPCRPreferencesViewGrandParent)

 public:
  TStockPreferenceView() = default;
};

class TPreferencesView : public TDialogView {
  CL_DECLARE_CLASS(TPreferencesView, TDialogView)

 public:
  TPreferencesView() = default;
  // The page pop-up, the defaults button, the page container and the
  // working state copied from the preference document.
  void DoPostCreate(TDocument* document) override;
  // The page of the kind of the last document made.
  void ShowInitialPage();
  // The run starts in the first field of the page shown.
  IDType GetFirstTargetView() override;
  // A page chosen in the pop-up, or the defaults button.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // Makes the page of a pop-up item current (its working copy made the
  // first time) and builds it inside 'BASE'.
  void ShowPage(int16_t item);
  void RestoreDefaults();
  // Before OK stores anything: the field being typed in passes its own
  // check and the page's, then every working copy the parameter set's
  // rule; a refusal shows the validation alert with the field selected
  // (on its page) and answers false.
  bool CheckBeforeAccept();
  // OK: the page shown stores its fields, then every working copy goes to
  // the document; false (and nothing stored) while CheckBeforeAccept
  // refuses. Cancel: the copies go, page 1 is shown again.
  bool AcceptChanges();
  void DiscardChanges();

  CPreferenceEditor* GetEditor() const { return fEditor.get(); }
  TPCRPreferencesViewGrandParent* GetCurrentPage() const { return fCurrentPage; }
  int16_t GetCurrentKind() const { return fEditor ? fEditor->GetCurrentPage() : 0; }
  bool fCommitOnDeactivate = true;

 private:
  void InstallPage(int16_t viewID);
  void RemovePage();
  // The field being typed in on the page, checked with the validation
  // alert; true when there is none or it passes.
  bool CheckFieldInEdit();
  // Makes a field of the current page the target with its text selected.
  void SelectField(TView* field);
  TControl* fDefaultsButton = nullptr;
  TPopup* fPagePopup = nullptr;
  TView* fBase = nullptr;
  TPCRPreferencesViewGrandParent* fCurrentPage = nullptr;
  std::unique_ptr<CPreferenceEditor> fEditor;
};

// The page titles of the pop-up, in item order.
const std::vector<std::string>& PreferencePageTitles();

// The window of a preference document's dialog whose view 'dlog' passes
// `isDialog`: the one made before, or a new one from its view description
// (closing it never closes the document); fails when the description
// makes no such window.
TWindow* KeptDialogWindow(TOVPreferenceDocument* document, int16_t viewID, bool (*isDialog)(TView*));

// Takes a dialog's page out of its container and frees it: the window's
// target leaves the page first (unless the window or `owner` holds it).
void DiscardDialogPage(TView* owner, TView* container, TView* page);

// The dialog's start-up registration: the page and dialog classes, and
// the dialog procedure the preference documents pose through.
void RegisterPreferenceViews();
// The dialog of a preference document: made once and kept, shown at the
// page of the last document's kind, posed modally; OK accepts (the
// drawn dialog stays open while its check refuses), anything else
// discards, and so does an OK whose check refused (a scripted answer).
// Answers the dismissing item, cancel for a refused OK.
IDType ShowPreferencesDialog(TOVPreferenceDocument* document);
