// TUnsavableWindow: a window whose document is never offered for saving
// when the window closes. Its close first marks the document unchanged
// (change count 0), so that the document's close asks nothing, then closes
// as any window does. Documents make it by class name from their view
// resources ("TUnsavableWindow"); the program's start-up offers it with
// the notebook's classes.
//
// Its base is the class library's window until the design window base of
// this folder exists; the close behaves the same on either.
#pragma once

#include "platform/classlib/TView.h"

class TUnsavableWindow : public TWindow {
  CL_DECLARE_CLASS(TUnsavableWindow, TWindow)

 public:
  TUnsavableWindow() = default;

  void Close() override;
  // The close command: the document is marked unchanged before it closes.
  bool DoMenuCommand(CommandNumber command) override;

 private:
  void MarkDocumentUnchanged();
};
