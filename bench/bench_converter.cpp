// Converter benchmarks: the whole road from export files (the application
// started without a frame, the archive opened, the typed document made and
// filled, the XML written) for the nine sample exports and for a 20 kb DNA
// PCR document with 200 pairs; and the XML tree of a document built and
// written to a file, for small documents of the nine kinds and the large
// one. The resident set is sampled around the runs so that growth per
// conversion shows.
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/XMLBuilder.h"
#include "converter/export/XMLWriter.h"
#include "converter/export/tests/ConvertTestKit.h"
#include "converter/export/tests/SampleExports.h"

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

// The application and the program's conversion, with its preferences in
// a scratch folder.
struct FileRoad {
  FileRoad() {
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    converter = std::make_unique<CHeadlessConverter>();
    errors = std::fopen("/dev/null", "w");
  }
  ~FileRoad() {
    std::fclose(errors);
    converter.reset();
    ::unsetenv("XDG_CONFIG_HOME");
  }
  int32_t Convert(const std::string& input) { return RunConvertCommand(input, dir.File("out.xml"), errors); }
  convert_kit::TempDir dir;
  std::unique_ptr<CHeadlessConverter> converter;
  std::FILE* errors = nullptr;
};

// The nine sample exports converted one after another, from their files;
// the kinds whose documents are not built yet answer 3 and are counted
// apart ("refused"). 1,700 rounds make more than 10,000 conversions.
void BM_ConvertSampleExportFiles(benchmark::State& state) {
  FileRoad road;
  const std::vector<std::string> paths = sample_exports::WriteSampleExports(road.dir.File("samples"));
  for (const std::string& path : paths) road.Convert(path);  // warm
  const double before = ResidentBytes();
  int64_t converted = 0, refused = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) ++(road.Convert(path) == 0 ? converted : refused);
  }
  state.counters["documents/s"] = benchmark::Counter(double(converted), benchmark::Counter::kIsRate);
  state.counters["converted"] = double(converted);
  state.counters["refused"] = double(refused);
  state.counters["rss_growth_kb"] = (ResidentBytes() - before) / 1024.0;
}
BENCHMARK(BM_ConvertSampleExportFiles)->Iterations(1700)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A 20 kb DNA PCR document with 200 pairs, exported by its own export road
// and converted from the file.
void BM_ConvertLargeExportFile(benchmark::State& state) {
  FileRoad road;
  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  CPCRResults& results = *document->GetPCRResults();
  const std::string bases = DesignTemplate(20000);
  results.SetSequenceText(bases.data(), int32_t(bases.size()));
  Str255 name;
  PStrFromBytes(name, "large");
  results.SetFileName(name);
  for (int32_t k = 0; k < 200; ++k) {
    const int32_t f = 1 + (k * 97) % 19600;
    results.AddPair(Figures(new CPrimerPair(Oligo(f, f + 19, 59.87 + k * 0.01, 50.0),
                                            Oligo(f + 300, f + 319, 60.13, 45.0), nullptr),
                            0.1 * k, k % 3 == 0));
  }
  results.SetStatus(CStatus::eDoneCalculating);
  results.RebuildRows();
  document->DoExport();
  std::string input;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(road.dir.File("config"))) {
    if (entry.path().filename() == "large Primers.ovx") input = entry.path().string();
  }
  if (road.Convert(input) != 0) std::abort();
  const double before = ResidentBytes();
  for (auto _ : state) {
    if (road.Convert(input) != 0) std::abort();
  }
  state.counters["bases"] = double(results.GetLength());
  state.counters["pairs"] = double(results.GetPairCount());
  state.counters["input_bytes"] = double(std::filesystem::file_size(input));
  state.counters["bytes_written"] = double(std::filesystem::file_size(road.dir.File("out.xml")));
  state.counters["rss_growth_kb"] = (ResidentBytes() - before) / 1024.0;
}
BENCHMARK(BM_ConvertLargeExportFile)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
