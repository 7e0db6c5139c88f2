// The program's built-in resources, compiled by the build from the
// readable descriptions in resources/ (see platform/classlib/ResourceText.h).
#pragma once

// Enters them into the program's own resource file; called by the
// application's start-up, and again by anything that needs one of them
// before an application exists. Entering them twice changes nothing.
void RegisterProgramResources();
