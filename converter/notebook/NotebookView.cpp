#include "converter/notebook/NotebookView.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/notebook/UnsavableWindow.h"
#include "platform/classlib/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <string>

namespace {

constexpr IDType kPageID = 0x50414745;  // 'PAGE'

}  // namespace

void TNotebookView::InstallPages(const std::vector<int16_t>& pages) {
  if (pages.size() != kTableSize) RaiseFailure(paramErr);
  for (TView* page : fPages) {
    RemoveSubView(page);
    page->Free();
  }
  fPages.clear();
  fPageTable = pages;
  fSwapped = false;
  for (int16_t id : pages) {
    auto* page = new TView;
    page->IView(GetDocument(), this, kPageID, GetFrame());
    page->SetText(std::to_string(id));  // the page's view-resource id
    fPages.push_back(page);
  }
  fCurrentPage = 0;
  ShowOnlyCurrent();
}

TView* TNotebookView::GetPageView(int16_t page) const {
  if (page < 0 || page >= kPageCount || fPages.size() != kTableSize) return nullptr;
  if (page == 1 && fSwapped) return fPages[kTableSize - 1];
  return fPages[size_t(page)];
}

void TNotebookView::ShowPage(int16_t page) {
  if (page < 0 || page >= kPageCount || fPages.empty()) return;
  fCurrentPage = page;
  ShowOnlyCurrent();
}

void TNotebookView::SwapParameterPages() {
  fSwapped = !fSwapped;
  ShowOnlyCurrent();
}

void TNotebookView::ShowOnlyCurrent() {
  TView* current = GetPageView(fCurrentPage);
  for (TView* page : fPages) page->Show(page == current, false);
}

void TNotebookView::SetStatusText(ConstStr255Param text) { PStrCopy(fStatusText, text); }

void TNotebookView::GetStatusText(StringPtr text) const { PStrCopy(text, fStatusText); }

void TNotebookView::BringWindowToFront() {
  TWindow* window = GetWindow();
  if (!window) return;
  if (!window->IsShown()) window->Show(true, true);
  window->Select();
}

void OfferNotebookViewClasses() {
  ProvideViewClass<TNotebookView>();
  ProvideViewClass<TUnsavableWindow>();
}
