// The converter's application object and its start-up.
//
// ApplicationMain (once, from the program's entry):
//   1-3  the platform layers: the display back end is chosen
//        (StartDisplay); the others need no start-up of their own;
//   4    makes TAmpliScribeApplication (gApplication) and runs
//        IAmpliScribeApplication;
//   5    removes the menu item of command 1998 (training wheels);
//   6    hides the main frame window (the entry's hook);
//   7    runs the event loop until quit.
// A failure of steps 3 to 7 (nothing for error 0) is said on standard
// error and in an alert, and the program ends with kFailedRunStatus: a
// failed start says what failed and where (the preference file and its
// folder, the step, or the archive the loop's first pass could not open,
// and why) in the start-up's alert, brought forward in the frame, any
// other failure its message (item 1 of list 130 when it carries none) in
// the error alert.
//
// IAmpliScribeApplication runs its steps in the fixed order below and
// records each in the start-up log (GetStartupLog): a step whose subsystem
// is not built yet is recorded as waiting ("-" before its name) and does
// nothing.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/StandardFile.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CNeoDocMA;
struct DialogRecord;
class TDocument;
class TFile;
class TList;

// View classes that other subsystems offer at program load (their name,
// size and creation function); start-up installs each at its place in the
// registration order, and logs the ones not offered as waiting.
void ProvideViewClass(const ClassInfo& info);
// Offers view class T (made with `new T`); its ancestors are registered now,
// so that its class membership holds once it is installed.
template <class T>
void ProvideViewClass() {
  using Parent = typename T::Inherited;
  if (!FindClassInfo(Parent::kClassName)) RegisterClass<Parent>();
  ClassInfo info;
  info.name = T::kClassName;
  info.instanceSize = int32_t(sizeof(T));
  info.parentName = Parent::kClassName;
  info.factory = [] { return static_cast<TObject*>(new T); };
  ProvideViewClass(info);
}
// Start-up steps that other subsystems offer at program load by name
// ("Register3DControlClasses", "RegisterMouserScrollBarClass"); start-up
// runs each at its place and logs the ones not offered as waiting.
void ProvideStartupStep(const std::string& name, std::function<void()> step);

// The 68 view classes of the main registration step, in their order.
const std::vector<std::string>& GetStartupViewClassOrder();

// The program's entry hands the step that hides its main frame window.
void SetHideMainWindowProc(std::function<void()> proc);
// The program's entry hands the step that writes its main frame window's
// settings file as the program ends: noErr, or why the file could not be
// written (it then stays as it was).
void SetFrameSettingsWriter(std::function<OSErr()> writer);
// The program's entry hands the step that readies it for the alert of a
// failed start, run before the failure is said (a second start still
// brings the frame with the alert forward, and nothing else is served).
void SetFailedStartProc(std::function<void()> proc);

// A failure of the application's start (its initialisation, or the
// opening of its archive in the loop's first pass), with what failed and
// where in words.
class CStartupFailure : public Failure {
 public:
  CStartupFailure(const Failure& failure, std::string where)
      : Failure(failure.GetError(), failure.GetMessage()), fWhere(std::move(where)) {}
  const std::string& GetWhere() const { return fWhere; }

 private:
  std::string fWhere;
};

class TAmpliScribeApplication : public CNeoAppMA {
  CL_DECLARE_CLASS(TAmpliScribeApplication, CNeoAppMA)

 public:
  // Archive files are of type 'PCR ', and every file the application makes
  // carries creator 'PCR '.
  TAmpliScribeApplication();
  ~TAmpliScribeApplication() override;

