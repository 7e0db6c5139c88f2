// Fuzz target: the input bytes are the preference file, read as the
// start-up reads it: the resource file is opened (the check that it is
// one), then a preference document reads every setting it keeps (the
// aliases, the open marker, the nine parameter sets with their rule, the
// extras, the stocks, the nine penalty sets), and the readers used later
// run over what it holds (the aliases' paths, the hidden columns of every
// kind, the find dialog's lists). A file that reads is then written once,
// as the program writes it (the open marker, a remembered site, a hidden
// column), and read again by a new document. Findings: a failure code
// outside the File Manager's, the Resource Manager's and the Memory
// Manager's; a read that changes the file; a file the program wrote that
// it no longer reads, or that reads other values than the ones it held.
#include "converter/documents/PreferenceDocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr OSType kPreferenceFileType = FourCharCode("OVPr");
std::string gFolder;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "preference fuzz: %s\n", what);
  std::abort();
}

// The File Manager's, the Resource Manager's and the Memory Manager's.
void CheckCode(OSErr err) {
  if (err == noErr || (err < 0 && err >= -200)) return;
  Finding("a code outside the tables");
}

// What a read document holds, to compare two reads.
std::string Summary(TOVPreferenceDocument& document) {
  std::ostringstream out;
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    const CPCRParamRecord& r = *document.GetParams(PreferenceKind(k));
    out << r.fMinPrimerLength << ' ' << r.fMaxPrimerLength << ' ' << double(r.fMinPrimerTm) << ' '
        << PStrToString(r.fForwardTail) << ' ' << PStrToString(r.fReverseTail) << ';';
    out << document.GetPenalty(PreferenceKind(k))->GetWeight(0) << ' ' << document.GetPenalty(PreferenceKind(k))->GetWeight(6) << ';';
  }
  out << document.GetThreePrimeEndChoice() << ' ' << document.GetMinAmpliconSpacing() << ' '
      << document.GetMaxTmDiffBetweenSets() << ' ' << document.GetASPExtra() << ' ' << document.GetProbeTmOffset()
      << ' ' << document.GetNoGFlag() << ' ' << document.IsDatabaseOpen();
  for (int i = 0; i < CStockSolutions::kCount; ++i) out << ' ' << gStockSolutions->GetValue(i);
  for (bool current : {true, false}) {
    std::string path;
    if (Handle alias = document.GetDatabaseAlias(current)) {
      CheckCode(GetAliasPath(alias, &path));
      FSSpec target;
      bool changed = false;
      CheckCode(ResolveAlias(nullptr, alias, &target, &changed));
    }
    out << " alias " << path;
  }
  return out.str();
}

// The readers used after the start-up, over the global document.
std::string LaterReads(TOVPreferenceDocument& document) {
  std::ostringstream out;
  Str255 column;
  PStrFromBytes(column, "Tm");
  for (int16_t kind = 1; kind <= 9; ++kind) out << TOVPreferenceDocument::IsColumnShown(column, kind);
  std::vector<std::string> names, sequences;
  document.GetRememberedSites(names, sequences);
  for (const std::string& n : names) out << ' ' << n;
  for (const std::string& s : sequences) out << ' ' << s;
  return out.str();
}

struct Document {
  TOVPreferenceDocument* document = new TOVPreferenceDocument;
  explicit Document(const FSSpec& spec) {
    auto* file = new TFile(kPreferenceFileType, FourCharCode("PCR "));
    file->Specify(spec);
    document->IOVPreferenceDocument(file);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() { document->Free(); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = fuzz_scratch::MakeFolder("preference-fuzz");
  gStockSolutions = new CStockSolutions;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string path = gFolder + "/p.ovp";
  fuzz_scratch::WriteAll(path, input);
  const FSSpec spec = MakeFSSpec(path);
  gStockSolutions->SetDefaults();

  // The start-up's check that the file is a resource file.
  Str255 name;
  PStrFromBytes(name, "p.ovp");
  const int16_t ref = HOpenResFile(MakeFSSpec(gFolder), name, fsRdWrPerm);
  if (ref == -1) {
    CheckCode(ResError());
    return 0;
  }
  CloseResFile(ref);

  std::string held;
  {
    Document first(spec);
    try {
      first.document->DoRead(nullptr, false);
    } catch (const Failure& failure) {
      CheckCode(failure.GetError());
      if (fuzz_scratch::ReadAll(path) != input) Finding("a failed read changed the file");
      return 0;
    }
    held = Summary(*first.document) + LaterReads(*first.document);
    if (fuzz_scratch::ReadAll(path) != input) Finding("a read changed the file");
    // The program's own writes over what it read.
    try {
      first.document->SetDatabaseIsOpen(!first.document->IsDatabaseOpen());
      first.document->AddRememberedSite("GAATTC", "EcoRI");
      Str255 column;
      PStrFromBytes(column, "Length");
      TOVPreferenceDocument::SetColumnShown(column, false, 3);
    } catch (const Failure& failure) {
      CheckCode(failure.GetError());
      return 0;
    }
    held = Summary(*first.document) + LaterReads(*first.document);
  }
  gStockSolutions->SetDefaults();
  Document second(spec);
  try {
    second.document->DoRead(nullptr, false);
  } catch (const Failure& failure) {
    CheckCode(failure.GetError());
    Finding("a file the program wrote does not read again");
  }
  if (Summary(*second.document) + LaterReads(*second.document) != held)
    Finding("a file the program wrote reads other values");
  return 0;
}
