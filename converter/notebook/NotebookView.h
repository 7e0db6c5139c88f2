// The notebook of a design document's window, headless: the page table of
// the document's kind, the current page, the swapped parameter pages and
// the status bar. Its pages are empty views for now: each page keeps the
// view-resource id of its contents, which the pages' own views fill once
// they are built.
//
// The documents make it by its class name from the window's description
// (DocumentNotebook.h) and reach it as their TDocumentNotebook; the
// program's start-up offers it (OfferNotebookViewClasses) and installs it
// at its place in the view classes' order.
#pragma once

#include "converter/documents/DocumentNotebook.h"

#include <cstdint>
#include <vector>

class TNotebookView : public TDocumentNotebook {
  CL_DECLARE_CLASS(TNotebookView, TDocumentNotebook)

 public:
  TNotebookView() = default;

  void InstallPages(const std::vector<int16_t>& pages) override;
  const std::vector<int16_t>& GetPageTable() const override { return fPageTable; }
  int16_t GetCurrentPage() const override { return fCurrentPage; }
  void ShowPage(int16_t page) override;
  TView* GetPageView(int16_t page) const override;
  void SwapParameterPages() override;
  bool AreParameterPagesSwapped() const override { return fSwapped; }

  void SetStatusText(ConstStr255Param text) override;
  void GetStatusText(StringPtr text) const override;
  void ShowStatusBar(bool show) override { fStatusBarShown = show; }
  bool IsStatusBarShown() const override { return fStatusBarShown; }

  void BringWindowToFront() override;

 private:
  void ShowOnlyCurrent();
  std::vector<int16_t> fPageTable;
  std::vector<TView*> fPages;  // subviews, owned as such
  int16_t fCurrentPage = -1;
  bool fSwapped = false;
  bool fStatusBarShown = true;
  Str255 fStatusText = {0};
};

// Offers the notebook's view classes to the application's start-up.
void OfferNotebookViewClasses();
