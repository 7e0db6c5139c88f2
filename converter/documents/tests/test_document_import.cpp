// Sequence files imported into a DNA PCR document: through 'seqf' set-data
// events (one per chosen file), the memory a sequence needs checked before
// the document is reset, files that cannot be read or hold no bases told in
// the error alert with the document as it was, and drops of files on the
// document; a multiplex document takes a sequence for each entry of a file
// of several, up to its 16, and says what it left out.
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/SequenceImport.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/tests/ScriptEvents.h"
#include "platform/managers/Drag.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t kPlentyOfMemory = 64 * 1024 * 1024;

std::string Bases(const CDNAObj& sequence) {
  Str255 unused;
  (void)unused;
  std::string out;
  static const char kLetters[] = "-ACMGRSVTWYHKDBN";
  for (int32_t i = 0; i < sequence.GetLength(); ++i) out += kLetters[sequence.GetCodes()[i] & 15];
  return out;
}

std::string Repeat(const std::string& unit, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Counts the 'seqf' sets that reach the document.
class TImportDocument : public TDNAPCRDocument {
 public:
  OSErr SetProperty(const AEDesc& value, DescType property) override {
    if (property == FourCharCode("seqf")) ++seqfSets;
    return TDNAPCRDocument::SetProperty(value, property);
  }
  int seqfSets = 0;
};

class DocumentImport : public ::testing::Test {
 protected:
  void SetUp() override {
    AEResetManager();
    InstallScriptingHandlers(app);
    SetFreeMemFigure(kPlentyOfMemory);
    RegisterProgramResources();
    delete gImportFiles;
    gImportFiles = new TList;
    ClearRecordedAlerts();
    doc = new TImportDocument;
    doc->IDNAPCRDocument();
  }
  void TearDown() override {
    delete doc;
    EmptyFurtherEntries();
    delete gImportFiles;
    gImportFiles = nullptr;
    SetFileChooser(nullptr);
    SetFreeMemFigure(kPlentyOfMemory);
    AEResetManager();
  }
  FSSpec Write(const std::string& name, const std::string& contents) {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << contents;
    FSSpec spec;
    FSMakeFSSpec(path, &spec);
    return spec;
  }
  // Imports the files into the document (`doc` when none is given) as a
  // user choosing them would.
  void Choose(const std::vector<FSSpec>& files, TDNAPCRDocument* into = nullptr) {
    SetFileChooser([files](CommandNumber) { return files; });
    (into ? into : doc)->ChooseSequenceFiles();
  }
  // Imports the file as a script does, setting 'seqf' to its alias; answers
  // the reply's error.
  OSErr Script(const FSSpec& file) {
    AppleEvent reply;
    return SendToSelf(kAECoreSuite, kAESetData, SequenceFileParams(*doc, file), reply);
  }
  // The same as a script of another process does it: the event arrives
  // from outside (as over the bus) and the event loop handles it, into
  // `into` (the test's design when null). The reply's error text, when it
  // has one, goes to `words`.
  OSErr ScriptFromAnotherProcess(const FSSpec& file, std::string* words = nullptr, TDNAPCRDocument* into = nullptr) {
    return SetDataFromAnotherProcess(SequenceFileParams(into ? *into : *doc, file), [] { AEProcessPendingEvents(); },
                                     words);
  }
  CDNAObj& Sequence() { return *doc->GetPCRResults()->GetSequenceObject(); }
  // (kind, start, stop) of the features on the sequence (the display
  // features wait off it for a selected pair).
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> Features() {
    std::vector<std::tuple<uint32_t, int32_t, int32_t>> out;
    for (int32_t i = 1; i <= Sequence().GetFeatureCount(); ++i) {
      const TFeature* f = Sequence().GetFeatureAt(i);
      if (f->GetStart() > 0) out.emplace_back(f->GetKind(), f->GetStart(), f->GetStop());
    }
    return out;
  }
  std::string SequenceName() {
    Str255 name;
    Sequence().GetFileName(name);
    return PStrToString(name);
  }
  std::string AliasPath() {
    std::string path;
    if (doc->GetSequenceFileAlias()) GetAliasPath(doc->GetSequenceFileAlias(), &path);
    return path;
  }

  TempDir dir;
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TImportDocument* doc = nullptr;
};

TEST_F(DocumentImport, GenBankFastaAndMultiEntryFilesThroughSequenceFileEvents) {
  const std::string genbankBases = Repeat("ACGTTGCA", 30);
  const FSSpec genbank = Write("clone.gb", "LOCUS       clone  240 bp    DNA\nFEATURES             Location/Qualifiers\n"
                                           "     CDS             12..89\nORIGIN\n        1 " +
                                               genbankBases + "\n//\n");
  Choose({genbank});
  EXPECT_EQ(doc->seqfSets, 1);
  EXPECT_EQ(Bases(Sequence()), genbankBases);
  EXPECT_EQ(SequenceName(), "clone.gb");
  EXPECT_TRUE(Sequence().IsLocked());
  EXPECT_EQ(Features(), (std::vector<std::tuple<uint32_t, int32_t, int32_t>>{{kOrfFeatureKind, 12, 89}}))
      << "the CDS becomes an open reading frame";
  EXPECT_EQ(AliasPath(), genbank.path);
  EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  EXPECT_TRUE(GetRecordedAlerts().empty());

  // Two files chosen at once: one event each, in the list's order; the
  // second import replaces the first whole (no feature of the first left).
  const FSSpec fasta = Write("one.fa", ">probe set,x\nGGGATCCAAAGGGTTTCCCAAATTTGGG\n");
  const FSSpec several = Write("many.fa", ">first,a\nACGTACGTACGTACGTAAAA\n>second,b\nGGCCGGCC\n>third,c\nTTTT\n");
  doc->seqfSets = 0;
  Choose({fasta, several});
  EXPECT_EQ(doc->seqfSets, 2);
  EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTAAAA");
  EXPECT_EQ(SequenceName(), "first");
  EXPECT_TRUE(Features().empty());
  EXPECT_TRUE(Sequence().IsLocked());
  // The further entries wait in the application's list, for the batch.
  EXPECT_EQ(gImportFiles->GetSize(), 2);
  EXPECT_FALSE(doc->IsBusy());

  // The FASTA file on its own.
  Choose({fasta});
  EXPECT_EQ(Bases(Sequence()), "GGGATCCAAAGGGTTTCCCAAATTTGGG");
  EXPECT_EQ(SequenceName(), "probe set");
  EXPECT_EQ(gImportFiles->GetSize(), 0);
  // A cancelled chooser sends nothing.
  doc->seqfSets = 0;
  Choose({});
  EXPECT_EQ(doc->seqfSets, 0);
}

TEST_F(DocumentImport, TheMemoryOfALongSequenceIsCheckedBeforeTheDocumentIsReset) {
  const FSSpec small = Write("small.fa", ">kept,\nACGTACGTACGTACGTACGTACGTACGTAC\n");
  Choose({small});
  ASSERT_EQ(SequenceName(), "kept");
  const std::string longBases = Repeat("ACGTTGCAAC", 1000);  // 10,000 bases
  const FSSpec big = Write("big.fa", ">big,\n" + longBases + "\n");
  // 10,000 bases need 20 x 10,000 + 140,000 = 340,000 bytes.
  SetFreeMemFigure(339999);
  ClearRecordedAlerts();
  Choose({big});
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kErrorAlertID);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-108");
  EXPECT_EQ(SequenceName(), "kept");  // the previous sequence stays
  EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGTACGTACGTAC");
  EXPECT_TRUE(Sequence().IsLocked());
  SetFreeMemFigure(340000);
  ClearRecordedAlerts();
  Choose({big});
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(Sequence().GetLength(), 10000);
  EXPECT_EQ(SequenceName(), "big");
}

