// Writes the converter fuzzer's seed corpus into the folder named by its
// argument: one export file of each of the nine document kinds.
#include "converter/export/tests/SampleExports.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  sample_exports::WriteSampleExports(argv[1]);
  return 0;
}
