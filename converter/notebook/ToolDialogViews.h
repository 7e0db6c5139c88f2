// The drawn dialogs of the design documents' sequence tools and of the
// server chooser: each is the 'DLOG' view of a dialog window made from its
// view description (dialogs.rtext) and finds its controls there by
// identifier; the values the documents read are those of the controls.
//
//   TFindDialogView (view 2010)   'LABL' name of the marks, 'SEQ ' pattern,
//       'ALL ' every hit, 'DEL ' remove earlier marks, 'SITE' remembered
//       sites (item 1 is the pop-up's title), 'ADD ' remember the current
//       name and pattern, 'STRT' cluster (its second radio: from the first
//       base).
//   TTargetDialogView (view 2011) 'NMBR' repeats, 'SEQ ' motif, 'STRT'.
//   TFindAndExcludeDialog (2020)  '%SIM' similarity in percent, 'NMBR'
//       window length, 'ADD ' / 'RMOV' sequence files, 'LIST' the
//       TExcludeListView (in the scroller 'LSCR', steered by the scroll
//       bar 'LBAR'), 'STAT' status, 'PROG' progress; 'ok  ' and 'cncl'
//       (the stop button while a scan runs).
//   TServerChooserView (view 1200) 'PRMT' prompt, 'LABL' list label,
//       'LIST' the copies offered (a TServerListView).
//
// A cluster's value is the place (1-based) of its radio that is on.
#pragma once

#include "converter/documents/ToolDialogs.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TGridView.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The place (1-based) of the cluster's radio that is on; 0 for none.
int32_t ClusterValue(TView* cluster);

class TFindDialogView : public TDocumentFindDialog {
  CL_DECLARE_CLASS(TFindDialogView, TDocumentFindDialog)

 public:
  TFindDialogView() = default;
  void DoPostCreate(TDocument* document) override;
  // The 'SITE' pop-up lists the remembered names from the preference
  // file's list 26000, from its first string up to the first empty one.
  void FillSiteMenu();
  // Remembers a site in the preference file, then fills the pop-up again.
  void AddRememberedSite(const std::string& sequence, const std::string& name);
  // A site chosen in the pop-up (item above 1) fills the name and the
  // pattern and the pop-up returns to item 1; 'ADD ' remembers the name
  // and pattern when neither is empty.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // The pattern field takes the keys first.
  IDType GetFirstTargetView() override;

  void GetSearchTexts(StringPtr pattern, StringPtr name) const override;
  bool IsFindAllChecked() const override;
  bool IsClearPreviousChecked() const override;
  bool IsSearchFromStart() const override;

 private:
  TEditText* fName = nullptr;
  TEditText* fPattern = nullptr;
  TControl* fFindAll = nullptr;
  TControl* fClearPrevious = nullptr;
  TPopup* fSites = nullptr;
  TView* fStart = nullptr;
};

class TTargetDialogView : public TDocumentTargetDialog {
  CL_DECLARE_CLASS(TTargetDialogView, TDocumentTargetDialog)

 public:
  TTargetDialogView() = default;
  void DoPostCreate(TDocument* document) override;
  // The motif field takes the keys first.
  IDType GetFirstTargetView() override;
  void GetTargetAndRepeats(StringPtr motif, int32_t& repeats) const override;
  bool IsSearchFromStart() const override;

 private:
  TNumberText* fRepeats = nullptr;
  TEditText* fMotif = nullptr;
  TView* fStart = nullptr;
};

class TFindAndExcludeDialog;

// One text row per sequence of the dialog's list: the sequence's name
// ("oops" when it has none).
class TExcludeListView : public TTextListView {
  CL_DECLARE_CLASS(TExcludeListView, TTextListView)

 public:
  TExcludeListView() = default;
  void SetDialog(TFindAndExcludeDialog* dialog) { fDialog = dialog; }
  // As many rows as sequences (added or removed at the end, 32-bit), the
  // last one selected and scrolled into view.
  void Refresh(bool redraw);
  void GetCellText(GridCell cell, std::string& text) override;

 private:
  TFindAndExcludeDialog* fDialog = nullptr;
};

// Sequence files dropped on the dialog join its list: files whose type
// can be imported, and such files inside a dropped folder (not its
// folders).
class TFindAndExcludeDialog : public TDocumentExcludeDialog, public MDragDropView {
  CL_DECLARE_CLASS(TFindAndExcludeDialog, TDocumentExcludeDialog)

 public:
  TFindAndExcludeDialog() = default;
  ~TFindAndExcludeDialog() override;
  void DoPostCreate(TDocument* document) override;

