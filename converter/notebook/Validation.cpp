/*
 * Runs the check that suits the handler's type, reports a refusal and hands its code back.
 */
#include "converter/notebook/Validation.h"

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"

int16_t ValidateAndReport(TEventHandler* handler) {
  // An entry field reports with the class library's validation alert.
  if (auto* text = dynamic_cast<TEditText*>(handler)) {
    const int16_t code = text->CheckEntry();
    if (code != 0)
      if (auto* follower = dynamic_cast<MFollowsRefusal*>(text)) follower->EntryRefused();
    return code;
  }
  auto* field = dynamic_cast<MValidatedView*>(handler);
  if (!field) return 0;
  const int16_t code = field->Validate();
  // The high half names the message list, the low half the item: code 3 gives 1950 * 65536 + 3 =
  // 127795203.
  if (code != 0 && gApplication) gApplication->ShowError(code, (int32_t(kValidationMessagesID) << 16) | code);
  return code;
}
