// Writes the sample exports the README's conversion job converts: one
// export file of each of the nine document kinds, into the folder named by
// its argument, each named after its kind ("1-dna-pcr.ovx" ...
// "9-sequencing-primer.ovx"); given a second folder, also the archive of
// the samples there: the nine designs saved into a fresh archive, the file
// the program opens from its preference folder. The build runs it, so the
// samples always come from the code as it stands.
//
// Each sample is a real design made as a user makes one: the program starts
// headless on a fresh preference file (so each kind takes its default
// parameters from it), a new document of the kind loads a template of 1 to
// 2 kb through the import road (a site, a region to ignore and a target;
// the RT-PCR template also has an intron, the multiplex document three
// templates, the first with the target, the allele-specific document an alignment of four sequences
// with one excluded), the kind's engine runs through the program's own
// request queue, and the document writes its export file. The templates
// come from a fixed seed and the calendar clock is held at a fixed date, so
// the samples are the same bytes on every build.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/export/DocumentConversion.h"
#include "converter/import/ImportDataSource.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/Time.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 2001-01-01 00:00, in seconds since 1904: the date every sample carries.
constexpr uint32_t kSampleDate = 3061152000u;

// A template of `length` bases from `seed`: a plain linear congruential
// generator, so that every platform draws the same bases.
std::string Template(uint32_t seed, int32_t length) {
  static const char kBases[] = "ACGT";
  std::string bases;
  for (int32_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    bases += kBases[(seed >> 16) & 3];
  }
  return bases;
}

// A named template with a site, a region to ignore and a target, as a
// sequence file reader hands it over.
std::unique_ptr<CMemoryDataSource> Source(const std::string& name, uint32_t seed, int32_t length, bool target) {
  auto source = std::make_unique<CMemoryDataSource>(name, Template(seed, length));
  source->AddFeature(kSiteFeatureKind, length / 8, length / 8 + 6);
  source->AddFeature(kIgnoreFeatureKind, length - 60, length - 40);
  if (target) source->AddFeature(kTargetFeatureKind, length / 2 - 30, length / 2 + 30);
  return source;
}

void Load(TDNAPCRDocument& document, CMemoryDataSource& source) {
  Str255 name;
  source.GetSequenceName(name);
  document.LoadFromDataSource(source, name);
}

// The allele-specific alignment: four alleles of one template, one with a
// short deletion and the others with a few substitutions; the fourth is
// excluded so that the search looks for primers that tell it apart.
void LoadAlignment(TAlleleSpecificPCRDocument& document, const fs::path& scratch) {
  const std::string base = Template(404, 1200);
  auto change = [](std::string s, size_t at) {
    s[at] = s[at] == 'A' ? 'G' : 'A';
    return s;
  };
  std::string deleted = base;
  deleted.replace(700, 3, "---");
  const std::pair<const char*, std::string> alleles[] = {{"allele a", base},
                                                         {"allele b", change(base, 300)},
                                                         {"allele c", deleted},
                                                         {"allele d", change(change(base, 520), 860)}};
  const fs::path file = scratch / "alleles.fasta";
  {
    std::ofstream out(file, std::ios::binary);
    for (const auto& [name, bases] : alleles) {
      out << '>' << name << ",sample\n";
      for (size_t i = 0; i < bases.size(); i += 60) out << bases.substr(i, 60) << '\n';
    }
  }
  FSSpec spec;
  FailOSErr(FSMakeFSSpec(file.string(), &spec));
  AliasHandle alias = nullptr;
  FailOSErr(NewAlias(nullptr, &spec, &alias));
  struct Release {
    AliasHandle alias;
    ~Release() { DisposeHandle(alias); }
  } release{alias};
  document.ImportAlignmentFile(alias);
  document.SetSequenceIncluded(4, false);
}

// Runs the document's search through the program's request queue: posted
// commands, events, the idle poll and the search threads, until its results
// are done.
void Search(TDNAPCRDocument& document) {
  document.FindPrimers();
  CPCRResults& results = *document.GetPCRResults();
  for (int pass = 0; results.GetStatus() != CStatus::eDoneCalculating; ++pass) {
    if (pass > 5000000) RaiseFailure(-1);
    gApplication->RunPendingCommands();
    AEProcessPendingEvents();
    document.PollRemoteJob();
    gApplication->RunPendingCommands();
    YieldToAnyThread();
  }
  gApplication->RunPendingCommands();
  if (results.GetPairCount() > 1) results.SelectPair(1);
}

// Saves the design into the program's archive as a user does with Save As:
// the names dialog, answered with the names it proposes.
void SaveIntoArchive(TDNAPCRDocument& document) {
  ScriptModalDialog([](TWindow&) { return kOKItem; });
  document.SaveToArchive(kRecordForSaveAs);
  ClearScriptedDialogs();
}

// Every export file under `folder`.
std::vector<fs::path> ExportFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".ovx") found.push_back(entry.path());
  return found;
}