TEST_F(DocumentImport, FilesThatCannotBeReadOrHoldNoBasesAreToldAndChangeNothing) {
  const FSSpec good = Write("good.fa", ">kept,\nACGTACGTACGTACGTACGT\n");
  Choose({good});
  ASSERT_EQ(SequenceName(), "kept");
  const std::string keptAlias = AliasPath();

  struct Case {
    const char* what;
    FSSpec spec;
  } damaged[] = {
      {"a file that is gone", [&] {
         FSSpec s = Write("gone.fa", ">x,\nACGT\n");
         std::remove(s.path.c_str());
         return s;
       }()},
      {"a folder in place of the file", [&] {
         FSSpec s;
         std::filesystem::create_directory(dir.File("folder.fa"));
         FSMakeFSSpec(dir.File("folder.fa"), &s);
         return s;
       }()},
  };
  for (Case& c : damaged) {
    ClearRecordedAlerts();
    Choose({c.spec});
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.what;
    EXPECT_EQ(GetRecordedAlerts()[0].id, kErrorAlertID) << c.what;
    EXPECT_NE(GetRecordedAlerts()[0].params[0], "0") << c.what;
    EXPECT_EQ(SequenceName(), "kept") << c.what;
    EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGT") << c.what;
    EXPECT_EQ(AliasPath(), keptAlias) << c.what;
  }

  // A readable file without bases: alert 128 with its two texts, naming
  // the file whole however long its name; the sequence stays, the alias
  // names the new file.
  for (const std::string& name : {std::string("empty.gb"), std::string(252, 'e') + ".gb"}) {
    const FSSpec empty = Write(name, "LOCUS       x\n     CDS             1..10\n");
    ClearRecordedAlerts();
    Choose({empty});
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& told = GetRecordedAlerts()[0];
    EXPECT_EQ(told.id, kErrorAlertID);
    EXPECT_EQ(told.params[0], "it did not contain a sequence");
    EXPECT_EQ(told.params[1], "");
    EXPECT_EQ(told.params[2], "import the file " + name);
    EXPECT_EQ(told.params[3], "");
    EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGT");
    EXPECT_EQ(AliasPath(), empty.path);
  }
}

// A script's import that is refused answers the refusal's code, the one the
// error alert shows the person, and leaves the document as it was; one that
// goes through answers noErr.
TEST_F(DocumentImport, AScriptsRefusedImportAnswersTheRefusalsCode) {
  const FSSpec good = Write("good.fa", ">kept,\nACGTACGTACGTACGTACGT\n");
  ASSERT_EQ(Script(good), noErr);
  ASSERT_EQ(SequenceName(), "kept");
  EXPECT_TRUE(GetRecordedAlerts().empty());

  struct Case {
    const char* what;
    FSSpec spec;
    int32_t freeMem;
    OSErr code;
  } refused[] = {
      // 10,000 bases need 340,000 bytes.
      {"a sequence beyond the free memory", Write("big.fa", ">big,\n" + Repeat("ACGTTGCAAC", 1000) + "\n"), 339999,
       memFullErr},
      {"a file that is gone", [&] {
         FSSpec s = Write("gone.fa", ">x,\nACGT\n");
         std::remove(s.path.c_str());
         return s;
       }(), kPlentyOfMemory, fnfErr},
  };
  for (const Case& c : refused) {
    SetFreeMemFigure(c.freeMem);
    ClearRecordedAlerts();
    const OSErr answered = Script(c.spec);
    EXPECT_EQ(answered, c.code) << c.what;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.what;
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], std::to_string(answered)) << c.what;
    EXPECT_EQ(SequenceName(), "kept") << c.what;
    EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGT") << c.what;
  }
}

