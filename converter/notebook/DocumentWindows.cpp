/*
 * Makes the document windows' view classes and built-in resources known at start-up. Its one
 * function registers three resource images directly and fails on the first error, while the class
 * registrations are handed on as view classes or as named steps, each step carrying the function
 * that does the work. The batch classes go through an offering function of their own.
 */
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/editor/AlleleSpecificViews.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/ToolPanel.h"
#include "converter/notebook/BatchWindow.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/PenaltyWindow.h"
#include "converter/notebook/PreferencesWindow.h"
#include "converter/notebook/PrimerTestWindow.h"
#include "converter/notebook/QueueWindow.h"
#include "converter/notebook/SelectionPages.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Resources.h"

// Each image comes with its length because an extern array without a bound has an incomplete type,
// so sizeof cannot be used on it here.
extern const uint8_t kNotebookWindowResources[];
extern const size_t kNotebookWindowResourcesSize;
extern const uint8_t kPenaltyResources[];
extern const size_t kPenaltyResourcesSize;
extern const uint8_t kSelectionPageResources[];
extern const size_t kSelectionPageResourcesSize;

void OfferDocumentWindowClasses() {
  // An error raised here ends the function, so none of the offers below are made.
  FailOSErr(RegisterBuiltInResourceFile(kNotebookWindowResources, kNotebookWindowResourcesSize));
  ProvideViewClass<TTaskHeaderView>();
  ProvideViewClass<TTaskGridView>();
  OfferBatchViewClasses();
  ProvideStartupStep("primer test view classes", &RegisterPrimerTestViewClasses);
  // The preferences dialog and the penalty score dialog, which command
  // 8101 poses.
  FailOSErr(RegisterBuiltInResourceFile(kPenaltyResources, kPenaltyResourcesSize));
  // One named step registers both dialogs' views, in this order.
  ProvideStartupStep("RegisterPreferenceViews", [] {
    RegisterPreferenceViews();
    RegisterPenaltyViews();
  });
  ProvideStartupStep("RegisterASPViewClasses", &RegisterASPViewClasses);
  // The primer-selection and reaction-condition pages.
  FailOSErr(RegisterBuiltInResourceFile(kSelectionPageResources, kSelectionPageResourcesSize));
  ProvideStartupStep("RegisterSelectionViewClasses", &RegisterSelectionViewClasses);
  ProvideViewClass<TDNAEditor>();
  // The annotation tools' window, panel, buttons and icons (2120, 2121).
  ProvideViewClass<TFeaturePanel>();
  ProvideViewClass<TKTWIcon>();
  ProvideViewClass<TToolButton>();
  ProvideViewClass<TToolsWindow>();
  ProvideStartupStep("RegisterFeatureFloatingWindows", &RegisterFeatureFloatingWindows);
  ProvideViewClass<TFloatTEView>();
  ProvideStartupStep("CreateSharedFloatTEView", &CreateSharedFloatTEView);
}
