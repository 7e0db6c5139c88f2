// Plain windows in place of the archive's browser windows (view
// descriptions 2003 and 2012, whose views the notebook above offers): the
// application's start-up opens the archive, and the archive makes its
// windows.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/Resources.h"

inline void RegisterPlainArchiveWindows() {
  for (int16_t id : {kDocumentsWindowView, kResultsWindowView})
    RegisterBuiltInResource(kViewResourceType, id, "",
                            MakeViewResource({{0, "TWindow", kNoIdentifier, {40, 40, 240, 440}, false, "Archive"}}));
}