// A drag of the given items, each a list of (flavour, bytes).
struct DragOwner {
  explicit DragOwner(const std::vector<std::vector<std::pair<FlavorType, std::vector<uint8_t>>>>& items) {
    NewDrag(&drag);
    ItemReference ref = 1;
    for (const auto& item : items) {
      for (const auto& [type, bytes] : item) AddDragItemFlavor(drag, ref, type, bytes.data(), Size(bytes.size()), 0);
      ++ref;
    }
  }
  ~DragOwner() { DisposeDrag(drag); }
  DragRef drag = nullptr;
};

std::vector<uint8_t> FileFlavor(const FSSpec& spec, OSType type) {
  HFSFlavor flavor;
  flavor.fileType = type;
  flavor.fileCreator = FourCharCode("ttxt");
  flavor.fileSpec = spec;
  return FlattenHFSFlavor(flavor);
}

TEST_F(DocumentImport, DropsOfOneImportableFileOnAnEmptyDocument) {
  const FSSpec file = Write("drop.fa", ">dropped,\nACGTACGTAAAACCCCGGGGTTTT\n");
  const auto text = std::make_pair(kFlavorTypeText, std::vector<uint8_t>{'A', 'C'});
  const auto importable = std::make_pair(kFlavorTypeHFS, FileFlavor(file, FourCharCode("TEXT")));
  const auto other = std::make_pair(kFlavorTypeHFS, FileFlavor(file, FourCharCode("PICT")));
  struct Case {
    const char* what;
    std::vector<std::vector<std::pair<FlavorType, std::vector<uint8_t>>>> items;
    bool accepted;
  } empty[] = {
      {"a text file", {{importable}}, true},
      {"a picture file", {{other}}, false},
      {"two files", {{importable}, {importable}}, false},
      {"text on an unlocked sequence", {{text}}, true},
      {"nothing", {}, false},
  };
  for (Case& c : empty) {
    DragOwner d(c.items);
    EXPECT_EQ(doc->CanAcceptDrag(d.drag), c.accepted) << c.what;
  }
  DragOwner drop({{importable}});
  EXPECT_EQ(doc->DoMakeDropCommand(350, drop.drag), nullptr);
  TCommand* command = doc->DoMakeDropCommand(351, drop.drag);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetCommandNumber(), 9004);
  app.PerformCommand(command);
  EXPECT_EQ(SequenceName(), "dropped");
  EXPECT_TRUE(Sequence().IsLocked());
  // With a sequence: a file is refused, and text only while unlocked.
  EXPECT_FALSE(doc->CanAcceptDrag(drop.drag));
  DragOwner textDrag({{text}});
  EXPECT_FALSE(doc->CanAcceptDrag(textDrag.drag));
  // Undoing the drop unlocks the sequence and leaves its bases.
  app.GetLastCommand()->Undo();
  EXPECT_FALSE(Sequence().IsLocked());
  EXPECT_EQ(Sequence().GetLength(), 24);
  EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  EXPECT_TRUE(doc->CanAcceptDrag(textDrag.drag));
  app.GetLastCommand()->Redo();
  EXPECT_TRUE(Sequence().IsLocked());
}

