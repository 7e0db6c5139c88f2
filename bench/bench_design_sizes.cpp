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
// BM_ArchiveWalk is a person's walk through an archive of designs of
// 100,000 bases (500 of them) and of 1,000,000 bases (200): the program
// started afresh on the archive, then for each design in turn Control+O,
// its row chosen, Open, and Control+W. Counters: the program's resident
// memory at rest, after the first design and after 100, 200 and 500 (as
// many as the row has), in MB; what it grew by each design after the first
// (KB); the resident memory once the C library gave back what it holds
// free (malloc_trim) at the end; the bytes the object cache holds at rest,
// after the first design and at the end (KB); the milliseconds to open a
// design (from Open to its window shown), the first and on average. The
// archive is written beforehand through the design's own record writing,
// and each walk runs in a process of its own (this program started again
// with --walk), so that it starts as the program does.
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
#include "converter/import/ImportDataSource.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/NotebookView.h"
#include "converter/objectdb/NeoCache.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/StandardFile.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <array>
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
// --largest: each step is said as it ends, since a later step that fails
// leaves the row without its counters.
bool gSayEachStep = false;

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

// The first alert the program showed, its id and words ("" when none).
std::string FirstAlert() {
  const std::vector<RecordedAlert>& alerts = GetRecordedAlerts();
  if (alerts.empty()) return "";
  std::string text = ": alert " + std::to_string(alerts[0].id);
  for (const std::string& param : alerts[0].params)
    if (!param.empty()) text += " \"" + param + "\"";
  return text;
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
    if (gSayEachStep) std::printf("%s: done in %.0f ms, peak %.0f MB above rest\n", step, ms, MB(growth));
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
  if (!GetRecordedAlerts().empty() || gDatabaseDocument->CountDocuments() != 1) return "the save failed" + FirstAlert();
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
    return "the design was not reopened whole" + FirstAlert();
  record("reopen", ms, growth);

  // File > Export.
  growth = PeakGrowth([&] { ms = Milliseconds([&] { reopened->DoMenuCommand(kExportCommand); }); });
  const std::string exported = ExportPath(bases);
  if (!GetRecordedAlerts().empty() || !std::filesystem::exists(exported)) return "the export failed" + FirstAlert();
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

// The archive of the walk: `designs` designs of `bases` seeded bases
// each, "walk 00001.seq Primers" and on, written by the program started in
// `home` through the design's own record writing (committed every 50), in a
// process of its own. True when it was written.
bool WriteWalkArchive(const std::filesystem::path& home, int32_t bases, int32_t designs) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child > 0) {
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  int status = 1;
  try {
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    OfferNotebookViewClasses();
    std::unique_ptr<TAmpliScribeApplication> app(StartAmpliScribeApplication());
    app->OpenStartupDocuments();
    if (!gDatabaseDocument) RaiseFailure(fnfErr);
    gDatabaseDocument->MakeDatabaseCurrent();
    std::mt19937 random{uint32_t(bases)};
    std::string letters(size_t(bases), 'a');
    for (int32_t i = 1; i <= designs; ++i) {
      for (char& letter : letters) letter = "acgt"[random() % 4];
      char name[32];
      std::snprintf(name, sizeof name, "walk %05d.seq", int(i));
      std::unique_ptr<TDNAPCRDocument> design(
          dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr)));
      if (!design) RaiseFailure(paramErr);
      CMemoryDataSource source(name, letters);
      Str255 text;
      source.GetSequenceName(text);
      design->LoadFromDataSource(source, text);
      CRecordRef<CPCRDocData> record(design->DoMakeDocRecord());
      record->SetIsNew(true);
      design->GetExportName(text);
      record->SetDocumentName(text);
      record->SetUserName(gUserName);
      design->WriteRecord(record.Get());
      gDatabaseDocument->AddRecord(record.Get());
      record->setDirty(kNeoChanged);
      if (i % 50 == 0 || i == designs) gDatabaseDocument->CommitChanges();
    }
    status = gDatabaseDocument->CountDocuments() == designs ? 0 : 1;
  } catch (const Failure&) {
  }
  ::_exit(status);
}

// What a walk measured (in its own process, sent back through a pipe).
struct WalkFigures {
  static constexpr std::array<int32_t, 3> kMarks = {100, 200, 500};
  bool whole = false;  // every design opened with its bases, and closed
  int64_t restBytes = 0, firstBytes = 0, lastBytes = 0, trimmedBytes = 0;
  std::array<int64_t, 3> markBytes = {};
  int32_t cacheRest = 0, cacheFirst = 0, cacheLast = 0;
  double firstOpenMs = 0, openMs = 0;
};

