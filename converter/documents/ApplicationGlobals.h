// The application-wide state of the converter's application: the shell's
// command numbers and message lists, the globals the initialisation sets,
// and the makers of documents by command number. Low in the documents so
// that every document, the request protocol and the application itself can
// use them without including the application.
#pragma once

#include "platform/classlib/TCommand.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDocument;
class TFile;

// Commands of the shell.
constexpr CommandNumber kTrainingWheelsCommand = 1998;
constexpr CommandNumber kMemoryMonitorCommand = 1999;
constexpr CommandNumber kChooseServerCommand = 4000;
constexpr CommandNumber kShowQueueCommand = 4001;
constexpr CommandNumber kPreferencesCommand = 8100;
constexpr CommandNumber kPenaltiesCommand = 8101;
constexpr CommandNumber kOpenExportMenuCommand = 10200;
constexpr CommandNumber kShowResultsCommand = 10202;
// The Windows menu, whose items are the titles of the windows.
constexpr int16_t kWindowsMenuID = 5;
constexpr CommandNumber kNewRequestQueueCommand = 9999;
constexpr CommandNumber kFirstDocumentKindCommand = 10001;
// Message list of start-up failures, of a file that could not be opened,
// of a file opened as an export file that is none, of settings that could
// not be written to the preference file, and of the frame window's place
// and size that could not be written to its settings file.
constexpr int32_t kStartupFailedMessage = (130 << 16) | 1;
constexpr int32_t kOpenFailedMessage = (130 << 16) | 6;
constexpr int32_t kNotExportFileMessage = (130 << 16) | 7;
constexpr int32_t kPreferencesNotSavedMessage = (130 << 16) | 8;
constexpr int32_t kFrameSettingsNotSavedMessage = (130 << 16) | 9;
// Items 10 to 12 are the sequence import's (kFileTooLargeToImportMessage,
// kNotARegularFileMessage, kUnreadableFileMessage,
// converter/import/SequenceImport.h), 13 the design requests'
// (kSearchAnswerNotReadMessage, PPClientCommands.h). Item 14: a file
// opened as an export that holds no design or several (^0 what it holds,
// DesignCountWords).
constexpr int32_t kDesignCountMessage = (130 << 16) | 14;
// The preferences' sub-folder in the user's configuration folder.
constexpr const char* kPreferenceFolderName = "XMLToOVX";
// The start-up's alert that the preference file was damaged and kept
// aside: ^0 the file, ^1 the copy.
constexpr int16_t kDamagedPreferencesAlertID = 1030;
// The start-up's alert that it failed: ^0 the error's number, ^1 what
// failed and where.
constexpr int16_t kStartupFailedAlertID = 1031;
// The longest owner name kept.
constexpr int kMaxUserNameLength = 18;
constexpr int16_t kHelpAlertID = 1007;

// Application-wide state set by the initialisation. gTargetAddress is
// where design requests go: this copy itself unless the server chooser
// named another.
extern AEAddressDesc gTargetAddress;
extern uint8_t gServerChosen;
extern int16_t gLastDocumentKind;
extern int16_t gDuplicateNameCount;
extern uint8_t gTrainingWheels;
// The busy mark of the application's file choosing: set while files are
// chosen for a tool (CFileChoosingScope); no document starts an automatic
// search meanwhile.
extern uint8_t gChoosingFilesBusy;
extern TDocument* gSchedulerDocument;
extern Str255 gOrderTitle;

// The other copies of the program that this user runs and that serve
// design requests, by their bus names; the program's start-up installs the
// lister over its bus (none: no copy is offered).
using ServerCopyLister = std::function<std::vector<std::string>()>;
void SetServerCopyLister(ServerCopyLister lister);
std::vector<std::string> ListServerCopies();
// The port name of the last copy chosen as the server (kept for the next
// choice).
extern std::string gServerPortName;

// Says a line (UTF-8) on standard error after "OVXToXML: ", where a person
// without the display, a script's author or a desktop's log reads what the
// program met.
void SayOnStandardError(const std::string& line);
// The same line without allocating, for when memory has run out (saying
// it the usual way would fail too).
void SayOnStandardErrorWithoutMemory(const char* line) noexcept;
// Whether the Apple event being handled came from another process: a
// script's, where the Sequence page's import and the menus send their
// events to the program itself and a drop sends none. What it asks for is
// said on standard error, where no alert waits for a person.
bool HandlingAnotherProcessEvent();

// Help on a topic, shown by the application (alert 1007 for every topic).
void ShowProgramHelpTopic(int16_t topic);

// Makers of documents by command number, registered by the subsystems that
// build them (the archive document 9997, the request queue 9999, the
// assay kinds); DoMakeDocument asks them.
using DocumentMaker = std::function<TDocument*(CommandNumber command, TFile* file)>;
void RegisterDocumentMaker(CommandNumber command, DocumentMaker maker);
bool HasDocumentMaker(CommandNumber command);
// The maker of a command, or null.
const DocumentMaker* FindDocumentMaker(CommandNumber command);

// The application's open dialog of a command (its file types and filters,
// answered by a script in tests): the files the user chose, none when the
// user cancelled. The application installs it at start-up, so that a
// document can ask for a file without knowing the application; without one
// nothing is chosen.
using FileChooser = std::function<std::vector<FSSpec>(CommandNumber command)>;
void SetFileChooser(FileChooser chooser);
std::vector<FSSpec> ChooseFilesForCommand(CommandNumber command);
