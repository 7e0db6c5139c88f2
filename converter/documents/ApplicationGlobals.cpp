/*
 * Holds the state that the application's documents share, and the places where start-up code plugs
 * in what they need: document makers by command number, a file chooser and a lister of server
 * copies. Callers reach these through plain functions, so they depend on the registered callback
 * and not on whoever supplied it. Two writers to standard error and a test for events from other
 * processes serve the reporting of failures.
 */
#include "converter/documents/ApplicationGlobals.h"

#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Hooks.h"
#include "platform/toolbox/Seams.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>

AEAddressDesc gTargetAddress;
uint8_t gServerChosen = 0;
int16_t gLastDocumentKind = kFirstDocumentKindCommand;
int16_t gDuplicateNameCount = 2;
uint8_t gTrainingWheels = 0;
uint8_t gChoosingFilesBusy = 0;
TDocument* gSchedulerDocument = nullptr;
Str255 gOrderTitle = {0};

// A test starts from the numbering of a fresh program.
const SeamReset kDuplicateNameCountSeam(kDocumentSeams, [] { gDuplicateNameCount = 2; });

void SayOnStandardError(const std::string& line) {
  std::fprintf(stderr, "OVXToXML: %s\n", line.c_str());
  std::fflush(stderr);
}

void SayOnStandardErrorWithoutMemory(const char* line) noexcept {
  // Text still buffered by stdio must go out first, since writev goes straight to the descriptor
  // and would overtake it. The 10 below is the byte length of "OVXToXML: " and must change with
  // it.
  std::fflush(stderr);
  const iovec parts[3] = {{const_cast<char*>("OVXToXML: "), 10},
                          {const_cast<char*>(line), std::strlen(line)},
                          {const_cast<char*>("\n"), 1}};
  (void)!::writev(STDERR_FILENO, parts, 3);
}

bool HandlingAnotherProcessEvent() {
  AppleEvent current;
  if (AEGetTheCurrentEvent(&current) != noErr) return false;
  AEEventSource source = kAEUnknownSource;
  // With no current event, or one whose source cannot be read, the answer is false, as for the
  // program's own events.
  if (AEGetAttributePtr(&current, keyEventSourceAttr, typeSInt16, nullptr, &source, 2, nullptr) != noErr) return false;
  return source == kAELocalProcess || source == kAERemoteProcess;
}

namespace {

std::map<CommandNumber, DocumentMaker>& Makers() {
  // Built on first call, so a registration made during static initialisation finds the map ready.
  static std::map<CommandNumber, DocumentMaker> makers;
  return makers;
}

CountedHook<std::vector<FSSpec>(CommandNumber)>& Chooser() {
  static CountedHook<std::vector<FSSpec>(CommandNumber)> chooser("file chooser");
  return chooser;
}

}  // namespace

void SetFileChooser(FileChooser chooser) { Chooser().Set(std::move(chooser)); }

std::vector<FSSpec> ChooseFilesForCommand(CommandNumber command) { return Chooser()(command); }

// A second registration for the same command replaces the first.
void RegisterDocumentMaker(CommandNumber command, DocumentMaker maker) { Makers()[command] = std::move(maker); }

bool HasDocumentMaker(CommandNumber command) { return Makers().count(command) != 0; }

const DocumentMaker* FindDocumentMaker(CommandNumber command) {
  auto it = Makers().find(command);
  // The pointer leads into the map itself: adding other commands leaves it valid, but registering
  // this command again changes the maker it points to.
  return it == Makers().end() ? nullptr : &it->second;
}

std::string gServerPortName;

namespace {

ServerCopyLister& Lister() {
  static ServerCopyLister lister;
  return lister;
}

}  // namespace

void SetServerCopyLister(ServerCopyLister lister) { Lister() = std::move(lister); }

// Calling an empty std::function would throw, so a missing lister is tested for and gives an empty
// list.
std::vector<std::string> ListServerCopies() { return Lister() ? Lister()() : std::vector<std::string>{}; }
