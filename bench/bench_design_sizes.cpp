// A design of 100,000, 1, 3 and 10 million bases with 32,767 reading
// frames (a GenBank file's coding regions of 90 bases, spread evenly),
// kept as a person keeps it, in the program as its start-up makes it (the
// object cache's budget from the memory this process can use):
// - save: Control+S's road into a new archive, the names dialog answered;
// - reopen: the program started again, the design opened from its archive
//   record;
// - export: File > Export's road, the export file beside the preferences;
// - convert: `OVXToXML --convert` of that export file, a process of its own.
// One run of each step a size (as a person does each once). With
// --largest, the one row run is instead the largest design the import takes
// (as many bases as the free memory lets it take, at most 107,367,182, the
// import's own bound), with its 32,767 frames and the Tm and %GC profiles a
// search leaves (5 bytes a base of blocks): gigabytes of memory, so never a
// run of its own accord. Counters: the
// milliseconds of each step and its nanoseconds per byte of the design
// (its bases plus 300 bytes a frame: flat when the step is linear in the
// design's size); the growth of the resident memory's peak over the step
// above what the program held at rest before it, in MB (10^6 bytes) and
// as a multiple of the design's bytes (for --convert: its process's peak
// above that of converting a design of 60 bases); the archive's, the
// export's and the XML's bytes; the cache budget. A step that loses
// anything (the reopened design's bases or frames, the XML's bases or
// features) or fails fails the run, and the program ends with 1. With
// --keep-exports DIR, each design's export file is copied into DIR as
// `design-BASES.ovx` (the exports a conversion under a memory limit is
// tried on: bench/convert_memory_limits.sh).
//
//   bench_design_sizes [--largest] [--keep-exports DIR] [benchmark options]
#include "bench/BenchFolder.h"
#include "bench/GenBankFile.h"
#include "bench/ProcessStatus.h"
#include "bench/QuietProcess.h"
#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/NotebookView.h"
#include "converter/objectdb/NeoCache.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/StandardFile.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFrames = 32767;
constexpr int32_t kFrameLength = 90;
bool gFailed = false;
// Where the exports are copied to (--keep-exports); empty: nowhere.
std::filesystem::path gKeptExports;

const std::filesystem::path& Folder() { return BenchFolder("design-sizes"); }

// The design's bytes as a person counts them: its bases and about 300
// bytes a frame.
double DesignBytes(int32_t bases, int32_t frames) { return double(bases) + 300.0 * frames; }

double MB(int64_t bytes) { return double(bytes) / 1e6; }

// The growth of the resident memory's peak over a step, above the resident
// memory before it (the program at rest, its freed memory given back).
template <class Step>
int64_t PeakGrowth(Step&& step) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t rest = StatusBytes("VmRSS");
  step();
  return StatusBytes("VmHWM") - rest;
}

// The program as its start-up makes it, in the benchmark's folder, its
// archive open.
TAmpliScribeApplication* StartProgram() {
  ::setenv("XDG_CONFIG_HOME", (Folder() / "config").c_str(), 1);
  OfferNotebookViewClasses();
  TAmpliScribeApplication* app = StartAmpliScribeApplication();
  app->OpenStartupDocuments();
  return app;
}

// A GenBank file of `bases` seeded bases and kFrames coding regions of
// kFrameLength bases spread evenly (or `frames` when given).
std::string WriteDesignFile(int32_t bases, int32_t frames) {
  const std::string path = (Folder() / ("design-" + std::to_string(bases) + ".gb")).string();
  const int32_t spacing = frames > 0 ? std::max(3, (bases - kFrameLength) / frames) : 0;
  std::vector<std::pair<int32_t, int32_t>> regions;
  for (int32_t k = 0; k < frames; ++k) regions.emplace_back(k * spacing + 1, k * spacing + kFrameLength);
  std::mt19937 random{uint32_t(bases)};
  WriteGenBankFile(path, "sized", bases, regions, random);
  return path;
}

// The export file of the design of `bases` (named after the file it was
// imported from), beside the preferences.
std::string ExportPath(int32_t bases) {
  return (Folder() / "config/XMLToOVX" / ("design-" + std::to_string(bases) + ".gb Primers.ovx")).string();
}

