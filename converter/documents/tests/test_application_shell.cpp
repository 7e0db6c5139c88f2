#include "converter/archive/ArchiveRegistration.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/tests/ArchiveWindowsKit.h"
#include "converter/import/ImportDataSource.h"
#include "converter/import/ImportFiles.h"
#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/NeoPersistMA.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Streams.h"
#include "platform/classlib/TView.h"
#include "platform/display/Display.h"
#include "platform/managers/Scrap.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/tests/OwnerModes.h"
#include "platform/toolbox/tests/TempDir.h"
#include "platform/win32/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr ResType kSTRL = FourCharCode("STR#");

// Big-endian fields appended in order, for golden bytes.
struct Out {
  std::vector<uint8_t> b;
  Out& u8(uint8_t v) { return b.push_back(v), *this; }
  Out& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  Out& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  // The stored real: low half, high half (each big-endian), two zero bytes.
  Out& real(double d) { return u32(bytes::DoubleLow(d)).u32(bytes::DoubleHigh(d)).u16(0); }
  Out& str(const std::string& s) {
    u8(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

// An application started in an empty configuration folder of its own.
struct ShellFixture : ::testing::Test {
  TempDir config;
  TAmpliScribeApplication* app = nullptr;

  ShellFixture() {
    ::setenv("XDG_CONFIG_HOME", PrefsRoot().c_str(), 1);
    std::filesystem::create_directories(PrefsRoot());
    ClearRecordedAlerts();
    ClearScriptedAlertAnswers();
    RegisterPlainArchiveWindows();
  }
  ~ShellFixture() override {
    Stop();
    ::unsetenv("XDG_CONFIG_HOME");
    SetFreeMemFigure(8 * 1024 * 1024);
    RemoveBuiltInResource(FourCharCode("STR "), kOwnerNameStringID);
  }
  std::string PrefsRoot() const { return config.File("config"); }
  std::string PrefsFolder() const { return PrefsRoot() + "/XMLToOVX"; }
  std::string PrefsFile() const { return PrefsFolder() + "/XMLToOVX Preferences.ovp"; }
  void Start() { app = StartAmpliScribeApplication(); }
  void Stop() {
    delete app;
    app = nullptr;
  }
  void Restart() {
    Stop();
    Start();
  }

  // The bytes and name of a resource of the preference file, read apart
  // from the document.
  std::vector<uint8_t> Resource(ResType type, int16_t id, std::string* name = nullptr) {
    FSSpec spec = MakeFSSpec(PrefsFile());
    int16_t saved = CurResFile();
    int16_t ref = FSpOpenResFile(&spec, fsRdPerm);
    EXPECT_NE(ref, -1);
    std::vector<uint8_t> out;
    if (Handle h = Get1Resource(type, id)) {
      out.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
      if (name) {
        Str255 n;
        GetResInfo(h, nullptr, nullptr, n);
        *name = PStrToString(n);
      }
    } else {
      out = {0xDE, 0xAD};  // absent
    }
    CloseResFile(ref);
    UseResFile(saved);
    return out;
  }
  bool Has(ResType type, int16_t id) { return Resource(type, id) != std::vector<uint8_t>{0xDE, 0xAD}; }
  // Adds a resource of id 1000 to the preference file, apart from the
  // document.
  void PutResource(ResType type, const std::vector<uint8_t>& bytes) {
    FSSpec spec = MakeFSSpec(PrefsFile());
    int16_t ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, type, 1000, nullptr);
    CloseResFile(ref);
  }
};

std::vector<std::string> Strings(const std::vector<uint8_t>& b) {
  Handle h = NewHandle(Size(b.size()));
  std::memcpy(*h, b.data(), b.size());
  std::vector<std::string> out;
  EXPECT_TRUE(ReadStringList(h, &out));
  DisposeHandle(h);
  return out;
}

TEST_F(ShellFixture, StartUpMakesThePreferenceFolderAndFileAndRunsItsStepsInOrder) {
  ASSERT_FALSE(std::filesystem::exists(PrefsFolder()));
  InstallDisplay(nullptr);
  // Two view classes offered by their subsystems; the others wait.
  for (const char* name : {"TMemMonitorView", "TSequenceView", "TOVWindow"}) {
    ClassInfo info;
    info.name = name;
    info.parentName = "TView";
    info.factory = [] { return static_cast<TObject*>(new TView); };
    ProvideViewClass(info);
  }
  Start();
  EXPECT_NE(FindClassInfo("TSequenceView"), nullptr);
  EXPECT_EQ(FindClassInfo("TDNAEditor"), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(PrefsFolder()));
  ASSERT_TRUE(std::filesystem::exists(PrefsFile()));
  ASSERT_NE(gPreferenceDocument, nullptr);
  // The find lists came from the program's own resources.
  std::string name;
  EXPECT_EQ(Strings(Resource(kSTRL, kFindNamesListID, &name)), (std::vector<std::string>{"Sites", "Target", "Exon", "Intron", "Promoter"}));
  EXPECT_EQ(name, "names");
  EXPECT_EQ(Strings(Resource(kSTRL, kFindSequencesListID, &name)).size(), 5u);
  EXPECT_EQ(name, "sequences");
  // Defaults of a new file.
  EXPECT_FALSE(gPreferenceDocument->IsDatabaseOpen());
  EXPECT_EQ(gPreferenceDocument->GetDatabaseAlias(true), nullptr);
  EXPECT_EQ(gPreferenceDocument->GetThreePrimeEndChoice(), 1);
  EXPECT_EQ(gPreferenceDocument->GetMinAmpliconSpacing(), 8);
  EXPECT_EQ(gPreferenceDocument->GetMaxTmDiffBetweenSets(), 3);
  EXPECT_EQ(gPreferenceDocument->GetASPExtra(), 8);
  EXPECT_EQ(gPreferenceDocument->GetProbeTmOffset(), 10.0);
  EXPECT_TRUE(gPreferenceDocument->GetNoGFlag());
  EXPECT_EQ(gStockSolutions->GetValue(4), 25);
  CPCRParamRecord taqman;
  taqman.SetTaqManDefaults();
  Handle a = NewHandle(0), b = NewHandle(0);
  THandleStream sa(a), sb(b);
  taqman.WriteTo(sa);
  gPreferenceDocument->GetTaqManParams()->WriteTo(sb);
  EXPECT_EQ(GetHandleSize(a), GetHandleSize(b));
  EXPECT_EQ(std::memcmp(*a, *b, size_t(GetHandleSize(a))), 0);
  DisposeHandle(a);
  DisposeHandle(b);

  EXPECT_EQ(gTrainingWheels, 0);
  EXPECT_EQ(gLastDocumentKind, 10001);
  EXPECT_EQ(gDuplicateNameCount, 2);
  EXPECT_TRUE(AEIsCurrentProcessAddress(gTargetAddress));
  ASSERT_NE(gImportFiles, nullptr);
  for (const char* name : {"TFeaturePlaceHolder", "TIntronList", "TTempDNADocument", "TPreflightTempDNADocument"})
    EXPECT_NE(FindClassInfo(name), nullptr) << name;
  EXPECT_EQ(app->GetIdleFreq(), 1u);
  // The start-up chose the display back end.
  ASSERT_NE(CurrentDisplay(), nullptr);
  EXPECT_EQ(CurrentDisplay()->Name(), "offscreen");
  // The steps that ran, in their order; waiting ones are marked.
  std::vector<std::string> ran;
  for (const std::string& s : app->GetStartupLog()) {
    if (s[0] != '-') ran.push_back(s);
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"FCacheSize", "gStockSolutions", "TOVWindow", "OpenPreferenceFile",
                                           "globals", "gUserName", "flags", "gFloatingWndMgr", "InitTraceFileTypes", "TSequenceView",
                                           "TMemMonitorView", "text document font", "gImportFiles", "import classes",
                                           "RegisterArchiveSchema", "document kinds", "idle frequency"}));
  // The view classes in their order, offered or waiting.
  std::vector<std::string> views;
  for (const std::string& s : app->GetStartupLog()) {
    std::string name = s[0] == '-' ? s.substr(1) : s;
    if (name.rfind("T", 0) == 0 && std::find(GetStartupViewClassOrder().begin(), GetStartupViewClassOrder().end(),
                                             name) != GetStartupViewClassOrder().end())
      views.push_back(name);
  }
  EXPECT_EQ(views, GetStartupViewClassOrder());
  EXPECT_EQ(GetStartupViewClassOrder().size(), 69u);  // 68 classes, one of them twice
  const auto& log = app->GetStartupLog();
  auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  EXPECT_LT(at("-RegisterPreferenceViews"), at("OpenPreferenceFile"));
  EXPECT_LT(at("-CreateSearchSummaryWindows"), at("-RegisterFeatureFloatingWindows"));
  EXPECT_LT(at("-primer test view classes"), at("gImportFiles"));
  EXPECT_LT(at("gFloatingWndMgr"), at("TSequenceView"));
  EXPECT_LT(at("-THelpButton"), at("-CreateSearchSummaryWindows"));

