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
#include <vector>

class TDocument;
class TFile;

// Commands of the shell.
constexpr CommandNumber kTrainingWheelsCommand = 1998;
constexpr CommandNumber kNewRequestQueueCommand = 9999;
constexpr CommandNumber kFirstDocumentKindCommand = 10001;
// Message list of start-up failures, and of a file that could not be
// opened.
constexpr int32_t kStartupFailedMessage = (130 << 16) | 1;
constexpr int32_t kOpenFailedMessage = (130 << 16) | 6;
// The preferences' sub-folder in the user's configuration folder.
constexpr const char* kPreferenceFolderName = "XMLToOVX";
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
extern TDocument* gSchedulerDocument;
extern Str255 gOrderTitle;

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
