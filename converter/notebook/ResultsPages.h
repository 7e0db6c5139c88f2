// The results pages of a design document's notebook: the laboratory
// notebook entry of one experiment. A page shows the selected pair (probe,
// inner pair, multiplex set), the conditions used, the yield, a comment and
// a picture; it keeps what the user typed in the document when it is left,
// and its 'SAVE' button stores all of it in the archive as a results record
// whose name is unique among the stored results.
//
//   TNotebookBaseView
//    └ TGrandParentResultsView        'NAME' 'USER' 'DATE' 'DNAC' 'PRIC'
//       │                              'NACL' 'MGCL' 'COMM' 'SAVE' 'PICT'
//       ├ TParentResultsView           '1PRM' '1RS1' '1RS2' '1TM '
//       │  ├ TResultsView              '2PRM' '2RS1' '2RS2' '2TM ', the
//       │  │  │                        profile, 'CYCL' 'STEP' 'YIEL' 'HOTS'
//       │  │  ├ TTaqManResultsView     'TAQM' '3RS1' '3RS2' '3TM '
//       │  │  └ TNestedPCRResultsView  '3PRM' '4PRM' and their numbers
//       │  └ TSequencingPrimerResultsView  'SEQ '
//       └ TMultiResultsView            the profile fields and 'LIST'
//   TTextGridView
//    └ TMultiResultsList               the selected set's amplicons
//
// 'PICT' opens the attach-picture window (PictureWindow.h).
#pragma once

#include "converter/notebook/NotebookView.h"
#include "converter/notebook/PictureWindow.h"
#include "platform/classlib/TGridView.h"

#include <cstdint>
#include <string>

class CResultsData;
class TDNAPCRDocument;
class TWindow;

// The view description of the attach-picture window.
constexpr int16_t kAttachPictureWindowID = 2014;

class TGrandParentResultsView : public TNotebookBaseView, public MPictureOwner, public MCommitsTypedValues {
  CL_DECLARE_CLASS(TGrandParentResultsView, TNotebookBaseView)

 public:
  TGrandParentResultsView() = default;
  // Stops following the document, closes the picture window, frees the
  // picture.
  ~TGrandParentResultsView() override;

  // Fields found, 'HELP' hidden, loaded (no redraw), a dependent of the
  // document, the status line set.
  void DoPostCreate(TDocument* document) override;
  // Leaving the page stores it into the document.
  void Activate(bool entering) override;
  // New pairs or another selected pair (2003) load the page again.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // 'SAVE' stores a record, 'PICT' opens the picture window.
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  TView* GetFirstTargetView() override;

  void LoadPage(bool redraw);
  // The typed values into the document's records, directly: no set-data
  // event, no change, no search. The comment keeps 255 characters.
  virtual void StorePageToDocument();
  // Hands the document the template or primer amount of the field, when
  // the reaction record holds it (0 to 32767); else the record keeps its
  // amount.
  void StoreAmount(IDType id, void (TDNAPCRDocument::*set)(int16_t));
  void CommitTypedValues() override { StorePageToDocument(); }
  // Stores a results record; alert 1014 when the document has no archive
  // record (nothing stored), alert 1006 once stored. Results without a
  // sequence or user name, or dated before 1991, are refused before
  // anything is written (paramErr, with an item of list
  // kResultsNotStoredWordsID saying why).
  void SaveResultsRecord();
  virtual void FillResultsRecord(CResultsData&) {}
  virtual void LoadKindFields(bool) {}

  // The attach-picture window (view 2014) for this page, made once and
  // brought to the front.
  void OpenPictureWindow();
  TWindow* GetPictureWindow() const { return fPictureWindow; }
  // The page's own copy of the picture (nil for none); setting copies.
  Handle GetPicture() const override { return fPicture; }
  void SetPicture(Handle picture) override;
  void ForgetPictureWindow() override { fPictureWindow = nullptr; }