  void IAmpliScribeApplication();
  // The permission the preference file is opened with, set before the
  // initialisation: fsRdWrPerm (the desktop program, which stores each
  // setting as it changes and the archive's open flag; a file that may not
  // be written fails the start) or fsRdPerm (a conversion, which writes
  // nothing but its output: the file is only read, so a read-only one
  // serves, and the preference document keeps what is set in memory).
  void SetPreferencePermission(int8_t permission) { fPreferencePermission = permission; }
  // Finds or makes the preference file in the user's configuration folder
  // and opens it as the preference document (nothing when one exists). A
  // damaged file (not a resource file, a resource shorter than its layout,
  // a parameter set the pages' rule refuses) is kept aside under a name of
  // its own (ReportDamagedPreferences says which) and made again. A
  // failure says in GetStartupFailure which file and folder it met, and
  // that the file was damaged when it could not be kept aside.
  void OpenPreferenceFile();
  // Says that the preference file was damaged and where its copy is: the
  // start-up's alert on the display, a line on standard error without
  // one; in the start-up log either way ("! " before it).
  void ReportDamagedPreferences(const FSSpec& file, const FSSpec& copy);

  // The archive (9997), then the request queue (9999), then the files named
  // at launch. An archive that cannot be opened ends the run: the
  // application is done and the failure kept (GetFailedStart).
  void OpenStartupDocuments() override;
  // A loop that cannot make a single pass once the program has started (no
  // memory left for it) serves nothing: the start has failed, and the
  // program ends and says so (GetFailedStart).
  void LoopCannotRun(OSErr error) override;
  // A loop whose every pass fails again once the program ran (memory that
  // ran out and does not come back) ends the program where nobody is at
  // the display: no client's call can be answered any more. With a person
  // at it the program waits for memory to come back.
  void LoopCannotGoOn(OSErr error) override;
  // The error of a loop that could not go on (noErr: none).
  OSErr GetCannotGoOn() const { return fCannotGoOn; }
  void CloseAtQuit() override;
  // The inherited next event; with none, the request threads run.
  bool GetNextEvent(EventMask mask, EventRecord& event) override;
  // Control plus a letter (1 to 26 with the command key) becomes the
  // lower-case letter, so that menu key equivalents work.
  void FilterKeyEvent(EventRecord& event) override;
  bool purgeDocuments(int32_t& bytes) override;
  // The inherited words; a file too large to import tells how many bases
  // the program can take now (TDNAPCRDocument::ImportableBaseCount), in
  // place of the text's ^0.
  void GetErrorMessageText(int32_t message, StringPtr text) const override;
  TDocument* DoMakeDocument(CommandNumber command, TFile* file) override;
  TFile* DoMakeFile(OSType fileType) override;
  // The file object of a command: the main type for 0, 9896, 9994 and
  // 9996, a preference file for 9985 and 9986, a text file for 10014, a
  // database for any other command; trace files (9993) a TUntypedNRVFFile.
  TFile* MakeFileForCommand(CommandNumber command) override;

  // ---- opening documents
  // 41 does nothing; a stored document's command (10101-10114) opens the
  // archive's selected record (OpenOldDocument); others make a new one.
  void OpenNewForCommand(CommandNumber command) override;
  void OpenOld(CommandNumber command, TList* files) override;
  // The three ways of opening, answering the document opened (none for an
  // export file, whose typed document stands alone):
  //  - 10101-10114: the kind's document reads the archive's selected
  //    record, takes a title no shown window has (" #<n>" appended), makes
  //    its views and shows them;
  //  - 43: each file of the list in turn, taken out of the list, until the
  //    first failure; export files open as a typed document, an archive
  //    file as the archive; a file already open brings its document back;
  //    the first failure is raised after the loop (file name as the
  //    alert's parameter, message 130/6 when it carries none); an export
  //    file must hold one design (else message 130/14 says what it holds);
  //  - 10200 (Open Export File): the same, each file opened as an export
  //    whatever its type, so that the program's archive or a copy of it
  //    is refused for the designs it holds;
  //  - any other command: the class library's open.
  TDocument* OpenOldDocument(CommandNumber command, TList* files);
  // Whether a file of the type may be opened, and the kind command that
  // opens it (FileTypeMayOpen, FileTypeToNewCommand).
  bool FileTypeToOpenCommand(CommandNumber command, OSType type) const;
  CommandNumber FileTypeToNewCommand(CommandNumber command, OSType type) const;