  // Quitting leaves no preference document behind.
  app->HandleMenuCommand(cQuit);
  app->RunUntilIdle();
  EXPECT_TRUE(app->IsDone());
  EXPECT_EQ(gPreferenceDocument, nullptr);
}

TEST_F(ShellFixture, EverySettingChangedIsReadBackEqualOnTheNextStart) {
  Start();
  TOVPreferenceDocument* prefs = gPreferenceDocument;
  std::vector<std::vector<uint8_t>> params, penalties;
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    CPCRParamRecord r;
    r.CopyFrom(*prefs->GetParams(PreferenceKind(k)));
    r.fMinPrimerLength = 10 + k;  // below every kind's optimum, as the pages require
    r.fSaltConcentration = 40.5 + k;
    PStrFromBytes(r.fForwardTail, std::string(size_t(k), 'A'));
    prefs->SetMultiplexPCRParams(*prefs->GetMultiplexPCRParams());  // extras written with their kind
    prefs->SetParams(PreferenceKind(k), r);
    CPenaltyParams p(1.0 + k, 2, 0.5, 20, 1, 0, 0.25 * k);
    prefs->SetPenalty(PreferenceKind(k), p);
    Handle h = NewHandle(0);
    THandleStream s(h);
    r.WriteTo(s);
    params.emplace_back(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    s.SetSize(0);
    p.WriteTo(s);
    penalties.emplace_back(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
  }
  prefs->SetASPExtra(12);
  prefs->SetAlleleSpecificParams(*prefs->GetAlleleSpecificParams());
  prefs->SetThreePrimeEndChoice(2);
  prefs->SetMinAmpliconSpacing(40);
  prefs->SetMaxTmDiffBetweenSets(5);
  prefs->SetMultiplexPCRParams(*prefs->GetMultiplexPCRParams());
  prefs->SetProbeTmOffset(10.5);
  prefs->SetNoGFlag(false);
  prefs->SetTaqManParams(*prefs->GetTaqManParams());
  for (int i = 0; i < CStockSolutions::kCount; ++i) gStockSolutions->SetValue(i, int16_t(100 + i));
  prefs->WriteStocks();
  prefs->SetDatabaseIsOpen(true);
  Handle alias = NewHandle(4);
  std::memcpy(*alias, "/a/b", 4);
  prefs->WriteDatabaseAlias(alias, true);
  Handle backup = NewHandle(2);
  std::memcpy(*backup, "/c", 2);
  prefs->WriteDatabaseAlias(backup, false);
  Str255 column;
  PStrFromBytes(column, "Tm");
  TOVPreferenceDocument::SetColumnShown(column, false, 6);

  Restart();
  prefs = gPreferenceDocument;
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    Handle h = NewHandle(0);
    THandleStream s(h);
    prefs->GetParams(PreferenceKind(k))->WriteTo(s);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h)),
              params[size_t(k)])
        << k;
    s.SetSize(0);
    prefs->GetPenalty(PreferenceKind(k))->WriteTo(s);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h)),
              penalties[size_t(k)])
        << k;
    DisposeHandle(h);
  }
  EXPECT_EQ(prefs->GetASPExtra(), 12);
  EXPECT_EQ(prefs->GetThreePrimeEndChoice(), 2);
  EXPECT_EQ(prefs->GetMinAmpliconSpacing(), 40);
  EXPECT_EQ(prefs->GetMaxTmDiffBetweenSets(), 5);
  EXPECT_EQ(prefs->GetProbeTmOffset(), 10.5);
  EXPECT_FALSE(prefs->GetNoGFlag());
  for (int i = 0; i < CStockSolutions::kCount; ++i) EXPECT_EQ(gStockSolutions->GetValue(i), 100 + i);
  EXPECT_TRUE(prefs->IsDatabaseOpen());
  ASSERT_NE(prefs->GetDatabaseAlias(true), nullptr);
  EXPECT_EQ(std::string(*prefs->GetDatabaseAlias(true), 4), "/a/b");
  EXPECT_EQ(std::string(*prefs->GetDatabaseAlias(false), 2), "/c");
  EXPECT_FALSE(TOVPreferenceDocument::IsColumnShown(column, 6));
  EXPECT_TRUE(TOVPreferenceDocument::IsColumnShown(column, 5));

  // A nil alias removes the resource; the cached field stays.
  prefs->WriteDatabaseAlias(nullptr, false);
  EXPECT_FALSE(Has(FourCharCode("alis"), 1001));
  EXPECT_NE(prefs->GetDatabaseAlias(false), nullptr);
}

