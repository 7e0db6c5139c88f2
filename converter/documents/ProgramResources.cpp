#include "converter/documents/ProgramResources.h"

#include "platform/classlib/Failure.h"
#include "platform/toolbox/Resources.h"

#include <cstddef>
#include <cstdint>

// The bytes of resources/shell.rtext and resources/cursors.rtext, made by
// the build.
extern const uint8_t kShellResources[];
extern const size_t kShellResourcesSize;
extern const uint8_t kCursorResources[];
extern const size_t kCursorResourcesSize;

void RegisterProgramResources() {
  FailOSErr(RegisterBuiltInResourceFile(kShellResources, kShellResourcesSize));
  FailOSErr(RegisterBuiltInResourceFile(kCursorResources, kCursorResourcesSize));
}