struct Kind {
  const char* file;
  int32_t command;
  int32_t length;  // of the template
  bool target;     // the sequencing kinds search the whole template
};

// Makes, designs and exports the sample of one kind; answers the export
// file it wrote under `config`.
fs::path MakeSample(const Kind& kind, uint32_t seed, const fs::path& config, const fs::path& scratch) {
  std::unique_ptr<TDocument> made(MakeDocumentForCommand(kind.command, nullptr));
  auto* document = dynamic_cast<TDNAPCRDocument*>(made.get());
  if (!document) RaiseFailure(paramErr);
  if (auto* alleles = dynamic_cast<TAlleleSpecificPCRDocument*>(document)) {
    LoadAlignment(*alleles, scratch);
  } else if (auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(document)) {
    // Three templates; the first holds the target, the other two are
    // amplified anywhere.
    for (uint32_t s = 0; s < 3; ++s) {
      std::unique_ptr<CMemoryDataSource> source =
          Source("multiplex gene " + std::to_string(s + 1), seed + s, 1000 + 200 * int32_t(s), s == 0);
      multiplex->Revert();
      Load(*multiplex, *source);
    }
  } else {
    std::unique_ptr<CMemoryDataSource> source =
        Source(std::string(kind.file + 2) + " template", seed, kind.length, kind.target);
    // The RT-PCR template has an intron just after its target: the cut
    // leaves a junction that the pairs over the target cover.
    if (kind.command == 10002) source->AddIntron(kind.length / 2 + 51, kind.length / 2 + 130);
    Load(*document, *source);
  }
  // The MGB sample's design has its 3'-end G/C limit turned off, as a
  // person turns it off on its Sequence page: its template holds no MGB set
  // under the limit.
  if (auto* mgb = dynamic_cast<TTaqManMGBDocument*>(document)) {
    mgb->Set3PrimeGCSwitch(false);
    mgb->Changed(TTaqManDocument::kGCLimitChange, mgb);
  }
  Search(*document);
  document->DoExport();
  SaveIntoArchive(*document);
  std::vector<fs::path> written = ExportFiles(config);
  if (written.size() != 1) RaiseFailure(fnfErr);
  const fs::path path = written.front();
  made.reset();
  gApplication->RunPendingCommands();
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER [ARCHIVE-FOLDER]\n", argv[0]);
    return 2;
  }
  static const Kind kKinds[] = {
      {"1-dna-pcr", 10001, 1500, true},          {"2-rt-pcr", 10002, 1500, true},
      {"3-nested-pcr", 10003, 2500, true},       {"4-allele-specific-pcr", 10004, 0, false},
      {"5-multiplex-pcr", 10005, 0, true},       {"6-taqman", 10012, 1500, true},
      {"7-taqman-mgb", 10016, 1500, true},       {"8-cycle-sequencing", 10006, 1500, false},
      {"9-sequencing-primer", 10013, 1500, false}};
  // Old samples go first: the export document never replaces a file.
  const fs::path folder = fs::absolute(argv[1]);
  fs::remove_all(folder);
  fs::create_directories(folder);
  // A fresh preference file in a scratch folder, so that each kind takes
  // its default parameters, and the fixed date.
  const fs::path scratch = folder / ".making";
  const fs::path config = scratch / "config";
  fs::create_directories(config);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  SetDateTimeSource([] { return kSampleDate; });
  int status = 0;
  try {
    // The sample archive stores its alias and open flag in the preference
    // file, as the desktop program's does.
    CHeadlessConverter program(fsRdWrPerm);
    PStrFromBytes(gUserName, "Ampliscribe sample");
    std::unique_ptr<TDocument> queue(MakeDocumentForCommand(9999, nullptr));
    // The archive beside the fresh preference file (made by the start-up,
    // or here).
    std::unique_ptr<TDocument> archive(gDatabaseDocument ? nullptr : MakeDocumentForCommand(9997, nullptr));
    if (!gDatabaseDocument) RaiseFailure(fnfErr);
    uint32_t seed = 2001;
    for (const Kind& kind : kKinds) {
      const fs::path made = MakeSample(kind, seed += 97, config, scratch);
      const fs::path named = folder / (std::string(kind.file) + ".ovx");
      fs::rename(made, named);
      std::printf("%s\n", named.c_str());
    }
    if (argc == 3) {
      gDatabaseDocument->CommitChanges();
      const fs::path stored = gDatabaseDocument->GetArchiveSpec().path;
      const fs::path archiveFolder = fs::absolute(argv[2]);
      fs::remove_all(archiveFolder);
      fs::create_directories(archiveFolder);
      fs::copy_file(stored, archiveFolder / stored.filename());
      std::printf("%s\n", (archiveFolder / stored.filename()).c_str());
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s: a sample could not be made (error %d)\n", argv[0], int(failure.GetError()));
    status = 1;
  }
  fs::remove_all(scratch);
  return status;
}