// An import that cannot read its file, or reads no bases, names the file
// and says why: to the person who chose or dropped it in the error alert
// ("Could not import the file <name> (<error>). <why>"); to a script of
// another process in its answer, at once (its error,
// and the same words naming the file by its path as the error text), with
// no alert, a file without bases on standard error.
TEST_F(DocumentImport, AnImportThatCannotReadItsFileNamesItAndSaysWhy) {
  const FSSpec good = Write("good.fa", ">kept,\nACGTACGTACGTACGTACGT\n");
  const FSSpec gone = [&] {
    FSSpec s = Write("gone.gb", ">x,\nACGT\n");
    std::remove(s.path.c_str());
    return s;
  }();
  struct Case {
    const char* what;
    FSSpec file;
    std::string error;  // the alert's ^0
    std::string why;    // its ^1
  } cases[] = {
      {"a file that is gone", gone, "-43", "The file is not there: it was moved or deleted."},
      {"a folder in place of the file", [&] {
         FSSpec s;
         std::filesystem::create_directory(dir.File("folder.gb"));
         FSMakeFSSpec(dir.File("folder.gb"), &s);
         return s;
       }(), "-43", "It is a folder, not a file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.file.path.substr(c.file.path.rfind('/') + 1);
    // Chosen on the Sequence page.
    Choose({good});
    ClearRecordedAlerts();
    Choose({c.file});
    EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGT");
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& told = GetRecordedAlerts()[0];
    EXPECT_EQ(told.id, kErrorAlertID);
    EXPECT_EQ(told.params[0], c.error);
    EXPECT_EQ(told.params[1], c.why);
    EXPECT_EQ(told.params[2], "import the file " + name);
    // Set by a script.
    Choose({good});
    ClearRecordedAlerts();
    std::string words;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScriptFromAnotherProcess(c.file, &words), std::stoi(c.error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(words, "Could not import the file " + c.file.path + " (" + c.error + "). " + c.why);
    EXPECT_TRUE(GetRecordedAlerts().empty()) << "a script's import puts up no alert";
  }
  // Dropped on an empty RT-PCR design: a file whose introns leave none of
  // its bases.
  const FSSpec introns = Write("introns.gb", "LOCUS       introns  8 bp    DNA\nFEATURES             Location/Qualifiers\n"
                                             "     intron          1..4\n     intron          5..8\n"
                                             "ORIGIN\n        1 acgtacgt\n//\n");
  std::unique_ptr<TRTPCRDocument> rt(new TRTPCRDocument);
  rt->IRTPCRDocument();
  DragOwner drop({{std::make_pair(kFlavorTypeHFS, FileFlavor(introns, FourCharCode("TEXT")))}});
  ClearRecordedAlerts();
  app.PerformCommand(rt->DoMakeDropCommand(351, drop.drag));
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-50");
  EXPECT_EQ(GetRecordedAlerts()[0].params[1], "The file's introns cover every one of its bases: no transcript is left.");
  EXPECT_EQ(GetRecordedAlerts()[0].params[2], "import the file introns.gb");
  EXPECT_EQ(rt->GetPCRResults()->GetLength(), 0);

  // A file without bases: the person's alert as before; the script hears
  // -20006 and the alert's words in its answer.
  const FSSpec empty = Write("empty.gb", "LOCUS       x\n     CDS             1..10\n");
  ClearRecordedAlerts();
  std::string words;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ScriptFromAnotherProcess(empty, &words), kNoBasesImportedErr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(words, "Could not import the file " + empty.path + " (it did not contain a sequence).");
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGT");
}

// An entry of more coding regions than a design holds: the design takes
// the first 32,767, in the file's order, and the person who chose the file
// is told in one alert how many of its features the design holds and that
// the rest were left out (whole, however long the file's name); up to
// 32,767 nothing is said.
TEST_F(DocumentImport, ADesignHoldsTheFirst32767FeaturesAndTheAlertSaysTheRestWereLeftOut) {
  const std::string longName = std::string(240, 'r') + ".gb";
  struct Row {
    int32_t regions;
    std::string words;  // the alert's, none when nothing is left out
    std::string file = "regions.gb";
  } rows[] = {
      {32766, ""},
      {32767, ""},
      {32768, "The design holds the first 32,767 of the 32,768 features of “regions.gb”, as many as a design "
              "can hold; the last one was left out."},
      {40000, "The design holds the first 32,767 of the 40,000 features of “regions.gb”, as many as a design "
              "can hold; the other 7,233 were left out."},
      {32768, "The design holds the first 32,767 of the 32,768 features of “" + longName + "”, as many as a design "
              "can hold; the last one was left out.", longName},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.regions);
    const FSSpec file = Write(row.file, CodingRegionsGenBank(row.regions));
    ClearRecordedAlerts();
    Choose({file});
    ASSERT_EQ(Sequence().GetLength(), CodingRegionsBases(row.regions));
    const auto features = Features();
    const int32_t held = std::min(row.regions, 32767);
    ASSERT_EQ(int32_t(features.size()), held);
    EXPECT_EQ(std::get<1>(features.front()), 1);
    EXPECT_EQ(std::get<1>(features.back()), held) << "the first ones in the file's order";
    EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
    if (row.words.empty()) {
      EXPECT_TRUE(GetRecordedAlerts().empty());
      continue;
    }
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kFeaturesLeftOutAlert);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], UTF8ToMacRoman(row.words));
  }
}

// Who is told what an import left out: the person who dropped the file in
// the alert; a script of another process on standard error, in the same
// words, with its usual answer and no alert; nothing goes to standard error
// for the person.
TEST_F(DocumentImport, WhatAnImportLeftOutIsToldToWhoeverMadeIt) {
  const FSSpec file = Write("big.gb", CodingRegionsGenBank(40000));
  const std::string words = "The design holds the first 32,767 of the 40,000 features of “big.gb”, as many as a "
                            "design can hold; the other 7,233 were left out.";

  DragOwner drop({{std::make_pair(kFlavorTypeHFS, FileFlavor(file, FourCharCode("TEXT")))}});
  ClearRecordedAlerts();
  testing::internal::CaptureStderr();
  app.PerformCommand(doc->DoMakeDropCommand(351, drop.drag));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(GetRecordedAlerts().size(), 1u) << "the drop";
  EXPECT_EQ(GetRecordedAlerts()[0].id, kFeaturesLeftOutAlert);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], UTF8ToMacRoman(words));
  EXPECT_EQ(Features().size(), 32767u);

  ClearRecordedAlerts();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ScriptFromAnotherProcess(file), noErr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "OVXToXML: " + words + "\n");
  EXPECT_TRUE(GetRecordedAlerts().empty()) << "a script's import puts up no alert";
  EXPECT_EQ(Features().size(), 32767u);
  EXPECT_EQ(SequenceName(), "big.gb");

  // A script's import of a file that leaves nothing out says nothing.
  const FSSpec small = Write("small.gb", CodingRegionsGenBank(20));
  testing::internal::CaptureStderr();
  EXPECT_EQ(ScriptFromAnotherProcess(small), noErr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Features().size(), 20u);
}

