// Writes the seed corpus of the trace fuzzer: the small file of the byte
// order tests in each order, a file the library made and changed (blocks,
// small items, a removed entry, an enlarged directory), and a trace file as
// the importer meets one (bases and range records), also with a removed
// entry in its directory.
#include "converter/import/trace/TraceFile.h"
#include "converter/import/trace/tests/HandWrittenTrace.h"
#include "platform/toolbox/Files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Save(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes LibraryMadeFile(const std::string& scratch) {
  Save(scratch, {});
  const FSSpec spec = MakeFSSpec(scratch);
  int16_t refNum = 0;
  TraceRef ref = nullptr;
  if (FSpOpenDF(&spec, fsRdWrPerm, &refNum) != noErr || TraceCreate(refNum, 0, 0, 0, &ref) != noErr) return {};
  (void)TraceSetFlushMode(ref, 1);
  char text[64];
  for (size_t i = 0; i < sizeof text; ++i) text[i] = "ACGTN"[i % 5];
  for (int32_t i = 1; i <= 34; ++i) {
    const int32_t size = i % 3 == 0 ? 3 : 5 + i;
    (void)TraceWriteItem(ref, FourCharCode("ITEM"), i, int16_t(i % 2 == 0 ? 2 : 1), int16_t(i % 2 == 0 ? 2 : 1),
                         size, size, text);
  }
  (void)TraceRemoveItem(ref, FourCharCode("ITEM"), 7);
  (void)TraceClose(&ref);
  (void)FSClose(refNum);
  std::ifstream in(scratch, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_trace_corpus DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  for (int order : {1, 2, 4})
    Save(dir + "/orders" + std::to_string(order), HandWrittenTrace(order, SmallTraceItems(order), 6));
  Save(dir + "/library", LibraryMadeFile(dir + "/.scratch"));
  std::filesystem::remove(dir + "/.scratch");
  Bytes feat = FeatRangeRecord(2, 20, 480);
  const Bytes more = FeatRangeRecord(0, 1, 30);
  feat.insert(feat.end(), more.begin(), more.end());
  std::string bases;
  for (int i = 0; i < 500; ++i) bases += "ACGTacgtN-"[i % 10];
  std::vector<HandItem> items = ImportTraceItems(bases, 2, feat);
  Save(dir + "/import", HandWrittenTrace(4, items, 4));
  // The same with a removed entry left in the directory.
  items.push_back({FourCharCode("XTRA"), 1, 999, 0, 0, {}});
  Save(dir + "/import-removed", HandWrittenTrace(4, items, 6));
  return 0;
}
