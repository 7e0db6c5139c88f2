/*
 * Offers the notebook's view classes before starting the application, because the start-up
 * installs what has been offered.
 */
#include "converter/export/ProgramStartup.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/notebook/NotebookView.h"

void OfferProgramViewClasses() { OfferNotebookViewClasses(); }

TAmpliScribeApplication* StartProgramApplication(int8_t preferencePermission) {
  OfferProgramViewClasses();
  return StartAmpliScribeApplication(preferencePermission);
}
