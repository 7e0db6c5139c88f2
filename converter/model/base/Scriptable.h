// The scripting side of an object: its class code and its properties, read
// into and set from Apple-event descriptors by four-character codes.
#pragma once

#include "platform/toolbox/AppleEvents.h"

class MScriptableObject {
 public:
  virtual ~MScriptableObject() = default;

  virtual DescType GetObjectClass() const = 0;
  // Both answer errAEEventNotHandled for a property the object does not
  // handle itself, which leaves it to the default handling of the caller.
  virtual OSErr GetProperty(AEDesc& reply, DescType property) const {
    (void)reply;
    (void)property;
    return errAEEventNotHandled;
  }
  virtual OSErr SetProperty(const AEDesc& value, DescType property) {
    (void)value;
    (void)property;
    return errAEEventNotHandled;
  }
};