// A FASTA text of `entries` entries named e1, e2 ... (the name ends at the
// comma), entry k of 40 + k bases.
std::string NamedEntries(int32_t entries, const std::string& prefix = "e") {
  std::string text;
  for (int32_t k = 1; k <= entries; ++k)
    text += ">" + prefix + std::to_string(k) + ",entry\n" + DesignTemplate(40 + k) + "\n";
  return text;
}

class MultiplexImport : public DocumentImport {
 protected:
  void SetUp() override {
    DocumentImport::SetUp();
    multiplex = new TMultiplexPCRDocument;
    multiplex->IMultiplexPCRDocument();
  }
  void TearDown() override {
    delete multiplex;
    DocumentImport::TearDown();
  }
  // The names and lengths of the document's sequences, in order.
  std::vector<std::pair<std::string, int32_t>> Sequences() {
    std::vector<std::pair<std::string, int32_t>> out;
    for (int16_t i = 0; i < multiplex->GetSequenceCount(); ++i) {
      Str255 name;
      multiplex->GetSequenceName(i, name);
      out.emplace_back(PStrToString(name), multiplex->MultiplexResults().GetSequenceLength(i));
    }
    return out;
  }
  static std::vector<std::pair<std::string, int32_t>> Named(int32_t from, int32_t to, const std::string& prefix = "e") {
    std::vector<std::pair<std::string, int32_t>> out;
    for (int32_t k = from; k <= to; ++k) out.emplace_back(prefix + std::to_string(k), 40 + k);
    return out;
  }
  TMultiplexPCRDocument* multiplex = nullptr;
};

// One file of 1, 4, 16 and 17 entries given to a new multiplex design by
// each road: a script's 'seqf' (from another process), a drop, the
// several-files chooser. Each entry is a sequence of the design, in the
// file's order, the last one current, until the design holds 16; the words
// for the rest go to the alert for the person and to standard error for
// the script; the list of further entries is empty afterwards.
TEST_F(MultiplexImport, EveryEntryOfAFileIsASequenceUpToSixteenAndTheRestIsToldAsLeftOut) {
  enum Road { kScript, kDrop, kChooser };
  const char* const kRoads[] = {"script", "drop", "chooser"};
  struct Row {
    int32_t entries;
    const char* words;  // none when nothing is left out
  } rows[] = {
      {1, nullptr},
      {4, nullptr},
      {16, nullptr},
      {17, "The design took the first 16 of the 17 sequences of “entries.fa”, as many as it has room for; the last "
           "one was left out."},
  };
  for (const Row& row : rows) {
    for (const Road road : {kScript, kDrop, kChooser}) {
      SCOPED_TRACE(std::string(kRoads[road]) + " " + std::to_string(row.entries));
      delete multiplex;
      multiplex = new TMultiplexPCRDocument;
      multiplex->IMultiplexPCRDocument();
      const FSSpec file = Write("entries.fa", NamedEntries(row.entries));
      ClearRecordedAlerts();
      testing::internal::CaptureStderr();
      if (road == kScript) {
        EXPECT_EQ(ScriptFromAnotherProcess(file, nullptr, multiplex), noErr);
      } else if (road == kDrop) {
        DragOwner drop({{std::make_pair(kFlavorTypeHFS, FileFlavor(file, FourCharCode("TEXT")))}});
        ASSERT_TRUE(multiplex->CanAcceptDrag(drop.drag));
        app.PerformCommand(multiplex->DoMakeDropCommand(351, drop.drag));
      } else {
        Choose({file}, multiplex);
      }
      const std::string said = testing::internal::GetCapturedStderr();
      const int32_t kept = std::min(row.entries, int32_t(TMultiplexPCRDocument::kMaxSequences));
      EXPECT_EQ(Sequences(), Named(1, kept));
      EXPECT_EQ(multiplex->GetCurrentSequence(), kept - 1);
      EXPECT_TRUE(gImportFiles->IsEmpty());
      for (int16_t i = 0; i < multiplex->GetSequenceCount(); ++i)
        EXPECT_TRUE(multiplex->MultiplexResults().GetSequenceAt(i).IsLocked()) << i;
      const std::string words = row.words ? row.words : "";
      if (road == kScript) {
        EXPECT_EQ(said, row.words ? "OVXToXML: " + words + "\n" : "");
        EXPECT_TRUE(GetRecordedAlerts().empty()) << "a script's import puts up no alert";
        continue;
      }
      EXPECT_EQ(said, "");
      if (!row.words) {
        EXPECT_TRUE(GetRecordedAlerts().empty());
        continue;
      }
      ASSERT_EQ(GetRecordedAlerts().size(), 1u);
      EXPECT_EQ(GetRecordedAlerts()[0].id, kSequencesLeftOutAlert);
      EXPECT_EQ(GetRecordedAlerts()[0].params[0], UTF8ToMacRoman(words));
    }
  }

  // The last design of four: its find request lists one item a sequence,
  // each a sequence of its own.
  const FSSpec four = Write("four.fa", NamedEntries(4));
  delete multiplex;
  multiplex = new TMultiplexPCRDocument;
  multiplex->IMultiplexPCRDocument();
  ASSERT_EQ(ScriptFromAnotherProcess(four, nullptr, multiplex), noErr);
  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, kFindMultiplexEvent, gTargetAddress, kAEQueueReply, kRequestTimeout);
  multiplex->WriteFindRequest(request);
  EXPECT_EQ(multiplex->MultiplexResults().GetNumAmplicons(), 4);
  const AEDescList lengths = request.ReadList(keySequenceLengths);
  ASSERT_EQ(CountListItems(lengths), 4);
  for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(ReadListLong(lengths, k), 40 + k);
}

