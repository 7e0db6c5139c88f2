// Kestrix: MD5 against md5sum over the same 256 MB in the same run, and the
// start of /bin/true with wait. The Java-side figures (rVal, encrypt and
// decrypt, getManyGID) come from bench_kestrix_java.sh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/krnLib/KrnDigest.h"
#include "core/krnLib/ProcessMgt.h"

namespace {

constexpr size_t kBytes = size_t(256) << 20;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kBytes);
    std::mt19937_64 random(1);
    for (size_t i = 0; i < d.size(); i += 8) {
      uint64_t v = random();
      for (int k = 0; k < 8; ++k) d[i + size_t(k)] = uint8_t(v >> (8 * k));
    }
    return d;
  }();
  return data;
}

void BM_Md5(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    KrnDigest d;
    benchmark::DoNotOptimize(d.checksum(data.data(), data.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

// md5sum over the same bytes in a file (read from the page cache).
void BM_Md5sum(benchmark::State& state) {
  const auto& data = Data();
  std::filesystem::path file = std::filesystem::temp_directory_path() / "kestrix-bench-md5.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  std::string command = "md5sum '" + file.string() + "' > /dev/null";
  if (std::system(command.c_str()) != 0) state.SkipWithError("md5sum failed");
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
  std::filesystem::remove(file);
}

void BM_RunTrueWithWait(benchmark::State& state) {
  ProcessMgt p;
  p.setProcessName("/bin/true");
  for (auto _ : state) {
    if (p.runProcess() != 0) state.SkipWithError("/bin/true failed");
  }
  state.counters["runs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RunTrueWithWait)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
