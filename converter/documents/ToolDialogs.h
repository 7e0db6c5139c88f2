// The dialogs of the design documents' sequence tools and the server
// chooser, as the documents and the application read them: the find dialog
// (view 2010), the target dialog (2011), the find-and-exclude dialog (2020)
// and the chooser of a server copy (1200). Each is the 'DLOG' view of its
// dialog window, made by class name from the window's view description.
// The drawn views (their controls, the remembered sites, the list of
// sequences to exclude) lie above the documents (converter/notebook) and
// are installed by the program's start-up; the documents never include
// them and reach them through the faces below.
#pragma once

#include "converter/import/TempDNADocument.h"
#include "platform/classlib/TDialogView.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class TWindow;

constexpr IDType kDialogViewID = 0x444C4F47;  // 'DLOG'
constexpr int16_t kFindDialogViewID = 2010;
constexpr int16_t kTargetDialogViewID = 2011;
constexpr int16_t kFindAndExcludeDialogViewID = 2020;
constexpr int16_t kServerChooserViewID = 1200;

// The find dialog: a pattern, the name its marks get, and three choices.
class TDocumentFindDialog : public TDialogView {
  CL_DECLARE_CLASS(TDocumentFindDialog, TDialogView)

 public:
  virtual void GetSearchTexts(StringPtr pattern, StringPtr name) const = 0;
  virtual bool IsFindAllChecked() const = 0;
  virtual bool IsClearPreviousChecked() const = 0;
  virtual bool IsSearchFromStart() const = 0;
};

// The target dialog: a motif and how often it repeats.
class TDocumentTargetDialog : public TDialogView {
  CL_DECLARE_CLASS(TDocumentTargetDialog, TDialogView)

 public:
  virtual void GetTargetAndRepeats(StringPtr motif, int32_t& repeats) const = 0;
  virtual bool IsSearchFromStart() const = 0;
};

// The find-and-exclude dialog: a list of sequences (import documents the
// dialog read and owns) to compare the document's sequence with, the
// similarity settings, a status text, the progress of the scan and its
// stop button.
class TDocumentExcludeDialog : public TDialogView {
  CL_DECLARE_CLASS(TDocumentExcludeDialog, TDialogView)

 public:
  // An empty list of sequences.
  virtual void SetUpExcludeList() = 0;
  virtual int32_t CountSequences() const = 0;
  // 1-based.
  virtual TTempDNADocument* SequenceAt(int32_t index) const = 0;
  // The fraction of matching bases (the percentage entered / 100) and the
  // window length in bases.
  virtual void GetSimilaritySettings(double& fraction, int32_t& window) const = 0;
  // The scan runs: the fields and buttons are disabled but the stop button.
  virtual void EnterSearchMode() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // The percentage done, shown at most every 10 ticks.
  virtual void ShowProgress(int32_t total, int32_t done) = 0;
  // Handles events every 20 ticks; answers whether the user stopped.
  virtual bool PollEvents() = 0;
  virtual bool IsCancelled() const = 0;
};

// The server chooser: the copies of the program offered, the one chosen.
class TDocumentServerChooser : public TDialogView {
  CL_DECLARE_CLASS(TDocumentServerChooser, TDialogView)

 public:
  virtual void SetPrompt(const std::string& prompt, const std::string& listLabel) = 0;
  virtual void SetServers(const std::vector<std::string>& names) = 0;
  // The row chosen (1-based; 0 for none).
  virtual void Select(int32_t row) = 0;
  // The chosen name, empty for none.
  virtual std::string GetSelectedName() const = 0;
};

// Makes the dialog window of the view description (the program's own when
// no resource file gives one) and answers it with its 'DLOG' view; fails
// (-108) and leaves nothing behind when the description has none, and with
// the view server's unknown class (-192) when nobody installed the view's
// class.
TWindow* MakeToolDialog(int16_t viewID, TView*& dialogView);
