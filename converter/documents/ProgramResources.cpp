/*
 * Enters five built-in resource blocks into the resource system, either outright or when a wanted
 * resource cannot be found.
 */
#include "converter/documents/ProgramResources.h"

#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Resources.h"

#include <cstddef>
#include <cstdint>

// The bytes of resources/shell.rtext, resources/cursors.rtext,
// resources/windows.rtext, resources/menus.rtext and resources/alerts.rtext,
// made by the build.
extern const uint8_t kShellResources[];
extern const size_t kShellResourcesSize;
extern const uint8_t kCursorResources[];
extern const size_t kCursorResourcesSize;
extern const uint8_t kWindowResources[];
extern const size_t kWindowResourcesSize;
extern const uint8_t kMenuResources[];
extern const size_t kMenuResourcesSize;
extern const uint8_t kAlertResources[];
extern const size_t kAlertResourcesSize;

void RegisterProgramResources() {
  // A failure raises at once, so the blocks after the failing one are not entered.
  FailOSErr(RegisterBuiltInResourceFile(kShellResources, kShellResourcesSize));
  FailOSErr(RegisterBuiltInResourceFile(kCursorResources, kCursorResourcesSize));
  FailOSErr(RegisterBuiltInResourceFile(kWindowResources, kWindowResourcesSize));
  FailOSErr(RegisterBuiltInResourceFile(kMenuResources, kMenuResourcesSize));
  FailOSErr(RegisterBuiltInResourceFile(kAlertResources, kAlertResourcesSize));
}

void EnsureProgramResource(ResType type, int16_t id) {
  if (Handle given = GetResource(type, id)) {
    // The lookup only asks whether the resource exists, so its handle is given back.
    ReleaseResource(given);
    return;
  }
  // Enters all five blocks, and does not check that the wanted resource is among them.
  RegisterProgramResources();
}