TEST_F(ShellFixture, PreferenceResourcesHaveTheirGoldenBytes) {
  Start();
  TOVPreferenceDocument* prefs = gPreferenceDocument;
  // A parameter block with a distinct value in every field, tails empty.
  CPCRParamRecord r;
  r.fSaltConcentration = 50;
  r.fDNAConcentration = 250;
  r.fMinPrimerGC = 20;
  r.fMaxPrimerGC = 80;
  r.fMinPrimerLength = 18;
  r.fMaxPrimerLength = 25;
  r.fOptimalPrimerLength = 21;
  r.fMinPrimerTm = 55;
  r.fMaxPrimerTm = 65;
  r.fOptimalPrimerTm = 60;
  r.fMaxPrimerGRepeats = 4;
  r.fGCClampResidues = 2;
  r.fMaxAmbiguousResidues = 1;
  r.fMaxConsecutiveMatch = 6;
  r.fMaxPercentMatch = 0.75;
  r.fMax3PrimeConsecutiveMatch = 3;
  r.fMaxConsecutiveBasePairs = 5;
  r.fMaxTotalBasePairs = 9;
  r.fMinAmpliconLength = 100;
  r.fMaxAmpliconLength = 1000;
  r.fMinAmpliconTm = 70;
  r.fMaxAmpliconTm = 90;
  r.fMaxTmDifference = 2.5;
  r.fMinDistanceFromEnd = -1;
  r.fMaxDistanceFromEnd = 30;
  r.fForwardPrimerConcentration = 200;
  r.fReversePrimerConcentration = 300;
  Out want;
  want.real(50).real(250).real(20).real(80).u32(18).u32(25).u32(21).real(55).real(65).real(60);
  want.u32(4).u32(2).u32(1).u32(6).real(0.75).u32(3).u32(5).u32(9).u32(100).u32(1000);
  want.real(70).real(90).real(2.5).u32(0xFFFFFFFF).u32(30).u32(200).u32(300).str("").str("");
  ASSERT_EQ(want.b.size(), 176u);
  prefs->SetDNAPCRParams(r);
  std::string name;
  EXPECT_EQ(Resource(FourCharCode("DPPP"), 1000, &name), want.b);
  EXPECT_EQ(name, "DNA Params");
  // The longest form: two tails of 255 characters.
  std::memset(r.fForwardTail + 1, 'G', 255);
  r.fForwardTail[0] = 255;
  std::memset(r.fReverseTail + 1, 'C', 255);
  r.fReverseTail[0] = 255;
  prefs->SetRTPCRParams(r);
  std::vector<uint8_t> longest = Resource(FourCharCode("RPPP"), 1000, &name);
  ASSERT_EQ(longest.size(), 686u);
  EXPECT_TRUE(std::equal(want.b.begin(), want.b.begin() + 174, longest.begin()));
  EXPECT_EQ(longest[174], 255);
  EXPECT_EQ(longest[175], 'G');
  EXPECT_EQ(longest[430], 255);
  EXPECT_EQ(longest[685], 'C');
  EXPECT_EQ(name, "RT Params");

  // A penalty set: seven reals; the allele-specific one under the DNA PCR name.
  prefs->SetAlleleSpecificPenalty(CPenaltyParams(10, 2, 0, 20, 1, 0.5, 0));
  Out penalty;
  penalty.real(10).real(2).real(0).real(20).real(1).real(0.5).real(0);
  EXPECT_EQ(Resource(FourCharCode("ASPS"), 1000, &name), penalty.b);
  EXPECT_EQ(name, "DNA PCR Penalty");

  // The extras.
  prefs->SetThreePrimeEndChoice(2);
  prefs->SetMinAmpliconSpacing(0x01020304);
  prefs->SetMaxTmDiffBetweenSets(-3);
  prefs->SetMultiplexPCRParams(*prefs->GetMultiplexPCRParams());
  EXPECT_EQ(Resource(FourCharCode("MXTR"), 1000, &name), (std::vector<uint8_t>{0, 2, 1, 2, 3, 4, 0xFF, 0xFD}));
  EXPECT_EQ(name, "Multiplex xtra");
  prefs->SetASPExtra(8);
  prefs->SetAlleleSpecificParams(*prefs->GetAlleleSpecificParams());
  EXPECT_EQ(Resource(FourCharCode("AXTR"), 1000, &name), (std::vector<uint8_t>{0, 0, 0, 8}));
  EXPECT_EQ(name, "ASP xtra");
  const struct {
    double offset;
    uint32_t stored;
  } offsets[] = {{10.126, 1013}, {12.34, 1234}, {10.0, 1000}};
  for (const auto& o : offsets) {
    prefs->SetProbeTmOffset(o.offset);
    prefs->SetNoGFlag(true);
    prefs->SetTaqManParams(*prefs->GetTaqManParams());
    Out txtr;
    txtr.u32(o.stored).u8(1);
    EXPECT_EQ(Resource(FourCharCode("TXTR"), 1000, &name), txtr.b) << o.offset;
    EXPECT_EQ(name, "TaqMan\xA8 xtra");
  }
  prefs->SetTaqManMGBParams(*prefs->GetTaqManMGBParams());
  EXPECT_EQ(Resource(FourCharCode("TXTR"), 1000, &name).size(), 5u);
  EXPECT_EQ(name, "TaqMan\xA8 MGB xtra");

  // The stocks, from their defaults.
  gStockSolutions->SetDefaults();
  prefs->WriteStocks();
  Out stocks;
  for (int v : {10, 10, 10, 10, 25, 5, 10, 50, 50}) stocks.u16(uint16_t(v));
  EXPECT_EQ(Resource(FourCharCode("STOK"), 1000, &name), stocks.b);
  EXPECT_EQ(name, "Stocks");
  prefs->SetDatabaseIsOpen(false);
  EXPECT_EQ(Resource(FourCharCode("DBop"), 1000, &name), std::vector<uint8_t>{'0'});
  EXPECT_EQ(name, "DatabaseIsOpen");
}

TEST_F(ShellFixture, ReadingTheFileHandlesOddAndShortResources) {
  Start();
  // A 'DBop' whose first byte is not '1' reads as false; a 'TXTR' of 1050
  // as 10.5.
  PutResource(FourCharCode("DBop"), {'Y'});
  PutResource(FourCharCode("TXTR"), {0, 0, 0x04, 0x1A, 0});
  Restart();
  EXPECT_FALSE(gPreferenceDocument->IsDatabaseOpen());
  EXPECT_EQ(gPreferenceDocument->GetProbeTmOffset(), 10.5);
  EXPECT_FALSE(gPreferenceDocument->GetNoGFlag());
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A preference file made by a first start, with one resource added.
void MakeFileWithResource(ShellFixture& shell, ResType type, const std::vector<uint8_t>& bytes) {
  shell.Start();
  shell.Stop();
  shell.PutResource(type, bytes);
}

// Starts on a file with that resource and checks that the file was moved
// aside whole as ".damaged" and made again (without that resource, with
// the find lists). The application is left running.
void ExpectMovedAsideAndMadeAgain(ShellFixture& shell, ResType type, const std::vector<uint8_t>& bytes) {
  SCOPED_TRACE(type);
  std::filesystem::remove_all(shell.PrefsFolder());
  MakeFileWithResource(shell, type, bytes);
  const std::vector<char> damaged = FileBytes(shell.PrefsFile());
  shell.Start();
  ASSERT_NE(gPreferenceDocument, nullptr);
  EXPECT_EQ(FileBytes(shell.PrefsFile() + ".damaged"), damaged);
  EXPECT_FALSE(shell.Has(type, 1000));
  EXPECT_TRUE(shell.Has(kSTRL, kFindNamesListID));
}

TEST_F(ShellFixture, AFileWithAShortResourceIsMovedAsideAsDamagedAndMadeAgain) {
  // Each resource shorter than its layout: a parameter set under 176
  // bytes, one whose 5' tail runs past its end, the three extras, the
  // stocks and a penalty set.
  std::vector<uint8_t> longTail(176, 0);
  longTail[174] = 20;
  const struct {
    ResType type;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {FourCharCode("DPPP"), std::vector<uint8_t>(100, 0)}, {FourCharCode("TPPP"), longTail},
      {FourCharCode("MXTR"), {0, 1, 0, 0}},                 {FourCharCode("TXTR"), {0, 0}},
      {FourCharCode("AXTR"), {0, 0, 8}},                    {FourCharCode("STOK"), std::vector<uint8_t>(10, 0)},
      {FourCharCode("D PS"), std::vector<uint8_t>(30, 0)},
  };
  for (const auto& c : cases) {
    ExpectMovedAsideAndMadeAgain(*this, c.type, c.bytes);
    Stop();
  }
}

// The stream form of a parameter set.
std::vector<uint8_t> StreamBytes(const CPCRParamRecord& r) {
  Handle h = NewHandle(0);
  std::vector<uint8_t> out;
  {
    THandleStream s(h);
    r.WriteTo(s);
    out.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  }
  DisposeHandle(h);
  return out;
}

// A kind's default parameter set with one change.
CPCRParamRecord Changed(void (CPCRParamRecord::*defaults)(), void (*change)(CPCRParamRecord&)) {
  CPCRParamRecord r;
  (r.*defaults)();
  change(r);
  return r;
}

TEST_F(ShellFixture, AParameterSetOutsideThePagesRulesMakesTheFileDamaged) {
  // Whole resources whose values the preference pages would refuse: the
  // file is treated as one with a short resource, and the new one gives
  // the kind's defaults.
  const struct {
    PreferenceKind kind;
    ResType type;
    void (CPCRParamRecord::*defaults)();
    void (*change)(CPCRParamRecord&);
  } refused[] = {
      {kPrefDNAPCR, FourCharCode("DPPP"), &CPCRParamRecord::SetDNAPCRDefaults,
       [](CPCRParamRecord& r) { r.fOptimalPrimerLength = INT32_MIN; }},
      {kPrefTaqMan, FourCharCode("TPPP"), &CPCRParamRecord::SetTaqManDefaults,
       [](CPCRParamRecord& r) { r.fMinPrimerTm = r.fMaxPrimerTm + 5; }},
      {kPrefSequencing, FourCharCode("SPPP"), &CPCRParamRecord::SetSequencingDefaults,
       [](CPCRParamRecord& r) { r.fMaxAmpliconTm = std::nan(""); }},
  };
  for (const auto& c : refused) {
    ExpectMovedAsideAndMadeAgain(*this, c.type, StreamBytes(Changed(c.defaults, c.change)));
    CPCRParamRecord defaults;
    (defaults.*c.defaults)();
    EXPECT_EQ(StreamBytes(*gPreferenceDocument->GetParams(c.kind)), StreamBytes(defaults));
    Stop();
  }
  // Values the pages take, however far out, are read as they are.
  std::filesystem::remove_all(PrefsFolder());
  MakeFileWithResource(*this, FourCharCode("DPPP"),
                       StreamBytes(Changed(&CPCRParamRecord::SetDNAPCRDefaults,
                                           [](CPCRParamRecord& r) { r.fMaxAmpliconLength = INT32_MAX; })));
  Start();
  EXPECT_FALSE(std::filesystem::exists(PrefsFile() + ".damaged"));
  EXPECT_EQ(gPreferenceDocument->GetDNAPCRParams()->fMaxAmpliconLength, INT32_MAX);
}

// The multiplex settings ('MXTR': the 3' end choice, the spacing, the Tm
// difference of sets) a stored multiplex design cannot hold make the file
// as damaged, and the new one gives the settings 1, 8 and 3, so that a
// design's Params page never takes them as its defaults; the ends of the
// ranges are read as they are.
TEST_F(ShellFixture, MultiplexSettingsAStoredDesignCannotHoldMakeTheFileDamaged) {
  const auto settings = [](int16_t threePrimeEnd, int32_t spacing, int16_t tmDiff) {
    const auto s = uint32_t(spacing);
    return std::vector<uint8_t>{uint8_t(uint16_t(threePrimeEnd) >> 8), uint8_t(threePrimeEnd),
                                uint8_t(s >> 24),  uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s),
                                uint8_t(uint16_t(tmDiff) >> 8),     uint8_t(tmDiff)};
  };
  for (const auto& bytes : {settings(0, 8, 3), settings(5, 8, 3), settings(1, 0, 3), settings(1, -8, 3),
                            settings(1, 8, -1), settings(1, 8, 101)}) {
    ExpectMovedAsideAndMadeAgain(*this, FourCharCode("MXTR"), bytes);
    EXPECT_EQ(gPreferenceDocument->GetThreePrimeEndChoice(), 1);
    EXPECT_EQ(gPreferenceDocument->GetMinAmpliconSpacing(), 8);
    EXPECT_EQ(gPreferenceDocument->GetMaxTmDiffBetweenSets(), 3);
    Stop();
  }
  std::filesystem::remove_all(PrefsFolder());
  MakeFileWithResource(*this, FourCharCode("MXTR"), settings(4, 1, 100));
  Start();
  EXPECT_FALSE(std::filesystem::exists(PrefsFile() + ".damaged"));
  EXPECT_EQ(gPreferenceDocument->GetThreePrimeEndChoice(), 4);
  EXPECT_EQ(gPreferenceDocument->GetMinAmpliconSpacing(), 1);
  EXPECT_EQ(gPreferenceDocument->GetMaxTmDiffBetweenSets(), 100);
}

