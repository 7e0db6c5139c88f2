// TUnsavableWindow: a document window whose document is never offered for
// saving when the window closes. Its close first marks the document
// unchanged (change count 0), so that the document's close asks nothing,
// then closes as the program's document windows do (TOVWindow: it leaves
// the Window menu and the current window). Documents make it by class name
// from their view resources ("TUnsavableWindow"); the program's start-up
// offers it with the notebook's classes.
#pragma once

#include "converter/notebook/WindowBase.h"

class TUnsavableWindow : public TOVWindow {
  CL_DECLARE_CLASS(TUnsavableWindow, TOVWindow)

 public:
  TUnsavableWindow() = default;

  void Close() override;
  // The close command: the document is marked unchanged before it closes.
  bool DoMenuCommand(CommandNumber command) override;

 private:
  void MarkDocumentUnchanged();
};
