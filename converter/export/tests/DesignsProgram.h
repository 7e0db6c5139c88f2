// The desktop program as its start-up makes it (StartedProgram), on a
// machine whose free memory the test gives (the object cache's budget is a
// quarter of it), its archive open: stopped and started again as a person
// quits and starts it, its menu commands given as keys or the menus give
// them, its front design.
#pragma once

#include "converter/documents/DNAPCRDocument.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"

#include <string>

struct DesignsProgram : StartedProgram {
  explicit DesignsProgram(int64_t freeMemory) : StartedProgram([freeMemory] { SetFreeMemFigure(freeMemory); }) {
    app->OpenStartupDocuments();
  }

  void Stop() {
    ClearScriptedDialogs();
    delete app;
    app = nullptr;
  }
  void Restart() {
    Stop();
    app = StartAmpliScribeApplication();
    app->OpenStartupDocuments();
  }

  TDNAPCRDocument* FrontDesign() const {
    TWindow* window = app->FrontWindow();
    return window ? dynamic_cast<TDNAPCRDocument*>(window->GetDocument()) : nullptr;
  }

  // A menu command as a key or the menus give it; the error of a failure
  // it raised (which the program's event loop would show), else noErr.
  OSErr Command(CommandNumber command) {
    try {
      if (!app->MenuCommand(command)) return paramErr;
    } catch (const Failure& failure) {
      return failure.GetError();
    }
    return noErr;
  }

  // The program's preference folder, where File > Export writes.
  std::string Folder() const { return config.File("config") + "/XMLToOVX"; }
};
