// Fields that check what the user entered before the focus may leave them:
// Validate answers a validation code (FieldText.h), 0 for valid.
#pragma once

#include "platform/classlib/TEventHandler.h"

#include <cstdint>

class MValidatedView {
 public:
  virtual ~MValidatedView() = default;
  virtual int16_t Validate() = 0;
};

// An entry field that follows up its refused entry once the refusal was
// reported (ValidateAndReport and the field's own leaving).
class MFollowsRefusal {
 public:
  virtual ~MFollowsRefusal() = default;
  virtual void EntryRefused() = 0;
};

// 'STR#' of the validation messages: item n for code n.
constexpr int16_t kValidationMessagesID = 1950;

// Validates the handler when it is an entry field (TEditText::CheckEntry:
// the validation alert) or a validated view (a code other than 0 is
// reported with the application's error alert and the code's message); a
// code other than 0 is answered, 0 for any other handler. A refused field
// that follows up its refusals is told after the report.
int16_t ValidateAndReport(TEventHandler* handler);
