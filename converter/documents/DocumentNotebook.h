// The notebook of a design document's window as the documents see it: the
// page table of the document's kind, the current page, the swapped
// parameter pages and the status bar. The notebook view itself lies above
// the documents (converter/notebook); the documents make it by its class
// name from the window's view description and never include it.
//
// The document window is made from view resource 2004, a window holding
// the notebook under the identifier 'BOOK'. The program's own description
// of it is a built-in resource, so that a resource file may replace it.
#pragma once

#include "platform/classlib/TView.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <vector>

class TDocument;

constexpr IDType kNotebookID = 0x424F4F4B;  // 'BOOK'
constexpr int16_t kDocumentWindowViewID = 2004;

// The notebook as the documents reach it; TNotebookView (above the
// documents) is the one that the program's start-up installs.
class TDocumentNotebook : public TView {
  CL_DECLARE_CLASS(TDocumentNotebook, TView)

 public:
  // Pages 0 to 6 of a table; the eighth entry stands in for page 1 while
  // the parameter pages are swapped.
  static constexpr int16_t kPageCount = 7;
  static constexpr size_t kTableSize = 8;

  // Makes one empty page per entry of the table (which must hold eight
  // ids) and shows page 0. A second table replaces the first.
  virtual void InstallPages(const std::vector<int16_t>& pages) = 0;
  virtual const std::vector<int16_t>& GetPageTable() const = 0;
  // The page shown (0-6), -1 before pages are installed.
  virtual int16_t GetCurrentPage() const = 0;
  bool IsCurrentPage(int16_t page) const { return GetCurrentPage() >= 0 && page == GetCurrentPage(); }
  // Shows page 0-6 and hides the others; other numbers change nothing.
  virtual void ShowPage(int16_t page) = 0;
  // The view of page 0-6 as it is shown now (page 1 is the eighth view
  // while swapped); null for other numbers or before pages are installed.
  virtual TView* GetPageView(int16_t page) const = 0;
  virtual void SwapParameterPages() = 0;
  virtual bool AreParameterPagesSwapped() const = 0;
  // Hands what was typed on the page shown to the document as leaving the
  // page does, the page staying shown: the field being edited is checked
  // first (its alert when it refuses its text), then the page stores its
  // values. False when the field refused: nothing was stored.
  virtual bool CommitShownPage() = 0;
  // Gives up a text that the field being edited refuses, without its
  // alert: the field shows its last accepted text again, so that
  // CommitShownPage then stores that (the system's request to end).
  virtual void GiveUpRefusedEntry() = 0;

  virtual void SetStatusText(ConstStr255Param text) = 0;
  virtual void GetStatusText(StringPtr text) const = 0;
  virtual void ShowStatusBar(bool show) = 0;
  virtual bool IsStatusBarShown() const = 0;

  // Shows the notebook's window when it is hidden, then selects it.
  virtual void BringWindowToFront() = 0;
  // The rectangle of tab 0-6 in the notebook's own coordinates: the tabs
  // share the top 20 pixels of the notebook equally, left to right.
  virtual Rect GetTabRect(int16_t tab) const;
};

// Makes the document window of view resource 2004 for the document (the
// program's own description when no resource file gives one) and answers
// its notebook. The window starts hidden and carries the document's title.
// A description without a window holding the notebook fails with the nil
// failure (-108), one naming a class nobody installed with the view
// server's unknown class (-192); either leaves nothing behind.
TDocumentNotebook* MakeNotebookWindow(TDocument* document);
// The notebook of the document's first window that has one, or null.
TDocumentNotebook* FindNotebook(const TDocument* document);