// The walk through the archive in `home` of `designs` designs of `bases`
// bases, in this process (started afresh for it, --walk), its figures
// written to the descriptor `out`.
int Walk(const std::filesystem::path& home, int32_t bases, int32_t designs, int out) {
  WalkFigures figures;
  try {
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    OfferNotebookViewClasses();
    TAmpliScribeApplication* app = StartAmpliScribeApplication();
    app->OpenStartupDocuments();
    auto* archive = dynamic_cast<TOVDatabaseDocument*>(gDatabaseDocument);
    figures.whole = archive && archive->CountDocuments() == designs;
    figures.restBytes = StatusBytes("VmRSS");
    figures.cacheRest = CNeoCache::FCacheUsed;
    double totalMs = 0;
    for (int32_t row = 1; row <= designs && figures.whole; ++row) {
      // Control+O shows the archive's window; the row chosen, Open.
      app->MenuCommand(cOpen);
      archive->SetSelectedRow(row);
      const double ms = Milliseconds([&] {
        archive->OpenSelectedDocument();
        app->RunPendingCommands();
      });
      TWindow* front = app->FrontWindow();
      auto* design = front ? dynamic_cast<TDNAPCRDocument*>(front->GetDocument()) : nullptr;
      if (!design || design->GetPCRResults()->GetLength() != bases) figures.whole = false;
      totalMs += ms;
      if (row == 1) figures.firstOpenMs = ms;
      // Control+W.
      app->MenuCommand(cClose);
      app->RunUntilIdle();
      front = app->FrontWindow();
      if (front && dynamic_cast<TDNAPCRDocument*>(front->GetDocument())) figures.whole = false;
      const int64_t rss = StatusBytes("VmRSS");
      if (row == 1) {
        figures.firstBytes = rss;
        figures.cacheFirst = CNeoCache::FCacheUsed;
      }
      for (size_t m = 0; m < WalkFigures::kMarks.size(); ++m)
        if (row == WalkFigures::kMarks[m]) figures.markBytes[m] = rss;
      figures.lastBytes = rss;
    }
    figures.openMs = totalMs / designs;
    figures.cacheLast = CNeoCache::FCacheUsed;
    malloc_trim(0);
    figures.trimmedBytes = StatusBytes("VmRSS");
  } catch (const Failure&) {
    figures.whole = false;
  }
  const bool written = ::write(out, &figures, sizeof figures) == ssize_t(sizeof figures);
  ::_exit(written ? 0 : 1);
}

// The walk in a process of its own: this program started again with
// --walk.
WalkFigures WalkThroughArchive(const std::filesystem::path& home, int32_t bases, int32_t designs) {
  WalkFigures figures;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return figures;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const std::string args[] = {"bench_design_sizes", "--walk", home.string(), std::to_string(bases),
                                std::to_string(designs), std::to_string(pipeEnds[1])};
    char* argv[] = {const_cast<char*>(args[0].c_str()), const_cast<char*>(args[1].c_str()),
                    const_cast<char*>(args[2].c_str()), const_cast<char*>(args[3].c_str()),
                    const_cast<char*>(args[4].c_str()), const_cast<char*>(args[5].c_str()), nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  if (child > 0) {
    if (::read(pipeEnds[0], &figures, sizeof figures) != ssize_t(sizeof figures)) figures.whole = false;
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  ::close(pipeEnds[0]);
  return figures;
}

void BM_ArchiveWalk(benchmark::State& state) {
  const int32_t bases = int32_t(state.range(0));
  const int32_t designs = int32_t(state.range(1));
  const std::filesystem::path home = Folder() / ("walk-" + std::to_string(bases) + "-" + std::to_string(designs));
  std::filesystem::remove_all(home);
  if (!WriteWalkArchive(home, bases, designs)) {
    Fail(state, "the archive could not be written");
    return;
  }
  WalkFigures figures;
  for (auto _ : state) figures = WalkThroughArchive(home, bases, designs);
  std::filesystem::remove_all(home);
  if (!figures.whole) {
    Fail(state, "a design was not opened whole or not closed");
    return;
  }
  state.counters["bases"] = bases;
  state.counters["designs"] = designs;
  state.counters["rest_MB"] = MB(figures.restBytes);
  state.counters["first_MB"] = MB(figures.firstBytes);
  for (size_t m = 0; m < WalkFigures::kMarks.size(); ++m)
    if (WalkFigures::kMarks[m] <= designs)
      state.counters["after_" + std::to_string(WalkFigures::kMarks[m]) + "_MB"] = MB(figures.markBytes[m]);
  state.counters["growth_per_design_KB"] =
      designs > 1 ? double(figures.lastBytes - figures.firstBytes) / 1e3 / (designs - 1) : 0.0;
  state.counters["trimmed_MB"] = MB(figures.trimmedBytes);
  state.counters["cache_rest_KB"] = double(figures.cacheRest) / 1e3;
  state.counters["cache_first_KB"] = double(figures.cacheFirst) / 1e3;
  state.counters["cache_last_KB"] = double(figures.cacheLast) / 1e3;
  state.counters["open_first_ms"] = figures.firstOpenMs;
  state.counters["open_ms"] = figures.openMs;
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
  // --walk HOME BASES DESIGNS FD: one walk (BM_ArchiveWalk's own process).
  if (argc == 6 && std::string(argv[1]) == "--walk")
    return Walk(argv[2], int32_t(std::atol(argv[3])), int32_t(std::atol(argv[4])), std::atoi(argv[5]));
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
      gSayEachStep = true;
      break;
    }
  auto* rows = benchmark::RegisterBenchmark("BM_KeepDesign", BM_KeepDesign);
  if (largest)
    rows->Args({largest, 1});
  else
    rows->Args({100000, 0})->Args({1000000, 0})->Args({3000000, 0})->Args({10000000, 0});
  rows->Iterations(1)->Unit(benchmark::kMillisecond);
  if (!largest)
    benchmark::RegisterBenchmark("BM_ArchiveWalk", BM_ArchiveWalk)
        ->Args({100000, 500})
        ->Args({1000000, 200})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