 protected:
  TDNAPCRDocument* Document() const;
  std::string TextOf(IDType id) const;
  int32_t WholeOf(IDType id) const;
  void ShowText(IDType id, const std::string& text, bool redraw);
  void ShowWhole(IDType id, int32_t value, bool redraw);
  // The selected pair's index in the document's results, 0 for none.
  int32_t SelectedPair() const;

 private:
  TWindow* fPictureWindow = nullptr;
  Handle fPicture = nullptr;
  bool fFollowing = false;
};

class TParentResultsView : public TGrandParentResultsView {
  CL_DECLARE_CLASS(TParentResultsView, TGrandParentResultsView)

 public:
  TParentResultsView() = default;
  // The forward primer of the selected pair, 'SAVE' dimmed without one.
  void LoadKindFields(bool redraw) override;
  void FillResultsRecord(CResultsData& record) override;
};

// The thermal profile, cycles, steps, yield and hot start, kept in the
// document between visits (shared by the PCR and multiplex pages).
class MThermalProfileFields {
 protected:
  virtual ~MThermalProfileFields() = default;
  void LoadProfile(TGrandParentResultsView& page, bool redraw);
  void StoreProfile(TGrandParentResultsView& page);
  void FillProfile(TGrandParentResultsView& page, CResultsData& record);
  // The pop-ups' items, both at item 2 (three steps, average yield).
  static void PrepareProfile(TView& page);
  // A 'STEP' choice shows or hides the extension step; false for any
  // other choice.
  static bool ProfileChoice(TView& page, TView* origin, EventNumber eventNumber);
  // Item 1 (two steps) hides the extension step's fields.
  static void ShowStepFields(TView& page);
};

class TResultsView : public TParentResultsView, public MThermalProfileFields {
  CL_DECLARE_CLASS(TResultsView, TParentResultsView)

 public:
  TResultsView() = default;
  void DoPostCreate(TDocument* document) override;
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  void LoadKindFields(bool redraw) override;
  void StorePageToDocument() override;
  void FillResultsRecord(CResultsData& record) override;
};

class TTaqManResultsView : public TResultsView {
  CL_DECLARE_CLASS(TTaqManResultsView, TResultsView)

 public:
  TTaqManResultsView() = default;
  // Without a selected set the probe's fields keep their texts.
  void LoadKindFields(bool redraw) override;
  void FillResultsRecord(CResultsData& record) override;
};

class TNestedPCRResultsView : public TResultsView {
  CL_DECLARE_CLASS(TNestedPCRResultsView, TResultsView)

 public:
  TNestedPCRResultsView() = default;
  // Without a selected set the inner pair's fields keep their texts.
  void LoadKindFields(bool redraw) override;
  void FillResultsRecord(CResultsData& record) override;
};

class TSequencingPrimerResultsView : public TParentResultsView {
  CL_DECLARE_CLASS(TSequencingPrimerResultsView, TParentResultsView)

 public:
  TSequencingPrimerResultsView() = default;
  void LoadKindFields(bool redraw) override;
  // The base's store, then the sequence text (255 characters).
  void StorePageToDocument() override;
  void FillResultsRecord(CResultsData& record) override;
};

class TMultiResultsView : public TGrandParentResultsView, public MThermalProfileFields {
  CL_DECLARE_CLASS(TMultiResultsView, TGrandParentResultsView)

 public:
  TMultiResultsView() = default;
  void DoPostCreate(TDocument* document) override;
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  void LoadKindFields(bool redraw) override;
  void StorePageToDocument() override;
  void FillResultsRecord(CResultsData& record) override;
};

// The amplicons of the multiplex page's selected set: forward bases, start,
// Tm, reverse bases, start, Tm.
class TMultiResultsList : public TTextGridView {
  CL_DECLARE_CLASS(TMultiResultsList, TTextGridView)

 public:
  TMultiResultsList() = default;
  // Six columns (160, 30, 30, 160, 30, 30) and a 16-pixel row per amplicon.
  void Refresh(bool redraw);
  void GetCellText(GridCell cell, std::string& text) override;
};

// Registers the results pages' classes and the picture window's with the
// class library (part of the start-up step RegisterSelectionViewClasses).
void RegisterResultsPageClasses();
