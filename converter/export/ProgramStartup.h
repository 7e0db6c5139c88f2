// The program's start-up above the application shell. The layers above the
// documents offer their view classes by name (the documents never include
// them); the application's start-up then installs each offered class at
// its place in the registration order. The desktop program's main entry
// and the one-process converter both start the application this way.
#pragma once

#include "platform/toolbox/Files.h"

class TAmpliScribeApplication;

// Offers the view classes of the layers above the documents (the document
// window's notebook).
void OfferProgramViewClasses();
// OfferProgramViewClasses, then the application's start-up
// (StartAmpliScribeApplication, the preference file opened with
// `preferencePermission`); a failure goes to the caller.
TAmpliScribeApplication* StartProgramApplication(int8_t preferencePermission = fsRdWrPerm);