// The several-files chooser adds one sequence a chosen file and each
// file's further entries after it, up to the design's 16: the rest of the
// file that passes them is told. An entry without a name takes the file's;
// an entry without bases makes no sequence. A drop on a design that holds
// 16 takes the file's first entry as one more, as a drop on it always did,
// and none of its further entries.
TEST_F(MultiplexImport, ChosenFilesAddTheirEntriesInTheirOrderUpToSixteen) {
  const FSSpec four = Write("four.fa", NamedEntries(4, "a"));
  const FSSpec one = Write("one.fa", ">single,x\n" + DesignTemplate(60) + "\n");
  const FSSpec many = Write("many.fa", NamedEntries(17, "m"));
  Choose({four, one, many}, multiplex);
  auto expected = Named(1, 4, "a");
  expected.emplace_back("single", 60);
  for (const auto& entry : Named(1, 11, "m")) expected.push_back(entry);
  EXPECT_EQ(Sequences(), expected);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kSequencesLeftOutAlert);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0],
            UTF8ToMacRoman("The design took the first 11 of the 17 sequences of “many.fa”, as many as it has room "
                           "for; the other 6 were left out."));
  EXPECT_TRUE(gImportFiles->IsEmpty());

  // Full: a drop still takes a file, as its first entry alone.
  ClearRecordedAlerts();
  DragOwner drop({{std::make_pair(kFlavorTypeHFS, FileFlavor(four, FourCharCode("TEXT")))}});
  ASSERT_TRUE(multiplex->CanAcceptDrag(drop.drag));
  app.PerformCommand(multiplex->DoMakeDropCommand(351, drop.drag));
  EXPECT_EQ(multiplex->GetSequenceCount(), 17);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0],
            UTF8ToMacRoman("The design took the first 1 of the 4 sequences of “four.fa”, as many as it has room "
                           "for; the other 3 were left out."));
  EXPECT_TRUE(gImportFiles->IsEmpty());

  // Unnamed entries and an entry without bases, in a new design.
  delete multiplex;
  multiplex = new TMultiplexPCRDocument;
  multiplex->IMultiplexPCRDocument();
  const FSSpec mixed = Write("mixed.fa", ">first,x\n" + DesignTemplate(50) + "\n>no name\n" + DesignTemplate(51) +
                                             "\n>empty,x\n>last,x\n" + DesignTemplate(52) + "\n");
  ClearRecordedAlerts();
  Choose({mixed}, multiplex);
  EXPECT_EQ(Sequences(), (std::vector<std::pair<std::string, int32_t>>{{"first", 50}, {"mixed.fa", 51}, {"last", 52}}));
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

// A GenBank text of one record: `bases`, the introns given (first, last)
// and coding regions over the stretches given.
std::string GenBankRecord(const std::string& bases, const std::vector<std::pair<int32_t, int32_t>>& introns = {},
                          const std::vector<std::pair<int32_t, int32_t>>& regions = {}) {
  std::string text = "LOCUS       x  " + std::to_string(bases.size()) +
                     " bp    DNA\nFEATURES             Location/Qualifiers\n";
  for (const auto& [first, last] : introns)
    text += "     intron          " + std::to_string(first) + ".." + std::to_string(last) + "\n";
  for (const auto& [first, last] : regions)
    text += "     CDS             " + std::to_string(first) + ".." + std::to_string(last) + "\n";
  text += "ORIGIN\n";
  for (size_t i = 0; i < bases.size(); i += 60) text += "        1 " + bases.substr(i, 60) + "\n";
  return text + "//\n";
}

// (kind, start, stop) of every feature of a sequence.
std::vector<std::tuple<uint32_t, int32_t, int32_t>> FeaturesOf(const CDNAObj& sequence) {
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> out;
  for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
    const TFeature* f = sequence.GetFeatureAt(i);
    out.emplace_back(f->GetKind(), f->GetStart(), f->GetStop());
  }
  return out;
}

