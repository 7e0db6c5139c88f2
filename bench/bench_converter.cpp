// Converter benchmarks: the XML tree of a document built and written to a
// file, for small documents of the nine kinds and for a 20 kb DNA PCR
// document with 200 pairs; the resident set is sampled around the runs so
// that growth per conversion shows.
#include "converter/export/XMLBuilder.h"
#include "converter/export/XMLWriter.h"
#include "converter/export/tests/ConvertTestKit.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

using namespace convert_kit;

namespace {

// Resident set size in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

std::string OutputPath() { return std::filesystem::temp_directory_path() / ("bench-converter-" + std::to_string(::getpid()) + ".xml"); }

void WriteOnce(const CConvertibleDocument& doc, const std::string& out) {
  InitializeConverter(nullptr);
  if (FinishConversion(BuildConverterDocument(doc), out) != noErr) std::abort();
}

void BM_ConvertNineSmallDocuments(benchmark::State& state) {
  std::vector<std::unique_ptr<TestDocument>> docs;
  for (int16_t kind = 1; kind <= 9; ++kind) docs.push_back(MakeDocument(kind));
  const std::string out = OutputPath();
  for (const auto& d : docs) WriteOnce(*d, out);  // warm
  const double before = ResidentBytes();
  int64_t conversions = 0;
  for (auto _ : state) {
    for (const auto& d : docs) WriteOnce(*d, out);
    conversions += int64_t(docs.size());
  }
  state.counters["documents/s"] = benchmark::Counter(double(conversions), benchmark::Counter::kIsRate);
  state.counters["rss_growth_kb"] = (ResidentBytes() - before) / 1024.0;
  std::remove(out.c_str());
}
BENCHMARK(BM_ConvertNineSmallDocuments)->Unit(benchmark::kMicrosecond);

void BM_ConvertLargeDocument(benchmark::State& state) {
  const int32_t length = int32_t(state.range(0));
  const int32_t pairs = int32_t(state.range(1));
  auto results = MakeResults(&CPCRResults::IPCRResults, length);
  for (int32_t k = 0; k < pairs; ++k) {
    const int32_t f = 1 + (k * 37) % (length - 400);
    results->AddPair(Figures(new CPrimerPair(Oligo(f, f + 19, 59.87 + k * 0.01, 50.0),
                                             Oligo(f + 300, f + 319, 60.13, 45.0), nullptr),
                             0.1 * k, k % 3 == 0));
  }
  TestDocument doc(kDNAPCRAssay, std::move(results));
  const std::string out = OutputPath();
  WriteOnce(doc, out);
  const double before = ResidentBytes();
  for (auto _ : state) WriteOnce(doc, out);
  state.counters["bases"] = length;
  state.counters["pairs"] = pairs;
  state.counters["bytes_written"] = double(std::filesystem::file_size(out));
  state.counters["rss_growth_kb"] = (ResidentBytes() - before) / 1024.0;
  std::remove(out.c_str());
}
BENCHMARK(BM_ConvertLargeDocument)->Args({2000, 20})->Args({20000, 200})->Unit(benchmark::kMillisecond);

// The two halves of a conversion of the large document: building the tree,
// and printing it.
void BM_LargeDocumentStages(benchmark::State& state) {
  auto results = MakeResults(&CPCRResults::IPCRResults, 20000);
  for (int32_t k = 0; k < 200; ++k) {
    const int32_t f = 1 + (k * 37) % 19600;
    results->AddPair(Figures(new CPrimerPair(Oligo(f, f + 19, 59.87, 50.0), Oligo(f + 300, f + 319, 60.13, 45.0),
                                             nullptr), 0.1 * k, false));
  }
  TestDocument doc(kDNAPCRAssay, std::move(results));
  InitializeConverter(nullptr);
  for (auto _ : state) {
    DOMDocument* tree = BuildConverterDocument(doc);
    if (state.range(0)) benchmark::DoNotOptimize(PrintDocument(tree));
    tree->release();
  }
  LowerConverterLibraryUse();
  state.SetLabel(state.range(0) ? "build and print" : "build");
}
BENCHMARK(BM_LargeDocumentStages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 conversions one after another: the resident set stays flat.
void BM_TenThousandConversions(benchmark::State& state) {
  auto doc = MakeDocument(kTaqManAssay);
  const std::string out = OutputPath();
  for (int i = 0; i < 100; ++i) WriteOnce(*doc, out);
  double growth = 0;
  for (auto _ : state) {
    const double before = ResidentBytes();
    for (int i = 0; i < 10000; ++i) WriteOnce(*doc, out);
    growth = ResidentBytes() - before;
  }
  state.counters["rss_growth_kb"] = growth / 1024.0;
  std::remove(out.c_str());
}
BENCHMARK(BM_TenThousandConversions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