  void SetUpExcludeList() override;
  int32_t CountSequences() const override { return int32_t(fSequences.size()); }
  TTempDNADocument* SequenceAt(int32_t index) const override;
  void GetSimilaritySettings(double& fraction, int32_t& window) const override;
  void EnterSearchMode() override;
  bool IsSearching() const { return fSearching; }
  void SetStatusText(const std::string& text) override;
  // Shows done * 100 / total followed by "%" in 'PROG' when the percentage
  // differs from the one shown last and more than 10 ticks have passed.
  void ShowProgress(int32_t total, int32_t done) override;
  // Every 20 ticks: the application handles the events waiting once.
  bool PollEvents() override;
  bool IsCancelled() const override { return fCancelled; }

  // 'ADD ' chooses up to ten sequence files; 'RMOV' removes the selected
  // row; while a scan runs the cancel button stops it.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void AddSequenceFiles();
  // Reads a sequence or trace file into the list; a file that cannot be
  // read fails and leaves the list as it was.
  void AddSequenceFile(const FSSpec& file);
  // Takes over a sequence read elsewhere, at the end of the list.
  void AddSequence(TTempDNADocument* sequence);
  void RemoveSelectedSequence();
  // 'ok  ' and 'RMOV' dimmed while the list is empty; the list view
  // brought up to date.
  void UpdateButtons(bool redraw);

  // Drops: any items that all carry a file; the list's frame outset by 3
  // lights up; the drop adds the files at once (TFEDropCommand).
  bool CanAcceptDrag(DragRef drag) override;
  RgnHandle GetDragHiliteRegion() override;
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override;

 private:
  std::vector<TTempDNADocument*> fSequences;
  TExcludeListView* fList = nullptr;
  bool fCancelled = false;
  bool fSearching = false;
  int16_t fShownPercent = -1;
  uint32_t fLastProgressTick = 0;
  uint32_t fLastPollTick = 0;
};

// The copies of the program offered, one row each; a click selects a row.
// The drop of files on the find-and-exclude dialog. Its work is done when
// it is made, while the drag's data can be read; it has nothing to undo and
// is not kept as the last command (it would outlive the dialog). What it
// does not take (a file of another kind, a folder without a sequence file,
// a file that cannot be read, with the import's words) is kept in its
// refusals, which the dialog settles and says in one alert.
class TFEDropCommand : public TCommand {
  CL_DECLARE_CLASS(TFEDropCommand, TCommand)

 public:
  TFEDropCommand() = default;
  void IFEDropCommand(TFindAndExcludeDialog* dialog, DragRef drag);
  void AddDroppedItems(DragRef drag);
  // A file that cannot be read is left out, its failure kept.
  void AddDroppedFile(const FSSpec& file);
  const CDropRefusals& GetRefusals() const { return fRefusals; }

 private:
  TFindAndExcludeDialog* fDialog = nullptr;
  CDropRefusals fRefusals;
};

class TServerListView : public TTextListView {
  CL_DECLARE_CLASS(TServerListView, TTextListView)

 public:
  TServerListView() = default;
  void SetNames(const std::vector<std::string>* names) { fNames = names; }
  void GetCellText(GridCell cell, std::string& text) override;

 private:
  const std::vector<std::string>* fNames = nullptr;
};

class TServerChooserView : public TDocumentServerChooser {
  CL_DECLARE_CLASS(TServerChooserView, TDocumentServerChooser)

 public:
  TServerChooserView() = default;
  void DoPostCreate(TDocument* document) override;
  void SetPrompt(const std::string& prompt, const std::string& listLabel) override;
  void SetServers(const std::vector<std::string>& names) override;
  void Select(int32_t row) override;
  std::string GetSelectedName() const override;
  const std::vector<std::string>& GetServers() const { return fNames; }
  // The row selected (1-based), 0 for none.
  int32_t GetSelected() const;

 private:
  std::vector<std::string> fNames;
  TServerListView* fList = nullptr;
};

// The memory monitor (view 1100): the largest free block and the free
// memory, each with its previous figure and the change, measured when the
// window opens and whenever 'GET ' is pressed.
class TMemMonitorView : public TView {
  CL_DECLARE_CLASS(TMemMonitorView, TView)

 public:
  TMemMonitorView() = default;
  void DoPostCreate(TDocument* document) override;
  // The previous figures become the current ones; the current ones are
  // measured and the changes worked out.
  void Measure();
  // The six figures into their fields.
  void ShowValues(bool redraw);
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;

  int32_t fCurrentMaxBlock = 0;
  int32_t fLastMaxBlock = 0;
  int32_t fDeltaMaxBlock = 0;
  int32_t fCurrentFree = 0;
  int32_t fLastFree = 0;
  int32_t fDeltaFree = 0;

 private:
  TView* fFields[6] = {};
  TView* fGetButton = nullptr;
};

// Offers the dialogs' view classes and their descriptions to the
// program's start-up.
void OfferToolDialogViewClasses();
