// Every test of this program runs with the class library registered, as the
// program's start-up registers it before it makes its application
// (RegisterClassLibrary): the tests make applications of their own, which
// get the clipboard, the drag handlers and the drawn pop-up chooser.
#include "platform/classlib/ClassLibRegistration.h"

namespace {

const bool kRegistered = [] {
  RegisterClassLibrary();
  return true;
}();

}  // namespace
