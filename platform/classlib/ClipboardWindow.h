// The clipboard window: command cShowClipboard (35), which the application
// hands to its clipboard manager, shows a window with what the clipboard
// holds (its text, or its picture) and hides it again. The window follows
// the clipboard while it exists; closing it hides it. The behaviour that
// answers the command is attached to the clipboard manager when an
// application is made (ClassLibRegistration.h) and owns the window.
#pragma once

#include "platform/classlib/TEventHandler.h"

class TWindow;

class TClipboardWindowBehavior : public TBehavior {
  CL_DECLARE_CLASS(TClipboardWindowBehavior, TBehavior)

 public:
  TClipboardWindowBehavior() = default;
  // Frees the window.
  ~TClipboardWindowBehavior() override;

  // cShowClipboard shows or hides the window; the menu item says which it
  // will do.
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  // The window once it was first shown, else null.
  TWindow* GetClipboardWindow() const { return fWindow; }

 private:
  TWindow* fWindow = nullptr;
};
