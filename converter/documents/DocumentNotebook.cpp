#include "converter/documents/DocumentNotebook.h"

#include "converter/documents/ProgramResources.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

namespace {

// The classes of the window's description that the documents know (the
// notebook's own is installed at start-up), and the program's own
// description when no resource file gives one.
void InstallDocumentWindowDescription() {
  RegisterClass<TWindow>();
  RegisterClass<TDocumentNotebook>();
  EnsureProgramResource(kViewResourceType, kDocumentWindowViewID);
}

}  // namespace

TDocumentNotebook* MakeNotebookWindow(TDocument* document) {
  InstallDocumentWindowDescription();
  TView* root = DoCreateViews(document, nullptr, kDocumentWindowViewID);
  auto* window = dynamic_cast<TWindow*>(root);
  auto* notebook = window ? window->FindSubViewAs<TDocumentNotebook>(kNotebookID) : nullptr;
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

TDocumentNotebook* FindNotebook(const TDocument* document) {
  if (!document) return nullptr;
  for (int32_t i = 0; i < document->CountWindows(); ++i)
    if (auto* notebook = document->WindowAt(i)->FindSubViewAs<TDocumentNotebook>(kNotebookID))
      return notebook;
  return nullptr;
}

Rect TDocumentNotebook::GetTabRect(int16_t tab) const {
  constexpr int16_t kTabHeight = 20;
  const int32_t width = GetFrame().right - GetFrame().left;
  Rect r;
  r.top = 0;
  r.bottom = kTabHeight;
  r.left = int16_t(width * tab / kPageCount);
  r.right = int16_t(width * (tab + 1) / kPageCount);
  return r;
}
