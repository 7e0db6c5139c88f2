// Trace files: the import of one trace file through the import road, many
// small items put with write-through off, and the compaction of a large
// file of which half the items were removed.
//
//   BM_ImportTrace   a big-endian trace file of 2,000 bases, four 16-bit
//                    trace channels of 12,000 points, 200 range records
//                    and 20 other items, imported from a warm page cache;
//                    counters: files_per_second, and the peak growth of the
//                    resident set during one import (after a warm-up one)
//                    against the bytes of the items it loads
//   BM_PutItems      10,000 items of 100 bytes put from handles with
//                    write-through off, then one flush
//   BM_Compact       a 20 MB file of 5,000 items, half of them removed,
//                    compacted (threshold -1)
#include "converter/import/ImportFiles.h"
#include "converter/import/SequenceImport.h"
#include "converter/import/TraceDocuments.h"
#include "converter/import/FileTypes.h"
#include "converter/import/trace/TraceFile.h"
#include "converter/import/trace/tests/HandWrittenTrace.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include "ProcessStatus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string gFolder;

void Save(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ImportFile(int64_t* loadedBytes) {
  const std::string path = gFolder + "/import.nr1";
  if (std::filesystem::exists(path)) return path;
  std::string bases;
  for (int i = 0; i < 2000; ++i) bases += "ACGT"[i % 4];
  Bytes feat;
  for (int r = 0; r < 200; ++r) {
    const Bytes record = FeatRangeRecord(uint8_t(r % 4), uint16_t(1 + r), uint16_t(1990 - r));
    feat.insert(feat.end(), record.begin(), record.end());
  }
  std::vector<HandItem> items = ImportTraceItems(bases, 200, feat);
  *loadedBytes = 0;
  for (const HandItem& item : items) *loadedBytes += int64_t(item.fileBytes.size());
  // The channels and the other items, sorted after 'PBAS'.
  for (int channel = 1; channel <= 4; ++channel) {
    Bytes points(24000);
    for (size_t i = 0; i < points.size(); ++i) points[i] = uint8_t(i * channel);
    items.push_back({FourCharCode("TRAC"), channel, 4, 2, 12000, points});
  }
  for (int other = 1; other <= 20; ++other) items.push_back({FourCharCode("XTRA"), other, 1, 1, 40, Bytes(40, 7)});
  Save(path, HandWrittenTrace(4, items, int32_t(items.size()) + 8));
  return path;
}

int64_t gLoadedBytes = 0;

void BM_ImportTrace(benchmark::State& state) {
  const std::string path = ImportFile(&gLoadedBytes);
  const FSSpec spec = MakeFSSpec(path);
  (void)ImportSequenceFile(spec);  // warm-up
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t before = StatusBytes("VmRSS");
  int64_t bases = 0;
  {
    CImportedSequence imported = ImportSequenceFile(spec);
    bases = imported.source->GetBaseCount();
  }
  const int64_t growth = StatusBytes("VmHWM") - before;
  for (auto _ : state) {
    CImportedSequence imported = ImportSequenceFile(spec);
    benchmark::DoNotOptimize(imported.source->GetBaseCount());
  }
  state.counters["bases"] = double(bases);
  state.counters["files_per_second"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_growth"] = double(growth);
  state.counters["loaded_item_bytes"] = double(gLoadedBytes);
}

struct Fork {
  int16_t refNum = 0;
  TraceRef ref = nullptr;
  explicit Fork(const std::string& path) {
    const FSSpec spec = MakeFSSpec(path);
    if (FSpOpenDF(&spec, fsRdWrPerm, &refNum) != noErr) std::abort();
  }
  Fork(const Fork&) = delete;
  Fork& operator=(const Fork&) = delete;
  ~Fork() {
    if (ref) (void)TraceClose(&ref);
    (void)FSClose(refNum);
  }
};

void BM_PutItems(benchmark::State& state) {
  const std::string path = gFolder + "/put.nrv";
  for (auto _ : state) {
    state.PauseTiming();
    Save(path, {});
    {
      Fork fork(path);
      if (TraceCreate(fork.refNum, 0, 0, 0, &fork.ref) != noErr) std::abort();
      TraceSetWriteThrough(false);
      state.ResumeTiming();
      for (int32_t i = 1; i <= 10000; ++i) {
        Handle h = NewHandle(100);
        std::memset(*h, i & 0xFF, 100);
        if (TracePutItem(fork.ref, FourCharCode("ITEM"), i, 1, 1, 100, 100, h) != noErr) std::abort();
      }
      if (TraceFlush(fork.ref) != noErr) std::abort();
      state.PauseTiming();
      TraceSetWriteThrough(true);
    }
    state.ResumeTiming();
  }
  state.counters["items"] = 10000;
}

void BM_Compact(benchmark::State& state) {
  const std::string original = gFolder + "/large.nrv", work = gFolder + "/compact.nrv";
  {
    Save(original, {});
    Fork fork(original);
    if (TraceCreate(fork.refNum, 0, 0, 0, &fork.ref) != noErr) std::abort();
    (void)TraceSetFlushMode(fork.ref, 1);
    TraceSetWriteThrough(false);
    const Bytes block(4000, 0x5A);
    for (int32_t i = 1; i <= 5000; ++i)
      (void)TraceWriteItem(fork.ref, FourCharCode("ITEM"), i, 1, 1, 4000, 4000, block.data());
    for (int32_t i = 1; i <= 5000; i += 2) (void)TraceRemoveItem(fork.ref, FourCharCode("ITEM"), i);
    (void)TraceFlush(fork.ref);
    TraceSetWriteThrough(true);
    // Keep the removed entries: the compaction purges them.
    (void)TraceClose(&fork.ref);
  }
  int64_t before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(original, work, std::filesystem::copy_options::overwrite_existing);
    {
      Fork fork(work);
      if (TraceOpen(fork.refNum, 0, &fork.ref) != noErr) std::abort();
      before = int64_t(std::filesystem::file_size(work));
      state.ResumeTiming();
      if (TraceCompact(fork.ref, -1) != noErr) std::abort();
      state.PauseTiming();
    }
    after = int64_t(std::filesystem::file_size(work));
    state.ResumeTiming();
  }
  state.counters["bytes_before"] = double(before);
  state.counters["bytes_after"] = double(after);
}

}  // namespace

BENCHMARK(BM_ImportTrace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutItems)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  gFolder = (std::filesystem::temp_directory_path() / ("bench-trace-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(gFolder);
  RegisterImportClasses();
  InitTraceFileTypes();
  AddTraceFileType(kNRVIFileType);
  gImportFiles = new TList;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(gFolder);
  return 0;
}