TEST_F(ShellFixture, TheFileIsWrittenOnlyWhenItsBytesChange) {
  Start();
  TOVPreferenceDocument* prefs = gPreferenceDocument;
  gStockSolutions->SetDefaults();
  auto storeAll = [&] {
    prefs->SetDatabaseIsOpen(false);
    prefs->SetDNAPCRParams(*prefs->GetDNAPCRParams());
    prefs->SetTaqManPenalty(*prefs->GetTaqManPenalty());
    prefs->WriteStocks();
  };
  storeAll();
  struct stat before, after;
  ASSERT_EQ(::stat(PrefsFile().c_str(), &before), 0);
  const std::vector<char> bytes = FileBytes(PrefsFile());
  // The same values again: the file is not written (a write replaces it by
  // rename, which would give it another inode).
  storeAll();
  ASSERT_EQ(::stat(PrefsFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(FileBytes(PrefsFile()), bytes);
  // A change is written.
  prefs->SetDatabaseIsOpen(true);
  EXPECT_EQ(Resource(FourCharCode("DBop"), 1000), std::vector<uint8_t>{'1'});
  ASSERT_EQ(::stat(PrefsFile().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(ShellFixture, AnAccessHoldsTheFilesLockAgainstOtherCopies) {
  Start();
  // Another copy trying for the lock without waiting, as a child process
  // naming the file its own way.
  auto otherCopyGetsIt = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const FSSpec same = MakeFSSpec(PrefsFolder() + "/./XMLToOVX Preferences.ovp");
      ::_exit(FSpLockBeside(&same, 0) == noErr ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_TRUE(otherCopyGetsIt());
  const int16_t saved = gPreferenceDocument->BeginResourceAccess();
  EXPECT_FALSE(otherCopyGetsIt());
  gPreferenceDocument->EndResourceAccess(saved);
  EXPECT_TRUE(otherCopyGetsIt());
}

TEST_F(ShellFixture, ADamagedPreferenceFileIsMovedAsideAndMadeAgain) {
  std::filesystem::create_directories(PrefsFolder());
  {
    std::ofstream out(PrefsFile(), std::ios::binary);
    out << "not a resource file";
  }
  Start();
  ASSERT_NE(gPreferenceDocument, nullptr);
  std::ifstream aside(PrefsFile() + ".damaged");
  std::string kept((std::istreambuf_iterator<char>(aside)), {});
  EXPECT_EQ(kept, "not a resource file");
  EXPECT_TRUE(Has(kSTRL, kFindNamesListID));
}

// Every damaged file is kept under a name of its own (".damaged", then
// ".damaged.1", ...), never over an earlier copy, and the start-up says
// where: without a display on standard error and in its log, with one in
// its alert (^0 the file, ^1 the copy), which is in the program's
// resources.
TEST_F(ShellFixture, EveryDamagedFileIsKeptUnderANameOfItsOwnAndReported) {
  std::filesystem::create_directories(PrefsFolder());
  const std::string copies[] = {PrefsFile() + ".damaged", PrefsFile() + ".damaged.1", PrefsFile() + ".damaged.2"};
  for (int n = 0; n < 3; ++n) {
    std::ofstream(PrefsFile(), std::ios::binary | std::ios::trunc) << "damaged " << n;
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(gPreferenceDocument, nullptr);
    const std::string line = "the preference file " + PrefsFile() + " was damaged: it is kept as " + copies[n] +
                             ", and the settings start again from their defaults";
    EXPECT_NE(said.find("OVXToXML: " + line + "\n"), std::string::npos) << said;
    const auto& log = app->GetStartupLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "! " + line), log.end());
    Stop();
  }
  for (int n = 0; n < 3; ++n) {
    const std::vector<char> kept = FileBytes(copies[n]);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "damaged " + std::to_string(n));
  }

  // On the display: the alert, and nothing on standard error.
  struct Presenter : AlertPresenter {
    std::vector<std::pair<int16_t, std::string>> shown;
    int16_t PresentAlert(int16_t id, const std::string (&params)[4]) override {
      shown.emplace_back(id, params[0] + "|" + params[1]);
      return 1;
    }
    void Beep(int16_t) override {}
    void PresentHelpTopic(int32_t) override {}
  } presenter;
  SetAlertPresenter(&presenter);
  std::ofstream(PrefsFile(), std::ios::binary | std::ios::trunc) << "damaged 3";
  testing::internal::CaptureStderr();
  Start();
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
  SetAlertPresenter(nullptr);
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].first, kDamagedPreferencesAlertID);
  EXPECT_EQ(presenter.shown[0].second, PrefsFile() + "|" + PrefsFile() + ".damaged.3");
  Handle alert = GetResource(FourCharCode("ALRT"), kDamagedPreferencesAlertID);
  ASSERT_NE(alert, nullptr);
  ASSERT_GE(GetHandleSize(alert), 10);
  const int16_t items = int16_t((uint8_t((*alert)[8]) << 8) | uint8_t((*alert)[9]));
  EXPECT_NE(GetResource(FourCharCode("DITL"), items), nullptr);

  // Under a folder of a long name the alert names both files whole.
  Stop();
  const std::string deep = config.File(std::string(200, 'h')) + "/XMLToOVX";
  std::filesystem::create_directories(deep);
  ::setenv("XDG_CONFIG_HOME", config.File(std::string(200, 'h')).c_str(), 1);
  const std::string file = deep + "/XMLToOVX Preferences.ovp";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged";
  SetAlertPresenter(&presenter);
  Start();
  SetAlertPresenter(nullptr);
  ASSERT_EQ(presenter.shown.size(), 2u);
  EXPECT_EQ(presenter.shown[1].second, file + "|" + file + ".damaged");
}

// The preference folder as a read-only file system has it, through the
// file layer's hook (a chmod does not stop root): nothing can be made in
// it, the lock file beside the preference file first.
struct ReadOnlyFolder : FileFaultHook {
  explicit ReadOnlyFolder(std::string folder) : fFolder(std::move(folder)) { SetFileFaultHook(this); }
  ~ReadOnlyFolder() override { SetFileFaultHook(nullptr); }
  OSErr BeforeWrite(int16_t) override { return noErr; }
  OSErr BeforeFlush(int16_t) override { return noErr; }
  OSErr BeforeMake(const std::string& path) override { return path.rfind(fFolder + "/", 0) == 0 ? wPrErr : noErr; }
  std::string fFolder;
};

struct RecordingPresenter : AlertPresenter {
  std::vector<std::pair<int16_t, std::vector<std::string>>> shown;
  std::vector<FrameState> frameStates;  // the frame's, as each alert was shown
  RecordingPresenter() { SetAlertPresenter(this); }
  ~RecordingPresenter() override { SetAlertPresenter(nullptr); }
  int16_t PresentAlert(int16_t id, const std::string (&params)[4]) override {
    shown.emplace_back(id, std::vector<std::string>(std::begin(params), std::end(params)));
    frameStates.push_back(CurrentDisplay()->GetFrameState());
    return 1;
  }
  void Beep(int16_t) override {}
  void PresentHelpTopic(int32_t) override {}
};

// What a person's quit of `app` said, with a person at the display or
// without one: the texts of the alerts shown (or recorded), the frame's
// state as each was shown, and standard error. The quit ended the program.
struct QuitSaid {
  std::vector<std::vector<std::string>> alerts;
  std::vector<FrameState> frameStates;
  std::string error;
};
QuitSaid QuitAndListen(TAmpliScribeApplication* app, bool display) {
  std::optional<RecordingPresenter> presenter;
  if (display) presenter.emplace();
  ClearRecordedAlerts();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(app->DoMenuCommand(cQuit));
  app->RunPendingCommands();
  QuitSaid said;
  said.error = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(app->IsDone());
  if (presenter) {
    for (const auto& shown : presenter->shown) said.alerts.push_back(shown.second);
    said.frameStates = presenter->frameStates;
  }
  for (const RecordedAlert& alert : GetRecordedAlerts())
    said.alerts.emplace_back(std::begin(alert.params), std::end(alert.params));
  return said;
}

// A read-only preference folder ends the start: the failure says which file
// and folder, the program's entry says it on standard error (and in the
// error alert with a person at the display) and ends with a failed status.
TEST_F(ShellFixture, AReadOnlyPreferenceFolderEndsTheStartSayingWhere) {
  std::filesystem::create_directories(PrefsFolder());
  ReadOnlyFolder readOnly(PrefsFolder());
  const std::string where =
      "the preference file " + PrefsFile() + " could not be opened: its folder " + PrefsFolder() + " is read-only";
  try {
    Start();
    ADD_FAILURE() << "started";
  } catch (const CStartupFailure& failure) {
    EXPECT_EQ(failure.GetError(), wPrErr);
    EXPECT_EQ(failure.GetWhere(), where);
  }
  EXPECT_EQ(gApplication, nullptr);

  testing::internal::CaptureStderr();
  EXPECT_EQ(ApplicationMain(), kFailedRunStatus);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "OVXToXML: could not start (error -44): " + where + "\n");
  EXPECT_FALSE(std::filesystem::exists(PrefsFile()));

  RecordingPresenter presenter;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ApplicationMain(), kFailedRunStatus);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].first, kStartupFailedAlertID);
  EXPECT_EQ(presenter.shown[0].second, (std::vector<std::string>{"-44", "T" + where.substr(1) + ".", "", ""}));

  // Under a folder of a long name the alert says where whole.
  const std::string root = config.File(std::string(200, 'h'));
  std::filesystem::create_directories(root + "/XMLToOVX");
  ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  ReadOnlyFolder deepReadOnly(root + "/XMLToOVX");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ApplicationMain(), kFailedRunStatus);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(presenter.shown.size(), 2u);
  EXPECT_EQ(presenter.shown[1].second[1], "The preference file " + root + "/XMLToOVX/XMLToOVX Preferences.ovp could "
                                          "not be opened: its folder " + root + "/XMLToOVX is read-only.");
}

