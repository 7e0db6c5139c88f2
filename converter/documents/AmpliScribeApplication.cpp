#include "converter/documents/AmpliScribeApplication.h"

#include "converter/archive/ArchiveRegistration.h"
#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/AboutBox.h"
#include "converter/documents/ApplicationCommands.h"
#include "converter/documents/ApplicationArchiveHost.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/PreferencesDialog.h"
#include "converter/documents/PrimerTestDocument.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/documents/DialogTypeAhead.h"
#include "platform/managers/Controls.h"
#include "platform/managers/Windows.h"
#include "converter/documents/TextDocument.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/MultiFileOpenDialog.h"
#include "converter/import/SequenceImport.h"
#include "converter/import/TraceDocuments.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoPersistMA.h"
#include "converter/objectdb/app/NeoDoc.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/ColorDialog.h"
#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/MenuResources.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/TFile.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayStartup.h"
#include "platform/managers/Dialogs.h"
#include "platform/managers/Scrap.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TargetRecord.h"
#include "platform/classlib/Dialogs.h"
#include "platform/toolbox/FileTypeTable.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>


namespace {

constexpr OSType kCreator = FourCharCode("PCR ");

std::map<std::string, ClassInfo>& OfferedViewClasses() {
  static std::map<std::string, ClassInfo> offered;
  return offered;
}

std::map<std::string, std::function<void()>>& OfferedSteps() {
  static std::map<std::string, std::function<void()>> offered;
  return offered;
}

std::function<void()>& HideMainWindowProc() {
  static std::function<void()> proc;
  return proc;
}

std::function<OSErr()>& FrameSettingsWriter() {
  static std::function<OSErr()> writer;
  return writer;
}

std::function<void()>& FailedStartProc() {
  static std::function<void()> proc;
  return proc;
}

// Before start-up no view class is offered and the main window has no
// hiding step and no settings to write.
const SeamReset kApplicationSeams(kDocumentSeams, [] {
  OfferedViewClasses().clear();
  OfferedSteps().clear();
  HideMainWindowProc() = nullptr;
  FrameSettingsWriter() = nullptr;
  FailedStartProc() = nullptr;
});

// What the start was doing with the preference file when it failed.
enum class PreferenceStep { kOpen, kMoveDamagedAside, kWrite };
std::string PreferenceFileFailure(const FSSpec& file, OSErr error, PreferenceStep step, int8_t permission,
                                  bool sizeLimitRefused);

}  // namespace

void SetHideMainWindowProc(std::function<void()> proc) { HideMainWindowProc() = std::move(proc); }

void SetFrameSettingsWriter(std::function<OSErr()> writer) { FrameSettingsWriter() = std::move(writer); }

void SetFailedStartProc(std::function<void()> proc) { FailedStartProc() = std::move(proc); }

void ProvideViewClass(const ClassInfo& info) { OfferedViewClasses()[info.name] = info; }

void ProvideStartupStep(const std::string& name, std::function<void()> step) { OfferedSteps()[name] = std::move(step); }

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

TAmpliScribeApplication::TAmpliScribeApplication() : CNeoAppMA(kCreator, kCreator) { RegisterProgramResources(); }

TAmpliScribeApplication::~TAmpliScribeApplication() {
  // Documents still open go with the application.
  FreeOpenDocuments(*this);
  if (gImportFiles) {
    // The further entries of the last file a design of one sequence took
    // wait there for the next import; they go with the list.
    EmptyFurtherEntries();
    delete gImportFiles;
    gImportFiles = nullptr;
  }
  // The floating windows live as long as the program.
  if (gFloatingWndMgr) {
    for (int16_t id = 0; id < kFloatingWindowCount; ++id) {
      TWindow* window = gFloatingWndMgr->GetEntry(id).window;
      gFloatingWndMgr->SetEntry(id, nullptr, nullptr);
      if (window) window->Close();
    }
  }
  delete gFloatingWndMgr;
  gFloatingWndMgr = nullptr;
  delete gStockSolutions;
  gStockSolutions = nullptr;
  gDatabaseDocument = nullptr;
  gSchedulerDocument = nullptr;
  SetFileChooser(nullptr);
  AEDisposeDesc(&gTargetAddress);
}

void TAmpliScribeApplication::Step(const char* name, const std::function<void()>& run) {
  try {
    run();
  } catch (const Failure&) {
    // A step that knows better has said what failed and where.
    if (fStartupFailure.empty()) fStartupFailure = std::string("the start-up step ") + name + " failed";
    throw;
  }
  fStartupLog.emplace_back(name);
}

void TAmpliScribeApplication::Waiting(const char* name) { fStartupLog.push_back(std::string("-") + name); }

