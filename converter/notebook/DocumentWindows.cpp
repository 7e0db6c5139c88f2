#include "converter/documents/AmpliScribeApplication.h"
#include "converter/editor/AlleleSpecificViews.h"
#include "converter/editor/EditorViews.h"
#include "converter/notebook/BatchWindow.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/PreferencesWindow.h"
#include "converter/notebook/PrimerTestWindow.h"
#include "converter/notebook/QueueWindow.h"
#include "platform/classlib/Failure.h"
#include "platform/toolbox/Resources.h"

extern const uint8_t kNotebookWindowResources[];
extern const size_t kNotebookWindowResourcesSize;

void OfferDocumentWindowClasses() {
  FailOSErr(RegisterBuiltInResourceFile(kNotebookWindowResources, kNotebookWindowResourcesSize));
  ProvideViewClass<TTaskHeaderView>();
  ProvideViewClass<TTaskGridView>();
  OfferBatchViewClasses();
  ProvideStartupStep("primer test view classes", &RegisterPrimerTestViewClasses);
  ProvideStartupStep("RegisterPreferenceViews", &RegisterPreferenceViews);
  ProvideStartupStep("RegisterASPViewClasses", &RegisterASPViewClasses);
  ProvideViewClass<TDNAEditor>();
  ProvideViewClass<TFloatTEView>();
  ProvideStartupStep("CreateSharedFloatTEView", &CreateSharedFloatTEView);
}
