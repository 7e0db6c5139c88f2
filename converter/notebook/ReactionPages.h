// The reaction-condition pages of a design document's notebook: how much
// template and primer go into the reaction, and the salt and magnesium the
// melting temperatures use. The fields are coupled while the user types
// (a concentration gives the optical density and the molar amount, and so
// on; ReactionArithmetic.h): a field that is the target carries a
// TRxnCondBehavior, which posts a TCalculateRxnCondCommand after each key
// but Tab and after Undo, Cut, Paste and Clear, so that the page
// recalculates from the field once the key has been applied. Values go to
// the document when the page is left.
//
//   TNotebookBaseView
//    └ TSequencingRxnCondView   template and one primer (sequencing kinds)
//       └ TRxnCondView          + the reverse primer (PCR kinds)
#pragma once

#include "converter/notebook/EntryFields.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/ReactionArithmetic.h"
#include "platform/classlib/TCommand.h"

#include <memory>

class TDNAPCRDocument;
class TPopup;
class TStaticText;
class TSequencingRxnCondView;

constexpr IDType kRxnCondBehaviorID = 0x52584E43;  // 'RXNC'

// A real field of the reaction page: while it is the target it carries the
// recalculation behaviour. It remembers its last text that passed its
// check, which a refused text gives way to.
class TRCNumberText : public TFloatNumberText {
  CL_DECLARE_CLASS(TRCNumberText, TFloatNumberText)

 public:
  TRCNumberText() = default;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  std::string fLastValidText;
};

// The exponent of the template's molecular weight, a whole number.
class TExponentText : public T3DNumberText {
  CL_DECLARE_CLASS(TExponentText, T3DNumberText)

 public:
  TExponentText() = default;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  std::string fLastValidText;
};

// Posts the page's recalculation from its field after a key (but Tab) or
// an editing command has reached the field.
class TRxnCondBehavior : public TBehavior {
  CL_DECLARE_CLASS(TRxnCondBehavior, TBehavior)

 public:
  TRxnCondBehavior() = default;
  void IRxnCondBehavior(TSequencingRxnCondView* page, TEditText* field);
  IDType GetIdentifier() const { return kRxnCondBehaviorID; }
  bool DoKeyEvent(const EventRecord& event) override;
  bool DoMenuCommand(CommandNumber command) override;

 private:
  TSequencingRxnCondView* fPage = nullptr;
  TEditText* fField = nullptr;
};

// The posted recalculation: the page recalculates from the field. It does
// nothing once the page has gone.
class TCalculateRxnCondCommand : public TCommand {
  CL_DECLARE_CLASS(TCalculateRxnCondCommand, TCommand)

 public:
  TCalculateRxnCondCommand() = default;
  void ICalculateRxnCondCommand(TSequencingRxnCondView* page, TEditText* field, std::weak_ptr<char> pageLife);
  void DoIt() override;

 private:
  TSequencingRxnCondView* fPage = nullptr;
  TEditText* fField = nullptr;
  std::weak_ptr<char> fPageLife;
};

class TSequencingRxnCondView : public TNotebookBaseView, public MCommitsTypedValues {
  CL_DECLARE_CLASS(TSequencingRxnCondView, TNotebookBaseView)

 public:
  TSequencingRxnCondView() = default;

  // 2000: the first template item follows the sequence; 2003: the primer
  // weights and amounts follow the selected pair.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // 'DFLT' resets, 'ENZ ' applies a buffer preset, 'T MW' a template kind;
  // nothing else is handled or passed on.
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  void DoPostCreate(TDocument* document) override;
  // Leaving the page commits it.
  void Activate(bool entering) override;
  // 'T OD'.
  TView* GetFirstTargetView() override;

  // True when a value went to the document.
  virtual bool StoreFields();
  virtual void LoadFields(bool redraw);
  void CommitFields();
  void CommitTypedValues() override { CommitFields(); }
  // The document's defaults into its records (no events, results kept),
  // both remembered items forgotten, the fields loaded again.
  void ResetToDefaults();
  virtual void ShowPrimerWeights(bool redraw);
  // The amount in fM, in the largest unit it exceeds.
  void ShowTemplateMolarity(double femtomolar, bool redraw);
  virtual void RecalculateFrom(TView* field);
  void PostRecalculation(TEditText* field);

