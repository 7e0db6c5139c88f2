// The notebook of a design document's window, headless: the page table of
// the document's kind, the current page, the swapped parameter pages and
// the status bar. Its pages are empty views for now: each page keeps the
// view-resource id of its contents, which the pages' own views fill once
// they are built.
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

class TNotebookView : public TView {
  CL_DECLARE_CLASS(TNotebookView, TView)

 public:
  // Pages 0 to 6 of a table; the eighth entry stands in for page 1 while
  // the parameter pages are swapped.
  static constexpr int16_t kPageCount = 7;
  static constexpr size_t kTableSize = 8;

  TNotebookView() = default;

  // Makes one empty page per entry of the table (which must hold eight
  // ids) and shows page 0. A second table replaces the first.
  void InstallPages(const std::vector<int16_t>& pages);
  const std::vector<int16_t>& GetPageTable() const { return fPageTable; }
  // The page shown (0-6), -1 before pages are installed.
  int16_t GetCurrentPage() const { return fCurrentPage; }
  bool IsCurrentPage(int16_t page) const { return fCurrentPage >= 0 && page == fCurrentPage; }
  // Shows page 0-6 and hides the others; other numbers change nothing.
  void ShowPage(int16_t page);
  // The view of page 0-6 as it is shown now (page 1 is the eighth view
  // while swapped); null for other numbers or before pages are installed.
  TView* GetPageView(int16_t page) const;
  void SwapParameterPages();
  bool AreParameterPagesSwapped() const { return fSwapped; }

  void SetStatusText(ConstStr255Param text);
  void GetStatusText(StringPtr text) const;
  void ShowStatusBar(bool show) { fStatusBarShown = show; }
  bool IsStatusBarShown() const { return fStatusBarShown; }

  // Shows the notebook's window when it is hidden, then selects it.
  void BringWindowToFront();

 private:
  void ShowOnlyCurrent();
  std::vector<int16_t> fPageTable;
  std::vector<TView*> fPages;  // subviews, owned as such
  int16_t fCurrentPage = -1;
  bool fSwapped = false;
  bool fStatusBarShown = true;
  Str255 fStatusText = {0};
};

// Makes the document window of view resource 2004 for the document (the
// program's own description when no resource file gives one) and answers
// its notebook. The window starts hidden and carries the document's title.
// A description without a window holding the notebook fails with the nil
// failure (-108) and leaves nothing behind.
TNotebookView* MakeNotebookWindow(TDocument* document);
// The notebook of the document's first window that has one, or null.
TNotebookView* FindNotebook(const TDocument* document);
