#include "converter/documents/AmpliScribeApplication.h"

#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/ApplicationArchiveHost.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/NeoDoc.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/Lists.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/TFile.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"

#include <map>

AEAddressDesc gTargetAddress;
uint8_t gServerChosen = 0;
int16_t gLastDocumentKind = kFirstDocumentKindCommand;
int16_t gDuplicateNameCount = 2;
uint8_t gTrainingWheels = 0;
TDocument* gSchedulerDocument = nullptr;
TList* gImportFiles = nullptr;
Str255 gOrderTitle = {0};

namespace {

constexpr OSType kCreator = FourCharCode("PCR ");

std::map<CommandNumber, DocumentMaker>& Makers() {
  static std::map<CommandNumber, DocumentMaker> makers;
  return makers;
}

std::map<std::string, ClassInfo>& OfferedViewClasses() {
  static std::map<std::string, ClassInfo> offered;
  return offered;
}

std::function<void()>& HideMainWindowProc() {
  static std::function<void()> proc;
  return proc;
}

std::vector<uint8_t> StringList(const std::vector<std::string>& strings) { return MakeStringList(strings); }

// The program's own resources that these steps ask for.
void RegisterShellResources() {
  constexpr ResType kSTRL = FourCharCode("STR#");
  RegisterBuiltInResource(kSTRL, kPreferenceFileNameListID, "", StringList({"XMLToOVX Preferences.ovp"}));
  // The find dialog's first lists: common feature names and the sites of
  // the commonest restriction enzymes.
  RegisterBuiltInResource(kSTRL, kFindNamesListID, "names", StringList({"Target", "Exon", "Intron", "Promoter"}));
  RegisterBuiltInResource(kSTRL, kFindSequencesListID, "sequences",
                          StringList({"GAATTC", "GGATCC", "AAGCTT", "CTGCAG"}));
  RegisterBuiltInResource(kSTRL, 130, "", StringList({"The program could not start."}));
}

}  // namespace

void RegisterDocumentMaker(CommandNumber command, DocumentMaker maker) { Makers()[command] = std::move(maker); }

bool HasDocumentMaker(CommandNumber command) { return Makers().count(command) != 0; }

void SetHideMainWindowProc(std::function<void()> proc) { HideMainWindowProc() = std::move(proc); }

void ProvideViewClass(const ClassInfo& info) { OfferedViewClasses()[info.name] = info; }

const std::vector<std::string>& GetStartupViewClassOrder() {
  // TNestedPCRPPInfoWindow is installed a second time after
  // TNestedPCRPPInfoView, which changes nothing.
  static const std::vector<std::string> order = {
      "TSequenceView", "TMultiplexSequenceView", "TSeqMarginControl", "TDNAEditor", "TFeaturePanel", "TKTWIcon",
      "TToolButton", "TToolsWindow", "TPrimerPairsView", "TPrimerPairsHeaderView", "TPrimerPairsHeaderHeader",
      "TPrimerPairsGridView", "TTaskHeaderView", "TTaskGridView", "TPrimerPairInfoView", "TNestedPCRPPInfoWindow",
      "TSequencingPInfoWindow", "TSeqNameEditText", "TCustomListView", "TCustomizeView", "TResultsView",
      "TProtocolView", "TSequencingPrimerProtocolView", "TCycleSequencingProtocolView", "TFindDialogView",
      "TTargetDialogView", "TFindAndExcludeDialog", "TExcludeListView", "TBatchView", "TDocListHeaderView",
      "TDocListView", "TNotebookView", "TFloatNumberText2", "TReportNumberText", "TFloatTEView", "TDateEditText",
      "TDateStaticText", "TDocDBHeaderView", "TDocDBGridView", "TDocDBDialogView", "TDBSaveView",
      "TResultsHeaderView", "TResultsGridView", "TResultsDialogView", "TResultsDocumentView", "TAttachPICTView",
      "TAttachedPicture", "TTaqManResultsView", "TTaqManPPInfoView", "TTaqManMGBPPInfoView", "TPPInfoWindow",
      "TTaqManPPInfoWindow", "TTaqManMGBPPInfoWindow", "TInterimResultsWindow", "TNestedPCRPPInfoView",
      "TNestedPCRPPInfoWindow", "TNestedPCRResultsView", "TSequencingPrimerResultsView", "TSequencingPInfoView",
      "TMultiInfoHeaderView", "TMultiInfoGridView", "TMultiplexInfoView", "TMultiplexInfoWindow",
      "TMultiResultsView", "TMultiResultsList", "TSecondaryStructureView", "TSecondaryStructureWindow",
      "THelpButton", "TMemMonitorView"};
  return order;
}

void MakeUserName(ConstStr255Param owner, StringPtr userName) {
  if (owner[0] == 0) {
    PStrFromBytes(userName, "user");
    return;
  }
  PStrCopy(userName, owner);
  if (userName[0] > kMaxUserNameLength) userName[0] = kMaxUserNameLength;
}

