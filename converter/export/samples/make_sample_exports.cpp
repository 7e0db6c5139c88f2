// Writes the sample exports the README's conversion job converts: one
// export file of each of the nine document kinds, made by the archive's own
// export document, into the folder named by its argument. The build runs
// it, so the samples always come from the code as it stands.
#include "converter/export/tests/SampleExports.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // Old samples go first: the export document never replaces a file.
  std::filesystem::remove_all(argv[1]);
  for (const std::string& path : sample_exports::WriteSampleExports(argv[1])) std::printf("%s\n", path.c_str());
  return 0;
}
