// Writes the fuzzer's seed corpus into the folder named by its argument:
// sample databases of this project's own making, small enough to mutate
// quickly, in the current and the older record layouts, each alone and
// with the journal a commit of changes to it left beside it at a few points
// of that commit (the file as it then was). Each seed is laid out as the
// fuzz target reads it: the journal's byte count, the file, the journal.
#include "converter/objectdb/tests/NeoRobustSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Keeps the file and its journal at chosen writes and flushes of a commit.
class Snapshots : public FileFaultHook {
 public:
  Snapshots(std::string path, std::vector<int> points) : fPath(std::move(path)), fPoints(std::move(points)) {}
  OSErr BeforeWrite(int16_t) override { return hit(); }
  OSErr BeforeFlush(int16_t) override { return hit(); }
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> fTaken;

 private:
  OSErr hit() {
    ++fPoint;
    if (std::find(fPoints.begin(), fPoints.end(), fPoint) != fPoints.end() &&
        std::filesystem::exists(fPath + "-journal"))
      fTaken.emplace_back(Read(fPath), Read(fPath + "-journal"));
    return noErr;
  }
  std::string fPath;
  std::vector<int> fPoints;
  int fPoint = 0;
};

void WriteSeed(const std::string& path, const std::vector<uint8_t>& file, const std::vector<uint8_t>& journal) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const uint32_t n = uint32_t(journal.size());
  const char count[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  out.write(count, 4);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  out.write(reinterpret_cast<const char*>(journal.data()), std::streamsize(journal.size()));
}

}  // namespace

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
    bool journals;
  };
  const Seed seeds[] = {{"empty", 0, 0, 0, false},           {"records-12", 12, 0, 0, true},
                        {"blobs-3", 10, 3, 0, false},         {"records-80", 80, 6, 0, true},
                        {"f768-30", 30, 2, kNeoFormat768, false}, {"f512-30", 30, 2, kNeoFormat512, false}};
  const std::string scratch = dir + "/scratch.ovx";
  try {
    for (const Seed& s : seeds) {
      if (s.records == 0)
        BuildSampleDatabase(scratch, 0, 0);
      else
        BuildRobustDatabase(scratch, s.records, s.blobs, s.format);
      const std::vector<uint8_t> file = Read(scratch);
      WriteSeed(dir + "/" + s.name + ".seed", file, {});
      if (!s.journals) continue;
      // A commit of changes, seen after its journal and mark, half-way and
      // at its last point.
      Snapshots hook(scratch, {5, 9, 16});
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(scratch));
      db.open(fsRdWrPerm);
      MakeSampleChanges(db, {3, 5, 0, s.records / 2, 200});
      SetFileFaultHook(&hook);
      db.commit(false);
      SetFileFaultHook(nullptr);
      db.close(false);
      int n = 0;
      for (const auto& [torn, journal] : hook.fTaken)
        WriteSeed(dir + "/" + s.name + "-journal-" + std::to_string(++n) + ".seed", torn, journal);
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "building the corpus failed: %d\n", failure.GetError());
    return 1;
  }
  std::filesystem::remove(scratch);
  std::filesystem::remove(scratch + "-journal");
  return 0;
}