// ---- the application ------------------------------------------------------------

TAmpliScribeApplication::TAmpliScribeApplication() : CNeoAppMA(kCreator, kCreator) { RegisterShellResources(); }

TAmpliScribeApplication::~TAmpliScribeApplication() {
  // Documents still open go with the application.
  while (GetDocumentCount() > 0) DocumentAt(GetDocumentCount())->Free();
  if (gImportFiles) {
    delete gImportFiles;
    gImportFiles = nullptr;
  }
  delete gFloatingWndMgr;
  gFloatingWndMgr = nullptr;
  delete gStockSolutions;
  gStockSolutions = nullptr;
  gDatabaseDocument = nullptr;
  gSchedulerDocument = nullptr;
  AEDisposeDesc(&gTargetAddress);
}

void TAmpliScribeApplication::Step(const char* name, const std::function<void()>& run) {
  run();
  fStartupLog.emplace_back(name);
}

void TAmpliScribeApplication::Waiting(const char* name) { fStartupLog.push_back(std::string("-") + name); }

void TAmpliScribeApplication::InstallViewClass(const std::string& name) {
  auto it = OfferedViewClasses().find(name);
  if (it == OfferedViewClasses().end()) {
    Waiting(name.c_str());
    return;
  }
  RegisterClass(it->second);
  fStartupLog.push_back(name);
}

void TAmpliScribeApplication::IAmpliScribeApplication() {
  // 1. The two switches of the original framework (window kind 48 built as
  //    39, its highlighting routine off) have no use here.
  Step("FCacheSize", [] { CNeoCache::initCacheSize(); });
  Step("gStockSolutions", [] {
    delete gStockSolutions;
    gStockSolutions = new CStockSolutions;
    gPreferenceDocument = nullptr;
  });
  for (const char* name : {"TOVWindow", "TUnsavableWindow", "TNoteBookWindow", "TFloatNumberText"}) InstallViewClass(name);
  Waiting("Register3DControlClasses");
  Waiting("RegisterPreferenceViews");
  for (const char* name : {"TValidatedNumberText", "TDNAEditText"}) InstallViewClass(name);
  Step("OpenPreferenceFile", [this] {
    OpenPreferenceFile();
    if (!gPreferenceDocument) return;
    int16_t saved = gPreferenceDocument->BeginResourceAccess();
    Handle names = Get1Resource(FourCharCode("STR#"), kFindNamesListID);
    if (names) ReleaseResource(names);
    gPreferenceDocument->EndResourceAccess(saved);
    if (!names) gPreferenceDocument->InstallFindLists();
  });
  Step("globals", [] {
    AEDisposeDesc(&gTargetAddress);
    FailOSErr(AECreateCurrentProcessAddress(&gTargetAddress));
    gEngineTimeSlice = 10;
    // The document kinds' untitled counters start at 1 with their own
    // definitions (the archive exchange's documents set them).
    gDuplicateNameCount = 2;
    gLastDocumentKind = kFirstDocumentKindCommand;
  });
  Step("gUserName", [] {
    gOrderTitle[0] = 0;
    Str255 owner;
    GetStringText(owner, kOwnerNameStringID);
    MakeUserName(owner, gUserName);
  });
  Step("flags", [] {
    gServerChosen = 0;
    gTrainingWheels = 0;
    gDatabaseDocument = nullptr;
  });
  Step("gFloatingWndMgr", [] {
    if (!gFloatingWndMgr) gFloatingWndMgr = new TFloatingWndMgr;
    RegisterClass<TQVFloatWindow>();
    RegisterClass<TFloatingView>();
  });
  Waiting("RegisterASPViewClasses");
  Waiting("RegisterMapViewClasses");
  Waiting("InitTraceFileTypes");
  // The residue weight tables are the model's constant tables: nothing to
  // fill.
  for (const std::string& name : GetStartupViewClassOrder()) InstallViewClass(name);
  Waiting("CreateSearchSummaryWindows");
  Waiting("RegisterFeatureFloatingWindows");
  Waiting("RegisterMouserScrollBarClass");
  Waiting("CreateSharedFloatTEView");
  Waiting("text document font");
  Waiting("RegisterSelectionViewClasses");
  Waiting("information and secondary-structure windows");
  Waiting("primer test view classes");
  Step("gImportFiles", [] {
    delete gImportFiles;
    gImportFiles = new TList;
  });
  Step("RegisterArchiveSchema", [] { RegisterArchiveSchema(); });
  Step("document kinds", [] {
    // The kinds' makers, the file-type table and the database documents'
    // host (one for the program's life).
    static TApplicationArchiveHost host;
    gArchiveHost = &host;
    gDatabaseHost = &host;
    InstallFileTypeTable();
    RegisterDocumentKinds();
  });
  Step("idle frequency", [this] { SetIdleFreq(1); });
  BuildMenus();
}