// A preference file the start may not open for want of permission names
// what refused, as the modes bind a user who is not root: the file itself
// when it was made read-only in a folder that may be written, its folder
// when that may not be written (nothing made in it yet).
TEST_F(ShellFixture, APreferenceFileThatMayNotBeWrittenNamesWhatRefused) {
  const std::string opened = "the preference file " + PrefsFile() + " could not be opened: ";
  const struct {
    bool fileReadOnly;
    std::string where;
  } cases[] = {
      {true, opened + "the file may not be written (permission denied)"},
      {false, opened + "its folder " + PrefsFolder() + " may not be written (permission denied)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileReadOnly);
    std::filesystem::remove_all(PrefsFolder());
    std::filesystem::create_directories(PrefsFolder());
    if (c.fileReadOnly) {
      Start();  // makes the file
      Stop();
      ASSERT_TRUE(std::filesystem::exists(PrefsFile()));
    }
    const std::string refusing = c.fileReadOnly ? PrefsFile() : PrefsFolder();
    ASSERT_EQ(::chmod(refusing.c_str(), c.fileReadOnly ? 0444 : 0555), 0);
    {
      OwnerModes modes;
      try {
        Start();
        ADD_FAILURE() << "started";
      } catch (const CStartupFailure& failure) {
        EXPECT_EQ(failure.GetError(), permErr);
        EXPECT_EQ(failure.GetWhere(), c.where);
      }
      EXPECT_EQ(gApplication, nullptr);
      testing::internal::CaptureStderr();
      EXPECT_EQ(ApplicationMain(), kFailedRunStatus);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "OVXToXML: could not start (error -54): " + c.where + "\n");
    }
    ASSERT_EQ(::chmod(refusing.c_str(), c.fileReadOnly ? 0644 : 0755), 0);
  }
}