void TAmpliScribeApplication::OfferedStep(const char* name) {
  auto it = OfferedSteps().find(name);
  if (it == OfferedSteps().end()) return Waiting(name);
  Step(name, it->second);
}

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
  OfferedStep("Register3DControlClasses");
  OfferedStep("RegisterPreferenceViews");
  for (const char* name : {"TValidatedNumberText", "TDNAEditText"}) InstallViewClass(name);
  Step("OpenPreferenceFile", [this] {
    OpenPreferenceFile();
    if (!gPreferenceDocument) return;
    // Said as the opening's failures are, with the file and why.
    PreferenceStep step = PreferenceStep::kOpen;
    const uint32_t sizeLimitRefusals = FileSizeLimitRefusals();
    try {
      int16_t saved = gPreferenceDocument->BeginResourceAccess();
      Handle names = Get1Resource(FourCharCode("STR#"), kFindNamesListID);
      if (names) ReleaseResource(names);
      gPreferenceDocument->EndResourceAccess(saved);
      // A file that is only read (a conversion's) is left as it is: the
      // find dialog's lists matter only to the desktop program, which adds
      // them to a file a conversion made (a folder that may not be written
      // refuses the file replaced whole).
      step = PreferenceStep::kWrite;
      if (!names && gPreferenceDocument->WritesToFile()) gPreferenceDocument->InstallFindLists();
    } catch (const Failure& failure) {
      if (TFile* file = gPreferenceDocument->GetFile())
        fStartupFailure = PreferenceFileFailure(file->GetFileSpec(), failure.GetError(), step, fPreferencePermission,
                                                FileSizeLimitRefusals() != sizeLimitRefusals);
      throw;
    }
  });
  Step("globals", [] {
    AEDisposeDesc(&gTargetAddress);
    FailOSErr(AECreateCurrentProcessAddress(&gTargetAddress));
    // Failed replies to the design requests are shown to the user.
    gReportAppleEventError = [](int32_t command, int16_t error, const std::string& text) {
      if (auto* application = dynamic_cast<TAmpliScribeApplication*>(gApplication))
        application->ReportAppleEventError(command, error, text);
    };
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
  OfferedStep("RegisterASPViewClasses");
  OfferedStep("RegisterMapViewClasses");
  Step("InitTraceFileTypes", [] {
    // The trace-file types: 'NRV1', then 'NRVI'.
    InitTraceFileTypes();
    AddTraceFileType(kNRVIFileType);
  });
  // The residue weight tables are the model's constant tables: nothing to
  // fill.
  for (const std::string& name : GetStartupViewClassOrder()) InstallViewClass(name);
  OfferedStep("CreateSearchSummaryWindows");
  OfferedStep("RegisterFeatureFloatingWindows");
  OfferedStep("RegisterMouserScrollBarClass");
  OfferedStep("CreateSharedFloatTEView");
  Step("text document font", [] {
    ResetDefaultTextStyle();
    gPrimerTestUntitledCount = 1;
    gPrimerTestMGBUntitledCount = 1;
  });
  OfferedStep("RegisterSelectionViewClasses");
  OfferedStep("information and secondary-structure windows");
  OfferedStep("primer test view classes");
  Step("gImportFiles", [] {
    delete gImportFiles;
    gImportFiles = new TList;
  });
  // The sequence import's placeholders, intron lists and temporary
  // documents.
  Step("import classes", [] { RegisterImportClasses(); });
  Step("RegisterArchiveSchema", [] { RegisterArchiveSchema(); });
  Step("document kinds", [this] {
    // The kinds' makers, the file-type table and the database documents'
    // host (one for the program's life).
    static TApplicationArchiveHost host;
    gArchiveHost = &host;
    gDatabaseHost = &host;
    InstallFileTypeTable();
    RegisterDocumentKinds();
    // The application's small commands, made by class name.
    RegisterClass<TStartTrainingWheelsCommand>();
    RegisterClass<TNewDBDocumentCommand>();
    RegisterDocumentCommands();
    // The Apple-event table of the design requests: the queue's events and
    // the answers that travel as events of their own.
    InstallRequestHandlers();
    // Scripts (and the documents' own set-data events) reach the
    // application, its documents and their properties.
    InstallScriptingHandlers(*this);
    InstallApplicationEventTable();
    // Alerts take the program's keys (type-ahead of their buttons).
    SetAlertFilter(&TAmpliScribeApplication::FilterDialogEvent);
    // The documents' file choices go through the application's dialogs.
    SetFileChooser([this](CommandNumber command) {
      std::vector<FSSpec> chosen;
      TList* files = nullptr;
      if (!ChooseFiles(command, files)) return chosen;
      for (ArrayIndex i = 1; i <= files->GetSize(); ++i) chosen.push_back(static_cast<TFile*>(files->At(i))->GetFileSpec());
      files->FreeAll();
      delete files;
      return chosen;
    });
  });
  Step("idle frequency", [this] { SetIdleFreq(1); });
  // The penalty dialog comes from the layer of the preference views; until
  // one installs it "Penalty Scores…" is not offered and the dialog waits.
  if (IsPenaltyDialogInstalled()) {
    fStartupLog.emplace_back("ShowPenaltyDialog");
  } else {
    Waiting("ShowPenaltyDialog");
  }
  BuildMenus();
}


void TAmpliScribeApplication::GetErrorMessageText(int32_t message, StringPtr text) const {
  CNeoAppMA::GetErrorMessageText(message, text);
  std::string filled;
  if (message == kFileTooLargeToImportMessage)
    filled = GroupedDigits(TDNAPCRDocument::ImportableBaseCount());
  else if (message == kDesignCountMessage)
    filled = DesignCountWords(fRefusedDesignCount);
  else
    return;
  std::string words = PStrToString(text);
  const size_t at = words.find("^0");
  if (at != std::string::npos) words.replace(at, 2, filled);
  PStrFromBytes(text, words.substr(0, 255));
}

void TAmpliScribeApplication::ReportAppleEventError(int32_t, int16_t error, const std::string& text) {
  Str255 number;
  NumToString(error, number);
  Str255 message;
  PStrFromBytes(message, text);
  Str255 operation;
  PStrFromBytes(operation, kErrorOperation);
  ShowAlert(kErrorAlertID, number, message, operation);
}

void TAmpliScribeApplication::BuildMenus() {
  // The bar's menus as resources/menus.rtext describes them.
  constexpr int16_t kMenuBarID = 128;
  TMenuBar& bar = GetMenuBar();
  bar.Clear();
  AddMenusFromResource(bar, kMenuBarID);
  // The Font menu offers the fonts there are, by name, in the order of
  // their numbers.
  if (Menu* fonts = FindMenu(bar, kFontMenuID)) {
    fonts->items.clear();
    std::vector<std::string> names;
    for (int16_t number = 0; number < 256; ++number) {
      Str255 name;
      GetFontName(number, name);
      std::string text = PStrToString(name);
      if (text.empty() || std::find(names.begin(), names.end(), text) != names.end()) continue;
      names.push_back(text);
      text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
      MenuItem item;
      item.command = MenuItemCommand(kFontMenuID, int16_t(fonts->items.size() + 1));
      item.text = text;
      fonts->items.push_back(item);
    }
  }
}

namespace {

// Earlier damaged copies kept beside the preference file are never
// replaced: the next one takes the first free name of ".damaged",
// ".damaged.1", ".damaged.2", and so on.
constexpr int kMostDamagedCopies = 10000;

// Moves the damaged preference file aside under that name and answers
// where it went; a file that cannot be moved fails the opening, so that
// the user's settings are never lost without a trace.
FSSpec MovePreferenceFileAside(const FSSpec& spec) {
  for (int n = 0;; ++n) {
    FSSpec aside;
    FSMakeFSSpec(spec.path + ".damaged" + (n > 0 ? "." + std::to_string(n) : std::string()), &aside);
    const OSErr err = FSpRename(&spec, &aside);
    if (err == noErr) return aside;
    if (err != dupFNErr || n >= kMostDamagedCopies) RaiseFailure(err);
  }
}

// The error alert's words on one line: what could not be done, the error's
// number, and the failure's message when it has one.
std::string ErrorAlertText(const std::string& operation, OSErr error, int32_t message) {
  std::string text = "could not " + MacRomanToUTF8(operation) + " (error " + std::to_string(error) + ")";
  Str255 words;
  words[0] = 0;
  if (message) GetIndString(words, int16_t(message >> 16), int16_t(message & 0xFFFF));
  if (words[0] > 0) text += ": " + MacRomanToUTF8(PStrToString(words));
  return text;
}

// Whether the file is there and refuses being opened for reading or
// writing (`permission`) for want of permission (its own mode, not its
// folder's).
bool FileRefuses(const FSSpec& file, int8_t permission) {
  int16_t ref = 0;
  const OSErr err = FSpOpenDF(&file, permission, &ref);
  if (err == noErr) FSClose(ref);
  return err == permErr;
}

// A copy of the program that holds a file this copy needs is one it cannot
// reach: a copy on this copy's session bus would have been brought forward
// by this start, which would have ended.
constexpr const char* kHeldByAnotherCopy = "another copy of the program holds it, from another session or display";
// A write the file-size limit set for the program refused (EFBIG, said as
// -36).
constexpr const char* kPastSizeLimit = "the file would pass the file-size limit set for the program";

// The folder of a file, as its path names it.
std::string FolderPath(const FSSpec& file) {
  const size_t slash = file.path.rfind('/');
  return slash == std::string::npos ? std::string(".") : file.path.substr(0, std::max<size_t>(slash, 1));
}

// What kept the preference file from opening (or, once open, from taking
// what the start adds to it), in words: the file, and for the errors a
// folder or a disk gives, why (the error's number says the rest).
// Permission denied names what refused: the file itself when it refuses
// the access the start asked of it (`permission`: a conversion only reads
// it), else its folder, which refused a file made or renamed in it (the
// lock file beside the preference file, a new file, the file replaced
// whole by a write). A damaged file that could not be moved aside (a
// rename, which only the folder may refuse) says so. A write the file-size
// limit refused is said as such.
std::string PreferenceFileFailure(const FSSpec& file, OSErr error, PreferenceStep step, int8_t permission,
                                  bool sizeLimitRefused) {
  std::string text = "the preference file " + file.path;
  switch (step) {
    case PreferenceStep::kOpen: text += " could not be opened"; break;
    case PreferenceStep::kMoveDamagedAside: text += " is damaged and could not be moved aside"; break;
    case PreferenceStep::kWrite: text += " could not be written"; break;
  }
  const std::string folder = FolderPath(file);
  if (error == ioErr && sizeLimitRefused) return text + ": " + kPastSizeLimit;
  switch (error) {
    case wPrErr: return text + ": its folder " + folder + " is read-only";
    case permErr:
      if (step != PreferenceStep::kMoveDamagedAside) {
        if (FileRefuses(file, fsRdPerm)) return text + ": the file may not be read (permission denied)";
        if (permission != fsRdPerm && FileRefuses(file, fsWrPerm))
          return text + ": the file may not be written (permission denied)";
      }
      return text + ": its folder " + folder + " may not be written (permission denied)";
    case dskFulErr: return text + ": the disk is full";
    case fBsyErr: return text + ": " + kHeldByAnotherCopy;
    default: return text;
  }
}

// What kept the program's archive from opening, in words: the file, and
// why as far as the file, the error and whether the file-size limit
// refused a write on the way tell (the error's number says the rest).
// Permission denied names what refused: the file when it may not be read
// or written, else its folder.
std::string ArchiveFailure(const FSSpec& file, OSErr error, bool sizeLimitRefused) {
  const std::string folder = FolderPath(file);
  std::string text = "the archive " + file.path + " could not be opened";
  bool isFolder = false;
  if (FSpGetCatInfo(&file, &isFolder) == noErr && isFolder) return text + ": a folder stands in its place";
  if (error == ioErr && sizeLimitRefused) return text + ": " + kPastSizeLimit;
  switch (error) {
    case opWrErr:
    case fBsyErr: return text + ": " + kHeldByAnotherCopy;
    case wPrErr: return text + ": its folder " + folder + " is read-only";
    case permErr:
      if (FileRefuses(file, fsRdPerm)) return text + ": the file may not be read (permission denied)";
      if (FileRefuses(file, fsWrPerm)) return text + ": the file may not be written (permission denied)";
      return text + ": its folder " + folder + " may not be written (permission denied)";
    case dskFulErr: return text + ": the disk is full";
    // What the database makes of bytes that are no archive, or a damaged one.
    case kAssertionFailed:
    case kRefusedArchiveErr:
    case eofErr:
    case kNeoConversionError:
    case kNeoInheritedIndexFormatErr: return text + ": it is not an archive, or it is damaged";
    default: return text;
  }
}

// Shows an alert (`show`) in the frame. A hidden or minimised frame (at
// the start, which minimises it; at a quit that a client asked of the
// program it started hidden) would keep the alert unseen and the program
// waiting for it: the frame comes forward for it and goes back after.
template <class Show>
void ShowAlertInFrame(Show show) {
  DisplayBackEnd* display = CurrentDisplay();
  const FrameState was = display ? display->GetFrameState() : FrameState::kNormal;
  const bool raise = was == FrameState::kHidden || was == FrameState::kMinimized;
  if (raise) display->SetFrameState(FrameState::kNormal);
  show();
  if (raise) display->SetFrameState(was);
}

// Shows an alert of the start-up, in the frame, its texts whole (a path
// of any length).
void ShowStartupAlert(int16_t alertID, std::initializer_list<std::string> params) {
  ShowAlertInFrame([&] { ShowAlert(alertID, params); });
}

// Releases the preference file's lock however the opening ends.
class PreferenceFileLock {
 public:
  explicit PreferenceFileLock(const FSSpec& spec) : fSpec(spec) {
    FailOSErr(FSpLockBeside(&fSpec, kPreferenceLockTimeoutMs));
  }
  ~PreferenceFileLock() { FSpUnlockBeside(&fSpec); }
  PreferenceFileLock(const PreferenceFileLock&) = delete;
  PreferenceFileLock& operator=(const PreferenceFileLock&) = delete;

 private:
  FSSpec fSpec;
};

}  // namespace

void TAmpliScribeApplication::OpenPreferenceFile() {
  if (gPreferenceDocument) return;
  // The damaged file's copy is reported once the file's lock is let go
  // (an alert may wait on the person), however the opening ends.
  std::optional<std::pair<FSSpec, FSSpec>> moved;
  try {
    OpenPreferenceFile(moved);
  } catch (...) {
    if (moved) ReportDamagedPreferences(moved->first, moved->second);
    throw;
  }
  if (moved) ReportDamagedPreferences(moved->first, moved->second);
}

void TAmpliScribeApplication::ReportDamagedPreferences(const FSSpec& file, const FSSpec& copy) {
  const std::string line = "the preference file " + file.path + " was damaged: it is kept as " + copy.path +
                           ", and the settings start again from their defaults";
  fStartupLog.push_back("! " + line);
  if (GetAlertPresenter()) {
    ShowStartupAlert(kDamagedPreferencesAlertID, {UTF8ToMacRoman(file.path), UTF8ToMacRoman(copy.path)});
    return;
  }
  SayOnStandardError(line);
}

void TAmpliScribeApplication::OpenPreferenceFile(std::optional<std::pair<FSSpec, FSSpec>>& moved) {
  Str255 name;
  GetIndString(name, kPreferenceFileNameListID, 1);
  if (name[0] == 0) RaiseFailure(resNotFound);
  // A HOME that names no folder of its own (relative, empty or missing):
  // which folder holds the program's files is said, once.
  if (const std::string notice = UserConfigBaseNotice(); !notice.empty()) {
    fStartupLog.push_back("! " + notice);
    SayOnStandardError(notice);
  }
  FSSpec preferences;
  if (const OSErr err = FindFolder(kPreferencesFolderType, true, &preferences)) {
    fStartupFailure = "the configuration folder of the preferences ($XDG_CONFIG_HOME, else ~/.config) could not be "
                      "found or made";
    RaiseFailure(err);
  }
  FSSpec folder;
  FSMakeFSSpec(preferences.path + "/" + kPreferenceFolderName, &folder);
  bool isDirectory = false;
  OSErr err = FSpGetCatInfo(&folder, &isDirectory);
  if (err == fnfErr) {
    // Another copy starting at the same moment may make it first.
    err = FSpDirCreate(&folder);
    if (err == dupFNErr) err = FSpGetCatInfo(&folder, &isDirectory) == noErr && isDirectory ? OSErr(noErr) : err;
    if (err != noErr) folder = preferences;
  } else if (err != noErr || !isDirectory) {
    folder = preferences;
  }
  FSSpec spec;
  FSMakeFSSpec(folder.path + "/" + PStrToString(name), &spec);
  bool damaged = false;
  const uint32_t sizeLimitRefusals = FileSizeLimitRefusals();
  try {
    OpenPreferenceFileAt(folder, name, spec, moved, damaged);
  } catch (const Failure& failure) {
    // Said in words, with the file and its folder (a read-only folder
    // refuses the lock file first).
    fStartupFailure = PreferenceFileFailure(
        spec, failure.GetError(), damaged && !moved ? PreferenceStep::kMoveDamagedAside : PreferenceStep::kOpen,
        fPreferencePermission, FileSizeLimitRefusals() != sizeLimitRefusals);
    throw;
  }
}

void TAmpliScribeApplication::OpenPreferenceFileAt(const FSSpec& folder, ConstStr255Param name, const FSSpec& spec,
                                                   std::optional<std::pair<FSSpec, FSSpec>>& moved, bool& damaged) {
  // Copies starting at once look at the file one at a time: a damaged file
  // is moved aside once, by the copy that found it, and the others find the
  // new one.
  PreferenceFileLock lock(spec);
  const auto moveAside = [&] {
    damaged = true;
    moved.emplace(spec, MovePreferenceFileAside(spec));
  };
  for (int attempt = 0;; ++attempt) {
    // A file this start makes and then cannot open (a disk that is full, a
    // file-size limit that refuses its first bytes) is taken away again:
    // the next start makes it anew, where an empty file would be taken
    // for a damaged one. The lock file stays for the starts to come.
    bool made = false;
    CUndoOnFailure unmake([&] {
      if (made) (void)FSpDelete(&spec);
    });
    bool exists = FSpExists(spec);
    if (exists) {
      int16_t ref = HOpenResFile(folder, name, fPreferencePermission);
      if (ref == -1 && ResError() == permErr) {
        // A file the user may not read is no damaged file: it stays, and
        // the opening fails, naming it.
        RaiseFailure(permErr);
      } else if (ref == -1 && ResError() != noErr) {
        // Not a resource file: a new one is made.
        moveAside();
        exists = false;
      } else if (ref != -1) {
        CloseResFile(ref);
      }
    }
    if (!exists) {
      if (name[0] > 63) RaiseFailure(bdNamErr);
      (void)FSpDelete(&spec);
      made = true;
      FSpCreateResFile(&spec, GetCreator(), kPreferenceFileType);
      FailOSErr(ResError());
    }
    TFile* file = DoMakeFile(kPreferenceFileType);
    CObjectOwner<TFile> fileOwner(file);
    file->Specify(spec);
    TList files;
    files.InsertLast(fileOwner.HandOn());
    try {
      OpenOld(kOpenPreferencesCommand, &files);
      return;
    } catch (const Failure& failure) {
      // A resource shorter than its layout, or a parameter set out of the
      // pages' range: the file is as damaged as one that is not a resource
      // file, and is moved aside the same way (once: a new file that fails
      // too is a fault of its own).
      const bool damagedRead = failure.GetError() == eofErr || failure.GetError() == mapReadErr;
      if (!damagedRead || attempt > 0 || moved) throw;
      moveAside();
    }
  }
}

void TAmpliScribeApplication::OpenStartupDocuments() {
  if (HasDocumentMaker(kNewArchiveCommand)) {
    // The archive: without it the program ends (the command marks the
    // application done), and the start has failed: the program's entry
    // says what failed and where, and ends with a failed status.
    CObjectOwner<TNewDBDocumentCommand> archive(new TNewDBDocumentCommand);
    archive->ICommand(kNewArchiveCommand, this, false, false);
    const uint32_t sizeLimitRefusals = FileSizeLimitRefusals();
    try {
      archive->DoIt();
    } catch (const Failure& failure) {
      const auto* file = dynamic_cast<const CDatabaseFileFailure*>(&failure);
      const bool pastLimit = FileSizeLimitRefusals() != sizeLimitRefusals;
      fFailedStart.emplace(failure, file ? ArchiveFailure(file->GetFile(), failure.GetError(), pastLimit)
                                         : std::string("the archive could not be opened"));
      SetDone(true);
      return;
    } catch (const std::bad_alloc&) {
      // No memory for the archive is a failed start as well: the program
      // ends and says so, where the loop would go on without its archive
      // (and, with no memory left at all, without a word). The words are
      // given up when even they cannot be had.
      SetDone(true);
      const Failure noMemory(memFullErr, kNoMessage);
      try {
        fFailedStart.emplace(noMemory, std::string("the archive could not be opened: there is not enough memory"));
      } catch (const std::bad_alloc&) {
        fFailedStart.emplace(noMemory, std::string());
      }
      return;
    }
    if (IsDone()) return;
  }
  if (HasDocumentMaker(kNewRequestQueueCommand)) OpenNew(kNewRequestQueueCommand);
  CNeoAppMA::OpenStartupDocuments();
}

void TAmpliScribeApplication::LoopCannotRun(OSErr error) {
  SetDone(true);
  // Without words of its own (which could not be had): the failed start
  // says the error's.
  if (!fFailedStart) fFailedStart.emplace(Failure(error, kNoMessage), std::string());
}

void TAmpliScribeApplication::LoopCannotGoOn(OSErr error) {
  if (const DisplayBackEnd* display = CurrentDisplay(); display && display->Interactive()) return;
  fCannotGoOn = error;
  SetDone(true);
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
    CObjectOwner<TOVPreferenceDocument> owner(preferences);
    preferences->IOVPreferenceDocument(file);
    if (fPreferencePermission == fsRdPerm) preferences->ReadFileOnly();
    return owner.HandOn();
  }
  const DocumentMaker* maker = FindDocumentMaker(command);
  if (!maker) RaiseFailure(paramErr);
  return (*maker)(command, file);
}