// The reading frames a design holds.
int32_t ReadingFrames(const CPCRResults& results) {
  int32_t frames = 0;
  for (int32_t i = 1; i <= results.GetFeatureCount(); ++i)
    frames += results.GetFeatureAt(i)->GetKind() == kOrfFeatureKind;
  return frames;
}

// A new design holding the file's import.
TDNAPCRDocument* ImportedDesign(TAmpliScribeApplication* app, const std::string& path) {
  auto* design = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
  const FSSpec file = MakeFSSpec(path);
  SetFileChooser([file](CommandNumber) { return std::vector<FSSpec>{file}; });
  design->ChooseSequenceFiles();
  SetFileChooser(nullptr);
  app->RunPendingCommands();
  return design;
}

// Runs `OVXToXML --convert input output`; answers its peak resident memory
// (bytes) and sets `ms`, or -1 when it did not end with 0.
int64_t ConvertPeak(const std::string& input, const std::string& output, double& ms) {
  QuietRun run;
  ms = Milliseconds([&] { run = RunQuietly({AMPLI_OVXTOXML_PROGRAM, "--convert", input, output}); });
  return run.ended ? int64_t(run.peakBytes) : -1;
}

// The length of the XML's BASES and the number of its FEATURE elements.
std::pair<int64_t, int64_t> ConvertedCounts(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string xml(std::istreambuf_iterator<char>(in), {});
  const size_t open = xml.find("<BASES>"), close = xml.find("</BASES>");
  const int64_t bases = open == std::string::npos || close == std::string::npos ? -1 : int64_t(close - open - 7);
  int64_t features = 0;
  for (size_t at = xml.find("<FEATURE>"); at != std::string::npos; at = xml.find("<FEATURE>", at + 1)) ++features;
  return {bases, features};
}

// The peak of converting a design of 60 bases without frames: what the
// conversion takes whatever the design.
int64_t RestingConvertPeak() {
  static const int64_t peak = [] {
    TAmpliScribeApplication* app = StartProgram();
    TDNAPCRDocument* design = ImportedDesign(app, WriteDesignFile(60, 0));
    design->DoMenuCommand(kExportCommand);
    design->CloseAndFree();
    delete app;
    double ms = 0;
    return ConvertPeak(ExportPath(60), (Folder() / "small.xml").string(), ms);
  }();
  return peak;
}

void Fail(benchmark::State& state, const std::string& what) {
  state.SkipWithError(what.c_str());
  gFailed = true;
}

