// The dialogs of the design documents' sequence tools, as the documents
// read them: the find dialog (view 2010), the target dialog (2011) and the
// find-and-exclude dialog (2020). Each is the 'DLOG' view of its dialog
// window, made by class name from the window's view description; it keeps
// the values of its fields, which the user (or a script) sets while the
// dialog is posed and the document reads once it is dismissed with OK.
#pragma once

#include "converter/import/TempDNADocument.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TWindow;

constexpr IDType kDialogViewID = 0x444C4F47;  // 'DLOG'
constexpr int16_t kFindDialogViewID = 2010;
constexpr int16_t kTargetDialogViewID = 2011;
constexpr int16_t kFindAndExcludeDialogViewID = 2020;

class TFindDialogView : public TView {
  CL_DECLARE_CLASS(TFindDialogView, TView)

 public:
  TFindDialogView() = default;
  bool IsClearPreviousChecked() const { return fClearPrevious; }
  // The pattern and the name its marks get.
  void GetSearchTexts(StringPtr pattern, StringPtr name) const;
  bool IsFindAllChecked() const { return fFindAll; }
  bool IsSearchFromStart() const { return fFromStart; }

  // The fields, as the user leaves them.
  void SetFields(const std::string& pattern, const std::string& name, bool clearPrevious, bool findAll,
                 bool fromStart);

 private:
  std::string fPattern;
  std::string fName;
  bool fClearPrevious = false;
  bool fFindAll = false;
  bool fFromStart = false;
};

class TTargetDialogView : public TView {
  CL_DECLARE_CLASS(TTargetDialogView, TView)

 public:
  TTargetDialogView() = default;
  void GetTargetAndRepeats(StringPtr motif, int32_t& repeats) const;
  bool IsSearchFromStart() const { return fFromStart; }
  void SetFields(const std::string& motif, int32_t repeats, bool fromStart);

 private:
  std::string fMotif;
  int32_t fRepeats = 0;
  bool fFromStart = false;
};

// The find-and-exclude dialog: a list of sequences (import documents the
// dialog read) to compare the document's sequence with, the similarity
// settings, a status text, the progress of the scan and its stop button.
class TFindAndExcludeDialog : public TView {
  CL_DECLARE_CLASS(TFindAndExcludeDialog, TView)

 public:
  TFindAndExcludeDialog() = default;
  ~TFindAndExcludeDialog() override;

  // An empty list of sequences.
  void SetUpExcludeList();
  // Takes over an import document for the list.
  void AddSequence(TTempDNADocument* document);
  int32_t CountSequences() const { return int32_t(fSequences.size()); }
  TTempDNADocument* SequenceAt(int32_t index) const { return fSequences.at(size_t(index - 1)); }

  // The fraction of matching bases (0 .. 1) and the window length.
  void GetSimilaritySettings(double& fraction, int32_t& window) const;
  void SetSimilaritySettings(double fraction, int32_t window);
  // The scan runs: the buttons turn into the stop button.
  void EnterSearchMode() { fSearching = true; }
  bool IsSearching() const { return fSearching; }
  void SetStatusText(const std::string& text) { fStatus = text; }
  const std::string& GetStatusText() const { return fStatus; }
  // The percentage done, shown at most every 10 ticks.
  void ShowProgress(int32_t total, int32_t done);
  int32_t GetShownPercent() const { return fPercent; }
  // Handles events every 20 ticks; answers whether the user stopped.
  bool PollEvents();
  bool IsCancelled() const { return fCancelled; }
  // The stop button (or a script standing in for it).
  void Cancel() { fCancelled = true; }
  // Called at every poll; a test stands in for the user's stop here.
  std::function<void(TFindAndExcludeDialog&)> fOnPoll;

 private:
  std::vector<TTempDNADocument*> fSequences;
  double fFraction = 0.8;
  int32_t fWindow = 20;
  bool fSearching = false;
  bool fCancelled = false;
  std::string fStatus;
  int32_t fPercent = -1;
  uint32_t fLastProgressTick = 0;
  uint32_t fLastPollTick = 0;
  bool fPolled = false;
};

// The server chooser: the copies of the program offered, the one chosen.
constexpr int16_t kServerChooserViewID = 1200;

class TServerChooserView : public TView {
  CL_DECLARE_CLASS(TServerChooserView, TView)

 public:
  TServerChooserView() = default;
  void SetPrompt(const std::string& prompt, const std::string& listLabel);
  const std::string& GetPrompt() const { return fPrompt; }
  const std::string& GetListLabel() const { return fListLabel; }
  void SetServers(std::vector<std::string> names) { fNames = std::move(names); }
  const std::vector<std::string>& GetServers() const { return fNames; }
  // The row chosen (1-based; 0 for none).
  void Select(int32_t row) { fSelected = row; }
  int32_t GetSelected() const { return fSelected; }
  // The chosen name, empty for none.
  std::string GetSelectedName() const;

 private:
  std::string fPrompt;
  std::string fListLabel;
  std::vector<std::string> fNames;
  int32_t fSelected = 0;
};

// Makes the dialog window of the view description and answers it with
// its 'DLOG' view of class T; fails (-108) and leaves nothing behind when
// the description has none.
TWindow* MakeToolDialog(int16_t viewID, TView*& dialogView);

// Enters the dialogs' classes in the class registry.
void RegisterToolDialogClasses();