  // ---- open dialogs
  // 9896: several sequence files; 9996: one sequence file; others: the
  // standard open dialog with the command's types and settings. A new list
  // of file objects (owned by the caller) when the user chose; false and
  // no list when cancelled.
  bool ChooseFiles(CommandNumber command, TList*& files);
  bool ChooseFileSingle(CommandNumber command, TList*& files);
  // The multi-file dialog, with the chooser's settings below: with a
  // maximum, its list takes at most that many files and its prompt is the
  // chooser's prompt (string list kChooserPromptListID, item 1) with ^0
  // and ^1 replaced by the settings' texts.
  bool ChooseFilesMulti(CommandNumber command, TList*& files);

  // The settings of the multi-file chooser, made by a caller around its
  // choice (CFileChoosingScope): the busy mark (no document starts an
  // automatic search while files are being chosen for a tool), the maximum
  // number of files (0: any number) and the prompt's two parameters.
  bool IsChoosingFilesBusy() const { return gChoosingFilesBusy != 0; }
  int32_t GetChooserMaxFiles() const { return fChooserMaxFiles; }
  // The prompt of the multi-file dialog: empty without a maximum.
  std::string ChooserPrompt() const;
  // The open dialog of a command: its types, its resource and, for 9994,
  // the alignment file filter.
  void GetFileDialogSpec(CommandNumber command, FileDialogRequest& request) const;
  TCommand* MakeQuitCommand(CommandNumber command) override;
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;

  // Scripting: the commands the application's event table delivers
  // (InstallApplicationEventTable): 35 to the clipboard, 41 and 43 the
  // standard open events, 1995/1996 the interim-results window, 1997 and
  // 8000-8006 to the design document scripts address (gScriptDocument;
  // nothing without one), the request queue's operations, 10001 a new DNA
  // PCR document; others the inherited dispatch.
  void DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) override;
  // A create-element event of the application: for documents ('docu') the
  // command 41, which makes none; others nothing.
  OSErr CreateElement(const AppleEvent& event, AppleEvent& reply) override;

  // The server chooser: the other copies of this user on this machine
  // (ListServerCopies) in a list, the previous choice preselected. A copy
  // chosen becomes `address` as a zero-filled 252-byte 'targ' record
  // (TargetRecord.h) and the answer is true; a cancel answers false and
  // changes nothing; a name that is not (or no longer) such a copy fails
  // with procNotFound.
  bool ChooseServer(AEAddressDesc& address);

  // The filter of alerts and modal dialogs (installed by the start-up):
  // Return or Enter press the default item; Escape, '`' and command-period
  // item 2; a typed letter presses the first of items 1 to 3 whose title
  // starts with it (CDialogTypeAhead); an activate of the dialog forgets
  // what was typed; the update of another window is drawn (the windows
  // behind an alert show what changed in them). Answers whether the event
  // chose an item, with the item.
  static bool FilterDialogEvent(DialogRecord* dialog, EventRecord* event, int16_t* item);

  // Help for a topic: this application shows alert 1007 whatever the topic.
  void ShowHelpTopic(int16_t topic);
  // The Apple-event error report (gReportAppleEventError, installed by the
  // start-up): a reply to one of the requester's commands carried an error
  // number or text, shown in the error alert (^0 the number, ^1 the text).
  void ReportAppleEventError(int32_t command, int16_t error, const std::string& text);

  // The steps of the initialisation as they ran ("-" marks a waiting one).
  const std::vector<std::string>& GetStartupLog() const { return fStartupLog; }
  // What failed in the initialisation and where, in words (the file and
  // folder, else the step); empty while nothing failed.
  const std::string& GetStartupFailure() const { return fStartupFailure; }
  // The failure that kept the first pass of the loop from opening the
  // archive, with the file and why in words (the application is then
  // done); null while the start has not failed so.
  const CStartupFailure* GetFailedStart() const { return fFailedStart ? &*fFailedStart : nullptr; }

 private:
  void Step(const char* name, const std::function<void()>& run);
  void Waiting(const char* name);
  // Runs the step another subsystem offered under `name`, else logs it as
  // waiting.
  void OfferedStep(const char* name);
  // Installs an offered view class, or logs it as waiting.
  void InstallViewClass(const std::string& name);
  void BuildMenus();
  // The opening itself: `moved` holds the damaged file and its copy once
  // one was moved aside.
  void OpenPreferenceFile(std::optional<std::pair<FSSpec, FSSpec>>& moved);
  // The file `spec`, named `name` in `folder`, opened under its lock;
  // `damaged` is set once the file was found damaged.
  void OpenPreferenceFileAt(const FSSpec& folder, ConstStr255Param name, const FSSpec& spec,
                            std::optional<std::pair<FSSpec, FSSpec>>& moved, bool& damaged);
  // File objects of `fileCommand` for the chosen files, as a new list;
  // false and no list when nothing was chosen.
  bool ListChosenFiles(const std::vector<FSSpec>& chosen, CommandNumber fileCommand, TList*& files);
  std::vector<std::string> fStartupLog;
  std::string fStartupFailure;
  std::optional<CStartupFailure> fFailedStart;
  OSErr fCannotGoOn = noErr;
  int8_t fPreferencePermission = fsRdWrPerm;
  // The designs of the last file refused as no export (message 130/14).
  int32_t fRefusedDesignCount = 0;
  int32_t fChooserMaxFiles = 0;
  std::string fChooserParams[2];
  friend class CFileChoosingScope;
};