// The preference file written at quit (the archive closed, so no longer
// open) in a folder that became read-only: the old file is kept whole, and
// the program says so, in the error alert with a person at the display and
// on standard error without one, and quits all the same.
TEST_F(ShellFixture, APreferenceFileNotWrittenAtQuitIsKeptAndSaidSo) {
  const std::string words = "The settings could not be saved in the preference file, which is kept as it was.";
  for (const bool display : {false, true}) {
    SCOPED_TRACE(display);
    Start();
    app->OpenStartupDocuments();
    ASSERT_EQ(Resource(FourCharCode("DBop"), 1000), std::vector<uint8_t>{'1'});
    const std::vector<char> before = FileBytes(PrefsFile());
    {
      ReadOnlyFolder readOnly(PrefsFolder());
      const QuitSaid said = QuitAndListen(app, display);
      EXPECT_EQ(said.alerts, (std::vector<std::vector<std::string>>{{"-44", words, "complete the operation", ""}}));
      EXPECT_EQ(said.error, display ? "" : "OVXToXML: could not complete the operation (error -44): " + words + "\n");
    }
    EXPECT_EQ(FileBytes(PrefsFile()), before);
    Stop();
  }
}

// The frame window's settings file, written as the quit ends the program
// (here by a writer of the file alone): in a folder that became read-only
// the old file is kept whole, and the program says so as it says it of the
// preference file, the alert in the frame brought forward from hidden (a
// client's quit of the program it started) and hidden again after;
// written, it holds the new place and nothing is said.
TEST_F(ShellFixture, TheFrameSettingsFileNotWrittenAtQuitIsKeptAndSaidSo) {
  const std::string words = "The window's place and size could not be saved in its settings file, which is kept as it was.";
  const std::string folder = PrefsRoot() + "/Ampliscribe", path = folder + "/OVXToXML.INI";
  std::filesystem::create_directories(folder);
  const std::string kept = "[FRAME]\nleft=7\n";
  std::ofstream(path) << kept;
  const struct {
    bool readOnly, display;
  } cases[] = {{true, false}, {true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readOnly << c.display);
    Start();
    IniFile ini(path);
    ini.SetInt("FRAME", "left", 20);
    int writes = 0;
    SetFrameSettingsWriter([&] { return ++writes, ini.Save(); });
    std::optional<ReadOnlyFolder> readOnly;
    if (c.readOnly) readOnly.emplace(folder);
    CurrentDisplay()->SetFrameState(FrameState::kHidden);
    const QuitSaid said = QuitAndListen(app, c.display);
    readOnly.reset();
    EXPECT_EQ(CurrentDisplay()->GetFrameState(), FrameState::kHidden);
    EXPECT_EQ(writes, 1);
    const std::vector<char> now = FileBytes(path);
    if (c.readOnly) {
      EXPECT_EQ(said.alerts, (std::vector<std::vector<std::string>>{{"-44", words, "complete the operation", ""}}));
      EXPECT_EQ(said.error, c.display ? "" : "OVXToXML: could not complete the operation (error -44): " + words + "\n");
      EXPECT_EQ(said.frameStates, c.display ? std::vector<FrameState>{FrameState::kNormal} : std::vector<FrameState>{});
      EXPECT_EQ(std::string(now.begin(), now.end()), kept);
    } else {
      EXPECT_TRUE(said.alerts.empty());
      EXPECT_EQ(said.error, "");
      EXPECT_EQ(std::string(now.begin(), now.end()), "[FRAME]\nleft=20\n");
    }
    Stop();
  }
}

TEST_F(ShellFixture, TheCacheBudgetFollowsTheFreeHeap) {
  const struct {
    int32_t freeBytes;
    int32_t budget;
  } cases[] = {{1024 * 1024, 524288},
               {4 * 1024 * 1024, 1048576},
               {0, 524288},
               {1 << 30, 1 << 28},
               {INT32_MAX, INT32_MAX / 4}};
  for (const auto& c : cases) {
    SetFreeMemFigure(c.freeBytes);
    Start();
    EXPECT_EQ(CNeoCache::FCacheSize, c.budget) << c.freeBytes;
    Stop();
  }
}

// Without a figure set, the program's start-up has the memory checks ask
// for the memory this process can use: a sequence of half a million bases
// (10 MB to import) passes the import's check, and one that needs 64 MB
// more than there is fails it with -108; the cache budget is a quarter of
// that memory (measured just before and just after the start, in 64 bits:
// past 2 GiB free it still grows, up to its bound), so that whatever the
// import takes can be kept.
TEST_F(ShellFixture, StartUpMeasuresTheMemoryTheProcessCanUse) {
  const int64_t before = MeasureUsableBytes();
  Start();
  const int64_t after = MeasureUsableBytes();
  const auto budget = [](int64_t usable) {
    return std::clamp<int64_t>(usable / 4, 524288, CNeoCache::kLargestBudget);
  };
  const auto importCheck = [](int64_t bases) -> OSErr {
    try {
      TDNAPCRDocument::CheckImportMemory(int32_t(std::min<int64_t>(bases, INT32_MAX)));
    } catch (const Failure& failure) {
      return failure.GetError();
    }
    return noErr;
  };
  EXPECT_EQ(importCheck(500000), noErr);
  EXPECT_EQ(importCheck((int64_t(FreeMem()) + (64 << 20)) / 20), memFullErr);
  EXPECT_GE(CNeoCache::FCacheSize, budget(std::min(before, after)));
  EXPECT_LE(CNeoCache::FCacheSize, budget(std::max(before, after)));
}

// An import the program cannot take says in words what failed beside its
// code: a file too large for the memory the program may use (the import's
// memory check, or a file of 2 GiB or more) tells how many bases the
// program can take now; a FIFO is no regular file; a file whose mode
// refuses the user may not be read.
TEST_F(ShellFixture, AnImportThatCannotBeTakenSaysWhyInWords) {
  Start();
  TDocument* made = app->DoMakeDocument(TDNAPCRDocument::kNewCommand, nullptr);
  auto* design = dynamic_cast<TDNAPCRDocument*>(made);
  ASSERT_NE(design, nullptr);
  const std::string big = config.File("big.fasta"), huge = config.File("huge.fasta"), fifo = config.File("fifo.fasta");
  const std::string unreadable = config.File("unreadable.fasta");
  std::ofstream(big) << ">big\n" << std::string(10000, 'A') << "\n";
  std::ofstream(huge) << ">huge\nACGT\n";
  std::filesystem::resize_file(huge, std::uintmax_t(1) << 31);  // sparse
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(unreadable) << ">unreadable\nACGT\n";
  ASSERT_EQ(::chmod(unreadable.c_str(), 0000), 0);
  OwnerModes modes;
  // 10,000 bases need 340,000 bytes; 339,999 take 9,999 bases.
  SetFreeMemFigure(339999);
  const std::string tooLarge = "The file is too large to import: the program can take a sequence of at most 9,999 bases now.";
  const struct {
    std::string path, code, words;
  } cases[] = {
      {big, "-108", tooLarge},
      {huge, "-108", tooLarge},
      {fifo, "-1302", "The file cannot be imported: it is a device, FIFO or socket, not a regular file."},
      {unreadable, "-54", "The file cannot be imported: it may not be read (permission denied)."},
  };
  for (const auto& c : cases) {
    ClearRecordedAlerts();
    const FSSpec spec = MakeFSSpec(c.path);
    AliasHandle alias = nullptr;
    ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
    EXPECT_EQ(design->ImportSequenceFile(alias), OSErr(std::stoi(c.code))) << c.path;
    DisposeHandle(alias);
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.path;
    EXPECT_EQ(GetRecordedAlerts()[0].id, kErrorAlertID) << c.path;
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], c.code) << c.path;
    EXPECT_EQ(GetRecordedAlerts()[0].params[1], c.words) << c.path;
    EXPECT_TRUE(design->IsSequenceEmpty()) << c.path;
  }
  design->CloseAndFree();
}

