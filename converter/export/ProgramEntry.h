// The converter program's entry and start-up order, and its small window
// utilities.
//
// Start-up (ConverterWinMain), each step its own function:
//   1 store the command line            6 register the window classes
//   2 open the files it names            7 set up the runtime and the frame
//   3 empty the command line             8 register the automation server
//   4 record the start-up folder         9 run the application
//   5 single instance: another copy     10 shut down: revoke the server,
//     running is brought forward and        destroy the frame
//     this one ends
// Steps 8 and 9 are skipped when step 7 fails; step 10 always runs. The
// automation server and the application come in through EntryServices.
#pragma once

#include "platform/toolbox/MacTypes.h"
#include "platform/win32/FrameWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RunningCopy;

constexpr const char* kMainWindowClass = "XMLToOVXMainWndClass";
// The classes the runtime's start-up glue registers, the frame's first.
extern const char* const kWindowClassNames[6];

// String resources of the program.
enum : int16_t {
  kMenuKeyStringBase = 1280,  // record n: key 1280 + 2n, text 1281 + 2n
  kApplicationNameString = 2176,
  kRuntimeFileString = 2177,
};
// The text of a string resource of the program; empty when it has none.
std::string LoadProgramString(int16_t id);

// The file-type table (48-byte rows, ended by a row of type 0) and the
// runtime menu records (72 bytes each, ended by 0x8000) as memory images.
const uint8_t* ConverterFileTypeTable();
size_t ConverterFileTypeTableSize();
uint8_t* ConverterMenuRecords();
size_t ConverterMenuRecordsSize();

// The arguments of a Windows-style command line (program name first), as
// the C runtime splits it: blanks separate, double quotes group, 2n
// backslashes before a quote give n and the quote groups, 2n + 1 give n
// and a literal quote, "" inside quotes is a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// The arguments after the program name to hand to the shell's "open": those
// that exist (`exists`), occur in the command line and are not written in
// quotes (the character before their first occurrence is not '"').
std::vector<std::string> CommandLineFilesToOpen(std::string_view commandLine,
                                                const std::function<bool(const std::string&)>& exists);
// Opens those files through the shell's "open" service.
void OpenCommandLineFiles(std::string_view commandLine);
// A Windows-style command line from a program's argument vector: arguments
// with blanks or quotes (or empty ones) are quoted.
std::string JoinCommandLine(int argc, const char* const* argv);

// The path of a file beside the program: a drive path ("X:\...") or an
// absolute path is the name itself; otherwise the module path up to its
// last "\", "/" or ":" followed by the name, and a name starting with "."
// replaces the program's extension (or follows a program name that has
// none). The path is never cut.
std::string MakePathBesideProgram(std::string_view modulePath, std::string_view name);
std::string MakePathBesideProgram(std::string_view name);
// The runtime's INI file: the leaf of MakePathBesideProgram (string 2177)
// with its last three characters replaced by "INI", in the user's
// configuration folder (the program's own folder is not writable).
std::string RuntimeIniPath();

// Program-wide values of the entry.
struct EntryState {
  std::string commandLine;
  std::string startupFolder;
  std::string applicationName;
  bool classesRegistered = false;
  bool acceleratorsLoaded = false;
};
EntryState& GetEntryState();
// The frame window; null until made and after shut-down.
FrameWindow* GetMainWindow();
// Writes the frame window's settings file now, as the program ends (the
// shut-down then writes nothing more): noErr, or why it could not be
// written (the file then stays as it was); noErr without a frame, or when
// it was written already.
OSErr SaveMainWindowSettings();

// The automation server and the application's main entry, supplied by the
// layers above; by default nothing is registered and the application
// returns at once.
struct EntryServices {
  // Puts the frame just made on the display chosen for the run (the
  // desktop program's window); without it the frame stays headless.
  std::function<void(FrameWindow&)> showFrame;
  std::function<bool(FrameWindow&)> registerAutomationServer;
  std::function<void()> revokeAutomationServer;
  // Runs the application; answers the program's exit status (0, or
  // non-zero when a failure ended it, its start-up above all).
  std::function<int32_t()> applicationMain;
};

void StoreCommandLine(std::string_view commandLine);
void EmptyCommandLine();
void RecordStartupFolder();
// Step 5: true when another copy runs (it was brought forward).
bool BringForwardRunningCopy(int16_t showCommand);
bool RegisterWindowClasses();
// Nonzero when the runtime and the frame window are ready.
int32_t SetUpRuntimeAndFrame(int16_t showCommand);
void ShutDown(const EntryServices& services);
// The whole start-up; answers the application's exit status (0 when it
// did not run).
int32_t ConverterWinMain(std::string_view commandLine, int16_t showCommand, const EntryServices& services);

// Utilities of the window and drawing code.
// The system menu colour, each 8-bit channel times 256.
void GetMenuBackgroundColor(uint16_t& red, uint16_t& green, uint16_t& blue);
void GetMainClientRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
int32_t GetWindowFrameWidth();
int32_t GetCaptionHeight();
// Hide or minimise the main window; 1.
int32_t HideMainWindow();
int32_t MinimizeMainWindow();
