// The files through which Linux tells a process about its machine and its
// limits (/proc/self/..., the control groups' files), written under a
// folder of their own that stands for "/".
#pragma once

#include "platform/toolbox/tests/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

struct SystemFiles {
  TempDir dir;
  std::string root = dir.File("root");
  void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
    std::ofstream(root + path) << text;
  }
};
