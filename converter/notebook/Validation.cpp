#include "converter/notebook/Validation.h"

#include "platform/classlib/TApplication.h"

int16_t ValidateAndReport(TEventHandler* handler) {
  auto* field = dynamic_cast<MValidatedView*>(handler);
  if (!field) return 0;
  const int16_t code = field->Validate();
  if (code != 0 && gApplication) gApplication->ShowError(code, (int32_t(kValidationMessagesID) << 16) | code);
  return code;
}
