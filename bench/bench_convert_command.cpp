// The converter's command beside xmllint: `OVXToXML --convert IN OUT` of a
// sample export (the nine the build writes, one of each kind) and
// `xmllint --format OUT` of what it wrote, each a process of its own, run
// one after the other. Counters: the CPU time of each (user and system, in
// milliseconds a run, from the process's own accounting) and their ratio;
// "all nine" converts and formats the nine samples in turn. A conversion or
// a formatting that fails fails the run, and the program ends with 1.
//
//   bench_convert_command [benchmark options]
#include "bench/BenchFolder.h"
#include "bench/QuietProcess.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 9> kSamples = {
    "1-dna-pcr",  "2-rt-pcr",      "3-nested-pcr",       "4-allele-specific-pcr", "5-multiplex-pcr",
    "6-taqman",   "7-taqman-mgb",  "8-cycle-sequencing", "9-sequencing-primer"};

// Whether a run failed its check.
bool gFailed = false;

// The CPU seconds the program took, or -1 when it did not end with 0.
double CpuSecondsOf(const std::vector<std::string>& arguments) {
  const QuietRun run = RunQuietly(arguments);
  return run.ended ? run.cpuSeconds : -1;
}

// The samples' folder holds what the build wrote; the converter keeps its
// preferences in the benchmark's own folder.
void BM_ConvertBesideXmllint(benchmark::State& state) {
  const std::filesystem::path& folder = BenchFolder("convert-command");
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  std::vector<const char*> samples(kSamples.begin(), kSamples.end());
  if (state.range(0) < int64_t(kSamples.size())) samples = {kSamples[size_t(state.range(0))]};
  double convert = 0, format = 0;
  for (auto _ : state) {
    for (const char* sample : samples) {
      const std::string in = std::string(AMPLI_SAMPLES_DIR) + "/" + sample + ".ovx";
      const std::string out = (folder / (std::string(sample) + ".xml")).string();
      const double converted = CpuSecondsOf({AMPLI_OVXTOXML_PROGRAM, "--convert", in, out});
      const double formatted = converted < 0 ? -1 : CpuSecondsOf({"xmllint", "--format", out});
      if (converted < 0 || formatted < 0) {
        state.SkipWithError(converted < 0 ? "the conversion failed" : "xmllint failed (is it installed?)");
        gFailed = true;
        return;
      }
      convert += converted;
      format += formatted;
    }
  }
  const double runs = double(state.iterations());
  state.counters["convert_cpu_ms"] = convert * 1000 / runs;
  state.counters["xmllint_cpu_ms"] = format * 1000 / runs;
  state.counters["ratio"] = format > 0 ? convert / format : 0;
  state.SetLabel(samples.size() == 1 ? samples.front() : "all nine");
}
BENCHMARK(BM_ConvertBesideXmllint)->DenseRange(0, int(kSamples.size()))->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
