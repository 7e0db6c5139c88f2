#include "converter/documents/ProgramResources.h"

#include "platform/classlib/Failure.h"
#include "platform/toolbox/Resources.h"

#include <cstddef>
#include <cstdint>

// The bytes of resources/shell.rtext, made by the build.
extern const uint8_t kShellResources[];
extern const size_t kShellResourcesSize;

void RegisterProgramResources() { FailOSErr(RegisterBuiltInResourceFile(kShellResources, kShellResourcesSize)); }