TEST_F(ShellFixture, TheDatabasesObjectsReadTheDeskScrapOfTheDrawnManagers) {
  CNeoPersistMA stored;
  stored.fID = 42;
  Handle record = nullptr;
  int32_t offset = 0;
  stored.writeScrap(record, offset, 0);
  Start();
  ASSERT_EQ(ZeroScrap(), noErr);
  ASSERT_EQ(PutScrap(GetHandleSize(record), FourCharCode("OBJ "), *record), noErr);
  DisposeHandle(record);
  CNeoPersistMA pasted;
  Handle fromScrap = nullptr;
  offset = 0;
  pasted.readScrap(FourCharCode("OBJ "), fromScrap, offset);
  ASSERT_NE(fromScrap, nullptr);
  EXPECT_EQ(pasted.fID, 42);
  DisposeHandle(fromScrap);
}

TEST_F(ShellFixture, TheOwnerNameIsCutTo18CharactersOrIsUser) {
  const struct {
    const char* owner;
    const char* user;
  } cases[] = {{"", "user"},
               {"Ada Lovelace", "Ada Lovelace"},
               {"Maximilian Mustermann", "Maximilian Musterm"},
               {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR"}};
  for (const auto& c : cases) {
    Str255 owner;
    PStrFromBytes(owner, c.owner);
    std::vector<uint8_t> bytes(owner, owner + owner[0] + 1);
    RegisterBuiltInResource(FourCharCode("STR "), kOwnerNameStringID, "", bytes);
    Start();
    EXPECT_EQ(PStrToString(gUserName), c.user);
    Stop();
  }
}

TEST_F(ShellFixture, ControlLettersReachMenusAndTrainingWheelsHasNoItem) {
  Start();
  struct TSelecting : TDocument {
    int selected = 0;
    void DoSetupMenus() override {
      TDocument::DoSetupMenus();
      Enable(cSelectAll, true);
    }
    bool DoMenuCommand(CommandNumber command) override {
      if (command == cSelectAll) return ++selected, true;
      return TDocument::DoMenuCommand(command);
    }
  };
  auto* doc = new TSelecting;
  auto* window = new TWindow;
  window->IWindow(doc, "Doc", {});
  window->Open();
  EventRecord ctrlA{keyDown, 1, 0, {}, cmdKey};
  app->FilterKeyEvent(ctrlA);
  EXPECT_EQ(ctrlA.message & charCodeMask, 97u);
  PostEventRecord(EventRecord{keyDown, 1, 0, {}, cmdKey});
  PostEventRecord(EventRecord{keyDown, 1, 0, {}, 0});  // no command key: stays character 1
  app->RunUntilIdle();
  EXPECT_EQ(doc->selected, 1);

  // With no event waiting the loop lets the request threads run.
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  app->RunUntilIdle();
  SetYieldHook({});
  EXPECT_GT(yields, 0);

  app->ShowHelpTopic(12);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kHelpAlertID);

  EXPECT_FALSE(app->GetMenuBar().HasItem(kTrainingWheelsCommand));
  EXPECT_TRUE(app->HandleMenuCommand(kTrainingWheelsCommand));
  EXPECT_EQ(gTrainingWheels, 1);
  app->HandleMenuCommand(kTrainingWheelsCommand);
  EXPECT_EQ(gTrainingWheels, 0);
}

TEST_F(ShellFixture, BatchSnapshotsNeverTouchTheFile) {
  Start();
  gPreferenceDocument->SetASPExtra(21);
  auto* batch = new TBatchPreferenceDocument;
  batch->IBatchPreferenceDocument(nullptr);
  EXPECT_EQ(gPreferenceDocument->GetASPExtra(), 21);
  EXPECT_EQ(batch->GetASPExtra(), 21);
  EXPECT_EQ(batch->GetPenalty(kPrefDNAPCR), nullptr);
  auto before = std::filesystem::last_write_time(PrefsFile());
  std::vector<uint8_t> dppp = Resource(FourCharCode("DPPP"), 1000);
  CPCRParamRecord r;
  r.CopyFrom(*batch->GetDNAPCRParams());
  r.fMinPrimerLength = 33;
  batch->SetDNAPCRParams(r);
  EXPECT_EQ(batch->GetDNAPCRParams()->fMinPrimerLength, 33);
  EXPECT_NE(gPreferenceDocument->GetDNAPCRParams()->fMinPrimerLength, 33);
  EXPECT_EQ(Resource(FourCharCode("DPPP"), 1000), dppp);
  EXPECT_EQ(std::filesystem::last_write_time(PrefsFile()), before);
  delete batch;
  EXPECT_NE(gPreferenceDocument, nullptr);
}

TEST_F(ShellFixture, HiddenColumnsAreKeptOnceEach) {
  Start();
  Str255 tm, length;
  PStrFromBytes(tm, "Tm");
  PStrFromBytes(length, "Length");
  TOVPreferenceDocument::SetColumnShown(tm, false, 1);
  TOVPreferenceDocument::SetColumnShown(tm, false, 1);
  std::string name = "?";
  EXPECT_EQ(Strings(Resource(kSTRL, 27001, &name)), std::vector<std::string>{"Tm"});
  EXPECT_EQ(name, "");
  Str255 lower;
  PStrFromBytes(lower, "tm");
  EXPECT_FALSE(TOVPreferenceDocument::IsColumnShown(lower, 1));  // case ignored
  TOVPreferenceDocument::SetColumnShown(length, true, 1);        // not hidden: nothing
  EXPECT_EQ(Strings(Resource(kSTRL, 27001)), std::vector<std::string>{"Tm"});
  TOVPreferenceDocument::SetColumnShown(lower, true, 1);
  EXPECT_TRUE(Strings(Resource(kSTRL, 27001)).empty());
}

}  // namespace

namespace {

// Holds the archive as another copy of the program does while it has it
// open for writing: the database's writer byte, through an opening of its
// own (such locks bind openings of one process too).
class WriterByteHeld {
 public:
  explicit WriterByteHeld(const std::string& path) {
    const FSSpec spec = MakeFSSpec(path);
    EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &fRef), noErr);
    EXPECT_EQ(FSLockRange(fRef, CNeoFileStream::kWriterLockAt, 1, FileLockKind::kExclusive), noErr);
  }
  ~WriterByteHeld() { FSClose(fRef); }
  WriterByteHeld(const WriterByteHeld&) = delete;
  WriterByteHeld& operator=(const WriterByteHeld&) = delete;

 private:
  int16_t fRef = 0;
};

}  // namespace

