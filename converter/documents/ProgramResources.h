// The program's built-in resources, compiled by the build from the
// readable descriptions in resources/ (see platform/classlib/ResourceText.h).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// Enters them into the program's own resource file; called by the
// application's start-up, and again by anything that needs one of them
// before an application exists. Entering them twice changes nothing.
void RegisterProgramResources();
// Enters the built-in resources when no resource file in the chain gives
// that resource (a window's view description a document is about to make).
void EnsureProgramResource(ResType type, int16_t id);