TFile* TAmpliScribeApplication::DoMakeFile(OSType fileType) {
  if (fileType == kPreferenceFileType) return new TFile(fileType, GetCreator());
  return CNeoAppMA::DoMakeFile(fileType);
}

TFile* TAmpliScribeApplication::MakeFileForCommand(CommandNumber command) {
  switch (command) {
    case kOpenCommand:
    case kChooseSequenceFilesCommand:
    case kAlignmentFileCommand:
    case kSequenceFileCommand:
      return new TFile(GetMainFileType(), GetCreator());
    case kNewPreferencesCommand:
    case kOpenPreferencesCommand:
      return new TFile(kPreferenceFileType, GetCreator());
    case kTraceFileCommand:
      return NewUntypedNRVFFile();
    case kTextDocumentCommand:
      return new TFile(kTextFileType, kTextCreator);
    default:
      return CNeoAppMA::DoMakeFile(GetMainFileType());
  }
}

// ---- opening documents ----------------------------------------------------------------

namespace {

constexpr CommandNumber kFirstStoredKindCommand = 10101;
constexpr CommandNumber kLastStoredKindCommand = 10114;

bool IsStoredKindCommand(CommandNumber command) {
  return command >= kFirstStoredKindCommand && command <= kLastStoredKindCommand;
}

// The titles of the shown windows of every other document, per document.
std::vector<std::vector<std::string>> ShownTitlesBeside(const TApplication& app, const TDocument* document) {
  std::vector<std::vector<std::string>> titles;
  for (ArrayIndex i = 1; i <= app.GetDocumentCount(); ++i) {
    TDocument* other = app.DocumentAt(i);
    if (other == document) continue;
    std::vector<std::string>& shown = titles.emplace_back();
    for (int32_t w = 0; w < other->CountWindows(); ++w)
      if (other->WindowAt(w)->IsShown()) shown.push_back(other->WindowAt(w)->GetTitle());
  }
  return titles;
}

bool SameFile(const FSSpec& a, const FSSpec& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a.path, b.path, error)) return true;
  return a.path == b.path;
}