// An archive that the loop's first pass cannot open ends the start as a
// failed start: standard error says what failed and where (the archive and
// why), the one alert is the start-up's, in the frame brought forward from
// hidden (and hidden again), the program's entry answers the failed status,
// and the archive is left byte for byte as it was. The modes bind as they
// bind a user who is not root (OwnerModes).
TEST_F(ShellFixture, AnArchiveThatCannotBeOpenedEndsTheStartSayingWhere) {
  const std::string archive = PrefsFolder() + "/REZezazad.pcr";
  const std::string opened = "the archive " + archive + " could not be opened: ";
  enum class Damage { kRandomBytes, kFolder, kReadOnly, kUnreadable, kReadOnlyFolder, kHeld };
  const struct {
    Damage damage;
    OSErr error;
    std::string why;
  } cases[] = {
      {Damage::kRandomBytes, kAssertionFailed, "it is not an archive, or it is damaged"},
      {Damage::kFolder, fnfErr, "a folder stands in its place"},
      {Damage::kReadOnly, permErr, "the file may not be written (permission denied)"},
      {Damage::kUnreadable, permErr, "the file may not be read (permission denied)"},
      {Damage::kReadOnlyFolder, permErr, "its folder " + PrefsFolder() + " may not be written (permission denied)"},
      {Damage::kHeld, opWrErr, "another copy of the program holds it, from another session or display"},
  };
  for (const bool display : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << int(c.damage) << (display ? " at the display" : " headless"));
      // A first start makes the preference file and the archive, and its
      // quit closes the archive (the preference file says it is closed).
      std::filesystem::remove_all(PrefsFolder());
      Start();
      app->OpenStartupDocuments();
      ASSERT_NE(gDatabaseDocument, nullptr);
      ASSERT_TRUE(app->DoMenuCommand(cQuit));
      app->RunPendingCommands();
      ASSERT_TRUE(app->IsDone());
      Stop();
      ASSERT_EQ(Resource(FourCharCode("DBop"), 1000), std::vector<uint8_t>{'0'});
      ASSERT_TRUE(std::filesystem::is_regular_file(archive));
      std::optional<WriterByteHeld> held;
      std::optional<OwnerModes> modes;
      switch (c.damage) {
        case Damage::kRandomBytes: {
          std::mt19937 random(85);
          std::ofstream out(archive, std::ios::binary | std::ios::trunc);
          for (int i = 0; i < 4096; ++i) out.put(char(random() & 0xFF));
          break;
        }
        case Damage::kFolder:
          std::filesystem::remove(archive);
          std::filesystem::create_directories(archive + "/kept");
          break;
        case Damage::kReadOnly: ASSERT_EQ(::chmod(archive.c_str(), 0444), 0); break;
        case Damage::kUnreadable: ASSERT_EQ(::chmod(archive.c_str(), 0000), 0); break;
        case Damage::kReadOnlyFolder: ASSERT_EQ(::chmod(PrefsFolder().c_str(), 0555), 0); break;
        case Damage::kHeld: held.emplace(archive); break;
      }
      modes.emplace();
      const std::vector<char> before = c.damage == Damage::kFolder ? std::vector<char>() : FileBytes(archive);

      std::optional<RecordingPresenter> presenter;
      if (display) presenter.emplace();
      ClearRecordedAlerts();
      // The entry's hiding of the frame before the loop, as the program's
      // entry hides it.
      SetHideMainWindowProc([] { CurrentDisplay()->SetFrameState(FrameState::kHidden); });
      testing::internal::CaptureStderr();
      EXPECT_EQ(ApplicationMain(), kFailedRunStatus);
      const std::string said = testing::internal::GetCapturedStderr();
      const std::string where = opened + c.why;
      EXPECT_EQ(said, "OVXToXML: could not start (error " + std::to_string(c.error) + "): " + where + "\n");
      // One alert, the start-up's, with the same words.
      const std::vector<std::string> alert{std::to_string(c.error), "T" + where.substr(1) + ".", "", ""};
      if (presenter) {
        ASSERT_EQ(presenter->shown.size(), 1u);
        EXPECT_EQ(presenter->shown[0].first, kStartupFailedAlertID);
        EXPECT_EQ(presenter->shown[0].second, alert);
        EXPECT_EQ(presenter->frameStates, std::vector<FrameState>{FrameState::kNormal});
      } else {
        ASSERT_EQ(GetRecordedAlerts().size(), 1u);
        const RecordedAlert& recorded = GetRecordedAlerts()[0];
        EXPECT_EQ(recorded.id, kStartupFailedAlertID);
        EXPECT_EQ(std::vector<std::string>(std::begin(recorded.params), std::end(recorded.params)), alert);
      }
      EXPECT_EQ(CurrentDisplay()->GetFrameState(), FrameState::kHidden);
      EXPECT_EQ(gApplication, nullptr);
      modes.reset();
      held.reset();
      if (c.damage == Damage::kFolder) {
        EXPECT_TRUE(std::filesystem::is_directory(archive + "/kept"));
      } else {
        EXPECT_EQ(FileBytes(archive), before);
      }
      EXPECT_FALSE(std::filesystem::exists(PrefsFolder() + "/REZezazad.bak.tmp"));
      ::chmod(PrefsFolder().c_str(), 0755);
      if (c.damage != Damage::kFolder) ::chmod(archive.c_str(), 0644);
    }
  }
}

namespace {

// Every file under `folder` with its bytes, by path inside it.
std::map<std::string, std::vector<char>> FolderBytes(const std::string& folder) {
  std::map<std::string, std::vector<char>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[std::filesystem::relative(entry.path(), folder).string()] = FileBytes(entry.path());
  return files;
}

// A DNA PCR design of a sequence named `name`, saved into the program's
// archive as a batch saves its members (no dialog), then closed.
void SaveDesign(const std::string& name) {
  std::unique_ptr<TDocument> made(MakeDocumentForCommand(10001, nullptr));
  auto* design = dynamic_cast<TDNAPCRDocument*>(made.get());
  ASSERT_NE(design, nullptr);
  CMemoryDataSource source(name, "ACGTTGCAAGCTTAGGCCTAACGTTGCAAGCTTAGGCCTA");
  Str255 title;
  source.GetSequenceName(title);
  design->LoadFromDataSource(source, title);
  ASSERT_TRUE(design->SaveToArchive(kRecordForBatch));
  made.reset();
  gApplication->RunPendingCommands();
}

}  // namespace

// A home folder copied (cp -a) after a run: the copy's start opens, saves
// into and backs up the archive beside its own preference file, though the
// preference file it copied names the first home's archive and backup; the
// first home's files stay byte for byte as they were, and the copy's
// preference file names the copy's archive and backup from then on.
TEST_F(ShellFixture, ACopiedHomeOpensAndBacksUpItsOwnArchive) {
  Start();
  app->OpenStartupDocuments();
  SaveDesign("first");
  ASSERT_TRUE(app->DoMenuCommand(cQuit));
  app->RunPendingCommands();
  Stop();
  const std::string copy = config.File("copy");
  std::filesystem::copy(PrefsRoot(), copy, std::filesystem::copy_options::recursive);
  const auto before = FolderBytes(PrefsRoot());
  ASSERT_TRUE(before.count("XMLToOVX/REZezazad.pcr") && before.count("XMLToOVX/REZezazad.bak"));

  ::setenv("XDG_CONFIG_HOME", copy.c_str(), 1);
  const std::string copied = copy + "/XMLToOVX/REZezazad.";
  Start();
  app->OpenStartupDocuments();
  ASSERT_NE(gDatabaseDocument, nullptr);
  EXPECT_EQ(gDatabaseDocument->GetArchiveSpec().path, copied + "pcr");
  SaveDesign("second");
  ASSERT_TRUE(app->DoMenuCommand(cQuit));
  app->RunPendingCommands();
  Stop();
  EXPECT_TRUE(FolderBytes(PrefsRoot()) == before) << "the first home's files changed";

  // The copy's archive holds both designs; its aliases name its own files.
  Start();
  app->OpenStartupDocuments();
  ASSERT_NE(gDatabaseDocument, nullptr);
  std::vector<std::string> names;
  Str255 name;
  for (int32_t row = 1; row <= gDatabaseDocument->CountDocuments(); ++row) {
    gDatabaseDocument->GetRowDocumentName(row, name);
    names.push_back(PStrToString(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first Primers Batch", "second Primers Batch"}));
  for (const auto& [current, extension] : {std::pair{true, "pcr"}, std::pair{false, "bak"}}) {
    std::string path;
    EXPECT_EQ(GetAliasPath(gPreferenceDocument->GetDatabaseAlias(current), &path), noErr);
    EXPECT_EQ(path, copied + extension);
  }
  Stop();
  ::setenv("XDG_CONFIG_HOME", PrefsRoot().c_str(), 1);
}
