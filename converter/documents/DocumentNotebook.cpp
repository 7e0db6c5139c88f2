#include "converter/documents/DocumentNotebook.h"

#include "converter/documents/ProgramResources.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

namespace {

constexpr IDType kPageID = 0x50414745;  // 'PAGE'

// The classes of the window's description, and the program's own
// description when no resource file gives one.
void InstallDocumentWindowDescription() {
  RegisterClass<TWindow>();
  RegisterClass<TNotebookView>();
  if (Handle given = GetResource(kViewResourceType, kDocumentWindowViewID)) {
    ReleaseResource(given);
    return;
  }
  RegisterProgramResources();
}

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

TNotebookView* MakeNotebookWindow(TDocument* document) {
  InstallDocumentWindowDescription();
  TView* root = DoCreateViews(document, nullptr, kDocumentWindowViewID);
  auto* window = dynamic_cast<TWindow*>(root);
  auto* notebook = window ? dynamic_cast<TNotebookView*>(window->FindSubView(kNotebookID)) : nullptr;
  if (!notebook) {
    if (window) {
      window->Close();
    } else if (root) {
      root->Free();
    }
    FailNIL(notebook);  // a description without the window's notebook
  }
  if (document) {
    Str255 title;
    document->GetTitle(title);
    window->SetTitle(PStrToString(title));
  }
  return notebook;
}

TNotebookView* FindNotebook(const TDocument* document) {
  if (!document) return nullptr;
  for (int32_t i = 0; i < document->CountWindows(); ++i)
    if (auto* notebook = dynamic_cast<TNotebookView*>(document->WindowAt(i)->FindSubView(kNotebookID))) return notebook;
  return nullptr;
}