// The open document kept in that file, or null.
TDocument* DocumentOfFile(const TApplication& app, const FSSpec& spec) {
  for (ArrayIndex i = 1; i <= app.GetDocumentCount(); ++i) {
    auto* document = dynamic_cast<TFileBasedDocument*>(app.DocumentAt(i));
    if (document && document->GetFile() && SameFile(document->GetFile()->GetFileSpec(), spec)) return document;
  }
  return nullptr;
}

// A document opened again: its windows come back to the front.
void BringBack(TDocument* document) {
  if (auto* archive = dynamic_cast<TOVDatabaseDocument*>(document)) {
    archive->ShowDocumentsWindow();
    return;
  }
  for (int32_t w = 0; w < document->CountWindows(); ++w) {
    TWindow* window = document->WindowAt(w);
    if (!window->IsShown()) window->Show(true, true);
    window->Select();
  }
}

}  // namespace

void TAmpliScribeApplication::OpenNewForCommand(CommandNumber command) {
  if (command == kAltNewCommand) return;
  if (IsStoredKindCommand(command)) {
    OpenOldDocument(command, nullptr);
    return;
  }
  CNeoAppMA::OpenNewForCommand(command);
}

void TAmpliScribeApplication::OpenOld(CommandNumber command, TList* files) { OpenOldDocument(command, files); }

bool TAmpliScribeApplication::FileTypeToOpenCommand(CommandNumber, OSType type) const {
  return FileTypeMayOpen(type, gDatabaseDocument != nullptr, gPreferenceDocument != nullptr);
}

CommandNumber TAmpliScribeApplication::FileTypeToNewCommand(CommandNumber command, OSType type) const {
  return ::FileTypeToNewCommand(command, type);
}