// One run of the four steps on the design of `bases`; answers what went
// wrong, or nothing.
std::string KeepDesign(benchmark::State& state, int32_t bases, const std::string& file, int64_t restingConvert,
                       bool profiles) {
  const double designBytes = DesignBytes(bases, kFrames);
  const auto record = [&](const char* step, double ms, int64_t growth) {
    state.counters[std::string(step) + "_ms"] = ms;
    state.counters[std::string(step) + "_ns_per_byte"] = ms * 1e6 / designBytes;
    state.counters[std::string(step) + "_peak_MB"] = MB(growth);
    state.counters[std::string(step) + "_peak_x"] = double(growth) / designBytes;
  };
  std::filesystem::remove_all(Folder() / "config");
  ClearRecordedAlerts();
  std::unique_ptr<TAmpliScribeApplication> app(StartProgram());
  state.counters["budget_MB"] = MB(CNeoCache::FCacheSize);
  TDNAPCRDocument* design = ImportedDesign(app.get(), file);
  if (design->GetPCRResults()->GetLength() != bases || ReadingFrames(*design->GetPCRResults()) != kFrames)
    return "the file was not imported whole";
  if (profiles) {
    CPCRResults& results = *design->GetPCRResults();
    std::vector<int16_t> profile(static_cast<size_t>(bases));
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = int16_t(400 + i % 300);
    results.SetTmProfile(profile.data());
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = int16_t(i % 1000);
    results.SetGCProfile(profile.data());
  }

  // Control+S, the names dialog answered with the names it offers.
  double ms = 0;
  ScriptModalDialog([](TWindow&) { return kOKItem; });
  int64_t growth = PeakGrowth([&] { ms = Milliseconds([&] { design->DoMenuCommand(cSave); }); });
  ClearScriptedDialogs();
  if (!GetRecordedAlerts().empty() || gDatabaseDocument->CountDocuments() != 1) return "the save failed";
  record("save", ms, growth);
  state.counters["archive_bytes"] = double(std::filesystem::file_size(gDatabaseDocument->GetArchiveSpec().path));
  design->CloseAndFree();

  // The program started again; the design opened from its record.
  app.reset();
  app.reset(StartProgram());
  gDatabaseDocument->SetSelectedRow(1);
  TDNAPCRDocument* reopened = nullptr;
  growth = PeakGrowth([&] {
    ms = Milliseconds([&] { reopened = dynamic_cast<TDNAPCRDocument*>(app->OpenOldDocument(10101, nullptr)); });
  });
  if (!reopened || reopened->GetPCRResults()->GetLength() != bases ||
      ReadingFrames(*reopened->GetPCRResults()) != kFrames || !GetRecordedAlerts().empty() ||
      (reopened->GetPCRResults()->GetGCProfile() != nullptr) != profiles)
    return "the design was not reopened whole";
  record("reopen", ms, growth);

  // File > Export.
  growth = PeakGrowth([&] { ms = Milliseconds([&] { reopened->DoMenuCommand(kExportCommand); }); });
  const std::string exported = ExportPath(bases);
  if (!GetRecordedAlerts().empty() || !std::filesystem::exists(exported)) return "the export failed";
  record("export", ms, growth);
  state.counters["export_bytes"] = double(std::filesystem::file_size(exported));
  if (!gKeptExports.empty())
    std::filesystem::copy_file(exported, gKeptExports / ("design-" + std::to_string(bases) + ".ovx"),
                               std::filesystem::copy_options::overwrite_existing);
  reopened->CloseAndFree();
  app.reset();

  // --convert of the export file.
  const std::string xml = (Folder() / "sized.xml").string();
  const int64_t peak = ConvertPeak(exported, xml, ms);
  const auto [xmlBases, xmlFeatures] = ConvertedCounts(xml);
  if (peak < 0 || xmlBases != bases || xmlFeatures != kFrames) return "--convert lost bases or features";
  record("convert", ms, peak - restingConvert);
  state.counters["xml_bytes"] = double(std::filesystem::file_size(xml));
  return {};
}

void BM_KeepDesign(benchmark::State& state) {
  const int32_t bases = int32_t(state.range(0));
  const bool profiles = state.range(1) != 0;
  const std::string file = WriteDesignFile(bases, kFrames);
  const int64_t restingConvert = RestingConvertPeak();
  for (auto _ : state) {
    std::string failed;
    try {
      failed = KeepDesign(state, bases, file, restingConvert, profiles);
    } catch (const Failure& failure) {
      failed = "failed with error " + std::to_string(failure.GetError());
    }
    if (!failed.empty()) {
      Fail(state, failed);
      break;
    }
  }
  state.counters["bases"] = bases;
  state.counters["frames"] = kFrames;
  state.counters["profiles"] = profiles;
  state.counters["design_bytes"] = DesignBytes(bases, kFrames);
}

// The bases of the largest design the import takes in this process: the
// count the free memory lets it take, the import refusing one base more.
int32_t LargestImport() {
  std::unique_ptr<TAmpliScribeApplication> app(StartProgram());
  const int32_t largest = TDNAPCRDocument::ImportableBaseCount();
  try {
    TDNAPCRDocument::CheckImportMemory(largest + 1);
    return 0;
  } catch (const Failure&) {
  }
  std::printf("the import takes up to %d bases; the free memory: %.0f MB\n", largest, MB(FreeMem64()));
  return largest;
}

}  // namespace

int main(int argc, char** argv) {
  // --keep-exports DIR keeps the exports in DIR; --largest runs the
  // largest design the import takes in place of the usual rows.
  int32_t largest = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--keep-exports") {
      gKeptExports = std::filesystem::absolute(argv[i + 1]);
      std::filesystem::create_directories(gKeptExports);
      std::copy(argv + i + 2, argv + argc + 1, argv + i);
      argc -= 2;
      break;
    }
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--largest") {
      std::copy(argv + i + 1, argv + argc + 1, argv + i);
      --argc;
      largest = LargestImport();
      if (!largest) return 1;
      break;
    }
  auto* rows = benchmark::RegisterBenchmark("BM_KeepDesign", BM_KeepDesign);
  if (largest)
    rows->Args({largest, 1});
  else
    rows->Args({100000, 0})->Args({1000000, 0})->Args({3000000, 0})->Args({10000000, 0});
  rows->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
