// Writes the sample exports the README's conversion job converts: one
// export file of each of the nine document kinds, made by the archive's own
// export document, into the folder named by its argument, each named after
// its kind ("1-dna-pcr.ovx" ... "9-sequencing-primer.ovx"). The build runs
// it, so the samples always come from the code as it stands.
#include "converter/export/tests/SampleExports.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // In the order WriteSampleExports writes them.
  static const char* const kNames[] = {"1-dna-pcr",        "2-rt-pcr",     "3-nested-pcr",
                                       "4-allele-specific-pcr", "5-multiplex-pcr", "6-taqman",
                                       "7-taqman-mgb",     "8-cycle-sequencing", "9-sequencing-primer"};
  // Old samples go first: the export document never replaces a file.
  const std::filesystem::path folder = argv[1];
  std::filesystem::remove_all(folder);
  size_t k = 0;
  for (const std::string& path : sample_exports::WriteSampleExports(folder.string())) {
    const std::filesystem::path named = folder / (std::string(kNames[k++ % 9]) + ".ovx");
    std::filesystem::rename(path, named);
    std::printf("%s\n", named.c_str());
  }
  return 0;
}