TDocument* TAmpliScribeApplication::OpenOldDocument(CommandNumber command, TList* files) {
  if (IsStoredKindCommand(command)) {
    TDocument* document = DoMakeDocument(command, nullptr);
    FailNIL(document);
    CObjectOwner<TDocument> owner(document);
    if (auto* design = dynamic_cast<TDNAPCRDocument*>(document)) {
      try {
        design->LoadFromCurrentArchiveRecord(0);
      } catch (const CStoredDesignFailure& failure) {
        // Said with the design's name and why; nothing opens.
        ShowStoredDesignFailure(failure);
        return nullptr;
      }
    }
    Str255 title;
    document->GetTitle(title);
    MakeTitleUnique(title, ShownTitlesBeside(*this, document));
    document->SetTitle(title);
    document->MakeWindows();
    document->ShowWindows();
    return owner.HandOn();
  }
  // Open Export File opens each file as an export, whatever its type or
  // name (the program's archive among them), as the conversion does.
  const bool asExports = command == kOpenExportMenuCommand;
  if (command != kOpenFilesCommand && !asExports) {
    CNeoAppMA::OpenOld(command, files);
    return nullptr;
  }
  FailNIL(files);
  TDocument* opened = nullptr;
  OSErr keptError = noErr;
  int32_t keptMessage = kNoMessage;
  std::optional<CStoredDesignFailure> storedDesignFailure;
  while (files->GetSize() > 0) {
    auto* file = static_cast<TFile*>(files->At(1));
    files->Delete(file);
    const FSSpec spec = file->GetFileSpec();
    TDocument* document = nullptr;
    bool fileTaken = false;
    try {
      TDocument* open = DocumentOfFile(*this, spec);
      if (auto* archive = dynamic_cast<TOVDatabaseParent*>(open); archive && asExports) {
        // The open archive is not opened a second time: it is refused for
        // the designs it holds.
        throw CDesignCountFailure(archive->CountDesignRecords());
      }
      if (open && !asExports) {
        BringBack(open);
        file->Free();
        opened = open;
        continue;
      }
      // A file of any other kind is refused in words: it is no export
      // file (a second archive is refused as it always was, but opened as
      // an export by Open Export File).
      const OSType type = FileTypeOf(spec);
      const int32_t refusal = type == kMainFileType && !asExports ? kNoMessage : kNotExportFileMessage;
      const bool database = type == kExportFileType || type == kMainFileType;
      if (asExports ? !database : !FileTypeToOpenCommand(command, type)) RaiseFailure(kNotArchiveErr, refusal);
      const CommandNumber kind = asExports ? kOpenExportCommand : FileTypeToNewCommand(command, type);
      if (kind != kOpenExportCommand && kind != kOpenArchiveCommand) RaiseFailure(kNotArchiveErr, refusal);
      fileTaken = true;  // the document made for the file owns it, or freed it when it failed
      document = DoMakeDocument(kind, file);
      FailNIL(document);
      if (kind == kOpenArchiveCommand) {
        document->MakeWindows();
        document->ShowWindows();
        opened = document;
        continue;
      }
      // An export file: its stored document opens as a document of its kind,
      // and the export document goes.
      auto* exportDocument = static_cast<TExportDocument*>(document);
      exportDocument->SetSelectedRow(1);
      exportDocument->SetHidden();
      TDocument* typed = DoMakeDocument(exportDocument->GetSelectedDocumentType(), nullptr);
      FailNIL(typed);
      auto* design = dynamic_cast<TOVDocument*>(typed);
      CObjectOwner<TDocument> typedOwner(typed);
      FailNIL(design);
      document = nullptr;  // a failed import closes and frees it itself
      design->ImportFromExportDocument(exportDocument);
      document = exportDocument;
      design->MakeWindows();
      design->ShowWindows();
      typedOwner.HandOn();
      exportDocument->Close();
      exportDocument->Free();
      document = nullptr;
      opened = nullptr;
    } catch (const Failure& failure) {
      if (failure.GetMessage() == kNoMessage) ParamText(spec.name);
      if (document) {
        // A half-made database document closes its file before it goes.
        try {
          document->Close();
        } catch (const Failure&) {
          // The open's own failure is the one reported; the half-made
          // document wrote nothing, and it is freed just below.
        }
        document->Free();
      } else if (!fileTaken) {
        file->Free();
      }
      keptError = failure.GetError();
      keptMessage = failure.GetMessage() != kNoMessage ? failure.GetMessage() : kOpenFailedMessage;
      // A file of no design or of several is said with what it holds.
      if (auto* count = dynamic_cast<const CDesignCountFailure*>(&failure)) {
        fRefusedDesignCount = count->GetDesignCount();
        keptMessage = kDesignCountMessage;
      }
      if (auto* stored = dynamic_cast<const CStoredDesignFailure*>(&failure)) storedDesignFailure = *stored;
      break;
    }
  }
  // An export whose design cannot be read is said with the design's name
  // and why.
  if (storedDesignFailure) {
    ShowStoredDesignFailure(*storedDesignFailure);
    return opened;
  }
  if (keptError != noErr) RaiseFailure(keptError, keptMessage);
  return opened;
}

// ---- open dialogs --------------------------------------------------------------------

void TAmpliScribeApplication::GetFileDialogSpec(CommandNumber command, FileDialogRequest& request) const {
  request.types = FileTypesForCommand(command);
  request.dialogID = FileDialogIDForCommand(command);
  if (UsesAlignmentFilter(command))
    request.hides = [](OSType type, ConstStr255Param name) { return AlignmentFileFilter(type, name); };
}

bool TAmpliScribeApplication::ListChosenFiles(const std::vector<FSSpec>& chosen, CommandNumber fileCommand,
                                              TList*& files) {
  files = nullptr;
  if (chosen.empty()) return false;
  auto list = std::make_unique<TList>();
  {
    CUndoOnFailure freeFiles([&list] { list->FreeAll(); });
    for (const FSSpec& spec : chosen) {
      TFile* file = MakeFileForCommand(fileCommand);
      list->InsertLast(file);
      file->Specify(spec);
    }
  }
  files = list.release();
  return true;
}

bool TAmpliScribeApplication::ChooseFiles(CommandNumber command, TList*& files) {
  if (command == kChooseSequenceFilesCommand) return ChooseFilesMulti(command, files);
  if (command == kSequenceFileCommand) return ChooseFileSingle(command, files);
  FileDialogRequest request;
  GetFileDialogSpec(command, request);
  return ListChosenFiles(RunFileDialog(request), command, files);
}

bool TAmpliScribeApplication::ChooseFileSingle(CommandNumber command, TList*& files) {
  files = nullptr;
  FileDialogRequest request;
  GetFileDialogSpec(command, request);
  request.filterList = std::string(SingleFileFilterList());
  request.filterIndex = 1;
  FailOSErr(InteractWithUser(kClassLibraryInteractionTimeout));
  return ListChosenFiles(RunFileDialog(request), command, files);
}

std::string TAmpliScribeApplication::ChooserPrompt() const {
  if (fChooserMaxFiles <= 0) return std::string();
  Str255 text;
  GetIndString(text, kChooserPromptListID, 1);
  return WithParams(PStrToString(text), {fChooserParams[0], fChooserParams[1]}).substr(0, 255);
}

CFileChoosingScope::CFileChoosingScope(TAmpliScribeApplication& application, int32_t maxFiles, std::string param0,
                                       std::string param1)
    : fApplication(application) {
  gChoosingFilesBusy = 1;
  fApplication.fChooserMaxFiles = maxFiles > 0 ? maxFiles : 0;
  fApplication.fChooserParams[0] = std::move(param0);
  fApplication.fChooserParams[1] = std::move(param1);
}

CFileChoosingScope::~CFileChoosingScope() {
  gChoosingFilesBusy = 0;
  fApplication.fChooserMaxFiles = 0;
  fApplication.fChooserParams[0].clear();
  fApplication.fChooserParams[1].clear();
}

bool TAmpliScribeApplication::ChooseFilesMulti(CommandNumber command, TList*& files) {
  files = nullptr;
  // The multi-file dialog adds its own last entry for every file.
  CMultiFileOpenDialog dialog(ChooserPrompt(), MultiFileFilterList());
  dialog.SetMaxFiles(fChooserMaxFiles);
  GetFileDialogSpec(command, dialog.SystemRequest());
  dialog.SystemRequest().kind = FileDialogKind::kGetFiles;
  if (!dialog.Run()) return false;
  std::vector<FSSpec> chosen;
  std::string path;
  for (int32_t index = -1; CMultiFileOpenDialog::GetNextFile(index, path) >= 0;) chosen.push_back(MakeFSSpec(path));
  return ListChosenFiles(chosen, kChooseSequenceFilesCommand, files);
}

TCommand* TAmpliScribeApplication::MakeQuitCommand(CommandNumber command) {
  auto* quit = new TAmpliScribeQuitCommand;
  quit->IQuitCommand(command, false);
  return quit;
}

namespace {

const MenuItem* WindowsMenuItem(TMenuBar& bar, CommandNumber command) {
  Menu* menu = FindMenu(bar, kWindowsMenuID);
  if (!menu) return nullptr;
  for (const MenuItem& item : menu->items)
    if (!item.IsSeparator() && item.command == command) return &item;
  return nullptr;
}

}  // namespace

namespace {

constexpr int16_t kMemoryMonitorViewID = 1100;

// The memory monitor's window (view 1100), open and in front; a window of
// no document, freed when it is closed.
void OpenMemoryMonitor() {
  TView* root = DoCreateViews(nullptr, nullptr, kMemoryMonitorViewID);
  auto* window = dynamic_cast<TWindow*>(root);
  if (!window) {
    if (root) root->Free();
    FailNIL(window);
  }
  window->Open();
  window->Select();
}

}  // namespace

