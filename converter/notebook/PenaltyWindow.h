// The penalty score dialog (view description 11000): a pop-up of the nine
// assay kinds, the defaults button and the page container 'BASE', in which
// the page of the chosen kind is made from its own view description
// (11001-11006). Each page shows one number field per weight of its kind's
// working copy; leaving a page stores its fields into that copy, and only
// OK hands the copies to the preference document, which writes them.
//
//   TDialogView
//    └ TDefinePenaltyView
//   TView
//    └ TPenaltyViewParent
//       └ TDNAPCRPenaltyView        weights 0-5
//          ├ TMultiplexPenaltyView
//          ├ TASPPenaltyView         + 'DISC', weight 6
//          └ TTaqManPenaltyView      + 'DIST', weight 6
#pragma once

#include "converter/documents/PreferenceDocument.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TDialogView.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TDefinePenaltyView;
class TFloatNumberText;

constexpr int16_t kPenaltyWindowViewID = 11000;
constexpr int16_t kPenaltyKindCount = 9;

// What a pop-up item (1-9) edits: its kind's set and the page's view
// description.
struct PenaltyKindItem {
  PreferenceKind kind;
  int16_t pageViewID;
  void (CPenaltyParams::*defaults)();
  const char* title;  // Mac Roman
};
// Null outside 1-9.
const PenaltyKindItem* FindPenaltyKindItem(int16_t item);
// The pop-up item of the kind of the last document made (its New command).
int16_t PenaltyItemForDocumentKind(int32_t lastKindCommand);

class TPenaltyViewParent : public TView {
  CL_DECLARE_CLASS(TPenaltyViewParent, TView)

 public:
  TPenaltyViewParent() = default;
  // Keeps the working copy and the dialog, then shows the copy.
  void SetPenalty(CPenaltyParams* penalty, TDefinePenaltyView* owner);
  virtual void LoadFields(bool redraw);
  virtual TView* GetFirstField();
  CPenaltyParams* GetPenalty() const { return fPenalty; }

 protected:
  TDefinePenaltyView* fOwnerDialog = nullptr;
  CPenaltyParams* fPenalty = nullptr;
};

class TDNAPCRPenaltyView : public TPenaltyViewParent {
  CL_DECLARE_CLASS(TDNAPCRPenaltyView, TPenaltyViewParent)

 public:
  TDNAPCRPenaltyView() = default;
  // Each field shows its weight in single precision (one decimal above
  // 0.1, else two).
  void LoadFields(bool redraw) override;
  // Each weight becomes its field's number (0 for a text that is not one).
  virtual void StoreFields();
  TView* GetFirstField() override;
  // Leaving the page stores its fields while the dialog keeps edits.
  void Activate(bool entering) override;

 protected:
  // The page's fields in weight order: 'TM  ', 'LENG', 'AMBG', 'DIFF',
  // 'MINA', 'MAXA', then the page's own for weight 6.
  virtual std::vector<IDType> WeightFields() const;
};

class TMultiplexPenaltyView : public TDNAPCRPenaltyView {
  CL_DECLARE_CLASS(TMultiplexPenaltyView, TDNAPCRPenaltyView)

 public:
  TMultiplexPenaltyView() = default;
};

class TASPPenaltyView : public TDNAPCRPenaltyView {
  CL_DECLARE_CLASS(TASPPenaltyView, TDNAPCRPenaltyView)

 public:
  TASPPenaltyView() = default;

 protected:
  std::vector<IDType> WeightFields() const override;
};

class TTaqManPenaltyView : public TDNAPCRPenaltyView {
  CL_DECLARE_CLASS(TTaqManPenaltyView, TDNAPCRPenaltyView)

 public:
  TTaqManPenaltyView() = default;

 protected:
  std::vector<IDType> WeightFields() const override;
};

class TDefinePenaltyView : public TDialogView {
  CL_DECLARE_CLASS(TDefinePenaltyView, TDialogView)

 public:
  TDefinePenaltyView() = default;
  ~TDefinePenaltyView() override;
  // Finds 'DFLT', 'DOCS' (given the nine kinds) and 'BASE'.
  void DoPostCreate(TDocument* document) override;
  // The kind of the last document made, shown and chosen in the pop-up.
  void ShowKindOfLastDocument();
  // Makes the item's page current, its working copy made the first time.
  // An item outside 1-9 fails (0, 0). A page that cannot be made leaves
  // the previous kind's page shown again before the failure goes on.
  void ShowKind(int16_t item);
  // The shown kind's copy back to its defaults, and shown.
  void ResetToDefaults();
  // Every working copy made, in the document's kind order, to its setter.
  void SaveEditedSets();
  // Every working copy goes; kind 1 is shown with a fresh copy.
  void DiscardEditedSets();
  IDType GetFirstTargetView() override;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;

  int16_t GetCurrentKind() const { return fCurrentKind; }
  TPenaltyViewParent* GetCurrentPage() const { return fCurrentPage; }
  CPenaltyParams* GetWorkingSet(PreferenceKind kind) const { return fWorkingSets[size_t(kind)].get(); }
  bool fStoreOnDeactivate = true;

 private:
  TOVPreferenceDocument* Preferences() const;
  void RemovePage();
  void InstallPage(int16_t item);
  TControl* fDefaultsButton = nullptr;
  TPopup* fKindPopup = nullptr;
  TView* fPageContainer = nullptr;
  int16_t fCurrentKind = 0;
  TPenaltyViewParent* fCurrentPage = nullptr;
  std::array<std::unique_ptr<CPenaltyParams>, kPreferenceKindCount> fWorkingSets;
};

// The dialog of a preference document: made once and kept, shown at the
// kind of the last document made and posed modally; OK saves the edited
// sets, anything else discards them. Answers the dismissing item.
IDType ShowPenaltyDialog(TOVPreferenceDocument* document);
// The start-up's registration: the dialog's and pages' classes, and the
// dialog procedure command 8101 poses through.
void RegisterPenaltyViews();
