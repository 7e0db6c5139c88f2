// The dialog in which the user names a design document saved into the
// archive and gives the user name (view description 2002), as the design
// documents see it; the view that answers it is offered by class name at
// start-up.
#pragma once

#include "platform/classlib/TEventHandler.h"
#include "platform/toolbox/MacTypes.h"

constexpr int16_t kArchiveNamesView = 2002;

class TView;

class MArchiveNamesDialog {
 public:
  virtual ~MArchiveNamesDialog() = default;
  // Shows the names; a name too long for the archive is cut in the
  // caller's string.
  virtual void SetNames(StringPtr documentName, StringPtr userName) = 0;
  // The names as the user left them.
  virtual void GetNames(StringPtr documentName, StringPtr userName) = 0;
  // Runs the dialog modally; the item that ended it.
  virtual IDType PoseNames() = 0;
};

// The names dialog in a tree of views, or nil.
MArchiveNamesDialog* FindArchiveNamesDialog(TView* root);
