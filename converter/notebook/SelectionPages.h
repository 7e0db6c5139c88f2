// The primer-selection pages of a design document's notebook: the search
// parameters shown in whole-number fields (the probe's Tm offset in a real
// field), the tails as text, and the kinds' own settings.
//
//   TValidatingView
//    └ TPrimerSelectionViewParent          Tm, %GC, clamp, lengths, forward tail
//       ├ TPrimerSelectionView              + Tm difference, reverse tail, amplicon
//       │  ├ TIntensePrimerSelectionView    + repeats, ambiguity, matches, self-pairs
//       │  │  ├ TMultiplexPrimerSelection   + 3' end, spacing, Tm difference of sets
//       │  │  ├ TAlleleSpecificPrimerSelectionView + discrimination
//       │  │  └ TIntenseTaqManPrimerSelectionView  + probe Tm offset, 'NO G'
//       │  └ TTaqManPrimerSelectionView     + probe Tm offset, 'NO G'
//       └ TSequencingPrimerSelectionView    + distances from the ends, the limits
//
// Which fields a class stores, how they show the document's values and the
// cross-field check are SelectionFields.h's. Values go to the document when
// the page is left: each changed one through the document's setter (a
// set-data event to itself) or written directly for the kinds' settings
// and the tails; then the results are marked for recalculation, change
// 2021 is announced, and the automatic search starts when it is ready.
#pragma once

#include "converter/notebook/EntryFields.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/SelectionFields.h"

class TDNAPCRDocument;

class TPrimerSelectionViewParent : public TValidatingView, public MCommitsTypedValues {
  CL_DECLARE_CLASS(TPrimerSelectionViewParent, TValidatingView)

 public:
  TPrimerSelectionViewParent() = default;

  // 'FACT' and 'DFLT'.
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  // The inherited set-up, then the interim results window's item.
  void DoSetupMenus() override;
  // Finds the document, gives the number fields their ranges, loads the
  // fields, hides 'HELP', sets the status line and widens every entry
  // field's frame 8 pixels to the left.
  void DoPostCreate(TDocument* document) override;
  // The interim results window shows while the page is active; leaving
  // the page commits it.
  void Activate(bool entering) override;
  int16_t ValidateField(TView* field) override;
  // A field out of order with another names that field's value.
  std::string FieldMessage(TView* field, int16_t code) override;

  // Every field of the class whose value differs from the document's goes
  // to the document; true when one did.
  virtual bool StoreFields();
  virtual void LoadFields(bool redraw);
  void CommitFields();
  void CommitTypedValues() override { CommitFields(); }
  // The built-in defaults, or the kind's preference set, into the
  // document's record (no set-data events), shown, results to recalculate.
  void ResetToFactoryParams();
  void ResetToPreferenceParams();

  virtual SelectionPageKind GetKind() const { return SelectionPageKind::kParent; }

 protected:
  TDNAPCRDocument* fDocument = nullptr;

 private:
  SelectionLimits LimitsShown();
  void ResetResults();
};

class TPrimerSelectionView : public TPrimerSelectionViewParent {
  CL_DECLARE_CLASS(TPrimerSelectionView, TPrimerSelectionViewParent)

 public:
  TPrimerSelectionView() = default;
  // 'MORE': stores the fields, then the document swaps its two pages.
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  // Shows the other of the document's two selection pages.
  void ShowOtherParamPage();
  SelectionPageKind GetKind() const override { return SelectionPageKind::kStandard; }
};

class TIntensePrimerSelectionView : public TPrimerSelectionView {
  CL_DECLARE_CLASS(TIntensePrimerSelectionView, TPrimerSelectionView)

 public:
  TIntensePrimerSelectionView() = default;
  SelectionPageKind GetKind() const override { return SelectionPageKind::kIntense; }
};

class TSequencingPrimerSelectionView : public TPrimerSelectionViewParent {
  CL_DECLARE_CLASS(TSequencingPrimerSelectionView, TPrimerSelectionViewParent)

 public:
  TSequencingPrimerSelectionView() = default;
  SelectionPageKind GetKind() const override { return SelectionPageKind::kSequencing; }
};

class TMultiplexPrimerSelection : public TIntensePrimerSelectionView {
  CL_DECLARE_CLASS(TMultiplexPrimerSelection, TIntensePrimerSelectionView)

 public:
  TMultiplexPrimerSelection() = default;
  SelectionPageKind GetKind() const override { return SelectionPageKind::kMultiplex; }
};

class TAlleleSpecificPrimerSelectionView : public TIntensePrimerSelectionView {
  CL_DECLARE_CLASS(TAlleleSpecificPrimerSelectionView, TIntensePrimerSelectionView)

 public:
  TAlleleSpecificPrimerSelectionView() = default;
  SelectionPageKind GetKind() const override { return SelectionPageKind::kAlleleSpecific; }
};

class TTaqManPrimerSelectionView : public TPrimerSelectionView {
  CL_DECLARE_CLASS(TTaqManPrimerSelectionView, TPrimerSelectionView)

 public:
  TTaqManPrimerSelectionView() = default;
  SelectionPageKind GetKind() const override { return SelectionPageKind::kTaqMan; }
};

class TIntenseTaqManPrimerSelectionView : public TIntensePrimerSelectionView {
  CL_DECLARE_CLASS(TIntenseTaqManPrimerSelectionView, TIntensePrimerSelectionView)

 public:
  TIntenseTaqManPrimerSelectionView() = default;
  SelectionPageKind GetKind() const override { return SelectionPageKind::kIntenseTaqMan; }
};

// The start-up step that registers the pages' classes (the selection and
// reaction pages, their fields, behaviour and command, and the container
// of a page copied into a window of its own).
void RegisterSelectionViewClasses();