  // Each shows its value (unless its field is being edited) and the
  // values that follow from it.
  void SetTemplateConc(double value, bool redraw) { SetTemplateFrom(AmountField::kConcentration, value, redraw); }
  void SetTemplateOD(double value, bool redraw) { SetTemplateFrom(AmountField::kOpticalDensity, value, redraw); }
  void SetTemplateMoles(double value, bool redraw) { SetTemplateFrom(AmountField::kMolarAmount, value, redraw); }
  void SetPrimerConc(double value, bool redraw) { SetPrimerFrom(AmountField::kConcentration, value, redraw); }
  void SetPrimerOD(double value, bool redraw) { SetPrimerFrom(AmountField::kOpticalDensity, value, redraw); }
  void SetPrimerMoles(double value, bool redraw) { SetPrimerFrom(AmountField::kMolarAmount, value, redraw); }
  void ApplyBufferPreset(int16_t item);
  void ApplyTemplateKind(bool redraw);
  void ShowMantissaExponent(bool redraw);
  double ReadTemplateWeight() const;
  void ShowAsEnteredItem(bool redraw);
  void SetSaltField(double value, bool redraw);
  void SetMagnesiumField(double value, bool redraw);

  double GetTemplateWeight() const { return fTemplateWeight; }
  bool IsPresetChosen() const { return fPresetChosen; }

 protected:
  // The value a real field shows now (the editor's while edited).
  static double ValueOf(TView* field);
  // Shows the coupled values of a primer's or the template's three fields,
  // each but the field being edited.
  void ShowAmounts(const CoupledAmounts& amounts, TView* concentration, TView* od, TView* amount, bool redraw);
  // Shows a value that follows from the field being edited; while an edit
  // is recalculated, a value beyond the field's limits is kept back as the
  // edit's refusal instead.
  void ShowCoupled(TView* field, double value, bool redraw);
  // Runs the setter from the field's value, then checks the field and the
  // values it gave the others: a text the field refuses, or a value
  // another field cannot take, is reported with that field's limit, and
  // every field shows again what it showed when they last agreed (the
  // field being edited its last text that passed).
  void RecalculateChecked(TView* field, void (TSequencingRxnCondView::*setter)(double, bool), TView* checked);

  // The template's, or the forward primer's, three fields from one of them.
  void SetTemplateFrom(AmountField field, double value, bool redraw);
  void SetPrimerFrom(AmountField field, double value, bool redraw);
  void ShowTemplateUnit(TemplateUnit unit, bool redraw);
  // The reverse primer's amount field; none on this page.
  virtual TView* GetReverseAmountField() const { return nullptr; }

  TDNAPCRDocument* fDocument = nullptr;
  double fTemplateWeight = 0;
  double fPrimerWeight = 0;
  bool fPresetChosen = false;
  TView* fEditingField = nullptr;
  // The first field an edit's values went beyond, and its code.
  TFloatNumberText* fRefusedField = nullptr;
  int16_t fRefusedCode = 0;
  TView* fForwardConc = nullptr;
  TView* fForwardOD = nullptr;
  TView* fForwardMoles = nullptr;

 private:
  TPopup* fBufferPopup = nullptr;
  TPopup* fTemplatePopup = nullptr;
  TView* fMantissa = nullptr;
  TView* fExponent = nullptr;
  TView* fTemplateConc = nullptr;
  TView* fTemplateOD = nullptr;
  TView* fTemplateMoles = nullptr;
  TStaticText* fTemplateUnit = nullptr;
  TStaticText* fForwardWeight = nullptr;
  TView* fSalt = nullptr;
  TView* fMagnesium = nullptr;
  TemplateUnit fUnit = kFemtomolar;
  std::shared_ptr<char> fLife = std::make_shared<char>(0);
};

class TRxnCondView : public TSequencingRxnCondView {
  CL_DECLARE_CLASS(TRxnCondView, TSequencingRxnCondView)

 public:
  TRxnCondView() = default;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  void DoPostCreate(TDocument* document) override;
  void LoadFields(bool redraw) override;
  void ShowPrimerWeights(bool redraw) override;
  void RecalculateFrom(TView* field) override;

  void SetReversePrimerConc(double value, bool redraw) { SetReverseFrom(AmountField::kConcentration, value, redraw); }
  void SetReversePrimerOD(double value, bool redraw) { SetReverseFrom(AmountField::kOpticalDensity, value, redraw); }
  void SetReversePrimerMoles(double value, bool redraw) { SetReverseFrom(AmountField::kMolarAmount, value, redraw); }

 protected:
  TView* GetReverseAmountField() const override { return fReverseMoles; }
  void SetReverseFrom(AmountField field, double value, bool redraw);

 private:
  double fReversePrimerWeight = 0;
  TStaticText* fReverseWeight = nullptr;
  TView* fReverseConc = nullptr;
  TView* fReverseOD = nullptr;
  TView* fReverseMoles = nullptr;
};

// The reaction pages' classes, registered by the selection pages' start-up
// step.
void RegisterReactionPageClasses();
