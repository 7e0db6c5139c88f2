#include "converter/export/ProgramStartup.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DocumentNotebook.h"

void OfferProgramViewClasses() {
  ClassInfo notebook;
  notebook.name = TNotebookView::kClassName;
  notebook.instanceSize = int32_t(sizeof(TNotebookView));
  notebook.parentName = TView::kClassName;
  notebook.factory = []() -> TObject* { return new TNotebookView; };
  ProvideViewClass(notebook);
}

TAmpliScribeApplication* StartProgramApplication() {
  OfferProgramViewClasses();
  return StartAmpliScribeApplication();
}