void TAmpliScribeApplication::BuildMenus() {
  TMenuBar& bar = GetMenuBar();
  bar.Clear();
  Menu file;
  file.menuID = 2;
  file.title = "File";
  file.items = {{cNew, "New", 'n'},        {cOpen, "Open\xC9", 'o'}, {cClose, "Close", 'w'},
                {cSave, "Save", 's'},      {cNoCommand, "-"},        {cPageSetup, "Page Setup\xC9"},
                {cPrint, "Print\xC9", 'p'}, {cNoCommand, "-"},        {cQuit, "Exit", 'q'}};
  Menu edit;
  edit.menuID = 3;
  edit.title = "Edit";
  edit.items = {{cUndo, "Undo", 'z'},  {cNoCommand, "-"},       {cCut, "Cut", 'x'},
                {cCopy, "Copy", 'c'},  {cPaste, "Paste", 'v'},  {cClear, "Clear"},
                {cSelectAll, "Select All", 'a'}, {cNoCommand, "-"}, {kTrainingWheelsCommand, "Training Wheels"}};
  bar.AddMenu(file);
  bar.AddMenu(edit);
}

void TAmpliScribeApplication::OpenPreferenceFile() {
  if (gPreferenceDocument) return;
  Str255 name;
  GetIndString(name, kPreferenceFileNameListID, 1);
  if (name[0] == 0) RaiseFailure(resNotFound);
  FSSpec preferences;
  FailOSErr(FindFolder(kPreferencesFolderType, true, &preferences));
  TFile* file = DoMakeFile(kPreferenceFileType);
  try {
    FSSpec folder;
    FSMakeFSSpec(preferences.path + "/" + kPreferenceFolderName, &folder);
    bool isDirectory = false;
    OSErr err = FSpGetCatInfo(&folder, &isDirectory);
    if (err == fnfErr) {
      if (FSpDirCreate(&folder) != noErr) folder = preferences;
    } else if (err != noErr || !isDirectory) {
      folder = preferences;
    }
    FSSpec spec;
    bool exists = FSMakeFSSpec(folder.path + "/" + PStrToString(name), &spec) == noErr;
    if (exists) {
      int16_t ref = HOpenResFile(folder, name, fsRdWrPerm);
      if (ref == -1 && ResError() != noErr) {
        // Not a resource file: kept aside under ".damaged" (the user's
        // settings are not lost without a trace), and a new one is made.
        FSSpec aside;
        FSMakeFSSpec(spec.path + ".damaged", &aside);
        if (FSpReplace(&spec, &aside) != noErr) (void)FSpDelete(&spec);
        exists = false;
      } else if (ref != -1) {
        CloseResFile(ref);
      }
    }
    if (!exists) {
      if (name[0] > 63) RaiseFailure(bdNamErr);
      (void)FSpDelete(&spec);
      FSpCreateResFile(&spec, GetCreator(), kPreferenceFileType);
      FailOSErr(ResError());
    }
    file->Specify(spec);
  } catch (...) {
    file->Free();
    throw;
  }
  TList files;
  files.InsertLast(file);
  OpenOld(kOpenPreferencesCommand, &files);
}

void TAmpliScribeApplication::OpenStartupDocuments() {
  for (CommandNumber command : {CommandNumber(kNewArchiveCommand), kNewRequestQueueCommand}) {
    if (HasDocumentMaker(command)) OpenNew(command);
  }
  CNeoAppMA::OpenStartupDocuments();
}

void TAmpliScribeApplication::CloseAtQuit() {
  if (gPreferenceDocument) gPreferenceDocument->Close();
  gPreferenceDocument = nullptr;
  CNeoAppMA::CloseAtQuit();
}

bool TAmpliScribeApplication::GetNextEvent(EventMask mask, EventRecord& event) {
  bool got = CNeoAppMA::GetNextEvent(mask, event);
  if (!got) FailOSErr(YieldToAnyThread());
  return got;
}

void TAmpliScribeApplication::FilterKeyEvent(EventRecord& event) {
  bool keyKind = event.what == keyDown || event.what == keyUp || event.what == autoKey;
  uint32_t character = event.message & charCodeMask;
  if (keyKind && (event.modifiers & cmdKey) && character >= 1 && character <= 26)
    event.message = (event.message & ~charCodeMask) | (character + 96);
  CNeoAppMA::FilterKeyEvent(event);
}

bool TAmpliScribeApplication::purgeDocuments(int32_t& bytes) {
  if (bytes != 0 && gDatabaseDocument) gDatabaseDocument->purgeDatabase(bytes);
  return bytes <= 0;
}

