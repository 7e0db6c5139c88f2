// Kestrix's core: the string hash table against std::unordered_map on the
// same keys, the string hash over a large text, and message formatting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/krnLib/Containers.h"
#include "core/krnLib/InfoStrings.h"
#include "core/krnLib/MString.h"

namespace {

// n distinct 12-byte keys.
std::vector<std::string> Keys(int64_t n) {
  std::vector<std::string> keys;
  keys.reserve(size_t(n));
  char text[16];
  for (int64_t i = 0; i < n; ++i) {
    // The letter and 11 zero-padded digits make 12 characters, 13 with the terminator, so 16 bytes
    // are enough. 7919 shares no factor with 10^11, so the remainders stay distinct for any n up
    // to 10^11; i = 2 gives k00000015838.
    std::snprintf(text, sizeof text, "k%011lld", static_cast<long long>(i * 7919 % 100000000000LL));
    keys.emplace_back(text);
  }
  return keys;
}

// Keys are converted to MString before the loop, so that cost is not timed. Building the table,
// one heap copy per key, the lookups and the table's destruction are.
void BM_HashTableInsertFind(benchmark::State& state) {
  std::vector<std::string> keys = Keys(state.range(0));
  std::vector<MString> mkeys;
  mkeys.reserve(keys.size());
  for (const std::string& k : keys) mkeys.emplace_back(k.c_str());
  for (auto _ : state) {
    StringTable table;
    for (const MString& k : mkeys) table.insertElement(k, new MString(k));
    int64_t found = 0;
    for (const MString& k : mkeys) found += table.item(k) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.counters["keys"] = double(state.range(0));
  // The rate multiplies by the iterations itself, so the count of one iteration goes in. A key
  // counts once though it is both inserted and looked up: 1,000,000 keys in 0.5 s show as
  // 2,000,000 a second.
  state.counters["keys/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps the steps and the key order of the StringTable run, so that the two rates can be compared;
// a change to one belongs in the other.
void BM_UnorderedMapInsertFind(benchmark::State& state) {
  std::vector<std::string> keys = Keys(state.range(0));
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> table;
    for (const std::string& k : keys) table.emplace(k, k);
    int64_t found = 0;
    for (const std::string& k : keys) found += table.find(k) != table.end();
    benchmark::DoNotOptimize(found);
  }
  state.counters["keys"] = double(state.range(0));
  state.counters["keys/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HashCode(benchmark::State& state) {
  std::string text(size_t(state.range(0)), '\0');
  // Values run from 97 to 122, and from 197 to 222 at every seventh place, so bytes above 127 are
  // hashed too. None is zero, which would end the C string below early and make the byte rate too
  // high.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26 + (i % 7 == 0 ? 100 : 0));
  MString s(text.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(s.hashCode());
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_MessageWithTwoParameters(benchmark::State& state) {
  // A string file in a private installation home.
  std::filesystem::path home = std::filesystem::temp_directory_path() / "kestrix-bench-home";
  std::filesystem::create_directories(home / "Lang");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // InfoStrings is made.
  std::ofstream(home / "Lang" / "Bench-English.properties")
      << "ERR_CreateProcessAsUser = Cannot start %1 as user %2.\n";
  setenv("NRHome", home.c_str(), 1);
  // Clears the caller's locale settings, so that they cannot influence the run; the change lasts
  // for the rest of the process.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  InfoStrings texts("Bench");
  int64_t bytes = 0;
  for (auto _ : state) {
    texts.setKey("ERR_CreateProcessAsUser");
    texts.addParam("/opt/app/bin/tool");
    texts.addParam("someone");
    bytes += texts.message().length();
  }
  benchmark::DoNotOptimize(bytes);
  if (bytes == 0) state.SkipWithError("the string file was not read");
  state.counters["messages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(home);
}

BENCHMARK(BM_HashTableInsertFind)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapInsertFind)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashCode)->Arg(1 << 20);
BENCHMARK(BM_MessageWithTwoParameters);

}  // namespace

BENCHMARK_MAIN();