// A file refused after it was read (introns that leave no base, a sequence
// beyond the memory free) leaves the design as it was, its bases, features,
// name, lock and alias, whether a script set it (answered with the code and
// words) or a person chose it (the error alert).
TEST_F(DocumentImport, AFileRefusedAfterItWasReadLeavesTheDesignAsItWas) {
  std::unique_ptr<TRTPCRDocument> rt(new TRTPCRDocument);
  rt->IRTPCRDocument();
  const std::string bases = DesignTemplate(2000);
  const FSSpec ok = Write("ok.gb", GenBankRecord(bases, {}, {{101, 400}}));
  const std::string covering = "The file's introns cover every one of its bases: no transcript is left.";
  struct Case {
    const char* what;
    FSSpec file;
    int32_t freeMem;
    OSErr error;
    std::string why;  // none: not looked at
  } cases[] = {
      {"an intron over every base", Write("covered.gb", GenBankRecord(bases, {{1, 2000}})), kPlentyOfMemory, paramErr,
       covering},
      {"two introns over every base", Write("halves.gb", GenBankRecord(bases, {{1, 1000}, {1001, 2000}})),
       kPlentyOfMemory, paramErr, covering},
      // 10,000 bases need 340,000 bytes.
      {"a sequence beyond the free memory", Write("large.gb", GenBankRecord(DesignTemplate(10000))), 339999,
       memFullErr, ""},
  };
  CDNAObj& sequence = *rt->GetPCRResults()->GetSequenceObject();
  for (const Case& c : cases) {
    for (const bool script : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (script ? " set by a script" : " chosen"));
      SetFreeMemFigure(kPlentyOfMemory);
      ASSERT_EQ(ScriptFromAnotherProcess(ok, nullptr, rt.get()), noErr);
      const std::string before = Bases(sequence);
      const auto features = FeaturesOf(sequence);
      std::string alias;
      GetAliasPath(rt->GetSequenceFileAlias(), &alias);
      ASSERT_EQ(before.size(), 2000u);
      SetFreeMemFigure(c.freeMem);
      ClearRecordedAlerts();
      if (script) {
        std::string words;
        EXPECT_EQ(ScriptFromAnotherProcess(c.file, &words, rt.get()), c.error);
        if (!c.why.empty()) {
          EXPECT_EQ(words, "Could not import the file " + c.file.path + " (" + std::to_string(c.error) + "). " + c.why);
        }
        EXPECT_TRUE(GetRecordedAlerts().empty());
      } else {
        Choose({c.file}, rt.get());
        ASSERT_EQ(GetRecordedAlerts().size(), 1u);
        EXPECT_EQ(GetRecordedAlerts()[0].params[0], std::to_string(c.error));
        if (!c.why.empty()) {
          EXPECT_EQ(GetRecordedAlerts()[0].params[1], c.why);
        }
      }
      EXPECT_EQ(Bases(sequence), before);
      EXPECT_EQ(FeaturesOf(sequence), features);
      EXPECT_TRUE(sequence.IsLocked());
      Str255 name;
      sequence.GetFileName(name);
      EXPECT_EQ(PStrToString(name), "ok.gb");
      std::string kept;
      GetAliasPath(rt->GetSequenceFileAlias(), &kept);
      EXPECT_EQ(kept, alias);
    }
  }
}

// Entries without bases give a design nothing, and the words say which:
// a design of one sequence takes a file's first entry, and says that it is
// empty when a later one holds bases; a file none of whose entries holds
// bases says so.
TEST_F(DocumentImport, AFileWhoseFirstEntryIsEmptySaysSo) {
  const FSSpec good = Write("good.fa", ">kept,\nACGTACGTACGTACGTACGT\n");
  const FSSpec firstEmpty =
      Write("first-empty.fa", ">empty\n>b\n" + DesignTemplate(50) + "\n>c\n" + DesignTemplate(51) + "\n");
  const FSSpec allEmpty = Write("all-empty.fa", ">x,\n>y,\n>z,\n");
  struct Case {
    FSSpec file;
    const char* why;
  } cases[] = {
      {firstEmpty, "its first entry holds no bases, and this design takes a file's first entry alone"},
      {allEmpty, "it did not contain a sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Choose({good});
    ClearRecordedAlerts();
    std::string words;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScriptFromAnotherProcess(c.file, &words), kNoBasesImportedErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(words, "Could not import the file " + c.file.path + " (" + c.why + ").");
    EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGT");
    Choose({c.file});
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], c.why);
    EXPECT_EQ(Bases(Sequence()), "ACGTACGTACGTACGTACGT");
  }
}