// The string list of the multi-file chooser's prompt (item 1; ^0 the
// maximum, ^1 what the files are for).
constexpr int16_t kChooserPromptListID = 9896;

// Marks the application's file choosing busy and sets its maximum and
// prompt parameters for as long as it lives; the settings go back to none
// on every path out, a failure included.
class CFileChoosingScope {
 public:
  CFileChoosingScope(TAmpliScribeApplication& application, int32_t maxFiles, std::string param0,
                     std::string param1);
  ~CFileChoosingScope();
  CFileChoosingScope(const CFileChoosingScope&) = delete;
  CFileChoosingScope& operator=(const CFileChoosingScope&) = delete;

 private:
  TAmpliScribeApplication& fApplication;
};

// The application's Apple-event table: the events that become script
// commands of the application (DoScriptCommand). The start-up installs it.
void InstallApplicationEventTable();

// Closes windows front to back, then every document, then the floating
// windows, then quits. With fScripted set every failure goes back to the
// caller. With it clear a failure's alert is shown (none for a cancel), or
// said on standard error when nobody is at the display to see it, and the
// quit stops there, the program going on with the documents still open;
// with no document window left (the preference file's flag not written at
// the archive's close, kept as it was) the program then ends all the same.
// With fEndRequested set (the system's request to end: SIGTERM, a client's
// Quit) the quit stops so only where the person at the display stopped it
// (EndRequestStopsAt: a question cancelled, a save not made), the program
// then serving as before the request; otherwise it ends. The system's request
// does not stop at a value that a field refuses, which is not the person's
// work: its closes give such a value up (TCloseDocCommand::fEndRequested)
// and go on to their questions. A quit that ends the program then writes
// the frame window's settings file (SetFrameSettingsWriter), a failure said
// as the others are.
class TAmpliScribeQuitCommand : public TQuitCommand {
  CL_DECLARE_CLASS(TAmpliScribeQuitCommand, TQuitCommand)

 public:
  TAmpliScribeQuitCommand() = default;
  void DoIt() override;

 private:
  // The error alert with a person at the display, else standard error.
  static void SayQuitFailure(OSErr error, int32_t message, const std::string& operation);
};

// Steps 1 to 5 of ApplicationMain: the application made and initialised
// (its preference file opened with `preferencePermission`), the
// training-wheels item removed. A failure goes to the caller, a
// CStartupFailure when the initialisation failed.
TAmpliScribeApplication* StartAmpliScribeApplication(int8_t preferencePermission = fsRdWrPerm);
// The program's exit status after a failure ended its run.
constexpr int32_t kFailedRunStatus = 1;
// The whole entry: start-up, main window hidden, the event loop, and the
// error alert for a failure. Answers when the program is to end, with its
// exit status: 0, or kFailedRunStatus when a failure (of an error other
// than 0) ended it.
int32_t ApplicationMain();

// The owner name as the application keeps it: "user" when empty, else at
// most the first 18 characters.
void MakeUserName(ConstStr255Param owner, StringPtr userName);
