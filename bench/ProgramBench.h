// The program as its start-up makes it, for the benchmarks that open
// document windows (offscreen display): its preferences in a fresh folder
// under /tmp named after `name`, the notebook's view classes offered, and
// a screen of 1280 x 1024 (room for a document window of 1024 x 768 below
// the menu bar). Started once, on the first call.
#pragma once

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/notebook/NotebookView.h"
#include "platform/managers/Screen.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

inline TAmpliScribeApplication* BenchProgram(const char* name) {
  static TAmpliScribeApplication* app = [name] {
    std::string folder = std::string("/tmp/bench-") + name + "-XXXXXX";
    if (!::mkdtemp(folder.data())) std::abort();
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    OfferNotebookViewClasses();
    TAmpliScribeApplication* started = StartAmpliScribeApplication();
    SetScreenSize(1280, 1024);
    return started;
  }();
  return app;
}