TDocument* TAmpliScribeApplication::DoMakeDocument(CommandNumber command, TFile* file) {
  if (command == kNewPreferencesCommand || command == kOpenPreferencesCommand) {
    auto* preferences = new TOVPreferenceDocument;
    try {
      preferences->IOVPreferenceDocument(file);
    } catch (...) {
      preferences->Free();
      throw;
    }
    return preferences;
  }
  auto it = Makers().find(command);
  if (it == Makers().end()) RaiseFailure(paramErr);
  return it->second(command, file);
}

TFile* TAmpliScribeApplication::DoMakeFile(OSType fileType) {
  if (fileType == kPreferenceFileType) return new TFile(fileType, GetCreator());
  return CNeoAppMA::DoMakeFile(fileType);
}

TCommand* TAmpliScribeApplication::MakeQuitCommand(CommandNumber command) {
  auto* quit = new TAmpliScribeQuitCommand;
  quit->IQuitCommand(command, false);
  return quit;
}

bool TAmpliScribeApplication::DoMenuCommand(CommandNumber command) {
  if (command == kTrainingWheelsCommand) {
    gTrainingWheels = gTrainingWheels ? 0 : 1;
    return true;
  }
  return CNeoAppMA::DoMenuCommand(command);
}

void TAmpliScribeApplication::DoSetupMenus() {
  CNeoAppMA::DoSetupMenus();
  EnableCheck(kTrainingWheelsCommand, true, gTrainingWheels != 0);
}

void TAmpliScribeApplication::ShowHelpTopic(int16_t) { Alert(kHelpAlertID); }

// ---- quit ---------------------------------------------------------------------------

namespace {

bool IsOpenDocument(TDocument* document) {
  for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount(); ++i) {
    if (gApplication->DocumentAt(i) == document) return true;
  }
  return false;
}

void RunCloseCommand(TDocument* document, bool askToSave) {
  TCommand* close = document->MakeCloseCommand(cClose);
  FailNIL(close);
  if (close->IsMemberClass(TCloseDocCommand::kClassName)) static_cast<TCloseDocCommand*>(close)->fAskToSave = askToSave;
  gApplication->PerformCommand(close);
}

bool IsWindowOpen(TWindow* window) {
  for (int32_t i = 0; i < gApplication->CountWindows(); ++i) {
    if (gApplication->WindowAt(i) == window) return true;
  }
  return false;
}

}  // namespace

void TAmpliScribeQuitCommand::DoIt() {
  FailNIL(gApplication);
  try {
    // 1. Windows front to back.
    for (;;) {
      TWindow* front = nullptr;
      for (int32_t i = 0; i < gApplication->CountWindows() && !front; ++i) {
        if (gApplication->WindowAt(i)->IsShown()) front = gApplication->WindowAt(i);
      }
      if (!front) break;
      TDocument* document = front->GetDocument();
      if (document && document == gDatabaseDocument) {
        front->HandleMenuCommand(cClose);
      } else if (!document || document->fKeepsOpenWithoutWindows) {
        front->Close();
        continue;
      } else {
        RunCloseCommand(document, !fScripted);
      }
      // A window that would not close is closed alone, so that the walk
      // ends.
      if (IsWindowOpen(front) && front->IsShown()) front->Close();
    }
    // 2. Every remaining document.
    std::vector<TDocument*> documents;
    for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount(); ++i) documents.push_back(gApplication->DocumentAt(i));
    for (TDocument* document : documents) {
      if (IsOpenDocument(document)) RunCloseCommand(document, !fScripted);
    }
    // 3. The class library's quit.
    TQuitCommand::DoIt();
  } catch (const Failure& failure) {
    if (fScripted) throw;
    if (failure.GetError() != userCanceledErr) gApplication->ShowError(failure.GetError(), failure.GetMessage());
    gApplication->SetDone(true);
  }
}

// ---- the entry ----------------------------------------------------------------------

TAmpliScribeApplication* StartAmpliScribeApplication() {
  auto* application = new TAmpliScribeApplication;
  try {
    application->IAmpliScribeApplication();
    application->GetMenuBar().DeleteCommandItem(kTrainingWheelsCommand);
  } catch (...) {
    delete application;
    throw;
  }
  return application;
}

void ApplicationMain() {
  TAmpliScribeApplication* application = nullptr;
  try {
    application = StartAmpliScribeApplication();
    if (HideMainWindowProc()) HideMainWindowProc()();
    application->Run();
  } catch (const Failure& failure) {
    if (failure.GetError() != noErr) {
      int32_t message = failure.GetMessage() ? failure.GetMessage() : kStartupFailedMessage;
      if (gApplication) {
        gApplication->ShowError(failure.GetError(), message);
      } else {
        Str255 number;
        NumToString(failure.GetError(), number);
        ShowAlert(kErrorAlertID, number);
      }
    }
  }
  delete application;
}