bool TAmpliScribeApplication::DoMenuCommand(CommandNumber command) {
  if (const MenuItem* windowItem = WindowsMenuItem(GetMenuBar(), command)) {
    // The Windows menu: the first shown window of any document whose title
    // is the item's text is selected as a click selects it: in front on the
    // screen with the only active title bar, taking the keys, the current
    // document window.
    const std::string item = windowItem->text;
    for (ArrayIndex d = 1; d <= GetDocumentCount(); ++d) {
      TDocument* document = DocumentAt(d);
      for (int32_t w = 0; w < document->CountWindows(); ++w) {
        TWindow* window = document->WindowAt(w);
        if (window->IsShown() && window->GetTitle() == item) {
          window->Select();
          return true;
        }
      }
    }
    return true;
  }
  switch (command) {
    case cAboutApp:
      ShowAboutBox();
      return true;
    case cOpen:
      if (auto* archive = dynamic_cast<TOVDatabaseDocument*>(gDatabaseDocument)) {
        archive->ShowDocumentsWindow();
        return true;
      }
      break;
    case kTrainingWheelsCommand:
      gTrainingWheels = gTrainingWheels ? 0 : 1;
      return true;
    case kMemoryMonitorCommand:
      OpenMemoryMonitor();
      return true;
    case kShowQueueCommand:
      if (auto* queue = dynamic_cast<TSchedulerDocument*>(gSchedulerDocument)) queue->ShowQueueWindow();
      return true;
    case kPreferencesCommand:
      if (gPreferenceDocument) ShowPreferencesDialogFor(gPreferenceDocument);
      return true;
    case kPenaltiesCommand:
      if (gPreferenceDocument) ShowPenaltyDialogFor(gPreferenceDocument);
      return true;
    case kChooseServerCommand: {
      AEAddressDesc chosen = gTargetAddress;
      if (ChooseServer(chosen)) gTargetAddress = chosen;
      return true;
    }
    case kOpenExportMenuCommand: {
      TList* files = nullptr;
      if (!ChooseFiles(kOpenExportCommand, files)) return true;
      // The files go on every path, an open that fails included. They open
      // as the open command's files do: an export file as a document of its
      // stored kind (its export document hidden, so nothing is committed
      // into the chosen file).
      CScopeExit freeFiles([files] {
        files->FreeAll();
        delete files;
      });
      OpenOldDocument(kOpenExportMenuCommand, files);
      return true;
    }
    case kShowResultsCommand:
      if (auto* archive = dynamic_cast<TOVDatabaseDocument*>(gDatabaseDocument)) archive->ShowResultsWindow();
      return true;
    default:
      if (command >= 10000 && command <= 10017) {
        PostCommandNumber(command);
        return true;
      }
  }
  return CNeoAppMA::DoMenuCommand(command);
}

void TAmpliScribeApplication::DoSetupMenus() {
  // The Windows menu checks the item of the front window.
  TWindow* front = FrontWindow();
  const std::string title = front ? front->GetTitle() : std::string();
  // The Windows menu lists the shown windows of the documents by title
  // (each item's command is the menu's and its place), the front one
  // checked.
  if (Menu* windows = FindMenu(GetMenuBar(), kWindowsMenuID)) {
    windows->items.clear();
    for (ArrayIndex d = 1; d <= GetDocumentCount(); ++d) {
      TDocument* document = DocumentAt(d);
      for (int32_t w = 0; w < document->CountWindows(); ++w) {
        TWindow* window = document->WindowAt(w);
        if (!window->IsShown() || window->GetTitle().empty()) continue;
        MenuItem item;
        item.command = MenuItemCommand(kWindowsMenuID, int16_t(windows->items.size() + 1));
        item.text = window->GetTitle().substr(0, 255);
        item.enabled = true;
        item.checked = item.text == title;
        windows->items.push_back(item);
      }
    }
  }
  CNeoAppMA::DoSetupMenus();
  EnableCheck(kTrainingWheelsCommand, true, gTrainingWheels != 0);
  for (CommandNumber c : {kChooseServerCommand, kShowQueueCommand, CommandNumber(10001), CommandNumber(10012),
                          CommandNumber(10016), CommandNumber(10004), CommandNumber(10005), CommandNumber(10003),
                          CommandNumber(10002), CommandNumber(10013), CommandNumber(10006), CommandNumber(10008),
                          CommandNumber(10015), CommandNumber(10017), kMemoryMonitorCommand, kOpenExportMenuCommand})
    Enable(c, true);
  // Open (20) shows the archive's documents window, as 10202 its results.
  Enable(cOpen, gDatabaseDocument != nullptr);
  Enable(kShowResultsCommand, gDatabaseDocument != nullptr);
  Enable(kPreferencesCommand, gPreferenceDocument != nullptr);
  Enable(kPenaltiesCommand, gPreferenceDocument != nullptr && IsPenaltyDialogInstalled());
  Enable(cAboutApp, true);
}

void TAmpliScribeApplication::ShowHelpTopic(int16_t) { Alert(kHelpAlertID); }

// ---- scripting ----------------------------------------------------------------------------

namespace {

struct ScriptEvent {
  AEEventClass eventClass;
  AEEventID eventID;
  CommandNumber command;
};

// The events the application's table turns into script commands.
constexpr ScriptEvent kApplicationEvents[] = {
    {kCoreEventClass, FourCharCode("oapp"), 41},
    {kCoreEventClass, FourCharCode("odoc"), 43},
    {kPCRSEventClass, FourCharCode("HdIR"), kHideInterimResultsCommand},
    {kPCRSEventClass, FourCharCode("ShIR"), kShowInterimResultsCommand},
    {kPCRSEventClass, FourCharCode("Expl"), kExplainNoPrimersCommand},
    {kPCRSEventClass, FourCharCode("ShSe"), 8000},
    {kPCRSEventClass, FourCharCode("ShPa"), 8001},
    {kPCRSEventClass, FourCharCode("ShRC"), 8002},
    {kPCRSEventClass, FourCharCode("ShPr"), 8003},
    {kPCRSEventClass, FourCharCode("ShMa"), 8004},
    {kPCRSEventClass, FourCharCode("ShRe"), 8005},
    {kPCRSEventClass, FourCharCode("ShRz"), 8006},
    // Addressed to a design document (its direct object): saves its primer
    // pairs as text beside its sequence file.
    {kPCRSEventClass, FourCharCode("SvPr"), kSavePairsAsTextCommand},
    {kPCRSEventClass, FourCharCode("NDNA"), 10001},
};

constexpr CommandNumber kShowClipboardCommand = 35;
constexpr CommandNumber kOpenUntitledCommand = 41;
constexpr CommandNumber kOpenDocumentsCommand = 43;
constexpr int16_t kInterimResultsWindow = 10;
// The port type that names a server copy.
constexpr const char* kServerPortType = "OV Server";

}  // namespace

void InstallApplicationEventTable() {
  for (const ScriptEvent& e : kApplicationEvents) InstallScriptCommand(e.eventClass, e.eventID, e.command);
}

