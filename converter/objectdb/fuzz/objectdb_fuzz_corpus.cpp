// Writes the fuzzer's seed corpus into the folder named by its argument:
// sample databases of this project's own making, small enough to mutate
// quickly, in the current and the older record layouts.
#include "converter/objectdb/tests/NeoRobustSupport.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  SampleClasses classes;
  struct Seed {
    const char* name;
    int32_t records, blobs, format;
  };
  const Seed seeds[] = {{"empty", 0, 0, 0},        {"records-12", 12, 0, 0}, {"blobs-3", 10, 3, 0},
                        {"records-80", 80, 6, 0},   {"f768-30", 30, 2, kNeoFormat768},
                        {"f512-30", 30, 2, kNeoFormat512}};
  try {
    for (const Seed& s : seeds) {
      const std::string path = dir + "/" + s.name + ".ovx";
      if (s.records == 0)
        BuildSampleDatabase(path, 0, 0);
      else
        BuildRobustDatabase(path, s.records, s.blobs, s.format);
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "building the corpus failed: %d\n", failure.GetError());
    return 1;
  }
  return 0;
}
