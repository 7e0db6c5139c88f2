// The fixture of the start-up tests: the one-process converter's start-up
// in a configuration folder of its own.
#pragma once

#include "converter/documents/AmpliScribeApplication.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

struct StartedConverter : ::testing::Test {
  TempDir config;
  StartedConverter() {
    ::setenv("XDG_CONFIG_HOME", config.File("").c_str(), 1);
    ClearRecordedAlerts();
  }
  ~StartedConverter() override { ::unsetenv("XDG_CONFIG_HOME"); }
  TAmpliScribeApplication& App() { return *static_cast<TAmpliScribeApplication*>(gApplication); }
};
