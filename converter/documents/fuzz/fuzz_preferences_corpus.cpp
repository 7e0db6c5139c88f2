// Writes the seed corpus of the preference fuzzer, every file made by the
// preference document itself: a new empty file, a file holding every
// setting the document writes (the nine parameter sets with tails, the
// extras, the stocks, the nine penalty sets, both aliases, the open
// marker, the find lists and hidden columns), and that file with its first
// parameter set cut short (a damaged file, as the start-up meets one).
#include "converter/documents/PreferenceDocument.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr OSType kPreferenceFileType = FourCharCode("OVPr");

TOVPreferenceDocument* NewPreferenceFile(const std::string& path) {
  const FSSpec spec = MakeFSSpec(path);
  FSpCreateResFile(&spec, FourCharCode("PCR "), kPreferenceFileType);
  auto* document = new TOVPreferenceDocument;
  auto* file = new TFile(kPreferenceFileType, FourCharCode("PCR "));
  file->Specify(spec);
  document->IOVPreferenceDocument(file);
  return document;
}

void WriteEverySetting(TOVPreferenceDocument& document) {
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    CPCRParamRecord record;
    record.CopyFrom(*document.GetParams(PreferenceKind(k)));
    PStrFromBytes(record.fForwardTail, std::string(size_t(k) * 3, 'A'));
    PStrFromBytes(record.fReverseTail, k % 2 ? "GAATTC" : "");
    document.SetASPExtra(12);
    document.SetMinAmpliconSpacing(20);
    document.SetProbeTmOffset(10.25);
    document.SetParams(PreferenceKind(k), record);
    document.SetPenalty(PreferenceKind(k), *document.GetPenalty(PreferenceKind(k)));
  }
  gStockSolutions->SetValue(4, 30);
  document.WriteStocks();
  for (bool current : {true, false}) {
    const FSSpec archive = MakeFSSpec(current ? "/tmp/archive.ovx" : "/tmp/archive backup.ovx");
    AliasHandle alias = nullptr;
    if (NewAlias(nullptr, &archive, &alias) == noErr) document.WriteDatabaseAlias(alias, current);
  }
  document.SetDatabaseIsOpen(true);
  document.AddRememberedSite("GAATTC", "EcoRI");
  document.AddRememberedSite("GGATCC", "BamHI");
  Str255 column;
  for (const char* name : {"Tm", "Length", "Penalty"}) {
    PStrFromBytes(column, name);
    TOVPreferenceDocument::SetColumnShown(column, false, 1);
    TOVPreferenceDocument::SetColumnShown(column, false, 6);
  }
}

// The file's first parameter set cut to 100 bytes.
void CutFirstParameterSet(const std::string& path) {
  const FSSpec spec = MakeFSSpec(path);
  const int16_t ref = FSpOpenResFile(&spec, fsRdWrPerm);
  if (ref == -1) return;
  if (Handle h = Get1Resource(FourCharCode("DPPP"), kPreferenceResID)) {
    SetHandleSize(h, 100);
    ChangedResource(h);
  }
  CloseResFile(ref);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_preferences_corpus DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  gStockSolutions = new CStockSolutions;
  NewPreferenceFile(dir + "/empty")->Free();
  TOVPreferenceDocument* full = NewPreferenceFile(dir + "/every-setting");
  WriteEverySetting(*full);
  full->Free();
  std::filesystem::copy_file(dir + "/every-setting", dir + "/short-set");
  CutFirstParameterSet(dir + "/short-set");
  for (const char* name : {"/empty.lock", "/every-setting.lock", "/short-set.lock"})
    std::filesystem::remove(dir + name);
  return 0;
}
