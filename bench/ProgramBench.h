// The program as its start-up makes it, for the benchmarks that open
// document windows (offscreen display): its preferences in the benchmark's
// scratch folder, the notebook's view classes offered, and a screen of
// 1280 x 1024 (room for a document window of 1024 x 768 below the menu
// bar). Started once, on the first call.
#pragma once

#include "bench/BenchFolder.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/notebook/NotebookView.h"
#include "platform/managers/Screen.h"

#include <cstdlib>

inline TAmpliScribeApplication* BenchProgram(const char* name) {
  static TAmpliScribeApplication* app = [name] {
    ::setenv("XDG_CONFIG_HOME", BenchFolder(name).c_str(), 1);
    OfferNotebookViewClasses();
    TAmpliScribeApplication* started = StartAmpliScribeApplication();
    SetScreenSize(1280, 1024);
    return started;
  }();
  return app;
}