void TAmpliScribeApplication::DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) {
  // Showing or hiding the interim results is the design's: the window of
  // its kind, showing its search. With no design the DNA PCR kind's window
  // is shown or hidden, as before.
  const bool interim = command == kHideInterimResultsCommand || command == kShowInterimResultsCommand;
  if (interim || command == kExplainNoPrimersCommand ||
      (command >= kFirstPageCommand && command <= kLastPageCommand)) {
    // A design's menus and keys name their document in the event; a script
    // that names none reaches the design made or opened last. A name that
    // finds no document is an error, never another design.
    AEDesc direct;
    if (AEGetParamDesc(&event, keyDirectObject, typeWildCard, &direct) == noErr) {
      ScriptToken token;
      FailOSErr(ResolveObjectSpecifier(direct, *this, &token));
      if (token.object != this) {
        if (!token.object || token.property != 0) RaiseFailure(errAENoSuchObject);
        token.object->DoScriptCommand(command, event, reply);
        return;
      }
    }
    if (gScriptDocument && (!interim || dynamic_cast<TDNAPCRDocument*>(gScriptDocument))) {
      gScriptDocument->DoScriptCommand(command, event, reply);
      return;
    }
    if (!interim) return;
  }
  auto* queue = dynamic_cast<TSchedulerDocument*>(gSchedulerDocument);
  switch (command) {
    case kShowClipboardCommand:
      if (gClipboardMgr) gClipboardMgr->DoMenuCommand(command);
      return;
    case kOpenUntitledCommand:
      if (GetTarget()) GetTarget()->HandleMenuCommand(kOpenUntitledCommand);
      return;
    case kOpenDocumentsCommand: {
      AEDescList files;
      if (AEGetParamDesc(&event, keyDirectObject, typeAEList, &files) != noErr) RaiseFailure(errAEDescNotFound);
      auto list = std::make_unique<TList>();
      {
        CUndoOnFailure freeFiles([&list] { list->FreeAll(); });
        int32_t count = 0;
        AECountItems(&files, &count);
        for (int32_t i = 1; i <= count; ++i) {
          AEDesc item;
          FailOSErr(AEGetNthDesc(&files, i, typeChar, nullptr, &item));
          FSSpec spec;
          FSMakeFSSpec(std::string(item.data.begin(), item.data.end()), &spec);
          TFile* file = MakeFileForCommand(cOpen);
          list->InsertLast(file);
          file->Specify(spec);
        }
      }
      const bool oneArchive = list->GetSize() == 1 && static_cast<TFile*>(list->At(1))->GetFileType() == kCreator;
      OpenOld(cOpen, list.release());
      if (oneArchive && GetTarget()) GetTarget()->HandleMenuCommand(kOpenUntitledCommand);
      return;
    }
    case kHideInterimResultsCommand:
    case kShowInterimResultsCommand:
      if (gFloatingWndMgr)
        gFloatingWndMgr->ShowFloatingWindow(kInterimResultsWindow, command == kShowInterimResultsCommand, true);
      return;
    case cFindDNAPCR:
    case cFindTaqMan:
    case cFindTaqManMGB:
    case cFindNested:
    case cFindRTPCR:
    case cFindMultiplex:
    case cFindSequencing:
    case cFindAlleleSpecific:
    case cGetProgress:
    case cCancelTask:
    case cFetchPrimers:
    case cFindCycleSequencing:
      if (!queue) RaiseFailure(errAEEventNotHandled);
      queue->DoScriptCommand(command, event, reply);
      return;
    case 2011:
    case 2017:
    case 2019:
    case 2021:
      return;
    case cReplyDispatch1:
    case cReplyDispatch2:
    case cReplyDispatch3:
      AEDeliverReply(event);
      return;
    case TDNAPCRDocument::kNewCommand:
      DoMenuCommand(TDNAPCRDocument::kNewCommand);
      return;
    default:
      CNeoAppMA::DoScriptCommand(command, event, reply);
  }
}

OSErr TAmpliScribeApplication::CreateElement(const AppleEvent& event, AppleEvent&) {
  AEDesc elementClass;
  if (AEGetParamDesc(&event, keyAEObjectClass, typeType, &elementClass) == noErr && elementClass.data.size() == 4 &&
      bytes::GetHost32(elementClass.data.data()) == cDocument)
    OpenNewForCommand(kOpenUntitledCommand);
  return noErr;
}

bool TAmpliScribeApplication::ChooseServer(AEAddressDesc& address) {
  const std::vector<std::string> copies = ListServerCopies();
  TView* dialogView = nullptr;
  TWindow* window = MakeToolDialog(kServerChooserViewID, dialogView);
  CScopeExit close([window] { window->Close(); });
  auto* chooser = dynamic_cast<TDocumentServerChooser*>(dialogView);
  FailNIL(chooser);
  chooser->SetPrompt("Choose a Ampliscribe Server to link to:", "Ampliscribe Servers");
  chooser->SetServers(copies);
  if (gServerChosen) {
    const auto it = std::find(copies.begin(), copies.end(), gServerPortName);
    if (it != copies.end()) chooser->Select(int32_t(it - copies.begin()) + 1);
  }
  if (PoseModally(window) != kOKItem) return false;
  const std::string name = chooser->GetSelectedName();
  if (name.empty()) return false;
  // Only a copy of this user on this machine is accepted, asked again now.
  const std::vector<std::string> now = ListServerCopies();
  if (std::find(now.begin(), now.end(), name) == now.end()) RaiseFailure(procNotFound);
  std::vector<uint8_t> record;
  FailOSErr(MakeTargetRecord(name, kServerPortType, &record));
  AEAddressDesc chosen;
  FailOSErr(AECreateDesc(typeTargetID, record.data(), Size(record.size()), &chosen));
  address = std::move(chosen);
  gServerPortName = name;
  gServerChosen = 1;
  return true;
}

namespace {

// The button of an item, highlighted for a moment as if clicked.
void FlashItem(DialogPtr dialog, int16_t item) {
  int16_t type = 0;
  ControlHandle control = nullptr;
  Rect box;
  GetDialogItem(dialog, item, &type, &control, &box);
  if (!control) return;
  HiliteControl(control, 1);
  HiliteControl(control, 0);
}

// The filter's state for the program's run: what was typed, and whether a
// filter call is under way (a nested one does no idle work).
CDialogTypeAhead& TypeAhead() {
  static CDialogTypeAhead typeAhead;
  return typeAhead;
}
bool gInDialogFilter = false;

}  // namespace

bool TAmpliScribeApplication::FilterDialogEvent(DialogRecord* dialog, EventRecord* event, int16_t* item) {
  if (!dialog || !event || !item) return false;
  const bool wasInFilter = gInDialogFilter;
  gInDialogFilter = true;
  CScopeExit restore([wasInFilter] { gInDialogFilter = wasInFilter; });
  // Another window's update is drawn now: it holds what that window's views
  // changed before the alert came or while it waits (a drop's members, the
  // buttons they enable), which the Dialog Manager would let go undrawn.
  if (event->what == updateEvt) {
    if (WindowFromEventMessage(event->message) != dialog && gApplication) gApplication->DispatchEvent(*event);
    return false;
  }
  if (event->what == keyDown) {
    const uint8_t c = uint8_t(event->message & charCodeMask);
    // The standard keys first.
    if (c == '\r' || c == 3) {
      *item = dialog->defaultItem;
      FlashItem(dialog, *item);
      return true;
    }
    if (c == 0x1B || c == 0x60 || (c == '.' && (event->modifiers & cmdKey))) {
      *item = 2;
      FlashItem(dialog, 2);
      return true;
    }
    std::vector<std::string> titles;
    for (int16_t i = 1; i <= 3 && i <= CountDITL(dialog); ++i) titles.push_back(dialog->items[size_t(i - 1)].text);
    if (const int16_t typed = TypeAhead().Type(c, false, titles)) {
      *item = typed;
      FlashItem(dialog, typed);
      return true;
    }
    return false;
  }
  // The dialog comes forward: nothing typed yet.
  if (event->what == activateEvt) TypeAhead().Clear();
  return false;
}

void ShowProgramHelpTopic(int16_t topic) {
  if (auto* application = dynamic_cast<TAmpliScribeApplication*>(gApplication)) application->ShowHelpTopic(topic);
}

// ---- quit ---------------------------------------------------------------------------

namespace {

bool IsOpenDocument(TDocument* document) {
  for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount(); ++i) {
    if (gApplication->DocumentAt(i) == document) return true;
  }
  return false;
}

// The close of a quit: with `endRequested` (the system's request to end) a
// value a window refuses is given up rather than stopping the close.
void RunCloseCommand(TDocument* document, bool askToSave, bool endRequested) {
  TCommand* close = document->MakeCloseCommand(cClose);
  FailNIL(close);
  if (close->IsMemberClass(TCloseDocCommand::kClassName)) {
    static_cast<TCloseDocCommand*>(close)->fAskToSave = askToSave;
    static_cast<TCloseDocCommand*>(close)->fEndRequested = endRequested;
  }
  gApplication->PerformCommand(close);
}

bool IsWindowOpen(TWindow* window) {
  for (int32_t i = 0; i < gApplication->CountWindows(); ++i) {
    if (gApplication->WindowAt(i) == window) return true;
  }
  return false;
}

// The frontmost shown window, floating or not as asked.
TWindow* FrontShownWindow(bool floating) {
  for (int32_t i = 0; i < gApplication->CountWindows(); ++i) {
    TWindow* window = gApplication->WindowAt(i);
    if (window->IsShown() && window->IsFloating() == floating) return window;
  }
  return nullptr;
}

}  // namespace

