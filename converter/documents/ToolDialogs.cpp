/*
 * Builds a dialog window from its view description and looks up the dialog view inside, failing
 * unless both exist.
 */
#include "converter/documents/ToolDialogs.h"

#include "converter/documents/ProgramResources.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Resources.h"

TWindow* MakeToolDialog(int16_t viewID, TView*& dialogView) {
  dialogView = nullptr;
  // Only a probe for an existing description; DoCreateViews below is given just the ID.
  if (Handle given = GetResource(kViewResourceType, viewID)) {
    ReleaseResource(given);
  } else {
    RegisterProgramResources();
  }
  TView* root = DoCreateViews(nullptr, nullptr, viewID);
  auto* window = dynamic_cast<TWindow*>(root);
  TView* found = window ? window->FindSubView(kDialogViewID) : nullptr;
  if (!found) {
    // Cleanup must come first: found is null here, so FailNIL below always throws.
    if (window) {
      window->Close();
    } else if (root) {
      root->Free();
    }
    FailNIL(found);
  }
  dialogView = found;
  return window;
}