// A file of several sequences one of which is refused (beyond the memory
// free) gives a multiplex design none of them, by each road, whether the
// design was empty or held a sequence: its sequences as they were, no empty
// one left behind; the words say that none was taken and which one was
// refused.
TEST_F(MultiplexImport, AFileWithARefusedSequenceIsTakenWholeOrNotAtAll) {
  enum Road { kScript, kDrop, kChooser };
  const char* const kRoads[] = {"script", "drop", "chooser"};
  const FSSpec three = Write("three.fa", ">small,\n" + DesignTemplate(100) + "\n>big,\n" + DesignTemplate(10000) +
                                             "\n>after,\n" + DesignTemplate(200) + "\n");
  const FSSpec one = Write("one.fa", ">one,\n" + DesignTemplate(60) + "\n");
  const std::string note = "The design took none of the file's 3 sequences: its sequence 2, “big”, was refused.";
  for (const bool empty : {true, false}) {
    for (const Road road : {kScript, kDrop, kChooser}) {
      SCOPED_TRACE(std::string(kRoads[road]) + (empty ? ", an empty design" : ", a design of one sequence"));
      delete multiplex;
      multiplex = new TMultiplexPCRDocument;
      multiplex->IMultiplexPCRDocument();
      SetFreeMemFigure(kPlentyOfMemory);
      if (!empty) {
        ASSERT_EQ(ScriptFromAnotherProcess(one, nullptr, multiplex), noErr);
      }
      const auto before = Sequences();
      // 10,000 bases need 340,000 bytes, 200 bases 144,000.
      SetFreeMemFigure(300000);
      ClearRecordedAlerts();
      if (road == kScript) {
        std::string words;
        EXPECT_EQ(ScriptFromAnotherProcess(three, &words, multiplex), memFullErr);
        EXPECT_TRUE(words.ends_with(" " + UTF8ToMacRoman(note))) << words;
        EXPECT_TRUE(words.starts_with("Could not import the file " + three.path + " (-108). ")) << words;
        EXPECT_TRUE(GetRecordedAlerts().empty());
      } else {
        if (road == kDrop) {
          DragOwner drop({{std::make_pair(kFlavorTypeHFS, FileFlavor(three, FourCharCode("TEXT")))}});
          ASSERT_TRUE(multiplex->CanAcceptDrag(drop.drag));
          app.PerformCommand(multiplex->DoMakeDropCommand(351, drop.drag));
        } else {
          Choose({three}, multiplex);
        }
        ASSERT_EQ(GetRecordedAlerts().size(), 1u);
        const RecordedAlert& told = GetRecordedAlerts()[0];
        EXPECT_EQ(told.id, kErrorAlertID);
        EXPECT_EQ(told.params[0], "-108");
        EXPECT_TRUE(told.params[1].ends_with(" " + UTF8ToMacRoman(note))) << told.params[1];
        EXPECT_EQ(told.params[2], "import the file three.fa");
      }
      EXPECT_EQ(Sequences(), before);
      EXPECT_EQ(multiplex->GetCurrentSequence(), 0);
      EXPECT_EQ(multiplex->GetPCRResults()->GetLength(), empty ? 0 : 60);
      EXPECT_TRUE(gImportFiles->IsEmpty());
    }
  }
  // With room for it, the same file is taken whole.
  SetFreeMemFigure(kPlentyOfMemory);
  EXPECT_EQ(ScriptFromAnotherProcess(three, nullptr, multiplex), noErr);
  EXPECT_EQ(Sequences(), (std::vector<std::pair<std::string, int32_t>>{
                             {"one", 60}, {"small", 100}, {"big", 10000}, {"after", 200}}));
}

// In a multiplex design an entry without bases is passed over wherever it
// stands, the first too; a file none of whose entries holds bases says so.
TEST_F(MultiplexImport, EntriesWithoutBasesArePassedOverWhereverTheyStand) {
  const FSSpec firstEmpty = Write("first-empty.fa", ">empty\n>b,x\n" + DesignTemplate(50) + "\n>c,x\n" +
                                                        DesignTemplate(51) + "\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ScriptFromAnotherProcess(firstEmpty, nullptr, multiplex), noErr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Sequences(), (std::vector<std::pair<std::string, int32_t>>{{"b", 50}, {"c", 51}}));

  delete multiplex;
  multiplex = new TMultiplexPCRDocument;
  multiplex->IMultiplexPCRDocument();
  const FSSpec allEmpty = Write("all-empty.fa", ">x,\n>y,\n>z,\n");
  std::string words;
  EXPECT_EQ(ScriptFromAnotherProcess(allEmpty, &words, multiplex), kNoBasesImportedErr);
  EXPECT_EQ(words, "Could not import the file " + allEmpty.path + " (none of its 3 entries holds bases).");
  EXPECT_EQ(multiplex->GetSequenceCount(), 1);
  EXPECT_EQ(multiplex->GetPCRResults()->GetLength(), 0);
  EXPECT_TRUE(gImportFiles->IsEmpty());
}

// A GenBank or EMBL file of several records gives a multiplex design its
// first record, as the reader reads one record a file, and the design says
// that it took the first record and left the others out: in the alert for
// the person who dropped it, on standard error for a script. A design of
// one sequence takes a file's first entry without a word, as ever.
TEST_F(MultiplexImport, AGenBankFileOfSeveralRecordsSaysTheDesignTookItsFirst) {
  const std::string records3 = GenBankRecord(DesignTemplate(70)) + GenBankRecord(DesignTemplate(80)) +
                               GenBankRecord(DesignTemplate(90));
  const FSSpec three = Write("records.gb", records3);
  const FSSpec two = Write("two.gb", GenBankRecord(DesignTemplate(70)) + GenBankRecord(DesignTemplate(80)));
  const FSSpec single = Write("single.gb", GenBankRecord(DesignTemplate(70)));
  const std::string threeWords = "The design took the first record of 3 of “records.gb”, the only one it reads of a "
                                 "GenBank or EMBL file; the other 2 were left out.";
  DragOwner drop({{std::make_pair(kFlavorTypeHFS, FileFlavor(three, FourCharCode("TEXT")))}});
  ClearRecordedAlerts();
  app.PerformCommand(multiplex->DoMakeDropCommand(351, drop.drag));
  EXPECT_EQ(Sequences(), (std::vector<std::pair<std::string, int32_t>>{{"records.gb", 70}}));
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kSequencesLeftOutAlert);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], UTF8ToMacRoman(threeWords));

  const struct {
    FSSpec file;
    std::string said;
  } rows[] = {
      {three, "OVXToXML: " + threeWords + "\n"},
      {two, "OVXToXML: The design took the first record of 2 of “two.gb”, the only one it reads of a GenBank or EMBL "
            "file; the last one was left out.\n"},
      {single, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file.path);
    ClearRecordedAlerts();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScriptFromAnotherProcess(row.file, nullptr, multiplex), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.said);
    EXPECT_TRUE(GetRecordedAlerts().empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScriptFromAnotherProcess(row.file), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a design of one sequence";
  }
}

}  // namespace