namespace {

// The alert prelude the quit replaced, run after its own.
AlertPrelude gPreludeBeforeQuit = nullptr;

// Before each question of a quit: a frame that a client hid (Initialize
// and Convert hide it) or minimised comes forward, since a question in it
// would wait unseen and the program with it, answering nobody. It stays
// forward: what the person kept is shown when the quit stops.
void FrameForwardForTheQuitsQuestion() {
  if (gPreludeBeforeQuit) gPreludeBeforeQuit();
  DisplayBackEnd* display = CurrentDisplay();
  if (!display || !GetAlertPresenter()) return;
  const FrameState state = display->GetFrameState();
  if (state == FrameState::kHidden || state == FrameState::kMinimized) display->SetFrameState(FrameState::kNormal);
}

}  // namespace

void TAmpliScribeQuitCommand::DoIt() {
  FailNIL(gApplication);
  const AlertPrelude before = SetAlertPrelude(&FrameForwardForTheQuitsQuestion);
  if (before != &FrameForwardForTheQuitsQuestion) gPreludeBeforeQuit = before;
  CScopeExit preludeBack([before] { SetAlertPrelude(before); });
  try {
    // 1. Windows front to back. The floating windows belong to no document
    // and close last, so that a quit stopped on the way leaves them to the
    // documents still open.
    for (;;) {
      TWindow* front = FrontShownWindow(false);
      if (!front) break;
      TDocument* document = front->GetDocument();
      if (document && document == gDatabaseDocument) {
        front->HandleMenuCommand(cClose);
      } else if (!document || document->fKeepsOpenWithoutWindows) {
        front->Close();
        continue;
      } else {
        RunCloseCommand(document, !fScripted, fEndRequested);
      }
      // A window that would not close is closed alone, so that the walk
      // ends.
      if (IsWindowOpen(front) && front->IsShown()) front->Close();
    }
    // 2. Every remaining document.
    std::vector<TDocument*> documents;
    for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount(); ++i) documents.push_back(gApplication->DocumentAt(i));
    for (TDocument* document : documents) {
      if (IsOpenDocument(document)) RunCloseCommand(document, !fScripted, fEndRequested);
    }
    while (TWindow* palette = FrontShownWindow(true)) palette->Close();
    // 3. The class library's quit.
    TQuitCommand::DoIt();
  } catch (const Failure& failure) {
    if (fScripted) throw;
    if (failure.GetError() != userCanceledErr) SayQuitFailure(failure.GetError(), failure.GetMessage(), OperationOf(failure));
    // A person's quit stops where a document did not close (its question
    // cancelled, its save not made, a failure): the program goes on with
    // the documents still open, as they were. So does the system's request
    // to end when the person at the display stopped it; with nobody there,
    // or memory gone, it ends the program all the same. With no document
    // window left (a failure after the last one closed, the preference
    // file's flag not written) nothing is left to go on with, and the
    // program ends.
    const bool stopped = !fEndRequested || EndRequestStopsAt(failure.GetError());
    if (!stopped || !FrontShownWindow(false)) {
      gApplication->SetDone(true);
    } else if (fEndRequested) {
      gApplication->EndRequestStopped();
    }
  }
  // 4. The program ends: the frame window's settings file is written now,
  // while a failure can still be said (the file is replaced whole or not
  // at all, so a failure leaves it as it was).
  if (!gApplication->IsDone() || !FrameSettingsWriter()) return;
  if (const OSErr error = FrameSettingsWriter()(); error != noErr) {
    if (fScripted) RaiseFailure(error, kFrameSettingsNotSavedMessage);
    SayQuitFailure(error, kFrameSettingsNotSavedMessage, kErrorOperation);
  }
}

void TAmpliScribeQuitCommand::SayQuitFailure(OSErr error, int32_t message, const std::string& operation) {
  // Nobody at the display sees the alert: standard error says what failed
  // (a preference file or the frame's settings file not written, a
  // member of a batch not stored, say).
  if (!GetAlertPresenter()) SayOnStandardError(ErrorAlertText(operation, error, message));
  ShowAlertInFrame([&] { gApplication->ShowError(error, message, operation); });
}

// ---- the entry ----------------------------------------------------------------------

namespace {

// Says a failed start: what failed and where, on standard error and in the
// start-up's alert, in the frame brought forward for it. The program's
// entry readies itself for the alert first (FailedStartProc).
void SayFailedStart(const CStartupFailure& failure) {
  if (FailedStartProc()) FailedStartProc()();
  const std::string where = !failure.GetWhere().empty()              ? failure.GetWhere()
                            : failure.GetError() == memFullErr ? std::string("there is not enough memory")
                                                               : std::string("the start-up failed");
  SayOnStandardError(ErrorAlertText("start", failure.GetError(), kNoMessage) + ": " + where);
  std::string text = UTF8ToMacRoman(where) + ".";
  if (text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  ShowStartupAlert(kStartupFailedAlertID, {std::to_string(failure.GetError()), text});
}

}  // namespace

TAmpliScribeApplication* StartAmpliScribeApplication(int8_t preferencePermission) {
  // The display back end is chosen once, before anything can draw; with a
  // person at it, alerts, file dialogs and the colour picker are drawn.
  StartDisplay();
  StartDrawnManagers();
  // The database's objects read the desk scrap of the drawn managers.
  SetNeoGetScrapProc(&GetScrap);
  StartDrawnFileDialogs();
  StartDrawnColorPicker();
  // The class library's views, and the clipboard, drag handlers and pop-up
  // chooser every application gets.
  RegisterClassLibrary();
  // The memory checks (the cache budget, an import's room) ask for the
  // memory this process can really use.
  UseMeasuredFreeMem();
  auto application = std::make_unique<TAmpliScribeApplication>();
  application->SetPreferencePermission(preferencePermission);
  try {
    application->IAmpliScribeApplication();
  } catch (const Failure& failure) {
    throw CStartupFailure(failure, application->GetStartupFailure());
  }
  application->GetMenuBar().DeleteCommandItem(kTrainingWheelsCommand);
  return application.release();
}

int32_t ApplicationMain() {
  TAmpliScribeApplication* application = nullptr;
  int32_t status = 0;
  // The error being said, for the words that stand for it when there is
  // no memory to say it.
  OSErr saying = memFullErr;
  try {
    try {
      application = StartAmpliScribeApplication();
      if (HideMainWindowProc()) HideMainWindowProc()();
      application->Run();
      // The first pass of the loop opens the archive: a start that could
      // not is a failed start as one whose initialisation failed.
      if (const CStartupFailure* failed = application->GetFailedStart(); failed && failed->GetError() != noErr) {
        status = kFailedRunStatus;
        saying = failed->GetError();
        SayFailedStart(*failed);
      } else if (const OSErr error = application->GetCannotGoOn(); error != noErr) {
        // Said without allocating: what failed every pass may be memory.
        status = kFailedRunStatus;
        char line[160];
        std::snprintf(line, sizeof line, "could not go on (error %d)%s", int(error),
                      error == memFullErr ? ": there is not enough memory" : "");
        SayOnStandardErrorWithoutMemory(line);
      }
    } catch (const CStartupFailure& failure) {
      if (failure.GetError() != noErr) {
        status = kFailedRunStatus;
        saying = failure.GetError();
        SayFailedStart(failure);
      }
    } catch (const Failure& failure) {
      if (failure.GetError() != noErr) {
        status = kFailedRunStatus;
        saying = failure.GetError();
        const int32_t message = failure.GetMessage() ? failure.GetMessage() : kStartupFailedMessage;
        SayOnStandardError(ErrorAlertText(kErrorOperation, failure.GetError(), message));
        if (gApplication) {
          gApplication->ShowError(failure.GetError(), message);
        } else {
          Str255 number;
          NumToString(failure.GetError(), number);
          Str255 operation;
          PStrFromBytes(operation, "start");
          ShowAlert(kErrorAlertID, number, nullptr, operation);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Memory refused to the start (the program's resources, its
    // application object), or to the words of a failure: a fixed line says
    // it, and the start has failed.
    status = kFailedRunStatus;
    char line[160];
    if (saying == memFullErr)
      std::snprintf(line, sizeof line, "could not start (error -108): there is not enough memory");
    else
      std::snprintf(line, sizeof line, "could not start (error %d), and there is not enough memory to say why",
                    int(saying));
    SayOnStandardErrorWithoutMemory(line);
  }
  delete application;
  return status;
}
