// The application started as the program starts, in a configuration folder
// of its own, with the notebook offered as the program offers it; the
// recorded and scripted dialogs and alerts emptied before and after.
#pragma once

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/Dialogs.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

struct StartedProgram : ::testing::Test {
  TempDir config;
  TAmpliScribeApplication* app = nullptr;

  StartedProgram() : StartedProgram([] {}) {}
  // `beforeStart` runs first (a screen of another size, say).
  template <class Step>
  explicit StartedProgram(Step beforeStart) {
    beforeStart();
    ::setenv("XDG_CONFIG_HOME", config.File("config").c_str(), 1);
    std::filesystem::create_directories(config.File("config"));
    ClearRecordedAlerts();
    ClearRecordedDialogs();
    ClearScriptedDialogs();
    OfferNotebookViewClasses();
    app = StartAmpliScribeApplication();
  }
  ~StartedProgram() override {
    ClearScriptedDialogs();
    delete app;
    ::unsetenv("XDG_CONFIG_HOME");
  }
};
